// The parse trace's listing of a method body: one instruction per line
// with its operands. Instructions the player does not know are listed as
// their byte; since their operands cannot be told apart, the rest of the
// body follows as raw bytes.
#include "swf/abc/abc_listing.h"

#include <cstdio>

#include "swf/base/log.h"

namespace swf {
namespace {

// Operand layout of each listed instruction. The switch in log_abc_code has one case per kind, so
// a new kind needs a matching case there.
enum operands : uint8_t { NONE, U8, U30, S24, NAME, NAME_ARGS, STRING };

// One row of the table: the opcode byte, the mnemonic printed for it, and how its operands are
// read.
struct op_info {
  uint8_t code;
  const char* name;
  operands kind;
};

// Decoding stops at any opcode missing from this table, because its operand length cannot be
// known. find_op scans the table in order, so row order does not matter.
const op_info s_ops[] = {
    {0x02, "nop", NONE},          {0x09, "label", NONE},         {0x10, "jump", S24},
    {0x11, "iftrue", S24},        {0x12, "iffalse", S24},        {0x14, "ifne", S24},
    {0x1D, "popscope", NONE},     {0x20, "pushnull", NONE},      {0x24, "pushbyte", U8},
    {0x25, "pushshort", U30},     {0x26, "pushtrue", NONE},      {0x27, "pushfalse", NONE},
    {0x29, "pop", NONE},          {0x2A, "dup", NONE},           {0x2C, "pushstring", STRING},
    {0x2D, "pushint", U30},       {0x2F, "pushdouble", U30},     {0x30, "pushscope", NONE},
    {0x46, "callproperty", NAME_ARGS}, {0x47, "returnvoid", NONE}, {0x48, "returnvalue", NONE},
    {0x49, "constructsuper", U30}, {0x4A, "constructprop", NAME_ARGS},
    {0x4F, "callpropvoid", NAME_ARGS}, {0x56, "newarray", U30},  {0x58, "newclass", U30},
    {0x5D, "findpropstrict", NAME}, {0x5E, "findproperty", NAME}, {0x60, "getlex", NAME},
    {0x61, "setproperty", NAME},  {0x62, "getlocal", U30},       {0x63, "setlocal", U30},
    {0x65, "getscopeobject", U8}, {0x66, "getproperty", NAME},   {0x68, "initproperty", NAME},
    {0x73, "convert_i", NONE},    {0x80, "coerce", NAME},        {0x85, "coerce_s", NONE},
    {0x96, "not", NONE},          {0xA0, "add", NONE},           {0xA2, "multiply", NONE},
    {0xAB, "equals", NONE},       {0xAD, "lessthan", NONE},      {0xC2, "inclocal_i", U30},
    {0xD0, "getlocal_0", NONE},   {0xD1, "getlocal_1", NONE},    {0xD2, "getlocal_2", NONE},
    {0xD3, "getlocal_3", NONE},   {0xD4, "setlocal_0", NONE},    {0xD5, "setlocal_1", NONE},
    {0xD6, "setlocal_2", NONE},   {0xD7, "setlocal_3", NONE},
};

// A linear scan for code. It returns null when the byte is not in s_ops, and log_abc_code treats
// that as the point where decoding stops.
const op_info* find_op(uint8_t code) {
  for (const op_info& op : s_ops)
    if (op.code == code) return &op;
  return nullptr;
}

// Reads from one body's code. A read past the end does not stop anything: it sets ok to false and
// returns 0. That lets all of an instruction's operands be read first and the truncation be
// checked once afterwards.
struct code_reader {
  const array<uint8_t>& code;
  int pos = 0;
  bool ok = true;
  int u8() {
    if (pos >= code.size()) {
      ok = false;
      return 0;
    }
    return code[pos++];
  }
  // Decodes a variable-length u32 with abc_read_u32 and keeps its low 30 bits. A read that runs
  // off the end clears ok.
  int u30() {
    uint32_t v = 0;
    if (!abc_read_u32(code.size() ? &code[0] : nullptr, code.size(), &pos, &v)) ok = false;
    return int(v & 0x3FFFFFFF);
  }
};

}  // namespace

void log_abc_code(const abc_def& block, const abc_method_body& body) {
  code_reader in{body.code};
  // Each pass lists one instruction at its starting offset `at`. Listing offsets therefore match
  // the jump targets and exception ranges, which are also code offsets.
  while (in.pos < body.code.size()) {
    int at = in.pos;
    int code = in.u8();
    const op_info* op = find_op(uint8_t(code));
    // Once an unknown opcode is reached, every remaining byte is printed on its own line with its
    // offset, and the listing ends.
    if (!op) {
      log_msg("  %5d  0x%02X (unknown; the rest as bytes)\n", at, code);
      for (int i = in.pos; i < body.code.size(); ++i) log_msg("  %5d  0x%02X\n", i, body.code[i]);
      return;
    }
    // snprintf truncates to the buffer. The STRING case caps the string at 100 characters so that
    // the mnemonic and the text fit.
    char text[160];
    switch (op->kind) {
      case NONE: std::snprintf(text, sizeof text, "%s", op->name); break;
      case U8: std::snprintf(text, sizeof text, "%s %d", op->name, in.u8()); break;
      case U30: std::snprintf(text, sizeof text, "%s %d", op->name, in.u30()); break;
      // Three bytes, little-endian, sign-extended from bit 23. The target is counted from the
      // position after the operand. For example, bytes FE FF FF give 0xFFFFFE; bit 23 is set, so
      // 0x1000000 is subtracted to give -2, and with the cursor at 10 the target is 8.
      case S24: {
        int b0 = in.u8(), b1 = in.u8(), b2 = in.u8();
        int32_t offset = b0 | (b1 << 8) | (b2 << 16);
        if (offset & 0x800000) offset -= 0x1000000;
        std::snprintf(text, sizeof text, "%s %d (to %d)", op->name, offset, in.pos + offset);
        break;
      }
      case NAME:
        std::snprintf(text, sizeof text, "%s %s", op->name, block.get_multiname_name(in.u30()));
        break;
      // The name index is read in its own statement. Inside a single snprintf call the order in
      // which the two u30 reads run would be unspecified, and they could swap.
      case NAME_ARGS: {
        const char* name = block.get_multiname_name(in.u30());
        std::snprintf(text, sizeof text, "%s %s (args:%d)", op->name, name, in.u30());
        break;
      }
      case STRING:
        std::snprintf(text, sizeof text, "%s '%.100s'", op->name, block.get_string(in.u30()));
        break;
    }
    // With truncated operands the text was formatted from zeros. It is dropped, and the
    // instruction is reported as running past the end, which ends the listing.
    if (!in.ok) {
      log_msg("  %5d  %s: operands past the end of the code\n", at, op->name);
      return;
    }
    log_msg("  %5d  %s\n", at, text);
  }
}

}  // namespace swf
