// The dynamic value of ActionScript: undefined, boolean, number, string,
// object (a null object reference is the script value null) or a property
// bound to an object.
//
// A value carries a scratch string that to_string() hands out, so the text
// form of a number stays valid until the value changes, and a flags word
// that holds the member flags while the value is stored as a member.
#pragma once
#include <cstdint>

#include "swf/base/base_string.h"
#include "swf/base/ref_counted.h"

namespace swf {

class as_object;
class as_function;
class as_s_function;
class as_property;
struct fn_call;

using as_c_function_ptr = void (*)(const fn_call& fn);

// Member flags (the bits of ASSetPropFlags).
enum as_member_flags : uint32_t {
  AS_DONT_ENUM = 1,
  AS_DONT_DELETE = 2,
  AS_READ_ONLY = 4,
};

class as_value {
 public:
  enum type : uint32_t { UNDEFINED = 0, BOOLEAN = 1, NUMBER = 2, STRING = 3, OBJECT = 4, PROPERTY = 5 };

  as_value() {}
  as_value(bool v) { set_bool(v); }
  as_value(int v) { set_int(v); }
  as_value(float v) { set_double(v); }
  as_value(double v) { set_double(v); }
  as_value(const char* text) { set_string(text); }
  as_value(const wchar_t* text);                  // converted to UTF-8
  as_value(const base_string& text) { set_base_string(text); }
  as_value(as_object* obj) { set_as_object(obj); }
  as_value(as_c_function_ptr fn) { set_as_c_function(fn); }
  as_value(as_object* obj, as_property* prop);    // a property bound to obj
  as_value(const as_value& v) { *this = v; }
  ~as_value() { drop_refs(); }

  as_value& operator=(const as_value& v);

  type     get_type() const { return m_type; }
  bool     is_undefined() const { return m_type == UNDEFINED; }
  bool     is_null() const { return m_type == OBJECT && m_object == nullptr; }
  bool     is_bool() const { return m_type == BOOLEAN; }
  bool     is_number() const { return m_type == NUMBER; }
  bool     is_string() const { return m_type == STRING; }
  bool     is_object() const { return m_type == OBJECT && m_object != nullptr; }
  bool     is_property() const { return m_type == PROPERTY; }
  bool     is_function() const { return to_function() != nullptr; }
  uint32_t get_flags() const { return m_flags; }
  void     set_flags(uint32_t f) { m_flags = f; }

  // Conversions. A property converts its getter's result.
  const char*         to_string() const;      // valid until the value changes
  const base_string&  to_base_string() const;
  const base_stringi& to_base_stringi() const;
  const char*         to_xstring() const;     // objects as their address
  double              to_number() const;
  int                 to_int() const;         // truncated toward zero
  float               to_float() const { return float(to_number()); }
  bool                to_bool() const;
  as_object*          to_object() const;      // the object or null
  as_function*        to_function() const;    // the object when it is a function
  as_property*        to_property() const;
  as_object*          get_property_target() const;
  const char*         type_of() const;

  void set_undefined() { drop_refs(); }
  void set_null() { set_as_object(nullptr); }
  void set_nan();
  void set_bool(bool v);
  void set_int(int v) { set_double(double(v)); }
  void set_double(double v);
  void set_string(const char* text);
  void set_base_string(const base_string& text);
  void set_as_object(as_object* obj);
  void set_as_c_function(as_c_function_ptr fn);
  void set_property(as_object* target, as_property* prop);
  void drop_refs();                           // release references, become undefined

  // The value a property stands for (the getter's result); other values
  // are returned as they are.
  as_value get_property_value() const;

  bool operator==(const as_value& v) const;
  bool operator!=(const as_value& v) const { return !(*this == v); }
  bool operator<(double v) const { return to_number() < v; }

  as_value& operator+=(double v) { set_double(to_number() + v); return *this; }
  as_value& operator-=(double v) { set_double(to_number() - v); return *this; }
  as_value& operator*=(double v) { set_double(to_number() * v); return *this; }
  as_value& operator/=(double v) { set_double(to_number() / v); return *this; }
  as_value& operator&=(int v) { set_int(to_int32() & v); return *this; }
  as_value& operator|=(int v) { set_int(to_int32() | v); return *this; }
  as_value& operator^=(int v) { set_int(to_int32() ^ v); return *this; }
  int32_t to_int32() const;                   // modulo 2^32, as the bit operators need
  void shl(int v);
  void asr(int v);
  void lsr(int v);

 private:

  type     m_type = UNDEFINED;
  uint32_t m_flags = 0;
  union {
    bool        m_bool;
    double      m_number;
    base_string m_string;
    as_object*  m_object;                     // counted reference or null
    struct {
      as_object*   target;                    // counted
      as_property* prop;                      // counted
    } m_property;
  };
  mutable base_string m_scratch;
};

// Accepts the text only when the whole of it is a number (decimal
// floating point as strtod reads it).
bool string_to_number(double* out, const char* text);
bool string_to_number(int* out, const char* text, int radix);

// printf-style "%.14g", with "NaN" for not-a-number and "Infinity" /
// "-Infinity" for the infinities.
void number_to_string(base_string* out, double v);

}  // namespace swf
