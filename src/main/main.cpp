// Program entry. Started without arguments in the game directory; the
// developer flags change nothing when absent:
//   --game DIR    change to DIR before start-up
//   --frames N    quit after N frames
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main/Root.h"

namespace {

struct Options {
    const char* gameDir = nullptr;
    unsigned long frames = 0;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (strcmp(argv[i], "--game") == 0 && hasValue) {
            options.gameDir = argv[++i];
        } else if (strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            options.frames = strtoul(argv[++i], &end, 10);
            if (!end || *end)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: playhead [--game DIR] [--frames N]\n");
        return 2;
    }
    if (options.gameDir && chdir(options.gameDir) != 0) {
        fprintf(stderr, "playhead: cannot enter game directory '%s'\n", options.gameDir);
        return 2;
    }
    auto* root = new Root;
    root->setFrameLimit(uint32_t(options.frames));
    if (root->init())
        root->run();
    root->onShutdown();
    delete root;
    return 0;
}
