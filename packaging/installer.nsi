; The Windows installer: the 64-bit plug-in and, if chosen, the 32-bit one,
; each into a VST folder that the user may change, with the help page and
; the web page beside each module, and an uninstaller in Windows' list of
; programs that removes exactly what was installed.
;
; makensis -DVERSION=x.y.z -DPLUGIN64=DLL -DPLUGIN32=DLL -DHELP_PAGE=HTML
;          -DWEB_FILES=NSH -DOUTPUT=EXE installer.nsi
; WEB_FILES is made by installer_web_files.cmake: the web page's files, to
; install and to remove one by one.
;
; Scripted installs: /S (silent), /D=FOLDER (the 64-bit plug-in's folder;
; last, unquoted), /VST32=FOLDER (also the 32-bit plug-in, into FOLDER).

Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "QVX Repatch Converter"
!define MODULE "QVX_RE_Converter.dll"
!define HELP_NAME "QVX_RE_Converter Help.html"
!define WEB_FOLDER "QVX_RE_Converter Web Page"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QVX_RE_Converter"
!define UNINSTALLER_FOLDER "$PROGRAMFILES64\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTPUT}"
RequestExecutionLevel admin
; The 64-bit plug-in's folder; a new install goes where the last one went.
InstallDir "$COMMONFILES64\VST2"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "Vst64Folder"
ShowInstDetails show
ShowUninstDetails show

Var Vst32Folder

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_HEADER_TEXT "Folder of your 64-bit host's plug-ins"
!define MUI_PAGE_HEADER_SUBTEXT "Where a 64-bit host looks for VST plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit plug-in, its help page and the web page go into this folder. Choose the VST plug-in folder that your 64-bit host scans (its settings say which). Usual folders: C:\Program Files\Common Files\VST2 and C:\Program Files\VSTPlugins."
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE skipUnless32BitChosen
!define MUI_PAGE_HEADER_TEXT "Folder of your 32-bit host's plug-ins"
!define MUI_PAGE_HEADER_SUBTEXT "Where a 32-bit host looks for VST plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 32-bit plug-in, its help page and the web page go into this folder. Choose the VST plug-in folder that your 32-bit host scans (its settings say which). Usual folders: C:\Program Files (x86)\Common Files\VST2 and C:\Program Files (x86)\VSTPlugins."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Folder
!insertmacro MUI_PAGE_DIRECTORY

!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Rescan the plug-ins in your host, then add QVX_RE_Converter as an instrument and open its editor."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${HELP_NAME}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the help page"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!include "${WEB_FILES}"

; Each module comes with the help page (the editor's ? button opens the one
; beside it) and the web page.
!macro InstallInto FOLDER SOURCE
    SetOutPath "${FOLDER}"
    File "/oname=${MODULE}" "${SOURCE}"
    File "/oname=${HELP_NAME}" "${HELP_PAGE}"
    !insertmacro InstallWebPage "${FOLDER}\${WEB_FOLDER}"
!macroend

; Only our own files go, and the folders that are empty then; the folder
; itself only when the installer made it.
!macro RemoveFrom FOLDER CREATED
    Delete "${FOLDER}\${MODULE}"
    Delete "${FOLDER}\${HELP_NAME}"
    !insertmacro RemoveWebPage "${FOLDER}\${WEB_FOLDER}"
    RMDir "${FOLDER}\${WEB_FOLDER}"
    ${If} ${CREATED} == 1
        RMDir "${FOLDER}"
    ${EndIf}
!macroend

; Remembers whether FOLDER is new, into the key's value NAME.
!macro NoteIfNew FOLDER NAME
    ${If} ${FileExists} "${FOLDER}\*.*"
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${NAME}" 0
    ${Else}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${NAME}" 1
    ${EndIf}
!macroend


Section "64-bit plug-in (for 64-bit hosts)" Section64
    SectionIn RO
    Call removeEarlierInstall
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ${If} $0 != $INSTDIR
        !insertmacro NoteIfNew $INSTDIR "Vst64FolderCreated"
    ${EndIf}
    !insertmacro InstallInto $INSTDIR "${PLUGIN64}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Folder" $INSTDIR
SectionEnd

Section /o "32-bit plug-in (for 32-bit hosts)" Section32
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ${If} $0 != $Vst32Folder
        !insertmacro NoteIfNew $Vst32Folder "Vst32FolderCreated"
    ${EndIf}
    !insertmacro InstallInto $Vst32Folder "${PLUGIN32}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst32Folder" $Vst32Folder
SectionEnd

Section "-Uninstaller"
    SetOutPath "${UNINSTALLER_FOLDER}"
    WriteUninstaller "${UNINSTALLER_FOLDER}\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MODULE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" $INSTDIR
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${UNINSTALLER_FOLDER}\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${UNINSTALLER_FOLDER}\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

LangString DESC_Section64 ${LANG_ENGLISH} "The plug-in for 64-bit hosts, with its help page and the web page."
LangString DESC_Section32 ${LANG_ENGLISH} "The plug-in for 32-bit hosts (on 64-bit Windows they live under Program Files (x86)), with its help page and the web page."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${Section64} $(DESC_Section64)
    !insertmacro MUI_DESCRIPTION_TEXT ${Section32} $(DESC_Section32)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "This installer needs 64-bit Windows. On 32-bit Windows, copy the 32-bit plug-in from the release zip into your host's VST folder." /SD IDOK
        Abort
    ${EndIf}
    ; The 32-bit folder: as chosen last time, else the usual one.
    ReadRegStr $Vst32Folder HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ${If} $Vst32Folder == ""
        StrCpy $Vst32Folder "$COMMONFILES32\VST2"
    ${Else}
        !insertmacro SelectSection ${Section32}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/VST32=" $1
    ${IfNot} ${Errors}
        StrCpy $Vst32Folder $1
        !insertmacro SelectSection ${Section32}
    ${EndIf}
FunctionEnd

; An install into other folders than the last one's takes the old files away first.
Function removeEarlierInstall
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst64FolderCreated"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        !insertmacro RemoveFrom $0 $1
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst32FolderCreated"
    ${If} $0 != ""
        ${IfNot} ${SectionIsSelected} ${Section32}
        ${OrIf} $0 != $Vst32Folder
            !insertmacro RemoveFrom $0 $1
            DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst32Folder"
            DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst32FolderCreated"
        ${EndIf}
    ${EndIf}
FunctionEnd

Function skipUnless32BitChosen
    ${IfNot} ${SectionIsSelected} ${Section32}
        Abort
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst64FolderCreated"
    ${If} $0 != ""
        !insertmacro RemoveFrom $0 $1
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst32FolderCreated"
    ${If} $0 != ""
        !insertmacro RemoveFrom $0 $1
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
