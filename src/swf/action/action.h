// The ActionScript 1/2 interpreter: runs the byte code of DoAction and
// DoInitAction blocks, button and clip-event handlers and script function
// bodies on the script machine (swf/vm).
//
//   install_action_interpreter();        // once, before movies play
//   gc_ptr<player> p = new player;       // gets trace and the other globals
//   ... movies now run their scripts ...
//
// Limits the engine sets from its console variables:
//   set_action_time_limit(15.0)          wall-clock budget of one run
//   set_extension_module_folder("<game>/modules")   where `new` of an
//                                        unknown class may find a module
#pragma once
#include "swf/vm/as_environment.h"
#include "swf/vm/as_value.h"

namespace swf {

class action_buffer;
class character;

// Makes clips run their action blocks and script functions run their
// bodies through this interpreter, and gives every new player the `trace`
// built-in. Calling it again does nothing.
void install_action_interpreter();

// Runs buf[start, start + length) on env. retval receives the value of a
// Return (may be null); the with-stack starts as given.
void execute(action_buffer* buf, as_environment* env, int start, int length, as_value* retval,
             const with_stack& initial_with, bool is_function2);
// Runs a whole block with target as the target (frame and event code).
void execute_block(action_buffer* buf, as_environment* env, character* target);

// Wall-clock budget of one action-execution run (a frame script, an event
// handler, with every function it calls); a run past it is stopped and
// logged. 0 or less turns the limit off.
void   set_action_time_limit(double seconds);
double get_action_time_limit();

// The folder extension modules are loaded from (empty: none are loaded).
void set_extension_module_folder(const char* folder);
const base_string& get_extension_module_folder();

// One line describing the action at code[pos] (used by action tracing).
base_string describe_action(const unsigned char* code, int size, int pos);

}  // namespace swf
