// A window: the root of a view tree covering the whole 320 x 480 screen.
// Shown windows stack by level, then by the order they were shown; a window
// of a higher level (e.g. a start-up splash) stays above the others until it
// is closed. The window itself takes no touches: a touch goes to the topmost
// interactive subview under it, in the topmost window that has one.
// UI thread only; made with std::make_shared.
#pragma once

#include "platform/View.h"

namespace platform {

class Application;

class Window : public View {
  public:
    static constexpr int LEVEL_NORMAL = 0;
    static constexpr int LEVEL_SPLASH = 1;

    explicit Window(Application& application, int level = LEVEL_NORMAL);

    int level() const { return level_; }
    // Puts the window on the screen, above the shown windows of its level.
    void makeKeyAndVisible();
    // Takes it off the screen (the application drops its reference).
    void close();
    bool visible() const { return visible_; }

  private:
    friend class Application;

    Application& application_;
    const int level_;
    bool visible_ = false;
};

}  // namespace platform
