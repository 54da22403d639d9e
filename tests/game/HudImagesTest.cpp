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
#include <string>
#include <vector>

#include "GlRideFixture.h"
#include "localization/Text.h"
#include "render3d/opengles/OGLGraphics.h"

namespace vx::test {
namespace {

constexpr int HUD_WIDTH = 480;
constexpr int HUD_HEIGHT = 320;

using HudImage = GlFrame;

int hudRed(uint32_t c) {
    return frameChannel(c, 16);
}
int hudGreen(uint32_t c) {
    return frameChannel(c, 8);
}
int hudBlue(uint32_t c) {
    return frameChannel(c, 0);
}

class HudImages : public GlRideFixture {
  protected:
    void SetUp() override {
        openSurfaceAndBundle();
        if (HasFatalFailure()) {
            return;
        }
        core::RM::preloadPack(0);
        localization::Text::setLocale(0);
        localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
        core::math::FM::setRandomSeed(FRAME_SEED);

        createGameOnTerrain();
        game->setViewPort(0, 0, HUD_WIDTH, HUD_HEIGHT);
        game->initRenderer();
        createPlayerBike(16384);
        game->changeState(game3d::Game3d::STATE_RIDE);
        game->missionGoal = 2;
        game->resetFloatingScores();
        bike->score = 1234;
        renderer->setViewport(0, 0, HUD_WIDTH, HUD_HEIGHT);
        g = jnew<render3d::opengles::OGLGraphics>(renderer.get(), nullptr);
        g->setFont(0);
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
        image.width = HUD_WIDTH;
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
