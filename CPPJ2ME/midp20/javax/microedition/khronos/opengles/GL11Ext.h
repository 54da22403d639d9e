// javax::microedition::khronos::opengles::GL11Ext: the OES matrix-palette and draw-texture
// extensions, plus repeats of jglEnable, jglEnableClientState and one jglTexParameterfv (21
// methods). Methods come from GLFunctions.inc (section GL11EXT); GLImp implements them. Called on
// the thread that has the GL context current.
#pragma once

#include "javax/microedition/khronos/opengles/GL.h"

namespace javax::microedition::khronos::opengles {

class GL11Ext : public virtual GL {
  public:
    VX_CLASS_ID("javax.microedition.khronos.opengles.GL11Ext")
    ~GL11Ext() override = default;

#define VX_GL_WANT_GL11EXT
#define VX_GL(kind, source, result, name, params, args, extra) virtual result jgl##name params = 0;
#include "javax/microedition/khronos/opengles/GLFunctions.inc"
#undef VX_GL
#undef VX_GL_WANT_GL11EXT
};

}  // namespace javax::microedition::khronos::opengles
