// The package tool's commands, callable in-process (the tests do) or from
// main().
//
//   pak build DIR OUT.pak [--strip PREFIX] [--quiet]
//   pak list PAK
//   pak extract PAK [NAME] [--to DIR]
//   pak verify PAK
//
// Exit codes: 0 success, 1 failure, 2 usage error.
#pragma once

#include <iosfwd>

int runPak(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
