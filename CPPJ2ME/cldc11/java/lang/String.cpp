/*
 * Keeps text as a counted buffer of 16-bit units and builds, compares, searches, converts and
 * joins such strings. Constructors copy their source, while results assembled in a fresh buffer go
 * through adopt, which takes the buffer over. A string may also have no buffer at all, a state
 * that charAt and val treat differently from an empty buffer. The member concatenations turn their
 * operand into an Object and meet in one operator that calls append_strings. The byte copy made by
 * val is cached for the life of the string, and the destructor frees it together with the units.
 */
#include "java/lang/String.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "java/lang/Character.h"
#include "java/lang/Double.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "java/lang/Long.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/UnitBuffer.h"

namespace java::lang {

// Stops the build if the type id of String ever differs from this constant.
static_assert(static_cast<uint32_t>(String::getClassTypeID()) == 0x473e3665u);

namespace {

constexpr unsigned short NULL_TEXT[] = {'n', 'u', 'l', 'l'};

void copyUnits(unsigned short* to, const unsigned short* from, int32_t n) {
    if (n > 0) {
        std::memcpy(to, from, sizeof(unsigned short) * static_cast<size_t>(n));
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;  // any other byte counts as the digit 0
}

// Clamps a requested part of an array of arrayLength elements. Answers false
// when the part starts past the end (no unit buffer); otherwise n is the count
// to copy, 0 for a negative offset or count.
bool clampPart(int32_t arrayLength, int32_t offset, int32_t requested, int32_t& n) {
    if (offset > arrayLength) {
        return false;
    }
    if (offset < 0 || requested < 0) {
        n = 0;
        return true;
    }
    // Offset 8 of 10 elements with 5 requested leaves 2 available, so n is 2; offset 10 gives n 0
    // and still answers true. Comparing with the remainder avoids the sum offset + requested,
    // which could overflow.
    int32_t available = arrayLength - offset;
    n = requested < available ? requested : available;
    return true;
}

// A new string with a mapping applied to every unit, last to first.
template <class Map>
JavaPtr<String> mapped(String& s, Map map) {
    // An empty string has nothing to map and comes back as the same object; a longer one gives a
    // new string even when no unit changes.
    if (s.length() == 0) {
        return JavaPtr<String>(&s);
    }
    int32_t n = s.length();
    unsigned short* copy = allocateUnits(n);
    for (int32_t i = n - 1; i >= 0; --i) {
        copy[i] = map(s.units[i]);
    }
    return String::adopt(copy, n);
}

}  // namespace

// Overwrites units without freeing it, so call it only on a string that has no buffer yet, as the
// constructors do.
void String::allocate(int32_t n) {
    units = allocateUnits(n);
    count = n;
}

String::String() {
    allocate(0);
}

String::String(const char* text) : isLiteral(true) {
    int32_t n = text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
    allocate(n);
    int32_t produced = 0;
    int32_t i = 0;
    while (i < n) {
        // An escape takes six bytes, and i < n - 5 holds just when text[i + 5] is still inside the
        // text. A shorter tail is kept as plain characters.
        if (i < n - 5 && text[i] == '\\' && text[i + 1] == 'u') {
            int value = 0;
            for (int d = 2; d < 6; ++d) {
                value = value * 16 + hexDigit(text[i + d]);
            }
            units[produced++] = static_cast<unsigned short>(value);
            i += 6;
        } else {
            // The cast keeps bytes from 0x80 up in the range 128 to 255; a signed char would be
            // sign-extended into a unit such as 0xFF80.
            units[produced++] = static_cast<unsigned char>(text[i]);
            i += 1;
        }
    }
    // Without escapes produced equals n, so this relies on allocateUnits reserving room for one
    // unit beyond the n requested.
    units[produced] = 0;
    count = produced;
}

// A null source or a negative count gives an empty string with a buffer of its own; adopt uses
// this to obtain a blank object.
String::String(const unsigned short* source, int32_t n) {
    if (n < 0 || source == nullptr) {
        n = 0;
    }
    allocate(n);
    copyUnits(units, source, n);
}

String::String(unsigned short unit) {
    allocate(1);
    units[0] = unit;
}

String::String(int32_t value) {
    JavaPtr<String> text = Long::toString(value);
    allocate(text->count);
    copyUnits(units, text->units, count);
}

String::String(const JavaPtr<String>& other) {
    if (other == nullptr) {
        allocate(4);
        copyUnits(units, NULL_TEXT, 4);
        return;
    }
    // A source without a buffer gives another string without one, so charAt answers 0 for the copy
    // as it does for the source.
    if (other->units == nullptr) {
        count = other->count;
        return;
    }
    allocate(other->count);
    copyUnits(units, other->units, count);
}

String::String(const JavaPtr<JArray<signed char>>& bytes) {
    if (bytes == nullptr) {
        throw NullPointerException();
    }
    decodeStringFromByteArray(bytes, 0, bytes->length);
}

String::String(const JavaPtr<JArray<signed char>>& bytes, int32_t offset, int32_t n) {
    if (bytes == nullptr) {
        throw NullPointerException();
    }
    decodeStringFromByteArray(bytes, offset, n);
}

void String::decodeStringFromByteArray(const JavaPtr<JArray<signed char>>& bytes, int32_t offset,
                                       int32_t requested) {
    int32_t n = 0;
    if (!clampPart(bytes->length, offset, requested, n)) {
        return;  // no unit buffer, length 0
    }
    allocate(n);
    for (int32_t i = 0; i < n; ++i) {
        // Each byte becomes the unit of the same unsigned value, with no multi-byte decoding: the
        // signed byte -1 gives 255.
        units[i] = static_cast<unsigned char>((*bytes)[offset + i]);
    }
}

String::String(const JavaPtr<JArray<unsigned short>>& chars) {
    if (chars == nullptr) {
        throw NullPointerException();
    }
    if (chars->data == nullptr) {
        return;  // no unit buffer
    }
    allocate(chars->length);
    copyUnits(units, chars->data, count);
}

String::String(const JavaPtr<JArray<unsigned short>>& chars, int32_t offset, int32_t requested) {
    if (chars == nullptr) {
        throw NullPointerException();
    }
    int32_t n = 0;
    if (!clampPart(chars->length, offset, requested, n)) {
        return;
    }
    allocate(n);
    // When n is 0 the offset may be negative, and chars->data + offset would then point outside
    // the array.
    if (n > 0) {
        copyUnits(units, chars->data + offset, n);
    }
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

// Lengths are compared first, so memcmp stays within both buffers; the test for 0 keeps it from
// being called with a missing buffer.
bool String::sameUnits(const String& other) const {
    int32_t n = length();
    return other.length() == n &&
           (n == 0 ||
            std::memcmp(units, other.units, sizeof(unsigned short) * static_cast<size_t>(n)) == 0);
}

bool String::equalsIgnoreCase(const JavaPtr<String>& other) const {
    if (other == nullptr || other->length() != length()) {
        return false;
    }
    for (int32_t i = 0; i < length(); ++i) {
        unsigned short a = units[i];
        unsigned short b = other->units[i];
        // A pair of units fails only when both its uppercase and its lowercase forms differ, so
        // agreement in either case is enough.
        if (a != b && Character::toUpperCase(a) != Character::toUpperCase(b) &&
            Character::toLowerCase(a) != Character::toLowerCase(b)) {
            return false;
        }
    }
    return true;
}

// Computes h = 31 * h + unit from the first unit on; "ab" gives 31 * 97 + 98 = 3105. The
// arithmetic is unsigned because overflow must wrap, which signed overflow does not guarantee.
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
    // This test comes before the range check, so a string without a buffer answers 0 for every
    // index, while an empty buffer makes every index throw.
    if (units == nullptr) {
        return 0;
    }
    if (index < 0 || index >= count) {
        throw IndexOutOfBoundsException();
    }
    return units[index];
}

// Equal text is not enough here: both strings must also carry isLiteral, which the constructor
// from a C string sets. Use equals to compare text alone.
bool String::operator==(const JavaPtr<String>& other) const {
    return other != nullptr && isLiteral && other->isLiteral && sameUnits(*other);
}

bool String::endsWith(const JavaPtr<String>& suffix) const {
    if (suffix == nullptr) {
        throw NullPointerException();
    }
    int32_t n = suffix->length();
    // A negative start means the suffix is longer than this string. An empty suffix always
    // matches, because the loop below does not run.
    int32_t start = length() - n;
    if (start < 0) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (units[start + i] != suffix->units[i]) {
            return false;
        }
    }
    return true;
}

int32_t String::indexOf(int32_t unit) const {
    return indexOf(unit, 0);
}

int32_t String::indexOf(int32_t unit, int32_t fromIndex) const {
    // A negative value keeps only its low 8 bits, so a signed byte of -1 searches for 0xFF, the
    // unit that the byte-array constructors make from it. Other values keep their low 16 bits.
    unsigned short wanted = static_cast<unsigned short>(unit < 0 ? unit & 0xFF : unit & 0xFFFF);
    if (units == nullptr || fromIndex >= count) {
        return -1;
    }
    for (int32_t i = fromIndex < 0 ? 0 : fromIndex; i < count; ++i) {
        if (units[i] == wanted) {
            return i;
        }
    }
    return -1;
}

int32_t String::lastIndexOf(int32_t unit) const {
    for (int32_t i = length() - 1; i >= 0; --i) {
        if (units[i] == unit) {
            return i;
        }
    }
    return -1;
}

int32_t String::indexOf(const JavaPtr<String>& text) const {
    if (text == nullptr) {
        throw NullPointerException();
    }
    if (length() == 0) {
        return -1;
    }
    int32_t n = text->length();
    // When text is longer than this string, count - n is negative and the loop does not run. An
    // empty text matches at 0. Searching "aab" for "ab" fails at start 0 with i at 1, then returns
    // 1.
    for (int32_t start = 0; start <= count - n; ++start) {
        int32_t i = 0;
        while (i < n && units[start + i] == text->units[i]) {
            ++i;
        }
        if (i == n) {
            return start;
        }
    }
    return -1;
}

// Makes the byte copy on the first call and returns the same pointer afterwards. The string owns
// it, so callers must not free it or use it after the string is gone. Only the low byte of a unit
// survives: 0x0141 becomes 0x41. Without a unit buffer the result is null.
const char* String::val() const {
    char* copy = cstring.load(std::memory_order_acquire);
    if (copy != nullptr || units == nullptr) {
        return copy;
    }
    int32_t n = count;
    char* made = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (made == nullptr) {
        throw std::bad_alloc();
    }
    for (int32_t i = 0; i < n; ++i) {
        made[i] = static_cast<char>(units[i] & 0xFF);
    }
    made[n] = '\0';
    char* expected = nullptr;
    // Several threads may get here with their own copies, and only one exchange succeeds. Release
    // ordering publishes the finished bytes along with the pointer, and a failed exchange loads
    // the winner's pointer into expected.
    if (cstring.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        return made;
    }
    // Another thread published its copy first; keep that one.
    std::free(made);
    return expected;
}

JavaPtr<String> String::substring(int32_t begin, int32_t end) const {
    // These tests together ensure 0 <= begin <= end <= length. Equal bounds are allowed, even at
    // the very end, and give an empty string.
    if (begin < 0 || begin > end || end > length()) {
        throw IndexOutOfBoundsException();
    }
    return JavaPtr<String>(new String(units + begin, end - begin));
}

JavaPtr<String> String::substring(int32_t begin) const {
    return substring(begin, length());
}

JavaPtr<String> String::toLowerCase() {
    return mapped(*this, [](unsigned short c) { return Character::toLowerCase(c); });
}

JavaPtr<String> String::toUpperCase() {
    return mapped(*this, [](unsigned short c) { return Character::toUpperCase(c); });
}

// Cuts units up to 0x20 from both ends, so control characters go as well as spaces. Trimming the
// end first brings an all-blank string to end 0, where the second loop stops at once. The result
// is a new string even when nothing was cut.
JavaPtr<String> String::trim() const {
    int32_t end = length();
    while (end > 0 && units[end - 1] <= 0x20) {
        --end;
    }
    int32_t begin = 0;
    while (begin < end && units[begin] <= 0x20) {
        ++begin;
    }
    return JavaPtr<String>(new String(units + begin, end - begin));
}

JavaPtr<String> String::operator+(int32_t value) const {
    return *this + static_cast<int64_t>(value);
}

JavaPtr<String> String::operator+(int64_t value) const {
    return *this + JavaPtr<Object>(Long::toString(value));
}

JavaPtr<String> String::operator+(unsigned short unit) const {
    return *this + JavaPtr<Object>(JavaPtr<String>(new String(unit)));
}

JavaPtr<String> String::operator+(const JavaPtr<Object>& other) const {
    JavaPtr<String> right =
        other == nullptr ? JavaPtr<String>(new String("null")) : other->toString();
    // An overridden toString may return null; it is then joined as the text null, just like a null
    // operand.
    if (right == nullptr) {
        right = JavaPtr<String>(new String("null"));
    }
    int32_t total = length() + right->length();
    unsigned short* joined = append_strings(units, length(), right->units, right->length());
    // The joined buffer is null when neither side had one; an empty buffer is used then, so the
    // result always has a buffer.
    if (joined == nullptr) {
        joined = allocateUnits(0);
    }
    return adopt(joined, total);
}

JavaPtr<String> String::valueOf(int32_t value) {
    return Long::toString(value);
}

JavaPtr<String> String::valueOf(int64_t value) {
    return Long::toString(value);
}

JavaPtr<String> String::valueOf(double value) {
    return Double::toString(value);
}

JavaPtr<String> String::valueOf(float value) {
    return Double::toString(static_cast<double>(value));
}

JavaPtr<String> String::valueOf(unsigned short unit) {
    return JavaPtr<String>(new String(unit));
}

JavaPtr<String> String::valueOf(bool value) {
    return JavaPtr<String>(new String(value ? "true" : "false"));
}

// Wraps a finished buffer without copying it. Ownership passes to the string, whose destructor
// calls std::free, so the buffer must come from allocateUnits and the caller must not free it.
JavaPtr<String> String::adopt(unsigned short* buffer, int32_t n) {
    // The typed null selects the constructor from units and a count. That constructor allocates an
    // empty buffer, which has to be freed before units is replaced or it would leak.
    auto* result = new String(static_cast<const unsigned short*>(nullptr), 0);
    std::free(result->units);
    result->units = buffer;
    result->count = buffer == nullptr ? 0 : n;
    return JavaPtr<String>(result);
}

// Returns a new buffer that the caller owns, normally to pass on to adopt. A side with no buffer
// or a negative count contributes nothing.
unsigned short* String::append_strings(const unsigned short* first, int32_t firstCount,
                                       const unsigned short* second, int32_t secondCount) {
    if (first == nullptr && second == nullptr) {
        return nullptr;
    }
    if (first == nullptr || firstCount < 0) {
        firstCount = 0;
    }
    if (second == nullptr || secondCount < 0) {
        secondCount = 0;
    }
    unsigned short* joined = allocateUnits(firstCount + secondCount);
    copyUnits(joined, first, firstCount);
    copyUnits(joined + firstCount, second, secondCount);
    return joined;
}

// An n of -1 means measure the text, and maximum then caps the result unless it is -1 too: "hello"
// with maximum 3 gives 3 units. An explicit n is used as given, so text must hold at least that
// many bytes. The caller owns the returned buffer.
unsigned short* String::make_new_string_copy(const char* text, int32_t maximum, int32_t n) {
    if (text == nullptr || maximum < -1) {
        return nullptr;
    }
    if (n == -1) {
        n = static_cast<int32_t>(std::strlen(text));
        if (maximum != -1 && n > maximum) {
            n = maximum;
        }
    }
    if (n < 0) {
        n = 0;
    }
    unsigned short* buffer = allocateUnits(n);
    for (int32_t i = 0; i < n; ++i) {
        buffer[i] = static_cast<unsigned char>(text[i]);
    }
    return buffer;
}

}  // namespace java::lang

using java::lang::Object;
using java::lang::String;

JavaPtr<String> operator+(const JavaPtr<String>& left, const JavaPtr<String>& right) {
    // The conversion to Object selects the next overload; without it this operator would call
    // itself endlessly.
    return left + JavaPtr<Object>(right);
}

JavaPtr<String> operator+(const JavaPtr<String>& left, const JavaPtr<Object>& right) {
    if (left == nullptr) {
        // A null left side joins as text, so null + "a" gives "nulla". The temporary pointer keeps
        // its String alive until the whole expression is evaluated.
        return *JavaPtr<String>(new String("null")) + right;
    }
    return *left + right;
}

JavaPtr<String> operator+(const JavaPtr<String>& left, int32_t right) {
    return left + JavaPtr<Object>(String::valueOf(right));
}

JavaPtr<String> operator+(const JavaPtr<String>& left, int64_t right) {
    return left + JavaPtr<Object>(String::valueOf(right));
}

JavaPtr<String> operator+(const JavaPtr<String>& left, unsigned short right) {
    return left + JavaPtr<Object>(String::valueOf(right));
}

bool operator==(const JavaPtr<String>& left, const JavaPtr<String>& right) {
    // The left side needs its own null test because it is dereferenced below; a null right side is
    // answered with false by the member operator.
    if (left.getSmart() == nullptr) {
        return right.getSmart() == nullptr;
    }
    return *left == right;
}
