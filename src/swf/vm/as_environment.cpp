/*
 * Holds the script state of one environment and resolves names and paths against it. There is a
 * value stack whose out-of-range reads return a scratch undefined, four global registers, and one
 * local-register array split into per-call blocks by m_register_base. Locals live in a flat slot
 * list in which an empty name marks where a call's frame begins. A call opens a register block and
 * pushes a barrier, then undoes both in reverse order. Paths are split by parse_path and walked by
 * find_target_from.
 */
#include "swf/vm/as_environment.h"

#include <cstring>

#include "swf/base/log.h"
#include "swf/base/trace_flags.h"
#include "swf/vm/as_object.h"
#include "swf/vm/player.h"

namespace swf {

namespace {

// Paths are resolved at most this many steps deep, so that a member
// chain that points back at itself cannot recurse without end.
constexpr int MAX_PATH_DEPTH = 256;

bool is_name(const base_string& a, const char* b) { return to_base_stringi(a) == b; }

}  // namespace

as_environment::as_environment(player* owner) : m_player(owner) {}

as_value as_environment::pop() {
  if (m_stack.empty()) return as_value();
  as_value v = m_stack.back();
  m_stack.pop_back();
  return v;
}

// Counts down from the top: with three values, top(0) is index 2 and top(3) gives -1, so m_scratch
// comes back. Every out-of-range accessor shares that scratch and resets it, so writes to it are
// lost.
as_value& as_environment::top(int i) {
  int index = m_stack.size() - 1 - i;
  if (i < 0 || index < 0) {
    m_scratch.set_undefined();
    return m_scratch;
  }
  return m_stack[index];
}

as_value& as_environment::bottom(int index) {
  if (index < 0 || index >= m_stack.size()) {
    m_scratch.set_undefined();
    return m_scratch;
  }
  return m_stack[index];
}

// Clamps at empty: with two values, drop(5) gives keep = -3 and the stack is resized to 0.
void as_environment::drop(int n) {
  if (n <= 0) return;
  int keep = m_stack.size() - n;
  m_stack.resize(keep < 0 ? 0 : keep);
}

as_value& as_environment::global_register(int i) {
  if (i < 0 || i >= 4) {
    m_scratch.set_undefined();
    return m_scratch;
  }
  return m_global_register[i];
}

// Numbers are relative to the open block: with base 5 and size 8, register 2 is slot 7, and
// register 3 yields the scratch value.
as_value& as_environment::local_register(int i) {
  int index = m_register_base + i;
  if (i < 0 || index >= m_local_registers.size()) {
    m_scratch.set_undefined();
    return m_scratch;
  }
  return m_local_registers[index];
}

// The new block starts after every existing register, so the caller's block stays beneath it; a
// negative n opens an empty block.
int as_environment::open_local_registers(int n) {
  int saved = m_register_base;
  m_register_base = m_local_registers.size();
  m_local_registers.resize(m_register_base + (n > 0 ? n : 0));
  return saved;
}

// Needs the value the matching open returned, and calls must nest, because the resize drops
// everything from this block's start.
void as_environment::close_local_registers(int saved) {
  m_local_registers.resize(m_register_base);
  m_register_base = saved;
}

as_value as_environment::get_register(int i) {
  as_value v = local_register(i);
  SWF_TRACE_ACTION("-------------- get_register(%d): %s at %p\n", i, v.to_string(),
                   static_cast<void*>(v.to_object()));
  return v;
}

void as_environment::set_register(int i, const as_value& v) {
  local_register(i) = v;
  SWF_TRACE_ACTION("-------------- set_register(%d): %s at %p\n", i, v.to_string(),
                   static_cast<void*>(v.to_object()));
}

// ---- local frames ----

bool as_environment::in_function_call() const {
  for (int i = m_local_frames.size() - 1; i >= 0; --i)
    if (m_local_frames[i].name.empty()) return true;
  return false;
}

// Outside any function call there is no frame of locals: a frame script's
// "var" belongs to its timeline, where other clips and later frames see it.
bool as_environment::define_on_timeline(const base_string& name, const as_value* v) {
  if (in_function_call()) return false;
  as_object* target = m_target.get();
  if (!target) return false;
  if (v) target->set_member(name, *v);
  else if (!target->get_member(name, nullptr)) target->set_member(name, as_value());
  return true;
}

void as_environment::set_local(const base_string& name, const as_value& v) {
  if (define_on_timeline(name, &v)) return;
  // Only the current frame is searched, so a name that exists only in a caller's frame gets a new
  // slot here that shadows the caller's.
  for (int i = m_local_frames.size() - 1; i >= 0; --i) {
    frame_slot& slot = m_local_frames[i];
    if (slot.name.empty()) break;   // the current frame ends at the newest barrier
    if (to_base_stringi(slot.name) == to_base_stringi(name)) {
      slot.value = v;
      return;
    }
  }
  add_local(name, v);
}

void as_environment::declare_local(const base_string& name) {
  if (define_on_timeline(name, nullptr)) return;
  for (int i = m_local_frames.size() - 1; i >= 0; --i) {
    const frame_slot& slot = m_local_frames[i];
    if (slot.name.empty()) break;
    if (to_base_stringi(slot.name) == to_base_stringi(name)) return;
  }
  add_local(name, as_value());
}

// Appends to the newest frame with no duplicate check; lookups scan from the end, so the latest
// slot for a name wins.
void as_environment::add_local(const base_string& name, const as_value& v) {
  frame_slot slot;
  slot.name = name;
  slot.value = v;
  m_local_frames.push_back(slot);
}

as_value* as_environment::find_local_slot(const base_string& name) {
  if (name.empty()) return nullptr;
  // Scans every frame newest first, skipping barriers, so a function also sees its callers'
  // locals.
  for (int i = m_local_frames.size() - 1; i >= 0; --i) {
    frame_slot& slot = m_local_frames[i];
    if (!slot.name.empty() && to_base_stringi(slot.name) == to_base_stringi(name)) return &slot.value;
  }
  return nullptr;
}

bool as_environment::find_local(const base_string& name, as_value* v) const {
  as_value* slot = const_cast<as_environment*>(this)->find_local_slot(name);
  if (!slot) return false;
  if (v) *v = *slot;
  return true;
}

void as_environment::collect_refs(array<as_object*>* out) const {
  auto add = [out](const as_value& v) {
    if (as_object* o = v.to_object()) out->push_back(o);
  };
  for (int i = 0; i < m_stack.size(); ++i) add(m_stack[i]);
  for (const as_value& v : m_global_register) add(v);
  for (int i = 0; i < m_local_registers.size(); ++i) add(m_local_registers[i]);
  for (int i = 0; i < m_local_frames.size(); ++i) add(m_local_frames[i].value);
}

void as_environment::clear_refs() {
  m_stack.clear();
  for (as_value& v : m_global_register) v = as_value();
  m_local_registers.clear();
  m_register_base = 0;
  m_local_frames.clear();
}

void as_environment::truncate_local_frames(int size) {
  if (size >= 0 && size < m_local_frames.size()) m_local_frames.resize(size);
}

// ---- paths ----

as_object* as_environment::root_movie() const {
  as_object* target = m_target.get();
  return target ? target->find_root_movie() : nullptr;
}

// The last ':' separates; without one, the last '.' that is not part of "..". "a.b:c" gives "a.b"
// and "c", "/a/:x" drops the slash and gives "/a" and "x", and ":x" gives an empty path, which
// resolves to the start object.
bool as_environment::parse_path(const base_string& text, base_string* path, base_string* var) {
  const char* s = text.c_str();
  int n = text.size();
  int split = -1;
  for (int i = n - 1; i >= 0; --i) {
    if (s[i] == ':') { split = i; break; }
  }
  if (split < 0) {
    for (int i = n - 1; i >= 0; --i) {
      if (s[i] != '.') continue;
      // Dots belonging to ".." are path steps, not the separator.
      if ((i > 0 && s[i - 1] == '.') || (i + 1 < n && s[i + 1] == '.')) continue;
      split = i;
      break;
    }
  }
  if (split < 0 || split + 1 >= n) return false;
  int path_end = split;
  if (s[split] == ':' && path_end > 1 && s[path_end - 1] == '/') --path_end;   // "/a/:x"
  base_string p;
  for (int i = 0; i < path_end; ++i) p += s[i];
  if (p.empty() && split > 0) p = "/";   // "/:x" names a variable of the root movie
  if (path) *path = p;
  if (var) {
    var->clear();
    for (int i = split + 1; i < n; ++i) *var += s[i];
  }
  return true;
}

// Each pass takes one step: a '/' jumps to the root movie, otherwise text up to the next '/' names
// a member. A lone '.' splits only when no '/' follows, so "a.b/c" starts with member "a.b". ".."
// is looked up like any member name. "/menu/button" goes root, "menu", "button", then returns.
as_object* as_environment::find_target_from(as_object* start, const char* path) const {
  as_object* obj = start;
  for (int depth = 0; obj && depth < MAX_PATH_DEPTH; ++depth) {
    if (*path == 0) return obj;
    if (*path == '/') {
      obj = root_movie();
      // When the environment's target is gone, the root is taken from the start object.
      if (!obj) obj = start ? start->find_root_movie() : nullptr;
      ++path;
      continue;
    }
    const char* end = std::strchr(path, '/');
    if (!end) {
      int n = int(std::strlen(path));
      for (int i = 0; i < n; ++i) {
        if (path[i] != '.') continue;
        if ((i > 0 && path[i - 1] == '.') || (i + 1 < n && path[i + 1] == '.')) continue;
        end = path + i;
        break;
      }
    }
    base_string head;
    const char* stop = end ? end : path + std::strlen(path);
    for (const char* c = path; c < stop; ++c) head += *c;
    as_value member;
    // An empty step, as in "a//b", fails the whole path, as does a missing member.
    if (head.empty() || !obj->get_member(to_base_stringi(head), &member)) return nullptr;
    obj = member.get_property_value().to_object();
    path = end ? end + 1 : stop;
  }
  return nullptr;
}

as_object* as_environment::find_target(const as_value& target) const {
  if (!target.is_string()) return target.get_property_value().to_object();
  const base_string& text = target.to_base_string();
  // Starts only from the current target; get_variable also retries from the root movie.
  as_object* found = find_target_from(m_target.get(), text.c_str());
  if (!found) log_error("can't find target %s\n", text.c_str());
  return found;
}

// ---- variables ----

as_value as_environment::get_variable(const base_string& path, const with_stack& scope) const {
  // Once a path is present the with-stack is not consulted; the path is tried from the target,
  // then from the root movie.
  base_string where, var;
  if (!parse_path(path, &where, &var)) return get_variable_raw(path, scope);
  as_object* obj = find_target_from(m_target.get(), where.c_str());
  if (!obj) obj = find_target_from(root_movie(), where.c_str());
  if (!obj) {
    SWF_TRACE_ACTION("find_target(\"%s\") failed\n", where.c_str());
    return as_value();
  }
  as_value v;
  obj->get_member(to_base_stringi(var), &v);
  return v;
}

// The target's members are searched before the special names, so a target member called "_root"
// shadows it. out must not be null, since the special names write through it.
bool as_environment::get_variable_raw(const base_string& name, const with_stack& scope,
                                      as_value* out) const {
  const base_stringi& key = to_base_stringi(name);
  for (int i = scope.size() - 1; i >= 0; --i) {
    as_object* obj = scope[i].object.get();
    if (obj && obj->get_member(key, out)) return true;
  }
  if (find_local(name, out)) return true;
  as_object* target = m_target.get();
  if (target && target->get_member(key, out)) return true;
  if (is_name(name, "this")) {
    // "this" is supplied only for character targets; otherwise the lookup falls on to the global
    // object.
    if (target && target->is(AS_CHARACTER)) {
      out->set_as_object(target);
      return true;
    }
  } else if (is_name(name, "_root") || is_name(name, "_level0")) {
    out->set_as_object(root_movie());
    return true;
  } else if (is_name(name, "_global")) {
    player* p = get_player();
    out->set_as_object(p ? p->get_global() : nullptr);
    return true;
  }
  player* p = get_player();
  as_object* global = p ? p->get_global() : nullptr;
  if (global && global->get_member(key, out)) return true;
  return false;
}

as_value as_environment::get_variable_raw(const base_string& name, const with_stack& scope) const {
  as_value v;
  if (!get_variable_raw(name, scope, &v)) {
    SWF_TRACE_ACTION("get_variable_raw(\"%s\") failed, returning UNDEFINED.\n", name.c_str());
    v.set_undefined();
  }
  return v;
}

void as_environment::set_variable(const base_string& path, const as_value& val,
                                  const with_stack& scope) {
  SWF_TRACE_ACTION("-------------- %s = %s\n", path.c_str(), val.to_string());
  base_string where, var;
  if (!parse_path(path, &where, &var)) {
    set_variable_raw(path, val, scope);
    return;
  }
  // Unlike get_variable there is no retry from the root, and find_target logs the miss; objects
  // that are not characters never receive the write.
  as_object* obj = find_target(as_value(where));
  if (obj && obj->is(AS_CHARACTER)) obj->set_member(to_base_stringi(var), val);
}

void as_environment::set_variable_raw(const base_string& name, const as_value& val,
                                      const with_stack& scope) {
  // Writes go where the name already lives: a with-scope object only if it has the member, then a
  // local in any frame, then the target, which creates it.
  const base_stringi& key = to_base_stringi(name);
  for (int i = scope.size() - 1; i >= 0; --i) {
    as_object* obj = scope[i].object.get();
    as_value existing;
    if (obj && obj->get_member(key, &existing)) {
      obj->set_member(key, val);
      return;
    }
  }
  if (as_value* slot = find_local_slot(name)) {
    *slot = val;
    return;
  }
  if (as_object* target = m_target.get()) {
    target->set_member(key, val);
    return;
  }
  add_local(name, val);
  if (get_verbose_action()) {
    log_error("can't set_variable_raw %s=%s, target is NULL, it's assumed as local\n", name.c_str(),
              val.to_string());
    log_error("probably you forgot to declare variable '%s'\n", name.c_str());
  }
}

}  // namespace swf
