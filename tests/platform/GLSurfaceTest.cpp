// The GL surface on Mesa: a real OpenGL ES 1.1 context, a complete 320 x 480
// framebuffer, frames read back top row first, extension support from the
// extension string, and an injected incomplete framebuffer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"

using platform::GLSurface;
using platform::HeadlessFrameSink;

namespace {

constexpr uint32_t RED = 0xFF0000FFu;  // bytes R, G, B, A
constexpr uint32_t BLUE = 0xFFFF0000u;

}  // namespace

TEST(GLSurface, ScissoredClearOfTheTopHalfReadsBackAsTheTopHalf) {
    std::string error;
    auto surface = GLSurface::create(error);
    ASSERT_TRUE(surface) << error;
    EXPECT_EQ(surface->backingWidth(), 320);
    EXPECT_EQ(surface->backingHeight(), 480);
    EXPECT_EQ(surface->framebufferStatus(), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
    EXPECT_NE(surface->depthRenderbuffer(), 0u);

    glViewport(0, 0, 320, 480);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 240, 320, 240);  // GL's y runs up: this is the top half
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    HeadlessFrameSink sink;
    ASSERT_TRUE(surface->present(sink));
    EXPECT_EQ(sink.frameCount(), 1u);
    for (int y : {0, 100, 239}) {
        for (int x : {0, 160, 319}) {
            EXPECT_EQ(sink.pixel(x, y), RED) << x << "," << y;
        }
    }
    for (int y : {240, 400, 479}) {
        for (int x : {0, 160, 319}) {
            EXPECT_EQ(sink.pixel(x, y), BLUE) << x << "," << y;
        }
    }
    EXPECT_TRUE(surface->releaseCurrent());
}

TEST(GLSurface, ExtensionSupportComesFromTheExtensionString) {
    std::string error;
    auto surface = GLSurface::create(error);
    ASSERT_TRUE(surface) << error;
    const char* listed = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(surface->hasExtension("GL_OES_framebuffer_object"));
    // A prefix of a listed name is not a listed name.
    EXPECT_FALSE(surface->hasExtension("GL_OES_framebuffer"));
    EXPECT_FALSE(surface->hasExtension(""));
    bool inString = std::strstr(listed, "GL_OES_matrix_palette") != nullptr;
    EXPECT_EQ(surface->hasMatrixPalette(), inString);
    // Mesa's pointer for it is a stub, so the pointer proves nothing.
    if (!inString) {
        EXPECT_NE(eglGetProcAddress("glMatrixIndexPointerOES"), nullptr);
    }
    surface->releaseCurrent();
}

TEST(GLSurface, InjectedIncompleteFramebufferFailsWithTheStatus) {
    GLSurface::injectFailure(GLSurface::Failure::IncompleteFramebuffer);
    std::string error;
    auto surface = GLSurface::create(error);
    GLSurface::injectFailure(GLSurface::Failure::None);
    EXPECT_FALSE(surface);
    EXPECT_NE(error.find("GL framebuffer incomplete (status 0x"), std::string::npos) << error;

    // The next surface is sound again.
    auto sound = GLSurface::create(error);
    ASSERT_TRUE(sound) << error;
    sound->releaseCurrent();
}

TEST(GLSurface, DestroyingTheFramebufferTwiceIsHarmless) {
    std::string error;
    auto surface = GLSurface::create(error);
    ASSERT_TRUE(surface) << error;
    surface->destroyFramebuffer();
    surface->destroyFramebuffer();
    EXPECT_EQ(surface->framebuffer(), 0u);
    EXPECT_EQ(surface->colorRenderbuffer(), 0u);
    EXPECT_EQ(surface->depthRenderbuffer(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(surface->createFramebuffer());
    surface->releaseCurrent();
}

// An error the caller's drawing raised is still pending for its own
// glGetError after the frame is read back, and present leaves the state it
// touches as it found it.
TEST(GLSurfaceGLError, TheCallersPendingErrorAndStateOutlivePresent) {
    std::string error;
    auto surface = GLSurface::create(error);
    ASSERT_TRUE(surface) << error;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GLenum(0x7FFF));  // no such capability: GL_INVALID_ENUM
    HeadlessFrameSink sink;
    ASSERT_TRUE(surface->present(sink));
    EXPECT_EQ(sink.frameCount(), 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    surface->releaseCurrent();
}
