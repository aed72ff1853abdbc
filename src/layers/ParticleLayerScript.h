// Script name of the particle layer.
#pragma once

#include "layers/LayerScript.h"
#include "layers/RenderLayerParticles.h"

PH_SCRIPT_CLASS_DERIVED(RenderLayerParticles, "RenderLayerParticles", RenderLayer)
