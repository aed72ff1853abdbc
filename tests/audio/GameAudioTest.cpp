// A game plays sound the way a game does: its script starts a looping
// stream and a sound with an end callback, lowers a volume group after 70
// frames of at least 10 ms, and the engine's device (OpenAL Soft writing
// its mix to a WAV file) records it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "OggTone.h"

namespace fs = std::filesystem;

namespace {

const char kGame[] = R"lua(
set_frame_delay(10)
audio = media_mgr()
group = audio:createGroup()
audio:playSound("hum.ogg", true, 1, true, group)
audio:playSound("beep.ogg", false, 1, false, group, "on_end")
ended = {}
function on_end(name)
    ended[#ended + 1] = name
    audio:stopSound(name)
end
frames = 0
lowered = false
function update_frame(dt)
    audio:update(dt)
    frames = frames + 1
    if frames == 70 then
        audio:setVolume(0.25, group)
        lowered = true
    end
end
function on_shutdown()
    print("ended " .. table.concat(ended, ",") .. " lowered " .. tostring(lowered))
end
)lua";

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(GameAudio, ScriptSoundsReachTheDevice) {
    const fs::path game = fs::temp_directory_path() / ("ph_game_audio_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua") << kGame;
    writeBytes(game / "hum.ogg", oggtone::encode(oggtone::tone(300, 0.5, 0.4f, 0.4f, 2)));
    writeBytes(game / "beep.ogg", oggtone::encode(oggtone::tone(1200, 0.25, 0.4f)));
    std::ofstream(game / "alsoft.conf") << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                                           "dither = false\n[wave]\nfile = " << (game / "mix.wav").string() << "\n";
    const std::string command = "cd '" + game.string() + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=wave "
                                "ALSOFT_CONF=alsoft.conf '" + PH_ENGINE + "' --frames 150 > out.txt 2>&1";
    const int status = system(command.c_str());
    std::ifstream outFile(game / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(outFile)), {});
    const oggtone::Wave w = oggtone::readWave((game / "mix.wav").string());
    fs::remove_all(game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("ended beep.ogg lowered true"), std::string::npos) << out;
    ASSERT_GT(w.samples.size(), 0u) << out;
    const oggtone::Extent e = oggtone::extent(w);
    // The beep sounds at the start only; the hum loops on to the end, a
    // quarter as loud once its group was lowered.
    EXPECT_GT(oggtone::strength(w, 1200, e.start, e.start + 0.2), 0.02);
    EXPECT_LT(oggtone::strength(w, 1200, e.start + 0.5, e.start + 0.7), 0.005);
    EXPECT_GT(e.end - e.start, 1.2);
    EXPECT_LT(e.longestGap, 0.03);
    const double before = oggtone::strength(w, 300, e.start + 0.4, e.start + 0.7);
    const double after = oggtone::strength(w, 300, e.end - 0.3, e.end - 0.05);
    EXPECT_NEAR(after / before, 0.25, 0.06);
}

// Without any output device the game runs on silent: every call is a
// harmless no-op.
TEST(GameAudio, NoDeviceIsNoErrorForTheGame) {
    const fs::path game = fs::temp_directory_path() / ("ph_game_silent_" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game);
    std::ofstream(game / "_init.lua")
        << "audio = media_mgr() g = audio:createGroup() audio:setVolume(0.5, g)\n"
           "audio:playSound('any.ogg', true, 1, true, g, 'on_end')\n"
           "function update_frame(dt) audio:update(dt) audio:removeStoppedBuffers() end\n"
           "function on_shutdown() print('sounds ' .. tostring(audio:getSound('any.ogg'))) end\n";
    writeBytes(game / "any.ogg", oggtone::encode(oggtone::tone(300, 0.3, 0.4f)));
    const std::string command = "cd '" + game.string() + "' && SDL_VIDEODRIVER=offscreen "
                                "ALSOFT_DRIVERS=no_such_output '" + PH_ENGINE + "' --frames 20 > out.txt 2>&1";
    const int status = system(command.c_str());
    std::ifstream outFile(game / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(outFile)), {});
    fs::remove_all(game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("sounds nil"), std::string::npos) << out;
}

}  // namespace
