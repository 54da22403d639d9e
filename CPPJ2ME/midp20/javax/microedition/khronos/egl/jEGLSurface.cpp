/*
 * Gives the surface handle its destructor, which frees no surface.
 */
#include "javax/microedition/khronos/egl/jEGLSurface.h"

namespace javax::microedition::khronos::egl {

jEGLSurface::~jEGLSurface() = default;

}  // namespace javax::microedition::khronos::egl
