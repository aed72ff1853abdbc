// Display-list edits of a clip and the control tags that drive them,
// forwards, as state and in reverse.
#include "swf/format/action_buffer.h"
#include "swf/base/log.h"
#include "swf/display/instance_factory.h"
#include "swf/display/sprite_instance.h"
#include "swf/load/execute_tags.h"
#include "swf/define/shape.h"

namespace swf {

// ---- control tags ----

void sprite_instance::execute_tag_forward(execute_tag* tag, bool state_only) {
  // A null tag is ignored.
  if (!tag) return;
  if (tag->is_action_tag()) {
    // Actions do nothing when a frame is only passed through.
    if (!state_only) {
      // Only do_action tags queue their buffer; another action tag does nothing here.
      if (auto* a = dynamic_cast<do_action*>(tag)) add_action_buffer(a->m_buf.get());
    }
    return;
  }
  // Place, remove and background tags act the same in both modes; only other tags choose
  // execute_state or execute.
  if (auto* place = dynamic_cast<place_object_2*>(tag)) {
    execute_place_object(place);
  } else if (auto* remove = dynamic_cast<remove_object_2*>(tag)) {
    remove_display_object(remove->m_depth, remove->m_id);
  } else if (auto* bg = dynamic_cast<swf::set_background_color*>(tag)) {
    rgba color = bg->m_color;
    // The tag's colour keeps the clip's current background alpha rather than its own: an alpha of
    // 0.5 gives 0.5 * 255 + 0.5 = 128.
    float alpha = get_background_alpha() * 255.0f + 0.5f;
    color.a = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    set_background_color(color);
  } else if (state_only) {
    tag->execute_state(this);
  } else {
    tag->execute(this);
  }
}

// Undoes a tag of frame when stepping back: a placement is removed or restored, a removal re-runs
// the latest placement before frame at that depth and id, other non-action tags re-run as state
// only, and action tags are skipped.
void sprite_instance::execute_tag_reverse(execute_tag* tag, int frame) {
  if (!tag) return;
  if (auto* place = dynamic_cast<place_object_2*>(tag)) {
    execute_place_object_reverse(place, frame);
  } else if (auto* remove = dynamic_cast<remove_object_2*>(tag)) {
    execute_tag* previous = find_previous_replace_or_add_tag(frame, remove->m_depth, remove->m_id);
    // The found placement is re-run in full mode, not as state only.
    if (previous) execute_tag_forward(previous, false);
    else log_error("reverse REMOVE can't find previous replace or add tag(%d, %d)\n",
                   remove->m_depth, remove->m_id);
  } else if (!tag->is_action_tag()) {
    execute_tag_forward(tag, true);
  }
}

void sprite_instance::execute_place_object(const place_object_2* tag) {
  static const array<swf_event*> no_handlers;
  switch (tag->m_place_type) {
    case place_object_2::PLACE:
      // A tag of type 4 adds beside whatever occupies the depth; other types replace it.
      add_display_object(tag->m_character_id, tag->m_name, &tag->m_event_handlers, tag->m_depth,
                         tag->m_tag_type != 4, tag->m_color_transform, tag->m_matrix,
                         tag->m_ratio, tag->m_clip_depth);
      break;
    case place_object_2::MOVE:
      move_display_object(tag->m_depth, tag->m_has_cxform, tag->m_color_transform,
                          tag->m_has_matrix, tag->m_matrix, tag->m_ratio, tag->m_clip_depth);
      break;
    case place_object_2::REPLACE:
      replace_display_object(tag->m_character_id, tag->m_name, tag->m_depth, tag->m_has_cxform,
                             tag->m_color_transform, tag->m_has_matrix, tag->m_matrix,
                             tag->m_ratio, tag->m_clip_depth);
      break;
  }
  // Applied after whichever edit, to the character the display list reports at the depth.
  if (tag->m_has_blend_mode)
    if (character* ch = m_display_list.get_character_at_depth(tag->m_depth)) ch->set_blend_mode(tag->m_blend_mode);
}

void sprite_instance::execute_place_object_reverse(const place_object_2* tag, int frame) {
  switch (tag->m_place_type) {
    case place_object_2::PLACE:
      // For type 4 tags only the character with the tag's id is removed; otherwise -1 takes
      // whatever stands first at the depth.
      remove_display_object(tag->m_depth, tag->m_tag_type == 4 ? tag->m_character_id : -1);
      break;
    case place_object_2::MOVE:
      // A move is undone by applying the same tag's transform again.
      execute_place_object(tag);
      break;
    case place_object_2::REPLACE: {
      // Whatever stood at the depth before this frame comes back, whatever
      // its id.
      execute_tag* previous = find_previous_replace_or_add_tag(frame, tag->m_depth, -1);
      if (previous) execute_tag_forward(previous, false);
      else log_error("reverse REPLACE can't find previous replace or add tag(%d, %d)\n",
                     tag->m_depth, tag->m_character_id);
      break;
    }
  }
}

execute_tag* sprite_instance::find_previous_replace_or_add_tag(int frame, int depth, int id) {
  movie_definition_sub* def = m_def.get();
  if (!def) return nullptr;
  // A frame past the end is clamped, so the search starts from the last frame.
  if (frame > def->get_frame_count()) frame = def->get_frame_count();
  // Frames before frame are searched newest first and each frame's tags last to first, so the
  // latest placement wins.
  for (int f = frame - 1; f >= 0; --f) {
    const frame_tags* tags = def->get_playlist(f);
    if (!tags) continue;
    for (int i = tags->size() - 1; i >= 0; --i) {
      uint32_t key = (*tags)[i]->get_depth_id_of_replace_or_add_tag();
      // The key holds the depth in its high 16 bits and the id in its low 16, so depth 3 with id 7
      // reads 0x00030007; all bits set marks a tag that is no placement.
      if (key == uint32_t(-1) || int(key >> 16) != (depth & 0xFFFF)) continue;
      // RemoveObject2 names no id: any placement at the depth will do.
      if (id == -1 || int(key & 0xFFFF) == (id & 0xFFFF)) return (*tags)[i];
    }
  }
  return nullptr;
}

// ---- display list edits ----

character* sprite_instance::create_child(int character_id, const base_string& name, int depth) {
  // A sprite that places itself (directly or through others) would nest
  // without end; such a branch stops here.
  int nesting = 0;
  // Counts this clip and each ancestor: a child of a root clip with no parent counts 1.
  for (character* p = this; p; p = p->get_parent()) ++nesting;
  if (nesting >= MAX_NESTING) {
    log_error("sprite::add_display_object(): clips nested deeper than %d, cid = %d ignored\n",
              MAX_NESTING, character_id);
    return nullptr;
  }
  movie_definition_sub* def = m_def.get();
  character_def* cdef = def ? def->get_character_def(character_id) : nullptr;
  // An unknown id gives null without a log here; callers log it.
  if (!cdef) return nullptr;
  character* ch = create_character_instance(cdef, this, character_id);
  if (ch) ch->set_name(name);
  return ch;
}

void sprite_instance::attach_event_handlers(character* ch, const array<swf_event*>* handlers) {
  if (!handlers) return;
  for (const swf_event* ev : *handlers) {
    if (!ev || !ev->m_buf) continue;
    action_buffer* buf = ev->m_buf.get();
    // One function built from the whole buffer is shared by every event the handler's flags
    // select.
    gc_ptr<as_s_function> fn =
        new as_s_function(get_player(), buf, buf->data(), 0, buf->size(), ch);
    for (int bit = 0; bit < 32; ++bit) {
      if (!(ev->m_flags & (1u << bit))) continue;
      // Each set flag bit maps through clip_event_from_bit to an event carrying the handler's key
      // code; only events with a method name become members.
      event_id id(clip_event_from_bit(bit), ev->m_key_code);
      if (const char* method = id.get_function_name()) ch->set_member(method, as_value(fn.get()));
    }
  }
}

character* sprite_instance::add_display_object(int character_id, const base_string& name,
                                               const array<swf_event*>* event_handlers,
                                               int depth, bool replace_if_depth_is_occupied,
                                               const color_transform& cx, const matrix& mat,
                                               float ratio, int clip_depth) {
  movie_definition_sub* def = m_def.get();
  // Unknown ids are logged and refused before the display list is searched.
  if (!def || !def->get_character_def(character_id)) {
    log_error("sprite::add_display_object(): unknown cid = %d\n", character_id);
    return nullptr;
  }
  // Scans the entries at depth from the first one found, stopping at the first of another depth; a
  // match on both id and name is moved, so re-placing it keeps the same instance.
  for (int i = m_display_list.find_display_index(depth); i < m_display_list.size(); ++i) {
    character* existing = m_display_list.get(i);
    if (existing->get_depth() != depth) break;
    if (existing->get_id() == character_id && existing->get_name() == name) {
      move_display_object(depth, true, cx, true, mat, ratio, clip_depth);
      return existing;
    }
  }
  gc_ptr<character> ch = create_child(character_id, name, depth);
  if (!ch) return nullptr;
  // Handlers become members before insertion, so they exist when frame 0 runs; CONSTRUCT follows
  // insertion and frame 0.
  attach_event_handlers(ch.get(), event_handlers);
  add_display_object(ch.get(), depth, replace_if_depth_is_occupied, cx, mat, ratio, clip_depth);
  ch->on_event(event_id(event_id::CONSTRUCT));
  return ch.get();
}

void sprite_instance::add_display_object(character* ch, int depth,
                                         bool replace_if_depth_is_occupied,
                                         const color_transform& cx, const matrix& mat,
                                         float ratio, int clip_depth) {
  if (!ch) return;
  gc_ptr<character> hold(ch);
  int index = m_display_list.find_display_index(depth);
  // Only the first entry at the depth is removed, and never ch itself; without the flag, ch joins
  // the entries already at the depth.
  if (replace_if_depth_is_occupied) {
    character* old = m_display_list.get(index);
    if (old && old != ch && old->get_depth() == depth) m_display_list.remove_at(index);
  }
  ch->set_depth(depth);
  ch->set_cxform(cx);
  ch->set_matrix(mat);
  ch->set_ratio(ratio);
  ch->set_clip_depth(clip_depth);
  ch->set_parent(this);
  // The index is looked up again because the removal may have shifted entries.
  m_display_list.insert(m_display_list.find_display_index(depth), ch);
  // A new child runs its frame 0 at once.
  ch->execute_frame_tags(0, false);
  root* r = get_root();
  // Children with a key-press event join the root's key-press set; add ignores duplicates.
  if (r && ch->has_keypress_event()) r->get_keypress_listeners().add(ch);
}

void sprite_instance::move_display_object(int depth, bool use_cxform, const color_transform& cx,
                                          bool use_matrix, const matrix& mat, float ratio,
                                          int clip_depth) {
  if (m_display_list.empty()) {
    log_error("error: move_display_object() -- no objects on display list\n");
    return;
  }
  // The entry found is checked against depth, since the lookup can return a neighbour.
  int index = m_display_list.find_display_index(depth);
  character* ch = m_display_list.get(index);
  if (!ch) return;
  if (ch->get_depth() != depth) {
    log_error("error: move_display_object() -- no object at depth %d\n", depth);
    return;
  }
  // Colour and matrix change only when flagged; the ratio is always overwritten.
  if (use_cxform) ch->set_cxform(cx);
  if (use_matrix) ch->set_matrix(mat);
  ch->set_ratio(ratio);
}

void sprite_instance::replace_display_object(int character_id, const base_string& name,
                                             int depth, bool use_cxform,
                                             const color_transform& cx, bool use_matrix,
                                             const matrix& mat, float ratio, int clip_depth) {
  // A new instance is made even when the same id already stands at the depth.
  gc_ptr<character> ch = create_child(character_id, name, depth);
  if (!ch) {
    log_error("sprite::replace_display_object(): unknown cid = %d\n", character_id);
    return;
  }
  replace_display_object(ch.get(), name, depth, use_cxform, cx, use_matrix, mat, ratio,
                         clip_depth);
}

void sprite_instance::replace_display_object(character* ch, const base_string& name, int depth,
                                             bool use_cxform, const color_transform& cx,
                                             bool use_matrix, const matrix& mat, float ratio,
                                             int clip_depth) {
  if (!ch) return;
  gc_ptr<character> hold(ch);
  // An empty name keeps the name given at creation.
  if (!name.empty()) ch->set_name(name);
  int index = m_display_list.find_display_index(depth);
  character* old = m_display_list.get(index);
  color_transform use_cx = cx;
  matrix use_mat = mat;
  // Transforms the tag leaves out are taken from the entry at the found index.
  if (old) {
    if (!use_cxform) use_cx = old->get_cxform();
    if (!use_matrix) use_mat = old->get_matrix();
  }
  // Replacing is forced, so the old entry at the depth leaves the list.
  add_display_object(ch, depth, true, use_cx, use_mat, ratio, clip_depth);
}

void sprite_instance::remove_display_object(int depth, int id) {
  int index = m_display_list.find_display_index(depth);
  character* ch = m_display_list.get(index);
  if (!ch || ch->get_depth() != depth) return;
  // An id of -1 removes the first entry at the depth, whatever its id.
  if (id == -1 || ch->get_id() == id) {
    m_display_list.remove_at(index);
    return;
  }
  // Otherwise the later entries at the same depth are searched for the id.
  for (int i = index + 1; i < m_display_list.size(); ++i) {
    character* other = m_display_list.get(i);
    if (other->get_depth() != depth) break;
    if (other->get_id() == id) {
      m_display_list.remove_at(i);
      return;
    }
  }
  log_error("remove_display_object: no character at depth %d with id %d\n", depth, id);
}

void sprite_instance::remove_display_object(const base_string& name) {
  // Removes only the first clip with this name; nothing happens when none has it.
  for (int i = 0; i < m_display_list.size(); ++i) {
    if (m_display_list.get(i)->get_name() == name) {
      m_display_list.remove_at(i);
      return;
    }
  }
}

void sprite_instance::remove_display_object(character* ch) {
  for (int i = 0; i < m_display_list.size(); ++i) {
    if (m_display_list.get(i) == ch) {
      m_display_list.remove_at(i);
      return;
    }
  }
}

// ---- clone and replace ----

sprite_instance* sprite_instance::clone_display_object(const base_string& name, int depth) {
  character* parent_ch = get_parent();
  // Cloning needs a sprite parent, so a root clip cannot be cloned.
  if (!parent_ch || !parent_ch->is(AS_SPRITE)) {
    log_error("can't clone _root\n");
    return nullptr;
  }
  auto* parent = static_cast<sprite_instance*>(parent_ch);
  // The clone shares this clip's definition and id and takes its place data; copy_to runs only
  // after it is in the parent's list.
  gc_ptr<sprite_instance> clone =
      new sprite_instance(get_player(), m_def.get(), get_root(), parent, get_id());
  clone->set_name(name);
  clone->hold_definition(m_held_def.get());
  // A canvas is copied only when this clip has one.
  if (m_canvas) clone->m_canvas = m_canvas->clone();
  parent->add_display_object(clone.get(), depth, true, m_color_transform, m_matrix, m_ratio,
                             m_clip_depth);
  copy_to(clone.get());
  return clone.get();
}

character* sprite_instance::replace_me(character_def* def) {
  character* parent_ch = get_parent();
  if (!parent_ch || !parent_ch->is(AS_SPRITE)) {
    log_error("character can't replace _root\n");
    return nullptr;
  }
  auto* parent = static_cast<sprite_instance*>(parent_ch);
  // Adding the replacement at this clip's depth removes this clip from its parent, which may drop
  // its last other reference.
  gc_ptr<sprite_instance> hold(this);
  gc_ptr<character> ch = create_character_instance(def, parent, -1);
  if (!ch) return nullptr;
  // The new instance takes over the name, depth, colour, matrix, ratio and clip depth.
  ch->set_name(m_name);
  parent->add_display_object(ch.get(), m_depth, true, m_color_transform, m_matrix, m_ratio,
                             m_clip_depth);
  return ch.get();
}

}  // namespace swf
