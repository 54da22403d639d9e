#include "nativewrappers/iphone/EGLGlue.h"

#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/xyzApp.h"

namespace {

EAGLView* glView() {
    return glViewHolder.load(std::memory_order_acquire);
}

// Posts one of the delegate's view swaps to the UI thread, without waiting.
void postToDelegate(void (xyzApp::*swap)()) {
    xyzApp* app = xyzAppHolder.load(std::memory_order_acquire);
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
        postToDelegate(&xyzApp::eglStart);
    }
    if (EAGLView* view = glView()) {
        view->waitGL();
    }
}

void EGLstop() {
    postToDelegate(&xyzApp::eglStop);
    if (EAGLView* view = glView()) {
        view->destroyFramebuffer();
        view->releaseContext();
    }
}

void installEGLGlue() {
    javax::microedition::khronos::egl::setEGLShellHooks(
        {&EGLstart, &EGLstop, &EGLWaitGL, &EGLWaitNative});
}
