; The Windows installer: the 64-bit plug-in and, if chosen, the 32-bit one,
; each into a VST folder that the user may change, with the help page and
; the web page beside each module, and an uninstaller in Windows' list of
; programs that removes exactly what was installed.
;
; makensis -DVERSION=x.y.z -DPRODUCT=NAME -DPUBLISHER=NAME -DCOPYRIGHT=TEXT
;          -DPLUGIN64=DLL -DPLUGIN32=DLL -DHELP_PAGE=HTML
;          -DWEB_FILES=NSH -DOUTPUT=EXE installer.nsi
; WEB_FILES is made by installer_web_files.cmake: the web page's files, to
; install and to remove one by one.
;
; Scripted installs: /S (silent), /D=FOLDER (the 64-bit plug-in's folder;
; last, unquoted), /VST32=FOLDER (also the 32-bit plug-in, into FOLDER).
; The two plug-ins have the same file name, so one folder for both is
; refused: the setup stops with exit code 2 and installs nothing.

Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define MODULE "QVX_RE_Converter.dll"
!define HELP_NAME "QVX_RE_Converter Help.html"
!define WEB_FOLDER "QVX_RE_Converter Web Page"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QVX_RE_Converter"
!define UNINSTALLER_FOLDER "$PROGRAMFILES64\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTPUT}"
; What Explorer's Details tab shows of the setup.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
RequestExecutionLevel admin
; The 64-bit plug-in's folder; a new install goes where the last one went.
InstallDir "$COMMONFILES64\VST2"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "Vst64Folder"
ShowInstDetails show
ShowUninstDetails show

Var Vst32Folder
; The folders the uninstaller removes its files from, one a line.
Var PluginFolders

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION}: the plug-in for 64-bit hosts and, if you choose it, the one for 32-bit hosts, each with its help page and the web page.$\r$\n$\r$\nClose your music programs (hosts) first: a host that has the plug-in loaded keeps it from being replaced.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_HEADER_TEXT "Folder of your 64-bit host's plug-ins"
!define MUI_PAGE_HEADER_SUBTEXT "Where a 64-bit host looks for VST plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit plug-in, its help page and the web page go into this folder. Choose the VST plug-in folder that your 64-bit host scans (its settings say which). Usual folders: C:\Program Files\Common Files\VST2 and C:\Program Files\VSTPlugins."
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE skipUnless32BitChosen
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseOneFolderForBoth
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

; The page's text has room for three lines.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Only the converter's own files go; everything else in these folders stays:$\r$\n$PluginFolders"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Uninstaller:"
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
; itself only when the installer made it (CREATED 1), and the folders above
; it up to TOP, the highest that the installer made for it, when empty.
!macro RemoveFrom FOLDER CREATED TOP
    Delete "${FOLDER}\${MODULE}"
    Delete "${FOLDER}\${HELP_NAME}"
    !insertmacro RemoveWebPage "${FOLDER}\${WEB_FOLDER}"
    RMDir "${FOLDER}\${WEB_FOLDER}"
    ${If} ${CREATED} == 1
        RMDir "${FOLDER}"
        StrCpy $R0 "${FOLDER}"
        ${If} "${TOP}" != ""
            ${DoUntil} $R0 == "${TOP}"
                ${GetParent} $R0 $R0
                ${IfThen} $R0 == "" ${|} ${ExitDo} ${|}
                RMDir $R0
            ${Loop}
        ${EndIf}
    ${EndIf}
!macroend

; Remembers whether FOLDER is new, into the key's value NAME, and the
; highest folder on its way that is new too, into NAME + "Top".
!macro NoteIfNew FOLDER NAME
    ${If} ${FileExists} "${FOLDER}\*.*"
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${NAME}" 0
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "${NAME}Top"
    ${Else}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "${NAME}" 1
        StrCpy $R0 "${FOLDER}"
        ${Do}
            ${GetParent} $R0 $R1
            ${If} $R1 == ""
            ${OrIf} ${FileExists} "$R1\*.*"
                ${ExitDo}
            ${EndIf}
            StrCpy $R0 $R1
        ${Loop}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "${NAME}Top" $R0
    ${EndIf}
!macroend

; Reads the install of one plug-in from the key: its folder into $0, whether
; the installer made it into $1, the highest folder it made for it into $2.
!macro ReadInstall BITS
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst${BITS}Folder"
    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "Vst${BITS}FolderCreated"
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "Vst${BITS}FolderCreatedTop"
!macroend


Section "64-bit plug-in" Section64
    SectionIn RO
    Call removeEarlierInstall
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ${If} $0 != $INSTDIR
        !insertmacro NoteIfNew $INSTDIR "Vst64FolderCreated"
    ${EndIf}
    !insertmacro InstallInto $INSTDIR "${PLUGIN64}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Folder" $INSTDIR
SectionEnd

Section /o "32-bit plug-in" Section32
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    ; In KB, as the list of programs shows it: the files of the chosen parts.
    SectionGetSize ${Section64} $0
    ${If} ${SectionIsSelected} ${Section32}
        SectionGetSize ${Section32} $1
        IntOp $0 $0 + $1
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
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
    ; A silent install has no page to choose again on.
    ${If} ${Silent}
        Call isOneFolderForBoth
        Pop $0
        ${If} $0 == 1
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; Pushes 1 when both plug-ins are to go into the same folder, where the
; second would replace the first (they have the same file name), else 0.
Function isOneFolderForBoth
    ${IfNot} ${SectionIsSelected} ${Section32}
        Push 0
        Return
    ${EndIf}
    Push $INSTDIR
    Call withoutTrailingSeparators
    Push $Vst32Folder
    Call withoutTrailingSeparators
    Exch $0
    Exch
    Exch $1
    ; == compares without regard to case, as Windows' names do.
    ${If} $0 == $1
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
    Pop $1
    Exch $0
FunctionEnd

; The folder on the stack, with any "\" or "/" at its end taken off.
Function withoutTrailingSeparators
    Exch $0
    ${Do}
        StrCpy $R9 $0 1 -1
        ${If} $R9 != "\"
        ${AndIf} $R9 != "/"
            ${ExitDo}
        ${EndIf}
        StrCpy $0 $0 -1
    ${Loop}
    Exch $0
FunctionEnd

Function refuseOneFolderForBoth
    Call isOneFolderForBoth
    Pop $0
    ${If} $0 == 1
        MessageBox MB_ICONEXCLAMATION "The 32-bit and the 64-bit plug-in have the same file name, so they need two folders: the second would replace the first. Choose your 32-bit host's VST folder here, one that is not the 64-bit plug-in's folder."
        Abort
    ${EndIf}
FunctionEnd

; An install into other folders than the last one's takes the old files away first.
Function removeEarlierInstall
    !insertmacro ReadInstall 64
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        !insertmacro RemoveFrom $0 $1 $2
    ${EndIf}
    !insertmacro ReadInstall 32
    ${If} $0 != ""
        ${IfNot} ${SectionIsSelected} ${Section32}
        ${OrIf} $0 != $Vst32Folder
            !insertmacro RemoveFrom $0 $1 $2
            DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst32Folder"
            DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst32FolderCreated"
            DeleteRegValue HKLM "${UNINSTALL_KEY}" "Vst32FolderCreatedTop"
        ${EndIf}
    ${EndIf}
FunctionEnd

Function skipUnless32BitChosen
    ${IfNot} ${SectionIsSelected} ${Section32}
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
    StrCpy $PluginFolders ""
    ${If} $0 != ""
        StrCpy $PluginFolders "$PluginFolders    $0  (64-bit)$\r$\n"
    ${EndIf}
    ${If} $1 != ""
        StrCpy $PluginFolders "$PluginFolders    $1  (32-bit)$\r$\n"
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !insertmacro ReadInstall 64
    ${If} $0 != ""
        !insertmacro RemoveFrom $0 $1 $2
    ${EndIf}
    !insertmacro ReadInstall 32
    ${If} $0 != ""
        !insertmacro RemoveFrom $0 $1 $2
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
