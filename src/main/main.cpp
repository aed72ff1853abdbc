// Program entry. Started without arguments in the game directory; the
// developer flags change nothing when absent:
//   DIR, --game DIR   change to DIR before start-up
//   --frames N    quit after N frames
//   --screenshot FILE.png   with --frames: save the last frame as a PNG
//   --log FILE    the developer log (- for the standard error stream)
//   --cvars       list every console variable with its default and help
//   --api         list the script API (with --cvars: and the variables)
//   --new DIR     write a small game to start from into DIR
//   --stats N     print the resident memory every N frames, the time of
//                 the first presented frame and, at the end, a frame summary
//   --help, --version   print the usage or the version and exit
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/CVar.h"
#include "core/Log.h"
#include "main/ApiListing.h"
#include "main/GameTemplate.h"
#include "main/Root.h"
#include "platform/Host.h"

namespace {

struct Options {
    const char* gameDir = nullptr;
    const char* logPath = nullptr;
    const char* newGameDir = nullptr;
    const char* unknown = nullptr;   // the first argument not understood
    bool listApi = false;
    unsigned long frames = 0;
    unsigned long statsInterval = 0;
    const char* screenshot = nullptr;
    bool listCVars = false;
    bool help = false;
    bool version = false;
};

const char kUsage[] =
    "usage: playhead [DIR | --game DIR] [--log FILE] [--frames N [--screenshot FILE.png]] [--stats N]\n"
    "       playhead --new DIR | --api [--cvars] | --cvars | --help | --version\n";

const char kHelp[] =
    "Runs the game in the current directory, or in DIR (its files, data.pak,\n"
    "config.cfg, strings.st and _init.lua).\n"
    "\n"
    "  DIR, --game DIR        run the game in DIR\n"
    "  --log FILE             write the developer log to FILE (- for standard error):\n"
    "                         engine and player messages, script errors with their\n"
    "                         traceback, files not found, configuration mistakes\n"
    "  --new DIR              write a small game to start from into DIR\n"
    "  --api                  list the script API (functions, classes, constants);\n"
    "                         with --cvars the console variables too\n"
    "  --frames N             quit after N frames\n"
    "  --screenshot FILE.png  with --frames: save the last frame as a PNG\n"
    "  --stats N              every N frames print the resident memory; also print\n"
    "                         when the first frame was presented and, at the end,\n"
    "                         the time, CPU and drawing per frame after a warm-up\n"
    "  --cvars                list every console variable with its type, default and help\n"
    "  --help                 show this text\n"
    "  --version              show the engine's version\n"
    "\n"
    "Headless: SDL_VIDEODRIVER=offscreen draws without a display;\n"
    "ALSOFT_DRIVERS=null plays sound into nothing.\n"
    "\n"
    "Exit status: 0 after a normal shutdown, 1 when the game cannot start or the\n"
    "display fails, 2 for a bad command line.\n";

bool parseCount(const char* text, unsigned long& count) {
    char* end = nullptr;
    count = strtoul(text, &end, 10);
    return end && end != text && !*end && text[0] != '-';
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (strcmp(arg, "--game") == 0 && hasValue) {
            options.gameDir = argv[++i];
        } else if (strcmp(arg, "--frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.frames))
                return false;
        } else if (strcmp(arg, "--stats") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.statsInterval))
                return false;
        } else if (strcmp(arg, "--screenshot") == 0 && hasValue) {
            options.screenshot = argv[++i];
        } else if (strcmp(arg, "--log") == 0 && hasValue) {
            options.logPath = argv[++i];
        } else if (strcmp(arg, "--new") == 0 && hasValue) {
            options.newGameDir = argv[++i];
        } else if (strcmp(arg, "--api") == 0) {
            options.listApi = true;
        } else if (strcmp(arg, "--cvars") == 0) {
            options.listCVars = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (arg[0] != '-' && !options.gameDir) {
            options.gameDir = arg;   // `playhead DIR` runs the game in DIR
        } else {
            options.unknown = arg;
            return false;
        }
    }
    return true;
}

// The tools are installed and built beside the engine.
std::string engineDirectory() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// The screenshot path is taken relative to where the engine was started,
// not to the game directory.
std::string absolutePath(const char* path) {
    if (path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// The listings and the template need no game: they print or write and end.
int runInformationCommand(const Options& options) {
    if (options.help) {
        printf("%s\n%s", kUsage, kHelp);
    } else if (options.version) {
        printf("playhead %s\n", PH_VERSION);
    } else if (options.listApi) {
        fputs(api::apiDocument(options.listCVars).c_str(), stdout);
    } else if (options.listCVars) {
        fputs(api::cvarLines().c_str(), stdout);
    } else {
        std::string error;
        if (!game_template::writeGame(options.newGameDir, engineDirectory(), error)) {
            fprintf(stderr, "playhead: %s\n", error.c_str());
            return 1;
        }
        printf("playhead: wrote a new game into %s; build it with %s/build.sh, then run playhead %s\n",
               options.newGameDir, options.newGameDir, options.newGameDir);
    }
    return 0;
}

bool isInformationCommand(const Options& options) {
    return options.help || options.version || options.listApi || options.listCVars || options.newGameDir;
}

int runGame(const Options& options) {
    std::string screenshot = options.screenshot ? absolutePath(options.screenshot) : "";
    if (options.logPath) {
        std::string logPath = strcmp(options.logPath, "-") == 0 ? "-" : absolutePath(options.logPath);
        if (!core::openDevLog(logPath.c_str())) {
            fprintf(stderr, "playhead: cannot write the log '%s'\n", logPath.c_str());
            return 2;
        }
    }
    if (options.gameDir && chdir(options.gameDir) != 0) {
        fprintf(stderr, "playhead: cannot enter game directory '%s'\n", options.gameDir);
        return 2;
    }
    // Caught before the windowing library starts, which then leaves the
    // handlers alone: the frame loop ends on SIGTERM and SIGINT even when
    // the game never polls its input.
    platform::catchTerminationRequests();
    auto* root = new Root;
    root->setFrameLimit(uint32_t(options.frames));
    root->setScreenshotPath(screenshot);
    root->setStatsInterval(uint32_t(options.statsInterval));
    bool started = root->init();
    if (started)
        root->run();
    // A game at fault says why; other refusals (another instance running)
    // end quietly, as a shipped game does.
    std::string failure = started ? "" : root->failure();
    if (!failure.empty()) {
        core::devLog("start-up", "%s", failure.c_str());
        fprintf(stderr, "playhead: %s\n", failure.c_str());
    }
    root->onShutdown();
    delete root;
    return failure.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options) || (options.screenshot && !options.frames)) {
        if (options.unknown)
            fprintf(stderr, "playhead: unknown option %s\n", options.unknown);
        fputs(kUsage, stderr);
        return 2;
    }
    if (isInformationCommand(options))
        return runInformationCommand(options);
    return runGame(options);
}
