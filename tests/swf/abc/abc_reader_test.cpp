// The ABC reader over blocks written by the swfbuild assembler, and over
// damaged blocks that must be refused without reading outside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/abc/abc_def.h"
#include "swf/base/log.h"
#include "swfbuild/Abc.h"

namespace {

using namespace swfbuild;

std::string g_log;
void capture(bool, const char* text) { g_log += text; }

struct LogCapture {
  LogCapture() { g_log.clear(); swf::register_log_callback(capture); }
  ~LogCapture() { swf::register_log_callback(nullptr); }
};

// A document class "game.Main" extending flash.display.MovieClip with a
// constructor, a frame method and a static, and the script that makes it.
Bytes sample_block() {
  Abc abc;
  AbcCode ctor(abc);
  ctor.getLocal(0).pushScope().getLocal(0).constructSuper(0).pushInt(-70000).pushDouble(2.5)
      .pop().pop().returnVoid();
  uint32_t init = abc.method({0, "Main"}, ctor);
  uint32_t frame1 = abc.method({1, "frame1"}, AbcCode(abc).pushString("hi").returnValue());
  uint32_t cinit = abc.method({}, AbcCode(abc).returnVoid());
  AbcClass c;
  c.name = "game.Main";
  c.superName = "flash.display.MovieClip";
  c.iinit = init;
  c.cinit = cinit;
  c.instanceTraits = {AbcTrait::method("frame1", frame1), AbcTrait::slot("score")};
  c.classTraits = {AbcTrait::slot("count")};
  uint32_t cls = abc.addClass(c);
  uint32_t script = abc.method({}, AbcCode(abc).returnVoid());
  abc.addScript(script, {AbcTrait::classSlot("game.Main", cls)});
  EXPECT_TRUE(abc.ok()) << abc.error();
  return abc.bytes();
}

bool parse(const Bytes& b, swf::abc_def* out = nullptr) {
  swf::gc_ptr<swf::abc_def> d = new swf::abc_def;
  bool ok = d->read(b.data(), int(b.size()), false);
  if (out && ok) *out = *d;
  return ok;
}

TEST(AbcReader, ReadsWhatTheAssemblerWrote) {
  Bytes b = sample_block();
  swf::gc_ptr<swf::abc_def> d = new swf::abc_def;
  ASSERT_TRUE(d->read(b.data(), int(b.size()), false));
  EXPECT_EQ(d->major_version, 46);
  ASSERT_EQ(d->m_instances.size(), 1);
  ASSERT_EQ(d->m_classes.size(), 1);
  const swf::abc_instance& inst = d->m_instances[0];
  EXPECT_STREQ(d->get_multiname_name(inst.name), "Main");
  EXPECT_STREQ(d->get_multiname_namespace(inst.name), "game");
  EXPECT_STREQ(d->get_multiname_name(inst.super_name), "MovieClip");
  EXPECT_STREQ(d->get_multiname_namespace(inst.super_name), "flash.display");
  ASSERT_EQ(inst.traits.size(), 2);
  EXPECT_EQ(inst.traits[0].kind, swf::ABC_TRAIT_METHOD);
  EXPECT_STREQ(d->get_string(d->m_methods[inst.traits[0].index].name), "frame1");
  EXPECT_EQ(d->m_methods[inst.traits[0].index].param_types.size(), 1);
  EXPECT_EQ(inst.traits[1].kind, swf::ABC_TRAIT_SLOT);
  EXPECT_EQ(d->m_classes[0].traits.size(), 1);
  ASSERT_EQ(d->m_scripts.size(), 1);
  EXPECT_EQ(d->m_scripts[0].traits[0].kind, swf::ABC_TRAIT_CLASS);
  EXPECT_EQ(d->find_class("game.Main"), 0);
  EXPECT_EQ(d->find_class("Main"), 0);
  EXPECT_EQ(d->find_class("Other"), -1);
  // Every method with code got its body, and the pools hold the constants.
  ASSERT_EQ(d->m_bodies.size(), 4);
  for (const swf::abc_method_info& m : d->m_methods) EXPECT_GE(m.body, 0);
  EXPECT_EQ(d->get_int(1), -70000);
  EXPECT_EQ(d->get_double(1), 2.5);
  const swf::abc_method_body& ctor = d->m_bodies[d->m_methods[inst.iinit].body];
  EXPECT_EQ(ctor.code[0], 0xD0);
  EXPECT_EQ(ctor.code[ctor.code.size() - 1], 0x47);
}

TEST(AbcReader, ParseTraceListsCountsAndEntries) {
  LogCapture log;
  Bytes b = sample_block();
  swf::gc_ptr<swf::abc_def> d = new swf::abc_def;
  ASSERT_TRUE(d->read(b.data(), int(b.size()), true));
  for (const char* line : {"cpool_info: integer[1]=-70000\n", "cpool_info: no uinteger pool\n",
                           "method_info count: 4\n", "method_info: name='frame1', type='', params=1\n",
                           "metadata_info count: 0\n", "instance_info count: 1\n", "instance_info[0]:\n",
                           "  name='Main', supername='MovieClip', ns='game'\n", "\ttraits: name='frame1'\n",
                           "class_info count: 1\n", "class_info[0]\n", "script_info count: 1\n",
                           "script_info[0]\n", "body_info[0]\n", "method\t0\n"})
    EXPECT_NE(g_log.find(line), std::string::npos) << line;
}

TEST(AbcReader, EveryTruncationIsRefused) {
  LogCapture log;
  Bytes b = sample_block();
  for (size_t n = 0; n < b.size(); ++n) {
    Bytes cut(b.begin(), b.begin() + long(n));
    EXPECT_FALSE(parse(cut)) << "length " << n;
  }
  EXPECT_NE(g_log.find("ABC block refused"), std::string::npos);
}

// Blocks made byte by byte: the version, then the seven pools and the
// five tables, each starting empty.
Bytes header() { return {0x10, 0x00, 0x2E, 0x00}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Bytes kNoPools = {0, 0, 0, 0, 0, 0, 0};
const Bytes kNoTables = {0, 0, 0, 0, 0};

TEST(AbcReader, DamagedBlocksAreRefused) {
  LogCapture log;
  ASSERT_TRUE(parse(cat({header(), kNoPools, kNoTables})));
  struct Case {
    const char* what;
    Bytes block;
  } cases[] = {
      {"absurd integer pool count", cat({header(), {0xFF, 0xFF, 0xFF, 0xFF, 0x03}})},
      {"u30 past 2^30", cat({header(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}})},
      {"absurd method count", cat({header(), kNoPools, {0xFE, 0xFF, 0xFF, 0x7F}})},
      // One string "a", a QName whose name is string 5.
      {"multiname name out of range",
       cat({header(), {0, 0, 0, 2, 1, 'a', 0, 0, 2, 0x07, 0, 5}, kNoTables})},
      {"unknown multiname kind", cat({header(), {0, 0, 0, 0, 0, 0, 2, 0x42, 0}, kNoTables})},
      // A type name naming itself as its base.
      {"self-referring type name", cat({header(), {0, 0, 0, 0, 0, 0, 2, 0x1D, 1, 0}, kNoTables})},
      // One method (no params), no metadata, a class whose initialiser is method 3.
      {"instance initialiser out of range",
       cat({header(), kNoPools, {1, 0, 0, 0, 0}, {0}, {1, 0, 0, 0, 0, 3, 0, 0, 0}, {0}, {0}})},
      // A script with a class trait naming class 4 of none.
      {"trait class out of range",
       cat({header(), {0, 0, 0, 2, 1, 'a', 2, 0x16, 1, 0, 2, 0x07, 1, 1},
            {1, 0, 0, 0, 0}, {0}, {0}, {1, 0, 1, 1, 4, 0, 4}})},
      // A body whose code length runs past the end of the block.
      {"truncated method body",
       cat({header(), kNoPools, {1, 0, 0, 0, 0}, {0, 0, 0}, {1, 0, 1, 1, 0, 1, 100, 0x47}})},
      {"exception outside the code",
       cat({header(), kNoPools, {1, 0, 0, 0, 0}, {0, 0, 0},
            {1, 0, 1, 1, 0, 1, 1, 0x47, 1, 0, 5, 0, 0, 0, 0}})},
      {"two bodies for one method",
       cat({header(), kNoPools, {1, 0, 0, 0, 0}, {0, 0, 0},
            {2, 0, 1, 1, 0, 1, 1, 0x47, 0, 0, 0, 1, 1, 0, 1, 1, 0x47, 0, 0}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(parse(c.block)) << c.what;
}

}  // namespace
