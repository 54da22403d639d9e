// javax::microedition::khronos::egl::jEGLContext: the handle of the GL
// context. Its identity is all it carries; getGL and getEGL make a new
// binding object on every call (all of them drive the one context).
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
    // A new GLImp.
    virtual JavaPtr<javax::microedition::khronos::opengles::GL> getGL();
};

}  // namespace javax::microedition::khronos::egl
