// Movies linked with each other and with the engine: exports, imports,
// texture and sound imports, StartSound and cache files.
#include "movie_fixture.h"
#include "swf/define/bitmap_character.h"
#include "swf/load/execute_tags.h"
#include "swf/define/shape.h"
#include "swf/define/styles.h"
#include "swf/load/sound_registry.h"

namespace swf::test {
namespace {

using namespace swfbuild;

// Collects the names handed to the sound callback; record_sound is a plain function with no
// context argument, so it appends here, and the test that registers it clears the log first.
std::vector<std::string> g_played;
void record_sound(const char* name) { g_played.push_back(name); }


class AssetsTest : public LoaderTest {
 protected:
  // Builds a one-frame movie whose only asset is an ImportAssets2 entry binding id 12 to name from
  // url, then loads it under path, the name that later lookups key on.
  gc_ptr<movie_def_impl> import2(const std::string& url, const std::string& name, const std::string& path) {
    Movie movie;
    movie.importAssets2(url, {{12, name}}).showFrame();
    return load(movie, path);
  }
};

TEST_F(AssetsTest, ImportAssets2BindsTextureKindsByBaseName) {
  // Both url kinds take the same route: the directory in ui/pic.swf is dropped, the texture is
  // named by the rest, pic.swf, and marked dynamic.
  for (const char* kind : {"direct_texture", "video_texture"}) {
    gc_ptr<movie_def_impl> m = import2(kind, "ui/pic.swf", std::string(kind) + ".swf");
    bitmap_character_def* ch = m->get_bitmap_character(12);
    ASSERT_NE(ch, nullptr) << kind;
    auto* bi = static_cast<recorded_bitmap*>(ch->get_bitmap_info());
    EXPECT_EQ(bi->m_texture_name, "pic.swf") << kind;
    EXPECT_TRUE(bi->m_dynamic) << kind;
  }
}

TEST_F(AssetsTest, ImportAssets2FindsAtlasEntriesWithTheirDeclaredSize) {
  // The atlas key has an extension, while the import name has a backslash directory and no
  // extension, yet they meet: gfx\button resolves to button.png and the atlas width 64 becomes the
  // declared width.
  m_bridge.m_atlas["button.png"] = {64, 32};
  gc_ptr<movie_def_impl> m = import2("menu_textures", "gfx\\button", "atlas.swf");
  bitmap_character_def* ch = m->get_bitmap_character(12);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(static_cast<recorded_bitmap*>(ch->get_bitmap_info())->m_texture_name, "button.png");
  EXPECT_FLOAT_EQ(ch->get_bitmap_info()->get_declared_width(), 64);
}

// A bitmap fill's matrix takes shape twips to bitmap pixels: the inverse of
// the file's matrix, moved by the declared size of an atlas texture.
TEST_F(AssetsTest, BitmapFillMatrixIsTheInverseMovedByTheDeclaredSize) {
  m_bridge.m_atlas["button.png"] = {64, 32};
  // The file's fill matrix is x' = 20x + px(10) and y' = 20y + px(5) in twips; its inverse is
  // x'/20 - 10 and y'/20 - 5, giving -10 and -5, and the atlas case moves these by the declared 64
  // x 32 to 54 and 27.
  struct {
    const char* name;
    bool atlas;
    float tx, ty;
  } cases[] = {{"plain.swf", false, -10, -5}, {"declared.swf", true, 54, 27}};
  for (const auto& c : cases) {
    Movie movie;
    // Only the atlas case takes the bitmap from an import; the other defines a 1 x 1 white image
    // under the same id 12, so both shapes refer to the same character id.
    if (c.atlas) movie.importAssets2("menu_textures", {{12, "button"}});
    else movie.defineBitsLossless2(12, LosslessImage::fromRgba(1, 1, {255, 255, 255, 255}, true));
    Shape s;
    Matrix fm = Matrix::scale(20, 20).then(Matrix::translate(px(10), px(5)));
    s.fill0(s.addFill(FillStyle::bitmap(12, fm, true))).rectangle(0, 0, px(40), px(40));
    movie.defineShape(1, s, 3).showFrame();
    gc_ptr<movie_def_impl> m = load(movie, c.name);
    auto* shape = dynamic_cast<shape_character_def*>(m->get_character_def(1));
    ASSERT_NE(shape, nullptr) << c.name;
    // m_bitmap_matrix holds the already inverted and moved matrix, so its scale entry is 1/20 in
    // both cases.
    const matrix& bm = shape->get_fill_styles()[0].m_bitmap_matrix;
    EXPECT_FLOAT_EQ(bm.m[0][0], 1.0f / 20) << c.name;
    EXPECT_FLOAT_EQ(bm.m[0][2], c.tx) << c.name;
    EXPECT_FLOAT_EQ(bm.m[1][2], c.ty) << c.name;
  }
}

TEST_F(AssetsTest, ImportAssets2OfASoundAndStartSound) {
  g_played.clear();
  register_sound_play_callback(record_sound);
  Movie movie;
  movie.importAssets2("sfx/click", {{12, "click"}});
  SoundInfo info;
  info.syncStop = true;
  info.loops = 3;
  info.envelope.push_back({100, 1, 2});
  // The SoundInfo fields come back as m_stop_playback, m_loop_count and one envelope whose mark44
  // is 100.
  movie.startSound(12, info).startSound(13).showFrame();
  gc_ptr<movie_def_impl> m = load(movie, "sounds.swf");
  // Id 12 becomes a sound, neither bitmap nor character, reachable only through find_sound_name
  // under the movie's load name; id 13 was never registered, so its StartSound yields no tag.
  EXPECT_EQ(m->get_bitmap_character(12), nullptr);
  EXPECT_EQ(m->get_character_def(12), nullptr);
  base_string name;
  ASSERT_TRUE(find_sound_name("sounds.swf", 12, &name));
  EXPECT_EQ(name, "sfx/click");
  // Only the registered id produced a tag.
  const frame_tags& tags = *m->get_playlist(0);
  ASSERT_EQ(tags.size(), 1);
  auto* sound = dynamic_cast<start_sound_tag*>(tags[0]);
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->m_stop_playback);
  EXPECT_EQ(sound->m_loop_count, 3);
  ASSERT_EQ(sound->m_envelopes.size(), 1);
  EXPECT_EQ(sound->m_envelopes[0].m_mark44, 100u);
  // execute needs no target here; it turns id 12 into the name sfx/click, passes that to the
  // callback and logs it.
  sound->execute(nullptr);
  EXPECT_EQ(g_played, std::vector<std::string>{"sfx/click"});
  EXPECT_TRUE(logged("playing sound from swf sfx/click"));
  // The callback is global; unregistering it keeps later tests from writing into g_played.
  register_sound_play_callback(nullptr);
}

TEST_F(AssetsTest, ExportAndImportBetweenMovies) {
  Movie lib;
  Shape s;
  s.fill0(s.addFill(FillStyle::solid({1, 2, 3}))).rectangle(0, 0, 100, 100);
  // Id 99 has no definition in the library, so exporting ghost fails with an error while box still
  // exports.
  lib.defineShape(3, s).exportAssets({{3, "box"}, {99, "ghost"}}).showFrame();
  put_file("lib.swf", lib.bytes());
  Movie user;
  // box arrives as id 20; missing is not among the library's exports, so id 21 stays empty and
  // only a log line records it.
  user.importAssets("lib.swf", {{20, "box"}, {21, "missing"}}).showFrame();
  // Verbose action output is on only for the duration of the load and switched off right after, so
  // later tests start without it.
  set_verbose_action(true);
  gc_ptr<movie_def_impl> m = load(user, "user.swf");
  set_verbose_action(false);
  ASSERT_NE(m->get_character_def(20), nullptr);
  EXPECT_STREQ(m->get_character_def(20)->kind_name(), "shape");
  EXPECT_EQ(m->get_character_def(21), nullptr);
  EXPECT_TRUE(logged_error("export error: don't know how to export resource 'ghost'"));
  EXPECT_TRUE(logged("import error: resource 'missing' is not exported from movie 'lib.swf'"));
  int visits = 0;
  // The visitor receives each imported movie's name and the context pointer; one library was
  // imported, so it runs once.
  m->visit_imported_movies([](const char*, void* n) { ++*static_cast<int*>(n); }, &visits);
  EXPECT_EQ(visits, 1);
}

TEST_F(AssetsTest, ImportFailuresAndSelfImport) {
  Movie user;
  user.importAssets("nowhere.swf", {{20, "box"}}).showFrame();
  // An unknown url only logs an error; the load itself goes on.
  load(user, "a.swf");
  EXPECT_TRUE(logged_error("can't import movie from url nowhere.swf"));
  Movie self;
  self.importAssets("self.swf", {{20, "box"}}).showFrame();
  // A movie importing its own path gets the same can't-import error yet still loads.
  gc_ptr<movie_def_impl> m = load(self, "self.swf");
  ASSERT_TRUE(m);
  EXPECT_TRUE(logged_error("can't import movie from url self.swf"));
}

TEST_F(AssetsTest, CacheFilesAreReadWhenEnabled) {
  Movie movie;
  Shape s;
  s.fill0(s.addFill(FillStyle::solid({1, 2, 3}))).rectangle(0, 0, 100, 100);
  movie.defineShape(1, s).showFrame();
  gc_ptr<movie_def_impl> first = load(movie, "c.swf");
  base_file out(base_file::memory_buffer);
  // The written cache starts with the magic gsc and version byte 6; the copy is then reused,
  // altered, to drive each rejection path.
  first->output_cached_data(&out, cache_options());
  const membuf* written = out.get_memory_buffer();
  const auto* p = static_cast<const uint8_t*>(written->data());
  bytes cache(p, p + written->size());
  EXPECT_EQ(std::string(cache.begin(), cache.begin() + 3), "gsc");
  EXPECT_EQ(cache[3], 6);

  // Cache reading is a global switch, turned off again at the end; with it on, loading c.swf looks
  // for c.swf.gsc.
  set_use_cache_files(true);
  put_file("c.swf.gsc", cache);
  load(movie, "c.swf");
  EXPECT_FALSE(logged("couldn't open cache file"));
  // Changing only the version byte to 5 is enough for the cache to be rejected and skipped.
  cache[3] = 5;
  put_file("c.swf.gsc", cache);
  load(movie, "c.swf");
  EXPECT_TRUE(logged_error("cached data is version 5, but we require version 6; skipping"));
  put_file("c.swf.gsc", {'x', 'y', 'z', 6});
  load(movie, "c.swf");
  EXPECT_TRUE(logged_error("cache file does not have the correct format; skipping"));
  // A correct header followed by bytes that don't match the movie's characters fails the sync
  // check while characters are read.
  put_file("c.swf.gsc", {'g', 's', 'c', 6, 77, 0});
  load(movie, "c.swf");
  EXPECT_TRUE(logged_error("sync error in cache file (reading characters)!"));
  // With the cache file removed, its absence is logged only as a note, not an error.
  files().erase("c.swf.gsc");
  load(movie, "c.swf");
  EXPECT_TRUE(logged("note: couldn't open cache file 'c.swf.gsc'"));
  set_use_cache_files(false);
}

}  // namespace
}  // namespace swf::test
