// The tag loop: headers, frames, tag boundaries and damaged files.
#include <cstring>

#include "movie_fixture.h"
#include "swf/load/execute_tags.h"
#include "swf/load/sprite_definition.h"

namespace swf::test {
namespace {

using namespace swfbuild;

// Each signature goes over the same one-label, one-frame movie; a rejected signature must still
// yield a definition object, but one with no frames and no labels, and must log the header error.
TEST_F(LoaderTest, HeaderSignatures) {
  struct {
    const char* sig;
    bool loads;
  } cases[] = {{"FWS", true}, {"CWS", true}, {"ZWS", false}, {"XYZ", false}};
  for (auto c : cases) {
    bytes data = raw_movie({raw_tag(43, {'h', 'i', 0}), raw_tag(1, {}), raw_tag(0, {})}, 1, "FWS");
    if (c.sig[0] == 'C') data = raw_movie({raw_tag(43, {'h', 'i', 0}), raw_tag(1, {}), raw_tag(0, {})}, 1, "CWS");
    // For FWS and CWS this rewrites the signature already there; for ZWS and XYZ the plain body
    // now sits behind a signature the loader refuses.
    std::memcpy(data.data(), c.sig, 3);
    gc_ptr<movie_def_impl> m = load(data);
    ASSERT_TRUE(m) << c.sig;   // a wrong signature still gives an empty definition
    int frame = -1;
    EXPECT_EQ(m->get_labeled_frame("hi", &frame), c.loads) << c.sig;
    // A refused header leaves the frame count at 0, not the 1 the header declares.
    EXPECT_EQ(m->get_frame_count(), c.loads ? 1 : 0) << c.sig;
    EXPECT_EQ(logged_error("file does not start with a SWF header!"), !c.loads) << c.sig;
  }
}

// The same builder movie is written once plain and once with zlib compression; every header field
// read back must match between the two.
TEST_F(LoaderTest, CompressedAndPlainFilesGiveTheSameMovie) {
  Movie movie;
  movie.version(7).frameRate(12.5).frameSize(Rect::fromXYWH(0, 0, px(320), px(240)));
  movie.frameLabel("start").showFrame().showFrame();
  gc_ptr<movie_def_impl> plain = load(movie, "plain.swf");
  gc_ptr<movie_def_impl> packed = load(movie.compressed(true), "packed.swf");
  for (movie_def_impl* m : {plain.get(), packed.get()}) {
    EXPECT_EQ(m->get_version(), 7);
    EXPECT_FLOAT_EQ(m->get_frame_rate(), 12.5f);
    EXPECT_EQ(m->get_frame_count(), 2);
    EXPECT_EQ(m->get_width_pixels(), 320);
    EXPECT_EQ(m->get_height_pixels(), 240);
  }
  // The log is not cleared between the two loads, so this message can only have come from the
  // packed one.
  EXPECT_TRUE(logged("file is compressed."));
}

TEST_F(LoaderTest, FrameCountZeroMeansOneFrame) {
  // The header declares 0 frames; the loader must still give one frame and a playlist for frame 0.
  gc_ptr<movie_def_impl> m = load(raw_movie({raw_tag(1, {}), raw_tag(0, {})}, 0));
  EXPECT_EQ(m->get_frame_count(), 1);
  EXPECT_NE(m->get_playlist(0), nullptr);
}

TEST_F(LoaderTest, ATagReadTooShortLeavesTheStreamAtTheNextTag) {
  // SetBackgroundColor reads three bytes of its seven; the label after it
  // must still be found.
  gc_ptr<movie_def_impl> m = load(raw_movie(
      {raw_tag(9, {1, 2, 3, 9, 9, 9, 9}), raw_tag(43, {'n', 'e', 'x', 't', 0}), raw_tag(1, {}), raw_tag(0, {})}));
  int frame = -1;
  // Finding the label proves the loop seeks to the end of the short-read tag rather than reading
  // on from where the tag loader stopped.
  EXPECT_TRUE(m->get_labeled_frame("next", &frame));
  EXPECT_TRUE(logged("tag is not correctly read, tag length is not respected"));
  // Only the background tag lands in frame 0's playlist; the label does not add an entry.
  ASSERT_EQ(m->get_playlist(0)->size(), 1);
}

// The two body bytes are the little-endian id 5 and nothing else.
TEST_F(LoaderTest, ATagThatWantsMoreThanItsLengthStopsAtItsEnd) {
  // A DefineShape cut after its id: its reads get zeros, the next tag is intact.
  gc_ptr<movie_def_impl> m = load(raw_movie(
      {raw_tag(2, {5, 0}), raw_tag(43, {'o', 'k', 0}), raw_tag(1, {}), raw_tag(0, {})}));
  int frame = -1;
  EXPECT_TRUE(m->get_labeled_frame("ok", &frame));
  // The shape is still registered under id 5, even though all its data past the id is missing.
  EXPECT_NE(m->get_character_def(5), nullptr);
}

// An end tag comes first, so the label, ShowFrame and final end tag after it are never read.
TEST_F(LoaderTest, EndTagBeforeTheEndStopsLoading) {
  gc_ptr<movie_def_impl> m = load(raw_movie({raw_tag(0, {}), raw_tag(43, {'x', 0}), raw_tag(1, {}), raw_tag(0, {})}));
  int frame = -1;
  EXPECT_FALSE(m->get_labeled_frame("x", &frame));
  EXPECT_TRUE(logged("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety"));
}

TEST_F(LoaderTest, UnknownTagsAreDumpedAndSkipped) {
  gc_ptr<movie_def_impl> m = load(raw_movie({raw_tag(14, {'A', 'B', 0x01}), raw_tag(43, {'y', 0}), raw_tag(0, {})}));
  EXPECT_TRUE(logged("*** no tag loader for type 14"));
  // The dump shows each byte in hex, then the printable characters, with 0x01 shown as a dot.
  EXPECT_TRUE(logged("41 42 01    AB.\n"));
  int frame = -1;
  EXPECT_TRUE(m->get_labeled_frame("y", &frame));
}

// The header allows two frames, but three ShowFrames are written; the third frame's background tag
// must go nowhere.
TEST_F(LoaderTest, ControlTagsGoToTheirFrameAndPastTheLastAreDropped) {
  Movie movie;
  movie.frameCount(2);
  movie.backgroundColor({1, 2, 3}).showFrame();
  movie.place(Place::add(1, 1)).remove(1).showFrame();
  movie.backgroundColor({4, 5, 6}).showFrame();   // a third ShowFrame: beyond the header's 2
  gc_ptr<movie_def_impl> m = load(movie);
  ASSERT_EQ(m->get_frame_count(), 2);
  ASSERT_EQ(m->get_playlist(0)->size(), 1);
  // Frame 1 holds the place and the remove, in that order.
  ASSERT_EQ(m->get_playlist(1)->size(), 2);
  auto* bg = dynamic_cast<set_background_color*>((*m->get_playlist(0))[0]);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->m_color, rgba(1, 2, 3, 255));
  EXPECT_TRUE((*m->get_playlist(1))[1]->is_remove_tag());
  // No third playlist exists, so the tags past the header's frame count were dropped, not
  // appended.
  EXPECT_EQ(m->get_playlist(2), nullptr);
}

// One frame with three PlaceObject2 variants and one old-style PlaceObject, checked field by
// field.
TEST_F(LoaderTest, PlaceObjectKindsAndFields) {
  Movie movie;
  Place add = Place::add(3, 7);
  add.name = "clip";
  add.ratio = 65535;
  add.clipActions.push_back({EventPress | EventKeyPress, 13, {0x07, 0x00}});
  movie.place(add).place(Place::moveAt(7)).place(Place::replace(4, 7));
  movie.placeObject(5, 2, Matrix::translate(40, 60));
  movie.showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  const frame_tags& tags = *m->get_playlist(0);
  ASSERT_EQ(tags.size(), 4);
  auto* p = static_cast<place_object_2*>(tags[0]);
  EXPECT_EQ(p->m_place_type, place_object_2::PLACE);
  EXPECT_EQ(p->m_name, "clip");
  // A ratio of 65535 reads back as 1.0, the top of the range.
  EXPECT_FLOAT_EQ(p->m_ratio, 1.0f);
  // The two numbers given to `Place::add` come back packed, second in the upper 16 bits: (7 << 16)
  // | 3 = 458755.
  EXPECT_EQ(p->get_depth_id_of_replace_or_add_tag(), (7u << 16) | 3u);
  ASSERT_EQ(p->m_event_handlers.size(), 1);
  EXPECT_EQ(p->m_event_handlers[0]->m_key_code, 13);
  // The clip action's two action bytes are kept as its buffer.
  EXPECT_EQ(p->m_event_handlers[0]->m_buf->size(), 2);
  EXPECT_EQ(static_cast<place_object_2*>(tags[1])->m_place_type, place_object_2::MOVE);
  EXPECT_EQ(static_cast<place_object_2*>(tags[2])->m_place_type, place_object_2::REPLACE);
  auto* po = static_cast<place_object_2*>(tags[3]);
  EXPECT_EQ(po->m_character_id, 5);
  // The old-style tag keeps the translation in the matrix's third column.
  EXPECT_FLOAT_EQ(po->m_matrix.m[0][2], 40.0f);
  EXPECT_FLOAT_EQ(po->m_matrix.m[1][2], 60.0f);
}

TEST_F(LoaderTest, DefineShapeInsideASpriteIsRefused) {
  Shape s;
  s.fill0(s.addFill(FillStyle::solid({255, 0, 0}))).rectangle(0, 0, 200, 200);
  BitWriter w;
  // The id comes first in the shape body, ahead of the styles and records `writeWithStyle` writes.
  w.u16(9);
  s.writeWithStyle(w, 1);
  Sprite sprite;
  sprite.tag(TagDefineShape, w.take()).frameLabel("inner").showFrame();
  Movie movie;
  movie.defineSprite(8, sprite).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  // The inner shape is refused, so id 9 is not in the movie's dictionary.
  EXPECT_EQ(m->get_character_def(9), nullptr);
  EXPECT_TRUE(logged_error("add_character tag appears in sprite tags!"));
  auto* sprite_def = dynamic_cast<sprite_definition*>(m->get_character_def(8));
  ASSERT_NE(sprite_def, nullptr);
  int frame = -1;
  // The sprite's label belongs to the sprite alone and must not appear on the main timeline.
  EXPECT_TRUE(sprite_def->get_labeled_frame("inner", &frame));
  EXPECT_FALSE(m->get_labeled_frame("inner", &frame));
  EXPECT_TRUE(logged("  -- sprite END --"));
}

TEST_F(LoaderTest, SpriteRefusesBitmapsExportsAndInitActions) {
  Sprite sprite;
  sprite.tag(TagDefineBitsLossless, {1, 0, 5, 1, 0, 1, 0});
  sprite.tag(TagExportAssets, {1, 0, 1, 0, 'e', 0});
  sprite.tag(TagDoInitAction, {1, 0, 0});
  sprite.tag(TagJPEGTables, {0xFF, 0xD8, 0xFF, 0xD9});   // kept nowhere, released
  sprite.showFrame();
  Movie movie;
  Shape s;
  movie.defineShape(1, s).defineSprite(2, sprite).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  // Each of the three refused tags logs its own error; the JPEG tables are dropped without one.
  EXPECT_TRUE(logged_error("add_bc appears in sprite tags!"));
  EXPECT_TRUE(logged_error("can't export from sprite"));
  EXPECT_TRUE(logged_error("sprite_definition::add_init_action called!  Ignored."));
  // The export inside the sprite must not reach the movie's export table.
  EXPECT_EQ(m->get_exported_resource("e"), nullptr);
}

TEST_F(LoaderTest, DeeplyNestedSpritesAreCutOff) {
  // The sprites are built from the innermost outward, each one wrapping the previous body in a
  // DefineSprite tag.
  bytes body = {1, 0};   // innermost: frame count, nothing else
  for (int i = 0; i < 200; ++i) {
    // Each level gets its own id (10 to 209) and a frame count of 1.
    bytes outer = {uint8_t(i + 10), 0, 1, 0};
    bytes tag = raw_tag(39, body, true);
    outer.insert(outer.end(), tag.begin(), tag.end());
    body = outer;
  }
  bytes top = raw_tag(39, body, true);
  gc_ptr<movie_def_impl> m = load(raw_movie({top, raw_tag(1, {}), raw_tag(0, {})}));
  // Two hundred levels must stop at a depth limit with an error rather than recursing through all
  // of them.
  EXPECT_TRUE(logged_error("nested too deeply"));
}

struct damaged_case {
  const char* name;
  bytes tag;
};

// Each damaged tag is followed by a label, a ShowFrame and an end tag; every case must still give
// a definition with the header's one frame.
TEST_F(LoaderTest, DamagedMoviesStopCleanly) {
  damaged_case cases[] = {
      {"length past the end", raw_tag(43, bytes(10, 'a'), true)},
      {"bit fields past the tag", raw_tag(2, {1, 0, 0xFF})},
      {"huge style counts", raw_tag(22, {1, 0, 0x00, 0xFF, 0xFF, 0xFF})},
      {"lossless larger than its data", raw_tag(36, {1, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C})},
      {"bad zlib in a lossless bitmap", raw_tag(20, {2, 0, 5, 2, 0, 2, 0, 0x12, 0x34, 0x56, 0x78}, true)},
      {"morph with no data", raw_tag(46, {3, 0})},
      {"button with endless records", raw_tag(34, {4, 0, 0, 0, 0xFF, 0xFF})},
      {"sprite claiming more than it has", raw_tag(39, {5, 0, 1, 0, 0x3F, 0x03, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"scene data with runaway counts", raw_tag(86, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"edit text cut short", raw_tag(37, {6, 0, 0xFF})},
  };
  for (const auto& c : cases) {
    bytes data = raw_movie({c.tag, raw_tag(43, {'z', 0}), raw_tag(1, {}), raw_tag(0, {})});
    // The forced-long label is 6 header bytes plus a 10-byte body, and the tags after it take 4 +
    // 2 + 2 = 8 bytes. Removing 12 bytes cuts those 8 and 4 bytes of the label's body, while the
    // header length still counts them.
    if (std::string(c.name) == "length past the end") {
      // Cut the file inside the tag.
      data.resize(data.size() - 12);
    }
    gc_ptr<movie_def_impl> m = load(data);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->get_frame_count(), 1) << c.name;
  }
  // The log builds up over all the cases, so these two errors may come from any of them.
  EXPECT_TRUE(logged_error("inflate_wrapper() inflate() returned"));
  EXPECT_TRUE(logged_error("larger than its data"));
}

TEST_F(LoaderTest, CompressedStreamWithGarbageStopsCleanly) {
  // The header declares 5000 bytes; what follows is a zlib header, 0x78 0x9C, then bytes that do
  // not inflate.
  bytes data = raw_header("CWS", 8, 5000);
  bytes garbage = {0x78, 0x9C, 0x01, 0x02, 0x03, 0xFF, 0xEE, 0x00, 0x11};
  data.insert(data.end(), garbage.begin(), garbage.end());
  gc_ptr<movie_def_impl> m = load(data);
  ASSERT_TRUE(m);
  // With no readable body, the test still expects a definition with one frame.
  EXPECT_EQ(m->get_frame_count(), 1);
}

TEST_F(LoaderTest, DataEndingBeforeTheHeaderLengthStopsEveryReader) {
  // The header promises 100 MB; an unknown tag, JPEG tables and an ABC
  // block each claim more than the few bytes that follow.
  for (int code : {14, 8, 82, 39}) {
    for (const char* sig : {"FWS", "CWS"}) {
      bytes data = raw_movie({raw_tag(code, bytes(5, 1), true)}, 1, sig);
      // The header length becomes 0x06000000 = 100663296 bytes, far more than the file holds.
      data[4] = 0, data[5] = 0, data[6] = 0, data[7] = 0x06;
      // The tag's 5-byte body is last, and its 4-byte length field comes just before it.
      size_t tag_length_at = data.size() - 5 - 4;
      if (sig[0] == 'F') {
        // This raises the tag length to 0x00FFFFFF = 16777215 while only 5 bytes follow.
        data[tag_length_at] = 0xFF, data[tag_length_at + 1] = 0xFF, data[tag_length_at + 2] = 0xFF;
      } else {
        // The compressed body is built by hand: empty rect, rate, one frame, then a long tag
        // header for `code` claiming 0x00FFFFFF bytes, followed by just two.
        bytes body = {0x00, 0x00, 24, 1, 0, uint8_t(code << 6 | 63), uint8_t(code >> 2), 0xFF, 0xFF, 0xFF, 0x00, 1, 2};
        bytes z = swfbuild::zlibCompress(body);
        // Only the 8-byte header with the inflated length is kept; the compressed body replaces
        // the rest.
        data.resize(8);
        data.insert(data.end(), z.begin(), z.end());
      }
      gc_ptr<movie_def_impl> m = load(data);
      ASSERT_TRUE(m) << code << sig;
      EXPECT_EQ(m->get_frame_count(), 1);
    }
  }
}

TEST_F(LoaderTest, MissingOpenerAndMissingFile) {
  // With no opener registered, `create_movie` returns null and logs.
  register_file_opener_callback(nullptr);
  EXPECT_EQ(create_movie("x.swf"), nullptr);
  EXPECT_TRUE(logged_error("error: no file opener function; can't create movie."));
  // `SetUp` registers the memory opener again and clears the stored files, so absent.swf cannot be
  // found.
  SetUp();
  EXPECT_EQ(create_movie("absent.swf"), nullptr);
  EXPECT_TRUE(logged_error("failed to open 'absent.swf'; can't create movie."));
}

// Each tag is one the loader accepts; the label after it must still be found, and no "no tag
// loader" line may appear.
TEST_F(LoaderTest, AcceptedTagsAreReadToTheirEnd) {
  struct {
    int code;
    bytes body;
  } cases[] = {
      {10, {1, 0, 2, 0}},                                  // DefineFont
      {24, {}},                                            // Protect
      {58, {'p', 'w', 0}},                                 // EnableDebugger
      {64, {0, 0, 'p', 'w', 0}},                           // EnableDebugger2
      {66, {1, 0, 2, 0}},                                  // SetTabIndex
      {73, {1, 0, 0}},                                     // DefineFontAlignZones
      {77, {'<', 'x', '/', '>', 0}},                       // Metadata
      {82, {1, 0, 0, 0, 'a', 'b', 'c', 0, 0x10, 0x00}},    // DoABC
      {86, {1, 0, 's', '1', 0, 1, 2, 'l', 0}},             // DefineSceneAndFrameLabelData
      {88, {1, 0, 'n', 0, 0}},                             // DefineFontName
  };
  for (const auto& c : cases) {
    // Resetting per case clears the log, so the "no tag loader" check covers this case only.
    SetUp();
    gc_ptr<movie_def_impl> m = load(raw_movie({raw_tag(c.code, c.body), raw_tag(43, {'k', 0}), raw_tag(0, {})}));
    int frame = -1;
    EXPECT_TRUE(m->get_labeled_frame("k", &frame)) << c.code;
    EXPECT_FALSE(logged("no tag loader")) << c.code;
    // Every count and number in this scene body fits in one byte, giving one scene "s1" and one
    // label "l" on frame 2.
    if (c.code == 86) {
      EXPECT_TRUE(logged("  scene #0, name='s1'"));
      EXPECT_TRUE(logged("  frame #2, label='l'"));
    }
  }
}

TEST_F(LoaderTest, ActionBlocksAreKeptForTheInterpreter) {
  Movie movie;
  // A complete block of push, stop and end.
  movie.doAction(bytes{0x96, 0x02, 0x00, 0x08, 0x00, 0x07, 0x00});   // push, stop, end
  movie.doInitAction(2, bytes{0x06, 0x00});
  // A push that claims 5 bytes of data with none present.
  movie.doAction(bytes{0x96, 0x05, 0x00});                            // cut short
  movie.showFrame();
  // Verbose action output is on only for this load, so the action dumps below get logged.
  set_verbose_action(true);
  gc_ptr<movie_def_impl> m = load(movie);
  set_verbose_action(false);
  const frame_tags& tags = *m->get_playlist(0);
  // The init action goes to the init-action list, not the playlist, so the frame holds just the
  // two DoActions.
  ASSERT_EQ(tags.size(), 2);
  ASSERT_TRUE(tags[0]->is_action_tag());
  auto* first = static_cast<do_action*>(tags[0]);
  EXPECT_EQ(first->m_buf->size(), 7);
  EXPECT_EQ(first->m_buf->action_count(), 2);
  auto* cut = static_cast<do_action*>(tags[1]);
  // Even the cut-short block must end in a 0 byte.
  EXPECT_EQ(cut->m_buf->data()[cut->m_buf->size() - 1], 0);   // always ends with an end action
  ASSERT_EQ(m->get_init_actions(0)->size(), 1);
  EXPECT_EQ(static_cast<init_action*>((*m->get_init_actions(0))[0])->m_sprite_id, 2);
  EXPECT_TRUE(logged("-------------- actions in frame 0"));
  EXPECT_TRUE(logged("  -- init actions for sprite 2"));
}

TEST_F(LoaderTest, FontsAreIgnored) {
  Movie movie;
  // A tag 48 body with id 7 must not create a dictionary entry.
  movie.tag(48, {7, 0, 0, 0, 0, 0, 0}).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  EXPECT_EQ(m->get_character_def(7), nullptr);
}

TEST_F(LoaderTest, FileAttributesAndSymbolClasses) {
  Movie movie;
  // 0x18 sets bits 0x10 and 0x08; the test expects these to be reported as metadata and AS3.
  movie.fileAttributes(0x18);
  // One symbol class, id 3, named "Cls".
  movie.tag(76, {1, 0, 3, 0, 'C', 'l', 's', 0}).showFrame();
  gc_ptr<movie_def_impl> m = load(movie);
  EXPECT_TRUE(m->has_metadata());
  EXPECT_TRUE(m->is_as3());
  base_string name;
  EXPECT_TRUE(m->get_symbol_classes().get(3, &name));
  EXPECT_EQ(name, "Cls");
}

}  // namespace
}  // namespace swf::test
