// Native extension modules: `new` of a class no script defines may create
// its object from a dynamic library named after the class.
//
// A movie must not be able to make the engine load an arbitrary library,
// so modules come only from the game's own modules folder (set by the
// engine; empty means none), only for class names made of letters, digits
// and underscores, and always by full path, never through the system's
// library search path.
#include <memory>
#include <string>

#include "swf/action/action.h"
#include "swf/action/interpreter_internal.h"
#include "swf/base/base_loadlib.h"
#include "swf/base/hash.h"

namespace swf {

namespace {

base_string s_module_folder;

// Every name tried stays in the table, loaded or not, so a failing module
// is tried once. Modules stay loaded for the rest of the process.
hash<base_string, base_loadlib*, string_hash>& module_table() {
  static hash<base_string, base_loadlib*, string_hash> table;
  return table;
}

bool is_safe_module_name(const char* name) {
  if (!name || !*name) return false;
  for (const char* c = name; *c; ++c) {
    bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
              *c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void set_extension_module_folder(const char* folder) { s_module_folder = folder ? folder : ""; }
const base_string& get_extension_module_folder() { return s_module_folder; }

as_object* create_from_extension_module(player*, const char* class_name) {
  if (s_module_folder.empty() || !is_safe_module_name(class_name)) return nullptr;
  base_string name(class_name);
  base_loadlib* lib = nullptr;
  if (!module_table().get(name, &lib)) {
    std::string path = std::string(s_module_folder.c_str()) + "/" + class_name;
    lib = new base_loadlib(path.c_str());
    module_table().add(name, lib);
  }
  if (!lib || !lib->is_loaded()) return nullptr;
  using init_fn = as_object* (*)();
  auto init = reinterpret_cast<init_fn>(lib->get_function("swf_module_init"));
  return init ? init() : nullptr;
}

}  // namespace swf
