// Script names of the SWF layer and of the characters of its movies.
//
// swf::character for scripts: a handle on a character of any loaded movie
// that never keeps it alive and never dangles. Once the character is gone
// (removed from its movie, or its movie unloaded) every method does nothing
// and answers the base default.
#pragma once

#include "layers/LayerScript.h"
#include "layers/RenderLayerSWF.h"
#include "script/Binding.h"
#include "swf/base/ref_counted.h"
#include "swf/display/character.h"

struct SwfCharacterHandle {
    swf::weak_ptr<swf::character> character;
};

PH_SCRIPT_CLASS(SwfCharacterHandle, "swf::character")
PH_SCRIPT_CLASS_DERIVED(RenderLayerSWF, "RenderLayerSWF", RenderLayer)

// Pushes a handle on ch, or nil for none.
void pushSwfCharacter(swf::character* ch);
