// Using an ABC block on a player: its scripts run once, their classes
// land in the global object under their plain names, and a class can be
// looked up by the name SymbolClass gave it.
#pragma once
#include "swf/abc/abc_def.h"
#include "swf/vm/as_object.h"

namespace swf {

class as_class;

// Runs the initialiser of every script of the block with the global object
// as this, once per player. Classes a script declares as traits but did
// not create are then created as newclass would (base classes first, by
// name). Installs a global "trace" when the global object has none.
void abc_run_scripts(player* p, abc_def* block);

// The class called name ("pkg.Name" or "Name") in block, running the
// block's scripts first when needed; null when there is none.
as_class* abc_find_class(player* p, abc_def* block, const char* name);

// Where AS3 trace output goes; by default the player's log.
using abc_trace_fn = void (*)(const char* text);
void set_abc_trace_output(abc_trace_fn fn);
void abc_trace(const char* text);

}  // namespace swf
