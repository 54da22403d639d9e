// java::lang::String: immutable UTF-16 text. A literal (built from an 8-bit C
// string, backslash-u escapes decoded) carries a flag, and == between two
// flagged strings compares texts; a string made at run time is == to nothing.
// Bytes and text convert one unit per byte (ISO 8859-1). val() gives an 8-bit
// copy (the low byte of each unit) made once per string, published atomically
// and kept for the string's life, so it may be called from several threads and
// several times in one expression. A string whose `units` is null has no unit
// buffer: length() 0, charAt() 0, val() null.
// Strings are built completely by their C++ constructors (no constructor body).
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String : public Object {
  public:
    // The empty string.
    String();
    // The literal constructor: the 8-bit text with its backslash-u escapes
    // decoded, flagged as a literal. A null text gives the empty literal.
    String(const char* text);
    // A copy of count units (a negative count gives the empty string).
    String(const unsigned short* units, int32_t count);
    // The one-unit string.
    explicit String(unsigned short unit);
    // The decimal text of value.
    explicit String(int32_t value);
    // A copy of another string; a null reference gives "null"; a source
    // without a unit buffer gives a copy without one.
    explicit String(const JavaPtr<String>& other);
    // One unit per byte (0 to 255) of the whole array.
    explicit String(const JavaPtr<JArray<signed char>>& bytes);
    // One unit per byte of count bytes from offset, clamped to the array: an
    // offset past the end gives a string without a unit buffer, a negative
    // offset or count the empty string.
    String(const JavaPtr<JArray<signed char>>& bytes, int32_t offset, int32_t count);
    // A copy of the array's units; an array without storage gives a string
    // without a unit buffer.
    explicit String(const JavaPtr<JArray<unsigned short>>& chars);
    // A copy of count units from offset, clamped like the byte-array form.
    String(const JavaPtr<JArray<unsigned short>>& chars, int32_t offset, int32_t count);
    ~String() override;

    String(const String&) = delete;
    String& operator=(const String&) = delete;

    VX_CLASS(String, Object, "java.lang.String")

    bool equals(const JavaPtr<Object>& other) override;
    // The string hash: h = 31 * h + unit, wrapping; computed on every call.
    int32_t hashCode() override;
    // This very string.
    JavaPtr<String> toString() override;

    int32_t length() const { return units == nullptr ? 0 : count; }
    // The unit at index; IndexOutOfBoundsException out of range. A string
    // without a unit buffer answers 0 for every index.
    unsigned short charAt(int32_t index) const;
    bool equals(const JavaPtr<String>& other);
    // Equal units, or equal after Latin-1 upper or lower case mapping.
    bool equalsIgnoreCase(const JavaPtr<String>& other) const;
    // == of the language: both literal and equal texts.
    bool operator==(const JavaPtr<String>& other) const;
    bool endsWith(const JavaPtr<String>& suffix) const;
    // A negative unit searches for its low 8 bits (-1 finds 0xFF).
    int32_t indexOf(int32_t unit) const;
    int32_t indexOf(int32_t unit, int32_t fromIndex) const;
    int32_t indexOf(const JavaPtr<String>& text) const;
    // Compared as an int: an argument outside 0 to 65535 is never found.
    int32_t lastIndexOf(int32_t unit) const;
    // The 8-bit copy, or null for a string without a unit buffer.
    const char* val() const;

    // Units begin to end - 1; IndexOutOfBoundsException unless
    // 0 <= begin <= end <= length().
    JavaPtr<String> substring(int32_t begin, int32_t end) const;
    JavaPtr<String> substring(int32_t begin) const;
    // Latin-1 case mapping; an empty string is returned itself.
    JavaPtr<String> toLowerCase();
    JavaPtr<String> toUpperCase();
    // A new string without the leading and trailing units <= 0x20.
    JavaPtr<String> trim() const;

    // Concatenation: a new string, this text followed by the decimal value, the
    // unit, or the object's toString() ("null" for a null reference).
    JavaPtr<String> operator+(int32_t value) const;
    JavaPtr<String> operator+(int64_t value) const;
    template <class L>
    requires std::same_as<L, long long> &&(!std::same_as<long long, int64_t>)JavaPtr<String>
    operator+(L value) const {
        return *this + static_cast<int64_t>(value);
    }
    JavaPtr<String> operator+(unsigned short unit) const;
    JavaPtr<String> operator+(const JavaPtr<Object>& other) const;
    // A C++ char would silently become an int and append its number: say
    // which one is meant (a unit or an int).
    JavaPtr<String> operator+(char) const = delete;

    static JavaPtr<String> valueOf(int32_t value);
    static JavaPtr<String> valueOf(int64_t value);
    template <class L>
    requires std::same_as<L, long long> &&
        (!std::same_as<long long, int64_t>)static JavaPtr<String> valueOf(L value) {
        return valueOf(static_cast<int64_t>(value));
    }
    static JavaPtr<String> valueOf(double value);
    static JavaPtr<String> valueOf(float value);
    static JavaPtr<String> valueOf(unsigned short unit);
    // A literal "true" or "false" (so it is == to the literal).
    static JavaPtr<String> valueOf(bool value);
    static JavaPtr<String> valueOf(char) = delete;

    // A string of the given units that takes ownership of the malloc'd buffer
    // (room for count + 1 units). A null buffer gives a string without one.
    static JavaPtr<String> adopt(unsigned short* buffer, int32_t count);

    // A new zero-terminated malloc'd buffer holding the first units and then the
    // second (either may be absent); null when both are absent.
    static unsigned short* append_strings(const unsigned short* first, int32_t firstCount,
                                          const unsigned short* second, int32_t secondCount);
    // Widens 8-bit text into a new zero-terminated malloc'd unit buffer. A count
    // of -1 means the C string's length, cut to maximum unless that is -1; a
    // null text or a maximum below -1 gives null.
    static unsigned short* make_new_string_copy(const char* text, int32_t maximum, int32_t count);

    // Same length and units.
    bool sameUnits(const String& other) const;

    mutable std::atomic<char*> cstring{nullptr};
    unsigned short* units = nullptr;
    int32_t count = 0;
    bool isLiteral = false;

  private:
    // Fills units and count from the bytes offset .. offset + n - 1 (clamped).
    void decodeStringFromByteArray(const JavaPtr<JArray<signed char>>& bytes, int32_t offset,
                                   int32_t n);
    // Takes a new buffer of count + 1 zeroed units.
    void allocate(int32_t n);
};

}  // namespace java::lang

// String reference operations of the language: + joins ("null" for a null
// operand on either side), == is the string ==, true for two null references.
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left,
                                      const JavaPtr<java::lang::String>& right);
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left,
                                      const JavaPtr<java::lang::Object>& right);
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left, int32_t right);
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left, int64_t right);
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left,
                                      unsigned short right);
// Any other object reference joins its toString(), never a cast to String.
template <class T, class E, bool C>
requires(!std::same_as<T, java::lang::String> &&
         !std::same_as<T, java::lang::Object>) JavaPtr<java::lang::String>
operator+(const JavaPtr<java::lang::String>& left, const JavaPtr<T, E, C>& right) {
    return left + JavaPtr<java::lang::Object>(right);
}
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left, char) = delete;
bool operator==(const JavaPtr<java::lang::String>& left, const JavaPtr<java::lang::String>& right);
