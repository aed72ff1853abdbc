// Script name of the video layer.
#pragma once

#include "layers/LayerScript.h"
#include "layers/RenderLayerVideo.h"

PH_SCRIPT_CLASS_DERIVED(RenderLayerVideo, "RenderLayerVideo", RenderLayer)
