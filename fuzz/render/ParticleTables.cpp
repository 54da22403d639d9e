// Fuzz target: a particle system built from any sprite, type and
// colour-animation tables, then bursts of every type, ticks under changing
// bullet time and enumeration. Input: three bytes of table shapes (sprite
// table width 5 to 7 and rows, type rows), then big-endian ints filling the
// sprite table, the type table and a colour-animation table (its width and
// height from two more ints); a type's column 10 names that table when not
// negative. Whatever the tables, nothing reads outside them (the sanitizers
// watch) and every draw record names a sprite row inside the sprite table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "JArray.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "render3d/ParticleSystem3D.h"

namespace {

using core::RM;
using render3d::ParticleSystem3D;

struct ParticleFuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int32_t next() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            v = v << 8 | (at < size ? data[at] : 0);
            ++at;
        }
        return int32_t(v);
    }
    int32_t byte() { return at < size ? data[at++] : 0; }
};

int particleFuzzTable(ParticleFuzzInput& in, int32_t width, int32_t height) {
    JavaPtr<JArray<int32_t>> cells(new JArray<int32_t>(width * height));
    for (int32_t i = 0; i < width * height; ++i) {
        (*cells)[i] = in.next();
    }
    return RM::addResource(cells, RM::TYPE_INTS, width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        RM::RM_globalStaticCreate();
        RM::initialize();
        core::math::FM::FM_globalStaticCreate();
        ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
        return true;
    }();
    (void)ready;
    RM::dropAll();
    RM::initialize();
    ParticleFuzzInput in{data, size};
    const int32_t spriteWidth = 5 + in.byte() % 3;
    const int32_t spriteRows = in.byte() % 4;
    const int32_t typeRows = 1 + in.byte() % 4;
    const int32_t animWidth = in.byte() % 4;
    const int32_t animHeight = in.byte() % 4;
    const int sprites = particleFuzzTable(in, spriteWidth, spriteRows);
    const int anim = particleFuzzTable(in, animWidth, animHeight);
    JavaPtr<JArray<int32_t>> typeCells(new JArray<int32_t>(25 * typeRows));
    for (int32_t i = 0; i < 25 * typeRows; ++i) {
        int32_t v = in.next();
        if (i % 25 == ParticleSystem3D::T_ANIM_TABLE && v >= 0) {
            v = anim;
        }
        (*typeCells)[i] = v;
    }
    const int types = RM::addResource(typeCells, RM::TYPE_INTS, 25, typeRows);
    if (sprites < 0 || anim < 0 || types < 0) {
        return 0;
    }
    core::math::FM::setRandomSeed(in.next());
    auto ps = jnew<ParticleSystem3D>(sprites, types);
    const int32_t spriteCells = spriteWidth * spriteRows;
    for (int32_t step = 0; step < 40; ++step) {
        ps->addParticle(step % (typeRows + 1) - (step % 7 == 0 ? 1 : 0), in.next(), in.next(),
                        in.next(), in.next() % 4096, in.next() % 4096, in.next() % 4096);
        ParticleSystem3D::setBulletFactor(step % 3 == 0 ? 512 : 1024);
        ps->tick();
        ps->resetEnumeration();
        while (auto record = ps->vlptr_enumerate()) {
            if ((*record)[0] < 0 || (*record)[0] * 6 + 5 >= spriteCells) {
                std::abort();
            }
        }
    }
    ParticleSystem3D::setBulletFactor(1024);
    return 0;
}
