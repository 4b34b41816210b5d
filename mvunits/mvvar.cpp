/*
 * Defines the shared flags and three square roots declared in mvvar.h.
 */
#include "mvvar.h"

namespace mvvar {

bool koenner = false;
bool logo_visible = true;
bool test_stop = false;
const double w2 = std::sqrt(2.0);
const double w5 = std::sqrt(5.0);
const double wpi = std::sqrt(M_PI);

}  // namespace mvvar
