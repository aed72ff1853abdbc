// Makes the display-list instance for a character definition.
//
// The loading side describes definitions; the instances live here, so the
// choice of instance class is made here too: a definition may make its own
// (character_def::create_character_instance), otherwise a factory
// registered for the definition's kind name is used; sprite and movie
// definitions become clips, everything else a generic character.
#pragma once

namespace swf {

class character;
class character_def;

using instance_factory_fn = character* (*)(character_def* def, character* parent, int id);

// Registers (or replaces) the factory for definitions whose kind_name() is
// kind. The built-in kinds are registered on first use.
void register_instance_factory(const char* kind, instance_factory_fn fn);

// A new instance with a reference count of 0, or null without a definition.
character* create_character_instance(character_def* def, character* parent, int id);

}  // namespace swf
