// One screen drawn twice: through OGLGraphics on Mesa from the bundle (2D
// images as textures) and through the lcdui graphics into a software frame
// from the pixel-image bundle (the same sources, images as pixel tables under
// the same ids). Bundle text, images with clear and half-clear pixels, an
// image region, sprites, filled rectangles, some of it clipped and
// translated; colour white and alpha 255 while images draw (the lcdui
// graphics ignores both for images). Opaque image pixels come out identical;
// everything else within 2 per channel (the GL side blends rectangles at the
// 254 of the global alpha). Lines and outlines are rasterised by GL's own
// rules and left to the golden pictures.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "GlRendererSetUp.h"
#include "MathStatics.h"
#include "core/RM.h"
#include "core/graphics/IQZGraphics.h"
#include "core/graphics/MIDP20Graphics.h"
#include "java/lang/Class.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

constexpr int PARITY_W = 480;
constexpr int PARITY_H = 320;
constexpr int32_t PARITY_TEXT = 17;  // "Fly it. Land it."
constexpr int32_t PARITY_BADGE = 385;
constexpr int32_t PARITY_ARROWS = 386;
constexpr int32_t PARITY_SPRITES = 387;
constexpr int32_t PARITY_WHITE = int32_t(0xFFFFFFFF);
// Where the badge lands whole and unclipped, and the arrow sprite's frame.
constexpr int PARITY_BADGE_X = 200, PARITY_BADGE_Y = 30;
constexpr int PARITY_ARROW_X = 94, PARITY_ARROW_Y = 194;  // sprite 0 at (100, 200)

// The screen, the same calls whichever graphics draws it.
void drawParityScreen(core::graphics::IQZGraphics& g) {
    constexpr int32_t TOP_LEFT = core::graphics::IQZGraphics::TOP_LEFT;
    g.setClip(0, 0, PARITY_W, PARITY_H);
    g.setAlpha(255);
    g.setColor(int32_t(0xFF203050));
    g.fillRect(0, 0, PARITY_W, PARITY_H);
    g.setColor(int32_t(0xFFC04020));
    g.fillRect(20, 20, 100, 40);
    g.setColor(PARITY_WHITE);
    g.setFont(0);
    g.drawString(PARITY_TEXT, 30, 100, TOP_LEFT);
    g.drawImage(PARITY_BADGE, PARITY_BADGE_X, PARITY_BADGE_Y);
    g.drawImageAligned(PARITY_BADGE, 300, 60, 1 | 2);
    g.drawImageRegion(PARITY_ARROWS, 250, 150, 0, 12, 12, 12);  // the second frame
    g.drawSprite(0, PARITY_ARROW_X + 6, PARITY_ARROW_Y + 6, 1);
    g.drawSprite(1, 400, 250, 0);
    // A box of its own: translated, clipped, cutting a rectangle, the badge
    // and a line of text.
    g.pushTranslation();
    g.translate(330, 180);
    g.pushClip();
    g.clipRect(0, 0, 50, 30);
    g.setColor(int32_t(0xFF30C060));
    g.fillRect(-10, -10, 80, 60);
    g.setColor(PARITY_WHITE);
    g.drawImage(PARITY_BADGE, 40, 15);
    g.drawString(PARITY_TEXT, -20, 8, TOP_LEFT);
    g.popClip();
    g.popTranslation();
    // Half outside the screen on the left.
    g.drawImage(PARITY_BADGE, -10, 280);
}

void loadParityBundle(const char* dir) {
    java::lang::Class::setResourceOpener(nullptr);
    java::lang::Class::setBundleDirectory(dir);
    RM::dropAll();
    while (RM::load()) {
    }
    ASSERT_FALSE(RM::loadFailed()) << dir;
    vxtest::Text::setLocale(0);
    vxtest::Text::setFontDefinition(vxtest::Text::FONT_TABLE);
    RM::initSprites(PARITY_SPRITES);
}

class OGLGraphicsParity : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlSurface(surface));
        vxtest::setUpFramework();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
    }
    void TearDown() override {
        RM::dropAll();
        java::lang::Class::setBundleDirectory(nullptr);
    }

    // 0xAARRGGBB, rows top first, landscape.
    std::vector<uint32_t> drawnThroughGL() {
        loadParityBundle(VX_BUNDLE_DIR);
        auto renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, PARITY_W, PARITY_H);
        auto g = jnew<OGLGraphics>(renderer.get(), nullptr);
        renderer->begin(g, 0);
        renderer->clearColorBuffer(int32_t(0xFF000000));
        renderer->begin2D(g);
        drawParityScreen(*g);
        renderer->end2D();
        std::vector<uint8_t> rgba(size_t(PARITY_W) * PARITY_H * 4);
        glReadPixels(0, 0, PARITY_H, PARITY_W, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Landscape (x, y) is GL window pixel (319 - y, 479 - x).
        std::vector<uint32_t> out;
        for (int y = 0; y < PARITY_H; ++y) {
            for (int x = 0; x < PARITY_W; ++x) {
                const uint8_t* p = &rgba[(size_t(479 - x) * PARITY_H + (319 - y)) * 4];
                out.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        return out;
    }
    std::vector<uint32_t> drawnInSoftware() {
        loadParityBundle(VX_PIXEL_BUNDLE_DIR);
        auto image = javax::microedition::lcdui::Image::createImage(PARITY_W, PARITY_H);
        auto g = jnew<core::graphics::MIDP20Graphics>();
        g->setGraphics(image->getGraphics());
        drawParityScreen(*g);
        JavaPtr<JArray<int32_t>> argb(new JArray<int32_t>(PARITY_W * PARITY_H));
        image->getRGB(argb, 0, PARITY_W, 0, 0, PARITY_W, PARITY_H);
        std::vector<uint32_t> out;
        for (int i = 0; i < PARITY_W * PARITY_H; ++i) {
            out.push_back(uint32_t((*argb)[i]) | 0xFF000000u);
        }
        return out;
    }

    std::unique_ptr<platform::GLSurface> surface;
};

int parityDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    }
    return worst;
}

TEST_F(OGLGraphicsParity, OneScreenMatchesTheLcduiGraphics) {
    const std::vector<uint32_t> gl = drawnThroughGL();
    const std::vector<uint32_t> soft = drawnInSoftware();
    // The opaque pixels of the whole badge and of the arrow sprite's frame,
    // as the pixel bundle holds them: identical on both sides.
    JavaPtr<JArray<int32_t>> badge = RM::getInts(PARITY_BADGE);
    JavaPtr<JArray<int32_t>> arrows = RM::getInts(PARITY_ARROWS);
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(arrows, nullptr);
    struct Placed {
        const char* name;
        const JArray<int32_t>* pixels;
        int width, x0, y0, srcY, w, h;
    } placed[] = {{"badge", badge.get(), 24, PARITY_BADGE_X, PARITY_BADGE_Y, 0, 24, 20},
                  {"arrow", arrows.get(), 12, PARITY_ARROW_X, PARITY_ARROW_Y, 12, 12, 12}};
    for (const Placed& p : placed) {
        int opaque = 0;
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) {
                const uint32_t source = uint32_t((*p.pixels)[(p.srcY + y) * p.width + x]);
                if (source >> 24 != 0xFF) {
                    continue;
                }
                const size_t at = size_t(p.y0 + y) * PARITY_W + p.x0 + x;
                ASSERT_EQ(gl[at], source) << p.name << " " << x << "," << y;
                ASSERT_EQ(soft[at], source) << p.name << " " << x << "," << y;
                ++opaque;
            }
        }
        EXPECT_GT(opaque, 40) << p.name;
    }
    // Everything: within 2 a channel.
    int outside = 0, worst = 0, differing = 0;
    for (size_t i = 0; i < gl.size(); ++i) {
        const int d = parityDifference(gl[i], soft[i]);
        worst = std::max(worst, d);
        outside += d > 2 ? 1 : 0;
        differing += d > 0 ? 1 : 0;
        if (d > 2 && outside <= 5) {
            ADD_FAILURE() << "at " << i % PARITY_W << "," << i / PARITY_W << std::hex << ": GL "
                          << gl[i] << ", lcdui " << soft[i];
        }
    }
    EXPECT_EQ(outside, 0) << "worst difference " << worst;
    // The screen is not one flat colour: text, images and rectangles drew.
    EXPECT_GT(std::count(soft.begin(), soft.end(), soft[0]), 1000);
    EXPECT_LT(std::count(soft.begin(), soft.end(), soft[0]), PARITY_W * PARITY_H - 3000);
    std::printf("parity: %d of %d pixels differ, by at most %d\n", differing, PARITY_W * PARITY_H,
                worst);
}

}  // namespace
