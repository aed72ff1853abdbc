/*
 * Implements the script value, a tagged union of undefined, boolean, number, string, object and
 * property (an object bound to an as_property). Setters release what the value held (the string
 * storage, or the references of an object or property) before storing the new kind. The object and
 * property setters take their new references first, so a value is never left pointing at something
 * freed mid-assignment. Conversions read properties through their getter, under a process-wide
 * depth limit, and text results live in a scratch buffer owned by the value. The free functions at
 * the end parse and format numbers for these conversions.
 */
#include "swf/vm/as_value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "swf/vm/as_function.h"
#include "swf/vm/as_object.h"

namespace swf {

namespace {

// Keeps a property's getter from recursing forever through itself.
int s_property_depth = 0;
constexpr int MAX_PROPERTY_DEPTH = 64;

}  // namespace

// Appends each wide character by code point; a null pointer gives an empty string.
as_value::as_value(const wchar_t* text) {
  base_string s;
  if (text) {
    for (const wchar_t* p = text; *p; ++p) s.append_wide_char(uint32_t(*p));
  }
  set_base_string(s);
}

as_value::as_value(as_object* obj, as_property* prop) { set_property(obj, prop); }

// Each kind is copied through its own setter so references are taken and released in balance. The
// flags are copied too, which set_member undoes for existing slots.
as_value& as_value::operator=(const as_value& v) {
  if (this == &v) return *this;
  switch (v.m_type) {
    case UNDEFINED: drop_refs(); break;
    case BOOLEAN: set_bool(v.m_bool); break;
    case NUMBER: set_double(v.m_number); break;
    case STRING: set_base_string(v.m_string); break;
    case OBJECT: set_as_object(v.m_object); break;
    case PROPERTY: set_property(v.m_property.target, v.m_property.prop); break;
  }
  m_flags = v.m_flags;
  return *this;
}

// The string lives inside the union, so its destructor is called explicitly; object and property
// references are released with drop_ref.
void as_value::drop_refs() {
  switch (m_type) {
    case STRING: m_string.~base_string(); break;
    case OBJECT:
      if (m_object) m_object->drop_ref();
      break;
    case PROPERTY:
      if (m_property.target) m_property.target->drop_ref();
      if (m_property.prop) m_property.prop->drop_ref();
      break;
    default: break;
  }
  m_type = UNDEFINED;
}

void as_value::set_nan() { set_double(std::nan("")); }

void as_value::set_bool(bool v) {
  drop_refs();
  m_type = BOOLEAN;
  m_bool = v;
}

void as_value::set_double(double v) {
  drop_refs();
  m_type = NUMBER;
  m_number = v;
}

void as_value::set_string(const char* text) {
  if (m_type == STRING) {
    base_string copy(text);   // text may point into this value
    m_string = copy;
    return;
  }
  // Not a string yet: the old contents are released, then placement new builds the string inside
  // the union.
  drop_refs();
  new (&m_string) base_string(text);
  m_type = STRING;
}

void as_value::set_base_string(const base_string& text) {
  if (m_type == STRING) {
    m_string = text;
    return;
  }
  base_string copy(text);   // text may live inside this value
  drop_refs();
  new (&m_string) base_string(static_cast<base_string&&>(copy));
  m_type = STRING;
}

void as_value::set_as_object(as_object* obj) {
  // Assigning the object already held changes nothing, so its count is neither raised nor lowered.
  if (m_type == OBJECT && m_object == obj) return;
  if (obj) obj->add_ref();   // before dropping: obj may be kept alive only by us
  drop_refs();
  m_type = OBJECT;
  m_object = obj;
}

void as_value::set_as_c_function(as_c_function_ptr fn) {
  // Each call makes a new wrapper with no player, which therefore joins no heap.
  set_as_object(fn ? new as_c_function(nullptr, fn) : nullptr);
}

void as_value::set_property(as_object* target, as_property* prop) {
  // References are taken before drop_refs, so re-setting the value's own target or property keeps
  // both alive.
  if (target) target->add_ref();
  if (prop) prop->add_ref();
  drop_refs();
  m_type = PROPERTY;
  m_property.target = target;
  m_property.prop = prop;
}

// A missing property, or a getter nested deeper than MAX_PROPERTY_DEPTH, gives undefined. A getter
// that returns a property also yields undefined, so callers receive a plain value.
as_value as_value::get_property_value() const {
  if (m_type != PROPERTY) return *this;
  as_value result;
  if (m_property.prop && s_property_depth < MAX_PROPERTY_DEPTH) {
    ++s_property_depth;
    m_property.prop->get(m_property.target, &result);
    --s_property_depth;
  }
  if (result.is_property()) result.set_undefined();
  return result;
}

// Strings return their own storage; every other kind is formatted into m_scratch, so the returned
// text changes on the next conversion of this value. E.g. 0.5 becomes "0.5" and a null object
// becomes "null".
const base_string& as_value::to_base_string() const {
  switch (m_type) {
    case UNDEFINED: m_scratch = "undefined"; break;
    case BOOLEAN: m_scratch = m_bool ? "true" : "false"; break;
    case NUMBER: number_to_string(&m_scratch, m_number); break;
    case STRING: return m_string;
    case OBJECT: m_scratch = m_object ? m_object->to_string() : "null"; break;
    case PROPERTY: m_scratch = get_property_value().to_base_string(); break;
  }
  return m_scratch;
}

const char* as_value::to_string() const { return to_base_string().c_str(); }

const base_stringi& as_value::to_base_stringi() const { return swf::to_base_stringi(to_base_string()); }

const char* as_value::to_xstring() const {
  if (m_type == OBJECT && m_object) {
    char buf[32];
    // Objects print their address instead of their script text.
    std::snprintf(buf, sizeof buf, "0x%p", static_cast<void*>(m_object));
    m_scratch = buf;
    return m_scratch.c_str();
  }
  return to_string();
}

// Undefined gives NaN, but text that is not wholly a number gives 0. E.g. "12" gives 12, while
// "12px" and "" give 0.
double as_value::to_number() const {
  switch (m_type) {
    case UNDEFINED: return std::nan("");
    case BOOLEAN: return m_bool ? 1.0 : 0.0;
    case NUMBER: return m_number;
    case STRING: {
      double v = 0;
      return string_to_number(&v, m_string.c_str()) ? v : 0.0;
    }
    case OBJECT: return m_object ? m_object->to_number() : 0.0;
    case PROPERTY: return get_property_value().to_number();
  }
  return 0.0;
}

int as_value::to_int() const {
  double v = to_number();
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return int(-2147483647 - 1);
  return int(v);
}

// Wraps modulo 2^32 for the bit operations: 4294967297 gives 1; -1 becomes 4294967295 as uint32,
// which is -1 as int32; 3e9 gives -1294967296.
int32_t as_value::to_int32() const {
  double v = to_number();
  if (!std::isfinite(v)) return 0;
  double m = std::fmod(std::trunc(v), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return int32_t(uint32_t(m));
}

bool as_value::to_bool() const {
  switch (m_type) {
    case UNDEFINED: return false;
    case BOOLEAN: return m_bool;
    case NUMBER: return m_number != 0.0;   // NaN is true
    case STRING: return !m_string.empty();
    case OBJECT: return m_object ? m_object->to_bool() : false;
    case PROPERTY: return get_property_value().to_bool();
  }
  return false;
}

as_object* as_value::to_object() const {
  if (m_type == OBJECT) return m_object;
  // A property's getter result has no holder once read, so a pointer to it
  // could outlive the object: callers read properties with
  // get_property_value() first.
  return nullptr;
}

// Only an object whose is() answers AS_FUNCTION converts; derived function types answer through
// their is chain.
as_function* as_value::to_function() const {
  if (m_type != OBJECT || !m_object || !m_object->is(AS_FUNCTION)) return nullptr;
  return static_cast<as_function*>(m_object);
}

as_property* as_value::to_property() const { return m_type == PROPERTY ? m_property.prop : nullptr; }

as_object* as_value::get_property_target() const { return m_type == PROPERTY ? m_property.target : nullptr; }

const char* as_value::type_of() const {
  switch (m_type) {
    case UNDEFINED: return "undefined";
    case BOOLEAN: return "boolean";
    case NUMBER: return "number";
    case STRING: return "string";
    case OBJECT: return m_object ? m_object->type_of() : "null";
    case PROPERTY: {
      as_value v = get_property_value();
      if (v.m_type == OBJECT) return v.m_object ? v.m_object->type_of() : "null";
      return v.type_of();
    }
  }
  return "undefined";
}

// Properties compare by their current value. Values of different kinds are equal only for
// undefined against null, so 1 == "1" is false. NaN never equals itself, because numbers compare
// with ==.
bool as_value::operator==(const as_value& v) const {
  if (m_type == PROPERTY) return get_property_value() == v;
  if (v.m_type == PROPERTY) return *this == v.get_property_value();
  if (m_type != v.m_type) {
    return (is_undefined() && v.is_null()) || (is_null() && v.is_undefined());
  }
  switch (m_type) {
    case UNDEFINED: return true;
    case BOOLEAN: return m_bool == v.m_bool;
    case NUMBER: return m_number == v.m_number;
    case STRING: return m_string == v.m_string;
    case OBJECT: return m_object == v.m_object;
    default: return false;
  }
}

// Shift counts use only their low five bits, so shl(33) shifts by 1. lsr stores an unsigned result
// as a double, so -1 shifted by 0 gives 4294967295.
void as_value::shl(int v) { set_int(int32_t(uint32_t(to_int32()) << (v & 31))); }
void as_value::asr(int v) { set_int(to_int32() >> (v & 31)); }
void as_value::lsr(int v) { set_double(double(uint32_t(to_int32()) >> (v & 31))); }

// Accepts only text that strtod consumes entirely; null or empty text fails, and out is left
// unchanged on failure.
bool string_to_number(double* out, const char* text) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (end == text || *end != '\0') return false;
  *out = v;
  return true;
}

// Accepts radix 2 to 36, the range strtol supports, and only text consumed entirely.
bool string_to_number(int* out, const char* text, int radix) {
  if (!text || !*text || radix < 2 || radix > 36) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, radix);
  if (end == text || *end != '\0') return false;
  *out = int(v);
  return true;
}

void number_to_string(base_string* out, double v) {
  if (std::isnan(v)) {
    *out = "NaN";
    return;
  }
  // The platform would print "inf"; scripts expect the script names.
  if (std::isinf(v)) {
    *out = v > 0 ? "Infinity" : "-Infinity";
    return;
  }
  char buf[40];
  // %.14g keeps at most 14 significant digits and drops trailing zeros, e.g. 0.1 prints "0.1" and
  // 1e21 prints "1e+21".
  std::snprintf(buf, sizeof buf, "%.14g", v);
  *out = buf;
}

}  // namespace swf
