/*
 * Chooses the instance class for a definition in a fixed order: the definition's own
 * `create_character_instance`, then a factory registered for its `kind_name`, then
 * `sprite_instance` for movie definitions, and otherwise `generic_character`. Factories live in a
 * fixed table of 32 (kind, function) pairs searched linearly with `strcmp`. The built-in "button"
 * and "edit_text" factories are registered on the first creation call.
 */
#include "swf/display/instance_factory.h"

#include <cstring>

#include "swf/define/character_def.h"
#include "swf/display/button_character_instance.h"
#include "swf/display/edit_text_character.h"
#include "swf/display/generic_character.h"
#include "swf/display/sprite_instance.h"

namespace swf {

namespace {

struct factory_entry {
  const char* kind;
  instance_factory_fn fn;
};

constexpr int MAX_FACTORIES = 32;
// Only the kind pointers are stored, not copies of the strings, so each kind string must outlive
// the table.
factory_entry s_factories[MAX_FACTORIES];
int s_factory_count = 0;

// Returns null for a definition of another type, so creation falls through to the later choices.
character* make_button(character_def* def, character* parent, int id) {
  auto* button = dynamic_cast<button_character_definition*>(def);
  if (!button) return nullptr;
  return new button_character_instance(parent ? parent->get_player() : nullptr, button, parent, id);
}

character* make_edit_text(character_def* def, character* parent, int id) {
  auto* text = dynamic_cast<edit_text_character_def*>(def);
  if (!text) return nullptr;
  return new edit_text_character(parent ? parent->get_player() : nullptr, text, parent, id);
}

// Runs once per process. Because registering replaces an existing kind, a "button" or "edit_text"
// factory registered before the first creation is overwritten here; one registered later stays.
void register_builtins() {
  static bool done = false;
  if (done) return;
  done = true;
  register_instance_factory("button", make_button);
  register_instance_factory("edit_text", make_edit_text);
}

instance_factory_fn find_factory(const char* kind) {
  if (!kind) return nullptr;
  for (int i = 0; i < s_factory_count; ++i) {
    if (std::strcmp(s_factories[i].kind, kind) == 0) return s_factories[i].fn;
  }
  return nullptr;
}

}  // namespace

void register_instance_factory(const char* kind, instance_factory_fn fn) {
  for (int i = 0; i < s_factory_count; ++i) {
    if (std::strcmp(s_factories[i].kind, kind) == 0) {
      s_factories[i].fn = fn;
      return;
    }
  }
  // Once 32 kinds exist, a new kind is dropped without notice.
  if (s_factory_count < MAX_FACTORIES) s_factories[s_factory_count++] = {kind, fn};
}

character* create_character_instance(character_def* def, character* parent, int id) {
  if (!def) return nullptr;
  register_builtins();
  // A definition's own instance wins even over a registered factory.
  if (character* own = def->create_character_instance(parent, id)) return own;
  if (instance_factory_fn fn = find_factory(def->kind_name())) {
    // A factory that returns null lets the sprite or generic choice follow.
    if (character* ch = fn(def, parent, id)) return ch;
  }
  player* owner = parent ? parent->get_player() : nullptr;
  if (def->is(CLASS_MOVIE_DEFINITION_SUB)) {
    // The root comes from the parent, so a parentless clip gets a null root and a null player.
    return new sprite_instance(owner, static_cast<movie_definition_sub*>(def),
                               parent ? parent->get_root() : nullptr, parent, id);
  }
  return new generic_character(owner, def, parent, id);
}

}  // namespace swf
