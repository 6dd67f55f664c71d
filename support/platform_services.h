#pragma once

// The operating-system services that the plug-in and its editor use: message
// boxes, the registry, the file and folder dialogs, the shell and where the
// module lies. The Win32 implementation serves the real plug-in; tests put a
// recording fake in. Every text in and out is UTF-8, so that names in any
// script pass; the Win32 implementation talks to the system in UTF-16.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qvx {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // A modal box without caption, owned by the message owner's window (so
    // that the editor takes no clicks or drops while it is open), or by none
    // while there is none; 1 when the user answered Yes, 2 otherwise.
    virtual int showMessage(const char* text, unsigned flags) = 0;
    // The window that owns the message boxes from now on: the editor's
    // system window (an HWND on Windows) while it is open, else null.
    virtual void setMessageOwner(void* window) = 0;

    // A text value of the current user's synthesizer or converter key, or the
    // empty text when the key or value is missing or holds more than
    // maxCharacters characters.
    virtual std::string readSynthSetting(const char* name, std::size_t maxCharacters) = 0;
    virtual std::string readConverterSetting(const char* name, std::size_t maxCharacters) = 0;

    // The system's open-file dialog without owner, with a file buffer of
    // capacity characters. On true, choice holds what the dialog left in the
    // buffer (one path, or the folder and the names, each ended by NUL) and
    // fileOffset the byte where the (first) file name starts. False on
    // cancel and on failure, a choice too long for the buffer included.
    virtual bool openFilesDialog(const char* title, const char* initialFolder, const char* filter,
                                 const char* defaultExtension, unsigned flags, std::size_t capacity,
                                 std::string& choice, std::size_t& fileOffset) = 0;

    // The system's folder dialog without owner, on initialFolder. On true,
    // result holds the confirmed folder's path; on cancel it is empty.
    virtual bool browseForFolder(const char* initialFolder, std::string& result) = 0;

    // Opens a document in the application the system associates with it.
    virtual void openDocument(const char* path) = 0;

    // The folder of the module this code is part of (the plug-in's DLL),
    // without a final separator; empty where there is none.
    virtual std::string moduleFolder() = 0;
};

// Services of the system the module runs on, one for each plug-in object,
// whose editor owns its message boxes. Where there is none (native builds)
// every setting is absent and every dialog is cancelled.
std::unique_ptr<PlatformServices> makeSystemPlatformServices();

}  // namespace qvx
