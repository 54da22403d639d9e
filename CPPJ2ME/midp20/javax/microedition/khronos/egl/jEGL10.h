// javax::microedition::khronos::egl::jEGL10: the operations of the EGL
// binding (implemented by EGLImp) and its statics: the default display is
// null, while the handles meaning "no context / display / surface" are
// distinct non-null objects. jEGL10_staticInit makes them at start-up (the
// runtime's static set-up); the accessors make them on first use otherwise.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Object.h"
#include "javax/microedition/khronos/egl/jEGL.h"
#include "javax/microedition/khronos/egl/jEGLConfig.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/egl/jEGLDisplay.h"
#include "javax/microedition/khronos/egl/jEGLSurface.h"

namespace java::lang {
class String;
}

namespace javax::microedition::khronos::egl {

// The argument aliases are const references, so passing a handle does not copy its JavaPtr, and
// EGLImp overrides with the same aliases to keep the signatures matching.
class jEGL10 : public virtual jEGL {
  public:
    using DisplayArg = const JavaPtr<jEGLDisplay>&;
    using SurfaceArg = const JavaPtr<jEGLSurface>&;
    using ContextArg = const JavaPtr<jEGLContext>&;
    using ConfigArg = const JavaPtr<jEGLConfig>&;
    using ConfigArrayArg = const JavaPtr<JArray<JavaPtr<jEGLConfig>>>&;
    using IntArrayArg = const JavaPtr<JArray<int32_t>>&;
    using ObjectArg = const JavaPtr<java::lang::Object>&;

    VX_CLASS_ID("javax.microedition.khronos.egl.jEGL10")
    ~jEGL10() override = default;

    // Grouped in one struct so that a single create() builds all four values.
    struct Statics {
        Statics();
        // Typed as Object because jeglGetDisplay takes an ObjectArg. Null is its finished value,
        // not a sign that the statics are still unmade.
        JavaPtr<java::lang::Object> jEGL_DEFAULT_DISPLAY;
        // A distinct object, so it differs from null: EGLImp's jeglGetCurrentContext answers null,
        // and comparing that with this handle gives "not equal".
        JavaPtr<jEGLContext> jEGL_NO_CONTEXT;
        JavaPtr<jEGLDisplay> jEGL_NO_DISPLAY;
        JavaPtr<jEGLSurface> jEGL_NO_SURFACE;
    };
    // The accessors call create() each time and rely on getting the set already made; a new set
    // would change the identity of the handles.
    static StaticHolder<Statics> statics;
    static void jEGL10_staticInit();

    // Returned by value, here and in the accessors below, so a caller that reassigns its copy
    // leaves the stored pointer alone.
    static JavaPtr<java::lang::Object> jEGL_DEFAULT_DISPLAY() {
        return statics.create().jEGL_DEFAULT_DISPLAY;
    }
    static JavaPtr<jEGLContext> jEGL_NO_CONTEXT() { return statics.create().jEGL_NO_CONTEXT; }
    static JavaPtr<jEGLDisplay> jEGL_NO_DISPLAY() { return statics.create().jEGL_NO_DISPLAY; }
    static JavaPtr<jEGLSurface> jEGL_NO_SURFACE() { return statics.create().jEGL_NO_SURFACE; }

    // EGLImp writes neither configs nor numConfig: a caller that put 0 in numConfig[0] still reads
    // 0 after the call.
    virtual bool jeglChooseConfig(DisplayArg display, IntArrayArg attribs, ConfigArrayArg configs,
                                  int32_t size, IntArrayArg numConfig) = 0;
    virtual bool jeglCopyBuffers(DisplayArg display, SurfaceArg surface, ObjectArg pixmap) = 0;
    virtual JavaPtr<jEGLContext> jeglCreateContext(DisplayArg display, ConfigArg config,
                                                   ContextArg share, IntArrayArg attribs) = 0;
    virtual JavaPtr<jEGLSurface> jeglCreatePbufferSurface(DisplayArg display, ConfigArg config,
                                                          IntArrayArg attribs) = 0;
    virtual JavaPtr<jEGLSurface> jeglCreatePixmapSurface(DisplayArg display, ConfigArg config,
                                                         ObjectArg pixmap, IntArrayArg attribs) = 0;
    // EGLImp answers null even when its hook ran, so a null result cannot be taken as a failed
    // start.
    virtual JavaPtr<jEGLSurface> jeglCreateWindowSurface(DisplayArg display, ConfigArg config,
                                                         ObjectArg window, IntArrayArg attribs) = 0;
    virtual bool jeglDestroyContext(DisplayArg display, ContextArg context) = 0;
    virtual bool jeglDestroySurface(DisplayArg display, SurfaceArg surface) = 0;
    // EGLImp leaves value as the caller filled it; the same goes for the context and surface
    // queries below.
    virtual bool jeglGetConfigAttrib(DisplayArg display, ConfigArg config, int32_t attribute,
                                     IntArrayArg value) = 0;
    virtual bool jeglGetConfigs(DisplayArg display, ConfigArrayArg configs, int32_t size,
                                IntArrayArg numConfig) = 0;
    virtual JavaPtr<jEGLContext> jeglGetCurrentContext() = 0;
    virtual JavaPtr<jEGLDisplay> jeglGetCurrentDisplay() = 0;
    virtual JavaPtr<jEGLSurface> jeglGetCurrentSurface(int32_t readdraw) = 0;
    virtual JavaPtr<jEGLDisplay> jeglGetDisplay(ObjectArg nativeDisplay) = 0;
    // EGLImp answers 0, while EGL's own success code is 0x3000, so a test against that constant
    // fails even though nothing went wrong.
    virtual int32_t jeglGetError() = 0;
    virtual bool jeglInitialize(DisplayArg display, IntArrayArg version) = 0;
    // EGLImp keeps no record of these handles, so the jeglGetCurrent calls still answer null
    // afterwards.
    virtual bool jeglMakeCurrent(DisplayArg display, SurfaceArg draw, SurfaceArg read,
                                 ContextArg context) = 0;
    virtual bool jeglQueryContext(DisplayArg display, ContextArg context, int32_t attribute,
                                  IntArrayArg value) = 0;
    // Null from EGLImp, so test the result before using it as text.
    virtual JavaPtr<java::lang::String> jeglQueryString(DisplayArg display, int32_t name) = 0;
    virtual bool jeglQuerySurface(DisplayArg display, SurfaceArg surface, int32_t attribute,
                                  IntArrayArg value) = 0;
    // Under EGLImp a frame ended with this call alone is not presented; jeglWaitGL runs the hook
    // that does so.
    virtual bool jeglSwapBuffers(DisplayArg display, SurfaceArg surface) = 0;
    virtual bool jeglTerminate(DisplayArg display) = 0;
    virtual bool jeglWaitGL() = 0;
    // EGLImp passes neither argument on, since the hook takes none.
    virtual bool jeglWaitNative(int32_t engine, ObjectArg bindTarget) = 0;
};

}  // namespace javax::microedition::khronos::egl
