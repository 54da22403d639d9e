// The EGL binding: its statics, its fixed answers, and the four operations
// that drive the shell's GL view through the hooks the shell sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JArray.h"
#include "javax/microedition/khronos/egl/EGLImp.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/khronos/opengles/GL11.h"

namespace {

using namespace javax::microedition::khronos::egl;
using javax::microedition::khronos::opengles::GL;
using javax::microedition::khronos::opengles::GL11;

// The hook lambdas below capture nothing, so they reach this log at namespace scope. Entries stand
// in call order, which lets one vector comparison check the order and the number of hook calls
// together.
std::vector<std::string> calls;

class EGLBinding : public testing::Test {
  protected:
    // The log outlives the fixture object, so entries of an earlier test would still be there
    // without the clear.
    void SetUp() override {
        calls.clear();
        setEGLShellHooks({[] { calls.push_back("EGLstart"); }, [] { calls.push_back("EGLstop"); },
                          [] { calls.push_back("EGLWaitGL"); },
                          [] { calls.push_back("EGLWaitNative"); }});
    }
    // Takes the recording lambdas out again, so that a later test does not write to the log
    // through them.
    void TearDown() override { setEGLShellHooks({}); }
};

TEST(EGLStatics, NoHandlesAreDistinctObjectsAndTheDefaultDisplayIsNull) {
    jEGL10::jEGL10_staticInit();
    // Kept in a local so that the result of the second jEGL10_staticInit below can be compared
    // with it: a repeat that made new handles would change the pointer.
    auto noContext = jEGL10::jEGL_NO_CONTEXT();
    EXPECT_EQ(jEGL10::jEGL_DEFAULT_DISPLAY(), nullptr);
    ASSERT_NE(noContext, nullptr);
    ASSERT_NE(jEGL10::jEGL_NO_DISPLAY(), nullptr);
    ASSERT_NE(jEGL10::jEGL_NO_SURFACE(), nullptr);
    // The two handles have different types, so both are viewed as Object to compare their
    // identity.
    EXPECT_NE(JavaPtr<java::lang::Object>(noContext),
              JavaPtr<java::lang::Object>(jEGL10::jEGL_NO_SURFACE()));
    jEGL10::jEGL10_staticInit();
    EXPECT_EQ(jEGL10::jEGL_NO_CONTEXT(), noContext) << "set up once";
}

TEST_F(EGLBinding, RendererSetUpOnlyStartsTheViewAndYieldsAGL11) {
    // The renderer's order: display, initialise, choose, context, window
    // surface, make current, GL of the context.
    auto context = jnew<jEGLContext>();
    JavaPtr<jEGL10> egl = context->getEGL();
    ASSERT_NE(egl, nullptr);
    auto display = egl->jeglGetDisplay(jEGL10::jEGL_DEFAULT_DISPLAY());
    auto version = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(2));
    // False does not mean stop here: the sequence carries on past it, and the surface call further
    // down still starts the view.
    EXPECT_FALSE(egl->jeglInitialize(display, version));
    EXPECT_EQ((*version)[0], 0);
    JavaPtr<JArray<JavaPtr<jEGLConfig>>> configs(new JArray<JavaPtr<jEGLConfig>>(1));
    auto count = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(1));
    EXPECT_FALSE(egl->jeglChooseConfig(display, nullptr, configs, 1, count));
    EXPECT_EQ((*configs)[0], nullptr) << "writes nothing";
    auto eglContext =
        egl->jeglCreateContext(display, (*configs)[0], jEGL10::jEGL_NO_CONTEXT(), nullptr);
    EXPECT_NE(eglContext, nullptr);
    // A checkpoint: nothing up to context creation has called a hook, so the EGLstart found next
    // comes from jeglCreateWindowSurface.
    EXPECT_TRUE(calls.empty());
    auto surface = egl->jeglCreateWindowSurface(display, (*configs)[0], nullptr, nullptr);
    EXPECT_EQ(surface, nullptr) << "null, yet GL drawing started";
    EXPECT_EQ(calls, std::vector<std::string>{"EGLstart"});
    EXPECT_FALSE(egl->jeglMakeCurrent(display, surface, surface, eglContext));
    JavaPtr<GL11> gl(eglContext->getGL());
    EXPECT_NE(gl, nullptr);
    // gl still holds the first object while the second is made, so the two cannot share an address
    // through reused memory.
    EXPECT_NE(JavaPtr<GL>(eglContext->getGL()), JavaPtr<GL>(gl)) << "a new GL every call";
    // Still the one EGLstart: making the context current and fetching its GL twice added no hook
    // call.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EGLBinding, FrameAndSurfaceCallsReachTheShell) {
    auto egl = jnew<EGLImp>();
    EXPECT_FALSE(egl->jeglWaitNative(0x305B, nullptr));
    EXPECT_FALSE(egl->jeglWaitGL());
    EXPECT_FALSE(egl->jeglSwapBuffers(nullptr, nullptr)) << "presenting is jeglWaitGL's";
    EXPECT_FALSE(egl->jeglDestroyContext(nullptr, nullptr));
    EXPECT_FALSE(egl->jeglDestroySurface(nullptr, nullptr));
    EXPECT_FALSE(egl->jeglTerminate(nullptr));
    // Six calls leave three entries. EGLstop comes from jeglDestroySurface, while swapping,
    // destroying the context and terminating add nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"EGLWaitNative", "EGLWaitGL", "EGLstop"}));
    EXPECT_NE(egl->getGL(), nullptr);
}

TEST_F(EGLBinding, QueriesAnswerFixedValues) {
    auto egl = jnew<EGLImp>();
    EXPECT_EQ(egl->jeglGetError(), 0) << "0, not EGL_SUCCESS";
    EXPECT_EQ(egl->jeglGetCurrentContext(), nullptr);
    EXPECT_EQ(egl->jeglGetCurrentDisplay(), nullptr);
    EXPECT_EQ(egl->jeglGetCurrentSurface(0x3059), nullptr);
    EXPECT_EQ(egl->jeglQueryString(nullptr, 0x3053), nullptr);
    EXPECT_EQ(egl->jeglCreatePbufferSurface(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(egl->jeglCreatePixmapSurface(nullptr, nullptr, nullptr, nullptr), nullptr);
    // One array serves the four queries that take a value, so the zero checked at the end covers
    // them together.
    auto value = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(1));
    EXPECT_FALSE(egl->jeglGetConfigAttrib(nullptr, nullptr, 0x3024, value));
    EXPECT_FALSE(egl->jeglQuerySurface(nullptr, nullptr, 0x3057, value));
    EXPECT_FALSE(egl->jeglQueryContext(nullptr, nullptr, 0x3098, value));
    EXPECT_FALSE(egl->jeglGetConfigs(nullptr, nullptr, 0, value));
    EXPECT_FALSE(egl->jeglCopyBuffers(nullptr, nullptr, nullptr));
    EXPECT_EQ((*value)[0], 0);
    EXPECT_TRUE(calls.empty());
}

// These are the four operations that reach a hook in the tests above. With the hooks cleared, the
// binding has to check for an empty one before calling it, and the test passes by getting to its
// end.
TEST(EGLHooks, UnsetHooksDoNothing) {
    setEGLShellHooks({});
    auto egl = jnew<EGLImp>();
    egl->jeglCreateWindowSurface(nullptr, nullptr, nullptr, nullptr);
    egl->jeglWaitNative(0, nullptr);
    egl->jeglWaitGL();
    egl->jeglDestroySurface(nullptr, nullptr);
    SUCCEED();
}

}  // namespace
