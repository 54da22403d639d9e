// Linked as an object into the test and benchmark programs that draw: fills
// the runtime's GL hooks (GLImp::install, every context's GL and lcdui's
// drawing over GL) when the program starts, as the game's start-up list does.
// Programs without it link no OpenGL ES, and their contexts have no GL.
#include "javax/microedition/khronos/opengles/GLImp.h"

namespace {

// The hooks are plain atomics with constant initialisation, so filling them
// during static initialisation needs nothing else set up first.
[[maybe_unused]] const bool vx_gl_binding_installed_at_start =
    (javax::microedition::khronos::opengles::GLImp::install(), true);

}  // namespace
