// libFuzzer target: the ABC reader over arbitrary bytes, and for blocks it
// accepts, the interpreter: the scripts run, then every method is called
// once with the global object as this.
#include <cstddef>
#include <cstdint>

#include "swf/abc/abc_runtime.h"
#include "swf/abc/as_3_function.h"
#include "swf/base/log.h"
#include "swf/vm/player.h"

namespace {

// Formats every message (so bad format arguments show) and drops it.
void drop_log(bool, const char*) {}
void drop_trace(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  swf::register_log_callback(drop_log);
  swf::set_abc_trace_output(drop_trace);
  swf::player::set_verbose_action(true);
  swf::set_abc_instruction_limit(20000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  swf::gc_ptr<swf::abc_def> block = new swf::abc_def;
  if (!block->read(data, int(size), true)) return 0;
  swf::gc_ptr<swf::player> p = new swf::player;
  swf::abc_run_scripts(p.get(), block.get());
  for (int m = 0; m < block->m_methods.size() && m < 64; ++m) {
    swf::as_environment env(p.get());
    swf::as_value result;
    swf::fn_call call(&result, swf::as_value(p->get_global()), &env, 0, -1);
    swf::call_abc_method(block.get(), m, nullptr, call);
  }
  p->clear_heap();
  return 0;
}
