// javax::microedition::khronos::opengles::GL11: the OpenGL ES 1.1 additions (71 methods).
// Methods come from GLFunctions.inc (section GL11); GLImp implements them.
// Called on the thread that has the GL context current.
#pragma once

#include "javax/microedition/khronos/opengles/GL10.h"

namespace javax::microedition::khronos::opengles {

class GL11 : public virtual GL10 {
  public:
    VX_CLASS_ID("javax.microedition.khronos.opengles.GL11")
    ~GL11() override = default;

    // The 1.1 offset forms overload 1.0 names; keep the 1.0 forms visible.
    using GL10::jglColorPointer;
    using GL10::jglDrawElements;
    using GL10::jglNormalPointer;
    using GL10::jglTexCoordPointer;
    using GL10::jglVertexPointer;

#define VX_GL_WANT_GL11
#define VX_GL(kind, source, result, name, params, args, extra) virtual result jgl##name params = 0;
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL
#undef VX_GL_WANT_GL11
};

}  // namespace javax::microedition::khronos::opengles
