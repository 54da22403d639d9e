// Shared set-up of the tests that draw the ride on Mesa and compare frames
// with committed pictures: a GL surface, the bundle loaded from its folder,
// the test terrain with the tests' contact listener, a view game drawing
// through a GL renderer and a bundle bike riding on it. The pictures live in
// golden/ beside this header.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/FakeLoopClock.h"
#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "BundleFolder.h"
#include "GlRendererSetUp.h"
#include "GoldenImage.h"
#include "RideViewFixture.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "game/HeightMapInts.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace vx::test {

// A frame read back as 0xAARRGGBB words, the top row first.
struct GlFrame {
    int width = 0;
    std::vector<int32_t> argb;
    uint32_t at(int x, int y) const { return uint32_t(argb[size_t(y * width + x)]); }
};

// One 8-bit channel of an ARGB word: shift 16 red, 8 green, 0 blue.
inline int frameChannel(uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}

class GlRideFixture : public ::testing::Test {
  protected:
    using RendererGLES = render3d::opengles::RendererGLES;

    // The seed of the game's random numbers, set once the bundle is loaded.
    static constexpr int64_t FRAME_SEED = 20261212;

    // Opens the surface, starts the runtime and the ride's statics and loads
    // every pack of the bundle.
    void openSurfaceAndBundle() {
        ASSERT_NO_FATAL_FAILURE(testsupport::openGlSurface(surface));
        vxtest::setUpFramework();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        setUpBikeStatics();
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(core::RM::loadFailed());
    }
    // The game object on the test terrain, drawing through a GL renderer.
    void createGameOnTerrain() {
        game = jnew<ViewGame>();
        terrain = testTerrainUnderContact();
        renderer = jnew<RendererGLES>();
        game->renderer = renderer;
        game->heightMap = terrain;
    }
    // The player's bundle bike, standing at startX (physics units).
    void createPlayerBike(int32_t startX) {
        bike = jnew<game3d::Bike>(0, renderer, 0, 0, 0);
        bike->respawnAt(startX, terrain);
        game->player = bike;
        (*game->bikes)[0] = bike;
    }
    void TearDown() override {
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        core::RM::dropAll();
    }

    // Checks the frame against golden/<name>; a failed frame is written as
    // actual-<name>.
    void expectGolden(const GlFrame& image, const char* name) {
        const std::string golden =
            (std::filesystem::path(__FILE__).parent_path() / "golden" / name).string();
        vxtest::expectMatchesGolden(golden, image.width, int(image.argb.size()) / image.width,
                                    image.argb, std::string("actual-") + name);
    }

    FakeLoopClock clock{1'000'000};
    std::unique_ptr<platform::GLSurface> surface;
    JavaPtr<ViewGame> game;
    JavaPtr<game::IHeightMap> terrain;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<game3d::Bike> bike;
};

}  // namespace vx::test
