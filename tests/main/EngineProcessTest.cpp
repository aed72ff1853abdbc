// Runs the engine executable the way a player or a developer would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(game / name) << text;
    }

    std::string readFile(const std::string& name) {
        std::ifstream in(game / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string output() {
        std::ifstream in(game / "engine.out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path game;
};

TEST_F(EngineProcess, EmptyDirectoryIsRefusedWithoutLeavingFiles) {
    EXPECT_EQ(run("--frames 5"), 1) << output();
    EXPECT_NE(output().find("playhead: no _init.lua"), std::string::npos) << output();
    // Nothing but the captured output: the engine writes no log file.
    int files = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator(game))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(EngineProcess, GameFlagChangesDirectory) {
    writeFile("_init.lua", "function update_frame(dt) end\n");
    EXPECT_EQ(run("--game '" + game.string() + "' --frames 2"), 0) << output();
    EXPECT_NE(run("--game /nonexistent-game-dir --frames 2"), 0);
    EXPECT_NE(run("--frames notanumber"), 0);
}

TEST_F(EngineProcess, HelpAndVersionPrintAndExit) {
    ASSERT_EQ(run("--version"), 0);
    EXPECT_EQ(output().rfind("playhead ", 0), 0u) << output();
    ASSERT_EQ(run("--help"), 0);
    EXPECT_NE(output().find("--screenshot"), std::string::npos) << output();
    EXPECT_EQ(run("--no-such-flag"), 2);
    EXPECT_NE(output().find("usage: playhead"), std::string::npos) << output();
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

namespace {

// A game that records every time step it is given and writes them out at
// shutdown, one per line.
const char* kRecordingGame = R"(
steps = {}
function update_frame(dt) steps[#steps + 1] = dt end
function on_shutdown()
    local f = io.open("steps.txt", "w")
    for _, dt in ipairs(steps) do f:write(string.format("%.6f\n", dt)) end
    f:close()
end
)";

std::vector<double> parseSteps(const std::string& text) {
    std::vector<double> steps;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        steps.push_back(std::stod(text.substr(pos, end - pos)));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return steps;
}

TEST_F(EngineProcess, UpdateFrameRunsOncePerFrameThenOnShutdown) {
    writeFile("_init.lua", kRecordingGame);
    ASSERT_EQ(run("--frames 5"), 0) << output();
    std::vector<double> steps = parseSteps(readFile("steps.txt"));
    ASSERT_EQ(steps.size(), 5u) << output();
    for (double dt : steps) {
        EXPECT_GT(dt, 0.0);
        EXPECT_LE(dt, 0.1 + 1e-6);   // d_DTMax
    }
}

// --stats ends with a summary of the frames after the warm-up: what the
// whole-frame benchmark reads. A run no longer than the warm-up has none.
TEST_F(EngineProcess, StatsEndWithAFrameSummaryAfterTheWarmUp) {
    writeFile("_init.lua", "function update_frame(dt) end\n");
    ASSERT_EQ(run("--frames 80 --stats 1000"), 0) << output();
    const std::string text = output();
    const size_t summary = text.find("stats: summary frames 61-80 wall ");
    ASSERT_NE(summary, std::string::npos) << text;
    const std::string line = text.substr(summary, text.find('\n', summary) - summary);
    for (const char* field : {" cpu ", " main-thread-cpu ", " quads ", " textured-quads ", " text-lines ",
                              " particles ", " swf-triangles 0.0 ", " gl-draws "})
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;

    ASSERT_EQ(run("--frames 60 --stats 1000"), 0) << output();
    EXPECT_EQ(output().find("stats: summary"), std::string::npos) << output();
}

TEST_F(EngineProcess, PauseAndSpeedSettings) {
    writeFile("_init.lua", kRecordingGame);
    writeFile("config.cfg", "d_Pause 1\n");
    ASSERT_EQ(run("--frames 4"), 0) << output();
    std::vector<double> paused = parseSteps(readFile("steps.txt"));
    ASSERT_EQ(paused.size(), 4u);
    for (double dt : paused)
        EXPECT_EQ(dt, 0.0);   // still called, with 0

    // config.own wins over config.cfg; the speed multiplies the capped step.
    writeFile("config.cfg", "d_Pause 1\nd_DTMax 0.001\n");
    writeFile("config.own", "d_Pause 0\nd_updateSpeed 2\n");
    ASSERT_EQ(run("--frames 150"), 0) << output();
    std::vector<double> fast = parseSteps(readFile("steps.txt"));
    ASSERT_EQ(fast.size(), 150u);
    // Every frame sleeps at least 1 ms, so the average reaches the cap.
    EXPECT_NEAR(fast.back(), 0.002, 1e-6);
}

TEST_F(EngineProcess, MissingUpdateFrameEndsStartUp) {
    writeFile("_init.lua", "marker = io.open('ran.txt', 'w') marker:close()\n");
    EXPECT_EQ(run("--frames 3"), 1) << output();
    EXPECT_TRUE(fs::exists(game / "ran.txt"));
    EXPECT_NE(output().find("defines no function update_frame"), std::string::npos) << output();
}

// The same error on every frame is one line; the game goes on calling
// update_frame, and a new error is reported again.
TEST_F(EngineProcess, ScriptErrorsAreReportedOnceEachAndTheGameGoesOn) {
    writeFile("_init.lua", "n = 0\nfunction update_frame(dt) n = n + 1 if n < 5 then error('boom') end error('bang') end\n"
                           "function on_shutdown() io.open('frames.txt', 'w'):write(n):close() end\n");
    ASSERT_EQ(run("--frames 8"), 0);
    std::string out = output();
    auto count = [&](const char* word) {
        size_t n = 0;
        for (size_t pos = out.find(word); pos != std::string::npos; pos = out.find(word, pos + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("boom"), 1u) << out;
    EXPECT_EQ(count("bang"), 1u) << out;
    EXPECT_EQ(readFile("frames.txt"), "8");
}

TEST_F(EngineProcess, SecondInstanceWithTheSameLockNameExitsAtOnce) {
    std::string lockName = "playhead test " + std::to_string(getpid());
    writeFile("config.cfg", "d_mutexName \"" + lockName + "\"\n");
    writeFile("_init.lua", "io.open('started.txt', 'a'):close()\nfunction update_frame(dt) end\n");
    // The first instance runs long enough for the second to meet its lock.
    std::string first = "cd '" + game.string() + "' && (export SDL_VIDEODRIVER=offscreen; exec '" +
                        PH_ENGINE + "' --frames 2000 > first.out 2>&1) & echo $! > '" +
                        (game / "first.pid").string() + "'";
    ASSERT_EQ(system(first.c_str()), 0);
    for (int i = 0; i < 500 && !fs::exists(game / "started.txt"); ++i)
        usleep(10000);
    ASSERT_TRUE(fs::exists(game / "started.txt"));
    fs::remove(game / "started.txt");
    EXPECT_EQ(run("--frames 2"), 0) << output();
    EXPECT_FALSE(fs::exists(game / "started.txt"));   // never reached its scripts
    std::string kill = "kill $(cat '" + (game / "first.pid").string() + "') 2>/dev/null; sleep 0.2";
    system(kill.c_str());

    // An empty name disables the test.
    writeFile("config.cfg", "d_mutexName \"\"\n");
    EXPECT_EQ(run("--frames 2"), 0);
    EXPECT_TRUE(fs::exists(game / "started.txt"));
}

}  // namespace

namespace {

// SIGTERM and SIGINT end the engine through its ordinary shutdown, also when
// the game never polls input (where a window's close request would wait).
TEST_F(EngineProcess, TerminationSignalsShutDownNormally) {
    writeFile("_init.lua", R"(
function update_frame(dt)
    if not announced then io.open("running.txt", "w"):close() announced = true end
end
function on_shutdown() io.open("shutdown.txt", "w"):close() end
)");
    for (int signal : {SIGTERM, SIGINT}) {
        fs::remove(game / "running.txt");
        fs::remove(game / "shutdown.txt");
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(game.c_str()) != 0)
                _exit(127);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            execl(PH_ENGINE, PH_ENGINE, "--frames", "100000000", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        for (int i = 0; i < 1000 && !fs::exists(game / "running.txt"); ++i)
            usleep(10000);
        ASSERT_TRUE(fs::exists(game / "running.txt"));
        kill(pid, signal);
        // A bound on waiting, not a speed check: an engine that ignores the
        // signal would otherwise run for days.
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1000 && done == 0; ++i) {
            done = waitpid(pid, &status, WNOHANG);
            if (done == 0)
                usleep(10000);
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "signal " << signal << " did not end the engine";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal;
        EXPECT_TRUE(fs::exists(game / "shutdown.txt")) << "signal " << signal;
    }
}

}  // namespace
