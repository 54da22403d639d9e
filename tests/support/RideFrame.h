// Test and benchmark helper: a small ride-like frame from the bundle's own
// content, repeatable from its seed. One scene of placed objects (terrain, a
// box turned and stretched to twice its width, a crate turned and stretched,
// a flattened sphere under the box as its blob shadow, coloured dark through
// setObjectColor), the effects system as the renderer's particle scene (dust
// at the box's foot every tick, a burst of sparks above it every eighth), and
// an overlay system: a finger trail in screen pixels drawn in 2D over a dark
// HUD bar. The camera is fixed; the landscape view is 480 x 320.
// Game-loop thread only, with the bundle loaded into core::RM.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "core/graphics/IQZGraphics.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"

namespace testsupport {

class RideFrame {
  public:
    static constexpr int32_t OBJECTS = 330;
    static constexpr int32_t LIGHTS = 329;
    static constexpr int32_t BACKGROUNDS = 362;
    static constexpr int32_t BACKGROUND_ROW = 3;
    static constexpr int32_t ROW_TERRAIN = 14;
    static constexpr int32_t ROW_CRATE = 15;
    static constexpr int32_t ROW_SHADOW = 21;  // the unlit sphere, flattened
    static constexpr int32_t ROW_BOX = 20;
    static constexpr int32_t BOX_COLOUR = static_cast<int32_t>(0xFFFF0000);
    static constexpr int32_t SHADOW_COLOUR = static_cast<int32_t>(0xFF141414);
    // World points (FM units) the probes look at.
    static constexpr int32_t BOX_Y = 1024;
    static constexpr int32_t SPARKS_Y = 2816;
    // The HUD bar, landscape pixels: x, y, w, h.
    static constexpr int32_t HUD[4] = {0, 272, 480, 48};
    static constexpr int32_t HUD_COLOUR = static_cast<int32_t>(0xFF202040);
    // The trail's points run along the bar's middle from x 40 to x 440.
    static constexpr int32_t TRAIL_Y = 296;

    // withEffects false leaves both particle systems out (for comparisons).
    void setUp(render3d::opengles::RendererGLES& renderer, bool withEffects = true);
    // Runs `ticks` effect ticks (dust, sparks, trail points, tick), then draws
    // one frame and ends it with endFlags (0 presents).
    void draw(render3d::opengles::RendererGLES& renderer,
              const JavaPtr<core::graphics::IQZGraphics>& graphics, int32_t ticks,
              int32_t endFlags);

    JavaPtr<render3d::ParticleSystem3D> effects;
    JavaPtr<render3d::ParticleSystem3D> overlay;
    int32_t tickCount = 0;
};

}  // namespace testsupport
