// Pools of temporaries: stack discipline, reuse of instances, guards, and
// failures to create an instance by name.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MathStatics.h"
#include "core/Matrix34.h"
#include "core/Point3D.h"
#include "core/Rect.h"
#include "core/temporaries/Pool.h"
#include "core/temporaries/Temporaries.h"
#include "java/lang/Class.h"
#include "java/lang/IllegalStateException.h"

namespace {

using core::Point3D;
using core::temporaries::Pool;
using core::temporaries::Temporaries;

// A class of the tests' own, pooled under its own name.
class Scratch : public java::lang::Object {
  public:
    VX_CLASS(Scratch, Object, "vaultrix.test.Scratch")
    Scratch* VELMinvokeconstructor() { return this; }
    int value = 0;
};

class TemporariesTest : public ::testing::Test {
  protected:
    // Registration is repeated before each test because one test unregisters the class; without
    // it, a later test could no longer create a Scratch by name.
    void SetUp() override {
        vx::test::setUpMathStatics();
        java::lang::Class::registerClass(
            "vaultrix.test.Scratch",
            []() -> JavaPtr<java::lang::Object> { return jnew<Scratch>(); });
        Pool<Scratch>::create("vaultrix.test.Scratch");
    }
};

TEST_F(TemporariesTest, PoolsGrowOnceAndHandBackTheSameInstances) {
    // The pools are static and outlive a test, so the checks compare with the depth found here
    // instead of assuming zero.
    int32_t base = Point3D::Pool::localStackPtr();
    int32_t sizeBefore = Point3D::Pool::locals()->size();
    JavaPtr<Point3D> a = Point3D::getLocal(1, 2, 3);
    JavaPtr<Point3D> b = Point3D::getLocal();
    JavaPtr<Point3D> c = Point3D::getLocal(b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(b.get(), c.get());
    EXPECT_EQ(Point3D::Pool::localStackPtr(), base + 3);
    // Freed instances remain in the pool, so it may already be deeper than the three slots taken
    // here.
    EXPECT_GE(Point3D::Pool::locals()->size(), base + 3);
    // Slots go back in the reverse of the order in which they were taken; debug builds abort
    // otherwise.
    Point3D::freeLocal(c);
    Point3D::freeLocal(b);
    Point3D::freeLocal(a);
    EXPECT_EQ(Point3D::Pool::localStackPtr(), base);
    // The stack pointer is back at base, so this is the slot that a had. The form without
    // arguments does not reset the instance, hence a caller must set the values before reading
    // them.
    JavaPtr<Point3D> again = Point3D::getLocal();
    EXPECT_EQ(again.get(), a.get());
    EXPECT_TRUE(again->isEqual(jnew<Point3D>(1, 2, 3)));  // keeps its old values
    // The source is still held, so the copy lands in the next slot and cannot alias it.
    JavaPtr<Point3D> copy = Point3D::getLocal(again);
    EXPECT_NE(copy.get(), again.get());
    EXPECT_TRUE(copy->isEqual(again));
    Point3D::freeLocal(copy);
    Point3D::freeLocal(again);
    EXPECT_EQ(Point3D::Pool::localStackPtr(), base);
    // At most three slots were held at once, so the second round must reuse instances rather than
    // add more.
    EXPECT_LE(Point3D::Pool::locals()->size(), std::max(sizeBefore, base + 3));
    EXPECT_EQ(Point3D::Pool::CLASSNAME()->length(), 12);
}

TEST_F(TemporariesTest, AllocateCreatesByNameOnlyAtTheNextPosition) {
    JavaPtr<java::util::Vector> pool = jnew<java::util::Vector>();
    JavaPtr<java::lang::String> name(new java::lang::String("vaultrix.test.Scratch"));
    // Position 0 equals the size of the empty vector, which is the one case where an instance is
    // created and appended.
    JavaPtr<java::lang::Object> first = Temporaries::allocate(pool, 0, name);
    EXPECT_EQ(pool->size(), 1);
    JavaPtr<Scratch> scratch = first;
    ASSERT_NE(scratch, nullptr);
    // Position 0 is now below the size, so the stored instance comes back and the vector does not
    // grow.
    EXPECT_EQ(Temporaries::allocate(pool, 0, name), first);
    EXPECT_EQ(pool->size(), 1);
    // Position 5 would leave a gap after the single element, so the call throws and leaves the
    // vector as it was.
    EXPECT_THROW(Temporaries::allocate(pool, 5, name), java::lang::IllegalStateException);
    EXPECT_EQ(pool->size(), 1);
}

TEST_F(TemporariesTest, UnknownClassNameThrowsAndAppendsNothing) {
    JavaPtr<java::util::Vector> pool = jnew<java::util::Vector>();
    JavaPtr<java::lang::String> name(new java::lang::String("vaultrix.test.Missing"));
    // The failed lookup reports the class name on stderr; capturing it lets the test check the
    // text.
    testing::internal::CaptureStderr();
    EXPECT_THROW(Temporaries::allocate(pool, 0, name), java::lang::IllegalStateException);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("vaultrix.test.Missing"), std::string::npos) << err;
    EXPECT_EQ(pool->size(), 0);

    // A pool whose class is no longer registered: getLocal throws and the
    // stack pointer does not move.
    java::lang::Class::unregisterClass("vaultrix.test.Scratch");
    int32_t before = Pool<Scratch>::localStackPtr();
    // Up to this depth getLocal can hand out existing instances without the class name; one slot
    // more needs a new instance, which the missing registration prevents. If the pool holds
    // nothing yet, the loop below does not run.
    int32_t deepest = Pool<Scratch>::locals()->size();
    {
        // Gives back the slots taken in this block, which are not freed by hand.
        Pool<Scratch>::Scope scope;
        for (int32_t i = before; i < deepest; ++i) {
            Pool<Scratch>::getLocal();
        }
        testing::internal::CaptureStderr();
        EXPECT_THROW(Pool<Scratch>::getLocal(), java::lang::IllegalStateException);
        // Ends the capture begun above; the text is dropped, since the name in the message was
        // checked earlier.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Pool<Scratch>::localStackPtr(), deepest);
    }
    EXPECT_EQ(Pool<Scratch>::localStackPtr(), before);
}

TEST_F(TemporariesTest, GuardsGiveSlotsBackWhenAnExceptionLeavesTheScope) {
    // Three classes have separate stacks, so each counter is recorded and checked on its own.
    int32_t points = Point3D::Pool::localStackPtr();
    int32_t rects = core::Rect::Pool::localStackPtr();
    int32_t frames = core::Matrix34::localStackPtr();
    try {
        // The guards are destroyed in reverse order of declaration: b, m, r, a. The two points
        // therefore go back in the right order even though other pools were used between them.
        Point3D::Local a;
        core::Rect::Local r;
        core::Matrix34::Local m;
        Point3D::Local b;
        throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Point3D::Pool::localStackPtr(), points);
    EXPECT_EQ(core::Rect::Pool::localStackPtr(), rects);
    EXPECT_EQ(core::Matrix34::localStackPtr(), frames);

    try {
        // Here no single guard owns the two points; the scope alone resets the stack pointer
        // during unwinding.
        Pool<Point3D>::Scope scope;
        Point3D::getLocal();
        Point3D::getLocal();
        throw std::runtime_error("taken by hand");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Point3D::Pool::localStackPtr(), points);
}

#ifndef NDEBUG
TEST_F(TemporariesTest, GivingBackOutOfOrderIsCaughtInDebugBuilds) {
    // This style runs the death test in a freshly started copy of the test program, which avoids
    // forking a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the broken stack does not reach the pool of the
    // parent. Here a is given back while b is still on top.
    EXPECT_DEATH(
        {
            JavaPtr<Point3D> a = Point3D::getLocal();
            JavaPtr<Point3D> b = Point3D::getLocal();
            Point3D::freeLocal(a);
        },
        "reverse order");
    EXPECT_DEATH(
        {
            while (Point3D::Pool::localStackPtr() > 0) {
                // localStackPtr returns a reference, so the counter can be lowered directly. At
                // zero nothing is taken, and the next freeLocal has to trip the check.
                --Point3D::Pool::localStackPtr();
            }
            Point3D::freeLocal(jnew<Point3D>());
        },
        "more temporaries given back");
}
#endif

}  // namespace
