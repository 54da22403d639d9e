/*
 * Builds an offscreen GL context in the constructor, stage by stage, and takes it apart in the
 * destructor. A stage that fails stores a message through fail() and returns, so handles not yet
 * reached keep their empty initial values, and the destructor tests those before releasing
 * anything. ready() reports whether a message was stored.
 */
#include "GLTestContext.h"

#include <EGL/eglext.h>
#include <GLES/glext.h>

#include <cstdio>
#include <cstdlib>

namespace vxtest {

namespace {

// Looks up an extension function at run time. The cast checks nothing, so F must match the named
// function.
template <class F>
F proc(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

}  // namespace

GLTestContext::GLTestContext() {
    // The last argument keeps a value already in the environment. This has to precede
    // eglInitialize, which starts the driver.
    setenv("LP_NUM_THREADS", "0", 0);
    bool surfaceless = false;
    auto getPlatformDisplay = proc<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay != nullptr) {
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // True only when the display both exists and initialises; otherwise the default display
        // below replaces it.
        surfaceless = display_ != EGL_NO_DISPLAY && eglInitialize(display_, nullptr, nullptr);
    }
    if (!surfaceless) {
        display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            fail("no EGL display");
            return;
        }
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the test of count.
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count < 1) {
        fail("no OpenGL ES 1 configuration");
        return;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) {
        fail("no OpenGL ES 1.1 context");
        return;
    }
    // On the surfaceless path surface_ stays EGL_NO_SURFACE and the context is made current
    // without one.
    if (!surfaceless) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, WIDTH, EGL_HEIGHT, HEIGHT, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbufferAttribs);
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        fail("cannot make the context current");
        return;
    }
    auto genFramebuffers = proc<PFNGLGENFRAMEBUFFERSOESPROC>("glGenFramebuffersOES");
    auto bindFramebuffer = proc<PFNGLBINDFRAMEBUFFEROESPROC>("glBindFramebufferOES");
    auto genRenderbuffers = proc<PFNGLGENRENDERBUFFERSOESPROC>("glGenRenderbuffersOES");
    auto bindRenderbuffer = proc<PFNGLBINDRENDERBUFFEROESPROC>("glBindRenderbufferOES");
    auto storage = proc<PFNGLRENDERBUFFERSTORAGEOESPROC>("glRenderbufferStorageOES");
    auto attach = proc<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>("glFramebufferRenderbufferOES");
    auto status = proc<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>("glCheckFramebufferStatusOES");
    // These calls act on the current context, so they follow eglMakeCurrent. The framebuffer stays
    // bound, so later drawing and read-back use it.
    genFramebuffers(1, &framebuffer_);
    bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    genRenderbuffers(2, renderbuffers_);
    bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffers_[0]);
    storage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, WIDTH, HEIGHT);
    attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffers_[0]);
    bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffers_[1]);
    storage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, WIDTH, HEIGHT);
    attach(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, renderbuffers_[1]);
    if (status(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        fail("incomplete framebuffer");
        return;
    }
    // A context made current without a surface has no surface size to take its viewport from.
    glViewport(0, 0, WIDTH, HEIGHT);
}

GLTestContext::~GLTestContext() {
    // Deleting GL objects needs the context still current, so this comes before it is released.
    if (framebuffer_ != 0) {
        proc<PFNGLDELETEFRAMEBUFFERSOESPROC>("glDeleteFramebuffersOES")(1, &framebuffer_);
        proc<PFNGLDELETERENDERBUFFERSOESPROC>("glDeleteRenderbuffersOES")(2, renderbuffers_);
    }
    if (display_ != EGL_NO_DISPLAY) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) {
            eglDestroySurface(display_, surface_);
        }
        if (context_ != EGL_NO_CONTEXT) {
            eglDestroyContext(display_, context_);
        }
        // The display stays initialised for the process: terminating it
        // unloads the driver, whose globals then no longer root its caches
        // and LeakSanitizer would report them.
    }
    eglReleaseThread();
}

// eglGetError also resets the thread's error, so it is read once. An incomplete framebuffer is a
// GL failure, so its message normally carries 0x3000, EGL's success code.
bool GLTestContext::fail(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    error_ = what + " (EGL error " + code + ")";
    return false;
}

}  // namespace vxtest
