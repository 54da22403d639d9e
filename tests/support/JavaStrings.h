// Test helpers for runtime strings: make one from C text, read one back as
// UTF-16 units or as its 8-bit copy.
#pragma once

#include <string>

#include "JavaPtr.h"
#include "java/lang/String.h"

namespace vx::test {

// A literal string (backslash-u escapes decoded).
inline JavaPtr<java::lang::String> jstr(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

// The string's units; "<null>" for a null reference.
inline std::u16string units(const JavaPtr<java::lang::String>& s) {
    if (s == nullptr) {
        return u"<null>";
    }
    std::u16string out;
    for (int i = 0; i < s->length(); ++i) {
        out.push_back(static_cast<char16_t>(s->charAt(i)));
    }
    return out;
}

// The 8-bit copy; "<null>" for a null reference or a string without units.
inline std::string text(const JavaPtr<java::lang::String>& s) {
    const char* bytes = s == nullptr ? nullptr : s->val();
    return bytes == nullptr ? "<null>" : bytes;
}

}  // namespace vx::test
