/*
 * Implements the script Array object: an as_object whose canonical decimal member names map onto a
 * vector of values, capped at MAX_LENGTH. A method table shared by all players is consulted only
 * after ordinary members and prototypes. install_array_class puts an Array constructor on the
 * global object, with a fresh prototype and the sort flag constants. Each as_array looks up
 * Array.prototype when it is constructed, so arrays built before installation have no prototype.
 * sort and splice work on the element vector directly, and join guards against self-containing
 * arrays with a nesting depth count.
 */
#include "swf/builtins/as_array.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "swf/builtins/builtin_util.h"
#include "swf/vm/as_function.h"

namespace swf {

namespace {

using namespace builtins;

// Nested arrays print their elements; an array that holds itself would
// print for ever, so text forms stop this deep.
constexpr int MAX_TEXT_DEPTH = 32;
// One count for all arrays and players. It rises by one for each join in progress, including joins
// nested through element conversion.
int s_text_depth = 0;

member_hash& array_methods() {
  // One table for every player. fill_array_methods fills it once.
  static member_hash table;
  return table;
}

as_array* this_array(const fn_call& fn) {
  // Each method returns early when this is not an array, leaving the result untouched.
  return fn.this_ptr && fn.this_ptr->is(AS_ARRAY) ? static_cast<as_array*>(fn.this_ptr) : nullptr;
}

as_object* array_prototype(player* p) {
  as_object* global = p ? p->get_global() : nullptr;
  as_value ctor, proto;
  // A missing global or Array constructor gives no prototype rather than an error.
  if (!global || !global->get_own_member(base_stringi("Array"), &ctor)) return nullptr;
  as_object* c = ctor.to_object();
  if (!c || !c->get_own_member(base_stringi("prototype"), &proto)) return nullptr;
  return proto.to_object();
}

void array_push(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (!a) return;
  // Elements past MAX_LENGTH are dropped silently. The result is the new length.
  for (int i = 0; i < fn.nargs; ++i) a->push(arg(fn, i));
  fn.result->set_int(a->size());
}

void array_pop(const fn_call& fn) {
  as_array* a = this_array(fn);
  // Popping an empty array leaves the result unchanged.
  if (!a || a->size() == 0) return;
  *fn.result = a->at(a->size() - 1);
  fn.result->set_flags(0);
  a->resize(a->size() - 1);
}

void array_join(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (!a) return;
  as_value sep = arg(fn, 0);
  // A missing or undefined separator gives ",". Any other value is converted, so join(0) separates
  // with "0".
  base_string separator = fn.nargs > 0 && !sep.is_undefined() ? sep.to_base_string() : base_string(",");
  fn.result->set_base_string(a->join(separator.c_str()));
}

void array_to_string(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (a) fn.result->set_base_string(a->join(","));
}

void array_length(const fn_call& fn) {
  if (as_array* a = this_array(fn)) fn.result->set_int(a->size());
}

void array_load_from_string(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (!a) return;
  // loadFromString replaces the whole contents. "1,a" gives the number 1 and the string "a". Text
  // with no comma still adds one element.
  a->resize(0);
  base_string text = arg(fn, 0).to_base_string();
  const char* p = text.c_str();
  while (true) {
    const char* comma = std::strchr(p, ',');
    int n = comma ? int(comma - p) : int(std::strlen(p));
    base_string piece(p, n);
    double number = 0;
    if (string_to_number(&number, piece.c_str())) a->push(as_value(number));
    else a->push(as_value(piece));
    if (!comma) break;
    p = comma + 1;
  }
}

// ---- sort ----

struct sort_context {
  int flags = 0;
  as_function* compare = nullptr;
  as_environment* env = nullptr;
};

// Returns only -1, 0 or 1, then applies DESCENDING. A script comparator's answer is reduced to its
// sign, and NaN counts as 0.
int compare_values(const sort_context& c, const as_value& a, const as_value& b) {
  int r = 0;
  if (c.compare) {
    // Used when the call has no environment of its own.
    as_environment temp(nullptr);
    as_environment* env = c.env ? c.env : &temp;
    // The arguments are pushed in reverse, so a sits on top, at the index passed as the first
    // argument.
    env->push(b);
    env->push(a);
    as_value res = call_method(as_value(c.compare), env, as_value(), 2, env->get_top_index());
    // Dropping both arguments keeps the environment stack balanced across many comparisons.
    env->drop(2);
    double d = res.to_number();
    r = d < 0 ? -1 : d > 0 ? 1 : 0;
  } else if (c.flags & as_array::NUMERIC) {
    // Numbers in order; anything that is no number (NaN) after them.
    double x = a.to_number(), y = b.to_number();
    // x != x holds only for NaN. Example: [3, NaN, 1] sorted NUMERIC gives 1, 3, NaN.
    bool xn = x != x, yn = y != y;
    if (xn || yn) r = xn == yn ? 0 : xn ? 1 : -1;
    else r = x < y ? -1 : x > y ? 1 : 0;
  } else {
    base_string x = a.to_base_string(), y = b.to_base_string();
    if (c.flags & as_array::CASEINSENSITIVE) {
      x = x.utf8_to_lower();
      y = y.utf8_to_lower();
    }
    // Byte order: "B" sorts before "a" unless CASEINSENSITIVE is set, and "10" sorts before "9".
    r = std::strcmp(x.c_str(), y.c_str());
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  return (c.flags & as_array::DESCENDING) ? -r : r;
}

// A stable merge sort of element indices. It stays safe whatever a script
// comparator answers (inconsistent or changing results), unlike the
// standard sorts, whose comparator must be a strict weak order.
void merge_sort(const sort_context& c, const std::vector<as_value>& values, std::vector<int>* order,
                bool* saw_equal) {
  int n = int(order->size());
  std::vector<int> scratch(n);
  // Bottom-up passes merge runs of width 1, 2, 4 and so on. With n=5 the passes use widths 1, 2
  // and 4.
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // The right element is taken only when strictly smaller, so equal elements keep their
        // original order.
        int r = compare_values(c, values[(*order)[j]], values[(*order)[i]]);
        if (r == 0) *saw_equal = true;
        scratch[k++] = r < 0 ? (*order)[j++] : (*order)[i++];
      }
      while (i < mid) scratch[k++] = (*order)[i++];
      while (j < hi) scratch[k++] = (*order)[j++];
    }
    // After the swap, the former order vector serves as the next scratch. Each pass writes every
    // slot from 0 to n-1.
    order->swap(scratch);
  }
}

// sort([compare function][, flags]) or sort(flags). A first argument that
// is neither a function nor a number gives undefined and leaves the array.
void array_sort(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (!a) return;
  sort_context c;
  c.env = fn.env;
  if (fn.nargs > 0) {
    as_value first = arg(fn, 0);
    if (first.is_function()) {
      c.compare = first.to_function();
      if (fn.nargs > 1) c.flags = arg_int(fn, 1);
    } else if (first.is_number()) {
      c.flags = first.to_int();
    } else {
      return;
    }
  }
  // A script comparator could drop the last references to the array or to itself. These holds keep
  // both alive until the sort ends.
  gc_ptr<as_array> hold(a);
  gc_ptr<as_function> hold_compare(c.compare);
  // Sorting works on a copy. Changes the comparator makes to the elements are overwritten when the
  // result is written back.
  std::vector<as_value> values = a->values();   // the comparator may change the array
  std::vector<int> order(values.size());
  for (int i = 0; i < int(order.size()); ++i) order[i] = i;
  bool saw_equal = false;
  merge_sort(c, values, &order, &saw_equal);
  // With UNIQUESORT and any equal pair, the result is 0 and the array stays as it was.
  if ((c.flags & as_array::UNIQUESORT) && saw_equal) {
    fn.result->set_int(0);
    return;
  }
  // Example: ["c","a","b"] gives [1,2,0], and the array itself is not reordered.
  if (c.flags & as_array::RETURNINDEXEDARRAY) {
    gc_ptr<as_array> indices = new as_array(fn.get_player());
    for (int i : order) indices->push(as_value(i));
    fn.result->set_as_object(indices.get());
    return;
  }
  std::vector<as_value>& out = a->values();
  // The comparator may have changed the length, so the size is reset to the copy's.
  out.resize(values.size());
  for (int i = 0; i < int(order.size()); ++i) out[i] = values[order[i]];
  fn.result->set_as_object(a);
}

// splice(start[, delete count[, items...]]): negative start counts from the
// end; the removed elements come back as a new array.
void array_splice(const fn_call& fn) {
  as_array* a = this_array(fn);
  if (!a || fn.nargs < 1) return;
  int len = a->size();
  double s = arg_number(fn, 0);
  // Example: splice(-2) on 5 elements starts at 3. NaN starts at 0, and starts past the end clamp
  // to the length.
  if (s != s) s = 0;
  if (s < 0) s += len;
  int start = s < 0 ? 0 : s > len ? len : int(s);
  int count = len - start;
  if (fn.nargs > 1) {
    double d = arg_number(fn, 1);
    // A NaN or negative count removes nothing. A count past the end is cut to the elements that
    // remain.
    if (d != d || d < 0) d = 0;
    count = d > count ? count : int(d);
  }
  gc_ptr<as_array> removed = new as_array(fn.get_player());
  std::vector<as_value>& v = a->values();
  for (int i = 0; i < count; ++i) removed->push(v[start + i]);
  std::vector<as_value> inserted;
  for (int i = 2; i < fn.nargs; ++i) inserted.push_back(arg(fn, i));
  v.erase(v.begin() + start, v.begin() + start + count);
  // New items that would push the length past MAX_LENGTH are dropped.
  int room = as_array::MAX_LENGTH - int(v.size());
  if (int(inserted.size()) > room) inserted.resize(room > 0 ? room : 0);
  v.insert(v.begin() + start, inserted.begin(), inserted.end());
  fn.result->set_as_object(removed.get());
}

// new Array(), new Array(length), new Array(elements...).
void array_ctor(const fn_call& fn) {
  gc_ptr<as_array> a = new as_array(fn.get_player());
  // Only a single numeric argument sets the length. new Array("3") holds the one string "3".
  if (fn.nargs == 1 && arg(fn, 0).is_number()) {
    double n = arg_number(fn, 0);
    a->resize(n != n || n < 0 ? 0 : n > as_array::MAX_LENGTH ? as_array::MAX_LENGTH : int(n));
  } else {
    for (int i = 0; i < fn.nargs; ++i) a->push(arg(fn, i));
  }
  fn.result->set_as_object(a.get());
}

void fill_array_methods() {
  member_hash& t = array_methods();
  // Later calls find the table filled and add nothing.
  if (!t.empty()) return;
  add_getter(t, "length", array_length);
  add_method(t, "push", array_push);
  add_method(t, "pop", array_pop);
  add_method(t, "join", array_join);
  add_method(t, "toString", array_to_string);
  add_method(t, "loadFromString", array_load_from_string);
  add_method(t, "sort", array_sort);
  add_method(t, "splice", array_splice);
}

}  // namespace

as_array::as_array(player* owner) : as_object(owner) {
  if (as_object* proto = array_prototype(owner)) set_proto(proto);
}

int as_array::index_of_name(const char* name) {
  // Only canonical decimals of up to nine digits count as indices, so "01", "-1" and "1.0" are
  // ordinary names. Nine digits also keep n below int overflow.
  if (!name || !*name || std::strlen(name) > 9) return -1;
  if (name[0] == '0' && name[1] != '\0') return -1;
  int n = 0;
  for (const char* p = name; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    n = n * 10 + (*p - '0');
  }
  return n;
}

void as_array::push(const as_value& v) {
  if (size() >= MAX_LENGTH) return;
  m_values.push_back(v);
  // Flags are cleared so an element never carries member attributes from the value it was copied
  // from.
  m_values.back().set_flags(0);
}

void as_array::resize(int n) {
  if (n < 0) n = 0;
  if (n > MAX_LENGTH) n = MAX_LENGTH;
  m_values.resize(n);
}

base_string as_array::join(const char* sep) const {
  // Past the depth limit the text is empty. An array that holds itself therefore prints 32 nested
  // levels, then nothing.
  if (s_text_depth >= MAX_TEXT_DEPTH) return base_string();
  ++s_text_depth;
  // Built in a buffer that grows geometrically: a base_string reallocates
  // at every append, which made joining a long array quadratic. One byte
  // past the longest text is kept so that the cut is reported.
  const size_t limit = size_t(base_string::MAX_LENGTH) + 1;
  std::string out;
  // The last piece may overshoot the limit. The resize below trims the text to exactly one byte
  // past the longest allowed text.
  for (int i = 0; i < size() && out.size() < limit; ++i) {
    if (i > 0 && sep) out += sep;
    const base_string piece = m_values[i].to_base_string();
    out.append(piece.c_str(), size_t(piece.size()));
  }
  --s_text_depth;
  if (out.size() > limit) out.resize(limit);
  return base_string(out.data(), int(out.size()));
}

const char* as_array::to_string() {
  // The returned pointer stays valid until the next to_string on this array.
  m_text = join(",");
  return m_text.c_str();
}

bool as_array::get_member(const base_stringi& name, as_value* val) {
  int index = index_of_name(name.c_str());
  if (index >= 0 && index < MAX_LENGTH) {
    // An index at or past the end reports no member. Ordinary members and prototypes are not
    // consulted for it.
    if (index >= size()) return false;
    if (val) {
      *val = m_values[index];
      val->set_flags(0);
    }
    return true;
  }
  if (as_object::get_member(name, val)) return true;
  as_value found;
  // The shared methods come last, so a script member of the same name shadows them.
  if (!array_methods().get(name, &found)) return false;
  // The property is bound to this array, so a getter such as length reads this array.
  if (found.is_property()) found.set_property(this, found.to_property());
  if (val) *val = found;
  return true;
}

bool as_array::set_member(const base_stringi& name, const as_value& val) {
  int index = index_of_name(name.c_str());
  if (index >= 0 && index < MAX_LENGTH) {
    // Example: a[5]=x on an empty array gives length 6.
    if (index >= size()) resize(index + 1);
    m_values[index] = val;
    m_values[index].set_flags(0);
    return true;
  }
  if (name == "length") {
    // Setting length truncates or extends. NaN or a negative value empties the array.
    double n = val.to_number();
    resize(n != n || n < 0 ? 0 : n > MAX_LENGTH ? MAX_LENGTH : int(n));
    return true;
  }
  return as_object::set_member(name, val);
}

void as_array::enumerate(as_environment* env) {
  if (!env) return;
  // Ordinary members come first, then the indices as the strings "0" to size-1.
  as_object::enumerate(env);
  char buf[16];
  for (int i = 0; i < size(); ++i) {
    std::snprintf(buf, sizeof buf, "%d", i);
    env->push(as_value(buf));
  }
}

void as_array::clear_refs() {
  m_values.clear();
  as_object::clear_refs();
}

void as_array::collect_refs(array<as_object*>* out) const {
  as_object::collect_refs(out);
  for (const as_value& v : m_values) {
    // Only elements that convert to an object are reported.
    if (as_object* o = v.to_object()) out->push_back(o);
  }
}

void as_array::copy_to(as_object* target) const {
  as_object::copy_to(target);
  if (!target) return;
  char buf[16];
  for (int i = 0; i < size(); ++i) {
    std::snprintf(buf, sizeof buf, "%d", i);
    // Elements go through the target's own set_member, so an array target stores them as elements.
    target->set_member(base_stringi(buf), m_values[i]);
  }
}

void install_array_class(player* p) {
  fill_array_methods();
  as_object* global = p ? p->get_global() : nullptr;
  if (!global) return;
  gc_ptr<as_c_function> ctor = new as_c_function(p, array_ctor);
  // The prototype starts as a plain object. The array methods come from the shared table, not from
  // it.
  ctor->builtin_member(base_stringi("prototype"), as_value(new as_object(p)));
  ctor->builtin_member(base_stringi("CASEINSENSITIVE"), as_value(as_array::CASEINSENSITIVE));
  ctor->builtin_member(base_stringi("DESCENDING"), as_value(as_array::DESCENDING));
  ctor->builtin_member(base_stringi("UNIQUESORT"), as_value(as_array::UNIQUESORT));
  ctor->builtin_member(base_stringi("RETURNINDEXEDARRAY"), as_value(as_array::RETURNINDEXEDARRAY));
  ctor->builtin_member(base_stringi("NUMERIC"), as_value(as_array::NUMERIC));
  global->builtin_member(base_stringi("Array"), as_value(ctor.get()));
}

}  // namespace swf
