// Fuzzes number parsing and printing: parseInt / parseLong of arbitrary text
// in any radix (results must agree with each other and round-trip through
// Long::toString), and Double::toString, sqrt, sin and cos of arbitrary
// 64-bit patterns (each must end; the fuzzer's timeout catches a loop).
// Input: byte 0 the radix, bytes 1-8 a double's bits, the rest the text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "JArray.h"
#include "java/lang/Double.h"
#include "java/lang/Integer.h"
#include "java/lang/Long.h"
#include "java/lang/Math.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/String.h"

using java::lang::String;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void fuzzParsing(const uint8_t* data, size_t size, int32_t radix) {
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(static_cast<int32_t>(size)));
    if (size > 0) {
        std::memcpy(bytes->data, data, size);
    }
    JavaPtr<String> text(new String(bytes));
    bool longThrew = false;
    int64_t asLong = 0;
    try {
        asLong = java::lang::Long::parseLong(text, radix);
    } catch (java::lang::NumberFormatException&) {
        longThrew = true;
    }
    bool intThrew = false;
    int32_t asInt = 0;
    try {
        asInt = java::lang::Integer::parseInt(text, radix);
    } catch (java::lang::NumberFormatException&) {
        intThrew = true;
    }
    if (longThrew) {
        check(intThrew);
        return;
    }
    check(intThrew == (asLong < INT32_MIN || asLong > INT32_MAX));
    check(intThrew || asInt == asLong);
    int32_t usedRadix = radix < 2 || radix > 36 ? 10 : radix;
    JavaPtr<String> printed = java::lang::Long::toString(asLong, usedRadix);
    check(java::lang::Long::parseLong(printed, usedRadix) == asLong);
}

void fuzzDouble(double d) {
    JavaPtr<String> printed = java::lang::Double::toString(d);
    check(printed->length() > 0 && printed->length() < 400);
    double root = java::lang::Math::sqrt(d);
    check(std::isnan(d) || d < 0 ? std::isnan(root) : !std::isnan(root));
    double s = java::lang::Math::sin(d);
    double c = java::lang::Math::cos(d);
    check(std::isfinite(d) ? std::fabs(s) <= 1.0001 && std::fabs(c) <= 1.0001
                           : std::isnan(s) && std::isnan(c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) {
        return 0;
    }
    int32_t radix = static_cast<int8_t>(data[0]);
    double d;
    std::memcpy(&d, data + 1, sizeof(d));
    fuzzDouble(d);
    fuzzParsing(data + 9, size - 9, radix);
    return 0;
}
