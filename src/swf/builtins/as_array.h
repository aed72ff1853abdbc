// The Array class: an object whose elements are the members named by their
// decimal index, kept densely in order, with the property length and the
// methods push, pop, join, toString, loadFromString, sort and splice.
//
// Lengths are limited to MAX_LENGTH so that a script writing a[1e9] or
// new Array(1e9) cannot take the machine's memory; an index at or past the
// limit is stored as a plain member instead.
#pragma once
#include <vector>

#include "swf/vm/as_object.h"

namespace swf {

class as_array : public as_object {
 public:
  static constexpr int MAX_LENGTH = 1 << 20;

  // Sort flags (the constants of the Array constructor).
  enum sort_flags {
    CASEINSENSITIVE = 1,
    DESCENDING = 2,
    UNIQUESORT = 4,
    RETURNINDEXEDARRAY = 8,
    NUMERIC = 16,
  };

  // A new empty array whose prototype is the player's Array.prototype.
  explicit as_array(player* owner);

  bool        is(int type_id) const override { return type_id == AS_ARRAY || as_object::is(type_id); }
  const char* to_string() override;
  bool        get_member(const base_stringi& name, as_value* val) override;
  bool        set_member(const base_stringi& name, const as_value& val) override;
  void        enumerate(as_environment* env) override;
  void        clear_refs() override;
  void        collect_refs(array<as_object*>* out) const override;
  void        copy_to(as_object* target) const override;

  int             size() const { return int(m_values.size()); }
  const as_value& at(int i) const { return m_values[i]; }
  as_value&       at(int i) { return m_values[i]; }
  void            push(const as_value& v);   // nothing once MAX_LENGTH is reached
  void            resize(int n);             // limited to [0, MAX_LENGTH]
  std::vector<as_value>& values() { return m_values; }

  // The texts of the elements joined with sep.
  base_string join(const char* sep) const;

  // The element index a member name stands for, or -1.
  static int index_of_name(const char* name);

 private:
  std::vector<as_value> m_values;
  base_string           m_text;     // scratch for to_string
};

// The methods of arrays and the Array constructor with its sort constants,
// installed on p's global object.
void install_array_class(player* p);

}  // namespace swf
