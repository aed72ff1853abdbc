/*
 * Defines the two script objects built from an ABC block. as_3_function holds a block and a method
 * index; calling it passes both, with its class, to call_abc_method. as_class's constructor makes
 * a prototype linked to the base class's prototype, puts the instance traits on that prototype and
 * the static traits on the class itself. Each of those methods becomes an as_3_function bound to
 * the class. construct makes an object on the prototype and runs the instance initialiser, and
 * both types report and clear their class and base links for the collector.
 */
#include "swf/abc/as_3_function.h"

#include <cstdio>

#include "swf/base/log.h"

namespace swf {

as_3_function::as_3_function(player* owner, abc_def* block, int method, as_class* cls)
    : as_function(owner), m_abc(block), m_method(method), m_class(cls) {
  // Each function gets its own empty object as its "prototype" member.
  builtin_member(base_stringi("prototype"), as_value(new as_object(owner)));
}

// m_class is only ever set from an as_class* in the constructor, so the static_cast recovers that
// type.
as_class* as_3_function::get_class() const { return static_cast<as_class*>(m_class.get()); }

// Returns null when there is no block, when the index is out of range, or when the method has no
// body (a negative body index).
const abc_method_body* as_3_function::get_body() const {
  if (!m_abc || m_method < 0 || m_method >= m_abc->m_methods.size()) return nullptr;
  int body = m_abc->m_methods[m_method].body;
  return body >= 0 ? &m_abc->m_bodies[body] : nullptr;
}

void as_3_function::operator()(const fn_call& fn) {
  *fn.result = call_abc_method(m_abc.get(), m_method, get_class(), fn);
}

// Reporting the class keeps it alive as long as the function. clear_refs drops it, which can break
// the loop of class, prototype, function and class.
void as_3_function::collect_refs(array<as_object*>* out) const {
  as_function::collect_refs(out);
  if (m_class) out->push_back(m_class.get());
}

void as_3_function::clear_refs() {
  as_function::clear_refs();
  m_class = nullptr;
}

// ---- classes ----

namespace {

// Puts the methods of a trait list on obj; slots start undefined.
void install_traits(player* p, abc_def* block, const array<abc_trait>& traits, as_object* obj,
                    as_class* cls) {
  // Only method, function, getter and setter traits install anything here. Slots, constants and
  // classes are skipped.
  for (const abc_trait& t : traits) {
    base_stringi name(block->get_multiname_name(t.name));
    switch (t.kind) {
      case ABC_TRAIT_METHOD:
      case ABC_TRAIT_FUNCTION:
        obj->set_member(name, as_value(new as_3_function(p, block, t.index, cls)));
        break;
      case ABC_TRAIT_GETTER:
      case ABC_TRAIT_SETTER: {
        // A getter and a setter of one name share a property.
        as_value existing;
        as_property* prop = nullptr;
        // A getter or setter of the same name installed earlier in this list is reused. For
        // example, getter "x" then setter "x" end up as one property with both accessors.
        if (obj->get_own_member(name, &existing) && existing.is_property()) prop = existing.to_property();
        as_function* fn = new as_3_function(p, block, t.index, cls);
        if (!prop) {
          prop = new as_property(nullptr, nullptr);
          obj->builtin_member(name, as_value(obj, prop));
        }
        (t.kind == ABC_TRAIT_GETTER ? prop->m_getter : prop->m_setter) = fn;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

as_class::as_class(player* owner, abc_def* block, int index, as_object* base)
    : as_object(owner), m_abc(block), m_index(index), m_base(base) {
  gc_ptr<as_object> proto = new as_object(owner);
  if (base) {
    as_value base_proto;
    // The base's prototype is linked only when the base has one as an object. Otherwise proto
    // keeps its default.
    if (base->get_member(base_stringi("prototype"), &base_proto) && base_proto.to_object())
      proto->set_proto(base_proto.to_object());
  }
  builtin_member(base_stringi("prototype"), as_value(proto.get()));
  proto->builtin_member(base_stringi("constructor"), as_value(this));
  // Instance traits go on the prototype and static traits on the class itself. The prototype must
  // already be in place for this.
  install_traits(owner, block, block->m_instances[index].traits, proto.get(), this);
  install_traits(owner, block, block->m_classes[index].traits, this, this);
}

// The text is kept in m_text so that the returned pointer stays valid until the next call.
const char* as_class::to_string() {
  m_text = base_string("[class ") + get_name();
  m_text += "]";
  return m_text.c_str();
}

as_object* as_class::get_prototype() {
  as_value v;
  get_own_member(base_stringi("prototype"), &v);
  return v.to_object();
}

bool as_class::find_property(const base_stringi& name, as_object** owner) {
  // Statics, then the base classes' statics; never further than the
  // number of classes a chain can hold, so a cycle cannot hang this.
  as_object* obj = this;
  for (int depth = 0; obj && depth < 256; ++depth) {
    if (obj->get_own_member(name, nullptr)) {
      if (owner) *owner = obj;
      return true;
    }
    // An object in the chain that is not an as_class ends the walk over statics.
    as_class* cls = dynamic_cast<as_class*>(obj);
    obj = cls ? cls->get_base() : nullptr;
  }
  if (as_object* proto = get_prototype()) return proto->find_property(name, owner);
  return false;
}

void as_class::collect_refs(array<as_object*>* out) const {
  as_object::collect_refs(out);
  if (m_base) out->push_back(m_base.get());
}

void as_class::clear_refs() {
  as_object::clear_refs();
  m_base = nullptr;
}

void as_class::run_initialiser(as_object* obj, as_environment* env, int nargs, int first) {
  as_value result;
  fn_call call(&result, as_value(obj), env, nargs, first);
  // The call runs with obj as this, and the class is passed so the initialiser's methods resolve
  // against it.
  call_abc_method(m_abc.get(), m_abc->m_instances[m_index].iinit, this, call);
}

gc_ptr<as_object> as_class::construct(as_environment* env, int nargs, int first) {
  gc_ptr<as_object> obj = new as_object(get_player());
  // The object is linked to the prototype before the initialiser runs, so instance methods are
  // already reachable during it.
  obj->set_proto(get_prototype());
  run_initialiser(obj.get(), env, nargs, first);
  return obj;
}

}  // namespace swf
