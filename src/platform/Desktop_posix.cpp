// User folders from the XDG user directories, and the desktop's opener
// started without a shell.
#include "platform/Desktop.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

std::string homeFolder() {
    if (const char* home = getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir == '/')
        return user->pw_dir;
    return "";
}

// An XDG base directory variable is only used when it holds an absolute path.
std::string baseDirectory(const char* variable, const char* underHome) {
    if (const char* value = getenv(variable); value && *value == '/')
        return value;
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/" + underHome;
}

// The value of `key` in user-dirs.dirs: KEY="$HOME/Some/Dir" or an absolute
// path in quotes. Empty when the file or the entry is missing or malformed.
std::string userDirsEntry(const std::string& key, const std::string& home) {
    const std::string config = baseDirectory("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return "";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 2, key + "=\"") != 0)
            continue;
        const size_t end = line.rfind('"');
        if (end <= key.size() + 1)
            return "";
        std::string value = line.substr(key.size() + 2, end - key.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0 && !home.empty())
            value = home + value.substr(5);
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return "";
}

// The opener is looked up before forking, so that the child only makes
// system calls.
std::string findOnPath(const char* program) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st{};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

// In the grandchild: no terminal input, none of the engine's descriptors.
void closeInheritedDescriptors() {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != 0) {
        dup2(devNull, 0);
        close(devNull);
    }
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
}

}  // namespace

bool userFolder(UserFolder folder, std::string& path) {
    std::string found;
    if (folder == UserFolder::AppData) {
        found = baseDirectory("XDG_DATA_HOME", ".local/share");
    } else {
        const std::string home = homeFolder();
        found = userDirsEntry("XDG_DOCUMENTS_DIR", home);
        if (found.empty())
            found = home;
    }
    if (found.empty())
        return false;
    path = found;
    return true;
}

// Two forks: the child starts the opener in a session of its own and ends
// at once, so the engine waits only for that instant and leaves no zombie.
bool openWithDesktop(const std::string& target) {
    if (target.empty())
        return false;
    const std::string opener = findOnPath("xdg-open");
    if (opener.empty())
        return false;
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        closeInheritedDescriptors();
        execv(opener.c_str(), argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
