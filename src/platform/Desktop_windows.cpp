// User folders from the shell's special folders, and the shell's "open"
// action for links and documents.
#include "platform/Desktop.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/WideText_windows.h"

namespace platform {

bool userFolder(UserFolder folder, std::string& path) {
    const int id = folder == UserFolder::AppData ? CSIDL_APPDATA : CSIDL_PERSONAL;
    wchar_t found[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, found) != S_OK || !found[0])
        return false;
    path = engineFromWide(found);
    return !path.empty();
}

// The shell wants the component system set up on the calling thread
// (apartment-threaded, without OLE 1). Nothing in the target is run through
// a command interpreter: the shell opens it with its registered handler.
bool openWithDesktop(const std::string& target) {
    if (target.empty())
        return false;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wideFromEngine(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com))
        CoUninitialize();
    return reinterpret_cast<INT_PTR>(result) > 32;   // larger than 32 means started
}

}  // namespace platform
