// The GL drawing surface: an EGL display on Mesa's surfaceless platform (a
// 320 x 480 pbuffer on the default display as fallback), an OpenGL ES 1.1
// context and an OES framebuffer object with an RGBA8 colour and a DEPTH16
// depth renderbuffer of 320 x 480. EGL lets a context be current on one thread
// at a time: makeCurrent binds it to the calling thread, releaseCurrent lets
// go, and every other member except the destructor must run on the thread
// where it is current. present reads the colour buffer back into a FrameSink.
// Support for an extension is decided from the GL extension string, never
// from eglGetProcAddress (Mesa answers a stub for anything).
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FrameSink.h"

namespace platform {

class GLSurface {
  public:
    static constexpr int WIDTH = FrameSink::WIDTH;
    static constexpr int HEIGHT = FrameSink::HEIGHT;

    // A failure tests can inject into the next surfaces made (process-wide):
    // IncompleteFramebuffer leaves the framebuffer without attachments, so GL
    // itself reports it incomplete.
    enum class Failure { None, IncompleteFramebuffer };
    static void injectFailure(Failure failure);

    // Makes the display, context and framebuffer; on success the context is
    // current on the calling thread with the framebuffer bound. On failure
    // answers null and sets error to the reason (the framebuffer status in hex
    // for an incomplete one).
    static std::unique_ptr<GLSurface> create(std::string& error);

    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;
    // Any thread; the context must not be current on another live thread.
    ~GLSurface();

    // Makes the context current on the calling thread; false (and a logged
    // EGL error) when it is current on another thread or EGL refuses.
    bool makeCurrent();
    // The calling thread lets go of the context.
    bool releaseCurrent();

    // Builds the framebuffer and its two renderbuffers; answers whether GL
    // reports it complete. destroyFramebuffer deletes them (twice is harmless).
    bool createFramebuffer();
    void destroyFramebuffer();
    void bindFramebuffer();
    // Reads the colour buffer (bottom row first in GL) and hands it to the
    // sink top row first. False with a logged reason when the framebuffer is
    // not complete. Leaves the caller's pending GL errors, renderbuffer
    // binding and pack alignment as they were.
    bool present(FrameSink& sink);

    bool hasExtension(std::string_view name) const;
    bool hasMatrixPalette() const { return hasExtension("GL_OES_matrix_palette"); }
    const std::string& extensions() const { return extensions_; }

    EGLDisplay display() const { return display_; }
    EGLContext context() const { return context_; }
    EGLSurface surface() const { return surface_; }  // EGL_NO_SURFACE when surfaceless
    bool usesPbuffer() const { return surface_ != EGL_NO_SURFACE; }
    GLuint framebuffer() const { return framebuffer_; }
    GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
    GLuint depthRenderbuffer() const { return depthRenderbuffer_; }
    int backingWidth() const { return backingWidth_; }
    int backingHeight() const { return backingHeight_; }
    GLenum framebufferStatus() const { return status_; }

  private:
    struct OesFramebuffer {
        PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
        PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
        PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
        PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
        PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
        PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
        PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
        PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
        PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
        PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameteriv = nullptr;
    };

    GLSurface() = default;
    bool openDisplay(std::string& error);
    bool makeContext(std::string& error);
    bool loadFramebufferFunctions(std::string& error);

    static std::atomic<int> injected_;

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    OesFramebuffer oes_;
    std::string extensions_;
    GLuint framebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthRenderbuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
    GLenum status_ = 0;
    bool failIncomplete_ = false;
    std::vector<uint32_t> readBack_;
    std::vector<uint32_t> frame_;
};

}  // namespace platform
