/*
 * Clips a block of pixels by hand before handing it to drawRGB, and passes a flush on to game
 * canvases. drawImage moves to untranslated coordinates, intersects the target rectangle with the
 * clip, turns the visible corner into an array offset and lets blockInside check it. The caller's
 * translation is put back on each path that removed it.
 */
#include "core/proxies/midp20/MIDP20Proxy.h"

#include <cstdio>

#include "core/Rect.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/game/GameCanvas.h"
#include "platform/Log.h"

namespace core::proxies::midp20 {

using javax::microedition::lcdui::Graphics;

namespace {

// Whether the cw x ch block whose first pixel is at offset, in rows of
// scanlength, lies inside an array of length entries.
bool blockInside(int64_t offset, int64_t scanlength, int64_t cw, int64_t ch, int64_t length) {
    if (offset < 0 || cw <= 0 || ch <= 0 || scanlength < cw) {
        return false;
    }
    // The last row needs only cw entries, not a full scanlength: offset 5, rows of 10 and a 3 x 2
    // block need 5 + 10 + 3 = 18 entries.
    return offset + (ch - 1) * scanlength + cw <= length;
}

}  // namespace

void MIDP20Proxy::flushCanvas(const JavaPtr<javax::microedition::lcdui::Canvas>& c) {
    JavaPtr<javax::microedition::lcdui::game::GameCanvas> canvas(c);
    if (canvas != nullptr) {
        canvas->flushGraphics();
    }
}

void MIDP20Proxy::drawImage(const JavaPtr<Graphics>& g, const JavaPtr<JArray<int32_t>>& rgb,
                            int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                            int32_t scanlength, bool processAlpha) {
    if (g == nullptr || rgb == nullptr) {
        platform::Log::write("MIDP20Proxy: drawImage without a target or pixels: ignored");
        return;
    }
    int32_t tx = g->getTranslateX();
    int32_t ty = g->getTranslateY();
    // With the translation at zero, the clip rectangle and (ax, ay) share one coordinate system
    // and can be intersected.
    g->translate(-tx, -ty);
    int32_t ax = x + tx;
    int32_t ay = y + ty;

    Rect::Local r;
    r->set(g->getClipX(), g->getClipY(), g->getClipWidth(), g->getClipHeight());
    r->intersect(ax, ay, w, h);
    if (!r->isEmpty()) {
        int32_t cx = r->left;
        int32_t cy = r->top;
        int32_t cw = r->right - r->left;
        int32_t ch = r->bottom - r->top;
        // With ax = -4, a clip starting at 0, srcX = 0, srcY = 2, cy = ay and rows of 16, the
        // offset is 16 * 2 + 4 = 36. The product is taken in 64 bits so that it cannot wrap before
        // the range check.
        int64_t offset = static_cast<int64_t>(scanlength) * (srcY + cy - ay) + (srcX + cx - ax);
        if (blockInside(offset, scanlength, cw, ch, rgb->length)) {
            g->drawRGB(rgb, static_cast<int32_t>(offset), scanlength, cx, cy, cw, ch, processAlpha);
        } else if (cw > 0 && ch > 0) {
            platform::Log::write(
                "MIDP20Proxy: drawImage: block (%d, %d) %d x %d, rows of %d, lies "
                "outside the %d pixels: ignored",
                srcX, srcY, w, h, scanlength, rgb->length);
        }
    }
    g->translate(tx, ty);
}

}  // namespace core::proxies::midp20
