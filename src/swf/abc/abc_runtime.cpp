#include "swf/abc/abc_runtime.h"

#include "swf/abc/as_3_function.h"
#include "swf/base/log.h"
#include "swf/vm/as_globals.h"
#include "swf/vm/player.h"

namespace swf {
namespace {

abc_trace_fn s_trace_output = nullptr;

void global_trace(const fn_call& fn) {
  base_string line;
  for (int i = 0; i < fn.nargs; ++i) {
    if (i) line += " ";
    line += fn.arg(i).get_property_value().to_base_string();
  }
  abc_trace(line.c_str());
}

// The players each block's scripts already ran on.
struct ran_record {
  weak_ptr<abc_def> block;
  weak_ptr<player> on;
};
array<ran_record>& ran_records() {
  static array<ran_record> records;
  return records;
}

bool mark_ran(player* p, abc_def* block) {
  array<ran_record>& records = ran_records();
  for (int i = records.size() - 1; i >= 0; --i) {
    if (!records[i].block.get() || !records[i].on.get()) {
      records.remove(i);
      continue;
    }
    if (records[i].block.get() == block && records[i].on.get() == p) return false;
  }
  records.push_back({weak_ptr<abc_def>(block), weak_ptr<player>(p)});
  return true;
}

// Creates class index (and, first, its base by name) unless the global
// object holds it already. depth bounds chains of classes that name each
// other as bases.
as_object* ensure_class(player* p, abc_def* block, int index, int depth) {
  as_object* global = p->get_global();
  base_stringi name(block->get_multiname_name(block->m_instances[index].name));
  as_value existing;
  if (global->get_own_member(name, &existing) && existing.to_object()) return existing.to_object();
  if (depth > ABC_MAX_CALL_DEPTH) {
    log_error("error: ABC class chain too deep at '%s'\n", name.c_str());
    return nullptr;
  }
  as_object* base = nullptr;
  const char* super_name = block->get_multiname_name(block->m_instances[index].super_name);
  int super_index = block->find_class(super_name);
  if (super_index >= 0 && super_index != index) base = ensure_class(p, block, super_index, depth + 1);
  else if (*super_name && global->get_own_member(base_stringi(super_name), &existing))
    base = existing.to_object();
  // The base's creation may have made this one (a chain that loops).
  if (global->get_own_member(name, &existing) && existing.to_object()) return existing.to_object();
  gc_ptr<as_class> cls = new as_class(p, block, index, base);
  // A class without a name is made for the script that declares it but is
  // not registered under the empty name, where any empty lookup would find it.
  if (!name.empty()) global->set_member(name, as_value(cls.get()));
  as_value result;
  as_environment env(p);
  fn_call init(&result, as_value(cls.get()), &env, 0, -1);
  call_abc_method(block, block->m_classes[index].cinit, cls.get(), init);
  return cls.get();
}

}  // namespace

void set_abc_trace_output(abc_trace_fn fn) { s_trace_output = fn; }

void abc_trace(const char* text) {
  // Without an output of its own, trace goes where AS1/2's trace goes (the
  // log, marked as trace, and the trace listener).
  if (s_trace_output) s_trace_output(text);
  else as_trace(text);
}

void abc_run_scripts(player* p, abc_def* block) {
  if (!p || !block || !p->get_global() || !mark_ran(p, block)) return;
  as_object* global = p->get_global();
  if (!global->get_member(base_stringi("trace"), nullptr))
    global->builtin_member(base_stringi("trace"), as_value(new as_c_function(p, global_trace)));
  gc_ptr<abc_def> hold(block);
  for (const abc_script& script : block->m_scripts) {
    as_environment env(p);
    as_value result;
    fn_call init(&result, as_value(global), &env, 0, -1);
    call_abc_method(block, script.init, nullptr, init);
  }
  for (const abc_script& script : block->m_scripts)
    for (const abc_trait& t : script.traits)
      if (t.kind == ABC_TRAIT_CLASS) ensure_class(p, block, t.index, 0);
}

as_class* abc_find_class(player* p, abc_def* block, const char* name) {
  if (!p || !block || !name || !p->get_global()) return nullptr;
  int index = block->find_class(name);
  if (index < 0) return nullptr;
  abc_run_scripts(p, block);
  as_value v;
  base_stringi plain(block->get_multiname_name(block->m_instances[index].name));
  if (!p->get_global()->get_own_member(plain, &v)) return nullptr;
  return dynamic_cast<as_class*>(v.to_object());
}

}  // namespace swf
