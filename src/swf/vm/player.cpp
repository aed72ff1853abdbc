#include "swf/vm/player.h"

#include "swf/base/array.h"
#include "swf/base/base_random.h"
#include "swf/base/base_timer.h"
#include "swf/base/engine_mutex.h"
#include "swf/vm/as_globals.h"
#include "swf/vm/as_object.h"

namespace swf {

int player::s_player_count = 0;

// Each player starts the shared random sequence at a place of its own.
player::player() : m_start_time_ms(get_ticks()) {
  m_global = new as_object(this);
  ++s_player_count;
  const int skip = int(get_systime() % 256);
  for (int i = 0; i < skip; ++i) next_random();
  run_global_initializers(this);
}

player::~player() {
  Kest::ScopedLock lock(swf_engine_mutex());
  m_current_root = nullptr;
  clear_heap();
  m_global = nullptr;
  --s_player_count;
}

void player::add_to_heap(as_object* obj) {
  if (!obj || m_heap.contains(obj)) return;
  obj->add_ref();
  obj->set_born_pass(m_pass);
  m_heap.add(obj, false);
}

void player::set_as_garbage() {
  // A new pass number leaves every object unreached at once.
  if (++m_pass == 0) m_pass = 1;
}

bool player::is_reached(as_object* obj) const {
  return obj && m_heap.contains(obj) &&
         (obj->get_reach_mark() == m_pass || obj->get_born_pass() == m_pass);
}

void player::mark_reachable(as_object* start) {
  // An explicit work list: object graphs made by scripts can be deeper
  // than the machine stack.
  array<as_object*> work;
  if (start) work.push_back(start);
  while (!work.empty()) {
    as_object* obj = work.back();
    work.pop_back();
    if (obj->get_reach_mark() == m_pass) continue;
    obj->set_reach_mark(m_pass);
    obj->collect_refs(&work);
  }
}

void player::add_root_object(as_object* obj) {
  if (!obj) return;
  for (auto& r : m_root_objects) {
    if (r.get() == obj) return;
  }
  m_root_objects.push_back(weak_ptr<as_object>(obj));
}

void player::remove_root_object(as_object* obj) {
  for (int i = m_root_objects.size() - 1; i >= 0; --i) {
    as_object* r = m_root_objects[i].get();
    if (!r || r == obj) m_root_objects.remove(i);
  }
}

int player::clear_garbage() {
  mark_reachable(m_global.get());
  for (auto& r : m_root_objects) {
    if (as_object* obj = r.get()) mark_reachable(obj);
  }
  array<as_object*> dead;
  for (const auto& e : m_heap) {
    as_object* obj = e.first;
    if (obj->get_reach_mark() != m_pass && obj->get_born_pass() != m_pass) dead.push_back(obj);
  }
  // Hold every dead object until all of them have let go of each other.
  for (as_object* obj : dead) {
    m_heap.erase(obj);
    obj->clear_refs();
  }
  for (as_object* obj : dead) obj->drop_ref();
  return dead.size();
}

void player::clear_heap() {
  array<as_object*> all;
  for (const auto& e : m_heap) all.push_back(e.first);
  m_heap.clear();
  for (as_object* obj : all) obj->clear_refs();
  for (as_object* obj : all) obj->drop_ref();
}

}  // namespace swf
