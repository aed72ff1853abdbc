/*
 * Builds a writable edit-text definition with the given box. It makes an instance with id -1 under
 * the clip's player, names it, and places it with no transform, replacing any occupant of that
 * depth.
 */
#include "swf/display/text_field.h"

#include "swf/display/edit_text_character.h"
#include "swf/display/sprite_instance.h"

namespace swf {

edit_text_character* create_text_field(sprite_instance* parent, const base_string& name, int depth,
                                       const rect& box) {
  if (!parent) return nullptr;
  gc_ptr<edit_text_character_def> def = new edit_text_character_def;
  def->m_rect = box;
  def->m_readonly = false;
  gc_ptr<edit_text_character> field = new edit_text_character(parent->get_player(), def.get(), parent, -1);
  field->set_name(name);
  parent->add_display_object(field.get(), depth, true, color_transform(), matrix(), 0, 0);
  return field.get();
}

}  // namespace swf
