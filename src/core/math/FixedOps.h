// Small helpers of the fixed-point classes: the two product widths and Java's
// abs. A wide product is formed in 64 bits before the shift by FIX and then
// truncated to 32 bits; a narrow product wraps at 32 bits first. Shifts are
// arithmetic (toward minus infinity), as the replays expect.
#pragma once

#include <cstdint>

#include "core/math/FM.h"

namespace core::math::ops {

// 64-bit product of two ints.
constexpr int64_t mul64(int32_t a, int32_t b) {
    return static_cast<int64_t>(a) * b;
}
// (a x b) >> FIX in 64 bits, truncated to an int.
constexpr int32_t mulWide(int32_t a, int32_t b) {
    return static_cast<int32_t>(mul64(a, b) >> FM::FIX);
}
// 32-bit wrapping product.
constexpr int32_t mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// (a x b) >> FIX with a 32-bit wrapping product.
constexpr int32_t mulNarrow(int32_t a, int32_t b) {
    return mul32(a, b) >> FM::FIX;
}
// Java's Math.abs: the smallest int stays negative.
constexpr int32_t jabs(int32_t v) {
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}
// A 64-bit value truncated to its low 32 bits.
constexpr int32_t low32(int64_t v) {
    return static_cast<int32_t>(v);
}

}  // namespace core::math::ops
