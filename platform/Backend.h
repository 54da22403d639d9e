// A back end of the Application: the UI thread's event loop. The desktop back
// end is an SDL2 window; the headless one plays a script on the headless
// clock. Internal to the platform layer; the Application owns and drives it.
#pragma once

#include <string>

namespace platform {

class Application;

class Backend {
  public:
    Backend() = default;
    Backend(const Backend&) = delete;  // owns a window or a script run
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;
    // Before the launch, on the UI thread; false with a reason when the back
    // end cannot run (no display, ...).
    virtual bool open(Application& application, std::string& error) = 0;
    // The event loop: returns once termination has begun.
    virtual void run(Application& application) = 0;
    // After the loop and the last posted work.
    virtual void close(Application& application) = 0;
    // UI thread, when the launch fails: shows why where the back end has a
    // screen, before the termination closes it. Headless runs have the log.
    virtual void showLaunchFailure(Application& application, const std::string& reason) {
        (void)application;
        (void)reason;
    }
};

}  // namespace platform
