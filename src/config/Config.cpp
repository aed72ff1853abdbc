#include "config/Config.h"

#include <cstdint>

#include "config/CVar.h"
#include "lexer/Lexer.h"
#include "vfs/VFS.h"

namespace {

// One statement after its name: the value, read by the CVar's type.
void readValue(idLexer& lexer, CVar& var) {
    if (var.type == CVAR_FLOAT3 || var.type == CVAR_FLOAT4) {
        // Stored directly, without the change callback.
        lexer.ReadFloats(var.type == CVAR_FLOAT3 ? 3 : 4, var.value.v);
        return;
    }
    LexToken value;
    lexer.ReadToken(value);   // nothing read: the text stays empty
    setFromText(var, value.text.c_str());
}

}  // namespace

void parseConfig(idLexer& lexer) {
    LexToken token;
    while (lexer.HasInput()) {
        if (!lexer.ReadToken(token) || token.type != TT_NAME)
            return;
        CVar* var = findCVar(token.text.c_str());
        if (!var) {
            lexer.SkipLine();
            continue;
        }
        readValue(lexer, *var);
    }
}

bool readConfigFile(const char* name) {
    VFS::File* file = VFS::find(name);
    if (!file)
        return false;
    const char* text = file->data(0, 0);
    uint32_t size = text ? file->size() : 0;
    idLexer lexer(text, size > INT32_MAX ? INT32_MAX : int(size), "global config");
    parseConfig(lexer);
    file->close();
    return true;
}
