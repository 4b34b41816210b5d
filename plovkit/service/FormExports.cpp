#include "FormExports.h"

namespace sdkform {

constinit FormExports formExports{};

}  // namespace sdkform
