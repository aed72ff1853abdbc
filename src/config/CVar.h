// Console variables: the engine's named, typed settings.
//
// Every subsystem declares its CVars from static initialisers and keeps the
// record pointer; code reads the value field directly at each use, so a
// changed value takes effect at its next use.
#pragma once

#include <cstdint>
#include <string>

struct CVar;

// Called after a value change.
class CVarCallback {
public:
    virtual ~CVarCallback() = default;
    virtual void run(CVar& var) = 0;
};

// The record's own callback slot: a plain function taking the record.
class CVarSimpleCallback : public CVarCallback {
public:
    using Function = void (*)(CVar&);
    void run(CVar& var) override {
        if (function)
            function(var);
    }
    Function function = nullptr;
};

enum CVarType : int32_t {
    CVAR_STRING = 0,
    CVAR_BOOL = 1,
    CVAR_INT = 2,
    CVAR_FLOAT = 3,
    CVAR_FLOAT3 = 4,
    CVAR_FLOAT4 = 5,
};

struct CVar {
    const char* name = "";
    int32_t type = CVAR_STRING;
    const char* help = "";
    uint32_t flags = 0;
    CVarCallback* callback = nullptr;
    CVarSimpleCallback simpleCallback;
    std::string text;
    union {
        bool b;
        int32_t i;
        float f;
        float v[4];
    } value{};

    // Stores the function in the record's slot and runs it once at once.
    void attach(CVarSimpleCallback::Function function);
    void runCallback() {
        if (callback)
            callback->run(*this);
    }
};

constexpr int kMaxCVars = 512;

// The registry. Declaring more than kMaxCVars returns a shared dummy record
// (so a static initialiser never gets a null pointer) and is not listed.
CVar*       declareCVar(const char* name, int32_t type, const char* defaultText,
                        uint32_t flags, const char* help);
CVar*       findCVar(const char* name);
int         cvarCount();
CVar*       cvarAt(int index);
void        setFromText(CVar& var, const char* text);
void        assignText(CVar& var, const char* text);
const char* valueText(const CVar& var);
