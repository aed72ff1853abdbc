/*
 * Keeps a clip's children in one array sorted by ascending depth and finds positions by bisection.
 * Insertions and depth changes hold `gc_ptr` references to the children. Removal takes an entry
 * out of the array before it sends kill-focus and unload, so a handler that edits the list already
 * sees it gone. `clear` and `remove_if_depth_not_in` walk from the end and pass each entry to
 * `remove_at`.
 */
#include "swf/display/display_list.h"

#include "swf/display/character.h"
#include "swf/display/root.h"

namespace swf {

// Lower-bound bisection: with depths [1,3,3,7], depth 3 gives 1, depth 4 gives 3, and any depth
// above 7 gives 4, the size.
int display_list::find_display_index(int depth) const {
  int lo = 0, hi = m_list.size();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (m_list[mid]->get_depth() < depth) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// An index equal to the size makes `get` return null, so a depth above every entry yields null, as
// does a lower-bound entry at a greater depth.
character* display_list::get_character_at_depth(int depth) const {
  int index = find_display_index(depth);
  character* ch = get(index);
  return ch && ch->get_depth() == depth ? ch : nullptr;
}

// The index is clamped to [0, size] but not checked against depth order, so callers must pass a
// position that keeps the list sorted, such as one from `find_display_index`. Clearing the removed
// flag lets a re-added instance answer `get_member` and `set_member` again.
void display_list::insert(int index, character* ch) {
  if (!ch) return;
  if (index < 0) index = 0;
  if (index > m_list.size()) index = m_list.size();
  m_list.insert(index, gc_ptr<character>(ch));
  ch->set_removed(false);
}

bool display_list::change_depth(character* ch, int depth) {
  for (int i = 0; i < m_list.size(); ++i) {
    if (m_list[i].get() != ch) continue;
    // The local reference keeps the character alive between leaving the array and going back in.
    gc_ptr<character> hold = m_list[i];
    m_list.remove(i);
    ch->set_depth(depth);
    // The lower bound puts the moved entry before any entries already at the new depth.
    m_list.insert(find_display_index(depth), hold);
    return true;
  }
  return false;
}

void display_list::remove_at(int index) {
  if (index < 0 || index >= m_list.size()) return;
  // Out of the list first: the events below may run code that edits it.
  gc_ptr<character> ch = m_list[index];
  m_list.remove(index);
  ch->remove_all_display_objects();
  ch->on_event(event_id(event_id::KILLFOCUS));
  ch->on_event(event_id(event_id::UNLOAD));
  ch->set_depth(0);
  ch->set_removed(true);
  if (root* r = ch->get_root()) r->get_keypress_listeners().remove(ch.get());
}

void display_list::clear() {
  while (!m_list.empty()) remove_at(m_list.size() - 1);
}

void display_list::remove_if_depth_not_in(const array<int>& depths) {
  // Walking from the end means each removal shifts only indices already visited.
  for (int i = m_list.size() - 1; i >= 0; --i) {
    if (i >= m_list.size()) continue;   // an unload handler shortened the list
    int depth = m_list[i]->get_depth();
    bool keep = false;
    for (int d : depths) keep = keep || d == depth;
    if (!keep) remove_at(i);
  }
}

void display_list::snapshot(array<gc_ptr<character>>* out) const {
  // Any earlier contents of `out` are replaced, not appended to.
  out->resize(m_list.size());
  for (int i = 0; i < m_list.size(); ++i) (*out)[i] = m_list[i];
}

bool display_list::get_triangles_in_pixels(array<point>* points) const {
  for (int i = 0; i < m_list.size(); ++i) {
    if (m_list[i]->get_triangles_in_pixels(points)) return true;
  }
  return false;
}

}  // namespace swf
