// setInterval, setTimeout and their clear functions: timer objects in the
// root's advance listeners, advanced with the frame time.
#include <cmath>

#include "swf/builtins/builtin_util.h"
#include "swf/builtins/classes.h"
#include "swf/display/player_front.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"

namespace swf {

namespace {

using namespace builtins;

// A pending call held in the root's advance listeners from start_timer until stop(). setTimeout
// timers stop themselves just before their one call; interval timers stop only through
// clear_timer.
class as_timer : public as_object {
 public:
  as_timer(player* owner, root* r) : as_object(owner), m_root(r) {}
  bool is(int type_id) const override { return type_id == AS_TIMER || as_object::is(type_id); }

  // Fires at most once per advance, however long the frame: the time left
  // over is kept modulo the interval.
  void advance(float delta_seconds) override {
    // A timer cleared earlier in this same advance is still in the
    // listeners' snapshot; it must not fire.
    if (!m_active || !std::isfinite(delta_seconds) || delta_seconds < 0) return;
    m_elapsed += delta_seconds;
    if (m_elapsed < m_interval) return;
    // The overshoot carries into the next interval. With a 0.1 s interval and 0.35 s elapsed, one
    // call is made and 0.05 s is kept. A zero interval fires on every advance.
    m_elapsed = m_interval > 0 ? std::fmod(m_elapsed - m_interval, m_interval) : 0;
    // Keeps the timer referenced while stop() takes it out of the listeners and the callback runs.
    gc_ptr<as_timer> hold(this);
    if (m_one_shot) stop();
    call();
  }

  // Safe to call more than once. Removal goes through the root only while it still exists.
  void stop() {
    m_active = false;
    if (root* r = m_root.get()) r->get_advance_listeners().remove(this);
  }

  // Reports the callback, the this object and any object arguments as reachable from this timer.
  void collect_refs(array<as_object*>* out) const override {
    as_object::collect_refs(out);
    if (m_func) out->push_back(m_func.get());
    if (as_object* t = m_this.get()) out->push_back(t);
    for (const as_value& v : m_args) {
      if (as_object* o = v.to_object()) out->push_back(o);
    }
  }

  // Drops the callback and arguments, so a collected timer that still gets an advance calls
  // nothing.
  void clear_refs() override {
    m_func = nullptr;
    m_args.clear();
    as_object::clear_refs();
  }

  gc_ptr<as_function>  m_func;
  // Both the interval and the elapsed time are in seconds.
  float                m_interval = 0;
  float                m_elapsed = 0;
  weak_ptr<as_object>  m_this;
  array<as_value>      m_args;
  bool                 m_one_shot = false;
  bool                 m_active = true;
  weak_ptr<root>       m_root;

 private:
  // Runs in the this object's environment if it has one, otherwise in the root movie's, otherwise
  // in a temporary one. The object is passed as this only while the weak reference still holds it.
  void call() {
    if (!m_func) return;
    as_object* self = m_this.get();
    as_environment temp(get_player());
    as_environment* env = self && self->get_environment() ? self->get_environment() : nullptr;
    if (!env) {
      root* r = m_root.get();
      sprite_instance* movie = r ? r->get_root_movie() : nullptr;
      env = movie ? movie->get_environment() : &temp;
    }
    // Local copies keep the function and arguments usable if the callback clears this timer or its
    // references.
    gc_ptr<as_function> func = m_func;
    array<as_value> args = m_args;
    // Arguments are pushed last to first, so args[0] sits at the top index handed to call_method.
    // The same count is dropped afterwards.
    for (int i = args.size() - 1; i >= 0; --i) env->push(args[i]);
    call_method(as_value(func.get()), env, self ? as_value(self) : as_value(), args.size(), env->get_top_index());
    env->drop(args.size());
  }
};

// The calling clip's root when there is one, otherwise the player's root.
root* root_for(const fn_call& fn) {
  if (sprite_instance* s = this_sprite(fn)) {
    if (root* r = s->get_root()) return r;
  }
  return get_root(fn.get_player());
}

// setInterval(function, ms, args...) or setInterval(object, name, ms, args...).
void start_timer(const fn_call& fn, bool one_shot) {
  // Returns made here leave the result undefined, so no timer exists to clear.
  if (fn.nargs < 2) return;
  root* r = root_for(fn);
  if (!r) return;
  gc_ptr<as_timer> timer = new as_timer(fn.get_player(), r);
  int first_rest = 2;
  as_value first = arg(fn, 0);
  if (first.is_function()) {
    timer->m_func = first.to_function();
    timer->m_this = fn.this_ptr;
    // Milliseconds become seconds: 1000 gives an interval of 1.0.
    timer->m_interval = float(arg_number(fn, 1) / 1000.0);
  } else {
    as_object* obj = first.to_object();
    if (!obj || fn.nargs < 3) return;
    as_value method;
    obj->get_member(arg(fn, 1).to_base_string(), &method);
    // The member is looked up by name now, and a getter property is resolved to its value. A name
    // that is not a function leaves m_func null, so the timer runs but calls nothing.
    timer->m_func = method.get_property_value().to_function();
    timer->m_this = obj;
    timer->m_interval = float(arg_number(fn, 2) / 1000.0);
    first_rest = 3;
  }
  // NaN, infinite and negative delays become 0, which fires on the next advance.
  if (!std::isfinite(timer->m_interval) || timer->m_interval < 0) timer->m_interval = 0;
  for (int i = first_rest; i < fn.nargs; ++i) timer->m_args.push_back(arg(fn, i));
  timer->m_one_shot = one_shot;
  r->get_advance_listeners().add(timer.get());
  // The timer object itself is the id that clearInterval and clearTimeout take.
  fn.result->set_as_object(timer.get());
}

void set_interval(const fn_call& fn) { start_timer(fn, false); }
void set_timeout(const fn_call& fn) { start_timer(fn, true); }

// Anything that is not a timer object is ignored.
void clear_timer(const fn_call& fn) {
  as_object* obj = arg(fn, 0).to_object();
  if (obj && obj->is(AS_TIMER)) static_cast<as_timer*>(obj)->stop();
}

}  // namespace

void install_timer_functions(player* p) {
  as_object* global = p ? p->get_global() : nullptr;
  add_builtin_function(p, global, "setInterval", set_interval);
  add_builtin_function(p, global, "setTimeout", set_timeout);
  // Both clear functions share one implementation, so either one stops interval and timeout timers
  // alike.
  add_builtin_function(p, global, "clearInterval", clear_timer);
  add_builtin_function(p, global, "clearTimeout", clear_timer);
}

}  // namespace swf
