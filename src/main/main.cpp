// Program entry. Started without arguments in the game directory; the
// developer flags change nothing when absent:
//   --game DIR    change to DIR before start-up
//   --frames N    quit after N frames
//   --screenshot FILE.png   with --frames: save the last frame as a PNG
//   --cvars       list every console variable with its default and exit
//   --stats N     print the resident memory every N frames, the time of
//                 the first presented frame and, at the end, a frame summary
//   --help, --version   print the usage or the version and exit
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/CVar.h"
#include "main/Root.h"
#include "platform/Host.h"

namespace {

struct Options {
    const char* gameDir = nullptr;
    unsigned long frames = 0;
    unsigned long statsInterval = 0;
    const char* screenshot = nullptr;
    bool listCVars = false;
    bool help = false;
    bool version = false;
};

const char kUsage[] =
    "usage: playhead [--game DIR] [--frames N [--screenshot FILE.png]] [--stats N] [--cvars]\n"
    "       playhead --help | --version\n";

const char kHelp[] =
    "Runs the game in the current directory (its files, data.pak, config.cfg,\n"
    "strings.st and _init.lua).\n"
    "\n"
    "  --game DIR             change to DIR before start-up\n"
    "  --frames N             quit after N frames\n"
    "  --screenshot FILE.png  with --frames: save the last frame as a PNG\n"
    "  --stats N              every N frames print the resident memory; also print\n"
    "                         when the first frame was presented and, at the end,\n"
    "                         the time, CPU and drawing per frame after a warm-up\n"
    "  --cvars                list every console variable with its type and default\n"
    "  --help                 show this text\n"
    "  --version              show the engine's version\n"
    "\n"
    "Headless: SDL_VIDEODRIVER=offscreen draws without a display;\n"
    "ALSOFT_DRIVERS=null plays sound into nothing.\n";

void printCVars() {
    static const char* const kTypeNames[] = {"string", "bool", "int", "float", "float3", "float4"};
    for (int i = 0; i < cvarCount(); ++i) {
        const CVar* var = cvarAt(i);
        const char* type = var->type >= 0 && var->type <= 5 ? kTypeNames[var->type] : "?";
        printf("%-28s %-7s %s\n", var->name, type, valueText(*var));
    }
}

bool parseCount(const char* text, unsigned long& count) {
    char* end = nullptr;
    count = strtoul(text, &end, 10);
    return end && end != text && !*end && text[0] != '-';
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--game") == 0 && hasValue) {
            options.gameDir = argv[++i];
        } else if (strcmp(argv[i], "--frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.frames))
                return false;
        } else if (strcmp(argv[i], "--stats") == 0 && hasValue) {
            if (!parseCount(argv[++i], options.statsInterval))
                return false;
        } else if (strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            options.screenshot = argv[++i];
        } else if (strcmp(argv[i], "--cvars") == 0) {
            options.listCVars = true;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            options.help = true;
        } else if (strcmp(argv[i], "--version") == 0) {
            options.version = true;
        } else {
            return false;
        }
    }
    return true;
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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options) || (options.screenshot && !options.frames)) {
        fputs(kUsage, stderr);
        return 2;
    }
    if (options.help) {
        printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (options.version) {
        printf("playhead %s\n", PH_VERSION);
        return 0;
    }
    if (options.listCVars) {
        printCVars();
        return 0;
    }
    std::string screenshot = options.screenshot ? absolutePath(options.screenshot) : "";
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
    if (root->init())
        root->run();
    root->onShutdown();
    delete root;
    return 0;
}
