/*
 * Classifies and shifts units by range checks alone, without tables or locale.
 */
#include "java/lang/Character.h"

namespace java::lang {

bool Character::isDigit(unsigned short c) {
    return c >= '0' && c <= '9';
}

unsigned short Character::toUpperCase(unsigned short c) {
    // 0xF7 is the division sign amid the letters; 0xFF stays too, its capital lying outside
    // Latin-1.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<unsigned short>(c - 0x20);
    }
    return c;
}

unsigned short Character::toLowerCase(unsigned short c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned short>(c + 0x20);
    }
    return c;
}

}  // namespace java::lang
