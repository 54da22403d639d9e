// java::lang::Math: integer helpers and the runtime's own double sine, cosine
// and square root (statics only). sin and cos reduce by steps of 2 pi and fold
// into [-pi/4, pi/4] before a Taylor polynomial evaluated in a fixed order:
// arc pixels depend on these exact values. Arguments beyond 65536 in magnitude
// are reduced with fmod first; infinities give NaN. sqrt is Newton's iteration
// from x / 2; negative and NaN arguments give NaN, +infinity gives itself.
#pragma once

#include <concepts>
#include <cstdint>

#include "java/lang/Object.h"

namespace java::lang {

class Math : public Object {
  public:
    VX_CLASS(Math, Object, "java.lang.Math")

    static constexpr double PI = 3.141592653589793;

    // The smallest value stays itself.
    static int32_t abs(int32_t x);
    static int64_t abs(int64_t x);
    template <class L>
    requires std::same_as<L, long long> &&(!std::same_as<long long, int64_t>)static int64_t
        abs(L x) {
        return abs(static_cast<int64_t>(x));
    }
    static int32_t max(int32_t a, int32_t b);
    static int32_t min(int32_t a, int32_t b);
    static double sin(double x);
    static double cos(double x);
    static double sqrt(double x);
    // x * pi / 180, in that order.
    static double toRadians(double degrees);
};

}  // namespace java::lang
