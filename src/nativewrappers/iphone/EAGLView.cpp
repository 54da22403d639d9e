/*
 * Joins a GL surface to a view: frames go from the surface to the sink, and touches go to the
 * launcher's mouse functions. The context is current on one thread at a time, so the thread that
 * set up the buffers must release it before another calls waitNative and then waitGL.
 */
#include "nativewrappers/iphone/EAGLView.h"

#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/xyzLauncher.h"
#include "platform/FrameSink.h"
#include "platform/Log.h"

namespace {

bool forwardingInputs() {
    return sendInputsPlease.load(std::memory_order_acquire) == 1;
}

}  // namespace

std::shared_ptr<EAGLView> EAGLView::initWithFrame(platform::MainQueue& queue, platform::Rect frame,
                                                  platform::FrameSink& sink, std::string& error) {
    // The surface comes first, so a GL failure leaves no half-made view behind.
    std::unique_ptr<platform::GLSurface> surface = platform::GLSurface::create(error);
    if (surface == nullptr) {
        return nullptr;
    }
    return std::make_shared<EAGLView>(queue, frame, sink, std::move(surface));
}

EAGLView::EAGLView(platform::MainQueue& queue, platform::Rect frame, platform::FrameSink& sink,
                   std::unique_ptr<platform::GLSurface> surface)
    : platform::View(queue, frame), sink_(sink), surface_(std::move(surface)) {
    setTouchDelegate(this);
}

EAGLView::~EAGLView() = default;

bool EAGLView::setupBuffers() {
    if (!surface_->makeCurrent()) {
        return false;
    }
    // Destroying first lets set-up be repeated without piling up framebuffers. The new one is
    // bound even when incomplete; the caller learns that from the result.
    destroyFramebuffer();
    bool complete = createFramebuffer();
    surface_->bindFramebuffer();
    return complete;
}

bool EAGLView::createFramebuffer() {
    return surface_->createFramebuffer();
}

void EAGLView::destroyFramebuffer() {
    surface_->destroyFramebuffer();
}

void EAGLView::releaseContext() {
    surface_->releaseCurrent();
}

void EAGLView::waitNative() {
    if (surface_->makeCurrent()) {
        surface_->bindFramebuffer();
    }
}

void EAGLView::waitGL() {
    if (!surface_->present(sink_)) {
        platform::Log::write("GL view: the frame was not presented");
    }
}

void EAGLView::touchBegan(platform::View&, platform::Point at) {
    if (forwardingInputs()) {
        xyzMouseDown(int(at.x), int(at.y));
    }
}

void EAGLView::touchMoved(platform::View&, platform::Point at) {
    if (forwardingInputs()) {
        xyzMouseDragged(int(at.x), int(at.y));
    }
}

void EAGLView::touchEnded(platform::View&, platform::Point at) {
    if (forwardingInputs()) {
        xyzMouseUp(int(at.x), int(at.y));
    }
}

// Unlike the other three, this does not ask forwardingInputs, so a press sent earlier is still
// released after forwarding has stopped.
void EAGLView::touchCancelled(platform::View&, platform::Point) {
    xyzReleaseHeldTouch();
}
