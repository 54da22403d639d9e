/*
 * Draws shapes, images, pixel arrays and text into a 32-bit surface, or hands shapes and images to
 * Texture2DOver3D when there are no pixels and 2D over 3D is on. Drawing methods add the
 * translation, cut against the clip, which is held in surface coordinates, and pass the rest to a
 * low-level writer such as myRectBlit, myBlitter or myBlitChar. Triangles are built from fillRect
 * rows and arcs from drawLine. A clip that is not empty lies inside the surface; setSurface and
 * setClip keep that rule, and drawLine stores pixels relying on it.
 */
#include "javax/microedition/lcdui/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "JavaInt.h"
#include "java/lang/Math.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/BitmapFontSystem.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Font.h"
#include "javax/microedition/lcdui/Image.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"

namespace javax::microedition::lcdui {

namespace {

// Arc positions come from the runtime's own Math, never <cmath>.
using java::lang::Math;

constexpr int32_t FULL_TURN = 360;  // degrees
constexpr int32_t MAX_PLAIN_ANGLE = 100 * FULL_TURN;

// |v| with Java's wrap: |MIN_VALUE| is MIN_VALUE.
int32_t wrapAbs(int32_t v) {
    // The negation is done unsigned, where wrapping is defined: -5 gives 5, and MIN_VALUE comes
    // back unchanged.
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// 0xAARRGGBB to surface 0xAABBGGRR (and back: the swap is its own inverse).
uint32_t swapRedBlue(uint32_t p) {
    // Green and alpha stay in place while the outer colour bytes change seats: 0xFF112233 becomes
    // 0xFF332211.
    return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
}

int32_t channel(uint32_t p, int shift) {
    return static_cast<int32_t>(p >> shift & 0xFFu);
}

// Blends the colour channels of a surface-format source over d by alpha a
// (1 to 254); d's alpha byte stays.
uint32_t blend(uint32_t d, uint32_t s, int32_t a) {
    // Using a + 1 lets a shift by 8 stand in for a division by 255. With a = 127 the factor is
    // 128, so a channel going from 0 to 200 becomes 0 + (128 * 200 >> 8) = 100. Callers deal with
    // alpha 0 and 255 themselves.
    const int32_t f = a + 1;
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t dc = channel(d, shift);
        int32_t c = dc + ((f * (channel(s, shift) - dc)) >> 8);
        out |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    return out;
}

// Moves (x, y) from the anchor point to the top-left corner of a dw x dh box:
// BOTTOM wins over VCENTER, RIGHT over HCENTER.
void anchorBox(int32_t& x, int32_t& y, int32_t dw, int32_t dh, int32_t anchor) {
    // The box is moved by whole pixels, halves rounded down: a height of 33 with VCENTER moves y
    // up by 16. With none of these flags set, the point already is the top-left corner.
    if ((anchor & Graphics::BOTTOM) != 0) {
        y -= dh;
    } else if ((anchor & Graphics::VCENTER) != 0) {
        y -= dh >> 1;
    }
    if ((anchor & Graphics::RIGHT) != 0) {
        x -= dw;
    } else if ((anchor & Graphics::HCENTER) != 0) {
        x -= dw >> 1;
    }
}

// Whether every element offset + row x scanlength + column (rows < height,
// columns < width) lies inside an array of the given length.
bool arrayCovers(int32_t length, int32_t offset, int32_t scanlength, int32_t width,
                 int32_t height) {
    // scanlength may be negative, so either the first or the last row can be the lowest in the
    // array. Length 100, offset 90, scanlength -10, width 10 and height 10 gives rows starting
    // from 90 down to 0, which just fits. The height must be at least 1.
    const int64_t first = offset;
    const int64_t last = first + static_cast<int64_t>(height - 1) * scanlength;
    return std::min(first, last) >= 0 && std::max(first, last) + width <= length;
}

// Java's double-to-int conversion: truncation toward zero, saturating at the
// int range, NaN giving 0.
int32_t toInt(double v) {
    // NaN is the one value that differs from itself. All three tests come before the cast, since
    // converting a double outside the int range is undefined in C++.
    if (v != v) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

// Arcs of more than a turn draw the whole ellipse; a negative arc runs
// clockwise from startAngle + arcAngle. Bounding the sweep first also keeps
// the negation of MIN_VALUE out.
void normaliseArc(int32_t& startAngle, int32_t& arcAngle) {
    // A clockwise arc is turned into the same arc run the other way: start 90 with sweep -90
    // becomes start 0 with sweep 90. Afterwards the sweep lies between 0 and 360, which the loops
    // and slice tests of drawArc and fillArc count on.
    if (arcAngle < 0) {
        arcAngle = std::max(arcAngle, -FULL_TURN);
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    } else {
        arcAngle = std::min(arcAngle, FULL_TURN);
    }
    // Angles of many turns cost the sine one reduction step per turn.
    if (startAngle > MAX_PLAIN_ANGLE || startAngle < -MAX_PLAIN_ANGLE) {
        // The remainder names the same direction: 36725 becomes 5.
        startAngle %= FULL_TURN;
    }
}

VLRect rect(int64_t x, int64_t y, int64_t w, int64_t h) {
    return VLRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                  static_cast<int32_t>(h)};
}

}  // namespace

// The screen size is copied once here, so a later change of it does not by itself reach this
// object. The clip starts out covering the whole surface.
Graphics::Graphics()
    : surfaceWidth(Display::screenWidth.load(std::memory_order_relaxed)),
      surfaceHeight(Display::screenHeight.load(std::memory_order_relaxed)),
      font(Font::getFont(Font::FACE_SYSTEM, Font::STYLE_PLAIN, Font::SIZE_SMALL)),
      clipWidth(surfaceWidth),
      clipHeight(surfaceHeight) {}

Graphics::~Graphics() = default;

// Pixels take precedence: once a surface is set, drawing goes there whatever the display mode
// says.
bool Graphics::drawsOverGL() const {
    return pixels == nullptr && screen &&
           DisplayModes::attempts2DOver3D.load(std::memory_order_relaxed);
}

// Flags the texture of the image being drawn into, if it has one. The pixel writers call this
// before they store anything, and a new writer has to do the same or the texture is not marked as
// changed.
void Graphics::markDrawn() {
    Image* drawn = image != nullptr ? image.get() : ownerImage;
    if (drawn != nullptr && drawn->texture != nullptr) {
        drawn->texture->markDirty();
    }
}

// Switches the target and resets the clip to all of it, because the old clip could reach outside a
// smaller surface and the writers index memory from it. Negative sizes become 0. The translation
// is left alone, and a clip wanted on the new surface has to be set after this call.
void Graphics::setSurface(uint32_t* surface, int32_t width, int32_t height) {
    pixels = surface;
    surfaceWidth = std::max(width, 0);
    surfaceHeight = std::max(height, 0);
    clipX = 0;
    clipY = 0;
    clipWidth = surfaceWidth;
    clipHeight = surfaceHeight;
}

// ---- state -----------------------------------------------------------------

void Graphics::translate(int32_t dx, int32_t dy) {
    translateX += dx;
    translateY += dy;
}

int32_t Graphics::getTranslateX() {
    return translateX;
}

int32_t Graphics::getTranslateY() {
    return translateY;
}

// Stores the rectangle in surface coordinates, cut to the surface. On a surface 240 wide, x = -10
// with w = 50 becomes position 0 and width 40, while x = 230 with w = 50 keeps only width 10. The
// 64-bit values keep the edge sums from overflowing.
void Graphics::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    int64_t cx = static_cast<int32_t>(x + translateX);
    int64_t cy = static_cast<int32_t>(y + translateY);
    int64_t cw = w;
    int64_t ch = h;
    if (cx < 0) {
        // cx is negative here, so adding it takes the part left of the surface off the width.
        cw += cx;
        cx = 0;
    }
    if (cy < 0) {
        ch += cy;
        cy = 0;
    }
    cw = std::max<int64_t>(cw, 0);
    ch = std::max<int64_t>(ch, 0);
    // A clip that starts beyond an edge is empty (never of negative size).
    if (cx >= surfaceWidth) {
        cw = 0;
    } else if (cx + cw > surfaceWidth) {
        cw = surfaceWidth - cx;
    }
    if (cy >= surfaceHeight) {
        ch = 0;
    } else if (cy + ch > surfaceHeight) {
        ch = surfaceHeight - cy;
    }
    clipX = static_cast<int32_t>(cx);
    clipY = static_cast<int32_t>(cy);
    clipWidth = static_cast<int32_t>(cw);
    clipHeight = static_cast<int32_t>(ch);
}

// Intersects the current clip with the rectangle, so the clip can only shrink. With a clip from 10
// to 110 and a rectangle from 50 to 150, the start moves to 50 and the width drops from 100 to 60.
void Graphics::clipRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int64_t rx = static_cast<int32_t>(x + translateX);
    const int64_t ry = static_cast<int32_t>(y + translateY);
    int64_t cx = clipX;
    int64_t cy = clipY;
    int64_t cw = clipWidth;
    int64_t ch = clipHeight;
    if (rx > cx) {
        cw -= rx - cx;
        cx = rx;
    }
    if (ry > cy) {
        ch -= ry - cy;
        cy = ry;
    }
    // Compares right edges after the left edge has moved. Rectangles that do not meet give a
    // negative width here, which ends as an empty clip.
    if (rx + w < cx + cw) {
        cw = rx + w - cx;
    }
    if (ry + h < cy + ch) {
        ch = ry + h - cy;
    }
    // setClip clamps a negative size to 0; clamping here keeps it in int range.
    setClip(static_cast<int32_t>(cx) - translateX, static_cast<int32_t>(cy) - translateY,
            static_cast<int32_t>(std::max<int64_t>(cw, 0)),
            static_cast<int32_t>(std::max<int64_t>(ch, 0)));
}

int32_t Graphics::getClipX() {
    // Undoes the translation, so the caller gets the clip in the coordinates it draws with; the
    // value changes when translate is called.
    return clipX - translateX;
}

int32_t Graphics::getClipY() {
    return clipY - translateY;
}

int32_t Graphics::getClipWidth() {
    return clipWidth;
}

int32_t Graphics::getClipHeight() {
    return clipHeight;
}

// Keeps two forms of the colour that must change together: color is what the getters report, and
// pixelColor is the opaque surface value that the writers store. 0xFF8000 gives the pixel
// 0xFF0080FF.
void Graphics::setColor(int32_t rgb) {
    color = rgb;
    pixelColor = 0xFF000000u | swapRedBlue(static_cast<uint32_t>(rgb) & 0x00FFFFFFu);
}

void Graphics::setColor(int32_t red, int32_t green, int32_t blue) {
    setColor(static_cast<int32_t>(static_cast<uint32_t>(red) << 16 |
                                  static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue)));
}

int32_t Graphics::getColor() {
    return color;
}

int32_t Graphics::getRedComponent() {
    return color >> 16 & 0xFF;
}

int32_t Graphics::getGreenComponent() {
    return color >> 8 & 0xFF;
}

int32_t Graphics::getBlueComponent() {
    return color & 0xFF;
}

void Graphics::setGrayScale(int32_t value) {
    // The multiplication copies the value into all three channels: 0x80 becomes 0x808080.
    setColor(value * 0x010101);
}

int32_t Graphics::getGrayScale() {
    // The weights 3, 6 and 1 add up to 10, so a grey set by setGrayScale is read back unchanged,
    // while pure red 255 gives 765 / 10 = 76.
    return (getRedComponent() * 3 + getGreenComponent() * 6 + getBlueComponent()) / 10;
}

int32_t Graphics::getDisplayColor(int32_t c) {
    return c;
}

void Graphics::setStrokeStyle(int32_t style) {
    strokeStyle = style;
}

int32_t Graphics::getStrokeStyle() {
    return strokeStyle;
}

void Graphics::setFont(const JavaPtr<Font>& f) {
    font = f;
}

JavaPtr<Font> Graphics::getFont() {
    return font;
}

// ---- rectangles and lines --------------------------------------------------

bool Graphics::insideSurface(int64_t x, int64_t y, int64_t w, int64_t h) const {
    // Last check before raw pointer arithmetic. The parameters are 64-bit so that x + w cannot
    // wrap for int arguments; an empty rectangle passes, so writers test for that separately.
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= surfaceWidth && y + h <= surfaceHeight;
}

// Intersects a surface rectangle with the clip, treating right and bottom edges as exclusive. A
// clip from 0 to 100 and a box at 90 of width 20 leave x = 90 and width 10. When nothing is left
// it returns false and out is not written.
bool Graphics::clipToClip(int64_t x, int64_t y, int64_t w, int64_t h, VLRect& out) const {
    if (clipWidth <= 0 || clipHeight <= 0) {
        return false;
    }
    const int64_t x0 = std::max<int64_t>(x, clipX);
    const int64_t y0 = std::max<int64_t>(y, clipY);
    const int64_t x1 = std::min<int64_t>(x + w, int64_t{clipX} + clipWidth);
    const int64_t y1 = std::min<int64_t>(y + h, int64_t{clipY} + clipHeight);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    out = rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

void Graphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    VLRect r;
    if (clipToClip(static_cast<int32_t>(x + translateX), static_cast<int32_t>(y + translateY), w, h,
                   r)) {
        myRectBlit(r);
    }
}

// Takes a rectangle already translated and clipped, yet checks it against the surface again
// because the code below writes through a bare pointer.
void Graphics::myRectBlit(const VLRect& r) {
    if (r.width <= 0 || r.height <= 0 || !insideSurface(r.x, r.y, r.width, r.height)) {
        return;
    }
    if (drawsOverGL()) {
        Texture2DOver3D::fill(*this, r);
        return;
    }
    if (pixels == nullptr) {
        return;
    }
    markDrawn();
    uint32_t* first = pixels + static_cast<int64_t>(r.y) * surfaceWidth + r.x;
    if (r.width == 1) {
        for (int32_t row = 0; row < r.height; ++row) {
            first[static_cast<int64_t>(row) * surfaceWidth] = pixelColor;
        }
        return;
    }
    // Only the first row is filled pixel by pixel; the others are copied from it. The rows cannot
    // overlap, as the check above limits the width to that of the surface.
    std::fill_n(first, r.width, pixelColor);
    for (int32_t row = 1; row < r.height; ++row) {
        std::memcpy(first + static_cast<int64_t>(row) * surfaceWidth, first,
                    static_cast<size_t>(r.width) * 4);
    }
}

void Graphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w < 0 || h < 0) {
        return;
    }
    fillRect(x, y, w, 1);
    fillRect(x, y + h - 1, w, 1);
    fillRect(x, y, 1, h);
    fillRect(x + w - 1, y, 1, h);
}

void Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Straight lines go to fillRect before the translation is added, because fillRect adds it
    // itself. The + 1 makes both ends count: from x = 3 to x = 7 covers 5 pixels.
    if (x1 == x2) {
        fillRect(x1, std::min(y1, y2), 1, wrapAbs(y2 - y1) + 1);
        return;
    }
    if (y1 == y2) {
        fillRect(std::min(x1, x2), y1, wrapAbs(x2 - x1) + 1, 1);
        return;
    }
    x1 += translateX;
    y1 += translateY;
    x2 += translateX;
    y2 += translateY;
    int32_t xa = x1, ya = y1, xb = x2, yb = y2;
    // Orders the ends so that y never decreases from a to b. Only the x direction then remains to
    // be told apart, which rightward records.
    if (y2 < y1) {
        xa = x2, ya = y2, xb = x1, yb = y1;
    }
    const bool rightward = xa < xb;
    const int32_t left = clipX;
    const int32_t right = clipX + clipWidth;
    const int32_t top = clipY;
    const int32_t bottom = clipY + clipHeight;

    // Cut at the clip edges by integer interpolation (products wrap as in Java;
    // coordinates that large are outside the range of this operation).
    if (ya < top) {
        // With the clip's top at 0, a line from (0, -10) to (20, 10) moves xa by 20 * 10 / 20 = 10
        // and so starts at (10, 0).
        xa += jv::div((xb - xa) * (top - ya), yb - ya);
        ya = top;
    }
    if (yb >= bottom) {
        // The cut at the top may have brought both ends to the same row, which would make the
        // divisor 0.
        if (ya != yb) {
            xb = xa + jv::div((xb - xa) * (bottom - 1 - ya), yb - ya);
        }
        yb = bottom - 1;
    }
    if (rightward) {
        if (xa < left) {
            // The top or bottom cut may have made the line vertical here.
            if (xa != xb) {
                ya += jv::div((left - xa) * (yb - ya), xb - xa);
            }
            xa = left;
        }
        if (xb >= right) {
            if (xa != xb) {
                yb = ya + jv::div((right - 1 - xa) * (yb - ya), xb - xa);
            }
            xb = right - 1;
        }
    } else {
        if (xb < left) {
            if (xa == xb) {
                xb = left;
            } else {
                yb = ya + jv::div((left - xa) * (yb - ya), xb - xa);
                xb = left;
            }
        }
        if (xa >= right) {
            if (xa != xb) {
                ya += jv::div((yb - ya) * (right - 1 - xa), xb - xa);
            }
            xa = right - 1;
        }
    }
    const int32_t rightEnd = rightward ? xb : xa;
    const int32_t leftEnd = rightward ? xa : xb;
    // Rejects a line that misses the clip; the cuts above can leave such a line with its ends
    // beyond an edge.
    if (yb < top || ya >= bottom || rightEnd < left || leftEnd >= right) {
        return;
    }
    // Both ends inside the clip (which lies inside the surface): every stepped
    // point lies between them, so no pixel needs its own test. Wrapped
    // products can break that for huge coordinates; such lines draw nothing.
    if (ya > yb || ya < top || yb >= bottom || xa < left || xa >= right || xb < left ||
        xb >= right) {
        return;
    }
    if (drawsOverGL()) {
        Texture2DOver3D::line(*this, xa, ya, xb, yb);
        return;
    }
    if (pixels == nullptr) {
        return;
    }
    markDrawn();

    const int32_t dy = yb - ya;
    const int32_t adx = wrapAbs(xb - xa);
    // Positions carry 10 fractional bits. Starting half a pixel in (512 of 1024) makes the later
    // shift by 10 round to the nearest pixel instead of downwards.
    int32_t fx = xa * 1024 + 512;
    int32_t fy = ya * 1024 + 512;
    int32_t stepX, stepY, count;
    // Steps one whole pixel along the longer axis, so the line has no gaps. From (0, 0) to (4, 2)
    // there are 5 points with a stepY of 512, giving rows 0, 1, 1, 2, 2.
    if (adx >= dy) {
        count = adx + 1;
        stepX = rightward ? 1024 : -1024;
        // adx can be 0 here only when dy is 0 as well: one point is drawn, the step is never used
        // for a pixel, and the test avoids dividing by zero.
        stepY = adx == 0 ? 1024 : dy * 1024 / adx;
    } else {
        count = dy + 1;
        stepY = 1024;
        stepX = (xb - xa) * 1024 / dy;
    }
    for (int32_t i = 0; i < count; ++i) {
        pixels[static_cast<int64_t>(fy >> 10) * surfaceWidth + (fx >> 10)] = pixelColor;
        fx += stepX;
        fy += stepY;
    }
}

// Sorts the corners by y and splits the triangle at the middle one. The upper part is walked down
// from the top corner and the lower part up from the bottom corner, each as rows between a left
// and a right accumulator. Rows go through fillRect, which adds the translation and cuts the
// columns.
void Graphics::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                            int32_t y3) {
    int32_t xa, ya, xb, yb, xc, yc;
    auto order = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
        xa = ax, ya = ay, xb = bx, yb = by, xc = cx, yc = cy;
    };
    if (y1 < y2) {
        if (y1 < y3) {
            if (y2 < y3) {
                order(x1, y1, x2, y2, x3, y3);
            } else {
                order(x1, y1, x3, y3, x2, y2);
            }
        } else {
            order(x3, y3, x1, y1, x2, y2);
        }
    } else if (y2 >= y3) {
        order(x3, y3, x2, y2, x1, y1);
    } else if (y1 < y3) {
        order(x2, y2, x1, y1, x3, y3);
    } else {
        order(x2, y2, x3, y3, x1, y1);
    }
    // Corners all on one row draw nothing, and returning here keeps yc - ya from being a zero
    // divisor below.
    if (ya == yc) {
        return;
    }
    // Finds where the long edge passes the middle corner's row. For (0, 0), (0, 5), (10, 10) that
    // is x = 5, right of xb = 0, so the long edge bounds the rows on the right in both parts.
    const bool longRight = xa + jv::div((yb - ya) * (xc - xa), yc - ya) > xb;
    // Rows outside the clip are skipped: an accumulator advanced n steps at
    // once equals n single steps (wrapping sums), so the drawn rows are the same.
    const int64_t firstRow = int64_t{clipY} - translateY;
    const int64_t endRow = firstRow + clipHeight;
    // Change of x per row with 10 fractional bits: 10 pixels over 20 rows gives 512.
    const int32_t longStep = jv::div((xc - xa) * 1024, yc - ya);
    if (ya != yb) {
        const int32_t shortStep = jv::div((xb - xa) * 1024, yb - ya);
        const int32_t leftStep = longRight ? shortStep : longStep;
        const int32_t rightStep = longRight ? longStep : shortStep;
        int64_t row = std::max<int64_t>(ya, firstRow);
        const int64_t last = std::min<int64_t>(yb, endRow - 1);
        // Rows cut off above the clip: with ya = -50 and a first visible row of 0, the
        // accumulators start 50 steps on. If no row of this part is visible, the loop below does
        // not run.
        const uint32_t skipped = static_cast<uint32_t>(row - ya);
        int32_t leftAcc = static_cast<int32_t>(static_cast<uint32_t>(xa) * 1024u +
                                               skipped * static_cast<uint32_t>(leftStep));
        int32_t rightAcc = static_cast<int32_t>(static_cast<uint32_t>(xa) * 1024u +
                                                skipped * static_cast<uint32_t>(rightStep));
        for (; row <= last; ++row) {
            fillRect(leftAcc >> 10, static_cast<int32_t>(row),
                     (rightAcc >> 10) - (leftAcc >> 10) + 1, 1);
            leftAcc += leftStep;
            rightAcc += rightStep;
        }
    }
    // A flat top has no upper part and a flat bottom no lower part; these tests also keep the
    // short edge's divisor from being 0. When both parts exist they share the middle corner's row,
    // which is simply filled again in the same colour.
    if (yb != yc) {
        const int32_t shortStep = jv::div((xb - xc) * 1024, yb - yc);
        const int32_t upLong = jv::div((xa - xc) * 1024, ya - yc);
        const int32_t leftStep = longRight ? shortStep : upLong;
        const int32_t rightStep = longRight ? upLong : shortStep;
        // Starts at the lowest visible row. With yc = 300 and a last visible row of 199, skipped
        // is 101 and the accumulators are moved back by that many steps.
        int64_t row = std::min<int64_t>(yc, endRow - 1);
        const int64_t last = std::max<int64_t>(yb, firstRow);
        const uint32_t skipped = static_cast<uint32_t>(yc - row);
        int32_t leftAcc = static_cast<int32_t>(static_cast<uint32_t>(xc) * 1024u -
                                               skipped * static_cast<uint32_t>(leftStep));
        int32_t rightAcc = static_cast<int32_t>(static_cast<uint32_t>(xc) * 1024u -
                                                skipped * static_cast<uint32_t>(rightStep));
        for (; row >= last; --row) {
            fillRect(leftAcc >> 10, static_cast<int32_t>(row),
                     (rightAcc >> 10) - (leftAcc >> 10) + 1, 1);
            leftAcc -= leftStep;
            rightAcc -= rightStep;
        }
    }
}

// ---- arcs and round rectangles --------------------------------------------
// Positions come from the runtime's own toRadians, sin, cos and sqrt, whose
// exact values the pixels depend on.

void Graphics::plotArcPoint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t angle, int32_t& px,
                            int32_t& py) {
    // Maps an angle to a point on the ellipse inside the box, adding 0.5 to round. For a 10 x 10
    // box, 0 degrees gives (x + 10, y + 5) and 90 degrees gives (x + 5, y). The sine is subtracted
    // because rows grow downwards while angles run anticlockwise.
    const double t = Math::toRadians(angle);
    px = x + toInt(0.5 + w * (0.5 + 0.5 * Math::cos(t)));
    py = y + toInt(0.5 + h * (0.5 - 0.5 * Math::sin(t)));
}

// Approximates the arc by straight segments, each starting where the one before ended. A larger
// size of 100 gives steps of 5 degrees, 200 gives 512 / 200 + 1 = 3, and 600 gives 1, so big arcs
// stay smooth.
void Graphics::drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle,
                       int32_t arcAngle) {
    normaliseArc(startAngle, arcAngle);
    if (arcAngle == 0) {
        return;
    }
    // Degrees per segment: 512 / the larger size + 1, between 1 and 5; an
    // ellipse of no positive size takes the coarsest step.
    const int32_t larger = w > h ? w : h;
    const int32_t step = larger > 0 ? std::min(512 / larger + 1, 5) : 5;
    int32_t px, py;
    plotArcPoint(x, y, w, h, startAngle, px, py);
    for (int32_t offset = step;; offset += step) {
        // Shortens the last step so that the arc ends exactly at its angle: a sweep of 12 in steps
        // of 5 visits 5, 10 and 12. The loop ends on that equality, which needs the positive sweep
        // ensured above.
        offset = std::min(offset, arcAngle);
        int32_t qx, qy;
        plotArcPoint(x, y, w, h, startAngle + offset, qx, qy);
        drawLine(px, py, qx, qy);
        px = qx;
        py = qy;
        if (offset == arcAngle) {
            break;
        }
    }
}

void Graphics::fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t startAngle,
                       int32_t arcAngle) {
    normaliseArc(startAngle, arcAngle);
    const int32_t cx = x + (w >> 1);
    const int32_t hh = h >> 1;
    const int32_t cy = y + hh;
    if (hh < 0 || arcAngle == 0) {
        return;
    }
    // The bounding rays in pixel space (y up): the point of angle t lies on
    // (w cos t, h sin t) from the centre. A pixel belongs to the slice when
    // its centre lies on the swept side of both rays (one of them, for a
    // sweep over half a turn); the apex belongs to every slice.
    const double t0 = Math::toRadians(startAngle);
    const double t1 = Math::toRadians(startAngle + arcAngle);
    const double e0x = w * Math::cos(t0), e0y = h * Math::sin(t0);
    const double e1x = w * Math::cos(t1), e1y = h * Math::sin(t1);
    const bool full = arcAngle == FULL_TURN;
    const bool wide = arcAngle > FULL_TURN / 2;
    // The signs of two cross products tell on which side of each ray a point lies. For a slice
    // from 0 to 90 degrees in a 10 x 10 box the rays are about (10, 0) and (0, 10): point (3, 4)
    // gives 40 and 30 and is inside, while (-3, 4) gives 40 and -30 and is outside.
    auto inSlice = [&](double px, double py) {
        const bool afterStart = e0x * py - e0y * px >= 0;
        const bool beforeEnd = px * e1y - py * e1x >= 0;
        return wide ? afterStart || beforeEnd : afterStart && beforeEnd;
    };
    // Only rows and columns inside the clip can show.
    const int64_t firstVisible = int64_t{clipY} - translateY - cy;
    const int64_t kFirst = std::max<int64_t>(-hh, firstVisible);
    const int64_t kLast = std::min<int64_t>(hh, firstVisible + clipHeight - 1);
    const int64_t leftVisible = int64_t{clipX} - translateX;
    const int64_t rightVisible = leftVisible + clipWidth - 1;
    for (int64_t k64 = kFirst; k64 <= kLast; ++k64) {
        const int32_t k = static_cast<int32_t>(k64);
        const int32_t row = cy + k;
        // The doubled row offset never exceeds h, so the root below is never taken of a negative
        // number. With w = h = 10 and k = 3 the root is 8 and half is 10 * 8 / 20 = 4. A height of
        // 0 leads to 0 / 0, a NaN that toInt turns into 0.
        const double twoK = 2.0 * k;
        // Half the ellipse's width on this row (0 for a height of 0).
        const int32_t half =
            toInt(w * Math::sqrt(static_cast<double>(h) * h - twoK * twoK) / (2.0 * h));
        const int64_t L = std::max<int64_t>(int64_t{cx} - half, leftVisible);
        const int64_t R = std::min<int64_t>(int64_t{cx} + half, rightVisible);
        // A whole ellipse needs no slice test, so each row is drawn as a single line.
        if (full) {
            if (L <= R) {
                drawLine(static_cast<int32_t>(L), row, static_cast<int32_t>(R), row);
            }
            continue;
        }
        int64_t runStart = -1;
        for (int64_t px = L; px <= R + 1; ++px) {
            const bool in = px <= R && inSlice(static_cast<double>(px - cx), -k);
            if (in && runStart < 0) {
                runStart = px;
            } else if (!in && runStart >= 0) {
                drawLine(static_cast<int32_t>(runStart), row, static_cast<int32_t>(px - 1), row);
                runStart = -1;
            }
        }
    }
}

void Graphics::drawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth,
                             int32_t arcHeight) {
    // a and b serve as the corner radii and are held to half the size, so that opposite corners
    // cannot overlap: w = 100 with arcWidth = 70 gives a = 50. The quarter arcs start at 90
    // degrees for the top left, 0 for the top right, 180 for the bottom left and 270 for the
    // bottom right.
    const int32_t a = std::min(w >> 1, arcWidth);
    const int32_t b = std::min(h >> 1, arcHeight);
    drawArc(x, y, 2 * a, 2 * b, 90, 90);
    drawArc(x + w - 2 * a - 1, y, 2 * a, 2 * b, 0, 90);
    drawArc(x, y + h - 2 * b - 1, 2 * a, 2 * b, 180, 90);
    drawArc(x + w - 2 * a - 1, y + h - 2 * b - 1, 2 * a, 2 * b, 270, 90);
    drawLine(x + a, y, x + w - a, y);
    drawLine(x + a, y + h - 1, x + w - a, y + h - 1);
    drawLine(x, y + b, x, y + h - b);
    drawLine(x + w - 1, y + b, x + w - 1, y + h - b);
}

void Graphics::fillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t arcWidth,
                             int32_t arcHeight) {
    const int32_t a = std::min(w >> 1, arcWidth);
    const int32_t b = std::min(h >> 1, arcHeight);
    fillArc(x, y, 2 * a, 2 * b, 90, 90);
    fillArc(x + w - 2 * a - 1, y, 2 * a, 2 * b, 0, 90);
    fillArc(x, y + h - 2 * b - 1, 2 * a, 2 * b, 180, 90);
    fillArc(x + w - 2 * a - 1, y + h - 2 * b - 1, 2 * a, 2 * b, 270, 90);
    // A full-height middle block and two side blocks between the corners complete the shape. With
    // w = 100 and a = 20 they span 20 to 80, 0 to 20 and 80 to 100, meeting without overlap.
    fillRect(x + a, y, w - 2 * a, h);
    fillRect(x, y + b, a, h - 2 * b);
    fillRect(x + w - a, y + b, a, h - 2 * b);
}

// ---- images and pixel arrays -----------------------------------------------

void Graphics::drawImage(const JavaPtr<Image>& img, int32_t x, int32_t y, int32_t anchor) {
    if (img == nullptr) {
        return;
    }
    x += translateX;
    y += translateY;
    anchorBox(x, y, img->width, img->height, anchor);
    if (img->pixels == nullptr) {
        return;
    }
    VLRect dst;
    if (!clipToClip(x, y, img->width, img->height, dst)) {
        return;
    }
    // The part cut from the front of the image is skipped in the source as well: an image 50 wide
    // at x = -20, with the clip starting at 0, is read from column 20 for 30 columns.
    const VLRect src = rect(int64_t{dst.x} - x, int64_t{dst.y} - y, dst.width, dst.height);
    myBlitter(dst, src, img, TRANS_NONE);
}

void Graphics::drawRegion(const JavaPtr<Image>& img, int32_t xSrc, int32_t ySrc, int32_t width,
                          int32_t height, int32_t transform, int32_t xDest, int32_t yDest,
                          int32_t anchor) {
    if (img == nullptr) {
        return;
    }
    // The region must lie inside the image.
    if (xSrc < 0 || ySrc < 0 || width < 0 || height < 0 || int64_t{xSrc} + width > img->width ||
        int64_t{ySrc} + height > img->height) {
        return;
    }
    if (transform < 0 || transform > 7) {
        transform = TRANS_NONE;
    }
    // The transforms from TRANS_MIRROR_ROT270 upwards turn the region by a quarter, so its width
    // and height change places: 20 x 30 is drawn as 30 x 20. The anchor and the clip have to use
    // the drawn size.
    const bool turned = transform >= TRANS_MIRROR_ROT270;
    const int32_t dw = turned ? height : width;
    const int32_t dh = turned ? width : height;
    anchorBox(xDest, yDest, dw, dh, anchor);
    const int32_t x = xDest + translateX;
    const int32_t y = yDest + translateY;
    if (img->pixels == nullptr) {
        return;
    }
    VLRect dst;
    if (!clipToClip(x, y, dw, dh, dst)) {
        return;
    }
    // Amounts cut on each side of the drawn block.
    const int64_t left = int64_t{dst.x} - x;
    const int64_t top = int64_t{dst.y} - y;
    const int64_t right = int64_t{x} + dw - dst.x - dst.width;
    const int64_t bottom = int64_t{y} + dh - dst.y - dst.height;
    int64_t sx = xSrc, sy = ySrc;
    // Translates the cuts on the drawn block into a start position in the untransformed source.
    // When mirrored, the source's first column is drawn at the right edge, so the cut on the right
    // moves sx; after TRANS_ROT90 the source's columns run downwards, so the cut at the top does.
    switch (transform) {
        case TRANS_MIRROR_ROT180:
            sx += left, sy += bottom;
            break;
        case TRANS_MIRROR:
            sx += right, sy += top;
            break;
        case TRANS_ROT180:
            sx += right, sy += bottom;
            break;
        case TRANS_MIRROR_ROT270:
            sx += top, sy += left;
            break;
        case TRANS_ROT90:
            sx += top, sy += right;
            break;
        case TRANS_ROT270:
            sx += bottom, sy += left;
            break;
        case TRANS_MIRROR_ROT90:
            sx += bottom, sy += right;
            break;
        default:
            sx += left, sy += top;
            break;
    }
    const VLRect src =
        turned ? rect(sx, sy, dst.height, dst.width) : rect(sx, sy, dst.width, dst.height);
    myBlitter(dst, src, img, transform);
}

// Copies a source rectangle to an equally large destination, already clipped, under one of the
// eight transforms. Sizes and bounds are checked again because the loops only move pointers. The
// source is read in its natural order, and the transform decides merely where the destination
// pointer starts and how it moves.
void Graphics::myBlitter(const VLRect& dst, const VLRect& src, const JavaPtr<Image>& img,
                         int32_t transform) {
    if ((pixels == nullptr && !drawsOverGL()) || img == nullptr || img->pixels == nullptr) {
        return;
    }
    if (transform < 0 || transform > 7) {
        transform = TRANS_NONE;
    }
    const bool turned = transform >= TRANS_MIRROR_ROT270;
    const bool sizesMatch = turned ? dst.width == src.height && dst.height == src.width
                                   : dst.width == src.width && dst.height == src.height;
    if (!sizesMatch || !insideSurface(dst.x, dst.y, dst.width, dst.height) || src.x < 0 ||
        src.y < 0 || src.width <= 0 || src.height <= 0 || int64_t{src.x} + src.width > img->width ||
        int64_t{src.y} + src.height > img->height) {
        return;
    }
    if (pixels == nullptr) {
        Texture2DOver3D::blit(dst, src, *img, transform);
        return;
    }
    markDrawn();
    const int64_t W = surfaceWidth;
    const int64_t right = dst.x + dst.width - 1;
    const int64_t lowest = dst.y + dst.height - 1;
    int64_t startX = dst.x, startY = dst.y, stepX = 1, stepY = W;
    // stepX moves the destination for the next source column and stepY for the next source row.
    // For TRANS_ROT90 writing starts at the top right, goes down one surface row per source column
    // and one pixel left per source row.
    switch (transform) {
        case TRANS_MIRROR_ROT180:
            startY = lowest, stepX = 1, stepY = -W;
            break;
        case TRANS_MIRROR:
            startX = right, stepX = -1, stepY = W;
            break;
        case TRANS_ROT180:
            startX = right, startY = lowest, stepX = -1, stepY = -W;
            break;
        case TRANS_MIRROR_ROT270:
            stepX = W, stepY = 1;
            break;
        case TRANS_ROT90:
            startX = right, stepX = W, stepY = -1;
            break;
        case TRANS_ROT270:
            startY = lowest, stepX = -W, stepY = 1;
            break;
        case TRANS_MIRROR_ROT90:
            startX = right, startY = lowest, stepX = -W, stepY = -1;
            break;
        default:
            break;
    }
    uint32_t* d = pixels + startY * W + startX;
    const uint32_t* s = img->pixels + int64_t{src.y} * img->width + src.x;
    // Takes d from one step past the end of a source row to the start of the next: for an
    // untransformed copy this is W minus the width, and for TRANS_ROT90 with width 20 it is -1 -
    // 20 * W.
    const int64_t rowReturn = stepY - src.width * stepX;
    const int64_t rowSkip = img->width - src.width;

    if (!img->keyed && !img->blended) {
        for (int32_t row = 0; row < src.height; ++row) {
            // A step of 1 puts a source row into adjacent pixels, so it can be copied in one go.
            if (stepX == 1) {
                // memmove: an image drawn into its own Graphics overlaps itself.
                std::memmove(d, s, static_cast<size_t>(src.width) * 4);
                d += src.width;
                s += src.width;
            } else {
                for (int32_t col = 0; col < src.width; ++col, d += stepX) {
                    *d = *s++;
                }
            }
            s += rowSkip;
            d += rowReturn;
        }
        return;
    }
    for (int32_t row = 0; row < src.height; ++row) {
        for (int32_t col = 0; col < src.width; ++col, d += stepX) {
            const uint32_t p = *s++;
            const int32_t a = static_cast<int32_t>(p >> 24);
            // A keyed image is all or nothing: alpha 0 leaves the destination and any other alpha
            // copies the pixel as it is. Otherwise 255 copies, 0 skips and the values between are
            // blended.
            if (img->keyed) {
                if (a != 0) {
                    *d = p;
                }
            } else if (a == 255) {
                *d = p;
            } else if (a != 0) {
                *d = blend(*d, p, a);
            }
        }
        s += rowSkip;
        d += rowReturn;
    }
}

// Draws 0xAARRGGBB values from an array, cutting the block to the clip first and checking the
// array afterwards. An array too short for the whole block can therefore still be drawn when its
// missing elements are clipped away.
void Graphics::drawRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset, int32_t scanlength,
                       int32_t x, int32_t y, int32_t width, int32_t height, bool processAlpha) {
    if (rgbData == nullptr) {
        return;
    }
    int64_t X = static_cast<int32_t>(x + translateX);
    int64_t Y = static_cast<int32_t>(y + translateY);
    const int64_t clipRight = int64_t{clipX} + clipWidth;
    const int64_t clipBottom = int64_t{clipY} + clipHeight;
    if (Y > clipBottom || X > clipRight || X + width < clipX || Y + height < clipY) {
        return;
    }
    int64_t off = offset, w = width, h = height;
    // Skips the hidden columns in the array too: X = -5 with a clip starting at 0 and width 20
    // moves off on by 5 and leaves 15 columns. Hidden rows below are skipped by a whole scanlength
    // each.
    if (X < clipX) {
        off += clipX - X;
        w -= clipX - X;
        X = clipX;
    }
    if (Y < clipY) {
        off += (clipY - Y) * scanlength;
        h -= clipY - Y;
        Y = clipY;
    }
    w = std::min(w, clipRight - X);
    h = std::min(h, clipBottom - Y);
    if (w <= 0 || h <= 0 || (pixels == nullptr && !drawsOverGL())) {
        return;
    }
    // Only the elements actually read must lie in the array.
    const int64_t lastRow = off + (h - 1) * scanlength;
    // The smaller and the larger row start are both tested because a negative scanlength reads the
    // array backwards.
    if (std::min(off, lastRow) < 0 || std::max(off, lastRow) + w > rgbData->length) {
        return;
    }
    if (pixels == nullptr) {
        Texture2DOver3D::drawPixels(rgbData->data + off, scanlength, static_cast<int32_t>(X),
                                    static_cast<int32_t>(Y), static_cast<int32_t>(w),
                                    static_cast<int32_t>(h), processAlpha);
        return;
    }
    markDrawn();
    for (int64_t row = 0; row < h; ++row) {
        const int32_t* s = rgbData->data + off + row * scanlength;
        uint32_t* d = pixels + (Y + row) * surfaceWidth + X;
        for (int64_t col = 0; col < w; ++col) {
            const uint32_t p = static_cast<uint32_t>(s[col]);
            if (!processAlpha) {
                // Without processAlpha the source's alpha byte is ignored and the pixel is stored
                // as opaque.
                d[col] = 0xFF000000u | swapRedBlue(p);
                continue;
            }
            const int32_t a = static_cast<int32_t>(p >> 24);
            if (a == 255) {
                d[col] = swapRedBlue(p);
            } else if (a != 0) {
                d[col] = blend(d[col], swapRedBlue(p), a);
            }
        }
    }
}

void Graphics::getRGB(const JavaPtr<JArray<int32_t>>& rgbData, int32_t offset, int32_t scanlength,
                      int32_t x, int32_t y, int32_t width, int32_t height) {
    if (drawsOverGL()) {
        Texture2DOver3D::openFrame();  // the screen cannot be read back: the array stays
        return;
    }
    // Position and size are in surface coordinates; neither translation nor clip applies. Either
    // the whole block is read or the array stays unchanged, and elements between rows are not
    // touched when scanlength exceeds the width.
    if (rgbData == nullptr || pixels == nullptr || width <= 0 || height <= 0 ||
        !insideSurface(x, y, width, height) ||
        !arrayCovers(rgbData->length, offset, scanlength, width, height)) {
        return;
    }
    for (int32_t row = 0; row < height; ++row) {
        const uint32_t* s = pixels + static_cast<int64_t>(y + row) * surfaceWidth + x;
        int32_t* d = rgbData->data + offset + static_cast<int64_t>(row) * scanlength;
        for (int32_t col = 0; col < width; ++col) {
            d[col] = static_cast<int32_t>(swapRedBlue(s[col]));
        }
    }
}

void Graphics::copyArea(int32_t xSrc, int32_t ySrc, int32_t width, int32_t height, int32_t xDest,
                        int32_t yDest, int32_t anchor) {
    // The source must lie in the surface: that also bounds the buffer below.
    if (width <= 0 || height <= 0 || pixels == nullptr ||
        !insideSurface(xSrc, ySrc, width, height)) {
        return;
    }
    // Going through a separate buffer lets source and destination overlap without the copy reading
    // pixels it has just overwritten.
    JavaPtr<JArray<int32_t>> copy;
    try {
        copy = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(width * height));
    } catch (java::lang::OutOfMemoryError&) {
        return;  // no room for the copy: nothing is drawn
    }
    getRGB(copy, 0, width, xSrc, ySrc, width, height);
    anchorBox(xDest, yDest, width, height, anchor);
    // drawRGB adds the translation and applies the clip to the destination, whereas the source
    // position was taken as plain surface coordinates. The copied pixels arrive opaque, because
    // alpha is not processed.
    drawRGB(copy, 0, width, xDest, yDest, width, height, false);
}

// ---- text ------------------------------------------------------------------

void Graphics::drawString(const JavaPtr<java::lang::String>& str, int32_t x, int32_t y,
                          int32_t anchor) {
    if (str != nullptr) {
        drawSubstring(str, 0, str->length(), x, y, anchor);
    }
}

void Graphics::drawChar(unsigned short ch, int32_t x, int32_t y, int32_t anchor) {
    drawUnits(&ch, 1, x, y, anchor);
}

void Graphics::drawChars(const JavaPtr<JArray<unsigned short>>& data, int32_t offset,
                         int32_t length, int32_t x, int32_t y, int32_t anchor) {
    if (length < 1 || data == nullptr || !Font::inRange(data->length, offset, length)) {
        return;
    }
    drawUnits(data->data + offset, length, x, y, anchor);
}

void Graphics::drawSubstring(const JavaPtr<java::lang::String>& str, int32_t offset, int32_t len,
                             int32_t x, int32_t y, int32_t anchor) {
    if (len < 1 || str == nullptr || !Font::inRange(str->length(), offset, len)) {
        return;
    }
    drawUnits(str->units + offset, len, x, y, anchor);
}

// Common end of the text methods: places the text by its anchor, then unpacks and draws the
// visible part of each glyph from left to right. Callers have checked the range of units. Without
// font tables nothing is drawn.
void Graphics::drawUnits(const unsigned short* units, int32_t count, int32_t x, int32_t y,
                         int32_t anchor) {
    const BitmapFontSystem::Tables* t = BitmapFontSystem::tables();
    if (count < 1 || t == nullptr) {
        return;
    }
    const int32_t width = Font::measure(units, count);
    const int32_t fontHeight = t->fontHeight;
    x += translateX;
    y += translateY;
    // Text anchors: HCENTER wins over RIGHT; VCENTER and BOTTOM both apply.
    if ((anchor & HCENTER) != 0) {
        x -= width >> 1;
    } else if ((anchor & RIGHT) != 0) {
        x -= width;
    }
    if ((anchor & VCENTER) != 0) {
        y -= fontHeight >> 1;
    }
    if ((anchor & BOTTOM) != 0) {
        y -= fontHeight;
    }
    // This scratch buffer belongs to the font tables and is reused for each glyph, so a glyph has
    // to be drawn before the next one is unpacked.
    signed char* mask = t->charPixels->data;
    int32_t pen = x;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t glyph = BitmapFontSystem::glyphIndexOf(*t, units[i]);
        if (glyph < 0) {
            pen += Font::MISSING_GLYPH_WIDTH + 1;
            continue;
        }
        const int32_t w = (*t->charWidths)[glyph];
        const int32_t top = y + (*t->charYOffset)[glyph];
        VLRect box;
        if (clipToClip(pen, top, w, fontHeight, box)) {
            // The visible part of the glyph, packed to the front of the scratch.
            const int32_t firstCol = static_cast<int32_t>(int64_t{box.x} - pen);
            const int32_t firstRow = static_cast<int32_t>(int64_t{box.y} - top);
            // Each glyph has fontHeight ints, one per row. With a fontHeight of 12, glyph 3 starts
            // at 36, and with 2 rows clipped off the top reading starts at 38.
            const int32_t* rows = t->packedPixelData->data + glyph * fontHeight + firstRow;
            for (int32_t r = 0; r < box.height; ++r) {
                // Bit 0 is the leftmost column, so shifting right by firstCol drops the columns
                // hidden on the left.
                const uint32_t bits = static_cast<uint32_t>(rows[r]) >> firstCol;
                for (int32_t c = 0; c < box.width; ++c) {
                    // Rows are packed with box.width as their stride, the same layout by which
                    // myBlitChar indexes the mask.
                    mask[r * box.width + c] = static_cast<signed char>(bits >> c & 1u);
                }
            }
            myBlitChar(mask, box.x, box.y, box.width, box.height);
        }
        // The same advance that measure counts for a glyph, so anchored text lines up with its
        // measured width.
        pen += w + 1;
    }
}

void Graphics::myBlitChar(const signed char* mask, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (pixels == nullptr || mask == nullptr || w <= 0 || h <= 0 || !insideSurface(x, y, w, h)) {
        return;  // text is not drawn on the screen over GL (no pixels)
    }
    markDrawn();
    for (int32_t r = 0; r < h; ++r) {
        uint32_t* d = pixels + static_cast<int64_t>(y + r) * surfaceWidth + x;
        for (int32_t c = 0; c < w; ++c) {
            // Zero entries leave the background showing, so text is drawn without a box behind it.
            if (mask[r * w + c] != 0) {
                d[c] = pixelColor;
            }
        }
    }
}

}  // namespace javax::microedition::lcdui
