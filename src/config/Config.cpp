#include "config/Config.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/CVar.h"
#include "core/Log.h"
#include "lexer/Lexer.h"
#include "vfs/VFS.h"

namespace {

// Whether the text reads whole as a value of the type. A value that does
// not is still applied as the rules say; the developer log hears of it.
bool valueFits(int32_t type, const char* text) {
    char* end = nullptr;
    switch (type) {
    case CVAR_BOOL:
        return !strcmp(text, "1") || !strcmp(text, "true") || !strcmp(text, "0") || !strcmp(text, "false");
    case CVAR_INT: strtol(text, &end, 10); return end != text && *end == 0;
    case CVAR_FLOAT: strtof(text, &end); return end != text && *end == 0;
    default: return true;
    }
}

// One statement after its name: the value, read by the CVar's type.
void readValue(idLexer& lexer, CVar& var, const char* where) {
    if (var.type == CVAR_FLOAT3 || var.type == CVAR_FLOAT4) {
        // Stored directly, without the change callback.
        lexer.ReadFloats(var.type == CVAR_FLOAT3 ? 3 : 4, var.value.v);
        return;
    }
    LexToken value;
    lexer.ReadToken(value);   // nothing read: the text stays empty
    if (!valueFits(var.type, value.text.c_str()))
        core::devLog("config", "%s:%d: '%s' is not a good value for %s", where, lexer.GetLine(), value.text.c_str(),
                     var.name);
    setFromText(var, value.text.c_str());
}

}  // namespace

void parseConfig(idLexer& lexer, const char* where) {
    if (!where)
        where = "console";
    LexToken token;
    while (lexer.HasInput()) {
        if (!lexer.ReadToken(token))
            return;
        if (token.type != TT_NAME) {
            core::devLog("config", "%s:%d: '%s' is not a variable name; the rest is ignored", where, lexer.GetLine(),
                         token.text.c_str());
            return;
        }
        CVar* var = findCVar(token.text.c_str());
        if (!var) {
            core::devLog("config", "%s:%d: unknown variable '%s' (playhead --cvars lists them)", where, lexer.GetLine(),
                         token.text.c_str());
            lexer.SkipLine();
            continue;
        }
        readValue(lexer, *var, where);
    }
}

bool readConfigFile(const char* name) {
    VFS::File* file = VFS::find(name);
    if (!file)
        return false;
    const char* text = file->data(0, 0);
    uint32_t size = text ? file->size() : 0;
    idLexer lexer(text, size > INT32_MAX ? INT32_MAX : int(size), "global config");
    parseConfig(lexer, name);
    file->close();
    return true;
}
