/*
 * Parses int text through Long::parseLong, so its lenient stop at the first non-digit applies here
 * too.
 */
#include "java/lang/Integer.h"

#include "java/lang/Long.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/String.h"

namespace java::lang {

int32_t Integer::parseInt(const JavaPtr<String>& text, int32_t radix) {
    if (text == nullptr) {
        throw NumberFormatException();
    }
    int64_t v = Long::parseLong(text, radix);
    // The text 2147483648 parses as a 64-bit value but is rejected here.
    if (v < INT32_MIN || v > INT32_MAX) {
        throw NumberFormatException();
    }
    return static_cast<int32_t>(v);
}

int32_t Integer::parseInt(const JavaPtr<String>& text) {
    return parseInt(text, 10);
}

}  // namespace java::lang
