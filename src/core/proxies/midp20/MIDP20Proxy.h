// core::proxies::midp20::MIDP20Proxy: the MIDP 2.0 operations the 2D drawing
// layer needs: showing a finished frame of a game canvas, and drawing a block
// of an 0xAARRGGBB pixel array clipped by hand, so that drawRGB receives only
// the visible rectangle and the offset of its first pixel (nothing is copied).
// A block that does not lie inside the array is refused with a message on
// standard error. Static; game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::lcdui {
class Canvas;
class Graphics;
}  // namespace javax::microedition::lcdui

namespace core::proxies::midp20 {

class MIDP20Proxy : public java::lang::Object {
  public:
    VX_CLASS(MIDP20Proxy, Object, "core.proxies.midp20.MIDP20Proxy")

    // flushGraphics of the canvas when it is a GameCanvas; nothing otherwise.
    static void flushCanvas(const JavaPtr<javax::microedition::lcdui::Canvas>& c);
    // Draws the w x h block of rgb whose top-left pixel is (srcX, srcY), in
    // rows of scanlength pixels, at (x, y) of g's translated coordinates,
    // clipped to g's clip; g's translation is the same afterwards.
    static void drawImage(const JavaPtr<javax::microedition::lcdui::Graphics>& g,
                          const JavaPtr<JArray<int32_t>>& rgb, int32_t x, int32_t y, int32_t srcX,
                          int32_t srcY, int32_t w, int32_t h, int32_t scanlength,
                          bool processAlpha);
};

}  // namespace core::proxies::midp20
