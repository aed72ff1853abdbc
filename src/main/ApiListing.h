// The script API as a game sees it, listed from the live binding registries
// (playhead --api) and the console variables with their help (--cvars).
#pragma once

#include <string>

namespace api {

// What a function or member takes and gives, in words (ApiSignatures.cpp).
struct Signature {
    const char* key;         // "name" or "Class.member"
    const char* arguments;   // "x: number, y: number"; empty: none
    const char* result;      // empty: nothing
};
extern const Signature kSignatures[];
extern const int kSignatureCount;

// The whole API as a Markdown document; with the console variables at the
// end when withCVars. docs/api.md is this text.
std::string apiDocument(bool withCVars);
// One line per console variable: name, type, default and help.
std::string cvarLines();
// Names the registries hold without a description, one per line.
std::string undescribedNames();

}  // namespace api
