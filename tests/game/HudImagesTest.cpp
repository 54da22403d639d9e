// The ride HUD drawn on Mesa over an empty 3D frame with the bundle's images
// and buttons: a score mission with its four buttons, lean back pressed, and
// the hint column of two required tricks, one done; and the crash flash.
// Compared with committed pictures (each channel within 2, under 0.1 % of
// pixels outside that), and probes that hold whatever the pictures: each
// button covers its rectangle and nothing beside it, the pressed one is lit,
// the check mark is green, the flash tints the whole view red.
//
// To refresh the pictures after an intended change, run
//   VX_REFRESH_GOLDEN=1 ctest --preset default -R '^game\.HudImages\.'
// and look at tests/game/golden/hud-*.png before committing them.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/FakeLoopClock.h"
#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "RideViewFixture.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "game/HeightMapInts.h"
#include "java/lang/Class.h"
#include "localization/Text.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace vx::test {
namespace {

using render3d::opengles::RendererGLES;

constexpr int HUD_WIDTH = 480;
constexpr int HUD_HEIGHT = 320;

struct HudImage {
    std::vector<int32_t> argb;  // rows top first
    uint32_t at(int x, int y) const { return uint32_t(argb[size_t(y * HUD_WIDTH + x)]); }
};

int hudChannel(uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}
int hudRed(uint32_t c) {
    return hudChannel(c, 16);
}
int hudGreen(uint32_t c) {
    return hudChannel(c, 8);
}
int hudBlue(uint32_t c) {
    return hudChannel(c, 0);
}

class HudImages : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        surface = platform::GLSurface::create(error);
        ASSERT_NE(surface, nullptr) << error;
        vxtest::setUpFramework();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        game::IHeightMap::IHeightMap_globalStaticCreate();
        game3d::Bike::Bike_globalStaticCreate();
        verletphysics3d::VerletSystem3d::setBulletTime(1024);
        java::lang::Class::setResourceOpener(nullptr);
        java::lang::Class::setBundleDirectory(VX_BUNDLE_DIR);
        core::RM::dropAll();
        while (core::RM::load()) {
        }
        ASSERT_FALSE(core::RM::loadFailed());
        core::RM::preloadPack(0);
        localization::Text::setLocale(0);
        localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
        core::math::FM::setRandomSeed(20261212);

        game = jnew<ViewGame>();
        terrain = jnew<game::HeightMapInts>(true);
        terrain->setHeight(TEST_TERRAIN, 1024, 0, 0);
        verletphysics3d::VerletSystem3d::setListener(jnew<BikeContactListener>(terrain));
        renderer = jnew<RendererGLES>();
        game->renderer = renderer;
        game->heightMap = terrain;
        game->setViewPort(0, 0, HUD_WIDTH, HUD_HEIGHT);
        game->initRenderer();
        bike = jnew<game3d::Bike>(0, renderer, 0, 0, 0);
        bike->respawnAt(16384, terrain);
        game->player = bike;
        (*game->bikes)[0] = bike;
        game->changeState(game3d::Game3d::STATE_RIDE);
        game->missionGoal = 2;
        game->resetFloatingScores();
        bike->score = 1234;
        renderer->setViewport(0, 0, HUD_WIDTH, HUD_HEIGHT);
        g = jnew<render3d::opengles::OGLGraphics>(renderer.get(), nullptr);
        g->setFont(0);
    }
    void TearDown() override {
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        core::RM::dropAll();
    }

    HudImage frame() {
        g->setColor(static_cast<int32_t>(0xFF000000));  // the clear colour
        renderer->begin(g, 3);
        renderer->begin2D(g);
        g->setColor(-1);
        game->drawHud(g);
        renderer->end2D();
        // The landscape view lies turned in the 320 x 480 window: landscape
        // pixel (x, y) is window pixel (319 - y, 479 - x).
        std::vector<uint8_t> rgba(size_t(HUD_WIDTH) * HUD_HEIGHT * 4);
        glReadPixels(0, 0, HUD_HEIGHT, HUD_WIDTH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        renderer->end(1);
        HudImage image;
        image.argb.resize(size_t(HUD_WIDTH) * HUD_HEIGHT);
        for (int y = 0; y < HUD_HEIGHT; ++y) {
            for (int x = 0; x < HUD_WIDTH; ++x) {
                const uint8_t* p = &rgba[size_t((479 - x) * 320 + (319 - y)) * 4];
                image.argb[size_t(y * HUD_WIDTH + x)] =
                    int32_t(0xFFu << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        return image;
    }
    void expectGolden(const HudImage& image, const char* name) {
        const std::string golden =
            (std::filesystem::path(__FILE__).parent_path() / "golden" / name).string();
        if (std::getenv("VX_REFRESH_GOLDEN") != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
            ASSERT_TRUE(vxtest::writePng(golden, HUD_WIDTH, HUD_HEIGHT, image.argb));
            return;
        }
        int width = 0, height = 0;
        std::vector<int32_t> expected;
        ASSERT_TRUE(vxtest::readPng(golden, width, height, expected)) << golden;
        ASSERT_EQ(width, HUD_WIDTH);
        ASSERT_EQ(height, HUD_HEIGHT);
        int outliers = 0, worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            int difference = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                difference = std::max(difference, std::abs(hudChannel(expected[i], shift) -
                                                           hudChannel(image.argb[i], shift)));
            }
            worst = std::max(worst, difference);
            outliers += difference > 2 ? 1 : 0;
        }
        const std::string actual =
            (std::filesystem::path(::testing::TempDir()) / (std::string("actual-") + name))
                .string();
        EXPECT_LT(outliers, int(double(expected.size()) * 0.001))
            << name << ": worst channel difference " << worst << "; the frame drawn is at "
            << actual
            << (vxtest::writePng(actual, HUD_WIDTH, HUD_HEIGHT, image.argb) ? ""
                                                                            : " (not written)");
    }

    FakeLoopClock clock{1'000'000};
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<ViewGame> game;
    JavaPtr<game::IHeightMap> terrain;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<game3d::Bike> bike;
    game3d::Game3d::GraphicsRef g;
};

// The buttons of table 463 on a 480 x 320 view: lean back and forward at the
// bottom left, brake at the bottom right, pause at the top right.
struct HudButton {
    int x, y;
};
constexpr HudButton LEAN_BACK{8, 248};
constexpr HudButton LEAN_FORWARD{80, 248};
constexpr HudButton BRAKE{408, 248};
constexpr HudButton PAUSE{408, 8};

TEST_F(HudImages, AScoreMissionShowsItsButtonsHintsAndScore) {
    game->missionTricks = 0b11;
    (*bike->getTrickList())[1] = 1;
    ASSERT_EQ(game->checkTouchscreenUIButtons(463, 1, LEAN_BACK.x + 30, LEAN_BACK.y + 30, true), 1);
    const HudImage image = frame();
    expectGolden(image, "hud-score.png");
    const uint32_t background = image.at(240, 200);
    EXPECT_LT(hudRed(background) + hudGreen(background) + hudBlue(background), 30);
    for (const HudButton& b : {LEAN_BACK, LEAN_FORWARD, BRAKE, PAUSE}) {
        // The plate's rim inside each corner of the rectangle; nothing drawn
        // just outside it.
        for (auto [px, py] : {std::pair{b.x + 4, b.y + 32}, std::pair{b.x + 59, b.y + 32},
                              std::pair{b.x + 32, b.y + 4}, std::pair{b.x + 32, b.y + 59}}) {
            EXPECT_GT(hudRed(image.at(px, py)), 40)
                << b.x << "," << b.y << " at " << px << "," << py;
        }
        EXPECT_EQ(image.at(b.x - 2, b.y + 32), background) << b.x << "," << b.y;
        EXPECT_EQ(image.at(b.x + 32, b.y - 2), background) << b.x << "," << b.y;
    }
    // The pressed highlight lights lean back's plate, yellow, and no other.
    const uint32_t lit = image.at(LEAN_BACK.x + 12, LEAN_BACK.y + 52);
    const uint32_t plain = image.at(LEAN_FORWARD.x + 12, LEAN_FORWARD.y + 52);
    EXPECT_GT(hudRed(lit), hudRed(plain) + 40) << std::hex << lit << " " << plain;
    EXPECT_GT(hudGreen(lit), hudGreen(plain) + 40) << std::hex << lit << " " << plain;
    // The hint column at the left, centred: trick 1 (the second icon) has a
    // green check mark on it, trick 0 none.
    const int columnTop = (HUD_HEIGHT - 2 * 32) / 2;
    const uint32_t mark = image.at(24 + 10, columnTop + 32 + 20);
    EXPECT_GT(hudGreen(mark), hudRed(mark) + 60);
    const uint32_t unmarked = image.at(24 + 10, columnTop + 20);
    EXPECT_FALSE(hudGreen(unmarked) > hudRed(unmarked) + 60 &&
                 hudGreen(unmarked) > hudBlue(unmarked) + 60);
}

TEST_F(HudImages, TheCrashFlashTintsTheWholeViewRed) {
    bike->state = game3d::Bike::STATE_CRASHED;
    game->crashFlash = 255;
    const HudImage full = frame();
    for (auto [x, y] : {std::pair{240, 160}, std::pair{2, 2}, std::pair{477, 317}}) {
        EXPECT_GT(hudRed(full.at(x, y)), 200) << x << "," << y;
        EXPECT_LT(hudGreen(full.at(x, y)), 40) << x << "," << y;
    }
    for (int i = 0; i < 15; ++i) {
        frame();
    }
    const HudImage faded = frame();  // flash 127
    expectGolden(faded, "hud-crash.png");
    const uint32_t half = faded.at(240, 160);
    EXPECT_GT(hudRed(half), 80);
    EXPECT_LT(hudRed(half), 180);
    EXPECT_LT(hudGreen(half), 30);
}

}  // namespace
}  // namespace vx::test
