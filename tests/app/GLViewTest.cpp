// The GL view and its C glue: a GL thread makes the context current
// (EGLstart), clears through the GL binding and presents (EGLWaitGL), one
// frame per present, top row first; and a launch whose GL view cannot be
// made ends with the reason and a non-zero status.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellHarness.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/EGLGlue.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/Clock.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Png.h"

namespace {

using javax::microedition::khronos::opengles::GLImp;
using namespace shelltest;

constexpr uint32_t RED = 0xFF0000FFu;  // bytes R, G, B, A
constexpr uint32_t GREEN = 0xFF00FF00u;

// Pixel (x, y) of a PNG, as the frame sink stores words.
uint32_t pngPixel(const platform::Png::Pixels& png, int x, int y) {
    const uint8_t* p = &png.rgba[(size_t(y) * png.width + x) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class GLView : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        view = EAGLView::initWithFrame(queue, {0, 0, 320, 480}, sink, error);
        ASSERT_NE(view, nullptr) << error;
        ASSERT_TRUE(view->setupBuffers());
        view->releaseContext();  // as the UI thread does after set-up
        glViewHolder.store(view.get());
    }
    void TearDown() override { glViewHolder.store(nullptr); }

    // Runs `frame` on a thread of its own, as the game loop would.
    static void onGLThread(const std::function<void()>& frame) { std::thread(frame).join(); }

    platform::Clock clock{platform::Clock::Mode::Virtual};
    platform::MainQueue queue{clock};
    platform::HeadlessFrameSink sink;
    std::shared_ptr<EAGLView> view;
};

TEST_F(GLView, SetUpGivesTheLayersPixelSize) {
    EXPECT_EQ(view->backingWidth(), 320);
    EXPECT_EQ(view->backingHeight(), 480);
    EXPECT_NE(view->viewFramebuffer(), 0u);
    EXPECT_NE(view->depthRenderbuffer(), 0u);
}

// The context, let go by the set-up thread, becomes current on the GL
// thread without an EGL error; each EGLWaitGL presents exactly one frame,
// and a scissored clear of the top half shows in the top half of the PNG.
TEST_F(GLView, ClearsThroughTheBindingReachThePngTopRowFirst) {
    auto tmp = std::filesystem::temp_directory_path() / "vx-glview-frame.png";
    onGLThread([&] {
        std::vector<std::string> logged;
        platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
        EGLstart();
        platform::Log::setSink(nullptr);
        EXPECT_TRUE(logged.empty()) << logged.front();
        JavaPtr<GLImp> gl = jnew<GLImp>();
        gl->jglClearColor(0, 1, 0, 1);
        gl->jglClear(GL_COLOR_BUFFER_BIT);
        EGLWaitGL();
        EXPECT_EQ(sink.frameCount(), 1u);
        EXPECT_EQ(sink.pixel(160, 240), GREEN);

        gl->jglEnable(GL_SCISSOR_TEST);
        gl->jglScissor(0, 240, 320, 240);  // GL's rows count from the bottom
        gl->jglClearColor(1, 0, 0, 1);
        gl->jglClear(GL_COLOR_BUFFER_BIT);
        gl->jglDisable(GL_SCISSOR_TEST);
        EGLWaitGL();
        EXPECT_EQ(sink.frameCount(), 2u);
        EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
        EGLstop();  // lets the context go for the UI thread to destroy
    });
    std::string error;
    ASSERT_TRUE(sink.writeLastFrame(tmp.string(), error)) << error;
    std::optional<platform::Png::Pixels> png = platform::Png::read(tmp.string(), error);
    std::filesystem::remove(tmp);
    ASSERT_TRUE(png) << error;
    struct Sample {
        int x, y;
        uint32_t colour;
    };
    for (Sample s : {Sample{0, 0, RED}, Sample{319, 239, RED}, Sample{160, 100, RED},
                     Sample{0, 240, GREEN}, Sample{319, 479, GREEN}, Sample{160, 400, GREEN}}) {
        EXPECT_EQ(pngPixel(*png, s.x, s.y), s.colour) << s.x << "," << s.y;
    }
}

TEST_F(GLView, StopDropsTheFramebufferAndTheGlueWithoutAViewDoesNothing) {
    onGLThread([&] {
        EGLstart();
        EGLstop();
    });
    EXPECT_EQ(view->viewFramebuffer(), 0u);
    EXPECT_EQ(view->viewRenderbuffer(), 0u);
    EXPECT_EQ(view->depthRenderbuffer(), 0u);
    glViewHolder.store(nullptr);
    EGLstart();
    EGLWaitNative();
    EGLWaitGL();
    EGLstop();
    EXPECT_EQ(sink.frameCount(), 0u);
}

// A GL view without a complete framebuffer would show nothing for the whole
// run: the launch ends with the reason, and the run answers 1.
TEST(GLViewLaunch, IncompleteFramebufferEndsTheLaunchWithTheReason) {
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.script = "1000 terminate\n";
    std::vector<std::string> logged;
    std::mutex logLock;
    platform::Log::setSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        logged.push_back(line);
    });
    platform::GLSurface::injectFailure(platform::GLSurface::Failure::IncompleteFramebuffer);
    int status = run.run(scenario, dirs);
    platform::GLSurface::injectFailure(platform::GLSurface::Failure::None);
    platform::Log::setSink(nullptr);
    EXPECT_EQ(status, 1);
    bool reasoned = false;
    for (const std::string& line : logged) {
        reasoned = reasoned || (line.find("launch failed") != std::string::npos &&
                                line.find("framebuffer incomplete") != std::string::npos);
    }
    EXPECT_TRUE(reasoned);
    EXPECT_EQ(scenario.gamesCreated.load(), 0) << "no game runs behind a blank screen";
}

// A GL error the game caused while drawing one frame is what jglGetError
// answers after that frame was presented.
using GLViewGLError = GLView;

TEST_F(GLViewGLError, AnErrorOfThePreviousFrameReachesJglGetError) {
    onGLThread([&] {
        EGLstart();
        JavaPtr<GLImp> gl = jnew<GLImp>();
        gl->jglClearColor(0, 0, 1, 1);
        gl->jglClear(GL_COLOR_BUFFER_BIT);
        gl->jglMatrixMode(0x7FFF);  // no such matrix mode: GL_INVALID_ENUM
        EGLWaitGL();
        EXPECT_EQ(sink.frameCount(), 1u);
        EXPECT_EQ(gl->jglGetError(), GL_INVALID_ENUM);
        EXPECT_EQ(gl->jglGetError(), GL_NO_ERROR);
        EGLstop();
    });
}

}  // namespace
