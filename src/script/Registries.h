// What the binding registries hold, for listings of the script API
// (playhead --api): global functions and constants in registration order,
// classes by name.
#pragma once

#include "script/Binding.h"

namespace script {

int                registeredFunctionCount();
const char*        registeredFunctionName(int index);
int                registeredClassCount();
const ClassRecord& registeredClass(int index);
int                registeredConstantCount();
const char*        registeredConstantName(int index);
double             registeredConstantValue(int index);

}  // namespace script
