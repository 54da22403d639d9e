/*
 * Converts 64-bit integers to and from text. Both directions work on an unsigned magnitude and
 * handle the sign apart, because the most negative value has no positive counterpart in int64_t.
 */
#include "java/lang/Long.h"

#include <cstdlib>

#include "java/lang/Character.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/String.h"

namespace java::lang {

// Stops the build if the class id ever changes.
static_assert(static_cast<uint32_t>(Long::getClassTypeID()) == 0x17c521d0u);

namespace {

int32_t usableRadix(int32_t radix) {
    return radix < 2 || radix > 36 ? 10 : radix;
}

// The value of an upper-case digit or letter, or -1.
int32_t digitValue(unsigned short c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

Long::~Long() = default;

bool Long::equals(const JavaPtr<Object>& other) {
    JavaPtr<Long> boxed(other);
    return boxed != nullptr && boxed->value == value;
}

int32_t Long::hashCode() {
    return static_cast<int32_t>(value);
}

JavaPtr<String> Long::toString() {
    return toString(value, 10);
}

int64_t Long::parseLong(const JavaPtr<String>& text, int32_t radix) {
    if (text == nullptr) {
        throw NumberFormatException();
    }
    radix = usableRadix(radix);
    // The magnitude is gathered unsigned so that the most negative value, whose
    // magnitude is one past the largest positive one, is still exact.
    uint64_t magnitude = 0;
    bool negative = false;
    int32_t n = text->length();
    for (int32_t i = 0; i < n; ++i) {
        // Upper-casing first lets digitValue know one letter case only: 'f' becomes 'F', then 15.
        unsigned short c = Character::toUpperCase(text->charAt(i));
        if (i == 0 && c == '\\') {
            throw NumberFormatException();
        }
        // A lone "-" yields 0. A plus sign has no such case: it is no digit, so "+5" stops at once
        // and yields 0.
        if (i == 0 && c == '-') {
            negative = true;
            continue;
        }
        int32_t digit = digitValue(c);
        if (digit < 0 || digit >= radix) {
            break;
        }
        const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
        // Tested before multiplying, since the product itself could wrap. In radix 10 with
        // 922337203685477580 gathered, a further 7 fits, while an 8 fits only after a minus sign.
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(radix)) {
            throw NumberFormatException();  // beyond 64 bits
        }
        magnitude = magnitude * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    }
    // Negated while unsigned, where 2^63 maps to itself and the cast gives the most negative
    // value.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

JavaPtr<String> Long::toString(int64_t v, int32_t radix) {
    radix = usableRadix(radix);
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // 64 binary digits and a sign at most.
    unsigned short digits[65];
    int32_t at = 65;
    // Digits come lowest first, so the buffer fills from its end: 255 in radix 16 puts 'f' at 64
    // and 63, leaving at = 63 and a length of 2. Testing after the body lets 0 still write one
    // digit.
    do {
        int32_t d = static_cast<int32_t>(magnitude % static_cast<uint64_t>(radix));
        digits[--at] = static_cast<unsigned short>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<uint64_t>(radix);
    } while (magnitude != 0);
    if (v < 0) {
        digits[--at] = '-';
    }
    JavaPtr<JArray<unsigned short>> chars(new JArray<unsigned short>(65 - at));
    for (int32_t i = 0; i < chars->length; ++i) {
        (*chars)[i] = digits[at + i];
    }
    return JavaPtr<String>(new String(chars));
}

JavaPtr<String> Long::toString(int64_t v) {
    return toString(v, 10);
}

}  // namespace java::lang
