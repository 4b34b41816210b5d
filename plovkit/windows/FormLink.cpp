#include "FormLink.h"

namespace sdkwin {

constinit FormLink formLink{};

}  // namespace sdkwin
