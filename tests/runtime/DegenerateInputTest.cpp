// Degenerate and out-of-range input to lcdui: every case ends at once, touches
// no memory outside its buffers (checked by the asan preset) and draws nothing
// beyond what the case names.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "LcduiSurface.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"

namespace {

using java::lang::String;
using javax::microedition::lcdui::Graphics;
using javax::microedition::lcdui::Image;
using vxtest::LcduiSurface;
using Picture = std::vector<std::string>;

// Calls drawing operations with empty, negative, overflowing or null arguments and compares the
// resulting pictures. Each case pairs a lambda with the picture it should leave, four strings in
// which "#" is a drawn pixel and "." an untouched one. The test loop gives every case a new
// surface, while the image, arrays and text are made once and shared. Two further tests cover the
// creation of images and making a displayable current that is no canvas.
struct Case {
    const char* what;
    std::function<void(Graphics&)> draw;
    // The 4 x 4 surface afterwards; empty where the input is outside the
    // operation's range and only has to end inside the buffers.
    Picture expected;
};

const Picture BLANK(4, "....");

TEST(DegenerateInput, DrawingEndsAtOnceAndStaysInItsBuffers) {
    // Three pixels wide, so a region that starts at x = 2 with width 3 would end at 5, outside the
    // image.
    JavaPtr<Image> img = Image::createImage(3, 2);
    // Exactly enough for a 2 x 2 block. From offset 3 with a scan length of 2, the last pixel
    // would be at index 3 + 2 + 1 = 6.
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(4));
    JavaPtr<JArray<unsigned short>> chars(new JArray<unsigned short>(2));
    JavaPtr<String> text(new String("ab"));
    // Sizes are picked to defeat plain 32-bit arithmetic: 65536 * 65537 wraps to 65536, which
    // looks like a modest area. With a scan length of -2, the second row would start two elements
    // before the array.
    const Case cases[] = {
        {"drawArc w = h = 0 draws its one point",
         [](Graphics& g) { g.drawArc(1, 2, 0, 0, 0, 90); },
         {"....", "....", ".#..", "...."}},
        // Every point rounds to (x, y).
        {"drawArc w = h = -1",
         [](Graphics& g) { g.drawArc(2, 2, -1, -1, 0, 360); },
         {"....", "....", "..#.", "...."}},
        // A sweep beyond a turn is the whole ellipse: x from 0 to 3.
        {"drawArc with arcAngle MIN_VALUE",
         [](Graphics& g) { g.drawArc(0, 0, 3, 3, 0, INT_MIN); },
         {"####", "#..#", "#..#", "####"}},
        {"drawArc with huge angles",
         [](Graphics& g) { g.drawArc(0, 0, 0, 0, INT_MAX, INT_MAX); },
         {"#...", "....", "....", "...."}},
        {"fillArc with h = 0 draws at most row y",
         [](Graphics& g) { g.fillArc(0, 1, 4, 0, 0, 360); },
         {"....", "..#.", "....", "...."}},
        {"fillArc with a huge height",
         [](Graphics& g) { g.fillArc(0, -INT_MAX, 4, INT_MAX, 0, 90); }, BLANK},
        {"fillTriangle across the int range",
         [](Graphics& g) { g.fillTriangle(0, INT_MIN, 3, 0, 0, INT_MAX); },
         {}},
        {"drawLine with ends far outside",
         [](Graphics& g) { g.drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
         {}},
        {"drawRegion with a source outside the image",
         [&](Graphics& g) { g.drawRegion(img, 2, 0, 3, 2, 0, 0, 0, 0); }, BLANK},
        {"drawRegion with a negative source",
         [&](Graphics& g) { g.drawRegion(img, -1, 0, 2, 2, 5, 0, 0, 0); }, BLANK},
        {"drawImage at the int limit", [&](Graphics& g) { g.drawImage(img, INT_MAX, INT_MAX, 0); },
         BLANK},
        {"drawRGB with an offset past the array",
         [&](Graphics& g) { g.drawRGB(rgb, 3, 2, 0, 0, 2, 2, false); }, BLANK},
        {"drawRGB with a negative scan length reaching before the array",
         [&](Graphics& g) { g.drawRGB(rgb, 0, -2, 0, 0, 2, 2, true); }, BLANK},
        {"drawRGB of a null array",
         [](Graphics& g) { g.drawRGB(nullptr, 0, 1, 0, 0, 1, 1, false); }, BLANK},
        {"getRGB with an offset past the array",
         [&](Graphics& g) { g.getRGB(rgb, 5, 2, 0, 0, 1, 1); }, BLANK},
        {"getRGB of a rectangle leaving the surface",
         [&](Graphics& g) { g.getRGB(rgb, 0, 2, 3, 3, 2, 2); }, BLANK},
        {"copyArea of 65536 x 65537", [](Graphics& g) { g.copyArea(0, 0, 65536, 65537, 1, 1, 0); },
         BLANK},
        {"copyArea from outside the surface", [](Graphics& g) { g.copyArea(-1, 0, 2, 2, 1, 1, 0); },
         BLANK},
        {"text past its end", [&](Graphics& g) { g.drawSubstring(text, 1, 5, 0, 0, 0); }, BLANK},
        {"text before its start", [&](Graphics& g) { g.drawChars(chars, -1, 2, 0, 0, 0); }, BLANK},
        {"a null text", [](Graphics& g) { g.drawString(nullptr, 0, 0, 0); }, BLANK},
        {"rectangles of negative or overflowing size",
         [](Graphics& g) {
             g.fillRect(0, 0, -1, 4);
             g.drawRect(0, 0, 4, -1);
             // Here x + width does not fit an int; a wrapped sum must not bring the rectangle back
             // onto the surface.
             g.fillRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
             // Leaves a clip that misses the surface, so the next fill, which would otherwise
             // cover all of it, draws nothing. It comes after the other calls because it would
             // hide their output too.
             g.setClip(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
             g.fillRect(0, 0, 4, 4);
         },
         BLANK},
    };
    for (const Case& c : cases) {
        // A new surface per case, so that neither pixels nor a changed clip carry over to the next
        // one.
        LcduiSurface s(4, 4);
        c.draw(*s.g);
        // An empty list means "do not compare" and differs from BLANK, which demands an untouched
        // surface.
        if (!c.expected.empty()) {
            EXPECT_EQ(s.picture(), c.expected) << c.what;
        }
    }
    // The 2 x 2 getRGB at (3, 3) would store its first pixel here. The zero shows that a rectangle
    // leaving the surface is refused whole and not cut to the part inside.
    EXPECT_EQ((*rgb)[0], 0);
}

TEST(DegenerateInput, ImagesOfImpossibleSizesAreRefused) {
    EXPECT_THROW(Image::createImage(-1, 5), java::lang::IllegalArgumentException);
    // The product is 2 to the power of 32, which wraps to 0 in 32 bits and would pass for an empty
    // image.
    EXPECT_THROW(Image::createImage(65536, 65536), java::lang::IllegalArgumentException);
}

TEST(DegenerateInput, MakingANonCanvasCurrentSkipsTheHandOver) {
    using namespace javax::microedition::lcdui;
    JavaPtr<Display> display = Display::getDisplay();
    // The master Graphics is given only a raw pointer to these pixels, so the vector must outlive
    // its use; the last line of the test drops the Graphics first.
    std::vector<uint32_t> frame(320 * 480);
    Display::createMasterGraphics(frame.data());
    JavaPtr<Displayable> plain(new Displayable());
    display->setCurrentNonLCDUI(plain);
    EXPECT_EQ(display->getCurrent(), plain);
    EXPECT_EQ(Display::getMyDisplayableCanvas(), nullptr);
    // The display is shared by the whole process, so the test's displayable is taken out again.
    display->setCurrentNonLCDUI(nullptr);
    Display::setMasterGraphics(nullptr);
}

}  // namespace
