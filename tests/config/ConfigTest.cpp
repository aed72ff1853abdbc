/*
 * Feeds config text through idLexer into parseConfig and checks the resulting CVar values, then
 * reads config files from a mounted folder with readConfigFile. Each statement case starts from
 * resetAll, so values left by one case never leak into the next. The callback test relies on
 * attach running its callback once before counting begins.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/CVar.h"
#include "config/Config.h"
#include "lexer/Lexer.h"
#include "vfs/Fixtures.h"

namespace {

// The same names and types the engine declares, so the statements read
// exactly as they would in a game's files.
CVar* d_Pause = declareCVar("d_Pause", CVAR_BOOL, "false", 32, "");
// These are declared during static initialisation, before any test runs, so every case below finds
// them by name.
CVar* vfsConfig = declareCVar("vfsConfig", CVAR_STRING, "", 32, "");
CVar* d_windowWidth = declareCVar("d_windowWidth", CVAR_INT, "1024", 1, "");
CVar* d_selProfile = declareCVar("d_selProfile", CVAR_INT, "0", 16, "");
CVar* d_mutexName = declareCVar("d_mutexName", CVAR_STRING, "", 32, "");
CVar* d_specialTextColor = declareCVar("d_specialTextColor", CVAR_FLOAT3, "1 1 0", 32, "");
CVar* d_updateSpeed = declareCVar("d_updateSpeed", CVAR_FLOAT, "1", 32, "");
CVar* t_quad = declareCVar("t_quad", CVAR_FLOAT4, "1 2 3 4", 32, "");

// The reset values are chosen so that changes show. d_Pause starts true, so a statement that reads
// false proves it ran. d_mutexName starts as "unchanged", so an empty result proves a bare name
// stored the empty text.
void resetAll() {
    setFromText(*d_Pause, "true");
    setFromText(*vfsConfig, "");
    setFromText(*d_windowWidth, "1024");
    setFromText(*d_selProfile, "0");
    setFromText(*d_mutexName, "unchanged");
    setFromText(*d_specialTextColor, "9 9 9");
    setFromText(*d_updateSpeed, "1");
    setFromText(*t_quad, "1 2 3 4");
}

void parse(const std::string& text) {
    idLexer lexer(text.data(), int(text.size()), "global config");
    parseConfig(lexer);
}

struct Expect {
    CVar* var;
    const char* text;   // valueText after parsing
};

struct ConfigCase {
    const char* label;
    std::string input;
    std::vector<Expect> expected;
};

// The cases pin down the parser's stopping rules. An unquoted dotted value stores only its first
// token and ends the file. So do '=' after a known name, an operator after an unknown name, and a
// leading number. An unknown name followed by values or alone on its line skips that line. A bad
// value for a known name keeps the old value, and parsing goes on.
TEST(Config, Statements) {
    const ConfigCase cases[] = {
        {"TRUE is false", "d_Pause TRUE", {{d_Pause, "false"}}},
        {"true is true", "d_Pause true", {{d_Pause, "true"}}},
        {"1 is true", "d_Pause 1", {{d_Pause, "true"}}},
        {"2 is false", "d_Pause 2", {{d_Pause, "false"}}},
        {"unquoted dotted value stops the file", "vfsConfig en.hd\nd_windowWidth 5",
         {{vfsConfig, "en"}, {d_windowWidth, "1024"}}},
        {"quoted value is whole", "vfsConfig \"en.hd\"\nd_windowWidth 5",
         {{vfsConfig, "en.hd"}, {d_windowWidth, "5"}}},
        {"equals sign", "d_windowWidth = 1280\nd_selProfile 3",
         {{d_windowWidth, "1024"}, {d_selProfile, "0"}}},
        {"unknown name skips its line", "no_such_var 1 2 three\nd_windowWidth 800",
         {{d_windowWidth, "800"}}},
        {"unknown name alone on its line", "no_such_var\nd_windowWidth 800", {{d_windowWidth, "800"}}},
        {"unknown name with an operator ends the file", "no_such_var = 1\nd_windowWidth 800",
         {{d_windowWidth, "1024"}}},
        {"negative number", "d_selProfile -1", {{d_selProfile, "-1"}}},
        {"end of file after a name", "d_mutexName", {{d_mutexName, ""}}},
        {"end of file after a name and a comment", "d_mutexName // nothing", {{d_mutexName, ""}}},
        {"three floats", "d_specialTextColor 1 0.5 0", {{d_specialTextColor, "1.000 0.500 0.000"}}},
        {"non-number component reads 0", "d_specialTextColor 1 x 3",
         {{d_specialTextColor, "1.000 0.000 3.000"}}},
        {"four floats", "t_quad 0.25 -1 2 .5", {{t_quad, "0.250 -1.000 2.000 0.500"}}},
        {"malformed int keeps the value", "d_windowWidth abc\nd_selProfile 4",
         {{d_windowWidth, "1024"}, {d_selProfile, "4"}}},
        {"float", "d_updateSpeed 0.5", {{d_updateSpeed, "0.500"}}},
        {"statement starting with a number ends the file", "5 d_windowWidth 800",
         {{d_windowWidth, "1024"}}},
        {"comments", "// c\nd_windowWidth 640 /* x\n */ d_selProfile 2",
         {{d_windowWidth, "640"}, {d_selProfile, "2"}}},
        {"later statements win", "d_windowWidth 1\nd_windowWidth 2", {{d_windowWidth, "2"}}},
        {"string value from a name", "d_mutexName MyGame", {{d_mutexName, "MyGame"}}},
        {"string value from punctuation", "d_mutexName ;", {{d_mutexName, ";"}}},
        {"names are case-sensitive", "D_WINDOWWIDTH 5\nd_selProfile 1",
         {{d_windowWidth, "1024"}, {d_selProfile, "1"}}},
        {"broken string", "d_mutexName \"abc\nd_windowWidth 7", {{d_mutexName, ""}, {d_windowWidth, "7"}}},
    };
    for (const ConfigCase& c : cases) {
        resetAll();
        parse(c.input);
        for (const Expect& e : c.expected)
            EXPECT_STREQ(valueText(*e.var), e.text) << c.label << ": " << e.var->name;
    }
}

int callbackRuns = 0;
void countRun(CVar&) { ++callbackRuns; }

// Three components are read for t_cbVector, but only the scalar store counts a run. callbackRuns
// is zeroed after attach because attaching already ran countRun once for each variable.
TEST(Config, VectorStoresDoNotRunTheCallback) {
    CVar* scalar = declareCVar("t_cbScalar", CVAR_INT, "0", 32, "");
    CVar* vector = declareCVar("t_cbVector", CVAR_FLOAT3, "0 0 0", 32, "");
    scalar->attach(countRun);
    vector->attach(countRun);
    callbackRuns = 0;
    parse("t_cbScalar 3 t_cbVector 1 2 3");
    EXPECT_EQ(scalar->value.i, 3);
    EXPECT_FLOAT_EQ(vector->value.v[2], 3.0f);
    EXPECT_EQ(callbackRuns, 1);
}

class ConfigFiles : public fixtures::VfsTest {};

// Reading order decides overrides: config.own's d_selProfile 7 replaces config.cfg's 2, while
// values set only in config.cfg remain. A missing vfs.cfg returns false and leaves the values as
// they were read.
TEST_F(ConfigFiles, OwnOverridesCfgAndMissingFilesAreSkipped) {
    fixtures::TempDir dir;
    dir.write("config.cfg", "d_windowWidth 1280\nd_selProfile 2\nd_mutexName \"from cfg\"\n");
    dir.write("config.own", "d_selProfile 7\n");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    resetAll();
    EXPECT_TRUE(readConfigFile("config.cfg"));
    EXPECT_TRUE(readConfigFile("config.own"));
    EXPECT_FALSE(readConfigFile("vfs.cfg"));
    EXPECT_EQ(d_windowWidth->value.i, 1280);
    EXPECT_EQ(d_selProfile->value.i, 7);
    EXPECT_EQ(d_mutexName->text, "from cfg");
}

// An empty file still counts as read, returning true, and leaves d_windowWidth at resetAll's 1024.
TEST_F(ConfigFiles, EmptyFileIsReadAsNoStatements) {
    fixtures::TempDir dir;
    dir.write("config.cfg", "");
    ASSERT_TRUE(VFS::mount("filesystem", dir.path().c_str()));
    resetAll();
    EXPECT_TRUE(readConfigFile("config.cfg"));
    EXPECT_EQ(d_windowWidth->value.i, 1024);
}

}  // namespace
