// The lcdui implementations of IQZGraphics: clip and translation stacks with
// their limits, anchors of int-array images, the hand clipping of
// MIDP20Proxy::drawImage, region draws, sprites, broken texts, run-time
// images and their graphics, and a missing target.
#include <gtest/gtest.h>

#include <memory>

#include "LcduiSurface.h"
#include "TextFixture.h"
#include "core/graphics/MIDP10Graphics.h"
#include "core/proxies/midp20/MIDP20Proxy.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace {

using namespace vxtest;
using core::Rect;
using core::graphics::IQZGraphics;
using core::graphics::MIDP10Graphics;
using core::graphics::MIDP20Graphics;
using core::proxies::midp20::MIDP20Proxy;
using Calls = std::vector<std::string>;

// Text id that the tests overwrite with Text::setString before they draw it.
constexpr int TEXT = 16;

// Two layers are under test: g keeps its own clip and translation, while surface->g is the target
// it passes them to. Tests look at both, and read pixels or g's recorded calls for the drawing
// itself.
struct GraphicsTest : ::testing::Test {
    void SetUp() override {
        setUpFramework(withTemplates({"x"}));
        surface = std::make_unique<LcduiSurface>(200, 100);
        g = jnew<RecordingGraphics>();
        g->setGraphics(surface->g);
    }
    // The target's pixels as 0xAARRGGBB.
    std::vector<int32_t> rgb(int x, int y, int w, int h) {
        // The scan length equals w, so pixel (x + i, y + j) lands at index j * w + i.
        JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(w * h));
        surface->g->getRGB(a, 0, w, x, y, w, h);
        return std::vector<int32_t>(a->data, a->data + w * h);
    }
    int32_t pixel(int x, int y) { return rgb(x, y, 1, 1)[0]; }
    static std::vector<int> edges(const JavaPtr<Rect>& r) {
        return {r->left, r->top, r->right, r->bottom};
    }
    // Turns the target's position and size into edges, right and bottom exclusive, to match what
    // edges() gives for a Rect. Values are relative to the target's translation.
    std::vector<int> targetClip() {
        auto& t = surface->g;
        return {t->getClipX(), t->getClipY(), t->getClipX() + t->getClipWidth(),
                t->getClipY() + t->getClipHeight()};
    }
    std::unique_ptr<LcduiSurface> surface;
    JavaPtr<RecordingGraphics> g;
};

TEST_F(GraphicsTest, ClipStack) {
    g->setClip(0, 0, 100, 100);
    g->pushClip();
    EXPECT_TRUE(g->clipRect(10, 10, 50, 50));
    // The saved clip 0 to 100 cut with 40 to 120 gives 40 to 100. Cutting the last clip, 10 to 60,
    // would have given 40 to 60.
    EXPECT_TRUE(g->clipRect(40, 40, 80, 80));  // from the saved clip, not the last one
    EXPECT_EQ(edges(g->getClip()), std::vector<int>({40, 40, 100, 100}));
    EXPECT_EQ(targetClip(), std::vector<int>({40, 40, 100, 100}));
    // The result is true even though the rectangle has no area; touching edges still count as an
    // overlap.
    EXPECT_TRUE(g->clipRect(100, 0, 10, 10));  // shares an edge: zero width, height 10
    EXPECT_EQ(edges(g->getClip()), std::vector<int>({100, 0, 100, 10}));
    // A miss returns false but still stores the crossed edges 150, 150, 100, 100. The translation
    // by (10, 5) then subtracts from them, which gives 140, 145, 90, 95 below.
    EXPECT_FALSE(g->clipRect(150, 150, 10, 10));
    g->translate(10, 5);
    EXPECT_EQ(edges(g->getClip()), std::vector<int>({140, 145, 90, 95}));
    g->popClip();  // the saved rectangle, unchanged, now in the new coordinates
    EXPECT_EQ(edges(g->getClip()), std::vector<int>({0, 0, 100, 100}));
    // With the translation (10, 5) the bottom edge 100 would lie at absolute 105. The surface ends
    // at 100, which is 95 in translated coordinates.
    EXPECT_EQ(targetClip(), std::vector<int>({0, 0, 100, 95}));  // cut by the surface
    g->popClip();                                                // no push: ignored
    EXPECT_EQ(g->clipDepth, 0);
}

TEST_F(GraphicsTest, ClipStackBeyondItsDepthKeepsThePairs) {
    g->setClip(0, 0, 100, 100);
    // Two more pushes than the stack has room for, followed by as many pops. The surplus must
    // neither write past the stack nor lose the first saved clip, 0 to 100.
    for (int i = 0; i < IQZGraphics::MAX_DEPTH + 2; ++i) {
        g->pushClip();
        g->clipRect(i, i, 100, 100);
    }
    for (int i = 0; i < IQZGraphics::MAX_DEPTH + 2; ++i) {
        g->popClip();
    }
    EXPECT_EQ(g->clipDepth, 0);
    EXPECT_EQ(edges(g->getClip()), std::vector<int>({0, 0, 100, 100}));
}

TEST_F(GraphicsTest, TranslationStack) {
    for (int depth = 1; depth <= IQZGraphics::MAX_DEPTH; ++depth) {
        g->pushTranslation();
        g->translate(7, 3);
        // Translations add up across pushes: at depth 3 the x offset is 21.
        EXPECT_EQ(g->getTranslation()->x, 7 * depth);
    }
    g->pushTranslation();  // one too many: ignored, its pop too
    g->translate(7, 3);
    // Counts down to 0 inclusive, so it pops MAX_DEPTH + 1 times, one pop for each push above. The
    // first answers the ignored push, and the last brings back the offset 0.
    for (int depth = IQZGraphics::MAX_DEPTH; depth >= 0; --depth) {
        g->popTranslation();
    }
    g->popTranslation();  // at depth 0: ignored
    EXPECT_EQ(g->getTranslation()->x, 0);
    EXPECT_EQ(g->getTranslation()->y, 0);
    // The target has to follow the pops too, not just the copy that g keeps.
    EXPECT_EQ(surface->g->getTranslateX(), 0);
    g->setTranslation(4, 9);
    EXPECT_EQ(surface->g->getTranslateY(), 9);
}

TEST_F(GraphicsTest, IntArrayImageAnchors) {
    int id = addInts(std::vector<int32_t>(40 * 20, static_cast<int32_t>(0xFFFF0000u)), 40, 20);
    // Anchor 1 | 2 is HCENTER | VCENTER: left is 100 - 40 / 2 = 80 and top is 50 - 20 / 2 = 40.
    // The checks take the corner pixels and their neighbours just outside.
    g->drawImageAligned(id, 100, 50, 1 | 2);
    EXPECT_EQ(pixel(80, 40), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(pixel(119, 59), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(pixel(79, 40), static_cast<int32_t>(LcduiSurface::BACKGROUND));
    EXPECT_EQ(pixel(120, 59), static_cast<int32_t>(LcduiSurface::BACKGROUND));
    EXPECT_EQ(pixel(80, 60), static_cast<int32_t>(LcduiSurface::BACKGROUND));
    // The first image covers (100, 50), which the second must leave as background, so the surface
    // has to be wiped in between.
    surface->clear();
    g->drawImageAligned(id, 100, 50, 8 | 32);  // RIGHT | BOTTOM: (60, 30) to (100, 50)
    EXPECT_EQ(pixel(60, 30), static_cast<int32_t>(0xFFFF0000u));
    EXPECT_EQ(pixel(100, 50), static_cast<int32_t>(LcduiSurface::BACKGROUND));
}

TEST_F(GraphicsTest, ProxyDrawsOnlyTheVisiblePartOnATranslatedTarget) {
    // Source 16 x 4: pixel (c, r) = 0xFF00rrcc.
    JavaPtr<JArray<int32_t>> src(new JArray<int32_t>(16 * 4));
    // Each pixel carries its own row and column, so a wrong source offset shows up as a wrong
    // colour.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 16; ++c) {
            (*src)[r * 16 + c] = static_cast<int32_t>(0xFF000000u | r << 8 | c);
        }
    }
    auto& t = surface->g;
    t->translate(5, 7);
    t->setClip(0, 0, 20, 100);  // absolute columns 5 to 24
    // Block (2, 1) 12 x 3 at (10, 0): absolute (15, 7); columns 15 to 24 show.
    MIDP20Proxy::drawImage(t, src, 10, 0, 2, 1, 12, 3, 16, true);
    // The proxy may shift the target while it draws, but must leave the translation as it found
    // it.
    EXPECT_EQ(t->getTranslateX(), 5);
    EXPECT_EQ(t->getTranslateY(), 7);
    t->translate(-5, -7);
    // Opens the clip to the whole surface. Under the old one, a refused block further down could
    // be drawn in columns 0 to 4 without being seen.
    t->setClip(0, 0, 200, 100);
    // The window is one column wider than the visible part on either side and one row taller, so
    // spill over an edge is caught.
    std::vector<int32_t> shown = rgb(14, 7, 12, 4);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 12; ++i) {
            int x = 14 + i;
            // Screen column 15 shows source column 2, so column 24 shows 11; the first row shown
            // is source row 1.
            int32_t expected = x >= 15 && x <= 24 && j < 3
                                   ? static_cast<int32_t>(0xFF000000u | (1 + j) << 8 | (2 + x - 15))
                                   : static_cast<int32_t>(LcduiSurface::BACKGROUND);
            EXPECT_EQ(shown[static_cast<size_t>(j * 12 + i)], expected) << x << ", " << 7 + j;
        }
    }
    // A block that does not lie inside the array draws nothing.
    surface->clear();
    // Columns 10 to 21 and rows 2 to 4 run past a source of 16 columns and 4 rows.
    MIDP20Proxy::drawImage(t, src, 0, 0, 10, 2, 12, 3, 16, true);
    // Twenty pixels exist in the array, but one row holds 8 at this scan length, so the block is
    // still refused.
    MIDP20Proxy::drawImage(t, src, 0, 0, 0, 0, 20, 1, 8, true);
    EXPECT_EQ(rgb(0, 0, 20, 3), std::vector<int32_t>(60, LcduiSurface::BACKGROUND));
}

TEST_F(GraphicsTest, DrawImageRegionRestoresTheClip) {
    int id = addInts(std::vector<int32_t>(10 * 10, static_cast<int32_t>(0xFF00FF00u)), 10, 10);
    g->setClip(5, 5, 50, 50);
    g->drawImageRegion(id, 20, 20, 2, 2, 4, 3);
    // The caller's clip must be back in full. If the 4 x 3 region stayed as the clip, later
    // drawing would be cut to it.
    EXPECT_EQ(targetClip(), std::vector<int>({5, 5, 55, 55}));
    EXPECT_EQ(pixel(20, 20), static_cast<int32_t>(0xFF00FF00u));
    EXPECT_EQ(pixel(23, 22), static_cast<int32_t>(0xFF00FF00u));
    EXPECT_EQ(pixel(24, 22), static_cast<int32_t>(LcduiSurface::BACKGROUND));
    EXPECT_EQ(pixel(23, 23), static_cast<int32_t>(LcduiSurface::BACKGROUND));
}

TEST_F(GraphicsTest, SpritesShowOneFrame) {
    int image = addInts(std::vector<int32_t>(8 * 12, -1), 8, 12);
    JavaPtr<JArray<short>> sprites(new JArray<short>(6));
    // Sprite rows are shorts, hence the cast of the image id. The offsets 2 and 1 are subtracted
    // from the draw position, and 8 x 4 is the frame size, so this 12-row image holds three
    // frames.
    short row[] = {static_cast<short>(image), 0, 2, 1, 8, 4};
    std::copy(row, row + 6, sprites->data);
    RM::initSprites(RM::addResource(sprites, RM::TYPE_SHORTS, 6, 1));
    g->setClip(0, 0, 200, 100);
    g->calls.clear();
    g->drawSprite(0, 50, 50, 2);
    g->drawSprite(1, 50, 50, 0);  // no such row: ignored
    // The clip starts at 50 - 2 = 48 and 50 - 1 = 49. Frame 2 is brought into it by moving the
    // image up two frames: 49 - 2 * 4 = 41. Anchor 20 is LEFT | TOP.
    EXPECT_EQ(g->calls, Calls({"clip 48 49 8 4", "image " + std::to_string(image) + " 48 41 20"}));
}

TEST_F(GraphicsTest, BrokenTextLinesStackUpFromTheBottom) {
    installThreeGlyphFont();  // line height 12
    g->setFont(0);
    g->recordSubStrings = true;
    // A recorded line reads start, length, x, y and anchor. With BOTTOM the last line sits at y
    // 100 and the others 12 apart above it; with VCENTER the three lines spread around 100. The
    // empty line makes no call but keeps its 12 rows.
    struct Case {
        const char* text;
        int anchor;
        Calls lines;
    } cases[] = {
        {"A\nB\nC", 4 | 32, {"sub 0 1 10 76 36", "sub 2 1 10 88 36", "sub 4 1 10 100 36"}},
        {"A\n\nC", 4 | 32, {"sub 0 1 10 76 36", "sub 3 1 10 100 36"}},
        {"A\nB\nC", 4 | 2, {"sub 0 1 10 88 6", "sub 2 1 10 100 6", "sub 4 1 10 112 6"}},
    };
    for (const Case& c : cases) {
        Text::setString(TEXT, jstr(c.text));
        // The text has just been replaced, so it is broken again before it is drawn.
        Text::breakLine(TEXT, 0, 1000);
        g->calls.clear();
        g->drawString(TEXT, 10, 100, c.anchor);
        EXPECT_EQ(g->calls, c.lines) << c.text;
        EXPECT_EQ(Text::getStringHeight(TEXT, 0), 36);
    }
}

TEST_F(GraphicsTest, RunTimeImagesAndTheirGraphics) {
    installThreeGlyphFont();  // takes ids 0 to 2
    int id = g->createImage(30, 10);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(RM::getType(id), 1);
    EXPECT_EQ(RM::getWidth(id), 30);
    EXPECT_EQ(RM::getHeight(id), 10);
    // Ids follow one another, so the image after id 3 gets 4. A negative size gives -1 and no
    // image.
    EXPECT_EQ(g->createImage(1, 4, 4), 4);
    EXPECT_EQ(g->createImage(-1, 4), -1);

    JavaPtr<IQZGraphics> ig = g->getImageGraphics(id);
    ASSERT_NE(ig, nullptr);
    // The graphics object is kept per image: a second request returns the same one, not a new one
    // with fresh state.
    EXPECT_EQ(g->getImageGraphics(id), ig);
    EXPECT_NE(JavaPtr<MIDP10Graphics>(ig), nullptr);
    // JavaPtr conversion between these classes is checked and gives null on a mismatch, so this
    // proves that the image's graphics is not a MIDP20Graphics.
    EXPECT_EQ(JavaPtr<MIDP20Graphics>(ig), nullptr);
    // It draws into the image, and the image draws like any type-1 resource.
    ig->setColor(static_cast<int32_t>(0xFF0000FFu));
    ig->fillRect(0, 0, 30, 10);
    g->drawImage(id, 100, 50);
    EXPECT_EQ(pixel(129, 59), static_cast<int32_t>(0xFF0000FFu));
    EXPECT_EQ(pixel(130, 59), static_cast<int32_t>(LcduiSurface::BACKGROUND));
    // Not an image: no graphics.
    EXPECT_EQ(g->getImageGraphics(0), nullptr);
    // Id 0 exists but belongs to the font, and -5 is no id; both must give null.
    EXPECT_EQ(g->getImageGraphics(-5), nullptr);
}

TEST_F(GraphicsTest, WithoutATargetNothingIsDrawn) {
    auto bare = jnew<MIDP20Graphics>();
    int image = addInts(std::vector<int32_t>(4, -1), 2, 2);
    EXPECT_EQ(bare->setColor(5), -1);
    // setColor returns the colour it replaces, so the 5 shows that the state is kept even with no
    // target. The alpha stays 255 although 5 and 6 have a zero top byte.
    EXPECT_EQ(bare->setColor(6), 5);
    EXPECT_EQ(bare->getAlpha(), 255);
    bare->setClip(0, 0, 10, 10);
    bare->pushClip();
    bare->clipRect(1, 1, 2, 2);
    bare->popClip();
    bare->translate(3, 3);
    bare->drawImage(image, 0, 0);
    bare->drawImageRegion(image, 0, 0, 0, 0, 1, 1);
    bare->drawLine(0, 0, 5, 5);
    bare->fillRect(0, 0, 5, 5);
    Text::setString(TEXT, jstr("x"));
    bare->drawString(TEXT, 0, 0, 20);
    // The translation is tracked in the object itself, so it changes although no target could
    // receive it.
    EXPECT_EQ(bare->getTranslation()->x, 3);
}

}  // namespace
