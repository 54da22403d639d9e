// java::lang::Float: bit patterns of floats (statics only); NaN payloads kept.
#pragma once

#include <cstdint>

#include "java/lang/Object.h"

namespace java::lang {

class Float : public Object {
  public:
    VX_CLASS(Float, Object, "java.lang.Float")

    static int32_t floatToIntBits(float value);
    static float intBitsToFloat(int32_t bits);
};

}  // namespace java::lang
