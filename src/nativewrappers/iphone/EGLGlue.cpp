#include "nativewrappers/iphone/EGLGlue.h"

#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/Application.h"

namespace {

EAGLView* glView() {
    return glViewHolder.load(std::memory_order_acquire);
}

// Posts one of the delegate's view swaps to the UI thread, without waiting.
void postToDelegate(void (AppDelegate::*swap)()) {
    AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire);
    if (app == nullptr) {
        return;
    }
    app->application().mainQueue().post([app, swap] { (app->*swap)(); });
}

}  // namespace

void EGLWaitNative() {
    if (EAGLView* view = glView()) {
        view->waitNative();
    }
}

// Starting GL drawing is binding the view on this thread, as before native
// drawing.
void EGLstart() {
    EGLWaitNative();
}

void EGLWaitGL() {
    if (in2dmode.load(std::memory_order_acquire) == 1) {
        postToDelegate(&AppDelegate::eglStart);
    }
    if (EAGLView* view = glView()) {
        view->waitGL();
    }
}

void EGLstop() {
    postToDelegate(&AppDelegate::eglStop);
    if (EAGLView* view = glView()) {
        view->destroyFramebuffer();
        view->releaseContext();
    }
}

void installEGLGlue() {
    javax::microedition::khronos::egl::setEGLShellHooks(
        {&EGLstart, &EGLstop, &EGLWaitGL, &EGLWaitNative});
}
