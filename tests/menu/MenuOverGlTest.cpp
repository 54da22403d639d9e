// A menu screen drawn through OGLGraphics into Mesa and read back: the whole
// 480 x 320 screen against a committed picture (each channel within 2),
// probes at widget centres, and the fade between two screens half way out
// (frame 4) and half way in (frame 9). To refresh the picture after a
// deliberate change: VX_UPDATE_GOLDEN=1 ctest --preset default -R MenuOverGl
// and look at it.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "GlRendererSetUp.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "MenuScreen.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "core/RM.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace vx::test {
namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

constexpr int OVER_GL_W = 480;
constexpr int OVER_GL_H = 320;

struct OverGlColour {
    int r, g, b;
};

OverGlColour overGlChannels(int32_t argb) {
    return {argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF};
}

// c (ARGB, its own alpha scaled by alpha / 255) over an opaque background.
OverGlColour overGlBlend(int32_t background, int32_t c, int alpha) {
    const OverGlColour b = overGlChannels(background), f = overGlChannels(c);
    const int a = ((c >> 24) & 0xFF) * alpha / 255;
    auto mix = [a](int under, int over) { return under + (over - under) * a / 255; };
    return {mix(b.r, f.r), mix(b.g, f.g), mix(b.b, f.b)};
}

class MenuOverGl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlSurface(surface));
        vxtest::setUpFramework();
        setUpMathStatics();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        gui::Widget::resetScrollIndicators();
        dir = std::filesystem::temp_directory_path() /
              ("vx-menu-over-gl-" + std::to_string(::getpid()));
        testsupport::MemoryBundle::install(vxtest::buildMenuScreenBundle(dir));
        game = jnew<vxtest::MenuScreenGame>();
        game->initialize();  // the bootstrap pack: fonts and the renderer's tables
        game->setViewPort(0, 0, OVER_GL_W, OVER_GL_H);
        for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
        }
        ASSERT_TRUE(core::RM::isLoaded());
        game->detectLanguage();  // as the first frame's loadRMS does
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, OVER_GL_W, OVER_GL_H);
        graphics = jnew<OGLGraphics>(renderer.get(), nullptr);
        game->tick();  // enters menu 0, fading in
        for (int k = 0; k < 11; ++k) {
            frame();
        }
        ASSERT_EQ(game->getTransitionDirection(), 0);
    }
    void TearDown() override {
        game = nullptr;
        gui::Widget::resetScrollIndicators();
        testsupport::MemoryBundle::install({});
        std::filesystem::remove_all(dir);
    }

    // Draws one frame; the landscape screen as 0xFFRRGGBB, rows top first.
    std::vector<int32_t> frame() {
        game->drawFrame(*renderer, graphics);
        std::vector<uint8_t> portrait(OVER_GL_H * OVER_GL_W * 4);
        glReadPixels(0, 0, OVER_GL_H, OVER_GL_W, GL_RGBA, GL_UNSIGNED_BYTE, portrait.data());
        std::vector<int32_t> argb(OVER_GL_W * OVER_GL_H);
        for (int y = 0; y < OVER_GL_H; ++y) {
            for (int x = 0; x < OVER_GL_W; ++x) {
                const uint8_t* p =
                    &portrait[((OVER_GL_W - 1 - x) * OVER_GL_H + (OVER_GL_H - 1 - y)) * 4];
                argb[y * OVER_GL_W + x] = int32_t(0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]);
            }
        }
        return argb;
    }
    static void expectNear(const std::vector<int32_t>& shot, int x, int y, OverGlColour want,
                           const char* what) {
        const OverGlColour got = overGlChannels(shot[y * OVER_GL_W + x]);
        EXPECT_NEAR(got.r, want.r, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 3) << what << " at " << x << "," << y;
    }
    gui::Widget::WidgetRef list() {
        return game->getGuiRoot()->findFirst(gui::Widget::FLAG_SCROLLABLE);
    }

    std::unique_ptr<platform::GLSurface> surface;
    std::filesystem::path dir;
    JavaPtr<vxtest::MenuScreenGame> game;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<OGLGraphics> graphics;
};

TEST_F(MenuOverGl, TheScreenMatchesItsPictureAndShowsEachWidget) {
    const std::vector<int32_t> shot = frame();
    const std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "golden" / "MenuOverGl.png";
    if (std::getenv("VX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(vxtest::writePng(golden.string(), OVER_GL_W, OVER_GL_H, shot));
    }
    int w = 0, h = 0;
    std::vector<int32_t> expected;
    ASSERT_TRUE(vxtest::readPng(golden.string(), w, h, expected)) << golden;
    ASSERT_EQ(w, OVER_GL_W);
    ASSERT_EQ(h, OVER_GL_H);
    int worst = 0, worstAt = 0;
    for (size_t k = 0; k < shot.size(); ++k) {
        for (int shift : {16, 8, 0}) {
            const int d = std::abs((shot[k] >> shift & 0xFF) - (expected[k] >> shift & 0xFF));
            if (d > worst) {
                worst = d;
                worstAt = static_cast<int>(k);
            }
        }
    }
    const std::string actual = (std::filesystem::temp_directory_path() / "MenuOverGl-actual.png");
    EXPECT_LE(worst, 2) << "at " << worstAt % OVER_GL_W << "," << worstAt / OVER_GL_W
                        << "; this frame: "
                        << (vxtest::writePng(actual, OVER_GL_W, OVER_GL_H, shot) ? actual : "");

    // The header's fill at its centre (its title is at the left).
    gui::Widget::WidgetRef root = game->getGuiRoot();
    auto header = root->getChild(0)->getBounds();
    expectNear(shot, header->getCenterX(), header->getCenterY(),
               overGlChannels(vxtest::MENU_SCREEN_HEADER), "header");
    // List rows: even rows light, odd rows dark stripes, at their centres
    // (the text is at the left).
    gui::Widget::WidgetRef rows = list();
    for (int k = 0; k < 3; ++k) {
        auto b = rows->getChild(k)->getBounds();
        const int y = b->getCenterY() + rows->getScrollPositionY() +
                      gui::Widget::getScrollIndicatorUpHeight();
        expectNear(shot, b->getCenterX(), y,
                   overGlBlend(vxtest::MENU_SCREEN_BACKGROUND,
                               k % 2 == 0 ? int32_t(0x30C0C0C0) : int32_t(0x30101010), 255),
                   "row stripe");
    }
    // The down indicator under the list, yellow at its centre; no up one.
    auto area = rows->getVisibleArea();
    expectNear(shot, area->getCenterX(), area->bottom + 6, {0xFF, 0xD0, 0x20}, "down indicator");
    expectNear(shot, area->getCenterX(), area->top - 4,
               overGlChannels(vxtest::MENU_SCREEN_BACKGROUND), "no up indicator");
}

TEST_F(MenuOverGl, TheFadeShowsTheOldScreenGoingThenTheNewComing) {
    auto oldRow = list()->getChild(3)->getBounds();
    const int rowX = oldRow->getCenterX();
    const int rowY = oldRow->getCenterY() + gui::Widget::getScrollIndicatorUpHeight();
    game->changeMenu(1, 1);
    std::vector<std::vector<int32_t>> shots;
    for (int k = 1; k <= 11; ++k) {
        shots.push_back(frame());
    }
    auto header = game->getGuiRoot()->getChild(0)->getBounds();
    const int x = header->getCenterX(), y = header->getCenterY();
    // Frame 4: progress 306, the old screen at alpha 102, the new one unseen.
    expectNear(shots[3], x, y,
               overGlBlend(vxtest::MENU_SCREEN_BACKGROUND, vxtest::MENU_SCREEN_HEADER, 102),
               "frame 4 header");
    // Frame 9: progress 816, the old screen gone, the new one at 153.
    expectNear(shots[8], x, y,
               overGlBlend(vxtest::MENU_SCREEN_BACKGROUND, vxtest::MENU_SCREEN_HEADER_B, 153),
               "frame 9 header");
    // Row 4 exists only on the old screen: a dark stripe at frame 4, the
    // background at frame 9.
    expectNear(shots[3], rowX, rowY,
               overGlBlend(vxtest::MENU_SCREEN_BACKGROUND, int32_t(0x30101010), 102), "old row 4");
    expectNear(shots[8], rowX, rowY, overGlChannels(vxtest::MENU_SCREEN_BACKGROUND),
               "frame 9 row 4");
    EXPECT_EQ(game->getTransitionDirection(), 0);
}

}  // namespace
}  // namespace vx::test
