// The application object: owns the UI thread's clock, main queue, windows,
// accelerometer, location manager, services and frame sink, and turns the back
// end's events into life-cycle calls of its delegate. run() makes the calling
// thread the UI thread: it launches (the delegate builds its windows), makes
// the application active right after, as the phone does, then runs the back
// end's loop until termination. Resign and active only change state when they
// change it; a touch in progress is cancelled before resigning or
// terminating. Termination begins (post-and-wait stops waiting, timers stop,
// the headless clock stops waiting for the UI loop) before the delegate's
// applicationWillTerminate runs; posted work is run once more after it.
// Members are UI-thread only unless marked "any thread".
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Accelerometer.h"
#include "platform/Clock.h"
#include "platform/FrameSink.h"
#include "platform/HeadlessScript.h"
#include "platform/LocationManager.h"
#include "platform/MainQueue.h"
#include "platform/Services.h"
#include "platform/View.h"

namespace platform {

class Application;
class Backend;
class HeadlessFrameSink;
class DesktopFrameSink;
class Window;

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(Application& application) = 0;
    virtual void applicationWillResignActive(Application& application) = 0;
    virtual void applicationDidBecomeActive(Application& application) = 0;
    virtual void applicationWillTerminate(Application& application) = 0;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The phone's keys that a desktop key stands for: Escape is the right soft
// key, the back, leave or pause key of every screen that has one (pressed
// and let go at once); the arrow keys are the phone's arrow keys, held down
// between their press and their release.
enum class PhoneKey { RightSoft, Up, Down, Left, Right };

class KeyDelegate {
  public:
    virtual ~KeyDelegate() = default;
    virtual void phoneKeyPressed(PhoneKey key) = 0;
    // The end of a held key's press (the arrows); the right soft key has none.
    virtual void phoneKeyReleased(PhoneKey) {}
};

class Application {
  public:
    enum class BackendKind { Desktop, Headless };

    struct Options {
        BackendKind backend = BackendKind::Headless;
        // Headless: the events to play, on a virtual clock unless realtime.
        HeadlessScript script;
        bool realtime = false;
        // Headless: terminate once the last scripted event was delivered
        // (turn off when something else ends the run, e.g. a frame count).
        bool terminateAfterScript = true;
        // Desktop: window pixels per view point, and the title.
        int windowScale = 2;
        std::string title = "Vaultrix";
    };

    explicit Application(Options options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Whether the desktop back end can expect a display (any thread).
    static bool displayAvailable();

    // Runs the application on the calling thread; answers the exit status:
    // 0, or 1 when the back end could not open, the launch failed or the run
    // failed.
    int run(ApplicationDelegate& delegate);

    BackendKind backendKind() const { return options_.backend; }
    const Options& options() const { return options_; }
    Clock& clock() { return *clock_; }              // any thread
    MainQueue& mainQueue() { return *queue_; }      // any thread
    Services& services() { return *services_; }     // any thread
    FrameSink& frameSink() { return *frameSink_; }  // any thread
    HeadlessFrameSink* headlessFrameSink();         // null on the desktop
    DesktopFrameSink* desktopFrameSink();           // null when headless
    Accelerometer& accelerometer() { return *accelerometer_; }
    LocationManager& locationManager() { return *locationManager_; }

    // Ends the launch with an error: logs the reason, terminates, and run()
    // answers 1.
    void failLaunch(const std::string& reason);
    // Whether the launch failed (its reason is the run's one line).
    bool launchFailed() const { return launchFailed_; }
    // Any thread: ends the run with an error (a frame or dump that cannot be
    // written): logs the reason, requests the termination, and run() answers 1.
    void failRun(const std::string& reason);
    // Any thread: the UI thread terminates at its next turn.
    void requestTermination();
    bool isActive() const { return active_.load(std::memory_order_acquire); }  // any thread
    bool terminationBegan() const { return terminating_.load(std::memory_order_acquire); }

    // --- what the back ends (and tests driving them) deliver ---
    void resignActive();
    void becomeActive();
    void terminate();
    // A touch in portrait view points; the single finger of this platform.
    void touch(TouchPhase phase, Point at);
    // A press of one of the phone's keys, for the key delegate; none once
    // termination began.
    void phoneKey(PhoneKey key);
    // A held key let go, for the key delegate; none once termination began.
    void phoneKeyReleased(PhoneKey key);
    void setKeyDelegate(KeyDelegate* delegate) { keyDelegate_ = delegate; }

    // --- windows ---
    void showWindow(std::shared_ptr<Window> window);
    void closeWindow(Window& window);
    // Bottom first.
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
    // Draws a frame and the shown windows above it into a 320 x 480 canvas;
    // `layer` picks the views (View::Layer). The portrait-only layer has no
    // frame: its views are drawn over black.
    void composeScreen(const uint32_t* frame, uint32_t* canvas,
                       View::Layer layer = View::Layer::All) const;
    // The topmost view on the screen that supports only portrait (the
    // playlist editor), or null. A landscape window shows it upright.
    const View* portraitOnlyView() const;

  private:
    void cancelTouch();

    Options options_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<MainQueue> queue_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<FrameSink> frameSink_;
    std::unique_ptr<Accelerometer> accelerometer_;
    std::unique_ptr<LocationManager> locationManager_;
    std::unique_ptr<Backend> backend_;
    ApplicationDelegate* delegate_ = nullptr;
    KeyDelegate* keyDelegate_ = nullptr;
    std::vector<std::shared_ptr<Window>> windows_;
    std::atomic<bool> active_{false};
    std::atomic<bool> terminating_{false};
    bool launching_ = false;
    bool launchFailed_ = false;
    std::atomic<bool> runFailed_{false};
    std::weak_ptr<View> touchView_;
    Point touchLast_;
};

}  // namespace platform
