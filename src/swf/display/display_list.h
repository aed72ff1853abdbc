// The depth-ordered children of a clip. Entries are sorted by ascending
// depth; several entries may share a depth (PlaceObject does not replace).
#pragma once
#include "swf/base/array.h"
#include "swf/base/ref_counted.h"
#include "swf/format/types.h"

namespace swf {

class character;

class display_list {
 public:
  int  size() const { return m_list.size(); }
  bool empty() const { return m_list.empty(); }
  character* get(int index) const { return index >= 0 && index < m_list.size() ? m_list[index].get() : nullptr; }

  // The first index whose depth is >= depth (bisection).
  int find_display_index(int depth) const;
  // The first entry with exactly this depth, or null.
  character* get_character_at_depth(int depth) const;
  void insert(int index, character* ch);       // takes a reference
  // Removes the entry at index: its own children go first, then it gets
  // kill focus and unload, depth 0 and leaves the key-press listeners.
  void remove_at(int index);
  void clear();                                // removes every entry the same way
  void remove_if_depth_not_in(const array<int>& depths);
  // Moves an entry to another depth without removing it (no events): it
  // goes before any entries already at that depth. False when ch is not in
  // the list.
  bool change_depth(character* ch, int depth);

  // A snapshot of the entries that holds references, for walks that may
  // change the list (advance, event dispatch).
  void snapshot(array<gc_ptr<character>>* out) const;

  // Triangles of the first child that has any.
  bool get_triangles_in_pixels(array<point>* points) const;

 private:
  array<gc_ptr<character>> m_list;
};

}  // namespace swf
