// A game canvas for tests: records the hooks it reaches (touches, size
// changes, tilt, pause work, actions) and lets a test set the frame count.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/GCanvas.h"
#include "core/RM.h"
#include "java/lang/Exception.h"
#include "javax/microedition/lcdui/Canvas.h"

namespace vx::test {

struct Touch {
    int32_t type, x, y;
    bool operator==(const Touch&) const = default;
};

// Hooks may arrive on other threads than the test's, so the touch, size, log and pause records are
// written under lock. The tilt and action records are written without it: read them only while no
// other thread is driving the canvas.
class RecordingCanvas : public core::GCanvas {
  public:
    VX_CLASS(RecordingCanvas, GCanvas, "vaultrix.test.RecordingCanvas")

    bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) override {
        // Called before the lock is taken, so the callback may itself use takeTouches; the mutex
        // is not recursive. The touch is not yet in the list at that point.
        if (onTouch) {
            onTouch(Touch{type, x, y});
        }
        std::lock_guard<std::mutex> guard(lock);
        touches.push_back({type, x, y});
        log.push_back("touch");
        return true;
    }
    void screenSizeChanged(int32_t w, int32_t h) override {
        std::lock_guard<std::mutex> guard(lock);
        sizes.push_back({w, h});
        log.push_back("size");
    }
    // The inner block releases the lock before the base class runs, since a call from there into
    // screenSizeChanged would lock the same mutex again and deadlock.
    void sizeChanged(int32_t w, int32_t h) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            reported.push_back({w, h});
        }
        GCanvas::sizeChanged(w, h);
    }
    bool handleAcceleration(const Ints& values) override {
        tilt = {values[0], values[1], values[2]};
        return true;
    }
    // Replaces the base class's work: it only notes which thread ran it and its place among
    // touches and sizes in the log.
    void runPendingPause() override {
        std::lock_guard<std::mutex> guard(lock);
        pauseThread = std::this_thread::get_id();
        log.push_back("pause");
    }
    // Recorded first, then passed on, so the base class still carries the action out.
    void executeAction(int32_t action) override {
        actions.push_back(action);
        GCanvas::executeAction(action);
    }
    void setTicks(int32_t t) { ticks = t; }
    JavaPtr<Image> backBufferImage() const { return backBuffer; }
    JavaPtr<Graphics> backBufferGraphicsOf() const { return backBufferGraphics; }
    void setPlatformCanvas(const JavaPtr<Canvas>& c) { canvas = c; }
    void setOrientationFields(int32_t o) { setScreenOrientation(o); }
    // Swapping under the lock empties the list in one step, so each touch is handed out once and
    // none arriving meanwhile is lost. The log keeps its entries.
    std::vector<Touch> takeTouches() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Touch> out;
        out.swap(touches);
        return out;
    }

    RecordingCanvas* VELMinvokeconstructor() {
        GCanvas::VELMinvokeconstructor();
        return this;
    }

    // Read without the lock, so set it before touches start to arrive.
    std::function<void(const Touch&)> onTouch;
    std::mutex lock;
    std::vector<Touch> touches;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::pair<int32_t, int32_t>> reported;
    std::vector<std::string> log;
    std::vector<int32_t> tilt;
    std::vector<int32_t> actions;
    std::thread::id pauseThread;
};

// Puts an int table of the given width into a free resource slot; its id.
inline int32_t addIntTable(int32_t width, const std::vector<int32_t>& cells) {
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(static_cast<int32_t>(cells.size())));
    for (size_t i = 0; i < cells.size(); ++i) {
        a[static_cast<int>(i)] = cells[i];
    }
    // Whole rows only: 12 cells at width 6 give height 2, and so do 13. Width 0 gives height 0
    // instead of dividing by zero.
    const int32_t height = width == 0 ? 0 : static_cast<int32_t>(cells.size()) / width;
    return core::RM::addResource(a, core::RM::TYPE_INTS, width, height);
}

}  // namespace vx::test
