// Ride frames drawn by the game object on Mesa: a bundle bike riding the
// test terrain (the tests' terrain contact, the game's drawing hook) over a
// ground plane, with its blob shadow, dust and the course lights, seen
// through the ride camera. Compared with committed pictures
// (each channel within 2, under 0.1 % of pixels outside that), and probes
// that hold whatever the pictures: the shadow darkens the ground under the
// bike and the light colour follows the gradient.
//
// To refresh the pictures after an intended change, run
//   VX_REFRESH_GOLDEN=1 ctest --preset default -R '^game\.RideImages\.'
// and look at tests/game/golden/ride-*.png before committing them.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GlRideFixture.h"
#include "core/Matrix33.h"
#include "core/graphics/MIDP20Graphics.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/SceneDesc.h"

namespace vx::test {
namespace {

constexpr int IMAGE_WIDTH = 320;
constexpr int IMAGE_HEIGHT = 480;
constexpr int32_t IMAGE_START_X = 16384;
constexpr int32_t GROUND_OBJECT = 14;
constexpr int32_t FLARE_OBJECT = 23;
constexpr int32_t FLARE_ROWS = 363;

using RideImage = GlFrame;

int brightness(uint32_t argb) {
    return frameChannel(argb, 16) + frameChannel(argb, 8) + frameChannel(argb, 0);
}

// The tests' terrain contact, drawing as the game draws: its wheels spun
// and stood on their hubs.
class RideImagesContact : public BikeContactListener {
  public:
    VX_CLASS_ID("test.RideImagesContact")
    RideImagesContact* VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& map,
                                             const JavaPtr<game3d::Game3d>& drawing) {
        BikeContactListener::VELMinvokeconstructor(map);
        game = drawing;
        return this;
    }
    bool preDraw(const System& s, int32_t row, const JavaPtr<core::Point3D>& at,
                 const JavaPtr<core::Matrix33>& turn) override {
        return game->preDraw(s, row, at, turn);
    }

  private:
    JavaPtr<game3d::Game3d> game;
};

class RideImages : public GlRideFixture {
  protected:
    void SetUp() override {
        openSurfaceAndBundle();
        if (HasFatalFailure()) {
            return;
        }
        render3d::ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
        render3d::ParticleSystem3D::setBulletFactor(1024);
        core::math::FM::setRandomSeed(FRAME_SEED);

        createGameOnTerrain();
        // The ride's own drawing hook on the tests' terrain contact.
        verletphysics3d::VerletSystem3d::setListener(jnew<RideImagesContact>(terrain, game));
        renderer->setViewport(0, 0, 480, 320);
        game->initRenderer();
        renderer->addParticleSystem(game->particleSystem);
        ground = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        renderer->setObject(ground, 0, GROUND_OBJECT);
        renderer->setObjectTransform(ground, 0, core::Matrix33::IDENTITY(),
                                     jnew<core::Point3D>(4096, 0, 0));
        renderer->setObjectScale(ground, 0, jnew<core::Point3D>(2048, 1024, 1024));
        game->shadowScene = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        renderer->setObject(game->shadowScene, 0, game3d::Game3d::SHADOW_OBJECT);
        game->backgroundRow = 2;
        game->courseStartX = 0;
        game->courseEndX = 40960;
        createPlayerBike(IMAGE_START_X);
        game->state = game3d::Game3d::STATE_RIDE;
        graphics = jnew<core::graphics::MIDP20Graphics>();
    }

    // Runs the ride to tick `until`, drawing every frame, and reads back the
    // last one.
    RideImage rideTo(int32_t until) {
        for (; tick < until; ++tick) {
            bike->handlePhysicsInputDigital(0);
            bike->tick(terrain);
            game->tickEffects();
            frame();
        }
        return readBack();
    }
    void frame() {
        game->drawGame(graphics);
        renderer->end(1);
        ++game->frameCount;
    }
    RideImage readBack() {
        RideImage image;
        image.width = IMAGE_WIDTH;
        image.argb = vxtest::readBackArgb(IMAGE_WIDTH, IMAGE_HEIGHT);
        return image;
    }
    // The read-back pixel of world point p (world units).
    std::pair<int, int> onScreen(const JavaPtr<core::Point3D>& p) {
        auto screen = jnew<core::Point3D>(0, 0, 0);
        renderer->projectVertex(p, screen);
        return {IMAGE_WIDTH - 1 - screen->y / 1024, screen->x / 1024};
    }

    JavaPtr<core::graphics::MIDP20Graphics> graphics;
    int32_t ground = -1;
    int32_t tick = 0;
};

TEST_F(RideImages, RidingCrashAndFinishFramesMatchTheirPictures) {
    expectGolden(rideTo(12), "ride-riding.png");
    for (int32_t i = 0; i < 12; ++i) {  // the trick camera blends in over ten frames
        game->forcedCameraMode = game3d::Game3d::CAMERA_MODE_TRICK;
        frame();
    }
    expectGolden(readBack(), "ride-trick-camera.png");
    bike->doCrash();
    expectGolden(rideTo(80), "ride-crash.png");
    bike->respawnAt(IMAGE_START_X + 40000, terrain);
    bike->setCrossedFinishLine();
    expectGolden(rideTo(120), "ride-finish.png");
}

TEST_F(RideImages, TheShadowDarkensTheGroundUnderTheBike) {
    rideTo(12);  // on the flat run-up, over the drawn ground
    JavaPtr<core::Point3D> under = jnew<core::Point3D>(0, 0, 0);
    bike->getShadowCenterBike(under);
    under->set((under->x - 3000) / 32, terrain->getAt(under->x - 3000) / 32, under->z / 32);
    const auto [x, y] = onScreen(under);
    ASSERT_TRUE(x >= 0 && x < IMAGE_WIDTH && y >= 0 && y < IMAGE_HEIGHT);
    const RideImage shaded = readBack();
    renderer->setSceneVisibility(game->shadowScene, false);
    game->shadowScene = -1;
    frame();
    const RideImage bare = readBack();
    // The bike's parts may cover the centre: the darkening is looked for
    // around it, and nowhere does the shadow lighten the picture.
    int darkest = 0, lightest = 0;
    for (int py = std::max(0, y - 60); py < std::min(IMAGE_HEIGHT, y + 60); ++py) {
        for (int px = std::max(0, x - 60); px < std::min(IMAGE_WIDTH, x + 60); ++px) {
            const int change = brightness(shaded.at(px, py)) - brightness(bare.at(px, py));
            darkest = std::min(darkest, change);
            lightest = std::max(lightest, change);
        }
    }
    EXPECT_LT(darkest, -60);
    EXPECT_LE(lightest, 6);
}

TEST_F(RideImages, TheLightColourFollowsTheGradient) {
    // Light 0 turns from a warm red at the course start to a cold blue.
    game->lightGradient = game3d::Game3d::Ints(new JArray<int32_t>(4));
    const int32_t colours[] = {0xFF4020, 0x2040FF, 0x000000, 0x000000};
    std::copy(std::begin(colours), std::end(colours), game->lightGradient->data);
    const RideImage start = rideTo(1);
    const std::pair<int, int> probe{IMAGE_WIDTH / 8, IMAGE_HEIGHT / 4};  // the ground
    game->courseStartX = -100000;
    game->courseEndX = 0;
    frame();
    const RideImage end = readBack();
    const uint32_t a = start.at(probe.first, probe.second);
    const uint32_t b = end.at(probe.first, probe.second);
    EXPECT_GT(frameChannel(a, 16) - frameChannel(a, 0), frameChannel(b, 16) - frameChannel(b, 0))
        << std::hex << a << " " << b;
}

TEST_F(RideImages, AFlareShinesWhenLookedAtAndNotFromBehind) {
    rideTo(12);
    // A flare beside the rider's path, level with the look-at point.
    JavaPtr<core::Point3D> at = jnew<core::Point3D>(0, 0, 0);
    at->set(game->cameraTarget);
    at->add(600, 0, 0);
    const int32_t scene = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
    renderer->setObject(scene, 0, FLARE_OBJECT);
    renderer->setObjectTransform(scene, 0, core::Matrix33::IDENTITY(), at);
    game->flareScene = scene;
    struct Case {
        int32_t facing;  // direction z: 1024 towards the camera
        bool bright;
    };
    for (const Case c : {Case{1024, true}, Case{-1024, false}}) {
        // The bundle has no free resource slot: the one-row, 13-wide showcase
        // sky table (reloaded with every test) carries the flare row.
        const int32_t row[13] = {0, at->x, at->y, at->z, 0, 0, 0, 0, 0, 0, 0, 0, c.facing};
        JavaPtr<JArray<int32_t>> cells = core::RM::getInts(FLARE_ROWS);
        ASSERT_TRUE(cells != nullptr && cells->length == 13);
        std::copy(std::begin(row), std::end(row), cells->data);
        game->flareTable = FLARE_ROWS;
        frame();
        const RideImage image = readBack();
        const auto [x, y] = onScreen(at);
        ASSERT_TRUE(x >= 0 && x < IMAGE_WIDTH && y >= 0 && y < IMAGE_HEIGHT);
        EXPECT_EQ(brightness(image.at(x, y)) > 700, c.bright) << std::hex << image.at(x, y);
    }
}

}  // namespace
}  // namespace vx::test
