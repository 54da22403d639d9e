// game::StandInGame: the game object until the game proper exists. It runs
// on the game canvas like the game will (keys, queued touches, tilt, the
// frame's 2D target and flush). With the bundle's tables it makes the
// renderer and draws the showcase of the bundle's 3D assets every frame:
// textured meshes turning under a sky, the camera orbiting by frame number
// (so runs repeat exactly), with a 2D layer over it drawn through the
// renderer's GL graphics, which the game canvas takes as its target from the
// first frame (its making presents one black frame before the showcase's
// first), and a touch bursts and a drag trails in 2D over it, from a seeded
// generator. Without them it does the EGL set-up in the
// renderer's order at the first frame, then every frame a clear through the
// GL binding in a colour that changes from frame to frame (a stuck frame
// shows) and jeglWaitGL, which presents it. It also notes, for
// tests and demos, each touch event the canvas hands it with the frame it
// arrived in. Everything else is the framework's (timers, statistics, action
// and condition words).
//
// Threads: the loop thread runs every hook; getFramesRun and getTouches may
// be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/GCanvas.h"

namespace javax::microedition::khronos::egl {
class jEGL10;
class jEGLDisplay;
class jEGLSurface;
}  // namespace javax::microedition::khronos::egl

namespace javax::microedition::khronos::opengles {
class GL10;
}  // namespace javax::microedition::khronos::opengles

namespace render3d {
class IParticleSystem3D;
class IRenderer;
}  // namespace render3d

namespace game {

class StandInGame : public core::GCanvas {
  public:
    // A touch event as the game received it: type (GCanvas::TOUCH_*),
    // screen coordinates after the orientation's turn, and the loop frame
    // (MainThread::getTicks) it was handled in.
    struct Touch {
        int32_t frame;
        int32_t type;
        int32_t x;
        int32_t y;
        bool operator==(const Touch&) const = default;
    };

    StandInGame() noexcept = default;
    ~StandInGame() override;

    VX_CLASS(StandInGame, GCanvas, "game.StandInGame")

    // The clear colour of the n-th presented frame (1, 2, ...) as the frame
    // sink stores it: bytes R, G, B, A in memory (opaque).
    static uint32_t clearColourOfFrame(int32_t n);
    // The colour that frame shows, drawn through the renderer or cleared
    // through the GL binding.
    static uint32_t shownColourOfFrame(int32_t n, bool throughRenderer);
    // The showcase: scenes of table 330's objects on an initialised renderer
    // (init(330) done; sets the background). Scene 0 is drawn depth only
    // (a sphere), scene 1 is the ordinary one that then draws it in colour;
    // without it the sphere never shows.
    static void setUpShowcase(render3d::IRenderer& renderer, bool withOrdinaryScene = true);
    // Turns the objects and places the camera for frame n (1, 2, ...), then
    // draws the scenes between begin and end, lit by light 0 of table 329;
    // with withOverlay, graphics is the renderer's GL graphics and the 2D
    // layer goes over the scenes, then the overlay particles (screen pixels)
    // when there are any.
    static void drawShowcaseFrame(render3d::IRenderer& renderer,
                                  const JavaPtr<core::graphics::IQZGraphics>& graphics, int32_t n,
                                  bool withOrdinaryScene = true, bool withOverlay = false,
                                  const JavaPtr<render3d::IParticleSystem3D>& particles = nullptr);
    // The 2D layer of frame n on a 480 x 320 landscape screen, menu-like: a
    // translucent panel with a line of bundle text and its outline, the
    // badge image (clear corners, half-clear rim), the arrow sprite in frame
    // n mod 3 and the badge sprite, coloured buttons, one of them in a
    // translated and clipped box, and a few lines. Needs the text, font and
    // sprite set-up of setUpOverlay.
    static void drawShowcaseOverlay(core::graphics::IQZGraphics& g, int32_t n);
    // Texts in locale 0, the font table and the sprite table of the overlay.
    static void setUpOverlay();
    // Resources the overlay draws.
    static constexpr int32_t OVERLAY_TEXT = 17;
    static constexpr int32_t OVERLAY_BADGE = 385;
    static constexpr int32_t OVERLAY_SPRITES = 387;
    static constexpr int32_t OVERLAY_ARROW_SPRITE = 0;
    static constexpr int32_t OVERLAY_BADGE_SPRITE = 1;
    // The background row of the menu-like screen: the backdrop stretched
    // over the viewport.
    static constexpr int32_t MENU_BACKGROUND_ROW = 4;
    // Particle tables and the overlay types: a touch bursts, a drag trails.
    static constexpr int32_t PARTICLE_SPRITES = 357;
    static constexpr int32_t PARTICLE_TYPES = 358;
    static constexpr int32_t PARTICLE_TRAIL = 6;
    static constexpr int32_t PARTICLE_TOUCH_BURST = 7;
    // Tables the showcase reads: lights, backgrounds and the sky's placement.
    static constexpr int32_t SHOWCASE_OBJECTS = 330;
    static constexpr int32_t SHOWCASE_LIGHTS = 329;
    static constexpr int32_t SHOWCASE_BACKGROUNDS = 362;
    static constexpr int32_t SHOWCASE_BACKGROUND_ROW = 3;
    static constexpr int32_t SHOWCASE_SKY = 363;
    // The object row of the untextured box drawn red, in scene 1.
    static constexpr int32_t SHOWCASE_RED_BOX = 20;
    // Whether the frames are drawn by the renderer (known from the first frame).
    bool drawsThroughRenderer() const { return usesRenderer.load(std::memory_order_acquire); }

    void initialize() override;
    void tick() override;
    void onFlush() override;
    bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) override;
    void onExitGame() override;
    // As the game does, a pause from the platform leaves the loop running:
    // it only asks for the pause work at the next frame, which here counts it.
    void externalPause() override;
    void runPendingPause() override;
    int32_t getPausesRun() const { return pausesRun.load(std::memory_order_acquire); }

    // Frames whose work ran.
    int32_t getFramesRun() const { return framesRun.load(std::memory_order_acquire); }
    // Every touch event handled so far, in order.
    std::vector<Touch> getTouches() const;

    // orientation: the screen orientation the game starts in (0 to 3).
    StandInGame* VELMinvokeconstructor(int32_t orientation = 1);

  private:
    void setUpGL();
    bool createRenderer();
    void drawThroughRenderer();
    void clearThroughBinding(uint32_t colour);

    int32_t startOrientation = 1;
    std::atomic<int32_t> framesRun{0};
    std::atomic<int32_t> pausesRun{0};
    int32_t framesPresented = 0;
    mutable std::mutex touchesLock;
    std::vector<Touch> touches;
    JavaPtr<javax::microedition::khronos::egl::jEGL10> egl;
    JavaPtr<javax::microedition::khronos::egl::jEGLDisplay> eglDisplay;
    JavaPtr<javax::microedition::khronos::egl::jEGLSurface> eglSurface;
    JavaPtr<javax::microedition::khronos::opengles::GL10> gl;
    JavaPtr<render3d::IRenderer> renderer;
    JavaPtr<core::graphics::IQZGraphics> frameGraphics;
    // Touch bursts and the finger trail (loop thread only); null without the
    // particle tables.
    JavaPtr<render3d::IParticleSystem3D> overlayParticles;
    std::atomic<bool> usesRenderer{false};
    bool exited = false;  // loop thread only
};

}  // namespace game
