// Fuzzes the string constructors from byte and character arrays with any
// offset and count, and the literal constructor with arbitrary text: nothing
// may read outside the array, and the result must be the clamped part.
// Input: bytes 0-3 the offset, 4-7 the count (little-endian), the rest the
// array contents.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "JArray.h"
#include "java/lang/String.h"

using java::lang::String;

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

int32_t readInt(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

// The units the clamping rule promises, or -1 for "no unit buffer".
int32_t expectedLength(int32_t arrayLength, int32_t offset, int32_t count) {
    if (offset > arrayLength) {
        return -1;
    }
    if (offset < 0 || count < 0) {
        return 0;
    }
    return count < arrayLength - offset ? count : arrayLength - offset;
}

void checkPart(const JavaPtr<String>& s, int32_t expected, int32_t offset,
               unsigned short (*unitAt)(int32_t, const void*), const void* array) {
    if (expected < 0) {
        check(s->units == nullptr && s->length() == 0 && s->val() == nullptr);
        return;
    }
    check(s->units != nullptr && s->length() == expected);
    for (int32_t i = 0; i < expected; ++i) {
        check(s->charAt(i) == unitAt(offset + i, array));
    }
    check(s->val() != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return 0;
    }
    int32_t offset = readInt(data);
    int32_t count = readInt(data + 4);
    const uint8_t* body = data + 8;
    int32_t n = static_cast<int32_t>(size - 8);

    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(n));
    if (n > 0) {
        std::memcpy(bytes->data, body, static_cast<size_t>(n));
    }
    JavaPtr<String> fromBytes(new String(bytes, offset, count));
    checkPart(
        fromBytes, expectedLength(n, offset, count), offset,
        [](int32_t i, const void* a) {
            return static_cast<unsigned short>(static_cast<unsigned char>(
                (**static_cast<const JavaPtr<JArray<signed char>>*>(a))[i]));
        },
        &bytes);

    JavaPtr<JArray<unsigned short>> chars(new JArray<unsigned short>(n / 2));
    for (int32_t i = 0; i < n / 2; ++i) {
        (*chars)[i] = static_cast<unsigned short>(body[2 * i] | body[2 * i + 1] << 8);
    }
    JavaPtr<String> fromChars(new String(chars, offset, count));
    checkPart(
        fromChars, expectedLength(n / 2, offset, count), offset,
        [](int32_t i, const void* a) {
            return (**static_cast<const JavaPtr<JArray<unsigned short>>*>(a))[i];
        },
        &chars);

    // The literal constructor over the same bytes as C text (up to a zero).
    std::string textBytes(reinterpret_cast<const char*>(body), static_cast<size_t>(n));
    JavaPtr<String> literal(new String(textBytes.c_str()));
    check(literal->length() <= static_cast<int32_t>(std::strlen(textBytes.c_str())));
    literal->val();
    return 0;
}
