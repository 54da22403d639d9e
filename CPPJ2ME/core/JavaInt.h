// Java integer semantics for C++ code that must compute bit for bit what Java
// computes: masked shift counts, unsigned right shift, and division and
// remainder that give Java's result for MIN_VALUE / -1 instead of trapping.
// Signed overflow itself wraps because every target builds with -fwrapv.
// Division by zero is the caller's to avoid (guard divisors read from data).
#pragma once

#include <cassert>
#include <cstdint>

namespace jv {

// int << n, n masked to 5 bits.
constexpr int32_t shl(int32_t v, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << (n & 31));
}
// int >> n (arithmetic), n masked to 5 bits.
constexpr int32_t shr(int32_t v, int32_t n) {
    return v >> (n & 31);
}
// int >>> n (logical), n masked to 5 bits.
constexpr int32_t ushr(int32_t v, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) >> (n & 31));
}

// long << n, n masked to 6 bits.
constexpr int64_t shl(int64_t v, int32_t n) {
    return static_cast<int64_t>(static_cast<uint64_t>(v) << (n & 63));
}
// long >> n (arithmetic), n masked to 6 bits.
constexpr int64_t shr(int64_t v, int32_t n) {
    return v >> (n & 63);
}
// long >>> n (logical), n masked to 6 bits.
constexpr int64_t ushr(int64_t v, int32_t n) {
    return static_cast<int64_t>(static_cast<uint64_t>(v) >> (n & 63));
}

// int / int truncating toward zero; MIN_VALUE / -1 is MIN_VALUE.
constexpr int32_t div(int32_t a, int32_t b) {
    assert(b != 0);
    return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
}
// int % int with the sign of the dividend; MIN_VALUE % -1 is 0.
constexpr int32_t rem(int32_t a, int32_t b) {
    assert(b != 0);
    return b == -1 ? 0 : a % b;
}
// long / long truncating toward zero; MIN_VALUE / -1 is MIN_VALUE.
constexpr int64_t div(int64_t a, int64_t b) {
    assert(b != 0);
    return b == -1 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(a)) : a / b;
}
// long % long with the sign of the dividend; MIN_VALUE % -1 is 0.
constexpr int64_t rem(int64_t a, int64_t b) {
    assert(b != 0);
    return b == -1 ? 0 : a % b;
}

// (int) of a double, as Java converts it: toward zero, saturated at the int
// range, NaN giving 0 (a plain C++ cast is undefined for those values).
constexpr int32_t d2i(double v) {
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

}  // namespace jv
