/*
 * Answers property lookups by searching a constant table from the top and comparing text character
 * by character. A match is copied into a new string for each call, so callers do not share a
 * string object.
 */
#include "StubInfo/AppProperties.h"

#include <cstring>

#include "java/lang/String.h"

namespace stubinfo {

namespace {

struct Property {
    const char* key;
    const char* value;
};

// Fill every row: a missing one would still compile, with a null key that sameText would pass to
// strlen.
constexpr Property PROPERTIES[APP_PROPERTY_COUNT] = {
    {"MIDlet-1", "Vaultrix,/icon.png,core.Vantlet"},
    {"MIDlet-Data-Size", "1000"},
    {"MIDlet-Description", "Vaultrix"},
    {"MIDlet-Name", "Vaultrix"},
    {"MIDlet-Vendor", "Quillmark"},
    {"MIDlet-Info-URL", "https://www.quillmark.example/vaultrix"},
    {"MIDlet-Icon", "/icon.png"},
    {"MIDlet-Version", "1.0.1"},
    {"MIDlet-Jar-URL", "vaultrix.jar"},
    {"MIDlet-Jar-Size", "-1"},
    {"Manifest-Version", "1.0"},
    {"MicroEdition-Configuration", "CLDC-1.1"},
    {"MicroEdition-Profile", "MIDP-2.0"},
};

bool sameText(const java::lang::String& s, const char* text) {
    int32_t length = s.length();
    // Equal lengths keep the loop below inside both texts, and a key that is only a prefix does
    // not match.
    if (static_cast<size_t>(length) != std::strlen(text)) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        // Without the cast, a byte above 127 could turn negative where char is signed and never
        // equal a character.
        if (s.charAt(i) != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

JavaPtr<java::lang::String> lookupAppProperty(const JavaPtr<java::lang::String>& key) {
    if (key == nullptr) {
        return nullptr;
    }
    for (const Property& p : PROPERTIES) {
        if (sameText(*key, p.key)) {
            // A new string, not the literal: == with a literal is false, as
            // for any string made at run time.
            JavaPtr<java::lang::String> value(new java::lang::String(p.value));
            value->isLiteral = false;
            return value;
        }
    }
    return nullptr;
}

}  // namespace stubinfo
