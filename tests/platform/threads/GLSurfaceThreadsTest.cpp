// The GL context is current on one thread at a time: released by the thread
// that made it, it is made current on a second thread, which draws and
// presents; meanwhile the first thread cannot take it.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"

using platform::GLSurface;
using platform::HeadlessFrameSink;

TEST(GLSurface, MadeCurrentOnASecondThreadAfterRelease) {
    std::string error;
    auto surface = GLSurface::create(error);
    ASSERT_TRUE(surface) << error;
    ASSERT_TRUE(surface->releaseCurrent());

    HeadlessFrameSink sink;
    std::latch current(1);
    std::latch tried(1);
    bool madeCurrent = false;
    bool presented = false;
    EGLint eglError = 0;
    std::thread game([&] {
        madeCurrent = surface->makeCurrent();
        surface->bindFramebuffer();
        current.count_down();
        tried.wait();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        presented = surface->present(sink);
        eglError = eglGetError();
        surface->releaseCurrent();
        eglReleaseThread();
    });
    current.wait();
    bool stolen = surface->makeCurrent();  // still current on the game thread
    tried.count_down();
    game.join();

    EXPECT_TRUE(madeCurrent);
    EXPECT_FALSE(stolen);
    EXPECT_TRUE(presented);
    EXPECT_EQ(eglError, EGL_SUCCESS);
    EXPECT_EQ(sink.pixel(160, 240), 0xFF00FF00u);
    // Back on this thread for the teardown.
    EXPECT_TRUE(surface->makeCurrent());
}
