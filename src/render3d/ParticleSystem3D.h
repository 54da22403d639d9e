// render3d::ParticleSystem3D: a fixed pool of 256 particles, 19 ints each,
// driven by a particle-type table (25 ints a type: sprite, gravity, life,
// burst size, sizes, colours, colour animation, trail, damping, speed, blend,
// launch direction) and a sprite table (6 ints a sprite; column 3 the base
// size). Particles move by Verlet integration in FM fixed point (10 fraction
// bits): position and previous position, velocity their difference. Every
// particle ages by the global bullet factor per tick (FM::ONE = normal
// speed) and is drawn between its previous and current position by the same
// factor. Bursts draw their random values from FM::getRandom, in a fixed
// order (the camera shares the generator, so the count per particle matters).
// Types are checked once at construction: a type whose life is not above 0,
// whose rows lie outside their tables or whose colour-animation table is
// empty emits nothing; a burst larger than the pool is cut to the pool (the
// trails of one tick, together, too), so no table can stall a frame. Nothing
// is allocated after construction; the draw record returned by
// vlptr_enumerate is reused. Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "render3d/IParticleSystem3D.h"

namespace render3d {

class ParticleSystem3D : public java::lang::Object, public virtual IParticleSystem3D {
  public:
    VX_CLASS_ID("render3d.ParticleSystem3D")
    void* castAsTypeID(int32_t id) override;

    // Ints of a particle record, a type row, a sprite row, the draw record.
    static constexpr int32_t RECORD_INTS = 19;
    static constexpr int32_t TYPE_INTS = 25;
    static constexpr int32_t SPRITE_INTS = 6;
    static constexpr int32_t DRAW_INTS = 8;
    // Particle record fields.
    static constexpr int32_t P_X = 0;
    static constexpr int32_t P_PREV_X = 3;
    static constexpr int32_t P_START_COLOR = 6;
    static constexpr int32_t P_END_COLOR = 7;
    static constexpr int32_t P_TYPE = 8;
    static constexpr int32_t P_DAMPING = 9;
    static constexpr int32_t P_LIFE = 10;
    static constexpr int32_t P_START_SIZE = 11;
    static constexpr int32_t P_END_SIZE = 12;
    static constexpr int32_t P_GRAVITY = 13;
    static constexpr int32_t P_TRAIL_TYPE = 14;
    static constexpr int32_t P_TRAIL_THRESHOLD = 15;
    static constexpr int32_t P_ANIM_TYPE = 16;
    static constexpr int32_t P_ANIM_PHASE = 17;
    static constexpr int32_t P_ANIM_ROW = 18;
    // Type table columns.
    static constexpr int32_t T_SPRITE = 0;
    static constexpr int32_t T_GRAVITY = 1;
    static constexpr int32_t T_LIFE = 2;
    static constexpr int32_t T_COUNT = 3;
    static constexpr int32_t T_START_SIZE = 4;
    static constexpr int32_t T_END_SIZE = 5;
    static constexpr int32_t T_START_COLORS = 6;  // three
    static constexpr int32_t T_END_COLOR = 9;
    static constexpr int32_t T_ANIM_TABLE = 10;
    static constexpr int32_t T_PHASE_RANGE = 11;
    static constexpr int32_t T_PREMULTIPLY = 12;
    static constexpr int32_t T_TRAIL_TYPE = 14;
    static constexpr int32_t T_TRAIL_THRESHOLD = 15;
    static constexpr int32_t T_DAMPING_MIN = 16;
    static constexpr int32_t T_SPEED_MIN = 18;
    static constexpr int32_t T_BLEND = 20;
    static constexpr int32_t T_DIRECTION = 21;  // three
    static constexpr int32_t T_JITTER = 24;
    // Sprite table column of the base size.
    static constexpr int32_t S_BASE_SIZE = 3;

    // Makes the draw record only.
    ParticleSystem3D();
    ~ParticleSystem3D() override = default;
    // Reads the sprite table, the type table and each type's colour-animation
    // table (resource ids), checks every type, and frees every slot.
    ParticleSystem3D* VELMinvokeconstructor(int32_t spriteTable, int32_t typeTable);

    // MAX_PARTICLES 256; the bullet factor starts at FM::ONE.
    static void ParticleSystem3D_globalStaticCreate();
    static int32_t MAX_PARTICLES();
    static int32_t sBulletFactor();
    // factor: FM, the life taken from every particle per tick.
    static void setBulletFactor(int32_t factor);

    // ---- IParticleSystem3D ------------------------------------------------
    int32_t getMaxParticles() override;
    void reset() override;
    void addParticle(int32_t type, const Vec& position) override;
    void addParticle(int32_t type, const Vec& position, const Vec& velocity) override;
    void addParticle(int32_t type, int32_t x, int32_t y, int32_t z) override;
    void tick() override;
    void resetEnumeration() override;
    IntArray vlptr_enumerate() override;
    IntArray getParticleDefinitions() override;

    // ---- own operations, in slot order --------------------------------------
    // A burst of |count| particles of type at (x, y, z) moving by (vx, vy, vz)
    // per tick, all FM. A refused type or one outside the table emits nothing.
    virtual void addParticle(int32_t type, int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy,
                             int32_t vz);
    // The slot for a new particle: the first free one along the ring from
    // nextCursor, else the one with the least life (the first met on a tie).
    virtual int32_t getNext();

    // Whether type emits (inside the table and passed the checks).
    bool isTypeUsable(int32_t type) const;
    int32_t getTypeCount() const { return typeCount; }

    // ---- fields, in order ----------------------------------------------------
    int32_t liveCount = 0;
    IntArray particles;
    IntArray spriteTable;
    IntArray typeTable;
    JavaPtr<JArray<IntArray>> animTables;
    IntArray animWidths;
    IntArray animHeights;
    IntArray drawRecord;
    int32_t enumCursor = 0;
    int32_t nextCursor = 0;

  private:
    // Checks type row i once; logs why it is refused.
    bool checkType(int32_t i, int32_t spriteRows) const;
    // The particles of one burst of type i: |count|, cut to the pool (logged).
    int32_t burstSizeOf(int32_t i) const;
    // A burst of count particles of type (refused types emit nothing).
    void emit(int32_t type, int32_t count, int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy,
              int32_t vz);
    int32_t blendedColor(const int32_t* p, const int32_t* d, int32_t r, int32_t e) const;

    int32_t typeCount = 0;
    // Per type: 1 when it may emit.
    JavaPtr<JArray<signed char>> usable;
    // Per type: the particles of one burst.
    IntArray burstSizes;
    bool loggedOutside = false;
};

}  // namespace render3d
