// The stand-in game's showcase on Mesa: one frame of the bundle's textured
// meshes, drawn through the renderer, against a committed picture (each
// channel within 2, under 0.1 % of pixels outside that), and probes of what
// must hold whatever the picture: the red box's centre is red, and the
// depth-only scene shows only when an ordinary scene follows it. The menu-like
// screen (a stretched backdrop under the stand-in's 2D layer) has a picture
// of its own, its backdrop probed and its draw calls counted.
//
// To refresh the picture after an intended change, run
//   VX_REFRESH_GOLDEN=1 ctest --preset default -R '^app\.Showcase'
// and look at tests/app/golden/showcase*.png before committing them.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BundleFolder.h"
#include "GlRendererSetUp.h"
#include "GoldenImage.h"
#include "MathStatics.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "RecordingGL.h"
#include "StandInGame.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "core/graphics/MIDP20Graphics.h"
#include "debug/Debug.h"
#include "java/lang/Class.h"
#include "localization/Text.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using game::StandInGame;
using render3d::opengles::RendererGLES;

constexpr int SHOWCASE_WIDTH = 320;
constexpr int SHOWCASE_HEIGHT = 480;
constexpr int32_t SHOWCASE_GOLDEN_FRAME = 30;
constexpr int SHOWCASE_TOLERANCE = 2;
constexpr double SHOWCASE_OUTLIER_SHARE = 0.001;
constexpr int32_t SHOWCASE_TABLES[] = {28,
                                       328,
                                       StandInGame::SHOWCASE_OBJECTS,
                                       StandInGame::SHOWCASE_LIGHTS,
                                       StandInGame::SHOWCASE_BACKGROUNDS,
                                       StandInGame::SHOWCASE_SKY};

// Which scenes a frame has.
enum class ShowcaseScenes { All, DepthOnlyAlone, BackgroundAlone };

// A frame as 0xAARRGGBB words, rows top first (as the PNG stores them).
struct ShowcaseFrame {
    std::vector<int32_t> argb;
    uint32_t at(int x, int y) const { return uint32_t(argb[size_t(y * SHOWCASE_WIDTH + x)]); }
};

class Showcase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(RM::loadFailed());
        for (int32_t table : SHOWCASE_TABLES) {
            RM::load(table);
            ASSERT_NE(RM::getInts(table), nullptr) << "table " << table;
        }
    }
    void TearDown() override { RM::dropAll(); }

    // Draws frame n of the showcase on a fresh renderer and reads it back.
    ShowcaseFrame draw(int32_t n, ShowcaseScenes scenes, JavaPtr<RendererGLES>* kept = nullptr) {
        auto renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
        renderer->init(StandInGame::SHOWCASE_OBJECTS);
        const bool ordinary = scenes == ShowcaseScenes::All;
        StandInGame::setUpShowcase(*renderer, ordinary);
        if (scenes == ShowcaseScenes::BackgroundAlone) {
            renderer->setSceneVisibility(0, false);
        }
        auto graphics = jnew<core::graphics::MIDP20Graphics>();
        StandInGame::drawShowcaseFrame(*renderer, graphics, n, ordinary);
        ShowcaseFrame frame;
        frame.argb = vxtest::readBackArgb(SHOWCASE_WIDTH, SHOWCASE_HEIGHT);
        if (kept != nullptr) {
            *kept = renderer;
        }
        return frame;
    }

    // Where a world point lands in the read-back frame (x, y from the top
    // left): a landscape point (sx, sy) of the 480 x 320 view is GL window
    // (320 - sy, 480 - sx), whose rows count from the bottom.
    static std::pair<int, int> onScreen(RendererGLES& renderer, int32_t x, int32_t y, int32_t z) {
        auto screen = jnew<core::Point3D>(0, 0, 0);
        renderer.projectVertex(jnew<core::Point3D>(x, y, z), screen);
        const int sx = screen->x / 1024, sy = screen->y / 1024;
        return {SHOWCASE_WIDTH - sy, sx};
    }

    std::unique_ptr<platform::GLSurface> surface;
};

bool showcaseIsRed(uint32_t argb) {
    return (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 40 && (argb & 0xFF) < 40;
}

TEST_F(Showcase, TheFrameMatchesItsGoldenPicture) {
    const ShowcaseFrame frame = draw(SHOWCASE_GOLDEN_FRAME, ShowcaseScenes::All);
    const std::string golden = std::string(VX_GOLDEN_DIR) + "/showcase.png";
    vxtest::expectMatchesGolden(golden, SHOWCASE_WIDTH, SHOWCASE_HEIGHT, frame.argb,
                                "showcase-actual.png", SHOWCASE_TOLERANCE, SHOWCASE_OUTLIER_SHARE);
    if (vxtest::refreshingGolden()) {
        GTEST_SKIP() << "refreshed " << golden;
    }
}

TEST_F(Showcase, TheRedBoxSCentreIsRedAtEveryFrameOfAnOrbit) {
    for (int32_t n : {1, 30, 60, 90, 150, 210}) {
        SCOPED_TRACE(n);
        JavaPtr<RendererGLES> renderer;
        const ShowcaseFrame frame = draw(n, ShowcaseScenes::All, &renderer);
        auto [x, y] = onScreen(*renderer, 0, 1024, 0);
        ASSERT_TRUE(x >= 0 && x < SHOWCASE_WIDTH && y >= 0 && y < SHOWCASE_HEIGHT) << x << "," << y;
        EXPECT_TRUE(showcaseIsRed(frame.at(x, y))) << std::hex << frame.at(x, y);
    }
}

// The sphere of the depth-only scene, at its centre: the background when no
// ordinary scene follows (only its depth was drawn), the sphere when one does.
TEST_F(Showcase, TheDepthOnlySceneShowsOnlyWhenAnOrdinarySceneFollows) {
    JavaPtr<RendererGLES> renderer;
    const ShowcaseFrame all = draw(SHOWCASE_GOLDEN_FRAME, ShowcaseScenes::All, &renderer);
    auto [x, y] = onScreen(*renderer, 0, 1024, 2560);
    const ShowcaseFrame alone = draw(SHOWCASE_GOLDEN_FRAME, ShowcaseScenes::DepthOnlyAlone);
    const ShowcaseFrame background = draw(SHOWCASE_GOLDEN_FRAME, ShowcaseScenes::BackgroundAlone);
    EXPECT_EQ(alone.at(x, y), background.at(x, y)) << "the depth-only scene drew colour";
    EXPECT_NE(all.at(x, y), background.at(x, y)) << "the sphere never showed";
    EXPECT_EQ(alone.argb, background.argb);
}

// The sky sphere surrounds the camera: with the other scenes hidden every
// pixel is sky, a blue gradient, and none is left at the clear colour under it.
TEST_F(Showcase, TheSkyCoversTheWholeBackground) {
    const uint32_t clear = uint32_t(
        RM::getValue(StandInGame::SHOWCASE_BACKGROUNDS, StandInGame::SHOWCASE_BACKGROUND_ROW, 1));
    for (int32_t n : {1, SHOWCASE_GOLDEN_FRAME, 150}) {
        SCOPED_TRACE(n);
        const ShowcaseFrame frame = draw(n, ShowcaseScenes::BackgroundAlone);
        int atClear = 0, notBlue = 0;
        for (size_t i = 0; i < frame.argb.size(); ++i) {
            const uint32_t p = uint32_t(frame.argb[i]);
            int difference = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                // The renderer clears channel c to c / 256 of full.
                const int shown = int(double(clear >> shift & 0xFF) * 255.0 / 256.0 + 0.5);
                difference = std::max(difference, std::abs(int(p >> shift & 0xFF) - shown));
            }
            atClear += difference <= SHOWCASE_TOLERANCE ? 1 : 0;
            notBlue += int(p & 0xFF) < int(p >> 16 & 0xFF) + 20 ? 1 : 0;
        }
        EXPECT_EQ(atClear, 0) << "pixels left at the clear colour";
        EXPECT_EQ(notBlue, 0) << "pixels that are not sky";
    }
}

// The menu-like screen: background row 4 (the backdrop stretched over the
// viewport by fillColorBuffer) under the stand-in's 2D layer, drawn through
// the renderer's GL graphics with every GL call counted on the way to Mesa.
class ShowcaseMenu : public Showcase {
  protected:
    void SetUp() override {
        Showcase::SetUp();
        debug::Debug::Debug_globalStaticCreate();
        core::graphics::BitmapFont::BitmapFont_globalStaticCreate();
        localization::Text::Text_globalStaticCreate();
        JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(1));
        (*ids)[0] = localization::Text::STRING_TABLE;
        localization::Text::resetForTests(ids);
        StandInGame::setUpOverlay();
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
        renderer->init(StandInGame::SHOWCASE_OBJECTS);
        renderer->setBackground(StandInGame::SHOWCASE_BACKGROUNDS,
                                StandInGame::MENU_BACKGROUND_ROW);
        auto lcdui = jnew<core::graphics::MIDP20Graphics>();
        lcdui->setClip(0, 0, 480, 320);
        overlay = renderer->getGraphics(lcdui);  // draws and presents its black frame
        gl = jnew<vx::test::RecordingGL>(renderer->gl);
        renderer->gl = gl;
    }
    // One frame: the background, then what draw2D draws; its draw calls.
    size_t frame(const std::function<void()>& draw2D) {
        gl->clear();
        renderer->begin(overlay, 1);
        renderer->begin2D(overlay);
        draw2D();
        renderer->end2D();
        renderer->end(0);
        return gl->count("DrawElements") + gl->count("DrawArrays");
    }
    ShowcaseFrame readBack() {
        ShowcaseFrame out;
        out.argb = vxtest::readBackArgb(SHOWCASE_WIDTH, SHOWCASE_HEIGHT);
        return out;
    }
    // Landscape pixel (x, y) of the 480 x 320 screen as the portrait frame
    // shows it, 0xRRGGBB.
    static uint32_t landscape(const ShowcaseFrame& f, int x, int y) {
        return f.at(SHOWCASE_WIDTH - 1 - y, x) & 0xFFFFFF;
    }
    JavaPtr<RendererGLES> renderer;
    JavaPtr<core::graphics::IQZGraphics> overlay;
    JavaPtr<vx::test::RecordingGL> gl;
};

bool showcaseNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > SHOWCASE_TOLERANCE) {
            return false;
        }
    }
    return true;
}

TEST_F(ShowcaseMenu, TheScreenMatchesItsGoldenPictureInAFewDrawCalls) {
    const size_t draws =
        frame([&] { StandInGame::drawShowcaseOverlay(*overlay, SHOWCASE_GOLDEN_FRAME); });
    const ShowcaseFrame shown = readBack();
    // The backdrop (40 x 30) stretched 12 x 10.67 times: texel centres away
    // from its bands' edges and from the 2D layer show the texel.
    struct Probe {
        int texelX, texelY;
        uint32_t rgb;
    } probes[] = {{25, 12, 0x1E367D}, {5, 22, 0x1E4069}, {12, 20, 0x143252}};
    for (const Probe& p : probes) {
        const int x = p.texelX * 12 + 6, y = (p.texelY * 320 + 160) / 30;
        EXPECT_TRUE(showcaseNear(landscape(shown, x, y), p.rgb))
            << std::hex << landscape(shown, x, y) << " at " << std::dec << x << "," << y;
    }
    // The backdrop, the panel, its outline, the text, the images and sprites,
    // the buttons and the lines: colour changes break the batches, not glyphs.
    std::printf("menu screen: %zu draw calls a frame\n", draws);
    EXPECT_LE(draws, 20u);
    const size_t textDraws = frame([&] {
        overlay->setColor(-1);
        overlay->drawString(StandInGame::OVERLAY_TEXT, 18, 16, 20);
    });
    EXPECT_EQ(textDraws, 2u) << "the backdrop and one call for every glyph of the line";

    const std::string golden = std::string(VX_GOLDEN_DIR) + "/showcase-menu.png";
    frame([&] { StandInGame::drawShowcaseOverlay(*overlay, SHOWCASE_GOLDEN_FRAME); });
    // GL blends into the frame's alpha too, which nobody sees: colours only.
    const ShowcaseFrame again = readBack();
    size_t differing = 0;
    for (size_t i = 0; i < shown.argb.size(); ++i) {
        differing += ((again.argb[i] ^ shown.argb[i]) & 0xFFFFFF) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "the same frame drew differently";
    if (std::getenv("VX_REFRESH_GOLDEN") != nullptr) {
        ASSERT_TRUE(vxtest::writePng(golden, SHOWCASE_WIDTH, SHOWCASE_HEIGHT, shown.argb));
        GTEST_SKIP() << "refreshed " << golden;
    }
    int width = 0, height = 0;
    std::vector<int32_t> expected;
    ASSERT_TRUE(vxtest::readPng(golden, width, height, expected)) << golden;
    ASSERT_EQ(expected.size(), shown.argb.size());
    int outliers = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        outliers += showcaseNear(uint32_t(expected[i]), uint32_t(shown.argb[i])) ? 0 : 1;
    }
    const std::string actual =
        (std::filesystem::path(::testing::TempDir()) / "showcase-menu-actual.png").string();
    EXPECT_LT(outliers, int(double(expected.size()) * SHOWCASE_OUTLIER_SHARE))
        << "the frame drawn is at " << actual
        << (vxtest::writePng(actual, SHOWCASE_WIDTH, SHOWCASE_HEIGHT, shown.argb)
                ? ""
                : " (not written)");
}

}  // namespace
