// A ride-like frame of the bundle's content on Mesa (tests/support/RideFrame):
// compared with a committed picture (each channel within 2, under 0.1 % of
// pixels outside that), and probes of what must hold whatever the picture:
// sky above the ground, the turned and stretched box red, its blob shadow
// dark beside it, the effects drawn where the particle scene puts them and
// nowhere else, the finger trail white over the HUD bar in 2D.
//
// To refresh the picture after an intended change, run
//   VX_REFRESH_GOLDEN=1 ctest --preset default -R '^render\.ShowcaseRide\.'
// and look at tests/render/golden/showcase-ride.png before committing it.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BundleFolder.h"
#include "GlRendererSetUp.h"
#include "GoldenImage.h"
#include "MathStatics.h"
#include "RideFrame.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::RendererGLES;
using testsupport::RideFrame;

constexpr int RIDE_WIDTH = 320;
constexpr int RIDE_HEIGHT = 480;
constexpr int32_t RIDE_TICKS = 24;

// Rows top first, 0xAARRGGBB.
struct RidePicture {
    std::vector<int32_t> argb;
    // 0 outside the picture.
    uint32_t at(int x, int y) const {
        const bool inside = x >= 0 && x < RIDE_WIDTH && y >= 0 && y < RIDE_HEIGHT;
        return inside ? uint32_t(argb[size_t(y * RIDE_WIDTH + x)]) : 0;
    }
};

int rideChannel(uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}

class ShowcaseRide : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlRenderer(surface));
        render3d::ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
        render3d::ParticleSystem3D::setBulletFactor(1024);
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(core::RM::loadFailed());
    }
    void TearDown() override { core::RM::dropAll(); }

    RidePicture draw(bool withEffects) {
        renderer = jnew<RendererGLES>();
        frame = RideFrame();
        frame.setUp(*renderer, withEffects);
        frame.draw(*renderer, jnew<core::graphics::MIDP20Graphics>(), RIDE_TICKS, 1);
        RidePicture picture;
        picture.argb = vxtest::readBackArgb(RIDE_WIDTH, RIDE_HEIGHT);
        return picture;
    }
    // A landscape pixel (x, y) of the 480 x 320 view in the read-back
    // portrait picture.
    static std::pair<int, int> portrait(int x, int y) { return {RIDE_WIDTH - 1 - y, x}; }
    std::pair<int, int> onScreen(int32_t x, int32_t y, int32_t z) {
        auto screen = jnew<core::Point3D>(0, 0, 0);
        renderer->projectVertex(jnew<core::Point3D>(x, y, z), screen);
        return portrait(screen->x / 1024, screen->y / 1024);
    }

    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<RendererGLES> renderer;
    RideFrame frame;
};

TEST_F(ShowcaseRide, TheFrameMatchesItsGoldenPicture) {
    const RidePicture picture = draw(true);
    const std::string golden =
        (std::filesystem::path(__FILE__).parent_path() / "golden" / "showcase-ride.png").string();
    vxtest::expectMatchesGolden(golden, RIDE_WIDTH, RIDE_HEIGHT, picture.argb,
                                "showcase-ride-actual.png");
    if (vxtest::refreshingGolden()) {
        GTEST_SKIP() << "refreshed " << golden;
    }
}

TEST_F(ShowcaseRide, ProbesFindSkyGroundObjectsShadowEffectsAndTrail) {
    const RidePicture with = draw(true);
    // Sky: the top of the landscape view is bluer than it is green.
    const auto [skyX, skyY] = portrait(240, 8);
    EXPECT_GT(rideChannel(with.at(skyX, skyY), 0), rideChannel(with.at(skyX, skyY), 16));
    // Ground: the near terrain is green.
    const auto [groundX, groundY] = onScreen(-2500, 0, -1500);
    EXPECT_GT(rideChannel(with.at(groundX, groundY), 8),
              rideChannel(with.at(groundX, groundY), 16));
    // The box, turned and stretched, is red at its centre and at its far ends.
    for (int32_t x : {0, 700, -700}) {
        const auto [bx, by] = onScreen(x, RideFrame::BOX_Y, x / 3);
        const uint32_t c = with.at(bx, by);
        EXPECT_GT(rideChannel(c, 16), 150) << std::hex << c << " at x " << std::dec << x;
        EXPECT_LT(rideChannel(c, 8), 60) << std::hex << c;
    }
    // The shadow: dark on the ground in front of the box.
    for (auto [x, z] : {std::pair{0, -700}, std::pair{300, -600}}) {
        const auto [sx, sy] = onScreen(x, 24, z);
        const uint32_t shadow = with.at(sx, sy);
        for (int shift : {0, 8, 16}) {
            EXPECT_LT(rideChannel(shadow, shift), 60) << std::hex << shadow;
        }
    }
    // The HUD bar keeps its colour between trail points; the trail is white on it.
    const auto [hudX, hudY] = portrait(20, 312);
    for (int shift : {0, 8, 16}) {
        // GL's colour conversion may round a channel either way.
        EXPECT_NEAR(rideChannel(with.at(hudX, hudY), shift),
                    rideChannel(uint32_t(RideFrame::HUD_COLOUR), shift), 1);
    }
    auto whiteOnBar = [](const RidePicture& picture) {
        int white = 0;
        for (int x = 40; x <= 440; ++x) {
            const auto [px, py] = portrait(x, RideFrame::TRAIL_Y);
            const uint32_t c = picture.at(px, py);
            white += rideChannel(c, 0) > 200 && rideChannel(c, 8) > 200 && rideChannel(c, 16) > 200
                         ? 1
                         : 0;
        }
        return white;
    };
    EXPECT_GT(whiteOnBar(with), 10);

    // The effects change pixels around the sparks' burst point and the dust,
    // and nothing at the far side of the view.
    const RidePicture without = draw(false);
    const auto [ex, ey] = onScreen(0, RideFrame::SPARKS_Y, 0);
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < RIDE_HEIGHT; ++y) {
        for (int x = 50; x < RIDE_WIDTH; ++x) {  // above the HUD bar
            if (with.at(x, y) == without.at(x, y)) {
                continue;
            }
            const bool near = std::abs(x - ex) < 90 && std::abs(y - ey) < 90;
            changedNear += near ? 1 : 0;
            changedFar += (y < 40 || y > RIDE_HEIGHT - 40) ? 1 : 0;
        }
    }
    EXPECT_GT(changedNear, 50);
    EXPECT_EQ(changedFar, 0);
    EXPECT_EQ(whiteOnBar(without), 0);
}

}  // namespace
