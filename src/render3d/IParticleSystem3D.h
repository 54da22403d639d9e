// render3d::IParticleSystem3D: how the renderer and the game see a particle
// system: a fixed pool of particles added in bursts, ticked once per game tick
// and enumerated for drawing. Positions and velocities are render units (FM).
// Game loop thread only.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "core/Point3D.h"
#include "java/lang/Smart.h"

namespace render3d {

class IParticleSystem3D : public virtual java::lang::Smart {
  public:
    using Vec = JavaPtr<core::Point3D>;
    using IntArray = JavaPtr<JArray<int32_t>>;

    VX_CLASS_ID("render3d.IParticleSystem3D")
    ~IParticleSystem3D() override = default;

    virtual int32_t getMaxParticles() = 0;
    // The sprite table the drawing reads.
    virtual IntArray getParticleDefinitions() = 0;
    virtual void reset() = 0;
    virtual void addParticle(int32_t type, const Vec& position) = 0;
    virtual void addParticle(int32_t type, int32_t x, int32_t y, int32_t z) = 0;
    virtual void addParticle(int32_t type, const Vec& position, const Vec& velocity) = 0;
    virtual void tick() = 0;
    virtual void resetEnumeration() = 0;
    // The next live particle's draw record (8 ints, reused), or null at the end.
    virtual IntArray vlptr_enumerate() = 0;
};

}  // namespace render3d
