// TextFormat and the TextField constructor. Edit-text instances themselves
// (text, colours, border, ...) answer their members on the display side.
#include "swf/builtins/builtin_util.h"
#include "swf/builtins/classes.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/instance_factory.h"
#include "swf/display/player_front.h"
#include "swf/display/sprite_instance.h"
#include "swf/define/text.h"

namespace swf {

namespace {

using namespace builtins;

class as_textformat : public as_object {
 public:
  explicit as_textformat(player* owner) : as_object(owner) {}
  bool is(int type_id) const override { return type_id == AS_TEXTFORMAT || as_object::is(type_id); }
};

// new TextFormat(font, size, color, bold, italic, underline, url, target,
// align, leftMargin, rightMargin, indent, leading): the arguments present.
void textformat_ctor(const fn_call& fn) {
  static const char* const k_members[] = {"font",   "size",  "color",      "bold",        "italic",
                                          "underline", "url", "target",   "align",       "leftMargin",
                                          "rightMargin", "indent", "leading"};
  gc_ptr<as_textformat> format = new as_textformat(fn.get_player());
  for (int i = 0; i < fn.nargs && i < int(sizeof k_members / sizeof k_members[0]); ++i) {
    format->set_member(base_stringi(k_members[i]), arg(fn, i));
  }
  fn.result->set_as_object(format.get());
}

// new TextField(): an edit-text instance of a new empty definition, on no
// display list.
void textfield_ctor(const fn_call& fn) {
  gc_ptr<edit_text_character_def> def = new edit_text_character_def;
  def->m_color = rgba(0, 0, 0, 255);
  character* parent = get_root_movie(fn.get_player());
  gc_ptr<character> text = create_character_instance(def.get(), parent, -1);
  if (text) fn.result->set_as_object(text.get());
}

}  // namespace

void install_text_classes(player* p) {
  as_object* global = p ? p->get_global() : nullptr;
  add_builtin_function(p, global, "TextField", textfield_ctor);
  add_builtin_function(p, global, "TextFormat", textformat_ctor);
}

}  // namespace swf
