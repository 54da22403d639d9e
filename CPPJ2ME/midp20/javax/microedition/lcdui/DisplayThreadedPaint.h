// DisplayThreadedPaint: the repaint thread's work when canvases repaint on a
// thread of their own. Each pass takes every canvas waiting in the display's
// repaint table, repaints it whole on this thread, and after a pass that
// painted starts a short-lived thread for the waiting serial calls.
// Threads: run() is the repaint thread; stopRequested is set by the service
// thread's tidy-up and ends the loop at the end of the current pass.
#pragma once

#include <atomic>
#include <cstdint>

#include "java/lang/Object.h"
#include "java/lang/Runnable.h"

namespace javax::microedition::lcdui {

class DisplayThreadedPaint : public java::lang::Object, public virtual java::lang::Runnable {
  public:
    DisplayThreadedPaint() = default;
    ~DisplayThreadedPaint() override;

    VX_CLASS_ID("javax.microedition.lcdui.DisplayThreadedPaint")
    void* castAsTypeID(int32_t id) override;
    void run() override;

    void requestStop() { stopRequested.store(true, std::memory_order_release); }
    bool isStopRequested() const { return stopRequested.load(std::memory_order_acquire); }

    // Passes completed by any repaint thread, for observers that must know a
    // pass went by (a pass that painted nothing has no other trace).
    static inline std::atomic<uint64_t> completedPasses{0};

  private:
    // Repaints the canvases waiting in the table; answers whether any was.
    bool paintPass();

    std::atomic<bool> stopRequested{false};
};

}  // namespace javax::microedition::lcdui
