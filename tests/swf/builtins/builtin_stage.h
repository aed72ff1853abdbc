// Test fixture for the built-in classes: a player with its built-ins, a
// movie built with swfbuild, and calls of built-in methods made natively
// through fn_call, as the interpreter makes them.
#pragma once
#include <string>
#include <vector>

#include "display/stage.h"
#include "swf/base/log.h"
#include "swf/builtins/builtins.h"
#include "swf/display/player_front.h"
#include "swf/vm/builtin_tables.h"

namespace swf::test {

// Everything the player logs, errors and messages alike.
inline std::string& logged() {
  static std::string text;
  return text;
}

inline void capture_log(bool, const char* text) { logged() += text; }

struct builtin_stage : stage {
  explicit builtin_stage(const swfbuild::Movie& m) : stage(m) {
    install_builtins(the_player.get());
    set_root(the_player.get(), the_root.get());
    logged().clear();
    register_log_callback(capture_log);
  }
  ~builtin_stage() { register_log_callback(nullptr); }

  as_environment& env() { return *movie()->get_environment(); }
  as_object* global() const { return the_player->get_global(); }

  // The member of self (an object, or a string, number or boolean value).
  as_value member(const as_value& self, const char* name) {
    as_value v;
    base_stringi key(name);
    if (as_object* obj = self.to_object()) obj->get_member(key, &v);
    else get_builtin_value_member(the_player.get(), self, key, &v);
    return v.get_property_value();
  }

  // self.name(args...), arguments pushed last first as the interpreter does.
  as_value call(const as_value& self, const char* name, const std::vector<as_value>& args = {}) {
    return call_function(member(self, name), self, args);
  }

  as_value call_function(const as_value& fn, const as_value& self, const std::vector<as_value>& args) {
    as_environment& e = env();
    for (int i = int(args.size()) - 1; i >= 0; --i) e.push(args[i]);
    as_value result = call_method(fn, &e, self, int(args.size()), e.get_top_index());
    e.drop(int(args.size()));
    return result;
  }

  // A global function or constructor called with args.
  as_value call_global(const char* name, const std::vector<as_value>& args = {}) {
    return call(as_value(global()), name, args);
  }

  // The text form of a value, with "undefined" for undefined.
  static std::string text(const as_value& v) { return v.to_string(); }
};

// An empty movie of one frame.
inline swfbuild::Movie empty_movie() {
  swfbuild::Movie m;
  m.showFrame();
  return m;
}

}  // namespace swf::test
