// javax::microedition::khronos::egl::jEGLDisplay: a handle of the EGL binding for
// a display. It carries nothing but its identity: this platform has one GL
// context and one surface, owned by the shell.
#pragma once

#include "java/lang/Object.h"

namespace javax::microedition::khronos::egl {

class jEGLDisplay : public java::lang::Object {
  public:
    jEGLDisplay() noexcept = default;
    ~jEGLDisplay() override;

    VX_CLASS(jEGLDisplay, Object, "javax.microedition.khronos.egl.jEGLDisplay")

    jEGLDisplay* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }
};

}  // namespace javax::microedition::khronos::egl
