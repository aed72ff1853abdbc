// A character that shows a shape, morph, bitmap or static-text definition.
#pragma once
#include "swf/define/character_def.h"
#include "swf/display/character.h"

namespace swf {

class generic_character : public character {
 public:
  generic_character(player* owner, character_def* def, character* parent, int id);

  character* get_topmost_mouse_entity(float x, float y) override;
  void display() override;
  rect get_bound() const override;
  bool get_triangles_in_pixels(array<point>* points) override;
  character_def* get_character_def() const override { return m_def.get(); }

 private:
  gc_ptr<character_def> m_def;
};

}  // namespace swf
