// Morph shapes (DefineMorphShape, DefineMorphShape2): a start and an end
// shape with paired styles, interpolated by the instance's ratio.
#pragma once
#include "swf/base/ref_counted.h"
#include "swf/define/shape.h"

namespace swf {

class morph2_character_def : public shape_character_def {
 public:
  morph2_character_def();
  ~morph2_character_def() override;

  void read(swf_stream* in, int tag_type, movie_definition_sub* m);
  const char* kind_name() const override { return "morph"; }

  // The shape at ratio t (0..1), rebuilt when the ratio changes.
  const shape_character_def* get_shape_at(float ratio);

  const shape_character_def* get_start_shape() const { return m_shape1.get(); }
  const shape_character_def* get_end_shape() const { return m_shape2.get(); }

 private:
  void build_interpolated(float ratio);

  gc_ptr<shape_character_def> m_shape1;
  gc_ptr<shape_character_def> m_shape2;
  float m_last_ratio = -1.0f;
};

void morph_loader(swf_stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swf
