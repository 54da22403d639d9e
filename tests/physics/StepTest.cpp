// One tick of a Verlet system: integration, the five constraint kinds and
// the order of the listener callbacks.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"

namespace vx::test {
namespace {

using core::Matrix33;
using core::Point3D;
using verletphysics3d::VerletSystem3d;

// Tests the parts of a tick one at a time and then the tick as a whole. The constraint tests call
// a single satisfy method on a small hand-built body, so the expected positions can be worked out
// without integration. The later tests run tick and look at velocity, callback order and the
// exception made after setKinematics. Positions are integers, so expected values include the
// rounding of the fixed-point arithmetic.
class VerletStep : public PhysicsTest {
  protected:
    // Two parts 2048 apart along x joined by a stick of rest length 1024.
    System stickPair(int32_t wA, int32_t wB) {
        VerletBuilder b(store);
        b.part(0, 0, 0, wA);
        b.part(2048, 0, 0, wB);
        b.stickWithRest(0, 1, 1024);
        // X runs from part 0 to part 1 and Y is the fixed world axis, since two parts alone do not
        // define a frame.
        b.pose({0, 1, 0, -3, 0, -1});
        return make(b.build());
    }
    // Parts at the given points, oriented like the world axes.
    System worldFrame(std::initializer_list<std::array<int32_t, 4>> points, VerletBuilder& b) {
        for (const auto& p : points) {
            b.part(p[0], p[1], p[2], p[3]);
        }
        // Fixed axes keep the frame equal to the world's even when a constraint moves the parts.
        b.pose({0, -2, 0, -3, 0, -1});
        return make(b.build());
    }
};

TEST_F(VerletStep, StickWithEqualWeightsMovesBothEndsAlike) {
    System s = stickPair(1, 1);
    s->satisfySticks();
    // The stick is 1024 too long, yet each end moves 616 and not 512. One round therefore
    // overshoots to a length of 816, and it takes further rounds to settle.
    EXPECT_EQ(position(s, 0), (std::array<int32_t, 3>{616, 0, 0}));
    EXPECT_EQ(position(s, 1), (std::array<int32_t, 3>{1432, 0, 0}));
    EXPECT_EQ(previous(s, 0), (std::array<int32_t, 3>{0, 0, 0}));  // the fix becomes velocity
}

// Unequal weights share the correction by weight, pinned ends staying put;
// the stick converges instead of growing or creeping.
TEST_F(VerletStep, StickWithUnequalWeightsSharesTheCorrectionByWeight) {
    struct Case {
        // A weight of 2 moves twice as far as 1: 816 against 408. Beside a pinned end the free one
        // takes the whole 1232, twice the 616 of the equal case. Zero and negative weights both
        // pin.
        int32_t wA, wB, aAfterOne, bAfterOne, settled;
    } cases[] = {
        {1, 2, 408, 2048 - 816, 1016},
        {0, 1, 0, 2048 - 1232, 1022},
        {2, 1, 816, 2048 - 408, 1016},
        {-3, 0, 0, 2048, 2048},  // both pinned: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weights " << c.wA << ", " << c.wB);
        System s = stickPair(c.wA, c.wB);
        s->satisfySticks();
        EXPECT_EQ(position(s, 0)[0], c.aAfterOne);
        EXPECT_EQ(position(s, 1)[0], c.bAfterOne);
        for (int round = 0; round < 40; ++round) {
            s->satisfySticks();
        }
        // Integer corrections die out slightly short of the rest length, at 1016 or 1022 instead
        // of 1024.
        EXPECT_EQ(position(s, 1)[0] - position(s, 0)[0], c.settled);
    }
}

TEST_F(VerletStep, GravityAcceleratesByItsAmountEveryTick) {
    VerletBuilder b(store);
    b.part(0, 0, 0);
    b.part(0, 0, 0, 0);  // pinned
    b.pose({0, -2, 0, -3, 0, -1});
    b.gravity = 5;
    // No constraint rounds, so gravity alone moves the parts.
    b.iterations = 0;
    System s = make(b.build());
    s->setActive(true);
    s->tick();
    EXPECT_EQ(position(s, 0)[1], -5);
    s->tick();
    // The first tick leaves a velocity of -5; the second adds another -5 to it and moves by -10,
    // from -5 to -15.
    EXPECT_EQ(position(s, 0)[1], -15);
    EXPECT_EQ(position(s, 1)[1], 0);
}

TEST_F(VerletStep, PlaneConstraintPullsEvenPinnedPartsOntoThePlane) {
    VerletBuilder b(store);
    b.part(0, 0, 300, 0);
    b.part(0, 0, -300, 1);
    b.part(0, 0, 300, 1);  // not in the mask
    b.pose({0, -2, 0, -3, 0, -1});
    // The mask has one bit per part: 0b011 selects parts 0 and 1. Part 0 has weight 0 and is still
    // moved, so this constraint does not respect pinning.
    b.planeConstraint(0, 0, 1024, 0, 1024, 0b011);
    System s = make(b.build());
    s->satisfyPlaneConstraints();
    EXPECT_EQ(position(s, 0)[2], 0);
    EXPECT_EQ(position(s, 1)[2], 0);
    EXPECT_EQ(position(s, 2)[2], 300);
}

TEST_F(VerletStep, AxisConstraintRemovesOneComponentAndLimitsAnother) {
    VerletBuilder b(store);
    // Constraints name parts by index, so they can be added before worldFrame supplies the parts;
    // the definition is complete only when it builds.
    b.axisConstraint(0, 1, {1024, 0, 0}, {0, 0, 1024}, 2048, -1);
    System s = worldFrame({{0, 0, 0, 1}, {1024, 0, 300, 1}}, b);
    s->satisfyAxisConstraints();
    // Along x the gap of 1024 is widened to the limit of 2048, 512 at each end. Along z the
    // difference of 300 is removed, 150 at each end.
    EXPECT_EQ(position(s, 0), (std::array<int32_t, 3>{-512, 0, 150}));
    EXPECT_EQ(position(s, 1), (std::array<int32_t, 3>{1536, 0, 150}));
}

TEST_F(VerletStep, PlaneSeparationMovesTheMaskedPartsOnly) {
    VerletBuilder b(store);
    b.planeSeparation(0, 1, 0, 0b10);
    System s = worldFrame({{0, 0, 0, 1}, {0, 100, 0, 1}}, b);
    s->satisfyPlaneSeparations();
    EXPECT_EQ(position(s, 0), (std::array<int32_t, 3>{0, 0, 0}));
    // Part 1 goes halfway, from 100 to 50, and part 0 does not take up the other half because its
    // mask bit is clear.
    EXPECT_EQ(position(s, 1), (std::array<int32_t, 3>{0, 50, 0}));
}

TEST_F(VerletStep, ReachConeKeepsTheSecondPartOnThePlanesPositiveSide) {
    VerletBuilder b(store);
    b.reachCone(0, 0, 1, {{0, 1024, 0}});
    System s = worldFrame({{0, 0, 0, 1}, {0, -200, 0, 1}}, b);
    s->satisfyReachCones();
    // B is 200 below the plane through A. With equal weights A comes down 100 and B goes up 100,
    // and they meet on the plane.
    EXPECT_EQ(position(s, 0), (std::array<int32_t, 3>{0, -100, 0}));
    EXPECT_EQ(position(s, 1), (std::array<int32_t, 3>{0, -100, 0}));
}

TEST_F(VerletStep, CallbacksRunInStepOrderWithOneSatisfyPerRound) {
    struct Case {
        int32_t iterations;
        std::vector<std::string> events;
    } cases[] = {
        {3, {"preIntegrate", "preSatisfy", "onSatisfy", "onSatisfy", "onSatisfy", "postSatisfy"}},
        {0, {"preIntegrate", "preSatisfy", "postSatisfy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iterations << " iterations");
        VerletBuilder b(store);
        b.part(0, 0, 0);
        b.part(1024, 0, 0);
        b.stick(0, 1);
        b.pose({0, 1, 0, -3, 0, -1});
        b.iterations = c.iterations;
        System s = makeActive(b.build());
        JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
        // The hook runs inside the step, which is the only place where the arguments of onSatisfy
        // can be compared with the system's own fields.
        listener->satisfyHook = [&](const System& from, const JavaPtr<JArray<int32_t>>& parts,
                                    const JavaPtr<JArray<int32_t>>& flags) {
            EXPECT_EQ(from, s);
            EXPECT_EQ(parts, s->parts);  // the system's own arrays, changed in place
            EXPECT_EQ(flags, s->partFlags);
        };
        VerletSystem3d::setListener(listener);
        s->tick();
        // With no iterations preSatisfy and postSatisfy still run as a pair, so a listener may
        // rely on them for set-up and clean-up.
        EXPECT_EQ(listener->events, c.events);
    }
}

TEST_F(VerletStep, SetKinematicsLeavesTheNextTickOnlyGravity) {
    VerletBuilder b(store);
    b.part(0, 0, 0);
    b.part(1024, 0, 0);
    b.stick(0, 1);
    b.pose({0, 1, 0, -3, 0, -1});
    b.gravity = 7;
    System s = makeActive(b.build());
    // The two positions differ by 10 in x, which ordinary integration would carry on as velocity.
    JavaPtr<Point3D> p = jnew<Point3D>(5000, 3000, 0), pp = jnew<Point3D>(4990, 3000, 0);
    JavaPtr<Matrix33> r = jnew<Matrix33>(), pr = jnew<Matrix33>();
    r->setRotationZ(64);
    s->setKinematics(p, r, pp, pr);
    // Taken before the tick, as the reference for what the tick changes.
    auto placed = position(s, 1);
    auto placedBefore = previous(s, 1);
    s->tick();
    EXPECT_EQ(xyz(*s->prevCenter), xyz(*pp));
    EXPECT_TRUE(s->prevOrientation->isEqual(pr));
    EXPECT_EQ(position(s, 1)[0], placed[0]);
    // Only gravity is added: x keeps its placed value and y drops by 7. The stick is at its rest
    // length and both ends fall alike, so it corrects nothing.
    EXPECT_EQ(position(s, 1)[1], placed[1] - 7);
    EXPECT_EQ(previous(s, 1), placedBefore);
    // The exemption lasts for one tick; the next one integrates as usual.
    EXPECT_FALSE(s->kinematicsSet);
}

}  // namespace
}  // namespace vx::test
