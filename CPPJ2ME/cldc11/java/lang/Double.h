// java::lang::Double: decimal text of doubles and their bit patterns (statics
// only). toString writes the integer part, a point and 1 to 17 fraction
// digits, stopping once the remaining fraction is within 1e-7 of zero; it
// gives "NaN", "Infinity" and "-Infinity", and the exact integer digits of
// values beyond the int range. The bit conversions keep NaN payloads.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class Double : public Object {
  public:
    VX_CLASS(Double, Object, "java.lang.Double")

    static JavaPtr<String> toString(double value);
    static int64_t doubleToLongBits(double value);
    static double longBitsToDouble(int64_t bits);
};

}  // namespace java::lang
