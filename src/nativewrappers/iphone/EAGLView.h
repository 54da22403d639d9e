// EAGLView: the view the game's GL frames appear in. It owns the OpenGL ES
// context and its framebuffer (a platform::GLSurface: colour renderbuffer,
// 16-bit depth renderbuffer) and takes the screen's touches.
//
// Threads: made, set up and destroyed on the UI thread, which lets go of the
// context after set-up (releaseContext). The GL thread (the game loop) then
// makes it current with waitNative and presents with waitGL; waitGL hands the
// frame to the application's FrameSink, top row first, without waiting for
// the UI thread. destroyFramebuffer runs on the thread where the context is
// current. The view's own touch methods and accessors are UI-thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/GLSurface.h"
#include "platform/View.h"

namespace platform {
class FrameSink;
}

class EAGLView : public platform::View, private platform::TouchDelegate {
  public:
    // A view with a current OpenGL ES 1 context and a complete framebuffer;
    // null, with the reason in `error`, when GL cannot give one. Frames go to
    // `sink`, which must outlive the view.
    static std::shared_ptr<EAGLView> initWithFrame(platform::MainQueue& queue, platform::Rect frame,
                                                   platform::FrameSink& sink, std::string& error);
    ~EAGLView() override;

    // Makes the context current, builds the framebuffer afresh and binds it;
    // answers whether GL reports it complete.
    bool setupBuffers();
    bool createFramebuffer();
    // Deletes the framebuffer and its renderbuffers; twice is harmless.
    void destroyFramebuffer();
    // The calling thread lets go of the context (the UI thread, after set-up;
    // the GL thread when it stops drawing).
    void releaseContext();

    // GL thread: makes the context current here and binds the framebuffer,
    // so this thread's GL calls draw into the view.
    void waitNative();
    // GL thread: presents the colour renderbuffer (one frame to the sink).
    void waitGL();

    int backingWidth() const { return surface_->backingWidth(); }
    int backingHeight() const { return surface_->backingHeight(); }
    GLuint viewFramebuffer() const { return surface_->framebuffer(); }
    GLuint viewRenderbuffer() const { return surface_->colorRenderbuffer(); }
    GLuint depthRenderbuffer() const { return surface_->depthRenderbuffer(); }
    EGLContext context() const { return surface_->context(); }
    GLenum framebufferStatus() const { return surface_->framebufferStatus(); }

    EAGLView(platform::MainQueue& queue, platform::Rect frame, platform::FrameSink& sink,
             std::unique_ptr<platform::GLSurface> surface);

  private:
    // The single touch, in view points, truncated, while inputs are
    // forwarded. A cancelled touch never ends by itself, so the runtime
    // releases it where it was last seen.
    void touchBegan(platform::View&, platform::Point at) override;
    void touchMoved(platform::View&, platform::Point at) override;
    void touchEnded(platform::View&, platform::Point at) override;
    void touchCancelled(platform::View&, platform::Point at) override;

    platform::FrameSink& sink_;
    std::unique_ptr<platform::GLSurface> surface_;
};
