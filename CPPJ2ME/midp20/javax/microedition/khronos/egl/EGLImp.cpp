/*
 * Answers the EGL operations with constants and ignores their arguments, so no operation depends
 * on an earlier one and null arguments are accepted. Four of them first call into EGLShellHooks,
 * where an unset hook is a no-op, and then return a fixed answer all the same, so the result does
 * not tell whether a hook ran. Context creation and getGL are the two that hand out new objects.
 */
#include "javax/microedition/khronos/egl/EGLImp.h"

#include "java/lang/String.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/khronos/opengles/GL.h"

namespace javax::microedition::khronos::egl {

EGLImp::~EGLImp() = default;

bool EGLImp::jeglChooseConfig(DisplayArg, IntArrayArg, ConfigArrayArg, int32_t, IntArrayArg) {
    return false;
}

bool EGLImp::jeglCopyBuffers(DisplayArg, SurfaceArg, ObjectArg) {
    return false;
}

JavaPtr<jEGLContext> EGLImp::jeglCreateContext(DisplayArg, ConfigArg, ContextArg, IntArrayArg) {
    // The handle is not recorded, so jeglGetCurrentContext still answers null afterwards.
    return jnew<jEGLContext>();
}

JavaPtr<jEGLSurface> EGLImp::jeglCreatePbufferSurface(DisplayArg, ConfigArg, IntArrayArg) {
    return nullptr;
}

JavaPtr<jEGLSurface> EGLImp::jeglCreatePixmapSurface(DisplayArg, ConfigArg, ObjectArg,
                                                     IntArrayArg) {
    return nullptr;
}

JavaPtr<jEGLSurface> EGLImp::jeglCreateWindowSurface(DisplayArg, ConfigArg, ObjectArg,
                                                     IntArrayArg) {
    // Nothing here remembers an earlier start, so the hook runs again on each call.
    callEGLstart();
    return nullptr;
}

bool EGLImp::jeglDestroyContext(DisplayArg, ContextArg) {
    return false;
}

bool EGLImp::jeglDestroySurface(DisplayArg, SurfaceArg) {
    // The surface is not looked at: a call with null stops drawing too.
    callEGLstop();
    return false;
}

bool EGLImp::jeglGetConfigAttrib(DisplayArg, ConfigArg, int32_t, IntArrayArg) {
    return false;
}

bool EGLImp::jeglGetConfigs(DisplayArg, ConfigArrayArg, int32_t, IntArrayArg) {
    return false;
}

JavaPtr<jEGLContext> EGLImp::jeglGetCurrentContext() {
    return nullptr;
}

JavaPtr<jEGLDisplay> EGLImp::jeglGetCurrentDisplay() {
    return nullptr;
}

JavaPtr<jEGLSurface> EGLImp::jeglGetCurrentSurface(int32_t) {
    return nullptr;
}

JavaPtr<jEGLDisplay> EGLImp::jeglGetDisplay(ObjectArg) {
    return nullptr;
}

int32_t EGLImp::jeglGetError() {
    return 0;
}

bool EGLImp::jeglInitialize(DisplayArg, IntArrayArg) {
    return false;
}

bool EGLImp::jeglMakeCurrent(DisplayArg, SurfaceArg, SurfaceArg, ContextArg) {
    return false;
}

bool EGLImp::jeglQueryContext(DisplayArg, ContextArg, int32_t, IntArrayArg) {
    return false;
}

JavaPtr<java::lang::String> EGLImp::jeglQueryString(DisplayArg, int32_t) {
    return nullptr;
}

bool EGLImp::jeglQuerySurface(DisplayArg, SurfaceArg, int32_t, IntArrayArg) {
    return false;
}

bool EGLImp::jeglSwapBuffers(DisplayArg, SurfaceArg) {
    return false;
}

bool EGLImp::jeglTerminate(DisplayArg) {
    return false;
}

bool EGLImp::jeglWaitGL() {
    callEGLWaitGL();
    return false;
}

bool EGLImp::jeglWaitNative(int32_t, ObjectArg) {
    callEGLWaitNative();
    return false;
}

JavaPtr<javax::microedition::khronos::opengles::GL> EGLImp::getGL() {
    return jEGLContext::makeGL();
}

void* EGLImp::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    // Convert to the requested base before the result becomes a void*. With virtual bases these
    // parts can lie at other addresses than the object itself, so returning plain this would give
    // the caller a wrong pointer.
    if (id == jEGL10::getClassTypeID()) {
        return static_cast<jEGL10*>(this);
    }
    if (id == jEGL::getClassTypeID()) {
        return static_cast<jEGL*>(this);
    }
    return Object::castAsTypeID(id);
}

}  // namespace javax::microedition::khronos::egl
