// Feeds arbitrary bytes through every reading operation of the lexer.
#include <cstddef>
#include <cstdint>

#include "config/CVar.h"
#include "config/Config.h"
#include "lexer/Lexer.h"

namespace {
// One CVar of every type, so configuration statements reach every path.
CVar* fuzzVars[] = {
    declareCVar("s", CVAR_STRING, "", 0, ""), declareCVar("b", CVAR_BOOL, "0", 0, ""),
    declareCVar("i", CVAR_INT, "0", 0, ""),   declareCVar("f", CVAR_FLOAT, "0", 0, ""),
    declareCVar("v", CVAR_FLOAT3, "", 0, ""), declareCVar("w", CVAR_FLOAT4, "", 0, ""),
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    int length = int(size);
    for (uint32_t flags : {0u, uint32_t(LEXFL_PATHNAMES)}) {
        idLexer lexer(text, length, "fuzz", flags);
        LexToken token;
        while (lexer.ReadToken(token)) {
            token.GetIntValue();
            token.GetFloatValue();
        }
    }
    idLexer config(text, length, "global config");
    parseConfig(config);
    for (CVar* var : fuzzVars)
        valueText(*var);

    // The typed readers and skips, interleaved, must always make progress
    // or stop: a bounded number of rounds keeps a hang visible.
    idLexer lexer(text, length, "fuzz");
    LexToken token;
    for (int round = 0; round < 4096 && lexer.HasInput(); ++round) {
        float v[4];
        switch (round % 7) {
        case 0: lexer.ReadInt(); break;
        case 1: lexer.ReadFloats(4, v); break;
        case 2: lexer.ReadBool(); break;
        case 3: lexer.ReadTokenSameLine(token); break;
        case 4: lexer.SkipLine(); break;
        case 5: lexer.SkipBraces(false); break;
        default:
            if (!lexer.ReadToken(token))
                return 0;
        }
    }
    return 0;
}
