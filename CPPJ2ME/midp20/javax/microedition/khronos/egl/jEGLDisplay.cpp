/*
 * Holds only the out-of-line destructor, defaulted because the handle owns nothing.
 */
#include "javax/microedition/khronos/egl/jEGLDisplay.h"

namespace javax::microedition::khronos::egl {

jEGLDisplay::~jEGLDisplay() = default;

}  // namespace javax::microedition::khronos::egl
