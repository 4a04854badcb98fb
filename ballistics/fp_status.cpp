/*
 * Clears and tests the sticky floating-point exception flags that arithmetic raises.
 */
#include "ballistics/fp_status.h"

#include <cfenv>

namespace trajex {

void ClearFpStatus() { std::feclearexcept(FE_ALL_EXCEPT); }

bool FpFaulted() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0; }

}  // namespace trajex
