// javax::microedition::khronos::egl::jEGL: the marker interface of the EGL
// binding; jEGL10 holds its operations.
#pragma once

#include "java/lang/Smart.h"

namespace javax::microedition::khronos::egl {

class jEGL : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.khronos.egl.jEGL")
    ~jEGL() override = default;
};

}  // namespace javax::microedition::khronos::egl
