// javax::microedition::khronos::egl::EGLImp: the EGL binding. This platform
// has exactly one GL context and one window surface, owned by the shell, so
// no EGL library is called: the operations answer fixed values (false, null,
// 0; false is no error here), except four that drive the shell's GL view
// through its hooks (EGLShellHooks.h): creating the window surface starts GL
// drawing, destroying it stops it, jeglWaitGL presents the frame and
// jeglWaitNative hands the view to native drawing. Game thread; no state.
#pragma once

#include "java/lang/Object.h"
#include "javax/microedition/khronos/egl/jEGL10.h"

namespace javax::microedition::khronos::opengles {
class GL;
}

namespace javax::microedition::khronos::egl {

class EGLImp : public java::lang::Object, public virtual jEGL10 {
  public:
    EGLImp() noexcept = default;
    ~EGLImp() override;

    VX_CLASS_ID("javax.microedition.khronos.egl.EGLImp")

    EGLImp* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }

    bool jeglChooseConfig(DisplayArg display, IntArrayArg attribs, ConfigArrayArg configs,
                          int32_t size, IntArrayArg numConfig) override;
    bool jeglCopyBuffers(DisplayArg display, SurfaceArg surface, ObjectArg pixmap) override;
    // A new context handle.
    JavaPtr<jEGLContext> jeglCreateContext(DisplayArg display, ConfigArg config, ContextArg share,
                                           IntArrayArg attribs) override;
    JavaPtr<jEGLSurface> jeglCreatePbufferSurface(DisplayArg display, ConfigArg config,
                                                  IntArrayArg attribs) override;
    JavaPtr<jEGLSurface> jeglCreatePixmapSurface(DisplayArg display, ConfigArg config,
                                                 ObjectArg pixmap, IntArrayArg attribs) override;
    // Runs the shell's EGLstart; answers null.
    JavaPtr<jEGLSurface> jeglCreateWindowSurface(DisplayArg display, ConfigArg config,
                                                 ObjectArg window, IntArrayArg attribs) override;
    bool jeglDestroyContext(DisplayArg display, ContextArg context) override;
    // Runs the shell's EGLstop.
    bool jeglDestroySurface(DisplayArg display, SurfaceArg surface) override;
    bool jeglGetConfigAttrib(DisplayArg display, ConfigArg config, int32_t attribute,
                             IntArrayArg value) override;
    bool jeglGetConfigs(DisplayArg display, ConfigArrayArg configs, int32_t size,
                        IntArrayArg numConfig) override;
    JavaPtr<jEGLContext> jeglGetCurrentContext() override;
    JavaPtr<jEGLDisplay> jeglGetCurrentDisplay() override;
    JavaPtr<jEGLSurface> jeglGetCurrentSurface(int32_t readdraw) override;
    JavaPtr<jEGLDisplay> jeglGetDisplay(ObjectArg nativeDisplay) override;
    // 0 (not EGL_SUCCESS).
    int32_t jeglGetError() override;
    bool jeglInitialize(DisplayArg display, IntArrayArg version) override;
    bool jeglMakeCurrent(DisplayArg display, SurfaceArg draw, SurfaceArg read,
                         ContextArg context) override;
    bool jeglQueryContext(DisplayArg display, ContextArg context, int32_t attribute,
                          IntArrayArg value) override;
    JavaPtr<java::lang::String> jeglQueryString(DisplayArg display, int32_t name) override;
    bool jeglQuerySurface(DisplayArg display, SurfaceArg surface, int32_t attribute,
                          IntArrayArg value) override;
    // Presentation happens in jeglWaitGL.
    bool jeglSwapBuffers(DisplayArg display, SurfaceArg surface) override;
    bool jeglTerminate(DisplayArg display) override;
    // Runs the shell's EGLWaitGL: the frame is finished and presented.
    bool jeglWaitGL() override;
    // Runs the shell's EGLWaitNative.
    bool jeglWaitNative(int32_t engine, ObjectArg bindTarget) override;
    // A new GL binding object on every call (jEGLContext::makeGL).
    virtual JavaPtr<javax::microedition::khronos::opengles::GL> getGL();
    void* castAsTypeID(int32_t id) override;
};

}  // namespace javax::microedition::khronos::egl
