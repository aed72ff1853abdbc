// Script names of the layer classes. Layer kinds that scripts see derive
// their script class from RenderLayer:
//     PH_SCRIPT_CLASS_DERIVED(RenderLayerSWF, "RenderLayerSWF", RenderLayer)
// (RenderLayer must be the first base of such a class, so that a handle's
// address is also the RenderLayer's address.)
#pragma once

#include "layers/LayerManager.h"
#include "layers/RenderLayer.h"
#include "script/Binding.h"

PH_SCRIPT_CLASS(RenderLayer, "RenderLayer")
PH_SCRIPT_CLASS(LayerManager, "LayerManager")
