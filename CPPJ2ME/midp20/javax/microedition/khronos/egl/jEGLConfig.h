// javax::microedition::khronos::egl::jEGLConfig: a handle of the EGL binding for
// a configuration. It carries nothing but its identity: this platform has one GL
// context and one surface, owned by the shell.
#pragma once

#include "java/lang/Object.h"

namespace javax::microedition::khronos::egl {

class jEGLConfig : public java::lang::Object {
  public:
    jEGLConfig() noexcept = default;
    ~jEGLConfig() override;

    VX_CLASS(jEGLConfig, Object, "javax.microedition.khronos.egl.jEGLConfig")

    jEGLConfig* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }
};

}  // namespace javax::microedition::khronos::egl
