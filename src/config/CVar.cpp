#include "config/CVar.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Registry {
    CVar records[kMaxCVars];
    CVar* index[kMaxCVars] = {};
    int count = 0;
    CVar overflow;   // handed out once the table is full
};

// Created by the first declaration, which runs during static
// initialisation in some unknown translation-unit order.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// "%d" semantics (leading white space, sign, digits; nothing scanned leaves
// the value alone) without sscanf's undefined behaviour on overflow:
// out-of-range numbers saturate.
void scanInt(const char* text, int32_t& value) {
    char* end = nullptr;
    long long parsed = strtoll(text, &end, 10);
    if (end == text)
        return;
    if (parsed > INT32_MAX)
        parsed = INT32_MAX;
    if (parsed < INT32_MIN)
        parsed = INT32_MIN;
    value = int32_t(parsed);
}

bool nameLess(const char* a, const char* b) {
    return strcmp(a, b) < 0;   // strcmp compares as unsigned char
}

}  // namespace

void CVar::attach(CVarSimpleCallback::Function function) {
    simpleCallback.function = function;
    callback = &simpleCallback;
    callback->run(*this);
}

CVar* declareCVar(const char* name, int32_t type, const char* defaultText, uint32_t flags,
                  const char* help) {
    Registry& reg = registry();
    CVar* var = reg.count < kMaxCVars ? &reg.records[reg.count] : &reg.overflow;
    var->name = name ? name : "";
    var->type = type;
    var->help = help ? help : "";
    var->flags = flags;
    var->callback = nullptr;
    if (var != &reg.overflow) {
        // First position whose name is not less than the new one, so a
        // second declaration of a name shadows the first in lookups.
        int pos = 0;
        while (pos < reg.count && nameLess(reg.index[pos]->name, var->name))
            ++pos;
        memmove(&reg.index[pos + 1], &reg.index[pos], sizeof(CVar*) * size_t(reg.count - pos));
        reg.index[pos] = var;
        ++reg.count;
    }
    setFromText(*var, defaultText ? defaultText : "");
    return var;
}

CVar* findCVar(const char* name) {
    if (!name)
        return nullptr;
    Registry& reg = registry();
    int lo = 0, hi = reg.count;
    while (lo < hi) {   // lower bound: the first of equal names wins
        int mid = (lo + hi) / 2;
        if (nameLess(reg.index[mid]->name, name))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < reg.count && strcmp(reg.index[lo]->name, name) == 0)
        return reg.index[lo];
    return nullptr;
}

int cvarCount() { return registry().count; }

CVar* cvarAt(int index) {
    Registry& reg = registry();
    return index >= 0 && index < reg.count ? reg.index[index] : nullptr;
}

void setFromText(CVar& var, const char* text) {
    if (!text)
        text = "";
    switch (var.type) {
    case CVAR_STRING: var.text = text; break;
    case CVAR_BOOL: var.value.b = strcmp(text, "1") == 0 || strcmp(text, "true") == 0; break;
    case CVAR_INT: scanInt(text, var.value.i); break;
    case CVAR_FLOAT: sscanf(text, "%f", &var.value.f); break;
    case CVAR_FLOAT3: sscanf(text, "%f %f %f", &var.value.v[0], &var.value.v[1], &var.value.v[2]); break;
    case CVAR_FLOAT4:
        sscanf(text, "%f %f %f %f", &var.value.v[0], &var.value.v[1], &var.value.v[2], &var.value.v[3]);
        break;
    default: break;
    }
    var.runCallback();
}

void assignText(CVar& var, const char* text) {
    var.text = text ? text : "";
    var.runCallback();
}

const char* valueText(const CVar& var) {
    static char buffer[512];
    const auto& v = var.value.v;
    switch (var.type) {
    case CVAR_STRING: snprintf(buffer, sizeof buffer, "%s", var.text.c_str()); break;
    case CVAR_BOOL: snprintf(buffer, sizeof buffer, "%s", var.value.b ? "true" : "false"); break;
    case CVAR_INT: snprintf(buffer, sizeof buffer, "%d", var.value.i); break;
    case CVAR_FLOAT: snprintf(buffer, sizeof buffer, "%.3f", double(var.value.f)); break;
    case CVAR_FLOAT3:
        snprintf(buffer, sizeof buffer, "%.3f %.3f %.3f", double(v[0]), double(v[1]), double(v[2]));
        break;
    case CVAR_FLOAT4:
        snprintf(buffer, sizeof buffer, "%.3f %.3f %.3f %.3f", double(v[0]), double(v[1]),
                 double(v[2]), double(v[3]));
        break;
    default: buffer[0] = '\0'; break;
    }
    return buffer;
}
