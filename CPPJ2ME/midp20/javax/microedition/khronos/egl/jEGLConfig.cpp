/*
 * Defines the handle's destructor out of line; it has nothing to release.
 */
#include "javax/microedition/khronos/egl/jEGLConfig.h"

namespace javax::microedition::khronos::egl {

jEGLConfig::~jEGLConfig() = default;

}  // namespace javax::microedition::khronos::egl
