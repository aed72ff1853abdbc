// Script functions of the environment and the host's files, folders,
// opener and clipboard. Script-visible results stay those of the game's
// original platform ("WIN", "\"), so game scripts run unchanged; paths
// given to these functions may use either separator.
#include <string>

#include "app/HostFileFunctions.h"
#include "core/Text.h"
#include "platform/Desktop.h"
#include "script/Binding.h"
#include "vfs/HostFiles.h"
#include "vfs/VFS.h"

namespace app {

namespace {

constexpr int kDataPathApp = 26;   // the user's application-data folder
constexpr int kDataPathDoc = 5;    // the user's documents folder

const char* argText(int index) {
    const char* text = script::argString(index);
    return text ? text : "";
}

int getPlatform(lua_State*) {
    script::pushString("WIN");
    return 1;
}

int getInterfaceType(lua_State*) {
    script::pushString("mouse");
    return 1;
}

int getSlash(lua_State*) {
    script::pushString("\\");
    return 1;
}

// An id the host does not know, or a folder it cannot name, answers what
// the last successful call answered.
int getSpecialFolder(lua_State*) {
    static std::string last;
    const int id = script::argInt(1);
    std::string path;
    if (id == kDataPathApp && platform::userFolder(platform::UserFolder::AppData, path))
        last = path;
    else if (id == kDataPathDoc && platform::userFolder(platform::UserFolder::Documents, path))
        last = path;
    script::pushString(last.c_str());
    return 1;
}

int isFileExists(lua_State*) {
    const char* path = argText(1);
    script::pushBool(script::argBool(2) ? VFS::fileExists(path) : VFS::find(path) != nullptr);
    return 1;
}

int isCfg(lua_State*) {
    script::pushBool(VFS::isVariantTagActive(argText(1)));
    return 1;
}

int makeDirectory(lua_State*) {
    VFS::makeDirectory(argText(1));
    return 0;
}

int makePath(lua_State*) {
    VFS::makePath(argText(1));
    return 0;
}

int removeTree(lua_State*) {
    VFS::deleteTree(argText(1));
    return 0;
}

int getFilesCount(lua_State*) {
    script::pushNumber(directoryEntryCount(argText(1)));
    return 1;
}

int copyFile(lua_State*) {
    copyContentFile(argText(1), argText(2), script::argString(3));
    return 0;
}

int saveCheck(lua_State*) {
    saveCheckInfo(argText(1));
    return 0;
}

int checkPathFn(lua_State*) {
    script::pushBool(checkPath(argText(1)));
    return 1;
}

int openLink(lua_State*) {
    platform::openWithDesktop(argText(1));
    return 0;
}

// Scripts may hand over UTF-8 or text in the 8-bit code page; the clipboard
// takes UTF-8.
int copyToClipboard(lua_State*) {
    const std::string text = argText(1);
    const bool utf8 = wideToUtf8(utf8ToWide(text)) == text;
    platform::setClipboardText(utf8 ? text.c_str() : wideToUtf8(ansiToWide(text)).c_str());
    return 0;
}

const script::Functions hostFunctions{
    {"get_platform", getPlatform},
    {"get_interface_type", getInterfaceType},
    {"get_slash", getSlash},
    {"get_special_folder", getSpecialFolder},
    {"__is_file_exists", isFileExists},
    {"__is_cfg", isCfg},
    {"mkdir__", makeDirectory},
    {"mkdir_s", makePath},
    {"rmdir__", removeTree},
    {"getFilesCount", getFilesCount},
    {"copy_file", copyFile},
    {"save_check_info", saveCheck},
    {"check_path", checkPathFn},
    {"open_link", openLink},
    {"copy_to_clipboard", copyToClipboard},
};

const script::Constants folderIds{
    {"DATA_PATH_APP", kDataPathApp},
    {"DATA_PATH_DOC", kDataPathDoc},
};

}  // namespace

}  // namespace app
