// Runs the engine executable the way a player or a developer would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class EngineProcess : public ::testing::Test {
protected:
    void SetUp() override {
        game = fs::temp_directory_path() / ("ph_game_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(game);
        fs::create_directories(game);
    }
    void TearDown() override { fs::remove_all(game); }

    int run(const std::string& args) {
        std::string command = "cd '" + game.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '" +
                              PH_ENGINE + "' " + args + " > engine.out 2>&1";
        int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output() {
        std::ifstream in(game / "engine.out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path game;
};

TEST_F(EngineProcess, EmptyDirectoryRunsFramesAndQuitsCleanly) {
    EXPECT_EQ(run("--frames 5"), 0) << output();
    // Nothing but the captured output: the engine writes no log file.
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(game))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(EngineProcess, GameFlagChangesDirectory) {
    EXPECT_EQ(run("--game '" + game.string() + "' --frames 2"), 0) << output();
    EXPECT_NE(run("--game /nonexistent-game-dir --frames 2"), 0);
    EXPECT_NE(run("--frames notanumber"), 0);
}

}  // namespace

namespace {

// Static registrations of every subsystem must survive static linking:
// one console variable from each library that declares some.
TEST_F(EngineProcess, EverySubsystemRegistrationReachesTheExecutable) {
    ASSERT_EQ(run("--cvars"), 0);
    std::string listing = output();
    for (const char* name : {"d_DTMax", "d_mutexName"})
        EXPECT_NE(listing.find(std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
