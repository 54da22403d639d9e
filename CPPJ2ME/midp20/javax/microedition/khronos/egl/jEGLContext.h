// javax::microedition::khronos::egl::jEGLContext: the handle of the GL
// context. Its identity is all it carries; getGL and getEGL make a new
// binding object on every call (all of them drive the one context). The GL
// binding lives in a library of its own over the runtime (only what draws
// links OpenGL ES): it fills the GL maker at start-up (GLImp::install), and
// until then getGL answers null.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::khronos::opengles {
class GL;
}

namespace javax::microedition::khronos::egl {

class jEGL;

class jEGLContext : public java::lang::Object {
  public:
    jEGLContext() noexcept = default;
    ~jEGLContext() override;

    VX_CLASS(jEGLContext, Object, "javax.microedition.khronos.egl.jEGLContext")

    jEGLContext* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }

    // A new EGLImp.
    virtual JavaPtr<jEGL> getEGL();
    // A new GL binding object from the installed maker; null when none is.
    virtual JavaPtr<javax::microedition::khronos::opengles::GL> getGL();

    // Makes a GL binding object. Set once at start-up, before the game thread runs.
    using GLMaker = JavaPtr<javax::microedition::khronos::opengles::GL> (*)();
    // Installs the maker of getGL (and EGLImp::getGL); null removes it.
    static void setGLMaker(GLMaker maker);
    // A new GL binding object, or null when no maker is installed.
    static JavaPtr<javax::microedition::khronos::opengles::GL> makeGL();
};

}  // namespace javax::microedition::khronos::egl
