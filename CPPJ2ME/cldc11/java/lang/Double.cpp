#include "java/lang/Double.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "java/lang/Long.h"
#include "java/lang/String.h"

namespace java::lang {

namespace {

// The fraction digits stop once the rest is this close to zero.
constexpr double FRACTION_EPSILON = 1e-7;
constexpr int MAX_FRACTION_DIGITS = 17;

// The integer part of d (truncated toward zero) as text, and the fraction
// left over. Inside the int range this is the int's decimal text, with the
// sign of d (so -0.5 gives "-0"); beyond it the exact digits of the double.
JavaPtr<String> integerPart(double d, double& frac) {
    double whole = std::trunc(d);
    if (whole >= -2147483648.0 && whole <= 2147483647.0) {
        int64_t ip = static_cast<int32_t>(whole);
        frac = std::fabs(d - static_cast<double>(ip));
        // Negated in 64 bits: -2147483648.0 has no 32-bit negation.
        return d < 0 ? JavaPtr<String>(new String("-")) + Long::toString(-ip) : Long::toString(ip);
    }
    frac = std::fabs(d - whole);
    char text[400];
    std::snprintf(text, sizeof(text), "%.0f", whole);
    return JavaPtr<String>(new String(text));
}

}  // namespace

JavaPtr<String> Double::toString(double d) {
    if (std::isnan(d)) {
        return JavaPtr<String>(new String("NaN"));
    }
    if (std::isinf(d)) {
        return JavaPtr<String>(new String(d > 0 ? "Infinity" : "-Infinity"));
    }
    double frac = 0;
    JavaPtr<String> head = integerPart(d, frac);
    unsigned short digits[MAX_FRACTION_DIGITS + 1];
    int32_t k = 0;
    digits[k++] = '.';
    for (int written = 0; written < MAX_FRACTION_DIGITS; ++written) {
        if (written > 0 && frac >= -FRACTION_EPSILON && frac <= FRACTION_EPSILON) {
            break;
        }
        double t = frac * 10;
        int digit = static_cast<int>(t);
        digits[k++] = static_cast<unsigned short>('0' + digit);
        frac = t - digit;
    }
    return head + JavaPtr<String>(new String(digits, k));
}

int64_t Double::doubleToLongBits(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double Double::longBitsToDouble(int64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace java::lang
