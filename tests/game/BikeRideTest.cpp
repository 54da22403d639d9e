// The bike on the bundle's own tables and test terrain: state flags over a
// scripted ride, the per-tick state hash of a 2,000-tick ride (golden, the
// same in every preset and compiler, and untouched by frame-level calls or
// a changing slow-motion factor between ticks), and a tick that allocates
// nothing.
#include <cinttypes>
#include <cstdio>

#include "AllocationCounter.h"
#include "BikeScript.h"
#include "BikeTest.h"

namespace vx::test {
namespace {

using verletphysics3d::VerletSystem3d;

uint64_t chainHash(uint64_t h, uint64_t v) {
    return (h ^ v) * 1099511628211ull;
}

class BikeDeterminism : public Bike {
  protected:
    // The script's per-tick hashes chained; frameLevel makes the calls the
    // game makes each frame between ticks, with a varying blend factor.
    uint64_t ride(bool frameLevel) {
        JavaPtr<GameBike> b = makeBike();
        JavaPtr<core::Point3D> p = jnew<core::Point3D>();
        JavaPtr<core::Matrix33> m = jnew<core::Matrix33>();
        uint64_t h = 14695981039346656037ull;
        for (int32_t t = 0; t < BIKE_SCRIPT_TICKS; ++t) {
            if (frameLevel) {
                VerletSystem3d::setBulletTime(b->getBulletTime() * (t % 7) / 7);
                b->prepareRendering(GameBike::Renderer());
                b->setVisible(t % 3 != 0);
                b->getShadowCenterBike(p);
                b->getLook(p, m);
                b->getCameraTarget(p, p);
            }
            bikeScriptTick(*b, t, terrain);
            h = chainHash(h, bikeStateHash(*b));
        }
        VerletSystem3d::setBulletTime(1024);
        return h;
    }
};

TEST_F(BikeDeterminism, ScriptedRideGivesTheGoldenHashWhateverTheFrameDoes) {
    uint64_t plain = ride(false);
    std::printf("bike ride per-tick hash chain 0x%016" PRIx64 "\n", plain);
    EXPECT_EQ(plain, 0x70b71645627e90a2ull);
    EXPECT_EQ(ride(true), plain);
}

TEST_F(BikeDeterminism, TheBundlesDefinitionsPassThePhysicsCheck) {
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(VerletSystem3d::definitionFault(GameBike::DEFINITIONS, row), "") << "row " << row;
    }
}

TEST_F(BikeDeterminism, ATickAllocatesNothingAfterTheFirst) {
    JavaPtr<GameBike> b = makeBike();
    bikeScriptTick(*b, 0, terrain);
    bikeScriptTick(*b, 1, terrain);
    int64_t riding, crashed;
    {
        AllocationCounter counter;
        for (int32_t t = 2; t < 200; ++t) {
            bikeScriptTick(*b, t, terrain);
        }
        riding = counter.count();
    }
    b->doCrash();
    b->tick(terrain);
    {
        AllocationCounter counter;
        for (int32_t t = 0; t < 100; ++t) {
            b->tick(terrain);
        }
        crashed = counter.count();
    }
    EXPECT_EQ(riding, 0);
    EXPECT_EQ(crashed, 0);
}

// Every flag rises during the run, and queryStateTransition answers true
// exactly on the ticks where a bit of its mask went from clear to set.
TEST_F(Bike, StateFlagsRiseAndEachRiseIsReportedOnce) {
    // Animation 0 becomes trick 0's, so queuing it enters the trick state.
    store.putInts(GameBike::TRICKS, 7, {0, 0, 0, 0, 0, 10, 0});
    JavaPtr<GameBike> b = ridingBike(0);
    int32_t rose = 0;
    bool requested = false;
    for (int32_t t = 0; t < 260; ++t) {
        // In the air: a trick that touches down early is a botched landing.
        if (!requested && b->hasBigAir()) {
            b->handleAnimationInput(0);
            requested = true;
        }
        if (t == 30) {
            b->score += 100;
        }
        if (t >= 110 && t < 140) {
            b->handlePhysicsInputDigital(GameBike::KEY_BRAKE);
        }
        if (t == 200) {
            b->doCrash();
        }
        int32_t before = b->flags;
        b->tick(terrain);
        int32_t after = b->flags;
        for (int32_t bit = 1; bit <= GameBike::FLAG_AIRBORNE; bit <<= 1) {
            bool rise = (before & bit) == 0 && (after & bit) != 0;
            EXPECT_EQ(b->queryStateTransition(bit), rise) << "tick " << t << " bit " << bit;
            rose |= rise ? bit : 0;
        }
    }
    EXPECT_EQ(rose, 0x7ff);
}

}  // namespace
}  // namespace vx::test
