/*
 * Implements script objects. Member lookup searches a process-wide table of built-in methods, then
 * the prototype chain. Member stores honour getter/setter properties, watches and read-only flags.
 * The file also covers event dispatch to handler members, for-in enumeration, and the reference
 * reporting the player's reachability pass uses. Properties hold an as_property and are rebound to
 * the asking object on read, so the getter and setter run with this = that object. Calls into
 * script go through call_method, with arguments pushed so that the first ends on top of the
 * environment's stack.
 */
#include "swf/vm/as_object.h"

#include "swf/base/log.h"
#include "swf/vm/as_function.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Prototype chains are walked at most this far, so a cycle made by a
// script cannot hang a lookup.
constexpr int MAX_PROTO_DEPTH = 256;

}  // namespace

member_hash& builtin_object_methods() {
  static member_hash table;
  return table;
}

as_object::as_object(player* owner) : m_player(owner) {
  // Only objects made with a player join its heap here; set_player does not add an object to a
  // heap.
  if (owner) owner->add_to_heap(this);
}

as_object::~as_object() { delete m_watches; }

bool as_object::get_own_member(const base_stringi& name, as_value* val) const {
  return m_members.get(name, val);
}

// The built-in Object methods are checked first, so they shadow a member of the same name on the
// object or its prototypes; get_own_member still sees such a member.
bool as_object::get_member(const base_stringi& name, as_value* val) {
  as_value found;
  bool ok = builtin_object_methods().get(name, &found);
  const as_object* obj = this;
  // Stops at the first object holding the name, at a null prototype, or after MAX_PROTO_DEPTH
  // links; val is untouched when nothing is found.
  for (int depth = 0; !ok && obj && depth < MAX_PROTO_DEPTH; ++depth) {
    ok = obj->get_own_member(name, &found);
    obj = obj->get_proto();
  }
  if (!ok) return false;
  if (found.is_property()) found.set_property(this, found.to_property());   // bound to the asker
  if (val) *val = found;
  return true;
}

// Unlike get_member, skips the built-in table and reports which object in the chain holds the
// name.
bool as_object::find_property(const base_stringi& name, as_object** owner) {
  as_object* obj = this;
  for (int depth = 0; obj && depth < MAX_PROTO_DEPTH; ++depth) {
    if (obj->get_own_member(name, nullptr)) {
      if (owner) *owner = obj;
      return true;
    }
    obj = obj->get_proto();
  }
  return false;
}

bool as_object::set_member(const base_stringi& name, const as_value& val) {
  as_value existing;
  // A property found anywhere get_member looks takes the assignment through its setter with this =
  // this object, and nothing is stored.
  if (get_member(name, &existing) && existing.is_property()) {
    existing.to_property()->set(this, val);
    return true;
  }
  as_value stored = val;
  as_watch w;
  // A watch's return value is what gets stored. Arguments are pushed so the callee reads the name,
  // the old own value, the new value and the user data as arguments 0 to 3.
  if (m_watches && m_watches->get(name, &w) && w.func) {
    as_value old;
    get_own_member(name, &old);
    as_environment env(get_player());
    env.push(w.user_data);
    env.push(val);
    env.push(old);
    env.push(as_value(name));
    stored = call_method(as_value(w.func.get()), &env, as_value(this), 4, env.get_top_index());
  }
  if (as_value* slot = m_members.find(name)) {
    // A read-only member ignores the store but still reports success, after any watch has run.
    // Flags are restored after the assignment because operator= also copies the stored value's
    // flags.
    if (slot->get_flags() & AS_READ_ONLY) return true;
    uint32_t flags = slot->get_flags();
    *slot = stored;
    slot->set_flags(flags);
    return true;
  }
  // New members start with no flags, whatever flags the passed value carried.
  stored.set_flags(0);
  m_members.add(name, stored);
  return true;
}

// Writes the slot directly, bypassing the properties, watches and read-only check that set_member
// applies.
void as_object::builtin_member(const base_stringi& name, const as_value& val) {
  as_value v = val;
  v.set_flags(AS_DONT_ENUM);
  m_members.set(name, v);
}

bool as_object::set_member_flags(const base_stringi& name, uint32_t flags) {
  as_value* slot = m_members.find(name);
  if (!slot) return false;
  slot->set_flags(flags);
  return true;
}

bool as_object::delete_member(const base_stringi& name) { return m_members.erase(name); }

// Returns false when the event has no handler name or the member is missing or not a function;
// true means the handler was called. The arguments are pushed last to first on the object's own
// environment when it has one, otherwise on a temporary one.
bool as_object::on_event(const event_id& id) {
  const char* name = id.get_function_name();
  if (!name) return false;
  as_value method;
  if (!get_member(base_stringi(name), &method)) return false;
  method = method.get_property_value();
  if (!method.is_function()) return false;
  as_environment temp(get_player());
  as_environment* env = get_environment() ? get_environment() : &temp;
  int nargs = id.args ? id.args->size() : 0;
  for (int i = nargs - 1; i >= 0; --i) env->push((*id.args)[i]);
  call_method(method, env, as_value(this), nargs, env->get_top_index());
  env->drop(nargs);
  return true;
}

// The null pushed first sits below the names on the stack and marks where the list ends. Only
// enumerable own members are pushed; prototypes and built-ins are not.
void as_object::enumerate(as_environment* env) {
  if (!env) return;
  env->push(as_value(static_cast<as_object*>(nullptr)));
  if (player::get_verbose_action()) log_msg("-------------- enumerate - push: NULL\n");
  for (const auto& e : m_members) {
    if (e.second.get_flags() & AS_DONT_ENUM) continue;
    env->push(as_value(e.first));
    if (player::get_verbose_action()) log_msg("-------------- enumerate - push: %s\n", e.first.c_str());
  }
}

bool as_object::watch(const base_stringi& name, as_function* fn, const as_value& user) {
  // The table is created on the first watch and freed by the destructor and by clear_refs.
  if (!m_watches) m_watches = new hash<base_stringi, as_watch, stringi_hash>;
  as_watch w;
  w.func = fn;
  w.user_data = user;
  m_watches->set(name, w);
  return true;
}

bool as_object::unwatch(const base_stringi& name) { return m_watches && m_watches->erase(name); }

// Emptying the members, the watches and the prototype link lets objects in a cycle stop holding
// each other; the player link is kept.
void as_object::clear_refs() {
  m_members.clear();
  delete m_watches;
  m_watches = nullptr;
  m_proto = nullptr;
}

// Reports member objects; for a property, its bound target and both accessor functions; the watch
// functions and their user data; and the prototype.
void as_object::collect_refs(array<as_object*>* out) const {
  for (const auto& e : m_members) {
    const as_value& v = e.second;
    if (as_object* o = v.to_object()) out->push_back(o);
    if (v.is_property()) {
      if (as_object* t = v.get_property_target()) out->push_back(t);
      as_property* p = v.to_property();
      if (p && p->m_getter) out->push_back(p->m_getter.get());
      if (p && p->m_setter) out->push_back(p->m_setter.get());
    }
  }
  if (m_watches) {
    for (const auto& e : *m_watches) {
      if (e.second.func) out->push_back(e.second.func.get());
      if (as_object* o = e.second.user_data.to_object()) out->push_back(o);
    }
  }
  if (m_proto) out->push_back(m_proto.get());
}

void as_object::this_alive() {
  if (player* p = get_player()) p->mark_reachable(this);
}

// Each member goes through the target's set_member, so the target's properties, watches and
// read-only flags apply, and new members get no flags.
void as_object::copy_to(as_object* target) const {
  if (!target) return;
  for (const auto& e : m_members) target->set_member(e.first, e.second);
}

void as_object::dump() const {
  log_msg("object %p, %d members\n", static_cast<const void*>(this), m_members.size());
  for (const auto& e : m_members) log_msg("  %s: %s\n", e.first.c_str(), e.second.to_string());
}

as_property::as_property(as_function* getter, as_function* setter)
    : m_getter(getter), m_setter(setter) {}

// With no getter, result is left as it was; the getter gets no arguments and runs with this =
// target on a fresh environment for target's player.
void as_property::get(as_object* target, as_value* result) const {
  if (!m_getter) return;
  as_environment env(target ? target->get_player() : nullptr);
  *result = call_method(as_value(m_getter.get()), &env, as_value(target), 0, env.get_top_index());
}

void as_property::set(as_object* target, const as_value& val) const {
  // A setter that assigns its own property calls itself again; past this
  // depth the assignment is dropped instead of running out of stack.
  constexpr int MAX_SETTER_DEPTH = 64;
  // One counter shared by every property, so the limit bounds nested setter calls across all
  // properties together.
  static int s_setter_depth = 0;
  if (!m_setter || s_setter_depth >= MAX_SETTER_DEPTH) return;
  as_environment env(target ? target->get_player() : nullptr);
  env.push(val);
  ++s_setter_depth;
  call_method(as_value(m_setter.get()), &env, as_value(target), 1, env.get_top_index());
  --s_setter_depth;
}

}  // namespace swf
