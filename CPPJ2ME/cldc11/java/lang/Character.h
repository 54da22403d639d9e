// java::lang::Character: the Latin-1 character rules on 16-bit units (statics
// only): decimal digits 0 to 9 and the case pairs a-z / A-Z, 0xE0-0xFE /
// 0xC0-0xDE without 0xF7 / 0xD7. Every other unit maps to itself.
#pragma once

#include "java/lang/Object.h"

namespace java::lang {

class Character : public Object {
  public:
    VX_CLASS(Character, Object, "java.lang.Character")

    static bool isDigit(unsigned short c);
    static unsigned short toUpperCase(unsigned short c);
    static unsigned short toLowerCase(unsigned short c);
};

}  // namespace java::lang
