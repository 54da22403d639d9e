/*
 * Builds a fixed 3D scene and draws frames of it with a 2D layer on top. setUp must run first: it
 * fills the renderer with the scene and, if wanted, makes the two particle systems. draw then
 * advances those systems by a number of ticks and renders once. The tick counter lives in the
 * object, so emission carries on from one draw to the next.
 */
#include "RideFrame.h"

#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/math/FM.h"
#include "render3d/SceneDesc.h"

namespace testsupport {

namespace {

constexpr int64_t RIDE_FRAME_SEED = 4711;
constexpr int32_t RIDE_DUST = 0;
constexpr int32_t RIDE_SPARKS = 3;
constexpr int32_t RIDE_TRAIL = 6;

JavaPtr<core::Point3D> rideFramePoint(int32_t x, int32_t y, int32_t z) {
    return jnew<core::Point3D>(x, y, z);
}

}  // namespace

void RideFrame::setUp(render3d::opengles::RendererGLES& renderer, bool withEffects) {
    renderer.setViewport(0, 0, 480, 320);
    renderer.init(OBJECTS);
    renderer.setBackground(BACKGROUNDS, BACKGROUND_ROW);
    const int32_t scene = renderer.createScene(4, render3d::SceneDesc::TYPE_ROTATIONS, 0);
    // The order fixes the slots used below: 0 terrain, 1 shadow, 2 box, 3 crate.
    const int32_t rows[4] = {ROW_TERRAIN, ROW_SHADOW, ROW_BOX, ROW_CRATE};
    for (int32_t slot = 0; slot < 4; ++slot) {
        renderer.setObject(scene, slot, rows[slot]);
    }
    auto turned = jnew<core::Matrix33>();
    turned->setRotationY(96);  // about a third of a quarter turn
    renderer.setObjectTransform(scene, 0, core::Matrix33::IDENTITY(), rideFramePoint(0, 0, 0));
    renderer.setObjectTransform(scene, 1, core::Matrix33::IDENTITY(), rideFramePoint(0, 24, 0));
    // Scales count 1024 as unchanged: 2.5 times wide, 1.5 times deep and about a hundredth of the
    // height, which makes the sphere a flat disc.
    renderer.setObjectScale(scene, 1, rideFramePoint(2560, 12, 1536));
    renderer.setObjectTransform(scene, 2, turned, rideFramePoint(0, BOX_Y, 0));
    renderer.setObjectScale(scene, 2, rideFramePoint(2048, 1024, 1024));
    auto tilted = jnew<core::Matrix33>();
    tilted->setRotationZ(64);
    renderer.setObjectTransform(scene, 3, tilted, rideFramePoint(-3072, 768, 1024));
    renderer.setObjectScale(scene, 3, rideFramePoint(1024, 1536, 1024));
    // Colours are set by object row, whereas transforms and scales go by scene and slot.
    renderer.setObjectColor(ROW_BOX, BOX_COLOUR);
    renderer.setObjectColor(ROW_SHADOW, SHADOW_COLOUR);
    renderer.setCamera(rideFramePoint(1024, 3072, -7168), rideFramePoint(0, 1280, 0));
    if (!withEffects) {
        // Both systems stay null on a fresh object, and draw then skips their ticks and the
        // overlay.
        return;
    }
    // Seeded before the systems are made, so that random numbers drawn from here on repeat in
    // every run.
    core::math::FM::setRandomSeed(RIDE_FRAME_SEED);
    effects = jnew<render3d::ParticleSystem3D>(357, 358);
    overlay = jnew<render3d::ParticleSystem3D>(357, 358);
    // Only effects is handed to the renderer; the overlay is in screen pixels and is drawn by hand
    // in the 2D part of draw.
    renderer.addParticleSystem(effects);
}

void RideFrame::draw(render3d::opengles::RendererGLES& renderer,
                     const JavaPtr<core::graphics::IQZGraphics>& graphics, int32_t ticks,
                     int32_t endFlags) {
    for (int32_t t = 0; t < ticks && effects != nullptr; ++t, ++tickCount) {
        // Dust x cycles through 1600, 1800, 2000, 2200 and 2400; tick 7 gives 1600 + 2 x 200 =
        // 2000.
        effects->addParticle(RIDE_DUST, 1600 + (tickCount % 5) * 200, 64, -600);
        if (tickCount % 8 == 0) {
            effects->addParticle(RIDE_SPARKS, 0, SPARKS_Y, 0);
        }
        // Tick 20 puts the point at x 440 and tick 21 starts again at 40.
        overlay->addParticle(RIDE_TRAIL, 40 + (tickCount % 21) * 20, TRAIL_Y, 0);
        effects->tick();
        overlay->tick();
    }
    renderer.begin(graphics, 3);
    const int32_t light = renderer.setLight(LIGHTS, 0);
    renderer.renderScenes();
    renderer.disableLight(light);
    renderer.begin2D(graphics);
    // The bar goes first so that the trail lands on top of it.
    renderer.fillRect2D(HUD[0], HUD[1], HUD[2], HUD[3], HUD_COLOUR);
    if (overlay != nullptr) {
        renderer.drawParticles(overlay);
    }
    renderer.end2D();
    renderer.end(endFlags);
}

}  // namespace testsupport
