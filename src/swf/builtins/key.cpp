// The Key object: which keys are down, the last key, and the objects that
// hear onKeyDown and onKeyUp. The player's key notification feeds it.
#include <bitset>

#include "swf/base/log.h"
#include "swf/builtins/builtin_util.h"
#include "swf/builtins/classes.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"

namespace swf {

namespace {

using namespace builtins;

class as_key : public as_object {
 public:
  // The highest key code tracked; m_down holds one bit for each code from 0 to 222.
  static constexpr int MAX_CODE = 222;

  explicit as_key(player* owner) : as_object(owner) {}
  bool is(int type_id) const override { return type_id == AS_KEY || as_object::is(type_id); }

  // Listeners stay alive while they listen, as scripts expect.
  void collect_refs(array<as_object*>* out) const override {
    as_object::collect_refs(out);
    m_listeners.collect(out);
  }

  void set_key(int code, bool down) {
    // Codes outside 0..MAX_CODE leave the down bits, the last code and m_seen_key unchanged.
    if (code < 0 || code > MAX_CODE) return;
    m_down[code] = down;
    m_last_code = code;
    // Records that some key event arrived, which getAscii needs before it answers.
    m_seen_key = true;
  }

  std::bitset<MAX_CODE + 1> m_down;
  int m_last_code = 0;
  bool m_seen_key = false;
  listener m_listeners;
};

as_key* this_key(const fn_call& fn) {
  // Null when this is not the Key object; each method then leaves its result unset or gives a
  // default.
  return fn.this_ptr && fn.this_ptr->is(AS_KEY) ? static_cast<as_key*>(fn.this_ptr) : nullptr;
}

bool key_event(as_object* obj, int code, bool down) {
  if (!obj || !obj->is(AS_KEY)) return false;
  // The strong pointer keeps the Key object alive while listener scripts run during notify.
  gc_ptr<as_key> key = static_cast<as_key*>(obj);
  key->set_key(code, down);
  // Listeners are told even when set_key ignored the code; the code sent with the event is cut to
  // 8 bits.
  key->m_listeners.notify(event_id(down ? event_id::KEY_DOWN : event_id::KEY_UP, uint8_t(code)));
  return true;
}

void key_is_down(const fn_call& fn) {
  as_key* key = this_key(fn);
  if (fn.nargs < 1) {
    log_error("key_is_down needs one argument (the key code)\n");
    return;
  }
  double code = arg_number(fn, 0);
  // NaN and out-of-range codes answer false; a fractional code such as 37.9 reads bit 37.
  fn.result->set_bool(key && code >= 0 && code <= as_key::MAX_CODE && key->m_down[int(code)]);
}

void key_get_code(const fn_call& fn) {
  // Before any key event this gives 0.
  if (as_key* key = this_key(fn)) fn.result->set_int(key->m_last_code);
}

void key_get_ascii(const fn_call& fn) {
  as_key* key = this_key(fn);
  if (!key || !key->m_seen_key) return;
  // The last key code itself is taken as one character, with no mapping from code to character.
  char text[2] = {char(key->m_last_code), 0};
  fn.result->set_string(text);
}

// Toggle states are not tracked, so every key answers false.
void key_is_toggled(const fn_call& fn) { fn.result->set_bool(false); }

void key_add_listener(const fn_call& fn) {
  as_key* key = this_key(fn);
  if (fn.nargs < 1) {
    log_error("key_add_listener needs one argument (the listener object)\n");
    return;
  }
  as_object* obj = arg(fn, 0).to_object();
  if (!obj) {
    log_error("key_add_listener passed a NULL object; ignored\n");
    return;
  }
  // When this is not the Key object, even a valid listener is not added.
  if (key) key->m_listeners.add(obj);
}

void key_remove_listener(const fn_call& fn) {
  as_key* key = this_key(fn);
  if (fn.nargs < 1) {
    log_error("key_remove_listener needs one argument (the listener object)\n");
    return;
  }
  if (key) key->m_listeners.remove(arg(fn, 0).to_object());
}

}  // namespace

void install_key_object(player* p) {
  as_object* global = p ? p->get_global() : nullptr;
  if (!global) return;
  // The player's key notifications go to key_event from now on.
  register_key_object_handler(key_event);
  gc_ptr<as_key> key = new as_key(p);
  static const struct {
    const char* name;
    int code;
  } k_codes[] = {
      {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40},
      {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},      {"INSERT", 45},
      {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},     {"SHIFT", 16},
      {"SPACE", 32},    {"TAB", 9},       {"UP", 38},
  };
  // The key constants are plain numeric members of this one Key object.
  for (const auto& c : k_codes) key->builtin_member(base_stringi(c.name), as_value(c.code));
  add_builtin_function(p, key.get(), "isDown", key_is_down);
  add_builtin_function(p, key.get(), "getCode", key_get_code);
  add_builtin_function(p, key.get(), "getAscii", key_get_ascii);
  add_builtin_function(p, key.get(), "isToggled", key_is_toggled);
  add_builtin_function(p, key.get(), "addListener", key_add_listener);
  add_builtin_function(p, key.get(), "removeListener", key_remove_listener);
  global->builtin_member(base_stringi("Key"), as_value(key.get()));
}

}  // namespace swf
