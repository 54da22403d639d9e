/*
 * Defines the holder of the shared EGL constants and fills it with a null default display and
 * three newly made handles.
 */
#include "javax/microedition/khronos/egl/jEGL10.h"

namespace javax::microedition::khronos::egl {

StaticHolder<jEGL10::Statics> jEGL10::statics;

jEGL10::Statics::Statics()
    : jEGL_DEFAULT_DISPLAY(nullptr),
      jEGL_NO_CONTEXT(jnew<jEGLContext>()),
      jEGL_NO_DISPLAY(jnew<jEGLDisplay>()),
      jEGL_NO_SURFACE(jnew<jEGLSurface>()) {}

void jEGL10::jEGL10_staticInit() {
    statics.create();
}

}  // namespace javax::microedition::khronos::egl
