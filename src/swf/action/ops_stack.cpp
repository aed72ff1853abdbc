// Actions on the value stack: Push and the constant dictionary, arithmetic,
// comparison, logic, text and bit operations, conversions.
#include <cmath>
#include <cstring>

#include "swf/action/interpreter_internal.h"
#include "swf/base/base_random.h"
#include "swf/base/base_timer.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// a is the second value from the top, b the top; the result replaces a.
as_value b_of(action_context& cx) { return cx.env->top(0).get_property_value(); }
// Neither helper pops anything. Both operands must be read before binary_result runs, because
// binary_result overwrites the slot that a_val reads.
as_value a_val(action_context& cx) { return cx.env->top(1).get_property_value(); }

// Collapses two operands into one result. With two or more values, the second slot is overwritten
// and the top dropped, so [x, 3, 4] after Add becomes [x, 7]. With fewer than two values, one
// value is dropped and the result pushed.
void binary_result(action_context& cx, const as_value& result) {
  if (cx.env->stack_size() >= 2) {
    cx.env->top(1) = result;
    cx.env->drop(1);
  } else {
    cx.env->drop(1);
    cx.env->push(result);   // missing operands were undefined
  }
}

// Overwrites the top in place, so the stack height stays the same. An empty stack gets the result
// pushed instead.
void unary_result(action_context& cx, const as_value& result) {
  if (cx.env->stack_size() >= 1) cx.env->top(0) = result;
  else cx.env->push(result);
}

void op_add(action_context& cx, const operands&) {
  // Numeric only: both operands go through to_number and text is never joined here. op_add2 is the
  // handler that concatenates strings.
  binary_result(cx, as_value(a_val(cx).to_number() + b_of(cx).to_number()));
}
void op_subtract(action_context& cx, const operands&) {
  binary_result(cx, as_value(a_val(cx).to_number() - b_of(cx).to_number()));
}
void op_multiply(action_context& cx, const operands&) {
  binary_result(cx, as_value(a_val(cx).to_number() * b_of(cx).to_number()));
}
void op_divide(action_context& cx, const operands&) {
  // Plain double division, so a zero divisor gives an infinity or NaN rather than an error.
  binary_result(cx, as_value(a_val(cx).to_number() / b_of(cx).to_number()));
}
void op_modulo(action_context& cx, const operands&) {
  // A zero divisor yields undefined instead of the NaN std::fmod would give. std::fmod keeps the
  // sign of the dividend: 7 % 3 is 1 and -7 % 3 is -1.
  double b = b_of(cx).to_number();
  if (b == 0) binary_result(cx, as_value());
  else binary_result(cx, as_value(std::fmod(a_val(cx).to_number(), b)));
}
void op_equals(action_context& cx, const operands&) {
  // The result follows as_value's operator==. This handler is installed under three opcodes in
  // register_stack_actions.
  binary_result(cx, as_value(a_val(cx) == b_of(cx)));
}
void op_less(action_context& cx, const operands&) {
  // Compares as numbers even when both operands are text; op_less2 is the variant that compares
  // text.
  binary_result(cx, as_value(a_val(cx).to_number() < b_of(cx).to_number()));
}
void op_and(action_context& cx, const operands&) {
  // Both operands are read and consumed before either is tested, so the stack always loses one
  // value whatever the first operand is.
  binary_result(cx, as_value(a_val(cx).to_bool() && b_of(cx).to_bool()));
}
void op_or(action_context& cx, const operands&) {
  binary_result(cx, as_value(a_val(cx).to_bool() || b_of(cx).to_bool()));
}
void op_not(action_context& cx, const operands&) {
  // Replaces the top with its negated truth value; the height is unchanged.
  unary_result(cx, as_value(!cx.env->top(0).get_property_value().to_bool()));
}

int compare_text(action_context& cx) {
  // The operands are held in named locals so the pointers from to_string belong to values that
  // stay alive until strcmp returns.
  as_value a = a_val(cx), b = b_of(cx);
  // Byte-wise ordering by strcmp, so "B" sorts before "a" and "ab" before "b".
  return std::strcmp(a.to_string(), b.to_string());
}
void op_string_equals(action_context& cx, const operands&) {
  binary_result(cx, as_value(compare_text(cx) == 0));
}
void op_string_less(action_context& cx, const operands&) {
  binary_result(cx, as_value(compare_text(cx) < 0));
}
void op_string_greater(action_context& cx, const operands&) {
  binary_result(cx, as_value(compare_text(cx) > 0));
}
void op_string_add(action_context& cx, const operands&) {
  // Always concatenates, turning numbers into text first; the deeper operand comes first, so "ab"
  // then "cd" gives "abcd".
  base_string s = a_val(cx).to_base_string();
  s += b_of(cx).to_base_string();
  binary_result(cx, as_value(s));
}
void op_string_length(action_context& cx, const operands&) {
  // Counts UTF-8 characters rather than bytes, so a two-byte character counts once;
  // op_string_extract, by contrast, indexes bytes.
  base_string s = cx.env->top(0).get_property_value().to_base_string();
  unary_result(cx, as_value(s.utf8_length()));
}

// (text, index, count): bytes from index - 1, both limited to the text.
void op_string_extract(action_context& cx, const operands&) {
  // Operands from deepest to top: text, 1-based index, count.
  base_string text = cx.env->top(2).get_property_value().to_base_string();
  int index = cx.env->top(1).get_property_value().to_int();
  int count = cx.env->top(0).get_property_value().to_int();
  int length = text.size();
  // Worked case: for "hello" with index 2 and count 10, start is 1 and count is cut to 4, giving
  // "ello". An index of 0 or below starts at the first byte, and a negative count gives empty
  // text.
  int start = index - 1;
  if (start < 0) start = 0;
  if (start > length) start = length;
  if (count > length - start) count = length - start;
  if (count < 0) count = 0;
  base_string out;
  for (int i = 0; i < count; ++i) out += text[start + i];
  // Three operands go and one result comes back, so the stack shrinks by two; the two-operand
  // helpers cannot express that.
  cx.env->drop(3);
  cx.env->push(as_value(out));
}

void op_pop(action_context& cx, const operands&) { cx.env->drop(1); }

void op_to_integer(action_context& cx, const operands&) {
  // Uses floor, not truncation, so -2.5 becomes -3. NaN becomes 0, while infinities pass through
  // unchanged.
  double v = std::floor(cx.env->top(0).get_property_value().to_number());
  unary_result(cx, as_value(std::isnan(v) ? 0.0 : v));
}
void op_to_number(action_context& cx, const operands&) {
  unary_result(cx, as_value(cx.env->top(0).get_property_value().to_number()));
}
void op_to_string(action_context& cx, const operands&) {
  unary_result(cx, as_value(cx.env->top(0).get_property_value().to_base_string()));
}
void op_type_of(action_context& cx, const operands&) {
  unary_result(cx, as_value(cx.env->top(0).get_property_value().type_of()));
}
void op_increment(action_context& cx, const operands&) {
  // The value is converted with to_number first, so the result is a number even when the top held
  // text.
  unary_result(cx, as_value(cx.env->top(0).get_property_value().to_number() + 1));
}
void op_decrement(action_context& cx, const operands&) {
  unary_result(cx, as_value(cx.env->top(0).get_property_value().to_number() - 1));
}

void op_random(action_context& cx, const operands&) {
  // Any value below 1, including 0 and negatives, becomes 1 so the modulus is never zero. With max
  // 1 the result is 0; with max 10 it lies in 0..9.
  int max = cx.env->top(0).get_property_value().to_int();
  if (max < 1) max = 1;
  unary_result(cx, as_value(double(next_random() % uint32_t(max))));
}
void op_char_to_ascii(action_context& cx, const operands&) {
  // The first byte is read as a signed 8-bit value, so bytes 0x80 and above give negative codes
  // (0xC3 gives -61). Empty text gives 0.
  base_string s = cx.env->top(0).get_property_value().to_base_string();
  unary_result(cx, as_value(int(int8_t(s.empty() ? 0 : s[0]))));
}
void op_ascii_to_char(action_context& cx, const operands&) {
  // Only the low 8 bits survive, so 321 gives the same character as 65.
  char c = char(cx.env->top(0).get_property_value().to_int() & 0xFF);
  base_string s;
  s += c;   // a zero byte leaves the text empty
  unary_result(cx, as_value(s));
}
void op_get_time(action_context& cx, const operands&) {
  // Pushes get_ticks minus the player's start time, or the raw tick value when there is no player.
  // Nothing is consumed, so the stack grows by one.
  player* p = cx.get_player();
  uint64_t start = p ? p->get_start_time_ms() : 0;
  cx.env->push(as_value(double(get_ticks() - start)));
}

void op_add2(action_context& cx, const operands&) {
  // Concatenates when either operand is a string, otherwise adds numbers.
  as_value a = a_val(cx), b = b_of(cx);
  if (a.is_string() || b.is_string()) {
    base_string s = a.to_base_string();
    s += b.to_base_string();
    binary_result(cx, as_value(s));
  } else {
    binary_result(cx, as_value(a.to_number() + b.to_number()));
  }
}
void op_less2(action_context& cx, const operands&) {
  // Only the deeper operand's type decides. If a is a string, both are compared as text by strcmp
  // even when b is a number; otherwise both compare as numbers.
  as_value a = a_val(cx), b = b_of(cx);
  if (a.is_string()) binary_result(cx, as_value(std::strcmp(a.to_string(), b.to_string()) < 0));
  else binary_result(cx, as_value(a.to_number() < b.to_number()));
}
void op_greater(action_context& cx, const operands&) {
  // Same rule as op_less2 with the comparison reversed.
  as_value a = a_val(cx), b = b_of(cx);
  if (a.is_string()) binary_result(cx, as_value(std::strcmp(a.to_string(), b.to_string()) > 0));
  else binary_result(cx, as_value(a.to_number() > b.to_number()));
}

void op_push_duplicate(action_context& cx, const operands&) {
  // Copies the raw stack entry without get_property_value, so a property reference is duplicated
  // as a reference.
  as_value v = cx.env->top(0);
  cx.env->push(v);
}
void op_stack_swap(action_context& cx, const operands&) {
  // Exchanges the top two entries as they stand. With fewer than two entries the stack is left
  // unchanged.
  as_value b = cx.env->top(0);
  as_value a = cx.env->top(1);
  if (cx.env->stack_size() < 2) return;
  cx.env->top(0) = a;
  cx.env->top(1) = b;
}

void op_bit_and(action_context& cx, const operands&) {
  // Both operands go through to_int32 and the signed 32-bit result is stored as a double, so -1 &
  // -1 stays -1 rather than 4294967295.
  binary_result(cx, as_value(double(a_val(cx).to_int32() & b_of(cx).to_int32())));
}
void op_bit_or(action_context& cx, const operands&) {
  binary_result(cx, as_value(double(a_val(cx).to_int32() | b_of(cx).to_int32())));
}
void op_bit_xor(action_context& cx, const operands&) {
  binary_result(cx, as_value(double(a_val(cx).to_int32() ^ b_of(cx).to_int32())));
}
void op_shift_left(action_context& cx, const operands&) {
  // The shift itself is done by as_value's shl, asr or lsr on a copy of a; these handlers only
  // take the count from b and store the shifted copy.
  as_value a = a_val(cx);
  a.shl(b_of(cx).to_int32());
  binary_result(cx, a);
}
void op_shift_right(action_context& cx, const operands&) {
  as_value a = a_val(cx);
  a.asr(b_of(cx).to_int32());
  binary_result(cx, a);
}
void op_shift_right_unsigned(action_context& cx, const operands&) {
  as_value a = a_val(cx);
  a.lsr(b_of(cx).to_int32());
  binary_result(cx, a);
}

// ---- Push and the constant dictionary ----

void push_constant(action_context& cx, int index) {
  // Reads the dictionary that op_constant_pool fills for this buffer. An index outside it logs and
  // pushes 0, so the stack still grows by one as a Push entry should.
  const array<base_string>& dict = cx.buf->m_dictionary;
  if (index < 0 || index >= dict.size()) {
    log_error("error: dict_lookup(%d) is out of bounds!\n", index);
    cx.env->push(as_value(0));
    return;
  }
  cx.env->push(as_value(dict[index]));
  SWF_TRACE_ACTION("-------------- pushed '%s'\n", dict[index].c_str());
}

// One Push record can hold many values. Each value starts with a type byte followed by its
// payload, and the loop pushes one value per entry until the operands are used up.
void op_push(action_context& cx, const operands& ops) {
  int at = 0;
  while (at < ops.size) {
    uint8_t type = ops.u8(at++);
    switch (type) {
      case 0: {
        // Type 0: zero-terminated text; text advances at past it.
        base_string s = ops.text(&at);
        cx.env->push(as_value(s));
        SWF_TRACE_ACTION("-------------- pushed '%s'\n", s.c_str());
        break;
      }
      case 1: {
        // Type 1: a 32-bit float, copied bit for bit with memcpy to avoid a type-punning cast,
        // then widened to double.
        uint32_t bits = ops.u32(at);
        at += 4;
        float f;
        std::memcpy(&f, &bits, 4);
        cx.env->push(as_value(double(f)));
        SWF_TRACE_ACTION("-------------- pushed '%f'\n", double(f));
        break;
      }
      case 2:
        // Types 2 and 3 carry no payload: a null object and undefined.
        cx.env->push(as_value(static_cast<as_object*>(nullptr)));
        SWF_TRACE_ACTION("-------------- pushed NULL\n");
        break;
      case 3:
        cx.env->push(as_value());
        SWF_TRACE_ACTION("-------------- pushed UNDEFINED\n");
        break;
      case 4: {
        // Type 4: a one-byte register number. Inside a function2 body it reads the local
        // registers; elsewhere only global registers 0 to 3 exist, and a higher number logs and
        // pushes undefined.
        int reg = ops.u8(at++);
        if (cx.is_function2) {
          as_value v = cx.env->local_register(reg);
          cx.env->push(v);
          SWF_TRACE_ACTION("-------------- pushed local register[%d] = '%s'\n", reg, v.to_string());
        } else if (reg > 3) {
          log_error("push register[%d] -- register out of bounds!\n", reg);
          cx.env->push(as_value());
        } else {
          as_value v = cx.env->global_register(reg);
          cx.env->push(v);
          SWF_TRACE_ACTION("-------------- pushed global register[%d], '%s', 0x%p\n", reg,
                           v.to_string(), static_cast<void*>(v.to_object()));
        }
        break;
      }
      case 5: {
        // Type 5: any nonzero byte is true.
        bool b = ops.u8(at++) != 0;
        cx.env->push(as_value(b));
        SWF_TRACE_ACTION("-------------- pushed %s\n", b ? "true" : "false");
        break;
      }
      case 6: {
        // The high 32 bits come first.
        uint64_t bits = (uint64_t(ops.u32(at)) << 32) | ops.u32(at + 4);
        // Eight payload bytes. For example, the double 1.0 arrives as 0x3FF00000 followed by
        // 0x00000000.
        at += 8;
        double d;
        std::memcpy(&d, &bits, 8);
        cx.env->push(as_value(d));
        SWF_TRACE_ACTION("-------------- pushed double %f\n", d);
        break;
      }
      case 7: {
        // Type 7: the word is reinterpreted as signed, so 0xFFFFFFFF pushes -1.
        int32_t v = int32_t(ops.u32(at));
        at += 4;
        cx.env->push(as_value(double(v)));
        SWF_TRACE_ACTION("-------------- pushed int32 %d\n", v);
        break;
      }
      case 8:
        // Type 8 indexes the dictionary with one byte (0 to 255) and type 9 with two, so entries
        // past 255 can only be reached through type 9.
        push_constant(cx, ops.u8(at++));
        break;
      case 9:
        push_constant(cx, ops.u16(at));
        at += 2;
        break;
      default:
        // An unknown type has no known size: the rest of the record is lost.
        at = ops.size;
        break;
    }
  }
}

// Builds the buffer's dictionary once. Running the same pool action again (same pc, as in a loop)
// returns at once. A pool at another pc in a buffer that already has one is logged and ignored, so
// the first pool stays in effect.
void op_constant_pool(action_context& cx, const operands& ops) {
  action_buffer* buf = cx.buf;
  if (buf->m_decl_dict_processed_at == cx.pc) return;
  if (buf->m_decl_dict_processed_at >= 0) {
    log_error("error: process_decl_dict(%d, %d): decl_dict was already processed at %d\n", cx.pc,
              cx.next_pc - cx.pc, buf->m_decl_dict_processed_at);
    return;
  }
  buf->m_decl_dict_processed_at = cx.pc;
  // A 16-bit entry count, followed by that many zero-terminated texts.
  int count = ops.u16(0);
  int at = 2;
  buf->m_dictionary.clear();
  bool exceeded = false;
  // Each pass pushes exactly one entry, so the dictionary ends with count entries even when the
  // data runs short; missing ones read "<invalid>".
  for (int i = 0; i < count; ++i) {
    // A text cut off by the end of the action (no terminating zero) runs
    // past it as much as a missing one does.
    bool whole = false;
    base_string text;
    if (!exceeded && at < ops.size) text = ops.text(&at, &whole);
    if (!whole) {
      // Only the first short entry is logged. Every later entry becomes "<invalid>" without
      // reading further.
      if (!exceeded) log_error("error: action buffer dict length exceeded\n");
      exceeded = true;
      buf->m_dictionary.push_back(base_string("<invalid>"));
      continue;
    }
    buf->m_dictionary.push_back(text);
  }
}

}  // namespace

// Fills the dispatch table by opcode, with several opcodes sharing a handler. Slots not set here
// keep whatever they held.
void register_stack_actions(action_handler* t) {
  t[0x0A] = op_add;
  t[0x0B] = op_subtract;
  t[0x0C] = op_multiply;
  t[0x0D] = op_divide;
  t[0x0E] = op_equals;
  t[0x0F] = op_less;
  t[0x10] = op_and;
  t[0x11] = op_or;
  t[0x12] = op_not;
  t[0x13] = op_string_equals;
  t[0x14] = op_string_length;
  t[0x15] = op_string_extract;
  t[0x17] = op_pop;
  t[0x18] = op_to_integer;
  t[0x21] = op_string_add;
  t[0x29] = op_string_less;
  t[0x30] = op_random;
  t[0x32] = op_char_to_ascii;
  t[0x33] = op_ascii_to_char;
  t[0x34] = op_get_time;
  t[0x3F] = op_modulo;
  t[0x44] = op_type_of;
  t[0x47] = op_add2;
  t[0x48] = op_less2;
  t[0x49] = op_equals;
  t[0x4A] = op_to_number;
  t[0x4B] = op_to_string;
  t[0x4C] = op_push_duplicate;
  t[0x4D] = op_stack_swap;
  t[0x50] = op_increment;
  t[0x51] = op_decrement;
  t[0x60] = op_bit_and;
  t[0x61] = op_bit_or;
  t[0x62] = op_bit_xor;
  t[0x63] = op_shift_left;
  t[0x64] = op_shift_right;
  t[0x65] = op_shift_right_unsigned;
  t[0x66] = op_equals;
  t[0x67] = op_greater;
  t[0x68] = op_string_greater;
  t[0x88] = op_constant_pool;
  t[0x96] = op_push;
  // Left unfinished by this player.
  t[0x08] = unfinished_action;   // ToggleQuality
  t[0x31] = unfinished_action;   // MBStringLength
  t[0x35] = unfinished_action;   // MBStringExtract
  t[0x37] = unfinished_action;   // MBAsciiToChar
}

}  // namespace swf
