// The particle pool is bit-exact: a seeded scenario of bursts of every type,
// trails, colour animation and changes of bullet time gives one hash of the
// pool and of every draw record, whatever the compiler or sanitizer.
#include <gtest/gtest.h>

#include "ParticleFixture.h"
#include "core/math/FM.h"
#include "render3d/ParticleSystem3D.h"

namespace {

using core::math::FM;
using particletest::TypeRow;
using render3d::ParticleSystem3D;

// An order-sensitive 64-bit hash: each byte is xored in before the multiply, so the same values in
// another order give another result. The arithmetic is unsigned, so overflow wraps the same way on
// every compiler.
struct DeterminismHash {
    uint64_t h = 1469598103934665603ull;
    void add(int32_t v) {
        // Bytes are taken by shifting, lowest first, so the host's byte order does not matter. The
        // cast to unsigned keeps negative values well defined: -3 is 0xFFFFFFFD and feeds FD, FF,
        // FF, FF.
        for (int32_t b = 0; b < 4; ++b) {
            h ^= (static_cast<uint32_t>(v) >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
};

class ParticleDeterminism : public particletest::ParticleTest {};

TEST_F(ParticleDeterminism, ASeededScenarioOfAThousandTicksHashesTheSame) {
    particletest::serveParticleTables({
        // 0 dust: three a burst, jittered upwards, damped, falling
        TypeRow()
            .set(3, -3)
            .set(2, 20 * 1024)
            .set(4, 512)
            .set(5, 2048)
            .set(21, 0)
            .set(22, 400)
            .set(24, 200)
            .set(16, 900)
            .set(17, 1000)
            .set(18, 100)
            .set(19, 300)
            .set(1, -6)
            .set(9, 0x00806040),
        // 1 spark with a trail of type 2 for its first half
        TypeRow()
            .set(2, 30 * 1024)
            .set(3, 2)
            .set(14, 2)
            .set(15, 15 * 1024)
            .set(21, 300)
            .set(22, 500)
            .set(23, -200)
            .set(24, 100)
            .set(18, 1000)
            .set(19, 2000)
            .set(1, -20)
            .set(6, int32_t(0xFFFFFF80))
            .set(7, int32_t(0xFFFFC040))
            .set(8, int32_t(0xFFFF8000))
            .set(9, int32_t(0x00FF0000))
            .set(12, 1)
            .set(20, 1),
        // 2 trail: short, animated colour
        TypeRow()
            .set(2, 4 * 1024)
            .set(10, particletest::ANIM)
            .set(11, 1024)
            .set(1, 0)
            .set(16, 1024)
            .set(17, 1024),
        // 3 smoke: long, slow, animated and blended
        TypeRow()
            .set(2, 60 * 1024)
            .set(3, 4)
            .set(10, particletest::ANIM)
            .set(11, 300)
            .set(4, 1024)
            .set(5, 4096)
            .set(9, int32_t(0x00202020))
            .set(21, 10)
            .set(22, 100)
            .set(24, 50)
            .set(18, 10)
            .set(19, 50)
            .set(16, 1000)
            .set(17, 1024)
            .set(0, 1),
    });
    // Replaces the seed 12345 set by the fixture's SetUp. The state checked at the end counts on
    // it being set before the first burst.
    FM::setRandomSeed(20261212);
    auto ps = particletest::makeParticles();
    DeterminismHash pool, draws;
    for (int32_t t = 0; t < 1000; ++t) {
        // Half speed for ticks 300 to 499, quarter speed for 600 to 649, full speed otherwise. The
        // factor is static, so it is set on every pass before the tick that uses it.
        ParticleSystem3D::setBulletFactor(t >= 300 && t < 500   ? 512
                                          : t >= 600 && t < 650 ? 256
                                                                : 1024);
        // The type cycles 0 to 3, one burst every fifth tick. At t = 15 the type is 3 and the
        // arguments are 1500, 555, -200, -4, 3, -1.
        if (t % 5 == 0) {
            const int32_t type = (t / 5) % 4;
            ps->addParticle(type, 100 * t, (t * 37) % 2000, -50 * (t % 11), t % 13 - 6, 3,
                            -(t % 7));
        }
        // 777 is no multiple of 5, so the pool gets no new burst until t = 780 and the ticks
        // between hash an emptied pool.
        if (t == 777) {
            ps->reset();
        }
        ps->tick();
        // Covers the whole array, free slots included, so whatever a dead particle leaves behind
        // is part of the pinned result too.
        for (int32_t i = 0; i < ps->particles->length; ++i) {
            pool.add((*ps->particles)[i]);
        }
        for (const auto& rec : particletest::drawRecords(*ps)) {
            for (int32_t v : rec) {
                draws.add(v);
            }
        }
        pool.add(ps->liveCount);
    }
    // Pool and draws are hashed apart: if only the second value differs, the pool's state still
    // agrees and the change is in what is enumerated.
    EXPECT_EQ(pool.h, 0x43433af8cca82c6ull) << std::hex << pool.h;
    EXPECT_EQ(draws.h, 0xb190114d58bda01bull) << std::hex << draws.h;
    // Catches a random number drawn more or less often, even where both hashes happen to stay
    // equal.
    EXPECT_EQ(FM::getRandomState(), 389434399) << FM::getRandomState();
}

}  // namespace
