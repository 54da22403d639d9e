// javax::microedition::khronos::opengles::GL10: the OpenGL ES 1.0 profile (123 methods).
// Methods come from GLFunctions.inc (section GL10); GLImp implements them.
// Called on the thread that has the GL context current.
#pragma once

#include "javax/microedition/khronos/opengles/GL.h"

namespace javax::microedition::khronos::opengles {

class GL10 : public virtual GL {
  public:
    VX_CLASS_ID("javax.microedition.khronos.opengles.GL10")
    ~GL10() override = default;

#define VX_GL_WANT_GL10
#define VX_GL(kind, source, result, name, params, args, extra) virtual result jgl##name params = 0;
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL
#undef VX_GL_WANT_GL10
};

}  // namespace javax::microedition::khronos::opengles
