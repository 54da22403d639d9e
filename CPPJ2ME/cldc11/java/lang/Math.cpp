#include "java/lang/Math.h"

#include <cmath>
#include <limits>

namespace java::lang {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double QUARTER_PI = 0.7853981633974483;
constexpr double THREE_QUARTER_PI = 2.356194490192345;

// Up to this magnitude the reduction adds 2 pi step by step, as the arc
// drawing expects bit for bit; beyond it fmod does the bulk of the work
// (adding 2 pi no longer changes a large enough value, so the steps would not
// end, and would take millions of turns well before that).
constexpr double STEPWISE_LIMIT = 65536.0;

// Newton steps from x / 2 reach the root of any finite double in about 1100
// steps; the limit only guards against a cycle longer than two.
constexpr int MAX_SQRT_STEPS = 4096;

// NaN for infinities, a value of at most STEPWISE_LIMIT for the rest.
bool prepareAngle(double& x) {
    if (std::isinf(x)) {
        x = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    if (std::fabs(x) > STEPWISE_LIMIT) {
        x = std::fmod(x, TWO_PI);
    }
    return true;
}

void reduceToHalfTurn(double& x) {
    while (x > PI) {
        x += -TWO_PI;
    }
    while (x < -PI) {
        x += TWO_PI;
    }
}

}  // namespace

int32_t Math::abs(int32_t x) {
    return x < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x;
}

int64_t Math::abs(int64_t x) {
    return x < 0 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(x)) : x;
}

int32_t Math::max(int32_t a, int32_t b) {
    return a >= b ? a : b;
}

int32_t Math::min(int32_t a, int32_t b) {
    return a <= b ? a : b;
}

double Math::sin(double x) {
    if (!prepareAngle(x)) {
        return x;
    }
    for (;;) {
        reduceToHalfTurn(x);
        if (x > THREE_QUARTER_PI) {
            x = PI - x;
            continue;
        }
        break;
    }
    if (x > QUARTER_PI) {
        return cos(x + -HALF_PI);
    }
    if (x < -THREE_QUARTER_PI) {
        return -sin(x + PI);
    }
    if (x < -QUARTER_PI) {
        return -cos(x + HALF_PI);
    }
    // x - x^3/6 + x^5/120 - x^7/5040, in exactly this order.
    double y = x * x;
    double t = y + (y / -42) * y;
    t = y + (t / -20) * y;
    t = t / -6;
    return x + t * x;
}

double Math::cos(double x) {
    if (!prepareAngle(x)) {
        return x;
    }
    reduceToHalfTurn(x);
    if (x > THREE_QUARTER_PI) {
        return -cos(PI - x);
    }
    if (x > QUARTER_PI) {
        return sin(HALF_PI - x);
    }
    if (x < -THREE_QUARTER_PI) {
        return -cos(x + PI);
    }
    if (x < -QUARTER_PI) {
        return sin(x + HALF_PI);
    }
    // 1 - x^2/2 + x^4/24 - x^6/720, in exactly this order.
    double y = x * x;
    double t = y + (y / -30) * y;
    t = y + (t / -12) * y;
    return 1.0 + t * -0.5;
}

double Math::sqrt(double x) {
    if (x == 0) {
        return x;  // either sign
    }
    if (std::isnan(x) || x < 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::isinf(x)) {
        return x;
    }
    double g = x * 0.5;
    if (g == 0) {
        g = x;  // half the smallest subnormal rounds to 0; x / 0 would run to infinity
    }
    double beforePrevious = std::numeric_limits<double>::quiet_NaN();
    for (int step = 0; step < MAX_SQRT_STEPS; ++step) {
        double next = (g + x / g) * 0.5;
        if (next == g) {
            return next;
        }
        if (next == beforePrevious) {
            // The estimate alternates between two neighbours: take the lower.
            return next < g ? next : g;
        }
        beforePrevious = g;
        g = next;
    }
    return g;
}

double Math::toRadians(double degrees) {
    return degrees * 3.141592653589793 / 180;
}

}  // namespace java::lang
