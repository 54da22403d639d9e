/*
 * Connects the platform's game canvas to one core::GCanvas listener: size, visibility, key,
 * pointer and paint callbacks are passed on with their arguments unchanged. Each callback first
 * takes its own reference through currentListener and then calls the listener, so replacing the
 * listener midway does not pull it away from a running call. While no listener is set, callbacks
 * are dropped.
 */
#include "core/canvas/midp20/CanvasMIDP20GameTouchscreen.h"

#include "LockObject.h"
#include "core/GCanvas.h"

namespace core::canvas::midp20 {

using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::Displayable;
using javax::microedition::lcdui::game::GameCanvas;

CanvasMIDP20GameTouchscreen::~CanvasMIDP20GameTouchscreen() = default;

void* CanvasMIDP20GameTouchscreen::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<CanvasMIDP20GameTouchscreen*>(this);
    }
    if (id == IQZCanvas::getClassTypeID()) {
        return static_cast<IQZCanvas*>(this);
    }
    return GameCanvas::castAsTypeID(id);
}

CanvasMIDP20GameTouchscreen* CanvasMIDP20GameTouchscreen::VELMinvokeconstructor() {
    // In MIDP this argument is suppressKeyEvents; false keeps game keys arriving at keyPressed and
    // keyReleased as well.
    GameCanvas::VELMinvokeconstructor(false);
    setFullScreenMode(true);
    return this;
}

// The listener is set on the service thread while events arrive on others:
// the reference is copied under this object's monitor, the forward runs
// without it.
JavaPtr<core::GCanvas> CanvasMIDP20GameTouchscreen::currentListener() const {
    // startSync is not const, hence the cast. The returned copy is made before sync goes out of
    // scope, so the read stays under the monitor.
    JavaPtr<LockObject> sync(const_cast<CanvasMIDP20GameTouchscreen*>(this)->startSync());
    return listener;
}

void CanvasMIDP20GameTouchscreen::setListener(const JavaPtr<core::GCanvas>& l) {
    {
        // The inner block ends the monitor before the listener is called. Size changes that came
        // before it was set were not forwarded to it, so it gets the current size below; null just
        // detaches the old listener.
        JavaPtr<LockObject> sync(startSync());
        listener = l;
    }
    if (l != nullptr) {
        l->sizeChanged(getWidth(), getHeight());
    }
}

JavaPtr<CanvasMIDP20GameTouchscreen::Graphics> CanvasMIDP20GameTouchscreen::getOffscreenGraphics() {
    return getGraphics();
}

void CanvasMIDP20GameTouchscreen::sizeChanged(int32_t w, int32_t h) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->sizeChanged(w, h);
    }
}

void CanvasMIDP20GameTouchscreen::hideNotify() {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->hideNotify();
    }
}

void CanvasMIDP20GameTouchscreen::showNotify() {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->showNotify();
    }
}

void CanvasMIDP20GameTouchscreen::keyPressed(int32_t keyCode) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->keyPressed(keyCode);
    }
}

void CanvasMIDP20GameTouchscreen::keyReleased(int32_t keyCode) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->keyReleased(keyCode);
    }
}

void CanvasMIDP20GameTouchscreen::pointerPressed(int32_t x, int32_t y) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->pointerPressed(x, y);
    }
}

void CanvasMIDP20GameTouchscreen::pointerDragged(int32_t x, int32_t y) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->pointerDragged(x, y);
    }
}

void CanvasMIDP20GameTouchscreen::pointerReleased(int32_t x, int32_t y) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->pointerReleased(x, y);
    }
}

void CanvasMIDP20GameTouchscreen::paintScene(const JavaPtr<Graphics>& g) {
    if (JavaPtr<core::GCanvas> l = currentListener()) {
        l->drawScene(g);
    }
}

}  // namespace core::canvas::midp20
