#include "java/lang/String.h"

#include <cstdlib>
#include <cstring>

#include "java/lang/IndexOutOfBoundsException.h"

namespace java::lang {

namespace {

unsigned short* allocateUnits(int32_t count) {
    auto* buffer = static_cast<unsigned short*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(unsigned short)));
    return buffer;
}

}  // namespace

String::String() : units(allocateUnits(0)), count(0) {}

String::String(const char* text) : isLiteral(true) {
    int32_t n = text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
    units = allocateUnits(n);
    count = n;
    for (int32_t i = 0; i < n; ++i) {
        units[i] = static_cast<unsigned char>(text[i]);
    }
}

String::String(const unsigned short* source, int32_t n) {
    if (n < 0 || source == nullptr) {
        n = 0;
    }
    units = allocateUnits(n);
    count = n;
    if (n > 0) {
        std::memcpy(units, source, sizeof(unsigned short) * static_cast<size_t>(n));
    }
}

String::String(unsigned short unit) : units(allocateUnits(1)), count(1) {
    units[0] = unit;
}

String::String(const JavaPtr<String>& other) {
    if (other == nullptr) {
        static const unsigned short nullText[] = {'n', 'u', 'l', 'l'};
        units = allocateUnits(4);
        count = 4;
        std::memcpy(units, nullText, sizeof(nullText));
        return;
    }
    if (other->units == nullptr) {
        count = other->count;
        return;
    }
    count = other->count;
    units = allocateUnits(count);
    std::memcpy(units, other->units, sizeof(unsigned short) * static_cast<size_t>(count));
}

String::~String() {
    std::free(cstring.load(std::memory_order_relaxed));
    std::free(units);
}

bool String::equals(const JavaPtr<Object>& other) {
    return equals(JavaPtr<String>(other));
}

bool String::equals(const JavaPtr<String>& other) {
    return other != nullptr && sameUnits(*other);
}

bool String::sameUnits(const String& other) const {
    int32_t n = length();
    return other.length() == n &&
           (n == 0 ||
            std::memcmp(units, other.units, sizeof(unsigned short) * static_cast<size_t>(n)) == 0);
}

int32_t String::hashCode() {
    uint32_t h = 0;
    for (int32_t i = 0; i < length(); ++i) {
        h = 31u * h + units[i];
    }
    return static_cast<int32_t>(h);
}

JavaPtr<String> String::toString() {
    return JavaPtr<String>(this);
}

unsigned short String::charAt(int32_t index) const {
    if (units == nullptr) {
        return 0;
    }
    if (index < 0 || index >= count) {
        throw IndexOutOfBoundsException();
    }
    return units[index];
}

bool String::operator==(const JavaPtr<String>& other) const {
    return other != nullptr && isLiteral && other->isLiteral && sameUnits(*other);
}

JavaPtr<String> String::operator+(const JavaPtr<Object>& other) const {
    JavaPtr<String> right =
        other == nullptr ? JavaPtr<String>(new String("null")) : other->toString();
    int32_t leftLength = length();
    int32_t rightLength = right == nullptr ? 0 : right->length();
    unsigned short* joined = allocateUnits(leftLength + rightLength);
    if (leftLength > 0) {
        std::memcpy(joined, units, sizeof(unsigned short) * static_cast<size_t>(leftLength));
    }
    if (rightLength > 0) {
        std::memcpy(joined + leftLength, right->units,
                    sizeof(unsigned short) * static_cast<size_t>(rightLength));
    }
    return adopt(joined, leftLength + rightLength);
}

const char* String::val() const {
    char* copy = cstring.load(std::memory_order_acquire);
    if (copy != nullptr || units == nullptr) {
        return copy;
    }
    int32_t n = count;
    char* made = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    for (int32_t i = 0; i < n; ++i) {
        made[i] = static_cast<char>(units[i] & 0xFF);
    }
    made[n] = '\0';
    char* expected = nullptr;
    if (cstring.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        return made;
    }
    // Another thread published its copy first; keep that one.
    std::free(made);
    return expected;
}

JavaPtr<String> String::adopt(unsigned short* buffer, int32_t n) {
    auto* result = new String(static_cast<const unsigned short*>(nullptr), 0);
    std::free(result->units);
    result->units = buffer;
    result->count = n;
    return JavaPtr<String>(result);
}

}  // namespace java::lang

JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left,
                                      const JavaPtr<java::lang::String>& right) {
    JavaPtr<java::lang::String> base =
        left == nullptr ? JavaPtr<java::lang::String>(new java::lang::String("null")) : left;
    return *base + JavaPtr<java::lang::Object>(right);
}

bool operator==(const JavaPtr<java::lang::String>& left, const JavaPtr<java::lang::String>& right) {
    if (left.smart == nullptr) {
        return right.smart == nullptr;
    }
    return *left == right;
}
