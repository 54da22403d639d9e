/*
 * Builds an offscreen OpenGL ES 1.1 surface and copies its finished frames to a FrameSink. create
 * runs the stages in a fixed order, each needing the one before: display, context, making it
 * current, extension string, framebuffer entry points, framebuffer. A stage that fails ends
 * create, and the destructor then clears up whatever had been made. After that, present reads the
 * colour buffer into readBack_, flips it into frame_ and hands that to the sink. Both buffers
 * belong to the surface and are reused for each frame.
 */
#include "platform/GLSurface.h"

#include <algorithm>
#include <iterator>

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/Log.h"

namespace platform {

namespace {

// Pads to at least four hex digits, so 12291 gives "0x3003" and 5 gives "0x0005". A 32-bit value
// needs at most 11 bytes with its NUL, which fits text.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Compares whole space-separated words, because a substring search would also accept a name that
// is only the beginning of a longer extension name. A null list counts as empty: eglQueryString
// answers null when the query fails.
bool listHas(const char* list, std::string_view name) {
    if (list == nullptr) {
        return false;
    }
    std::string_view all(list);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(' ', at);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        if (all.substr(at, end - at) == name) {
            return true;
        }
        // After the last word end is all.size(), so at lands one past it and the loop ends before
        // substr could see that position.
        at = end + 1;
    }
    return false;
}

// Every surface of the process shares the EGL display of its platform. It is
// initialised once and never terminated: eglTerminate would pull the display
// from under other surfaces, and Mesa leaks driver state when it unloads
// (the process's exit frees it all).
bool initialiseShared(EGLDisplay display) {
    static std::mutex mutex;
    // Held by a pointer that is never deleted, so no destructor runs at process exit while a
    // surface may still be in use. The mutex keeps two threads from initialising the same display
    // at once.
    static auto* initialised = new std::set<EGLDisplay>();
    std::lock_guard<std::mutex> lock(mutex);
    if (initialised->count(display) != 0) {
        return true;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        return false;
    }
    // Recorded only after success, so a display that failed is tried again by the next surface.
    initialised->insert(display);
    return true;
}

}  // namespace

std::atomic<int> GLSurface::injected_{0};

void GLSurface::injectFailure(Failure failure) {
    // Stays in force for every surface created from now on, until it is set back to None.
    injected_.store(int(failure));
}

std::unique_ptr<GLSurface> GLSurface::create(std::string& error) {
    // The constructor is private, so make_unique cannot reach it. Holding the half-built surface
    // here means each early return below runs the destructor on it.
    std::unique_ptr<GLSurface> surface(new GLSurface());
    // Copied once per surface: a later injectFailure does not change a surface that already
    // exists, and calling createFramebuffer again on this one fails the same way.
    surface->failIncomplete_ = injected_.load() == int(Failure::IncompleteFramebuffer);
    if (!surface->openDisplay(error) || !surface->makeContext(error) || !surface->makeCurrent()) {
        if (error.empty()) {
            error = "cannot make the GL context current (EGL error " + hex(eglGetError()) + ")";
        }
        return nullptr;
    }
    // Needs the current context made above. A null answer becomes an empty string, which makes
    // hasExtension false for every name, so loading the framebuffer functions then fails with a
    // reason.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    surface->extensions_ = extensions != nullptr ? extensions : "";
    if (!surface->loadFramebufferFunctions(error)) {
        return nullptr;
    }
    if (!surface->createFramebuffer()) {
        error = "GL framebuffer incomplete (status " + hex(surface->status_) + ")";
        return nullptr;
    }
    surface->bindFramebuffer();
    // Sized once for 320 x 480 = 153600 words, so present does not allocate per frame.
    surface->readBack_.resize(FrameSink::PIXELS);
    surface->frame_.resize(FrameSink::PIXELS);
    return surface;
}

// Tries the surfaceless platform first and falls through to the default display if any step of
// that fails: the client extension, the entry point, the initialisation, or support for a context
// without a surface. Only display_ is settled here; config, context and a possible pbuffer are
// left to makeContext.
bool GLSurface::openDisplay(std::string& error) {
    // Mesa's surfaceless platform needs no window system at all.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (listHas(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay display =
            getPlatformDisplay != nullptr
                ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                : EGL_NO_DISPLAY;
        if (display != EGL_NO_DISPLAY && initialiseShared(display)) {
            // Without this extension eglMakeCurrent would refuse a context with EGL_NO_SURFACE, so
            // such a display is passed over.
            if (listHas(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
                display_ = display;
                return true;
            }
        }
    }
    Log::write("GL: no surfaceless EGL display, falling back to a pbuffer");
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !initialiseShared(display)) {
        error = "no EGL display (EGL error " + hex(eglGetError()) + ")";
        return false;
    }
    display_ = display;
    surface_ = EGL_NO_SURFACE;
    config_ = nullptr;  // a pbuffer is made by makeContext
    return true;
}

// Asks again about surfaceless contexts on the display that was chosen, so a default display that
// supports them gets no pbuffer either, and surface_ stays EGL_NO_SURFACE.
bool GLSurface::makeContext(std::string& error) {
    bool pbuffer =
        !listHas(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // The bound API is per-thread EGL state and decides which kind of context eglCreateContext
    // makes.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL cannot bind the OpenGL ES API";
        return false;
    }
    // A surface type of 0 asks for no surface support at all. Leaving the attribute out would mean
    // its default, EGL_WINDOW_BIT, and could rule out every config of a display without windows.
    // No depth size is asked for, since depth comes from the framebuffer's own renderbuffer.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_SURFACE_TYPE,
                                       pbuffer ? EGL_PBUFFER_BIT : 0,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig succeeds with a count of 0 when nothing matches, hence the second test.
    if (!eglChooseConfig(display_, configAttributes, &config_, 1, &count) || count < 1) {
        error = "no EGL config for OpenGL ES 1 (EGL error " + hex(eglGetError()) + ")";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        error = "no OpenGL ES 1.1 context (EGL error " + hex(eglGetError()) + ")";
        return false;
    }
    if (pbuffer) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, WIDTH, EGL_HEIGHT, HEIGHT, EGL_NONE};
        // Only gives eglMakeCurrent a surface to bind; drawing goes to the framebuffer object.
        surface_ = eglCreatePbufferSurface(display_, config_, surfaceAttributes);
        if (surface_ == EGL_NO_SURFACE) {
            error = "no EGL pbuffer (EGL error " + hex(eglGetError()) + ")";
            return false;
        }
    }
    return true;
}

bool GLSurface::loadFramebufferFunctions(std::string& error) {
    if (!hasExtension("GL_OES_framebuffer_object")) {
        error = "GL has no GL_OES_framebuffer_object";
        return false;
    }
    // Casts the looked-up address to the slot's own function pointer type. decltype(slot) is a
    // reference here, so the reference is stripped first.
    auto load = [](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(eglGetProcAddress(name));
        return slot != nullptr;
    };
    // Every entry point is loaded, none skipped by a short-circuit.
    const bool loaded[] = {
        load(oes_.genFramebuffers, "glGenFramebuffersOES"),
        load(oes_.deleteFramebuffers, "glDeleteFramebuffersOES"),
        load(oes_.bindFramebuffer, "glBindFramebufferOES"),
        load(oes_.genRenderbuffers, "glGenRenderbuffersOES"),
        load(oes_.deleteRenderbuffers, "glDeleteRenderbuffersOES"),
        load(oes_.bindRenderbuffer, "glBindRenderbufferOES"),
        load(oes_.renderbufferStorage, "glRenderbufferStorageOES"),
        load(oes_.framebufferRenderbuffer, "glFramebufferRenderbufferOES"),
        load(oes_.checkFramebufferStatus, "glCheckFramebufferStatusOES"),
        load(oes_.getRenderbufferParameteriv, "glGetRenderbufferParameterivOES"),
    };
    bool all = std::all_of(std::begin(loaded), std::end(loaded), [](bool ok) { return ok; });
    if (!all) {
        error = "GL framebuffer-object functions are missing";
    }
    return all;
}

// Copes with a surface stopped at any stage of create, since each handle still holds its "none"
// value until it has been made. The shared display is left initialised.
GLSurface::~GLSurface() {
    if (display_ == EGL_NO_DISPLAY) {
        return;
    }
    if (context_ != EGL_NO_CONTEXT) {
        // GL objects can be deleted only through their current context. Elsewhere they go with the
        // context, which shares its objects with no other. If create stopped before loading the
        // entry points, the names are still 0 and destroyFramebuffer calls none of them.
        if (eglGetCurrentContext() == context_) {
            destroyFramebuffer();
            // Destroying a context that is still current only marks it for deletion, so it is let
            // go first.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display_, context_);
    }
    if (surface_ != EGL_NO_SURFACE) {
        eglDestroySurface(display_, surface_);
    }
}

bool GLSurface::makeCurrent() {
    // The same surface serves for drawing and reading. It is EGL_NO_SURFACE in the surfaceless
    // case.
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        Log::write("GL: cannot make the context current on this thread (EGL error %s)",
                   hex(eglGetError()).c_str());
        return false;
    }
    return true;
}

bool GLSurface::releaseCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
        Log::write("GL: cannot release the context (EGL error %s)", hex(eglGetError()).c_str());
        return false;
    }
    return true;
}

// Overwrites the stored names, so building again needs destroyFramebuffer first. Leaves the new
// framebuffer and the colour renderbuffer bound.
bool GLSurface::createFramebuffer() {
    oes_.genFramebuffers(1, &framebuffer_);
    oes_.genRenderbuffers(1, &colorRenderbuffer_);
    oes_.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    oes_.bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    oes_.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, WIDTH, HEIGHT);
    if (!failIncomplete_) {
        oes_.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                     GL_RENDERBUFFER_OES, colorRenderbuffer_);
    }
    GLint width = 0;
    GLint height = 0;
    // The query answers for the bound renderbuffer, so it must come before the depth one is bound.
    // The depth storage then takes the size GL reports, because attachments of different sizes
    // would make the framebuffer incomplete.
    oes_.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    oes_.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    backingWidth_ = width;
    backingHeight_ = height;
    oes_.genRenderbuffers(1, &depthRenderbuffer_);
    oes_.bindRenderbuffer(GL_RENDERBUFFER_OES, depthRenderbuffer_);
    oes_.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, backingWidth_,
                             backingHeight_);
    if (!failIncomplete_) {
        oes_.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                     GL_RENDERBUFFER_OES, depthRenderbuffer_);
    }
    oes_.bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    status_ = oes_.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    return status_ == GL_FRAMEBUFFER_COMPLETE_OES;
}

// Setting each name to 0 is what makes a second call do nothing.
void GLSurface::destroyFramebuffer() {
    if (framebuffer_ != 0) {
        oes_.deleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (colorRenderbuffer_ != 0) {
        oes_.deleteRenderbuffers(1, &colorRenderbuffer_);
        colorRenderbuffer_ = 0;
    }
    if (depthRenderbuffer_ != 0) {
        oes_.deleteRenderbuffers(1, &depthRenderbuffer_);
        depthRenderbuffer_ = 0;
    }
}

void GLSurface::bindFramebuffer() {
    oes_.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
}

// The status check and glReadPixels both act on whichever framebuffer is bound, and present does
// not bind framebuffer_ itself. The sink gets a pointer into frame_, which the next present
// overwrites, so it must copy what it wants to keep.
bool GLSurface::present(FrameSink& sink) {
    // The caller's pending GL errors stay pending for its own glGetError, so
    // present asks GL for none: it checks the framebuffer before reading
    // instead, and puts back the two pieces of state it changes.
    GLint savedRenderbuffer = 0;
    GLint savedPackAlignment = 4;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &savedRenderbuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedPackAlignment);
    oes_.bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    GLenum status = oes_.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    bool readable = status == GL_FRAMEBUFFER_COMPLETE_OES;
    if (readable) {
        // A row is 320 x 4 = 1280 bytes, a multiple of 4, so no padding is added and the image
        // fills readBack_ exactly.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, readBack_.data());
        glPixelStorei(GL_PACK_ALIGNMENT, savedPackAlignment);
    }
    // Comes before the failure return so that both outcomes put the binding back.
    oes_.bindRenderbuffer(GL_RENDERBUFFER_OES, GLuint(savedRenderbuffer));
    if (!readable) {
        Log::write("GL: cannot read the frame back (framebuffer status %s)", hex(status).c_str());
        return false;
    }
    // GL's rows come bottom-up; frames go top row first.
    for (int y = 0; y < HEIGHT; ++y) {
        // Row 0 of the frame comes from GL row 479, and row 479 from GL row 0.
        std::memcpy(&frame_[size_t(y) * WIDTH], &readBack_[size_t(HEIGHT - 1 - y) * WIDTH],
                    WIDTH * sizeof(uint32_t));
    }
    sink.presentFrame(frame_.data());
    return true;
}

bool GLSurface::hasExtension(std::string_view name) const {
    return listHas(extensions_.c_str(), name);
}

}  // namespace platform
