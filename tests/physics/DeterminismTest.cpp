// Bit-exactness of the step: each fixture stepped 1000 ticks with recorded
// forces and ground contact gives the same per-tick state hashes on every
// compiler and preset (golden chains below), again from a fresh init after
// other code has used the temporaries pools, and the step allocates nothing
// after its first tick.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "AllocationCounter.h"
#include "GroundListener.h"
#include "PhysicsTest.h"
#include "core/Matrix33.h"
#include "core/Point.h"
#include "core/Quaternion.h"
#include "game/HeightMapInts.h"

namespace vx::test {
namespace {

using core::Matrix33;
using core::Point;
using core::Point3D;
using core::Quaternion;
using game::HeightMapInts;
using verletphysics3d::VerletSystem3d;

// One tick's push. The position in the recording is the tick number, so no time is stored.
struct Force {
    int32_t part, x, y;
};

// Every system here runs over the same ramp. The listener that supplies ground contact is static,
// so it serves each system a test makes, and the base class removes it again in TearDown.
class VerletDeterminism : public PhysicsTest {
  protected:
    void SetUp() override {
        // The base version clears the listener, so it has to run before the one below is set.
        PhysicsTest::SetUp();
        ground = jnew<HeightMapInts>(true);
        ground->setHeight(rampProfile(store), 1024, -4096, 0);
        VerletSystem3d::setListener(jnew<GroundListener>(ground));
    }

    // Puts the system over the ramp. An animated one is posed from its animation origin, so it is
    // placed by setting that; the others have their parts moved.
    System start(const Definition& d, bool animated) {
        System s = makeActive(d);
        if (animated) {
            JavaPtr<Point3D> origin = jnew<Point3D>(6000, 4096, 0);
            JavaPtr<Matrix33> turn = jnew<Matrix33>();
            turn->setRotationY(100);
            s->setAnimationOrigin(origin, turn);
            s->startAnimation(0);
        } else {
            s->move(6000, 0, 0);
        }
        return s;
    }

    // Steps 1000 ticks; with no recording given, draws forces from a fixed
    // sequence and records them.
    std::vector<uint64_t> run(const Definition& d, bool animated, std::vector<Force>& forces) {
        // Read before the loop, because the first push_back makes the vector non-empty. Passing
        // the same vector again replays the forces of the first run.
        bool recording = forces.empty();
        System s = start(d, animated);
        std::vector<uint64_t> hashes;
        uint32_t seed = 12345;
        JavaPtr<Point3D> f = jnew<Point3D>();
        for (int32_t tick = 0; tick < 1000; ++tick) {
            if (recording) {
                // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same
                // on every compiler; signed overflow would be undefined.
                seed = seed * 1103515245u + 12345u;
                // Gives x from -32 to 31. The halved y rounds toward zero, so x = -31 gives y =
                // -15.
                int32_t x = static_cast<int32_t>((seed >> 16) % 64) - 32;
                // The parts take turns by tick, which needs a system with at least one part.
                forces.push_back({tick % s->getNumParts(), x, x / 2});
            }
            const Force& force = forces[static_cast<size_t>(tick)];
            f->set(force.x, force.y, 0);
            s->applyForce(force.part, f);
            s->tick();
            // Hashing after each tick lets a mismatch name the first tick that differs, not just
            // the run.
            hashes.push_back(stateHash(s));
        }
        return hashes;
    }

    // Folds the hashes in order, so the same hashes in another order give another result. Any
    // change to what stateHash feeds in changes the goldens.
    static uint64_t chain(const std::vector<uint64_t>& hashes) {
        uint64_t h = 14695981039346656037ull;
        for (uint64_t v : hashes) {
            h = (h ^ v) * 1099511628211ull;
        }
        return h;
    }

    // Leaves odd values in temporaries of every pool, as other code would.
    static void dirtyPools() {
        // All four points and three matrices are held at once. Taking and freeing them singly
        // could hand out the same temporary each time and leave the others untouched.
        JavaPtr<Point3D> p[4];
        JavaPtr<Matrix33> m[3];
        for (auto& x : p) {
            x = Point3D::getLocal(-777, 999, 31);
        }
        for (auto& x : m) {
            x = Matrix33::getLocal();
            x->axisX->set(5, 6, 7);
            x->axisZ->set(-8, 9, 10);
        }
        JavaPtr<Quaternion> q = Quaternion::getLocal();
        q->set(1, 2, 3, 4);
        Quaternion::freeLocal(q);
        // Freed in the reverse of the order they were taken, the last one first.
        for (int i = 2; i >= 0; --i) {
            Matrix33::freeLocal(m[i]);
        }
        for (int i = 3; i >= 0; --i) {
            Point3D::freeLocal(p[i]);
        }
    }

    JavaPtr<HeightMapInts> ground;
};

TEST_F(VerletDeterminism, FixturesGiveTheSameHashesEverywhereAndOnResume) {
    struct Case {
        const char* name;
        Definition (*fixture)(TableStore&);
        bool animated;
        uint64_t golden;
    } cases[] = {
        // Goldens: the chains this code printed when it was written (default
        // preset, gcc); every preset and compiler must print the same.
        {"two-part stick", twoPartStick, false, 0x3c7c270482745aeeull},
        {"rigid truss", rigidTruss, false, 0xaeedb383002de5faull},
        {"ragdoll", ragdoll, false, 0x5bcf90e698191162ull},
        {"keyframed arm", keyframedArm, true, 0xb52b07e9e3182932ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs share one definition and differ only in the system made from it, so init must
        // not leave anything in the tables that changes a second run.
        Definition d = c.fixture(store);
        std::vector<Force> recorded;
        std::vector<uint64_t> first = run(d, c.animated, recorded);
        dirtyPools();
        std::vector<uint64_t> resumed = run(d, c.animated, recorded);
        // The two runs are compared tick by tick before the golden is looked at, which separates
        // leftover state from a difference between compilers.
        for (size_t t = 0; t < first.size(); ++t) {
            ASSERT_EQ(first[t], resumed[t]) << "tick " << t;
        }
        std::printf("%-16s per-tick hash chain 0x%016" PRIx64 "\n", c.name, chain(first));
        EXPECT_EQ(chain(first), c.golden);
    }
}

// No forces are applied here, so gravity and the ramp alone decide the path.
TEST_F(VerletDeterminism, TrussDroppedOnTheRampComesToRestOnIt) {
    System s = start(rigidTruss(store), false);
    std::vector<uint64_t> hashes;
    for (int tick = 0; tick < 1000; ++tick) {
        s->tick();
        hashes.push_back(stateHash(s));
    }
    for (int32_t i = 0; i < s->getNumParts(); ++i) {
        // A part may sit up to 64 units under the surface: over ground at 100, y must be at least
        // 36. Outside the ramp getAt gives 0.
        auto p = position(s, i);
        EXPECT_GE(p[1], ground->getAt(p[0]) - 64) << "part " << i;
    }
    std::printf("truss on ramp per-tick hash chain 0x%016" PRIx64 "\n", chain(hashes));
    EXPECT_EQ(chain(hashes), 0x4869f5952c242d9eull);
}

TEST_F(VerletDeterminism, TicksAfterTheFirstAllocateNothing) {
    {
        // A counter that saw nothing would let the real check pass for no reason, so one array and
        // one object are allocated first and must both show up.
        AllocationCounter counter;
        JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(4));
        JavaPtr<Point3D> p = jnew<Point3D>();
        ASSERT_GE(counter.count(), 2) << "the counter must see allocations";
    }
    struct Case {
        const char* name;
        Definition (*fixture)(TableStore&);
        bool animated;
    } cases[] = {
        {"rigid truss", rigidTruss, false},
        {"ragdoll", ragdoll, false},
        {"keyframed arm", keyframedArm, true},
    };
    for (const Case& c : cases) {
        System s = start(c.fixture(store), c.animated);
        JavaPtr<Point3D> f = jnew<Point3D>(10, 20, 0);
        // The first tick may allocate, so it runs before the counter starts. The force point is
        // also made beforehand and reused, to keep the test's own allocations out of the count.
        s->tick();
        AllocationCounter counter;
        for (int tick = 0; tick < 300; ++tick) {
            s->applyForce(tick % s->getNumParts(), f);
            s->tick();
        }
        EXPECT_EQ(counter.count(), 0) << c.name;
    }
}

}  // namespace
}  // namespace vx::test
