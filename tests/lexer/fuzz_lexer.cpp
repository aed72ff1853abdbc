// Feeds arbitrary bytes through every reading operation of the lexer.
#include <cstddef>
#include <cstdint>

#include "lexer/Lexer.h"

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
