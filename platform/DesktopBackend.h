// The desktop back end: an SDL2 window whose event loop is the UI thread.
// Focus lost / gained = resign / become active, closing = terminate; the left
// mouse button is the one finger, mapped back to the portrait view through
// QuarterTurn (the same turn that draws the frames); Escape is the phone's right
// soft key and the arrow keys are its arrow keys, held while held here; a game
// controller's left stick tilts the accelerometer. The window shows the newest
// presented frame with the shown windows above it, redrawn every refresh.
// While a portrait-only view is up (the playlist editor) the window shows it
// upright instead, as a player would turn the phone: UprightFit draws it and
// maps the mouse back; it crossfades with the turned picture as it fades in
// or out. UI thread only (the wake hook it installs may be called from any
// thread).
#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/FingerPath.h"
#include "platform/QuarterTurn.h"

namespace platform {

class DesktopBackend : public Backend {
  public:
    static constexpr int STICK_DEAD_ZONE = 4000;  // of 32767
    static constexpr int REFRESH_MS = 16;
    // How long a failed launch shows its reason (a key or a click ends it).
    static constexpr Uint32 FAILURE_SHOWN_MS = 4000;

    DesktopBackend();
    ~DesktopBackend() override;

    bool open(Application& application, std::string& error) override;
    void run(Application& application) override;
    void close(Application& application) override;
    // The last picture dimmed, the reason over it in white lines.
    void showLaunchFailure(Application& application, const std::string& reason) override;

    // How the screen is laid in the window: turned a quarter (QuarterTurn)
    // or upright (UprightFit).
    enum class Turn { Quarter, Upright };

    // What the window shows and how it takes a touch.
    struct Showing {
        // How much of the picture is the upright one: 0 the turned picture
        // alone, 1 the upright one alone, between them a crossfade.
        float upright = 0;
        // The turn a touch begun now is mapped through, kept to its end.
        Turn touches = Turn::Quarter;
    };
    // Upright as far as the topmost portrait-only view is shown, and for
    // touches while it takes them; else the quarter turn.
    static Showing showingFor(const Application& application);

    // A window pixel in SDL's logical 480 x 320 pixels to the view point
    // under its centre, kept inside the view.
    static Point viewPointForWindowPixel(int x, int y, Turn turn = Turn::Quarter);
    // A window point in those pixels (a pixel's corner at whole numbers) to
    // the view point there, kept inside the view.
    static Point viewPointForWindowPoint(Point window, Turn turn = Turn::Quarter);
    // Whether a press on a window pixel touches the screen: anywhere when it
    // is turned a quarter, only on the picture when it is upright (a press in
    // the bars beside it touches nothing, as nothing is drawn there).
    static bool windowPixelTouchesScreen(int x, int y, Turn turn);
    // Tilt toward a direction of the window (x right, y down, each -1..1) as a
    // reading on the device axes.
    static void tiltForWindowDirection(double dx, double dy, double& x, double& y);

  private:
    void handle(Application& application, const SDL_Event& event);
    void handleKey(Application& application, const SDL_KeyboardEvent& key);
    void updateTilt(Application& application);
    void redraw(Application& application);
    void drawTurned(Application& application, float light);
    void drawUpright(Application& application, bool overTurned);
    // The held button's path reaches the game as a finger's touch samples,
    // spaced by fingerPath_ whatever the mouse's report rate.
    void mousePressed(Application& application, int x, int y);
    void mouseMoved(Application& application, int x, int y);
    void mouseReleased(Application& application, int x, int y);

    // Wakes SDL_WaitEvent from other threads until the loop closes.
    struct Waker {
        std::mutex mutex;
        bool live = false;
        Uint32 eventType = 0;
    };

    std::shared_ptr<Waker> waker_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* uprightTexture_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    bool fingerDown_ = false;
    Turn fingerTurn_ = Turn::Quarter;
    FingerPath fingerPath_;
    bool sdlStarted_ = false;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> turned_;
};

}  // namespace platform
