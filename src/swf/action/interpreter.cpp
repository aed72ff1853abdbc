// The interpreter loop, the time budget of a run, the calling of script
// functions and the hooks that connect the interpreter to clips and to the
// script machine.
#include <chrono>
#include <cstdio>

#include "swf/action/action.h"
#include "swf/action/interpreter_internal.h"
#include "swf/format/action_listing.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/movie_def_impl.h"

namespace swf {

namespace {

// Fills the 256-entry opcode table on the first call and returns the same static table after that.
// Each topic file writes its own opcodes, and a later registration of the same opcode replaces an
// earlier one. Entries nobody registers stay null, and execute steps over those actions without
// doing anything.
action_handler* handler_table() {
  static action_handler table[256] = {};
  static bool filled = false;
  if (!filled) {
    filled = true;
    register_stack_actions(table);
    register_object_actions(table);
    register_function_actions(table);
    register_timeline_actions(table);
  }
  return table;
}

// ---- the time budget of one run ----
//
// The outermost execute of a run (frame script, event handler) starts the
// clock; nested executes (function bodies, handlers called from script)
// belong to the same run. Past the budget every level stops, and the
// outermost one reports it.

using clock_type = std::chrono::steady_clock;

// The budget is in seconds. A value of 0 or less turns off only the clock check; the text-length
// check and the depth check still apply.
double s_time_limit = 15.0;
// The number of execute calls now active on the native stack. When it is 0, the next execute
// begins a new run and resets the run state.
int s_run_depth = 0;
clock_type::time_point s_deadline;
// Set once the run goes over a limit. It stays set while the levels unwind, so each nested loop
// breaks at its next action. Only the next outermost run_scope clears it.
bool s_run_stopped = false;
// This counter is never reset between runs. Only its value modulo CLOCK_CHECK_INTERVAL matters.
unsigned s_action_counter = 0;
enum class stop_reason { time, too_deep, text_too_long };
// Picks the message in report_stopped_run. It also decides whether the root's scripts are stopped:
// only a time overrun stops them.
stop_reason s_stop_reason = stop_reason::time;
// Nested executions (function calls within calls) a run may reach; deeper
// recursion would exhaust the native stack, so the run is stopped instead.
constexpr int MAX_EXECUTE_DEPTH = 256;
// The clock is read only when the running count reaches a multiple of 1024. For example, the
// counter goes from 1023 to 1024, and 1024 % 1024 == 0, so the clock is read on that action. A run
// can therefore go up to 1023 actions past its deadline before it is stopped.
constexpr unsigned CLOCK_CHECK_INTERVAL = 1024;   // actions between clock reads

// The checks run in this order. The stopped flag comes first, so nested levels see a stop set
// deeper down. The text overflow is taken on every action, even with the time limit off. The
// deadline is compared only on every 1024th action.
bool run_over_budget() {
  if (s_run_stopped) return true;
  if (base_string::take_length_overflow()) {
    s_stop_reason = stop_reason::text_too_long;
    s_run_stopped = true;
    return true;
  }
  if (s_time_limit <= 0) return false;
  if ((++s_action_counter % CLOCK_CHECK_INTERVAL) != 0) return false;
  if (clock_type::now() < s_deadline) return false;
  s_stop_reason = stop_reason::time;
  s_run_stopped = true;
  return true;
}

// Returns null for a null target and for any target that is not a character. For such targets, the
// checks of scripts_stopped and stop_scripts are skipped.
root* root_of(as_object* target) {
  return target && target->is(AS_CHARACTER) ? static_cast<character*>(target)->get_root() : nullptr;
}

// Builds the location as the movie's URL, when it has one, followed by the target path. When the
// target is a nested clip, the frame comes from the root movie. The frame is logged 1-based, so
// index 0 prints as "frame 1".
void report_stopped_run(as_object* target) {
  base_string where = "an unnamed movie";
  int frame = 0;
  if (auto* ch = dynamic_cast<character*>(target)) {
    where = ch->get_target_path();
    frame = ch->get_current_frame();
    sprite_instance* root_movie = ch->get_root_movie();
    movie_definition_sub* def = root_movie ? root_movie->get_movie_definition() : nullptr;
    if (auto* impl = dynamic_cast<movie_def_impl*>(def)) {
      if (!impl->get_url().empty()) where = impl->get_url() + " " + where.c_str();
    }
    if (root_movie && root_movie != ch) frame = root_movie->get_current_frame();
  }
  switch (s_stop_reason) {
    case stop_reason::too_deep:
      log_error("error: the script of movie %s at frame %d nested calls deeper than %d and was stopped\n",
                where.c_str(), frame + 1, MAX_EXECUTE_DEPTH);
      break;
    case stop_reason::text_too_long:
      log_error("error: the script of movie %s at frame %d made a text longer than %d bytes and was stopped\n",
                where.c_str(), frame + 1, base_string::MAX_LENGTH);
      break;
    case stop_reason::time:
      log_error("error: the script of movie %s at frame %d ran longer than %g s and was stopped; "
                "the movie's scripts stay stopped until it is loaded again\n",
                where.c_str(), frame + 1, s_time_limit);
      break;
  }
}

// An RAII depth counter. Only the outermost level resets the run state and sets the deadline. The
// destructor decrements on every return path, so the depth stays balanced even when execute leaves
// early.
struct run_scope {
  run_scope() {
    if (s_run_depth++ == 0) {
      s_run_stopped = false;
      s_stop_reason = stop_reason::time;
      base_string::take_length_overflow();   // a text cut outside any run is not this run's
      // A negative limit is clamped to 0 here. With the limit off, the deadline is never compared,
      // because run_over_budget returns before it reads the clock.
      s_deadline = clock_type::now() +
                   std::chrono::duration_cast<clock_type::duration>(
                       std::chrono::duration<double>(s_time_limit > 0 ? s_time_limit : 0));
    }
  }
  ~run_scope() { --s_run_depth; }
  // The depth counts the current level. With a maximum of 256, the 257th nested execute is
  // refused. The stopped flag is set, so the outer levels unwind as well, but the root's scripts
  // are not stopped for this reason.
  bool too_deep() const {
    if (s_run_depth <= MAX_EXECUTE_DEPTH) return false;
    s_stop_reason = stop_reason::too_deep;
    s_run_stopped = true;
    return true;
  }
  bool outermost() const { return s_run_depth == 1; }
};

// The action runner of clips and buttons.
void run_block(action_buffer* buf, as_environment* env, character* target) {
  // Adapts execute_block to the runner signature that clips and buttons call.
  execute_block(buf, env, target);
}

void script_runner_entry(as_s_function* fn, const fn_call& call) { call_script_function(fn, call); }

// Installed as a global initializer, so the global object of each player gets trace as a built-in
// member.
void add_trace_global(player* p, as_object* global) {
  global->builtin_member(base_stringi("trace"), as_value(new as_c_function(p, as_global_trace)));
}

}  // namespace

character* action_context::target_char() const {
  as_object* t = env->get_target();
  return t && t->is(AS_CHARACTER) ? static_cast<character*>(t) : nullptr;
}

// Copies bytes until a NUL or the end of the operands. For example, with data "ab\0c" and size 4,
// starting at 0 gives "ab", *at becomes 3 and ok is true. With "abc" and size 3, it gives "abc",
// *at becomes 3 and ok is false.
base_string operands::text(int* at, bool* ok) const {
  base_string s;
  int i = *at;
  while (i < size && data[i] != 0) s += char(data[i++]);
  if (ok) *ok = i < size;
  *at = i < size ? i + 1 : size;
  return s;
}

// Only logs the opcode byte. The run goes on at next_pc, as set by execute.
void unfinished_action(action_context& cx, const operands&) {
  log_error("todo opcode: %02X\n", cx.code[cx.pc]);
}

void set_action_time_limit(double seconds) { s_time_limit = seconds; }
double get_action_time_limit() { return s_time_limit; }

void install_action_interpreter() {
  // Fills the opcode table now, so the first script run does not pay for it.
  handler_table();
  set_action_runner(run_block);
  set_script_runner(script_runner_entry);
  register_global_initializer(add_trace_global);
}

void execute(action_buffer* buf, as_environment* env, int start, int length, as_value* retval,
             const with_stack& initial_with, bool is_function2) {
  if (!buf || !env) return;
  // Keeps the buffer alive for the whole loop, even if an action removes the clip that owns it.
  gc_ptr<action_buffer> hold(buf);
  action_handler* table = handler_table();
  // The scope is made before the depth test, so its destructor balances the count even on this
  // early return. The stopped flag it sets ends the outer levels too.
  run_scope scope;
  if (scope.too_deep()) return;
  // No reference is taken on the root: a root runs frame 0 while it is
  // being made, before anything holds it.
  if (scope.outermost()) {
    // Only the outermost level checks for this. Functions called from a run that is already going
    // are not refused here.
    root* movie_root = root_of(env->get_target());
    if (movie_root && movie_root->scripts_stopped()) return;
  }

  action_context cx;
  cx.buf = buf;
  cx.code = buf->data();
  cx.env = env;
  // A negative start is clamped to 0. The end is capped at the buffer size.
  cx.start = start < 0 ? 0 : start;
  cx.end = start + length;
  if (cx.end > buf->size()) cx.end = buf->size();
  cx.pc = cx.start;
  cx.retval = retval;
  cx.with = initial_with;
  cx.is_function2 = is_function2;
  cx.original_target = env->get_target();

  // The loop ends when pc leaves [start, end), when a Return sets stop, or at one of the breaks
  // below.
  while (cx.pc >= cx.start && cx.pc < cx.end && !cx.stop) {
    if (run_over_budget()) break;
    while (!cx.with.empty() && cx.with.back().end <= cx.pc) cx.with.pop_back();
    uint8_t op = cx.code[cx.pc];
    if (get_verbose_action())
      log_msg("EX:\t%s\n", describe_action(cx.code, cx.end, cx.pc).c_str());
    // An opcode of 0 ends the block.
    if (op == 0) break;
    operands ops{cx.code + cx.pc + 1, 0};
    // Opcodes from 0x80 up carry a 2-byte little-endian operand length. For example, the bytes
    // 0x9B 0x05 0x00 give 5 operand bytes at pc+3 and next_pc = pc+8. A record that runs past end
    // stops the loop.
    if (op >= 0x80) {
      if (cx.pc + 3 > cx.end) break;   // a record cut off by the end of the block
      ops.size = cx.code[cx.pc + 1] | (cx.code[cx.pc + 2] << 8);
      ops.data = cx.code + cx.pc + 3;
      cx.next_pc = cx.pc + 3 + ops.size;
      if (cx.next_pc > cx.end) break;
    } else {
      cx.next_pc = cx.pc + 1;
    }
    // A handler may move next_pc itself (for jumps and skipped function bodies) or set stop.
    if (action_handler h = table[op]) h(cx, ops);
    cx.pc = cx.next_pc;
  }
  // Restores the target this level began with, in case an action changed it.
  if (as_object* t = cx.original_target.get()) env->set_target(t);
  // Only the outermost level reports a stop. Only a time overrun stops the root's scripts; a stop
  // for depth or text length ends just this run.
  if (scope.outermost() && s_run_stopped) {
    report_stopped_run(cx.original_target.get());
    root* movie_root = root_of(cx.original_target.get());
    if (s_stop_reason == stop_reason::time && movie_root) movie_root->stop_scripts();
  }
}

// Sets the target only for the duration of the block and then restores the previous one. The block
// runs with no return slot, an empty with-stack and function2 off.
void execute_block(action_buffer* buf, as_environment* env, character* target) {
  if (!buf || !env) return;
  gc_ptr<as_object> previous = env->get_target();
  // Holds the target, so a block that removes its own clip does not free it while the block is
  // still running.
  gc_ptr<character> hold(target);
  if (target) env->set_target(target);
  execute(buf, env, 0, buf->size(), nullptr, with_stack(), false);
  env->set_target(previous.get());
}

// ---- script functions ----

void call_script_function(as_s_function* fn, const fn_call& call) {
  // Holds the function while its body runs. A function whose buffer is not an action_buffer
  // returns without touching call.result.
  gc_ptr<as_s_function> hold(fn);
  auto* buf = dynamic_cast<action_buffer*>(fn->m_action_buffer.get());
  if (!buf) return;
  as_environment* env = call.env;
  as_object* defined_in = fn->m_target.get();
  gc_ptr<as_object> env_owner;   // the body may remove its clip; its environment stays
  // The body runs in the environment of the object that defined it, while that object is alive and
  // has one. Otherwise it runs in the caller's environment, and a temporary one is used as the
  // last resort.
  if (defined_in && defined_in->alive() && defined_in->get_environment()) {
    env_owner = defined_in;
    env = defined_in->get_environment();
  }
  as_environment temp(fn->get_player());
  if (!env) env = &temp;

  // The arguments sit on the caller's stack, which may be another one.
  array<as_value> args;
  // The arguments are copied before any frame or register changes below, which could disturb the
  // caller's stack.
  for (int i = 0; i < call.nargs; ++i) args.push_back(call.arg(i));
  const as_value& this_value = call.this_value;
  as_object* this_obj = this_value.to_object();

  // The stack size and frame count are recorded so that everything the body leaves behind is cut
  // back afterwards.
  int stack_size = env->stack_size();
  int frame_size = env->local_frame_size();
  env->push_frame_barrier();
  int saved_registers = 0;
  if (fn->m_is_function2) {
    // Opens count+1 slots, because registers are numbered from 1 up to the count. The returned
    // value is handed back to close_local_registers.
    saved_registers = env->open_local_registers(fn->m_local_register_count + 1);
    for (int i = 0; i < fn->m_args.size() && i < args.size(); ++i) {
      const as_s_function::param& p = fn->m_args[i];
      // A register index of 0 means the parameter becomes a named local. Arguments beyond the
      // declared parameters get neither a register nor a local.
      if (p.register_index) env->local_register(p.register_index) = args[i];
      else env->add_local(p.name, args[i]);
    }
    // Each preload bit fills the next free register, starting at 1, in a fixed order: this,
    // arguments, super, _root, _parent, _global. The bits 0x0002, 0x0008 and 0x0020 suppress the
    // matching named local. For example, flags 0x0005 put this in register 1 and arguments in
    // register 2, and still add the locals "this" and "super".
    uint16_t flags = fn->m_function2_flags;
    int reg = 1;
    if (flags & 0x0001) {
      SWF_TRACE_ACTION("-------------- preload this=%p to register %d\n", static_cast<void*>(this_obj), reg);
      env->local_register(reg++) = this_value;
    }
    if (!(flags & 0x0002)) env->add_local("this", this_value);
    if ((flags & 0x0004) || !(flags & 0x0008)) {
      as_value arguments(make_array(fn->get_player(), args.size() ? &args[0] : nullptr, args.size()));
      if (flags & 0x0004) env->local_register(reg++) = arguments;
      else env->add_local("arguments", arguments);
    }
    // super is the prototype of this. It is null when this is not an object.
    as_object* super = this_obj ? this_obj->get_proto() : nullptr;
    if (flags & 0x0010) {
      SWF_TRACE_ACTION("-------------- preload super=%p to register %d\n", static_cast<void*>(super), reg);
      env->local_register(reg++) = as_value(super);
    }
    if (!(flags & 0x0020)) env->add_local("super", as_value(super));
    if (flags & 0x0040) env->local_register(reg++) = env->get_variable("_root");
    if (flags & 0x0080) {
      as_value parent = env->get_variable("_parent");
      SWF_TRACE_ACTION("-------------- preload _parent=%p to register %d\n",
                       static_cast<void*>(parent.to_object()), reg);
      env->local_register(reg++) = parent;
    }
    if (flags & 0x0100) {
      as_value global = env->get_variable("_global");
      SWF_TRACE_ACTION("-------------- preload _global=%p to register %d\n",
                       static_cast<void*>(global.to_object()), reg);
      env->local_register(reg++) = global;
    }
  } else {
    // A plain function takes its arguments as named locals. It always gets "this" and "arguments",
    // and gets "super" only when this has a prototype.
    for (int i = 0; i < fn->m_args.size() && i < args.size(); ++i)
      env->add_local(fn->m_args[i].name, args[i]);
    env->set_local("this", this_value);
    if (this_obj && this_obj->get_proto()) env->set_local("super", as_value(this_obj->get_proto()));
    env->set_local("arguments",
                   as_value(make_array(fn->get_player(), args.size() ? &args[0] : nullptr, args.size())));
  }

  as_value result;
  // The nested execute shares the clock and depth of the run that made the call. A Return writes
  // into result.
  execute(buf, env, fn->m_start_pc, fn->m_length, &result, fn->m_with_stack, fn->m_is_function2);
  // Cuts the stack, local frames and registers back to their state before the call, whatever the
  // body pushed or left open.
  env->truncate_stack(stack_size);
  env->truncate_local_frames(frame_size);
  if (fn->m_is_function2) env->close_local_registers(saved_registers);
  // result stays undefined when the body ends without a Return.
  if (call.result) *call.result = result;
}

}  // namespace swf
