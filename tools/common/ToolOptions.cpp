/*
 * Applies the shared command-line rules in two passes: the first answers --help, -h or --version
 * wherever they appear, even after an unknown option; the second skips each known option with its
 * values and rejects the first argument that looks like an option but is not known.
 */
#include "common/ToolOptions.h"

namespace tool {

const char* version() { return PH_VERSION; }

namespace {

const Option* find(std::span<const Option> known, std::string_view argument) {
    for (const Option& option : known)
        if (option.name == argument)
            return &option;
    return nullptr;
}

}  // namespace

std::optional<int> handleOptions(const Info& info, int argc, const char* const* argv,
                                 std::span<const Option> known, std::ostream& out, std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << info.usage;
            if (info.help && *info.help)
                out << "\n" << info.help;
            return kExitOk;
        }
        if (argument == "--version") {
            out << info.name << " (playhead) " << version() << "\n";
            return kExitOk;
        }
    }
    for (int i = 1; i < argc; ++i) {
        // Only the value count is skipped, so a known option at the end with too few values just
        // ends the loop without a report.
        if (const Option* option = find(known, argv[i]))
            i += option->values;   // values may look like options ("--at -5 10")
        else if (isOption(argv[i]))
            return unknownOption(info, argv[i], err);
    }
    return std::nullopt;
}

bool isOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

int unknownOption(const Info& info, std::string_view option, std::ostream& err) {
    err << info.name << ": unknown option " << option << "\n" << info.usage;
    return kExitUsage;
}

int usageError(const Info& info, std::string_view problem, std::ostream& err) {
    // With an empty problem only the usage is printed.
    if (!problem.empty())
        err << info.name << ": " << problem << "\n";
    err << info.usage;
    return kExitUsage;
}

int failure(const Info& info, std::string_view message, std::ostream& err) {
    err << info.name << ": " << message << "\n";
    return kExitFailed;
}

}  // namespace tool
