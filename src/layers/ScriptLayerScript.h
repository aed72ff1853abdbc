// Script names of the script layer and its elements.
#pragma once

#include "layers/RenderLayerScript.h"
#include "layers/SwfLayerScript.h"

PH_SCRIPT_CLASS_DERIVED(RenderLayerScript, "RenderLayerScript", RenderLayerSWF)
PH_SCRIPT_CLASS(RenderLayerScript::Element, "RenderLayerScriptElement")
