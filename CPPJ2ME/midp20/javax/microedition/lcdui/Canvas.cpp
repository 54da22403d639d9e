#include "javax/microedition/lcdui/Canvas.h"

#include <cstdio>
#include <thread>

#include "java/lang/String.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"

namespace javax::microedition::lcdui {

namespace {

// Ids of the game keys in the application's key-code table.
constexpr int32_t KEY_ID_LEFT = 16;
constexpr int32_t KEY_ID_RIGHT = 17;
constexpr int32_t KEY_ID_UP = 18;
constexpr int32_t KEY_ID_DOWN = 19;
constexpr int32_t KEY_ID_FIRE = 20;

int32_t keypressID(int32_t id) {
    return Hooks::expectedKeypressID != nullptr ? Hooks::expectedKeypressID(id)
                                                : Hooks::standardKeypressID(id);
}

bool quitInvoked() {
    return Hooks::quitInvoked != nullptr && Hooks::quitInvoked();
}

// Clears midRepaint however the paint ends, so serviceRepaints cannot spin on
// a repaint that threw.
struct MidRepaintScope {
    MidRepaintScope() { Canvas::midRepaint.store(true, std::memory_order_release); }
    ~MidRepaintScope() { Canvas::midRepaint.store(false, std::memory_order_release); }
};

// Whether the calling thread is inside a paint: a serviceRepaints there would
// wait for its own paint to end.
thread_local bool paintingHere = false;

struct PaintingHereScope {
    PaintingHereScope() : outer(paintingHere) { paintingHere = true; }
    ~PaintingHereScope() { paintingHere = outer; }
    bool outer;
};

// The unthreaded repaint on the calling thread: a repaint asked for from
// inside a paint or a serial call of it is recorded, not run re-entrantly
// (a paint that asks for a repaint would otherwise never return).
thread_local bool inUnthreadedRepaint = false;
thread_local bool repaintRecorded = false;

struct UnthreadedRepaintScope {
    UnthreadedRepaintScope() { inUnthreadedRepaint = true; }
    ~UnthreadedRepaintScope() {
        inUnthreadedRepaint = false;
        repaintRecorded = false;
    }
};

}  // namespace

int32_t Hooks::standardKeypressID(int32_t id) {
    if (id >= 0 && id <= 9) {
        return 48 + id;  // the digits "0" to "9"
    }
    switch (id) {
        case 10:
            return 35;  // "#"
        case 11:
            return 42;  // "*"
        case 12:
            return -8;  // clear
        case 14:
            return -236;
        case 15:
            return -237;
        case KEY_ID_LEFT:
            return -3;  // left
        case KEY_ID_RIGHT:
            return -4;  // right
        case KEY_ID_UP:
            return -1;  // up
        case KEY_ID_DOWN:
            return -2;  // down
        case KEY_ID_FIRE:
            return -5;  // fire
        case 24:
            return -6;  // left soft key
        case 25:
            return -7;  // right soft key
        case 26:
            return -234;
        case 27:
            return -235;
        case 28:
            return -238;
        case 65536:
            return 0;
        default:
            return -1;
    }
}

Canvas::~Canvas() = default;

Canvas* Canvas::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    setCorrespondingCanvas(this);
    setGraphicsRef(nullptr);
    return this;
}

void Canvas::sizeChanged(int32_t, int32_t) {}

int32_t Canvas::getGameAction(int32_t keyCode) {
    return getGameActionInternal(keyCode);
}

int32_t Canvas::getGameActionInternal(int32_t keyCode) {
    if (keyCode == keypressID(KEY_ID_UP)) {
        return UP;
    }
    if (keyCode == keypressID(KEY_ID_DOWN)) {
        return DOWN;
    }
    if (keyCode == keypressID(KEY_ID_LEFT)) {
        return LEFT;
    }
    if (keyCode == keypressID(KEY_ID_RIGHT)) {
        return RIGHT;
    }
    if (keyCode == keypressID(KEY_ID_FIRE)) {
        return FIRE;
    }
    return 0;
}

int32_t Canvas::getKeyCode(int32_t gameAction) {
    switch (gameAction) {
        case UP:
            return DisplayableCoreCanvas::KEY_UP.load(std::memory_order_relaxed);
        case LEFT:
            return DisplayableCoreCanvas::KEY_LEFT.load(std::memory_order_relaxed);
        case RIGHT:
            return DisplayableCoreCanvas::KEY_RIGHT.load(std::memory_order_relaxed);
        case DOWN:
            return DisplayableCoreCanvas::KEY_DOWN.load(std::memory_order_relaxed);
        case FIRE:
            return DisplayableCoreCanvas::KEY_FIRE.load(std::memory_order_relaxed);
        default:
            return 0;
    }
}

JavaPtr<java::lang::String> Canvas::getKeyName(int32_t keyCode) {
    using java::lang::String;
    if (keyCode == 35) {
        return JavaPtr<String>(new String("#"));
    }
    if (keyCode == 42) {
        return JavaPtr<String>(new String("*"));
    }
    if (keyCode >= 48 && keyCode <= 57) {
        return JavaPtr<String>(new String("")) +
               JavaPtr<String>(new String(static_cast<unsigned short>(keyCode)));
    }
    return JavaPtr<String>(new String(""));
}

bool Canvas::hasPointerEvents() {
    return true;
}

bool Canvas::hasPointerMotionEvents() {
    return true;
}

bool Canvas::hasRepeatEvents() {
    return false;
}

bool Canvas::isDoubleBuffered() {
    return true;
}

void Canvas::hideNotify() {}
void Canvas::keyPressed(int32_t) {}
void Canvas::keyReleased(int32_t) {}
void Canvas::keyRepeated(int32_t) {}
void Canvas::paint(const JavaPtr<Graphics>&) {}
void Canvas::pointerDragged(int32_t, int32_t) {}
void Canvas::pointerPressed(int32_t, int32_t) {}
void Canvas::pointerReleased(int32_t, int32_t) {}
void Canvas::setFullScreenMode(bool) {}
void Canvas::showNotify() {}

void Canvas::repaint() {
    repaint(0, 0, getWidth(), getHeight());
}

void Canvas::repaint(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (quitInvoked()) {
        return;
    }
    if (DisplayModes::threadedRepaint()) {
        // The repaint thread repaints the whole canvas later.
        Display::requestThreadedRepaint(JavaPtr<Canvas>(this));
        return;
    }
    if (inUnthreadedRepaint) {
        repaintRecorded = true;
        return;
    }
    UnthreadedRepaintScope scope;
    repaintReal(x, y, w, h);
    Display::runSerialCalls();
    // One recorded request is honoured with one more whole repaint; requests
    // made during it are covered by it and dropped.
    if (repaintRecorded) {
        repaintRecorded = false;
        repaintReal(0, 0, getWidth(), getHeight());
        Display::runSerialCalls();
    }
}

void Canvas::repaintReal(int32_t x, int32_t y, int32_t w, int32_t h) {
    MidRepaintScope scope;
    PaintingHereScope painting;
    if (quitInvoked()) {
        return;
    }
    JavaPtr<Graphics> g = getGraphics();
    if (g != nullptr) {
        g->setClip(x, y, w, h);
        paint(g);
        flushGraphics();
    }
}

void Canvas::serviceRepaints() {
    if (paintingHere) {
        return;  // called from a paint: the repaint it would wait for is this one
    }
    if (DisplayModes::threadedRepaint()) {
        // The slot is read before the flag: the repaint thread sets the flag
        // before it empties a slot, so an empty slot with the flag clear means
        // that paint has ended.
        while (Display::isRepaintWaiting() || midRepaintThreaded.load(std::memory_order_seq_cst)) {
            std::this_thread::yield();
        }
        return;
    }
    while (midRepaint.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void Canvas::flushGraphics() {
    flushGraphics(0, 0, Display::screenWidth.load(std::memory_order_relaxed),
                  Display::screenHeight.load(std::memory_order_relaxed));
}

void Canvas::flushGraphics(int32_t, int32_t, int32_t, int32_t) {
    JavaPtr<Graphics> g = getGraphicsRef();
    if (g == nullptr) {
        std::printf(": NULL\n");
        return;
    }
    if (!isShown()) {
        return;
    }
    const bool overGL = DisplayModes::attempts2DOver3D.load(std::memory_order_acquire) &&
                        !DisplayModes::uses3DGraphics.load(std::memory_order_acquire);
    if (overGL) {
        Texture2DOver3D::closeFrame();  // presents the frame the screen drew, if one is open
    } else if (Hooks::frameBufferUpdate != nullptr) {
        Hooks::frameBufferUpdate();
    }
}

JavaPtr<Graphics> Canvas::getGraphics() {
    return getGraphicsRef();
}

}  // namespace javax::microedition::lcdui
