// OGLGraphics in front of a renderer that records the 2D primitives it is
// handed: software clipping, the translation, the stacks and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "MathStatics.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Rect.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"
#include "render3d/opengles/TextureInfo.h"

namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;
using render3d::opengles::TextureInfo;

constexpr int32_t IMAGE_32x16 = 7;

// Primitives as the batches would get them; image 7 is a 32 x 16 texture,
// other ids have an empty one and negative ids none, as in the texture cache.
class PrimitiveLog : public RendererGLES {
  public:
    // The target rectangle on the screen, then the source rectangle in the texture. The defaulted
    // comparison lets a test compare whole vectors of these.
    struct Image {
        int32_t x, y, w, h, sx, sy, sw, sh;
        bool operator==(const Image&) const = default;
    };
    struct Line {
        int32_t x1, y1, x2, y2;
        bool operator==(const Line&) const = default;
    };
    // The first argument is dropped, so the log shows where something was drawn but not which
    // image it was.
    void renderImage(int32_t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh) override {
        images.push_back({x, y, w, h, sx, sy, sw, sh});
    }
    void fillRect2D(int32_t x, int32_t y, int32_t w, int32_t h, int32_t) override {
        rects.push_back({x, y, w, h});
    }
    using RendererGLES::drawLine;
    // The using line above keeps the base class's other drawLine overloads visible, which this
    // override would otherwise hide. The coordinates are copied out, so the log stays right even
    // if the caller changes its points afterwards.
    void drawLine(const Vec& a, const Vec& b, int32_t) override {
        lines.push_back({a->x, a->y, b->x, b->y});
    }
    // No GL is involved: a bare TextureInfo supplies the width and height that clipping works
    // with. For ids other than 7 the size stays as the constructor leaves it.
    TextureRef vlptr_defineTexture(int32_t resource, int32_t) override {
        if (resource < 0) {
            return nullptr;
        }
        auto info = jnew<TextureInfo>();
        if (resource == IMAGE_32x16) {
            info->width = 32;
            info->height = 16;
        }
        return info;
    }
    std::vector<Image> images;
    std::vector<std::vector<int32_t>> rects;
    std::vector<Line> lines;
};

class OGLGraphicsClip : public testing::Test {
  protected:
    void SetUp() override {
        // The statics are set up before the first renderer is constructed, the abstract renderer's
        // ahead of those of RendererGLES.
        vx::test::setUpMathStatics();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        renderer = jnew<PrimitiveLog>();
        // Must come before the graphics is made, which takes its first clip from the viewport;
        // setClip then narrows that to the 100 x 100 used by the tests.
        renderer->setViewport(0, 0, 480, 320);
        g = jnew<OGLGraphics>(renderer.get(), nullptr);
        g->setClip(0, 0, 100, 100);
    }
    JavaPtr<PrimitiveLog> renderer;
    // Built with a plain pointer to the renderer. Declared after it, so it is destroyed first and
    // does not outlive what it points to.
    JavaPtr<OGLGraphics> g;
};

// The fixture's own graphics is clipped to 100 x 100 by now, so 480 x 320 shows that a new one
// looks at the viewport and not at another graphics' clip.
TEST_F(OGLGraphicsClip, TheClipStartsAsTheViewportOfConstruction) {
    auto fresh = jnew<OGLGraphics>(renderer.get(), nullptr);
    EXPECT_EQ(fresh->getClip()->right, 480);
    EXPECT_EQ(fresh->getClip()->bottom, 320);
    EXPECT_EQ(fresh->getColor(), int32_t(0xFF000000));
    EXPECT_EQ(fresh->getAlpha(), 255);
}

TEST_F(OGLGraphicsClip, ImagesAreClippedInSoftware) {
    struct Case {
        const char* name;
        int32_t x, y;
        std::vector<PrimitiveLog::Image> sent;
    };
    // What is cut from the target is cut from the source too, which keeps the scale at one. At x =
    // -12 twelve columns go, so x becomes 0, the source starts at 12 and 20 columns remain; at 90
    // the clip edge at 100 leaves 10.
    const std::vector<Case> cases = {
        {"inside", 10, 20, {{10, 20, 32, 16, 0, 0, 32, 16}}},
        {"outside", 200, 20, {}},
        {"half out on the left", -12, 20, {{0, 20, 20, 16, 12, 0, 20, 16}}},
        {"cut at the bottom right", 90, 90, {{90, 90, 10, 10, 0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        renderer->images.clear();
        g->drawImage(IMAGE_32x16, c.x, c.y);
        EXPECT_EQ(renderer->images, c.sent) << c.name;
    }
}

// The source offset is (8, 4) and the size 6 x 5 serves for both rectangles, so texels map one to
// one instead of the 32 x 16 image being squeezed in.
TEST_F(OGLGraphicsClip, ARegionIsCroppedNotStretched) {
    g->drawImageRegion(IMAGE_32x16, 10, 10, 8, 4, 6, 5);
    EXPECT_EQ(renderer->images, (std::vector<PrimitiveLog::Image>{{10, 10, 6, 5, 8, 4, 6, 5}}));
}

// Arguments are the target rectangle, then the source rectangle. 64 x 32 drawn from 32 x 16
// doubles the size; a target side that is zero or negative sends nothing to the renderer.
TEST_F(OGLGraphicsClip, TheScaledPathStretchesTheWholeSourceAndRefusesZeroSizes) {
    g->drawImageInternal(IMAGE_32x16, 0, 0, 64, 32, 0, 0, 32, 16);
    EXPECT_EQ(renderer->images, (std::vector<PrimitiveLog::Image>{{0, 0, 64, 32, 0, 0, 32, 16}}));
    renderer->images.clear();
    g->drawImageInternal(IMAGE_32x16, 0, 0, 0, 32, 0, 0, 32, 16);
    g->drawImageInternal(IMAGE_32x16, 0, 0, 64, 0, 0, 0, 32, 16);
    g->drawImageInternal(IMAGE_32x16, 0, 0, -4, 8, 0, 0, 32, 16);
    EXPECT_TRUE(renderer->images.empty());
}

TEST_F(OGLGraphicsClip, UnknownImagesAndSpritesDrawNothing) {
    g->drawImage(-1, 0, 0);
    // The repeat covers a second request for an id already found to be unknown.
    g->drawImage(-1, 0, 0);
    g->drawImage(12345, 0, 0);  // no resource: an empty texture
    g->drawImageAligned(-3, 0, 0, 3);
    g->drawImageRegion(-3, 0, 0, 0, 0, 4, 4);
    g->drawSprite(-1, 0, 0, 0);
    g->drawSprite(1 << 20, 0, 0, 0);
    EXPECT_TRUE(renderer->images.empty());
    // The refused sprite calls must leave the clip as it was.
    EXPECT_EQ(g->getClip()->right, 100);
    // This fixture loads no sprite table, so even plausible indices such as 0 and 5 report zero
    // width and zero frames.
    for (int32_t s : {-1, 0, 5}) {
        EXPECT_EQ(g->getSpriteWidth(s), 0);
        EXPECT_EQ(g->getSpriteFrames(s), 0);
    }
}

// The clip is kept in translated coordinates: moving the origin by (10, 20) turns its left edge 0
// into -10 and its top into -20, the same place on the screen. Primitives get the translation
// added, so the line from (1, 2) to (3, 4) arrives as (11, 22) to (13, 24).
TEST_F(OGLGraphicsClip, ATranslationKeepsTheClipOnTheScreenAndMovesEveryPrimitive) {
    g->translate(10, 20);
    EXPECT_EQ(g->getClip()->left, -10);
    EXPECT_EQ(g->getClip()->top, -20);
    g->drawImage(IMAGE_32x16, 0, 0);
    g->fillRect(0, 0, 5, 5);
    g->drawLine(1, 2, 3, 4);
    EXPECT_EQ(renderer->images, (std::vector<PrimitiveLog::Image>{{10, 20, 32, 16, 0, 0, 32, 16}}));
    EXPECT_EQ(renderer->rects, (std::vector<std::vector<int32_t>>{{10, 20, 5, 5}}));
    EXPECT_EQ(renderer->lines, (std::vector<PrimitiveLog::Line>{{11, 22, 13, 24}}));
}

TEST_F(OGLGraphicsClip, ClipRectStartsAgainFromThePushedClip) {
    g->pushClip();
    EXPECT_TRUE(g->clipRect(50, 50, 100, 100));
    // Cutting the previous result, 50 to 100, would give a left edge of 50. Getting 0 to 60 shows
    // that the rectangle is cut against the pushed clip instead.
    EXPECT_TRUE(g->clipRect(0, 0, 60, 60));
    EXPECT_EQ(g->getClip()->left, 0);
    EXPECT_EQ(g->getClip()->right, 60);
    // x = 200 lies beyond the pushed clip's right edge at 100; an empty result is reported as
    // false.
    EXPECT_FALSE(g->clipRect(200, 0, 10, 10));
    g->popClip();
    EXPECT_EQ(g->getClip()->right, 100);
}

// Both stacks start empty here, so the first two pops must change nothing.
TEST_F(OGLGraphicsClip, TheStacksIgnoreTooManyPushesAndPopsOfNothing) {
    g->popClip();
    g->popTranslation();
    EXPECT_EQ(g->getClip()->right, 100);
    // Nothing pushed: clipRect narrows the current clip.
    EXPECT_TRUE(g->clipRect(10, 10, 200, 200));
    EXPECT_EQ(g->getClip()->left, 10);
    EXPECT_EQ(g->getClip()->right, 100);
    g->setClip(0, 0, 100, 100);
    // Twelve pushes drive both stacks to their limit, where the depth stays at STACK_DEPTH. The
    // clip and translation change after each push, so a wrongly restored entry would show.
    for (int i = 0; i < 12; ++i) {
        g->pushClip();
        g->pushTranslation();
        g->setClip(i, i, 10, 10);
        g->translate(1, 1);
    }
    EXPECT_EQ(g->clipDepth, OGLGraphics::STACK_DEPTH);
    EXPECT_EQ(g->translationDepth, OGLGraphics::STACK_DEPTH);
    // Popped in reverse, as setTranslation moves the clip too.
    for (int i = 0; i < 12; ++i) {
        // Surplus pops are ignored, so twelve of them empty the stacks whatever the depth. The
        // last effective pair brings back what the first push saved: translation 0 and clip 0 to
        // 100.
        g->popTranslation();
        g->popClip();
    }
    EXPECT_EQ(g->getTranslation()->x, 0);
    EXPECT_EQ(g->getClip()->left, 0);
    EXPECT_EQ(g->getClip()->right, 100);
}

// Unclipped, the outline would reach 110. All four lines are still sent, with their ends pulled
// inside; both ends are checked because two of the sides run backwards.
TEST_F(OGLGraphicsClip, AnOutlineStaysInsideTheClip) {
    g->drawRect(90, 90, 20, 20);
    ASSERT_EQ(renderer->lines.size(), 4u);
    for (const auto& l : renderer->lines) {
        EXPECT_LT(std::max(l.x1, l.x2), 100);
        EXPECT_LT(std::max(l.y1, l.y2), 100);
    }
    renderer->lines.clear();
    g->drawRect(10, 10, 20, 20);
    // The right side is at 10 + 20 = 30, not 29, so an outline covers one pixel more than a fill
    // of the same size. The last two lines start at the bottom right corner and end at 9 and 11,
    // not at 10.
    EXPECT_EQ(renderer->lines,
              (std::vector<PrimitiveLog::Line>{
                  {10, 10, 30, 10}, {10, 10, 10, 30}, {30, 30, 30, 9}, {30, 30, 11, 30}}));
}

// An outline includes x + w and y + h. With x = -20 and w = 20 the right side falls on 0, still
// inside the clip, while x = -30 puts it at -10 and nothing is drawn. One side may be zero, which
// leaves a line, but not both.
TEST_F(OGLGraphicsClip, OutlinesOfZeroWidthOrHeightAndOnTheClipEdgeAreDrawn) {
    using Line = PrimitiveLog::Line;
    const struct {
        const char* what;
        int32_t rect[4];  // x, y, w, h
        std::vector<Line> lines;
    } cases[] = {
        {"zero width: a 41-pixel line",
         {10, 20, 0, 40},
         {{10, 20, 10, 20}, {10, 20, 10, 60}, {10, 60, 10, 19}, {10, 60, 11, 60}}},
        {"zero height",
         {10, 20, 30, 0},
         {{10, 20, 40, 20}, {10, 20, 10, 20}, {40, 20, 40, 19}, {40, 20, 11, 20}}},
        {"right edge on the clip's left edge",
         {-20, 10, 20, 30},
         {{0, 10, 0, 10}, {0, 10, 0, 40}, {0, 40, 0, 9}, {0, 40, 1, 40}}},
        {"bottom edge on the clip's top edge",
         {10, -20, 30, 20},
         {{10, 0, 40, 0}, {10, 0, 10, 0}, {40, 0, 40, -1}, {40, 0, 11, 0}}},
        {"left of the clip", {-30, 10, 20, 30}, {}},
        {"nothing at all", {50, 50, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        renderer->lines.clear();
        g->drawRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        EXPECT_EQ(renderer->lines, c.lines) << c.what;
    }
}

// The refusal is a value rather than a failure: image id 0 from either createImage and null from
// getImageGraphics, which callers have to expect.
TEST_F(OGLGraphicsClip, NoOffScreenImagesOverGL) {
    EXPECT_EQ(g->createImage(4, 8, 8), 0);
    EXPECT_EQ(g->createImage(8, 8), 0);
    EXPECT_EQ(g->getImageGraphics(1), nullptr);
}

// The lines drawString hands on, as (start, length, x, y, anchor).
class LineLog : public OGLGraphics {
  public:
    // Takes the place of the real text drawing, so drawString's line layout can be checked without
    // any glyph being rendered.
    void drawSubString(int32_t, int32_t start, int32_t length, int32_t x, int32_t y,
                       int32_t anchor) override {
        lines.push_back({start, length, x, y, anchor});
    }
    std::vector<std::vector<int32_t>> lines;
};

TEST(OGLGraphicsText, BrokenLinesStackUpFromTheAnchor) {
    constexpr int32_t text = 16;
    vxtest::setUpFramework(vxtest::withTemplates({"A\nB\nC"}));
    vxtest::installThreeGlyphFont();  // line height 12
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    auto renderer = jnew<PrimitiveLog>();
    auto g = jnew<LineLog>(renderer.get(), nullptr);
    g->setFont(0);
    // The width of 1000 is far more than one glyph needs, so the text breaks at its newlines
    // alone. Those sit at index 1 and 3, which gives starts 0, 2 and 4 with length 1.
    localization::Text::breakLine(text, 0, 1000);
    struct Case {
        int32_t anchor;
        std::vector<std::vector<int32_t>> lines;
    };
    // Lines are 12 apart and y is 100. With 32 (bottom) the last line stays at 100 and the first
    // goes up two lines to 76; with 2 (vertical centre) it goes up one to 88; with 16 (top) it
    // starts at 100. The anchor itself is passed on unchanged.
    const Case cases[] = {
        {4 | 32, {{0, 1, 10, 76, 36}, {2, 1, 10, 88, 36}, {4, 1, 10, 100, 36}}},
        {4 | 2, {{0, 1, 10, 88, 6}, {2, 1, 10, 100, 6}, {4, 1, 10, 112, 6}}},
        {4 | 16, {{0, 1, 10, 100, 20}, {2, 1, 10, 112, 20}, {4, 1, 10, 124, 20}}},
    };
    for (const Case& c : cases) {
        g->lines.clear();
        g->drawString(text, 10, 100, c.anchor);
        EXPECT_EQ(g->lines, c.lines) << c.anchor;
    }
    // There is no fixture to tidy up here, so the test empties the bundle itself.
    testsupport::MemoryBundle::install({});
}

}  // namespace
