// java::lang::String: immutable UTF-16 text. A literal (built from an 8-bit C
// string) carries a flag, and == between two flagged strings compares texts;
// otherwise == is identity. val() gives an 8-bit copy (the low byte of each
// unit) made once per string and kept for the string's life, so it may be
// called from several threads and several times in one expression.
// Strings are built completely by their C++ constructors (no constructor body).
#pragma once

#include <atomic>
#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String : public Object {
  public:
    // The empty string.
    String();
    // The literal constructor: the 8-bit text, flagged as a literal.
    String(const char* text);
    // A copy of count units (a negative count gives the empty string).
    String(const unsigned short* units, int32_t count);
    // The one-unit string.
    explicit String(unsigned short unit);
    // A copy of another string; a null reference gives "null".
    explicit String(const JavaPtr<String>& other);
    ~String() override;

    VX_CLASS(String, Object, "java.lang.String")

    bool equals(const JavaPtr<Object>& other) override;
    int32_t hashCode() override;
    JavaPtr<String> toString() override;

    int32_t length() const { return units == nullptr ? 0 : count; }
    // The unit at index; IndexOutOfBoundsException out of range. A string
    // without a unit buffer answers 0 for every index.
    unsigned short charAt(int32_t index) const;
    bool equals(const JavaPtr<String>& other);
    // == of the language: both literal and equal texts.
    bool operator==(const JavaPtr<String>& other) const;
    // A new string: this text followed by the object's toString ("null" for null).
    JavaPtr<String> operator+(const JavaPtr<Object>& other) const;
    // The 8-bit copy, or null for a string without a unit buffer.
    const char* val() const;

    // A string of the given units that takes ownership of the malloc'd buffer
    // (room for count + 1 units).
    static JavaPtr<String> adopt(unsigned short* buffer, int32_t count);

    // Same length and units.
    bool sameUnits(const String& other) const;

    mutable std::atomic<char*> cstring{nullptr};
    unsigned short* units = nullptr;
    int32_t count = 0;
    bool isLiteral = false;
};

}  // namespace java::lang

// String reference operations of the language: + joins ("null" for a null
// left operand), == is the string ==, true for two null references.
JavaPtr<java::lang::String> operator+(const JavaPtr<java::lang::String>& left,
                                      const JavaPtr<java::lang::String>& right);
bool operator==(const JavaPtr<java::lang::String>& left, const JavaPtr<java::lang::String>& right);
