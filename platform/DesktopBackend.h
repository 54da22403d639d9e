// The desktop back end: an SDL2 window whose event loop is the UI thread.
// Focus lost / gained = resign / become active, closing = terminate; the left
// mouse button is the one finger, mapped back to the portrait view through
// QuarterTurn (the same turn that draws the frames); Escape is the phone's right
// soft key and the arrow keys are its arrow keys, held while held here; a game
// controller's left stick tilts the accelerometer. The window shows the newest
// presented frame with the shown windows above it, redrawn every refresh.
// UI thread only (the wake hook it installs may be called from any thread).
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

    // A window point in SDL's logical 480 x 320 pixels to the view point under
    // its centre, kept inside the view.
    static Point viewPointForWindowPixel(int x, int y);
    // A window point in those pixels (a pixel's corner at whole numbers) to
    // the view point there, kept inside the view.
    static Point viewPointForWindowPoint(Point window);
    // Tilt toward a direction of the window (x right, y down, each -1..1) as a
    // reading on the device axes.
    static void tiltForWindowDirection(double dx, double dy, double& x, double& y);

  private:
    void handle(Application& application, const SDL_Event& event);
    void handleKey(Application& application, const SDL_KeyboardEvent& key);
    void updateTilt(Application& application);
    void redraw(Application& application);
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
    SDL_GameController* controller_ = nullptr;
    bool fingerDown_ = false;
    FingerPath fingerPath_;
    bool sdlStarted_ = false;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> turned_;
};

}  // namespace platform
