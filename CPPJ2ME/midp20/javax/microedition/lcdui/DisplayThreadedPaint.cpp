#include "javax/microedition/lcdui/DisplayThreadedPaint.h"

#include <chrono>
#include <exception>
#include <thread>

#include "JavaPtr.h"
#include "java/lang/String.h"
#include "java/lang/Thread.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayThreadedCallSerially.h"
#include "platform/Log.h"

namespace javax::microedition::lcdui {

namespace {

// The pause after a pass that found nothing to paint, as the service loop
// pauses: a loop that only yields would take a core from the renderer.
constexpr auto IDLE_PASS_SLEEP = std::chrono::milliseconds(1);

// Repaints c whole; a paint that throws is logged and the thread goes on.
void repaintWhole(Canvas& c) {
    try {
        c.repaintReal(0, 0, c.getWidth(), c.getHeight());
    } catch (java::lang::Throwable& t) {
        JavaPtr<java::lang::String> name = t.toString();
        platform::Log::write("threaded repaint failed: %s", name != nullptr ? name->val() : "?");
    } catch (std::exception& e) {
        platform::Log::write("threaded repaint failed: %s", e.what());
    }
}

void startSerialCalls() {
    if (!Display::hasSerialCallTable()) {
        return;
    }
    JavaPtr<java::lang::Runnable> calls(new DisplayThreadedCallSerially());
    jnew<java::lang::Thread>(calls)->start();
}

}  // namespace

DisplayThreadedPaint::~DisplayThreadedPaint() = default;

void* DisplayThreadedPaint::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<DisplayThreadedPaint*>(this);
    }
    if (id == Runnable::getClassTypeID()) {
        return static_cast<Runnable*>(this);
    }
    return Object::castAsTypeID(id);
}

void DisplayThreadedPaint::run() {
    while (!isStopRequested()) {
        bool painted = paintPass();
        Canvas::midRepaintThreaded.store(false, std::memory_order_release);
        if (painted) {
            startSerialCalls();
        }
        completedPasses.fetch_add(1, std::memory_order_acq_rel);
        if (painted) {
            java::lang::Thread::yield();
        } else {
            std::this_thread::sleep_for(IDLE_PASS_SLEEP);
        }
    }
}

bool DisplayThreadedPaint::paintPass() {
    // The pass holds the table: a tidy-up that drops it meanwhile leaves this
    // pass a live table to finish on.
    JavaPtr<Display::CanvasArray> table = Display::getRepaintTable();
    if (table == nullptr) {
        return false;
    }
    bool painted = false;
    for (int32_t i = 0; i < table->length; ++i) {
        // Set before the slot empties, so a serviceRepaints that finds the
        // slot empty also finds the paint still running.
        Canvas::midRepaintThreaded.store(true, std::memory_order_seq_cst);
        JavaPtr<Canvas> canvas = Display::takeRepaintSlot(table, i);
        if (canvas == nullptr) {
            continue;
        }
        repaintWhole(*canvas);
        painted = true;
    }
    return painted;
}

}  // namespace javax::microedition::lcdui
