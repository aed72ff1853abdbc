// The command-line conventions every content tool follows, so that authors
// meet the same behaviour in each of them:
//
//   --help       the usage and the help text on standard output, exit 0
//   --version    "NAME (playhead) VERSION" on standard output, exit 0
//   unknown -X   "NAME: unknown option -X" and the usage on standard error, exit 2
//   other bad command lines: "NAME: problem" and the usage on standard error, exit 2
//   a failure (missing, damaged or unwritable file): one line
//                "NAME: message" on standard error, exit 1
//
//   const tool::Info kInfo{"fxview", "usage: fxview ...\n", "Plays ...\n"};
//   const tool::Option kOptions[] = {{"--frames", 1}, {"--at", 2}, {"--quiet", 0}};
//   if (auto code = tool::handleOptions(kInfo, argc, argv, kOptions)) return *code;
//   ... the tool's own parsing, which then meets only options it knows
#pragma once

#include <iostream>
#include <optional>
#include <span>
#include <string_view>

namespace tool {

enum Exit { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

struct Info {
    const char* name;    // the program's name, as typed
    const char* usage;   // the usage lines, each ending in a newline
    const char* help;    // printed after the usage by --help; may be empty
};

// An option a tool knows and the number of values that follow it.
struct Option {
    std::string_view name;
    int values;
};

// The project version every tool and the engine report.
const char* version();

// When --help (or -h) or --version is among the arguments, prints what it
// asks for on `out` and returns exit code 0. Otherwise, when an argument
// looks like an option but is none of `known` (nor a value of one), reports
// it and returns kExitUsage. Otherwise nothing: the command line holds
// only options the tool knows.
std::optional<int> handleOptions(const Info& info, int argc, const char* const* argv,
                                 std::span<const Option> known = {}, std::ostream& out = std::cout,
                                 std::ostream& err = std::cerr);

// Whether an argument is meant as an option: "-x" or "--x", but not "-",
// which names standard input or output.
bool isOption(std::string_view argument);

// Reports an option the tool does not know; returns kExitUsage.
int unknownOption(const Info& info, std::string_view option, std::ostream& err = std::cerr);

// Reports another bad command line (a missing argument or a bad value,
// named by `problem` when not empty); returns kExitUsage.
int usageError(const Info& info, std::string_view problem = {}, std::ostream& err = std::cerr);

// Reports a failure in one line; returns kExitFailed.
int failure(const Info& info, std::string_view message, std::ostream& err = std::cerr);

}  // namespace tool
