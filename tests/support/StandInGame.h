// game::StandInGame: the game object until the game proper exists. It runs
// on the game canvas like the game will (keys, queued touches, tilt, the
// frame's 2D target and flush). With the bundle's tables it makes the
// renderer and draws the showcase of the bundle's 3D assets every frame:
// textured meshes turning under a sky, the camera orbiting by frame number
// (so runs repeat exactly). Without them it does the EGL set-up in the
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
    // draws the scenes between begin and end, lit by light 0 of table 329.
    static void drawShowcaseFrame(render3d::IRenderer& renderer,
                                  const JavaPtr<core::graphics::IQZGraphics>& graphics, int32_t n,
                                  bool withOrdinaryScene = true);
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
    std::atomic<bool> usesRenderer{false};
    bool exited = false;  // loop thread only
};

}  // namespace game
