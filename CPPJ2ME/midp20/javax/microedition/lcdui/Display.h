// Display: the runtime's single display. Knows the screen size, the current
// displayable and the canvas that shows it, hands the one screen Graphics (the
// master Graphics over the shell's frame buffer) to the current canvas, and
// queues serial calls until the next repaint.
// Threads: the service thread makes a canvas current (inside startApp), the UI
// thread reads the current canvas for touches, the game thread paints. All
// statics are counted references read and written under
// Displayable::stateLock(); notifications and hooks run outside it.
#pragma once

#include <atomic>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class Runnable;
class Thread;
}  // namespace java::lang
namespace javax::microedition::midlet {
class MIDlet;
}

namespace javax::microedition::lcdui {

class Alert;
class Canvas;
class Displayable;
class Graphics;
class Item;

class Display : public java::lang::Object {
  public:
    static constexpr int32_t LIST_ELEMENT = 1;
    static constexpr int32_t CHOICE_GROUP_ELEMENT = 2;
    static constexpr int32_t ALERT = 3;
    static constexpr int32_t COLOR_BACKGROUND = 0;
    static constexpr int32_t COLOR_FOREGROUND = 1;
    static constexpr int32_t COLOR_HIGHLIGHTED_BACKGROUND = 2;
    static constexpr int32_t COLOR_HIGHLIGHTED_FOREGROUND = 3;
    static constexpr int32_t COLOR_BORDER = 4;
    static constexpr int32_t COLOR_HIGHLIGHTED_BORDER = 5;

    // Sets the screen size statics.
    Display();
    ~Display() override;

    VX_CLASS(Display, Object, "javax.microedition.lcdui.Display")

    virtual void callSerially(const JavaPtr<java::lang::Runnable>& r);
    virtual bool flashBacklight(int32_t duration);
    virtual int32_t getBestImageHeight(int32_t imageType);
    virtual int32_t getBestImageWidth(int32_t imageType);
    virtual int32_t getBorderStyle(bool highlighted);
    virtual int32_t getColor(int32_t colorSpecifier);
    virtual JavaPtr<Displayable> getCurrent();
    virtual bool isColor();
    virtual int32_t numAlphaLevels();
    virtual int32_t numColors();
    virtual void setCurrent(const JavaPtr<Alert>& alert, const JavaPtr<Displayable>& next);
    virtual void setCurrent(const JavaPtr<Displayable>& d);
    // Shows item's form and highlights the item. NullPointerException for a
    // null item, IllegalStateException when the item has no form (or its
    // form died).
    virtual void setCurrentItem(const JavaPtr<Item>& item);
    virtual bool vibrate(int32_t duration);
    // The deferred path with show and hide notifications (form screens).
    virtual void setCurrentLCDUI(const JavaPtr<Displayable>& d);
    // The immediate path: d becomes current and, when it is a canvas, gets
    // the master Graphics. No notification.
    virtual void setCurrentNonLCDUI(const JavaPtr<Displayable>& d);

    // The single display; the first call creates it and runs the
    // initCanvasCore hook. The MIDlet is not used.
    static JavaPtr<Display> getDisplay(const JavaPtr<midlet::MIDlet>& m = nullptr);
    // Carries out a switch recorded by setCurrentLCDUI, then releases the
    // pinned forms nobody uses any more.
    static void fulfilSetCurrentRequest();
    static bool isSetCurrentRequested();

    // The statics, read under the lock (null when unset).
    static JavaPtr<Displayable> getMyDisplayable();
    static JavaPtr<Canvas> getMyDisplayableCanvas();
    static JavaPtr<Graphics> getMasterGraphics();
    static void setMasterGraphics(const JavaPtr<Graphics>& g);
    // Creates the master Graphics over the shell's frame buffer
    // (DEVICE_WIDTH x DEVICE_HEIGHT words, not owned), marked as the screen,
    // and stores it. Called once by the launcher after getDisplay. Over GL
    // (DisplayModes' attempts2DOver3D) it has no pixels.
    static JavaPtr<Graphics> createMasterGraphics(uint32_t* frameBufferPixels);
    // The service loop's hand-over: when a displayable is current, makes sure
    // its myGraphics is the master Graphics (no write when it already is) and
    // answers true; false while nothing is current.
    static bool handMasterGraphicsToCurrent();
    // Runs and empties the serial-call slots 0 to 3 in order (the unthreaded
    // repaint does this after painting). A runnable queued meanwhile into an
    // earlier slot waits for the next call.
    static void runSerialCalls();
    // Whether the serial-call table exists (something was ever queued).
    static bool hasSerialCallTable();

    // The repaint thread, with DisplayModes::usesThreadedRepaint only (else
    // both do nothing). Set-up (launcher, before the display is fetched)
    // makes the repaint table and starts the thread unless one exists;
    // tidy-up (service loop, as it ends) asks the thread to stop after its
    // current pass and drops the thread and the table without joining.
    static void threadedRepaintSetup();
    static void threadedRepaintTidyUp();
    // The repaint thread while one is set up, else null.
    static JavaPtr<java::lang::Thread> getThreadedRepaintThread();

    using CanvasArray = JArray<JavaPtr<Canvas>>;
    // Enters c in the first empty slot of the repaint table unless it
    // already waits there; dropped when there is no table or no empty slot.
    static void requestThreadedRepaint(const JavaPtr<Canvas>& c);
    // The repaint table (null when none): the repaint thread holds it for a
    // whole pass, so a tidy-up in between cannot free it under the pass.
    static JavaPtr<CanvasArray> getRepaintTable();
    // Takes slot i of table, leaving it empty (null when it was).
    static JavaPtr<Canvas> takeRepaintSlot(const JavaPtr<CanvasArray>& table, int32_t i);
    // Whether a canvas waits in the current repaint table.
    static bool isRepaintWaiting();

    // Set by the constructor; 0 until the display exists.
    static inline std::atomic<int32_t> screenWidth{0};
    static inline std::atomic<int32_t> screenHeight{0};
};

}  // namespace javax::microedition::lcdui
