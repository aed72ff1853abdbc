#include "swf/vm/player.h"

#include "swf/base/array.h"
#include "swf/vm/as_object.h"

namespace swf {

bool player::s_verbose_action = false;

player::player() { m_global = new as_object(this); }

player::~player() {
  clear_heap();
  m_global = nullptr;
}

void player::add_to_heap(as_object* obj) {
  if (!obj || m_heap.contains(obj)) return;
  obj->add_ref();
  m_heap.add(obj, false);
}

void player::set_as_garbage() {
  array<as_object*> all;
  for (const auto& e : m_heap) all.push_back(e.first);
  for (as_object* obj : all) m_heap.set(obj, true);
  m_visited_outside.clear();
}

bool player::is_reached(as_object* obj) const {
  bool unreached = true;
  return m_heap.get(obj, &unreached) && !unreached;
}

void player::mark_reachable(as_object* start) {
  // An explicit work list: object graphs made by scripts can be deeper
  // than the machine stack.
  array<as_object*> work;
  if (start) work.push_back(start);
  while (!work.empty()) {
    as_object* obj = work.back();
    work.pop_back();
    if (bool* unreached = m_heap.find(obj)) {
      if (!*unreached) continue;
      *unreached = false;
    } else {
      if (m_visited_outside.contains(obj)) continue;
      m_visited_outside.add(obj, true);
    }
    obj->collect_refs(&work);
  }
}

int player::clear_garbage() {
  mark_reachable(m_global.get());
  m_visited_outside.clear();
  array<as_object*> dead;
  for (const auto& e : m_heap) {
    if (e.second) dead.push_back(e.first);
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
