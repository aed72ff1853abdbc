/*
 * Checks the CVar registry: how setFromText parses text for each type and valueText formats it
 * back, how declarations stay sorted and shadow earlier ones, and when attached callbacks run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/CVar.h"

namespace {

struct ParseCase {
    int32_t type;
    const char* initial;
    const char* input;
    const char* text;   // valueText afterwards
};

// Each case shows a rule: a bool is true only for the exact text "true" or "1", an int keeps its
// leading digits, clamps to the 32-bit range and keeps its old value when no digit leads, floats
// print with three decimals, and vectors fill from the front and keep the remaining components.
TEST(CVar, ParseAndFormatByType) {
    const ParseCase cases[] = {
        {CVAR_STRING, "", "a b.c", "a b.c"},
        {CVAR_BOOL, "true", "TRUE", "false"},
        {CVAR_BOOL, "false", "true", "true"},
        {CVAR_BOOL, "false", "1", "true"},
        {CVAR_BOOL, "true", "yes", "false"},
        {CVAR_BOOL, "true", "1 ", "false"},   // whole text only
        {CVAR_INT, "5", "12abc", "12"},
        {CVAR_INT, "5", "abc", "5"},
        {CVAR_INT, "5", "", "5"},
        {CVAR_INT, "5", "  -3", "-3"},
        {CVAR_INT, "5", "2.9", "2"},
        {CVAR_INT, "5", "+7", "7"},
        {CVAR_INT, "5", "99999999999", "2147483647"},
        {CVAR_INT, "5", "-99999999999", "-2147483648"},
        {CVAR_INT, "5", "0x10", "0"},
        {CVAR_FLOAT, "1", "0.1234", "0.123"},
        {CVAR_FLOAT, "1", "x", "1.000"},
        {CVAR_FLOAT3, "1 2 3", "4 5", "4.000 5.000 3.000"},
        {CVAR_FLOAT3, "1 2 3", "a", "1.000 2.000 3.000"},
        {CVAR_FLOAT4, "0 0 0 0", "1 2 3 4 5", "1.000 2.000 3.000 4.000"},
        {7, "", "anything", ""},
    };
    int n = 0;
    for (const ParseCase& c : cases) {
        std::string name = "t_parse" + std::to_string(n++);
        // A fresh name for each case keeps the cases apart; strdup gives a copy that outlives
        // name, which is destroyed at the end of this iteration.
        CVar* var = declareCVar(strdup(name.c_str()), c.type, c.initial, 0, "");
        setFromText(*var, c.input);
        EXPECT_STREQ(valueText(*var), c.text) << c.type << " '" << c.input << "'";
    }
}

TEST(CVar, RegistryIsSortedAndLaterDeclarationsShadow) {
    CVar* first = declareCVar("t_shadow", CVAR_INT, "1", 0, "");
    CVar* second = declareCVar("t_shadow", CVAR_INT, "2", 0, "");
    EXPECT_EQ(findCVar("t_shadow"), second);
    EXPECT_NE(first, second);
    declareCVar("t_\xe9high", CVAR_INT, "0", 0, "");   // above every ASCII byte
    for (int i = 1; i < cvarCount(); ++i)
        EXPECT_LE(strcmp(cvarAt(i - 1)->name, cvarAt(i)->name), 0);
    EXPECT_EQ(findCVar("T_SHADOW"), nullptr);
    EXPECT_EQ(cvarAt(-1), nullptr);
    EXPECT_EQ(cvarAt(cvarCount()), nullptr);
}

// runs is shared with bump and is reset only after the declaration, so just the attach and the two
// stores are counted.
int runs = 0;
void bump(CVar&) { ++runs; }

TEST(CVar, AttachRunsOnceAndThenOnEveryChange) {
    CVar* var = declareCVar("t_attach", CVAR_STRING, "", 0, "");
    runs = 0;
    var->attach(bump);
    EXPECT_EQ(runs, 1);
    setFromText(*var, "x");
    assignText(*var, "y");
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(var->text, "y");
}

}  // namespace
