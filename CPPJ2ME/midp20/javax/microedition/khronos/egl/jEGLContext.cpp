#include "javax/microedition/khronos/egl/jEGLContext.h"

#include "javax/microedition/khronos/egl/EGLImp.h"
#include "javax/microedition/khronos/opengles/GLImp.h"

namespace javax::microedition::khronos::egl {

jEGLContext::~jEGLContext() = default;

JavaPtr<jEGL> jEGLContext::getEGL() {
    return jnew<EGLImp>();
}

JavaPtr<javax::microedition::khronos::opengles::GL> jEGLContext::getGL() {
    return jnew<javax::microedition::khronos::opengles::GLImp>();
}

}  // namespace javax::microedition::khronos::egl
