// Start-up hands the SWF player its file opener, log callback and render
// handler, and shutdown takes them back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main/Root.h"
#include "render/Texture.h"
#include "swf/define/bitmap_character.h"
#include "swf/load/create_movie.h"
#include "swf/load/movie_def_impl.h"
#include "swfbuild/Movie.h"
#include "swf/base/base_file.h"
#include "swf/render/render_handler.h"
#include "swf/format/settings.h"

namespace fs = std::filesystem;

TEST(RootSwf, PlayerReadsMoviesThroughTheFileSystem) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fs::path game = fs::temp_directory_path() / ("ph_rootswf_" + std::to_string(getpid()));
    fs::create_directories(game / "movies");
    // Only the first three bytes are read back, so nothing after them needs to be a valid movie;
    // the file sits under movies/.
    std::ofstream(game / "movies" / "intro.swf") << "FWS-not-really";
    std::ofstream(game / "_init.lua") << "function update_frame(dt) end\n";
    fs::path start = fs::current_path();
    // The engine finds _init.lua relative to the working directory, so the test moves into the
    // game directory and moves back once Root is destroyed.
    fs::current_path(game);
    {
        Root root;
        ASSERT_TRUE(root.init());
        EXPECT_NE(root.player(), nullptr);
        EXPECT_EQ(swf::get_render_handler(), root.renderHandler());

        swf::file_opener_callback open = swf::get_file_opener_callback();
        ASSERT_NE(open, nullptr);
        // An absent name yields nullptr, not an empty stream.
        EXPECT_EQ(open("missing.swf"), nullptr);
        swf::base_file* stream = open("intro.swf");   // found by its bare name
        ASSERT_NE(stream, nullptr);
        EXPECT_STREQ(stream->get_name().c_str(), "intro.swf");
        char head[3] = {};
        EXPECT_EQ(stream->read_bytes(head, 3), 3);
        EXPECT_EQ(std::string(head, 3), "FWS");
        // The stream the opener returns is the caller's to delete.
        delete stream;

        // Returning from a one-frame run already clears the player's render handler, before
        // onShutdown is called.
        root.setFrameLimit(1);
        root.run();
        EXPECT_EQ(swf::get_render_handler(), nullptr);
        root.onShutdown();
    }
    fs::current_path(start);
    fs::remove_all(game);
}

// A movie that binds an engine texture by ImportAssets2 gets a real,
// dynamic texture registered under the imported name.
TEST(RootSwf, ImportedDirectTexturesBecomeEngineTextures) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fs::path game = fs::temp_directory_path() / ("ph_rootswf_tex_" + std::to_string(getpid()));
    fs::create_directories(game);
    swfbuild::Movie movie;
    // Binds character 7 to ui/portrait.swf from the library named direct_texture, then ends the
    // frame.
    movie.importAssets2("direct_texture", {{7, "ui/portrait.swf"}}).showFrame();
    swfbuild::Bytes bytes = movie.bytes();
    std::ofstream(game / "scene.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(game / "_init.lua") << "function update_frame(dt) end\n";
    fs::path start = fs::current_path();
    fs::current_path(game);
    {
        Root root;
        ASSERT_TRUE(root.init());
        swf::gc_ptr<swf::movie_def_impl> def = swf::create_movie("scene.swf");
        ASSERT_TRUE(def);
        swf::bitmap_character_def* bitmap = def->get_bitmap_character(7);
        ASSERT_NE(bitmap, nullptr);
        // The texture is registered under the last part of the imported path, portrait.swf, not
        // ui/portrait.swf.
        render::Texture* texture = render::findTexture("portrait.swf");
        EXPECT_NE(texture, nullptr);
        // Drops the test's reference to the movie definition so it is no longer held when Root
        // shuts down.
        def = nullptr;
        root.onShutdown();
    }
    fs::current_path(start);
    fs::remove_all(game);
}
