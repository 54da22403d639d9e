// The shell's GL view entry points that the EGL binding drives: EGLstart
// (GL drawing on the view; window-surface creation), EGLstop (stop GL drawing
// and drop the framebuffer; surface destruction), EGLWaitGL (finish and
// present the frame; end of every frame) and EGLWaitNative (hand the view to
// native drawing; start of every frame). The runtime cannot call the shell,
// so the shell sets these at start-up, before the game thread runs; unset
// hooks do nothing. They run on the caller's thread (the game thread).
#pragma once

namespace javax::microedition::khronos::egl {

using EGLShellHook = void (*)();

struct EGLShellHooks {
    EGLShellHook EGLstart = nullptr;
    EGLShellHook EGLstop = nullptr;
    EGLShellHook EGLWaitGL = nullptr;
    EGLShellHook EGLWaitNative = nullptr;
};

// Replaces all four hooks (null ones do nothing); {} clears them.
void setEGLShellHooks(const EGLShellHooks& hooks);

void callEGLstart();
void callEGLstop();
void callEGLWaitGL();
void callEGLWaitNative();

}  // namespace javax::microedition::khronos::egl
