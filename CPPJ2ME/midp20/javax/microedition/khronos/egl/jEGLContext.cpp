/*
 * Keeps one process-wide GL maker in an atomic, so setGLMaker and makeGL need no lock; getGL only
 * forwards to makeGL.
 */
#include "javax/microedition/khronos/egl/jEGLContext.h"

#include <atomic>

#include "javax/microedition/khronos/egl/EGLImp.h"
#include "javax/microedition/khronos/opengles/GL.h"

namespace javax::microedition::khronos::egl {

namespace {

std::atomic<jEGLContext::GLMaker> installedGLMaker{nullptr};

}  // namespace

jEGLContext::~jEGLContext() = default;

void jEGLContext::setGLMaker(GLMaker maker) {
    installedGLMaker.store(maker, std::memory_order_release);
}

JavaPtr<javax::microedition::khronos::opengles::GL> jEGLContext::makeGL() {
    // Loaded once, then tested and called through the local, so a concurrent setGLMaker(nullptr)
    // cannot slip in between check and call.
    GLMaker maker = installedGLMaker.load(std::memory_order_acquire);
    return maker != nullptr ? maker() : nullptr;
}

JavaPtr<jEGL> jEGLContext::getEGL() {
    return jnew<EGLImp>();
}

JavaPtr<javax::microedition::khronos::opengles::GL> jEGLContext::getGL() {
    return makeGL();
}

}  // namespace javax::microedition::khronos::egl
