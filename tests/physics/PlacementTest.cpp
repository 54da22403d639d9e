// Orientation from frame rows, drawn (bullet-time) reads, whole-body
// placement, collisions between bodies, rest and deactivation.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"

namespace vx::test {
namespace {

using core::Matrix33;
using core::Point3D;
using verletphysics3d::VerletSystem3d;

// Checks what surrounds a tick: the axes derived from frame rows, drawn positions, pushes between
// two bodies, and when a body falls asleep. Most tests build a definition, make a system from it
// and compare integer state exactly, 1024 standing for 1.0 in axes and blend factors. The bullet
// factor and the listener are set through static calls, so they are not tied to one system. Rest
// and deactivation tests count listener events, because a flag alone would not show a repeated
// callback.
class VerletPlacement : public PhysicsTest {
  protected:
    // Parts 0 (0,0,0), 1 (1024,100,0), 2 (0,1024,0), 3 (0,0,1024) and the
    // given frame rows.
    System tripod(std::initializer_list<std::array<int32_t, 6>> rows) {
        VerletBuilder b(store);
        b.part(0, 0, 0);
        b.part(1024, 100, 0);
        b.part(0, 1024, 0);
        b.part(0, 0, 1024);
        for (const auto& r : rows) {
            b.pose(r);
        }
        return make(b.build());
    }
    // Nine different non-zero values, so that an axis the code leaves unwritten can be told from
    // one it has set.
    static JavaPtr<Matrix33> junk() {
        JavaPtr<Matrix33> m = jnew<Matrix33>();
        m->axisX->set(7, 8, 9);
        m->axisY->set(10, 11, 12);
        m->axisZ->set(13, 14, 15);
        return m;
    }
};

TEST_F(VerletPlacement, FrameRowsChooseTheOrthonormalisation) {
    // A row holds a pair of numbers for each of X, Y and Z. Parts 0 and 1 in the X pair give part
    // 1 minus part 0, here (1024,100,0). A second number of -1 gives no axis, and -2, -3 and -4
    // stand for the fixed world axes X, Y and Z.
    System s = tripod({{0, -2, 0, -3, 0, -1},
                       {0, 1, 0, 2, 0, -1},    // X and Y
                       {0, -1, 0, 2, 0, -1},   // Y only
                       {0, -4, 0, -1, 0, -1},  // X is the fixed axis
                       {0, 1, 0, 2, 0, 3}});   // all three: from X and Z
    JavaPtr<Matrix33> m = junk();
    s->deriveOrientationInternal(s->parts, 0, 1, m);
    JavaPtr<Matrix33> expected = junk();
    // X is tilted by 100, so it is not at right angles to Y and the result depends on which axis
    // the orthonormalisation keeps.
    expected->axisX->set(1024, 100, 0);
    expected->axisY->set(0, 1024, 0);
    expected->orthoNormalizeXY();
    EXPECT_TRUE(m->isEqual(expected));

    m = junk();
    s->deriveOrientationInternal(s->parts, 0, 2, m);
    // With one axis given nothing is completed: X and Z keep the caller's old values, so a caller
    // must fill the matrix beforehand.
    EXPECT_EQ(xyz(*m->axisX), (std::array<int32_t, 3>{7, 8, 9}));
    EXPECT_EQ(xyz(*m->axisY), (std::array<int32_t, 3>{0, 1024, 0}));
    EXPECT_EQ(xyz(*m->axisZ), (std::array<int32_t, 3>{13, 14, 15}));

    m = junk();
    s->deriveOrientationInternal(s->parts, 0, 3, m);
    EXPECT_EQ(xyz(*m->axisX), (std::array<int32_t, 3>{0, 0, 1024}));

    m = junk();
    s->deriveOrientationInternal(s->parts, 0, 4, m);
    expected->axisX->set(1024, 100, 0);
    expected->axisY->set(0, 1024, 0);
    expected->axisZ->set(0, 0, 1024);
    // Y is given too, but the expected result comes from the XZ variant, so Z takes precedence
    // over Y in completing the frame.
    expected->orthoNormalizeXZ();
    EXPECT_TRUE(m->isEqual(expected));
}

// A cone whose frame row gives one axis turns its planes by the identity's
// other columns, whatever the matrix pool held before.
TEST_F(VerletPlacement, ReachConeFrameDoesNotDependOnPoolHistory) {
    auto run = [&](bool dirtyPool) {
        VerletBuilder b(store);
        b.part(0, 0, 0);
        b.part(-100, 1024, 0);
        // Only Y comes from the parts; X and Z are left for the caller to supply.
        b.pose({0, -1, 0, 1, 0, -1});
        b.reachCone(0, 0, 1, {{1024, 0, 0}});
        System s = make(b.build());
        // Puts a matrix with a reversed X axis back into the pool, where the next user may receive
        // it.
        if (dirtyPool) {
            JavaPtr<Matrix33> m = Matrix33::getLocal();
            m->axisX->set(-1024, 0, 0);
            Matrix33::freeLocal(m);
        }
        s->satisfyReachCones();
        return std::array{position(s, 0), position(s, 1)};
    };
    auto clean = run(false);
    // B starts at x = -100, behind the plane. A stale X axis of (-1024,0,0) would turn the plane
    // round, and B would count as 100 in front and stay there.
    EXPECT_EQ(clean[1][0] - clean[0][0], 0);  // B brought onto the plane x = A.x
    EXPECT_EQ(run(true), clean);
}

TEST_F(VerletPlacement, BulletTimeBlendsDrawnReadsOnly) {
    System s = tripod({{0, 1, 0, 2, 0, -1}});
    int32_t* p = s->parts->data;
    p[0] = 3;
    p[1] = -3;  // previous (0, 0, 0)
    s->prevCenter->set(0, 0, 0);
    s->center->set(320, -64, 0);
    // 512 of 1024 is halfway between the previous and the current state.
    VerletSystem3d::setBulletTime(512);
    JavaPtr<Point3D> out = jnew<Point3D>();
    s->getPosition(0, out);
    // Halves of 3 and -3 are 1.5 and -1.5; rounding down gives 1 and -2, where truncation would
    // give -1 for the second.
    EXPECT_EQ(xyz(*out), (std::array<int32_t, 3>{1, -2, 0}));  // toward minus infinity
    s->getScreenCenter(out);
    // The midpoint is (160,-32,0), and 32 world units make one render unit, hence 5 and -1.
    EXPECT_EQ(xyz(*out), (std::array<int32_t, 3>{5, -1, 0}));  // the midpoint, render units

    // The step itself is the same at any bullet factor.
    auto stepped = [&](int32_t factor) {
        VerletSystem3d::setBulletTime(factor);
        // A fresh body for each factor, so both runs start from the same pose and the hashes after
        // 50 ticks can be compared.
        System t = makeActive(rigidTruss(store));
        for (int i = 0; i < 50; ++i) {
            t->tick();
        }
        return stateHash(t);
    };
    EXPECT_EQ(stepped(512), stepped(1024));
}

TEST_F(VerletPlacement, CollisionPushesOverlappingBodiesApart) {
    System a = makeActive(twoPartStick(store));
    System b = makeActive(twoPartStick(store));
    // With equal centres there is no direction to push along, so the call answers false and leaves
    // both centres equal.
    EXPECT_FALSE(a->resolveCollision(b, 1024, 1));  // coinciding centres
    EXPECT_EQ(xyz(*a->center), xyz(*b->center));

    b->move(512, 0, 0);
    b->setActive(false);
    // Taken after the move and before the collision, so that growth can only come from the push.
    int32_t gap = b->center->x - a->center->x;
    EXPECT_TRUE(a->resolveCollision(b, 1024, 1));  // mode 1 wakes the other
    EXPECT_TRUE(b->isActive());
    EXPECT_GT(b->center->x - a->center->x, gap);

    System c = makeActive(twoPartStick(store));
    c->move(0, -512, 0);  // below a: mode 2 leaves it asleep
    c->setActive(false);
    int32_t before = a->center->y;
    EXPECT_TRUE(a->resolveCollision(c, 1024, 2));
    EXPECT_FALSE(c->isActive());
    // The sleeping body lies below, so the push on the active one is upward.
    EXPECT_GT(a->center->y, before);
}

TEST_F(VerletPlacement, RestingTicksDeactivateOnce) {
    VerletBuilder b(store);
    // Weight 0 pins the part, so its speed stays below the threshold from the first tick.
    b.part(0, 0, 0, 0);
    b.pose({0, -2, 0, -3, 0, -1});
    b.restThreshold = 4;
    b.restTicks = 2;
    System s = makeActive(b.build());
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    VerletSystem3d::setListener(listener);
    s->tick();
    s->tick();
    EXPECT_TRUE(s->isActive());
    // With restTicks at 2, two quiet ticks are still allowed and the third puts the body to sleep.
    // The fourth tick below must not report it again.
    s->tick();
    EXPECT_FALSE(s->isActive());
    s->tick();
    EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "onDeactivate"), 1);
}

TEST_F(VerletPlacement, ScheduledDeactivationCountsDownOrFiresEveryTick) {
    System s = makeActive(twoPartStick(store));
    s->scheduleDeactivation(3);
    for (int i = 0; i < 5; ++i) {
        s->tick();
    }
    EXPECT_FALSE(s->isDeactivated());
    // Five ticks outlast a count of 3, yet it stops at 0. Going on to -1 would turn it into the
    // negative case tested next.
    EXPECT_EQ(s->deactivationCountdown, 0);

    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    VerletSystem3d::setListener(listener);
    s->scheduleDeactivation(-1);
    s->tick();
    s->tick();
    EXPECT_TRUE(s->isDeactivated());
    EXPECT_TRUE(s->isActive());  // still stepped until set inactive
    EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "onDeactivate"), 2);
    s->setActive(false);
    s->setActive(true);
    // Once deactivated, a system refuses to be woken: setActive(true) has no effect.
    EXPECT_FALSE(s->isActive());
}

TEST_F(VerletPlacement, NewSystemRestsInItsDefinitionPose) {
    System s = make(ragdoll(store));
    for (int32_t i = 0; i < s->numParts; ++i) {
        // Velocity is the difference between current and previous position, so equal values mean
        // the body starts without motion.
        EXPECT_EQ(previous(s, i), position(s, i));
    }
    for (int32_t i = 0; i < 3 * s->numParts; ++i) {
        EXPECT_EQ((*s->forces)[i], 0);
    }
    EXPECT_FALSE(s->isActive());
    EXPECT_TRUE(s->restingEnabled);
    EXPECT_EQ(xyz(*s->prevCenter), xyz(*s->center));
    EXPECT_TRUE(s->prevOrientation->isEqual(s->orientation));
    s->radiusSquared = 10240;
    // Render units are 32 times coarser, so a squared length shrinks by 1024: 10240 gives 10.
    EXPECT_EQ(s->getScreenRadiusSquared(), 10);

    VerletBuilder empty(store);
    // Fixed axes are used because there are no parts to derive a frame from.
    empty.pose({0, -2, 0, -3, 0, -1});
    System none = make(empty.build());
    // An average over no parts must be answered as 0 and not by a division by zero.
    EXPECT_EQ(none->getAveragePartSpeed(), 0);
}

}  // namespace
}  // namespace vx::test
