// VLRect: a rectangle in surface or image pixels, handed by reference to the
// fill and blit routines of Graphics. Plain data, no invariant of its own.
#pragma once

#include <cstdint>

namespace javax::microedition::lcdui {

struct VLRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace javax::microedition::lcdui
