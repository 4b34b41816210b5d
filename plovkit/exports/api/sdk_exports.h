#pragma once
// The export header of the build the shared SDK units are compiled for: each build puts its own
// sdk_exports.h on the include path, this one is the SDK's.
#include "plovkit.h"
