/*
 * Turns raw draws into an even choice below n.
 */
#include "data/random_source.h"

int DrawBelow(RandomSource& random, int n) {
  constexpr int kRange = 32768;
  if (n <= 1) {
    return 0;
  }
  if (n > kRange) {
    n = kRange;
  }
  // For n = 10 the limit is 32760, so the 8 draws above it are repeated.
  const int limit = kRange - kRange % n;
  for (;;) {
    const int r = random.Next() & (kRange - 1);
    if (r < limit) {
      return r % n;
    }
  }
}
