#include "swf/abc/abc_def.h"

#include <cmath>

namespace swf {

const char* abc_def::get_string(int index) const {
  return index > 0 && index < m_strings.size() ? m_strings[index].c_str() : "";
}

int32_t abc_def::get_int(int index) const {
  return index > 0 && index < m_integers.size() ? m_integers[index] : 0;
}

uint32_t abc_def::get_uint(int index) const {
  return index > 0 && index < m_uintegers.size() ? m_uintegers[index] : 0;
}

double abc_def::get_double(int index) const {
  return index > 0 && index < m_doubles.size() ? m_doubles[index] : std::nan("");
}

const char* abc_def::get_multiname_name(int index) const {
  if (index <= 0 || index >= m_multinames.size()) return "";
  const abc_multiname& m = m_multinames[index];
  // A type name (Vector.<T>) goes by its base's name; the reader only
  // lets it refer to earlier entries, so this ends.
  if (m.kind == ABC_TYPENAME) return get_multiname_name(m.type_base);
  return get_string(m.name);
}

const char* abc_def::get_multiname_namespace(int index) const {
  if (index <= 0 || index >= m_multinames.size()) return "";
  const abc_multiname& m = m_multinames[index];
  if (m.kind != ABC_QNAME && m.kind != ABC_QNAME_A) return "";
  if (m.ns <= 0 || m.ns >= m_namespaces.size()) return "";
  return get_string(m_namespaces[m.ns].name);
}

int abc_def::find_class(const char* name) const {
  // An empty name names no class: a class without a name (or a SymbolClass
  // entry without one) must not pass for another.
  if (!name || !*name) return -1;
  base_string wanted(name);
  // A qualified name "pkg.Name" or "pkg::Name" matches the class Name in
  // namespace pkg; a plain name matches the plain class name.
  for (int i = 0; i < m_instances.size(); ++i) {
    int mn = m_instances[i].name;
    base_string plain(get_multiname_name(mn));
    base_string ns(get_multiname_namespace(mn));
    if (plain == wanted) return i;
    if (!ns.empty() && (ns + "." + plain.c_str() == wanted || ns + "::" + plain.c_str() == wanted))
      return i;
  }
  return -1;
}

}  // namespace swf
