// java::lang::Long: the boxed 64-bit integer and the runtime's integer text.
// parseLong reads digits in radix 2 to 36 leniently (it stops at the first
// character that is not a digit and answers the value so far; the empty text
// is 0) but throws NumberFormatException for a null text, a leading backslash
// or a magnitude beyond 64 bits. toString writes the exact digits of every
// value. Pure functions: any thread.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class Long : public Object {
  public:
    Long() noexcept = default;
    ~Long() override;

    VX_CLASS(Long, Object, "java.lang.Long")

    Long* VELMinvokeconstructor(int64_t v) {
        value = v;
        return this;
    }

    // True for a Long of the same value.
    bool equals(const JavaPtr<Object>& other) override;
    // The low 32 bits of value.
    int32_t hashCode() override;
    JavaPtr<String> toString() override;

    // The value of text in radix (a radix outside 2 to 36 reads as 10).
    static int64_t parseLong(const JavaPtr<String>& text, int32_t radix);
    // Minus sign and digits (lower-case letters above 9), no leading zeros.
    static JavaPtr<String> toString(int64_t v, int32_t radix);
    static JavaPtr<String> toString(int64_t v);

    int64_t value = 0;
};

}  // namespace java::lang
