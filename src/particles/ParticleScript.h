// Script name of the particle manager.
#pragma once

#include "particles/fxManager.h"
#include "script/Binding.h"

PH_SCRIPT_CLASS(particle::fxManager, "particle_fxManager")
