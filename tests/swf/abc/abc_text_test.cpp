// The text form of ABC blocks in swfbuild descriptions.
#include <gtest/gtest.h>

#include <string>

#include "swf/abc/abc_def.h"
#include "swfbuild/Text.h"

namespace {

using namespace swfbuild;

// The block of the movie's DoABC tag, past its flags and name.
Bytes abc_of(const Movie& m) {
  // Only the first DoABC tag in the movie's tag order is returned. A movie without one gives an
  // empty block.
  for (const Tag& t : m.tags()) {
    if (t.code != TagDoABC) continue;
    // The body opens with four flag bytes and then a zero-terminated name. The scan for the zero
    // starts at offset 4, and the block begins one byte past it.
    size_t name_end = 4;
    while (name_end < t.body.size() && t.body[name_end]) ++name_end;
    return Bytes(t.body.begin() + long(name_end + 1), t.body.end());
  }
  return {};
}

TEST(AbcText, AssemblesClassesScriptsAndCode) {
  const char* text = R"(
abc "frame scripts"
  method frame1
    getlocal_0
    pushbyte -3
    iffalse skip
    pushstring "tick \"quoted\""
    pop
  skip:
    returnvoid
  end
  method ctor params 1 locals 3
    getlocal_0
    pushscope
    getlocal_0
    constructsuper 0
    byte 0xA1
    returnvoid
  end
  class game.Main extends flash.display.MovieClip init ctor
    method frame1 frame1
    slot score int
  end
  script
    class game.Main
  end
end
symbolclass 0 game.Main
show
)";
  Movie m;
  std::string error;
  // When assembly fails, the builder's error text is printed so that a broken description shows
  // why.
  ASSERT_TRUE(buildFromText(text, m, error)) << error;
  Bytes block = abc_of(m);
  swf::gc_ptr<swf::abc_def> d = new swf::abc_def;
  ASSERT_TRUE(d->read(block.data(), int(block.size()), false));
  ASSERT_EQ(d->m_instances.size(), 1);
  EXPECT_EQ(d->find_class("game.Main"), 0);
  const swf::abc_instance& inst = d->m_instances[0];
  EXPECT_STREQ(d->get_multiname_name(inst.super_name), "MovieClip");
  EXPECT_STREQ(d->get_string(d->m_methods[inst.iinit].name), "ctor");
  // The 'locals 3' on method ctor becomes a local_count of 3 in its body.
  EXPECT_EQ(d->m_bodies[d->m_methods[inst.iinit].body].local_count, 3);
  // frame1: D0, 24 FD, 12 <s24 to skip>, 2C <string>, 29, 47.
  const swf::abc_method_body& f = d->m_bodies[d->m_methods[inst.traits[0].index].body];
  // The eleven bytes are getlocal_0 (1), pushbyte with its operand (2), iffalse with a three-byte
  // offset (4), pushstring with a one-byte string index (2), pop (1) and returnvoid (1).
  ASSERT_EQ(f.code.size(), 11);
  // pushbyte -3 is stored as the signed byte 0xFD.
  EXPECT_EQ(f.code[2], 0xFD);
  EXPECT_EQ(f.code[3], 0x12);
  EXPECT_EQ(f.code[4], 3);       // past pushstring (2 bytes) and pop
  // The string index sits at offset 8, after the bytes at 0, 1-2, 3-6 and 7. The escaped quotes of
  // the description come back as plain quotes.
  EXPECT_STREQ(d->get_string(f.code[8]), "tick \"quoted\"");
  bool found = false;
  // The 'symbolclass' line must have produced a SymbolClass tag somewhere among the tags.
  for (const Tag& t : m.tags()) found = found || t.code == TagSymbolClass;
  EXPECT_TRUE(found);
}

TEST(AbcText, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"abc\n method m\n  fly\n end\nend\n", "line 3: unknown instruction 'fly'"},
      {"abc\n method m\n  jump nowhere\n end\nend\n", "unknown label: nowhere"},
      {"abc\n class A init missing\n end\nend\n", "line 2: unknown method 'missing'"},
      {"abc\n method m\n  pushbyte 300\n end\nend\n", "line 3: bad byte operand '300'"},
      {"abc\n script\n  class Nope\n end\nend\n", "line 3: unknown class 'Nope'"},
      {"abc\n method m\n", "abc block has no 'end'"},
  };
  // Each description must be refused. The expected text only has to appear somewhere in the error,
  // so a line-number prefix is checked only where the case spells it out.
  for (const Case& c : cases) {
    Movie m;
    std::string error;
    EXPECT_FALSE(buildFromText(c.text, m, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
