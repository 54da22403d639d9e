// java::lang::Integer: parsing of int text (statics only). parseInt is parseLong
// with a range check: NumberFormatException for a null text or a value outside
// the int range. Pure functions: any thread.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class Integer : public Object {
  public:
    VX_CLASS(Integer, Object, "java.lang.Integer")

    static int32_t parseInt(const JavaPtr<String>& text, int32_t radix);
    static int32_t parseInt(const JavaPtr<String>& text);
};

}  // namespace java::lang
