/*
 * Converts between floats and their raw bits by copying bytes, which avoids a cast that breaks
 * aliasing rules.
 */
#include "java/lang/Float.h"

#include <cstring>

namespace java::lang {

int32_t Float::floatToIntBits(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float Float::intBitsToFloat(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace java::lang
