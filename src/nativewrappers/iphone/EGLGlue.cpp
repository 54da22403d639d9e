#include "nativewrappers/iphone/EGLGlue.h"

#include <memory>
#include <vector>

#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/MyImageView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/Application.h"
#include "platform/Image.h"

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

void frameBufferUpdate() {
    using javax::microedition::lcdui::DisplayModes;
    if (!DisplayModes::uses2DGraphics.load(std::memory_order_acquire) ||
        in2dmode.load(std::memory_order_acquire) != 1) {
        return;
    }
    AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire);
    // No frame buffer (lcdui drawing over GL): nothing to copy.
    if (app == nullptr || frameBufferPixels == nullptr || outputWidth <= 0 || outputHeight <= 0) {
        return;
    }
    std::vector<uint32_t> pixels(frameBufferPixels,
                                 frameBufferPixels + size_t(outputWidth) * size_t(outputHeight));
    for (uint32_t& pixel : pixels) {
        pixel |= 0xFF000000u;  // the picture has no alpha: the screen is opaque
    }
    auto frame =
        std::make_shared<const platform::Image>(outputWidth, outputHeight, std::move(pixels));
    app->application().mainQueue().post([frame] {
        if (imageViewHolder != nullptr) {
            imageViewHolder->showFrame(frame);
        }
    });
}

void installEGLGlue() {
    javax::microedition::khronos::egl::setEGLShellHooks(
        {&EGLstart, &EGLstop, &EGLWaitGL, &EGLWaitNative});
    // Only a 2D build shows the frame buffer; a 3D build leaves the flush alone.
    if (javax::microedition::lcdui::DisplayModes::uses2DGraphics.load(std::memory_order_acquire)) {
        javax::microedition::lcdui::Hooks::frameBufferUpdate = &frameBufferUpdate;
    }
}

void uninstallEGLGlue() {
    javax::microedition::khronos::egl::setEGLShellHooks({});
    if (javax::microedition::lcdui::Hooks::frameBufferUpdate == &frameBufferUpdate) {
        javax::microedition::lcdui::Hooks::frameBufferUpdate = nullptr;
    }
}
