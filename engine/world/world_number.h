// Conversions of the scene language's single-precision values to integers. Values are truncated
// toward zero; values beyond the integer's range saturate and NaN reads as 0, so that no
// conversion is undefined whatever a file holds.
#pragma once

#include <cmath>
#include <cstdint>

namespace vk::engine {

inline int64_t TruncateToI64(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233715e18f) return INT64_MAX;
  if (v <= -9.2233715e18f) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Truncated and read as a 32-bit two's-complement pattern (negative values wrap).
inline uint32_t TruncateToU32(float v) { return static_cast<uint32_t>(static_cast<uint64_t>(TruncateToI64(v))); }

// Truncated and clamped into [lo, hi].
inline int64_t TruncateClamped(float v, int64_t lo, int64_t hi) {
  int64_t i = TruncateToI64(v);
  return i < lo ? lo : (i > hi ? hi : i);
}

}  // namespace vk::engine
