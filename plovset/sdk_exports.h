#pragma once
// The export header of the build the shared SDK units are compiled for: the older build's.
#include "plovset.h"
