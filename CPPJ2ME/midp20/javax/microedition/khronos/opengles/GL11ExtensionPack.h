// javax::microedition::khronos::opengles::GL11ExtensionPack: framebuffer and renderbuffer objects
// (OES), mipmap generation, blend equation, separate blend function and texture coordinate
// generation (the last three unsupported), plus repeats of 1.0 methods (53).
// Methods come from GLFunctions.inc (section GL11EXTENSIONPACK); GLImp implements them.
// Called on the thread that has the GL context current.
#pragma once

#include "javax/microedition/khronos/opengles/GL.h"

namespace javax::microedition::khronos::opengles {

class GL11ExtensionPack : public virtual GL {
  public:
    VX_CLASS_ID("javax.microedition.khronos.opengles.GL11ExtensionPack")
    ~GL11ExtensionPack() override = default;

#define VX_GL_WANT_GL11EXTENSIONPACK
#define VX_GL(kind, source, result, name, params, args, extra) virtual result jgl##name params = 0;
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL
#undef VX_GL_WANT_GL11EXTENSIONPACK
};

}  // namespace javax::microedition::khronos::opengles
