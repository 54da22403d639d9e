/*
 * Keeps four atomic function pointers, which setEGLShellHooks fills and the callEGL functions run
 * directly on the calling thread.
 */
#include "javax/microedition/khronos/egl/EGLShellHooks.h"

#include <atomic>

namespace javax::microedition::khronos::egl {

namespace {

// Constant-initialised, no destructor: safe to read from any thread at any time.
std::atomic<EGLShellHook> startHook{nullptr};
std::atomic<EGLShellHook> stopHook{nullptr};
std::atomic<EGLShellHook> waitGLHook{nullptr};
std::atomic<EGLShellHook> waitNativeHook{nullptr};

void call(const std::atomic<EGLShellHook>& hook) {
    // One load serves both the null test and the call, so a concurrent change cannot make f null
    // in between.
    EGLShellHook f = hook.load(std::memory_order_acquire);
    if (f != nullptr) {
        f();
    }
}

}  // namespace

// The stores are four separate steps, so setting the hooks before the game thread runs keeps it
// from meeting a mix of old and new ones.
void setEGLShellHooks(const EGLShellHooks& hooks) {
    startHook.store(hooks.EGLstart, std::memory_order_release);
    stopHook.store(hooks.EGLstop, std::memory_order_release);
    waitGLHook.store(hooks.EGLWaitGL, std::memory_order_release);
    waitNativeHook.store(hooks.EGLWaitNative, std::memory_order_release);
}

void callEGLstart() {
    call(startHook);
}

void callEGLstop() {
    call(stopHook);
}

void callEGLWaitGL() {
    call(waitGLHook);
}

void callEGLWaitNative() {
    call(waitNativeHook);
}

}  // namespace javax::microedition::khronos::egl
