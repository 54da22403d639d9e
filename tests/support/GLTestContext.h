// A real OpenGL ES 1.1 context for tests: EGL on Mesa's surfaceless platform
// (a 320 x 480 pbuffer when that platform is missing), made current on the
// constructing thread, drawing into an OES framebuffer of 320 x 480 with an
// RGBA8 colour and a DEPTH16 depth renderbuffer. llvmpipe runs without worker
// threads unless LP_NUM_THREADS is set. Destroying it releases the context
// and framebuffer; the EGL display stays initialised for the process.
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <string>

namespace vxtest {

class GLTestContext {
  public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 480;

    GLTestContext();
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // True when the context is current with a complete framebuffer; else
    // error() says what failed.
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& what);

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
    std::string error_;
};

}  // namespace vxtest
