/*
 * Keeps which displayable and canvas are current and carries out switches between them, along with
 * two small slot tables for serial calls and threaded repaints. setCurrent switches at once
 * through setCurrentNonLCDUI unless a hook takes over; setCurrentLCDUI records the next
 * displayable, and fulfilSetCurrentRequest later moves it into place between the hide and show
 * notifications. Both paths meet in makeCurrentLocked, which also gives the canvas the master
 * Graphics. The pattern throughout is to move references out under the state lock, then notify,
 * run or drop them once it is released.
 */
#include "javax/microedition/lcdui/Display.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "StaticHolder.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/Runnable.h"
#include "java/lang/Thread.h"
#include "javax/microedition/lcdui/Alert.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/DisplayThreadedPaint.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Form.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/lcdui/Item.h"

namespace javax::microedition::lcdui {

namespace {

using RunnableArray = JArray<JavaPtr<java::lang::Runnable>>;
using CanvasArray = Display::CanvasArray;

// The display's statics; every field is read and written under
// Displayable::stateLock().
struct DisplayStatics {
    JavaPtr<Display> myDisplay;
    JavaPtr<Displayable> myDisplayable;
    // Changes together with myDisplayable. For a form it is the canvas from
    // getCorrespondingCanvas; after an immediate switch to something that is no canvas it is null.
    JavaPtr<Canvas> myDisplayableCanvas;
    // This pair holds a switch that is not carried out yet: setCurrentLCDUI fills it and
    // fulfilSetCurrentRequest moves it out. A second request before that replaces the first, so
    // just the last one is shown.
    JavaPtr<Displayable> myNextDisplayable;
    JavaPtr<Canvas> myNextDisplayableCanvas;
    // Set when a switch is recorded while something is already current. A first switch is carried
    // out at once and leaves it false.
    bool setCurrentRequested = false;
    JavaPtr<Graphics> masterGraphics;
    // Null until the first callSerially; hasSerialCallTable relies on that.
    JavaPtr<RunnableArray> seriallyCalls;
    // The repaint thread's state (threaded repaint only).
    JavaPtr<CanvasArray> repaintCanvasPtrs;
    JavaPtr<DisplayThreadedPaint> threadedRepaintRunnable;
    JavaPtr<java::lang::Thread> threadedRepaintThread;
};
StaticHolder<DisplayStatics> statics;

// Call with the state lock held, and do not use the reference after releasing it. The lock is a
// plain std::mutex, so code holding it must not call the locking getters such as getMyDisplayable:
// that would lock it twice on one thread.
DisplayStatics& state() {
    return statics.create();
}

using Guard = std::lock_guard<std::mutex>;

// What making a displayable current takes out of the display state. The
// caller drops it after releasing the lock: a last reference may run a
// destructor that takes the lock again.
struct Replaced {
    JavaPtr<Displayable> displayable;
    JavaPtr<Canvas> canvas;
    JavaPtr<Graphics> graphics;
};

// Makes d (whose canvas, or null, is canvas) current. Holds: the state lock.
Replaced makeCurrentLocked(DisplayStatics& s, const JavaPtr<Displayable>& d,
                           const JavaPtr<Canvas>& canvas) {
    // The old references are moved out rather than overwritten, since overwriting could drop a
    // last reference, and so run a destructor, while the lock is held.
    Replaced old;
    old.displayable = std::move(s.myDisplayable);
    old.canvas = std::move(s.myDisplayableCanvas);
    s.myDisplayable = d;
    s.myDisplayableCanvas = canvas;
    // A displayable that is no canvas has nothing to draw with.
    if (canvas != nullptr) {
        old.graphics = std::move(canvas->myGraphics);
        // masterGraphics may still be null if the switch comes before createMasterGraphics;
        // handMasterGraphicsToCurrent puts the real one in afterwards. The outgoing canvas keeps
        // the Graphics it had.
        canvas->myGraphics = s.masterGraphics;
    }
    return old;
}

}  // namespace

// getDisplay constructs the display while holding the state lock, so nothing called from here may
// take that lock.
Display::Display() {
    screenWidth.store(DisplayModes::screenWidth(), std::memory_order_relaxed);
    screenHeight.store(DisplayModes::screenHeight(), std::memory_order_relaxed);
}

Display::~Display() = default;

JavaPtr<Display> Display::getDisplay(const JavaPtr<midlet::MIDlet>&) {
    bool created = false;
    JavaPtr<Display> display;
    {
        Guard guard(Displayable::stateLock());
        DisplayStatics& s = state();
        if (s.myDisplay == nullptr) {
            s.myDisplay = JavaPtr<Display>(new Display());
            created = true;
        }
        display = s.myDisplay;
    }
    // The hook runs outside the lock, so it may call back into the display. The local flag limits
    // it to the call that made the display.
    if (created && Hooks::initCanvasCore != nullptr) {
        Hooks::initCanvasCore();
    }
    return display;
}

JavaPtr<Displayable> Display::getCurrent() {
    return getMyDisplayable();
}

void Display::setCurrent(const JavaPtr<Displayable>& d) {
    // Null and the displayable that is already current are ignored, so setting the same one twice
    // gives no second switch and no hook call.
    if (d == nullptr || d == getMyDisplayable()) {
        return;
    }
    if (Hooks::setCurrentDisplayable != nullptr) {
        Hooks::setCurrentDisplayable(JavaPtr<Display>(this), d);
    } else {
        setCurrentNonLCDUI(d);
    }
}

void Display::setCurrent(const JavaPtr<Alert>& alert, const JavaPtr<Displayable>& next) {
    // The conversion gives null unless next is itself an alert, so an alert cannot be followed by
    // another. A null next passes this test and meets the NullPointerException below.
    if (JavaPtr<Alert>(next) != nullptr) {
        throw java::lang::IllegalArgumentException();
    }
    if (alert == nullptr || next == nullptr) {
        throw java::lang::NullPointerException();
    }
    // Must be set before the switch: setCurrentLCDUI treats an alert without nextDisplayable as
    // one that still needs a follow-up.
    alert->nextDisplayable = next;
    setCurrent(JavaPtr<Displayable>(alert));
}

void Display::setCurrentItem(const JavaPtr<Item>& item) {
    if (item == nullptr) {
        throw java::lang::NullPointerException();
    }
    JavaPtr<Form> form = item->getContainingForm();
    if (form == nullptr) {
        throw java::lang::IllegalStateException();
    }
    setCurrent(JavaPtr<Displayable>(form));
    // Highlighting follows setCurrent directly. If the hook defers the switch, the item is
    // highlighted before its form is current.
    form->m_highlightItem(form->m_indexForItem(item), 0);
}

void Display::setCurrentNonLCDUI(const JavaPtr<Displayable>& d) {
    // Null when d is no canvas. This path does not ask for a corresponding canvas as
    // setCurrentLCDUI does, so such a displayable becomes current without one.
    JavaPtr<Canvas> canvas = d;
    Replaced old;
    {
        Guard guard(Displayable::stateLock());
        old = makeCurrentLocked(state(), d, canvas);
    }
    // The old references are dropped here, outside the lock.
}

void Display::setCurrentLCDUI(const JavaPtr<Displayable>& d) {
    if (d == nullptr) {
        return;
    }
    JavaPtr<Alert> alert = d;
    if (alert != nullptr && alert->nextDisplayable == nullptr) {
        // An alert shown without a follow-up returns to whatever is current now. The two-argument
        // setCurrent stores that and starts the switch again; with nothing current it throws
        // NullPointerException.
        setCurrent(alert, getCurrent());
        return;
    }
    // Asked for before taking the lock, so that the displayable's own code runs outside it.
    JavaPtr<Canvas> canvas = d->getCorrespondingCanvas();
    bool nothingCurrent;
    JavaPtr<Displayable> oldNext;
    JavaPtr<Canvas> oldNextCanvas;
    {
        Guard guard(Displayable::stateLock());
        DisplayStatics& s = state();
        oldNext = std::move(s.myNextDisplayable);
        oldNextCanvas = std::move(s.myNextDisplayableCanvas);
        s.myNextDisplayable = d;
        s.myNextDisplayableCanvas = canvas;
        nothingCurrent = s.myDisplayable == nullptr;
        if (!nothingCurrent) {
            s.setCurrentRequested = true;
        }
    }
    // With nothing current there is no canvas to hide and nothing to wait for, so the first switch
    // happens on the caller's thread.
    if (nothingCurrent) {
        fulfilSetCurrentRequest();
    }
}

// Needs a recorded switch: without one the moved-out references are null, and nothing would be
// current afterwards.
void Display::fulfilSetCurrentRequest() {
    JavaPtr<Canvas> previous = getMyDisplayableCanvas();
    if (previous != nullptr) {
        previous->hideNotify();
    }
    JavaPtr<Displayable> next;
    JavaPtr<Canvas> nextCanvas;
    Replaced old;
    {
        Guard guard(Displayable::stateLock());
        DisplayStatics& s = state();
        next = std::move(s.myNextDisplayable);
        nextCanvas = std::move(s.myNextDisplayableCanvas);
        s.setCurrentRequested = false;
        old = makeCurrentLocked(s, next, nextCanvas);
    }
    // showNotify comes after the switch, so the canvas is already current and has been handed the
    // master Graphics when it is told.
    if (nextCanvas != nullptr) {
        nextCanvas->showNotify();
    }
    JavaPtr<Alert> alert = next;
    // An alert gets its own notification in addition to that of the canvas showing it.
    if (alert != nullptr) {
        alert->showNotify();
    }
    Form::tidyUp();
}

bool Display::isSetCurrentRequested() {
    Guard guard(Displayable::stateLock());
    return state().setCurrentRequested;
}

JavaPtr<Displayable> Display::getMyDisplayable() {
    Guard guard(Displayable::stateLock());
    return state().myDisplayable;
}

JavaPtr<Canvas> Display::getMyDisplayableCanvas() {
    Guard guard(Displayable::stateLock());
    return state().myDisplayableCanvas;
}

JavaPtr<Graphics> Display::getMasterGraphics() {
    Guard guard(Displayable::stateLock());
    return state().masterGraphics;
}

void Display::setMasterGraphics(const JavaPtr<Graphics>& g) {
    JavaPtr<Graphics> old;
    Guard guard(Displayable::stateLock());
    old = std::move(state().masterGraphics);
    state().masterGraphics = g;
    // old is dropped after the guard: declared before it.
}

JavaPtr<Graphics> Display::createMasterGraphics(uint32_t* frameBufferPixels) {
    JavaPtr<Graphics> g(new Graphics());
    g->screen = true;
    // Over GL the screen has no pixels: its drawing goes to GL.
    const bool overGL = DisplayModes::attempts2DOver3D.load(std::memory_order_acquire);
    g->setSurface(overGL ? nullptr : frameBufferPixels, DisplayModes::screenWidth(),
                  DisplayModes::screenHeight());
    setMasterGraphics(g);
    return g;
}

// Works on the displayable's myGraphics, not on the canvas kept beside it, so a current form gets
// the master Graphics too. The replaced reference is declared before the guard and is therefore
// dropped after unlocking.
bool Display::handMasterGraphicsToCurrent() {
    JavaPtr<Graphics> old;
    Guard guard(Displayable::stateLock());
    DisplayStatics& s = state();
    if (s.myDisplayable == nullptr) {
        return false;
    }
    if (s.myDisplayable->myGraphics != s.masterGraphics) {
        old = std::move(s.myDisplayable->myGraphics);
        s.myDisplayable->myGraphics = s.masterGraphics;
    }
    return true;
}

void Display::callSerially(const JavaPtr<java::lang::Runnable>& r) {
    if (r == nullptr) {
        return;
    }
    Guard guard(Displayable::stateLock());
    DisplayStatics& s = state();
    if (s.seriallyCalls == nullptr) {
        s.seriallyCalls =
            JavaPtr<RunnableArray>(new RunnableArray(DisplayModes::CALL_SERIALLY_STACK_SIZE));
    }
    RunnableArray& slots = *s.seriallyCalls;
    int32_t empty = -1;
    // The scan goes on past the first empty slot because the same runnable may sit further on.
    // With slots A, empty, B, empty, queuing C fills slot 1, while queuing B changes nothing.
    for (int32_t i = 0; i < slots.length; ++i) {
        if (slots[i] == r) {
            return;
        }
        if (slots[i] == nullptr && empty < 0) {
            empty = i;
        }
    }
    // With the table full the runnable is dropped silently.
    if (empty >= 0) {
        slots[empty] = r;
    }
}

void Display::runSerialCalls() {
    for (int32_t i = 0; i < DisplayModes::CALL_SERIALLY_STACK_SIZE; ++i) {
        JavaPtr<java::lang::Runnable> r;
        {
            Guard guard(Displayable::stateLock());
            DisplayStatics& s = state();
            if (s.seriallyCalls == nullptr) {
                return;
            }
            // Taking the runnable out before running it lets it queue itself again. If the one
            // from slot 0 does so, it lands back in slot 0 and waits for the next call; one that
            // lands in a later slot still runs in this call.
            r = std::move((*s.seriallyCalls)[i]);
        }
        if (r != nullptr) {
            r->run();
        }
    }
}

bool Display::hasSerialCallTable() {
    Guard guard(Displayable::stateLock());
    return state().seriallyCalls != nullptr;
}

void Display::threadedRepaintSetup() {
    if (!DisplayModes::threadedRepaint()) {
        return;
    }
    JavaPtr<java::lang::Runnable> runnable;
    {
        Guard guard(Displayable::stateLock());
        DisplayStatics& s = state();
        if (s.threadedRepaintThread != nullptr) {
            return;
        }
        if (s.threadedRepaintRunnable == nullptr) {
            s.threadedRepaintRunnable = JavaPtr<DisplayThreadedPaint>(new DisplayThreadedPaint());
        }
        if (s.repaintCanvasPtrs == nullptr) {
            s.repaintCanvasPtrs =
                JavaPtr<CanvasArray>(new CanvasArray(DisplayModes::CANVAS_REPAINT_TOTAL));
        }
        runnable = s.threadedRepaintRunnable;
    }
    // Made outside the lock: making a thread reclaims ended ones, whose last
    // references may run destructors that take the lock.
    JavaPtr<java::lang::Thread> thread = jnew<java::lang::Thread>(runnable);
    {
        Guard guard(Displayable::stateLock());
        DisplayStatics& s = state();
        if (s.threadedRepaintThread != nullptr) {
            return;  // another set-up won: this thread is never started
        }
        // Stored before the start and under the second check, so of two concurrent set-ups just
        // the one that stored its thread starts it.
        s.threadedRepaintThread = thread;
    }
    thread->start();
}

void Display::threadedRepaintTidyUp() {
    if (!DisplayModes::threadedRepaint()) {
        return;
    }
    // Dropped after the guard (declared before it): a last reference may run
    // a canvas's destructor, which takes the lock again.
    JavaPtr<DisplayThreadedPaint> runnable;
    JavaPtr<java::lang::Thread> thread;
    JavaPtr<CanvasArray> table;
    Guard guard(Displayable::stateLock());
    DisplayStatics& s = state();
    runnable = std::move(s.threadedRepaintRunnable);
    if (runnable != nullptr) {
        // Called under the state lock, so requestStop must not take that lock. The local reference
        // keeps the runnable alive until after the unlock.
        runnable->requestStop();
    }
    thread = std::move(s.threadedRepaintThread);
    table = std::move(s.repaintCanvasPtrs);
}

JavaPtr<java::lang::Thread> Display::getThreadedRepaintThread() {
    Guard guard(Displayable::stateLock());
    return state().threadedRepaintThread;
}

void Display::requestThreadedRepaint(const JavaPtr<Canvas>& c) {
    Guard guard(Displayable::stateLock());
    DisplayStatics& s = state();
    if (s.repaintCanvasPtrs == nullptr || c == nullptr) {
        return;
    }
    CanvasArray& slots = *s.repaintCanvasPtrs;
    int32_t empty = -1;
    // Same search as in callSerially: a canvas holds at most one slot, so several requests before
    // the next pass lead to one paint.
    for (int32_t i = 0; i < slots.length; ++i) {
        if (slots[i] == c) {
            return;
        }
        if (slots[i] == nullptr && empty < 0) {
            empty = i;
        }
    }
    if (empty >= 0) {
        slots[empty] = c;
    }
}

JavaPtr<CanvasArray> Display::getRepaintTable() {
    Guard guard(Displayable::stateLock());
    return state().repaintCanvasPtrs;
}

JavaPtr<Canvas> Display::takeRepaintSlot(const JavaPtr<CanvasArray>& table, int32_t i) {
    if (table == nullptr || i < 0 || i >= table->length) {
        return nullptr;
    }
    Guard guard(Displayable::stateLock());
    // The move empties the slot, so a request made after the taking enters the canvas again
    // instead of being treated as a duplicate. The result is built before the guard unlocks.
    return std::move((*table)[i]);
}

// Sees just the canvases still in the table. One already taken by takeRepaintSlot no longer
// counts, even while it is being painted.
bool Display::isRepaintWaiting() {
    Guard guard(Displayable::stateLock());
    const JavaPtr<CanvasArray>& table = state().repaintCanvasPtrs;
    if (table == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < table->length; ++i) {
        if ((*table)[i] != nullptr) {
            return true;
        }
    }
    return false;
}

bool Display::flashBacklight(int32_t) {
    return false;
}

int32_t Display::getBestImageWidth(int32_t imageType) {
    switch (imageType) {
        case LIST_ELEMENT:
        case CHOICE_GROUP_ELEMENT:
            return 12;
        case ALERT:
            return screenWidth.load(std::memory_order_relaxed);
        default:
            throw java::lang::IllegalArgumentException();
    }
}

int32_t Display::getBestImageHeight(int32_t imageType) {
    switch (imageType) {
        case LIST_ELEMENT:
        case CHOICE_GROUP_ELEMENT:
            return 12;
        case ALERT:
            // Multiplying first keeps the rounding loss small: a height of 320 gives 640 / 3 =
            // 213, while dividing first would give 212.
            return screenHeight.load(std::memory_order_relaxed) * 2 / 3;
        default:
            throw java::lang::IllegalArgumentException();
    }
}

int32_t Display::getBorderStyle(bool highlighted) {
    return highlighted ? Graphics::SOLID : Graphics::DOTTED;
}

int32_t Display::getColor(int32_t colorSpecifier) {
    switch (colorSpecifier) {
        case COLOR_BACKGROUND:
            return 0xCCCCCC;
        case COLOR_FOREGROUND:
            return 0x000000;
        case COLOR_HIGHLIGHTED_BACKGROUND:
            return 0x0000CC;
        case COLOR_HIGHLIGHTED_FOREGROUND:
            return 0xFFFFFF;
        case COLOR_BORDER:
            return 0x666666;
        case COLOR_HIGHLIGHTED_BORDER:
            return 0x0000FF;
        default:
            // An unknown specifier gives black, the same as COLOR_FOREGROUND, rather than an
            // exception as the image size getters throw.
            return 0;
    }
}

bool Display::isColor() {
    return true;
}

int32_t Display::numAlphaLevels() {
    return 256;
}

int32_t Display::numColors() {
    // 256 * 256 * 256, eight bits for each of red, green and blue.
    return 16777216;
}

bool Display::vibrate(int32_t duration) {
    // A duration of 0 reaches neither the hook nor the printout, yet the answer is still true.
    // Negative values are passed on unchecked.
    if (duration != 0) {
        if (Hooks::vibrate != nullptr) {
            Hooks::vibrate(duration);
        } else {
            std::printf("vibrate %d ms\n", duration);
        }
    }
    return true;
}

}  // namespace javax::microedition::lcdui
