// A console test set-up: the demo's console movie (demo/console.txt, built
// with swfbuild) served to the player, a "debug_font", the script host, and
// a game folder of its own as working directory, mounted in the VFS, where
// the history file lives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/Console.h"
#include "layers/SwfLayerFixture.h"
#include "render/fonts/BitmapFont.h"
#include "script/ScriptHost.h"
#include "swfbuild/Text.h"
#include "vfs/VFS.h"

namespace consoletest {

inline swfbuild::Bytes consoleMovie() {
    std::ifstream in(std::string(PH_SOURCE_DIR) + "/demo/console.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    swfbuild::Movie movie;
    std::string error;
    EXPECT_TRUE(swfbuild::buildFromText(text, movie, error)) << error;
    return movie.bytes();
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        m_oldDir = fs::current_path();
        m_game = fs::temp_directory_path() / ("ph_console_" + std::to_string(getpid()));
        fs::remove_all(m_game);
        fs::create_directories(m_game);
        fs::current_path(m_game);
        swflayer::movies()["console.swf"] = consoleMovie();
        render::addFont("debug_font");
        ASSERT_TRUE(script::init());
        mountGame();
    }
    void TearDown() override {
        m_console.reset();
        script::shutdown();
        VFS::shutdown();
        render::deleteAllFonts();
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_game);
    }
    // The VFS as a fresh start sees the folder.
    void mountGame() {
        VFS::shutdown();
        VFS::registerArchiveTypes();
        VFS::mount("filesystem", m_game.string().c_str());
    }
    Console& open() {
        m_console = std::make_unique<Console>();
        EXPECT_TRUE(m_console->ready());
        m_console->setVisible(true);
        return *m_console;
    }
    // The engine again: a new console reading the history file.
    Console& restart() {
        m_console.reset();
        mountGame();
        return open();
    }
    void key(SDL_Keycode sym, uint16_t mod = 0) {
        SDL_Keysym k{};
        k.sym = sym;
        k.mod = mod;
        m_console->keyDown(k);
    }
    void enter(const std::string& line) {
        m_console->typeText(line);
        key(SDLK_RETURN);
    }
    std::string history() const { return readFile(m_game / "console.log"); }

    swflayer::PlayerScope m_players;
    std::unique_ptr<Console> m_console;
    std::filesystem::path m_game, m_oldDir;
};

}  // namespace consoletest
