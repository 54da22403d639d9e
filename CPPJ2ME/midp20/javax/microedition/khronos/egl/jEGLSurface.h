// javax::microedition::khronos::egl::jEGLSurface: a handle of the EGL binding for
// a surface. It carries nothing but its identity: this platform has one GL
// context and one surface, owned by the shell.
#pragma once

#include "java/lang/Object.h"

namespace javax::microedition::khronos::egl {

class jEGLSurface : public java::lang::Object {
  public:
    jEGLSurface() noexcept = default;
    ~jEGLSurface() override;

    VX_CLASS(jEGLSurface, Object, "javax.microedition.khronos.egl.jEGLSurface")

    jEGLSurface* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }
};

}  // namespace javax::microedition::khronos::egl
