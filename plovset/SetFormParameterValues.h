#pragma once
// The older build's write exports take the host's parameter values with the call: they go into
// the main form's controls before the write handler runs.

#include <cstdint>

namespace Globalvariables {

// Values 6..38 of a parameter value array (at least 39 singles) into the main form's fields;
// nothing without the main form or without values. The count is not consulted.
void SetFormParameterValues(const float* values, int32_t count);

}  // namespace Globalvariables
