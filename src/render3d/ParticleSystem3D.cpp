/*
 * Runs a fixed pool of particle records: bursts are written into free or least-life slots, moved
 * once per tick and handed out one at a time as draw records. VELMinvokeconstructor must come
 * first, because it allocates the pool and settles which types may emit and how many particles
 * each burst makes. The addParticle overloads and the trails spawned in tick both end in emit,
 * which takes its slots from getNext. To draw, a caller uses resetEnumeration and then
 * vlptr_enumerate until it returns null. The bullet factor is shared by all systems and changes
 * both ageing and drawn positions.
 */
#include "render3d/ParticleSystem3D.h"

#include <algorithm>

#include "StaticHolder.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "platform/Log.h"

namespace render3d {

using core::RM;
using core::math::FM;

namespace {

struct ParticleStatics {
    // The pool is allocated with this size and later loops use it as their bound, so it must not
    // change once a system exists.
    int32_t maxParticles = 256;
    int32_t bulletFactor = FM::ONE;
};
StaticHolder<ParticleStatics> particleStatics;

// Creates the statics on first use, so the accessors need no earlier call to
// ParticleSystem3D_globalStaticCreate.
ParticleStatics& particleStaticsMade() {
    if (!particleStatics.exists()) {
        ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
    }
    return particleStatics.get();
}

// The pool's arithmetic is 32-bit and wraps: these keep C++ from calling a
// wrap undefined, and keep the results equal on every compiler.
int32_t particleWrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
int32_t particleMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t particleAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t particleSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void* ParticleSystem3D::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == IParticleSystem3D::getClassTypeID()) {
        return static_cast<IParticleSystem3D*>(this);
    }
    return java::lang::Object::castAsTypeID(id);
}

void ParticleSystem3D::ParticleSystem3D_globalStaticCreate() {
    particleStatics.create();
}

int32_t ParticleSystem3D::MAX_PARTICLES() {
    return particleStaticsMade().maxParticles;
}

int32_t ParticleSystem3D::sBulletFactor() {
    return particleStaticsMade().bulletFactor;
}

void ParticleSystem3D::setBulletFactor(int32_t factor) {
    particleStaticsMade().bulletFactor = factor;
}

ParticleSystem3D::ParticleSystem3D() : drawRecord(new JArray<int32_t>(DRAW_INTS)) {}

ParticleSystem3D* ParticleSystem3D::VELMinvokeconstructor(int32_t sprites, int32_t types) {
    particles = IntArray(new JArray<int32_t>(MAX_PARTICLES() * RECORD_INTS));
    spriteTable = RM::getInts(sprites);
    typeTable = RM::getInts(types);
    int32_t spriteRows = 0;
    if (spriteTable != nullptr && RM::getWidth(sprites) == SPRITE_INTS) {
        spriteRows = spriteTable->length / SPRITE_INTS;
    } else {
        platform::Log::write("ParticleSystem3D: sprite table %d is not %d wide: no type emits",
                             sprites, SPRITE_INTS);
    }
    if (typeTable != nullptr && RM::getWidth(types) == TYPE_INTS) {
        typeCount = typeTable->length / TYPE_INTS;
    } else {
        platform::Log::write("ParticleSystem3D: type table %d is not %d wide: no type emits", types,
                             TYPE_INTS);
    }
    animTables = JavaPtr<JArray<IntArray>>(new JArray<IntArray>(typeCount));
    animWidths = IntArray(new JArray<int32_t>(typeCount));
    animHeights = IntArray(new JArray<int32_t>(typeCount));
    usable = JavaPtr<JArray<signed char>>(new JArray<signed char>(typeCount));
    // The animation tables and their sizes must be loaded before the checkType loop below, which
    // reads them.
    for (int32_t i = 0; i < typeCount; ++i) {
        const int32_t anim = (*typeTable)[i * TYPE_INTS + T_ANIM_TABLE];
        if (anim >= 0) {
            (*animWidths)[i] = RM::getWidth(anim);
            (*animHeights)[i] = RM::getHeight(anim);
            (*animTables)[i] = RM::getInts(anim);
        }
    }
    burstSizes = IntArray(new JArray<int32_t>(typeCount));
    for (int32_t i = 0; i < typeCount; ++i) {
        (*usable)[i] = checkType(i, spriteRows) ? 1 : 0;
        (*burstSizes)[i] = burstSizeOf(i);
    }
    reset();
    return this;
}

// Everything the pool and the drawing later index without checking: the
// life divides the share of life left; the sprite row, the trail type and
// the animation table are indexes.
bool ParticleSystem3D::checkType(int32_t i, int32_t spriteRows) const {
    const int32_t* d = &(*typeTable)[i * TYPE_INTS];
    const char* why = nullptr;
    if (d[T_LIFE] <= 0) {
        why = "its life is not above 0";
    } else if (d[T_SPRITE] < 0 || d[T_SPRITE] >= spriteRows) {
        why = "its sprite row is outside the sprite table";
    } else if (d[T_TRAIL_TYPE] >= typeCount) {
        // A negative trail type means no trail and passes. The trail's own type may still be
        // refused, so tick asks isTypeUsable again.
        why = "its trail type is outside the type table";
    } else if (d[T_ANIM_TABLE] >= 0) {
        const int32_t w = (*animWidths)[i], h = (*animHeights)[i];
        const IntArray& table = (*animTables)[i];
        // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 and let an empty
        // table pass.
        if (w < 1 || h < 1 || table == nullptr || int64_t(table->length) < int64_t(w) * h) {
            why = "its colour-animation table is missing or empty";
        }
    }
    if (why != nullptr) {
        platform::Log::write("ParticleSystem3D: type %d emits nothing: %s", i, why);
        return false;
    }
    return true;
}

// |count| of type i, at most the pool: a larger burst would only replace the
// particles it has just made (the least life goes first), and a damaged
// table's count in the millions would stall the frame.
int32_t ParticleSystem3D::burstSizeOf(int32_t i) const {
    const int32_t count = (*typeTable)[i * TYPE_INTS + T_COUNT];
    // Widened before negating, since -2147483648 has no positive counterpart in 32 bits. A count
    // of -5 gives a burst of 5.
    const int64_t size = count < 0 ? -int64_t(count) : int64_t(count);
    if (size <= MAX_PARTICLES()) {
        return int32_t(size);
    }
    platform::Log::write("ParticleSystem3D: type %d: a burst of %d is cut to the pool of %d", i,
                         count, MAX_PARTICLES());
    return MAX_PARTICLES();
}

bool ParticleSystem3D::isTypeUsable(int32_t type) const {
    return type >= 0 && type < typeCount && (*usable)[type] != 0;
}

int32_t ParticleSystem3D::getMaxParticles() {
    return MAX_PARTICLES();
}

IParticleSystem3D::IntArray ParticleSystem3D::getParticleDefinitions() {
    return spriteTable;
}

// A negative life is what getNext takes as free, so the rest of each record can keep stale values.
// The cursors stay where they are.
void ParticleSystem3D::reset() {
    const int32_t n = particles->length / RECORD_INTS;
    for (int32_t i = 0; i < n; ++i) {
        (*particles)[i * RECORD_INTS + P_LIFE] = -1;
    }
}

void ParticleSystem3D::addParticle(int32_t type, const Vec& position) {
    addParticle(type, position, core::Point3D::ZERO());
}

void ParticleSystem3D::addParticle(int32_t type, const Vec& position, const Vec& velocity) {
    addParticle(type, position->x, position->y, position->z, velocity->x, velocity->y, velocity->z);
}

void ParticleSystem3D::addParticle(int32_t type, int32_t x, int32_t y, int32_t z) {
    addParticle(type, x, y, z, 0, 0, 0);
}

void ParticleSystem3D::resetEnumeration() {
    enumCursor = 0;
}

// Leaves nextCursor on the free slot it returns; emit then writes a positive life there, so the
// next call steps past it. With no free slot the cursor goes once round the ring and ends where it
// began. A life of exactly 0 is not free here, though tick and vlptr_enumerate skip it; it is
// simply the lowest life and is replaced first.
int32_t ParticleSystem3D::getNext() {
    const int32_t n = MAX_PARTICLES();
    int32_t best = -1;
    int32_t bestLife = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t life = (*particles)[nextCursor * RECORD_INTS + P_LIFE];
        if (life < 0) {
            return nextCursor;
        }
        if (best < 0 || life < bestLife) {
            best = nextCursor;
            bestLife = life;
        }
        nextCursor = nextCursor + 1 == n ? 0 : nextCursor + 1;
    }
    return best;
}

void ParticleSystem3D::addParticle(int32_t type, int32_t x, int32_t y, int32_t z, int32_t vx,
                                   int32_t vy, int32_t vz) {
    // A refused type passes 0 so that burstSizes is not read out of range; emit is still called,
    // as it logs a type outside the table.
    emit(type, isTypeUsable(type) ? (*burstSizes)[type] : 0, x, y, z, vx, vy, vz);
}

void ParticleSystem3D::emit(int32_t type, int32_t count, int32_t x, int32_t y, int32_t z,
                            int32_t vx, int32_t vy, int32_t vz) {
    if (!isTypeUsable(type)) {
        if (!loggedOutside && (type < 0 || type >= typeCount)) {
            platform::Log::write("ParticleSystem3D: type %d is outside the type table", type);
            loggedOutside = true;
        }
        return;
    }
    const int32_t* d = &(*typeTable)[type * TYPE_INTS];
    for (int32_t k = 0; k < count; ++k) {
        int32_t* p = &(*particles)[getNext() * RECORD_INTS];
        p[P_TYPE] = type;
        p[P_LIFE] = d[T_LIFE];
        p[P_START_SIZE] = d[T_START_SIZE];
        p[P_END_SIZE] = d[T_END_SIZE];
        // The number of random draws depends on the type: at least three (start colour, damping,
        // speed), two more with an animation and three more with a jittered direction. Reordering
        // or skipping one shifts the values that later users of the generator get.
        p[P_START_COLOR] = d[T_START_COLORS + FM::getRandom(0, 3)];
        p[P_END_COLOR] = d[T_END_COLOR];
        p[P_GRAVITY] = d[T_GRAVITY];
        p[P_TRAIL_TYPE] = d[T_TRAIL_TYPE];
        p[P_TRAIL_THRESHOLD] = d[T_TRAIL_THRESHOLD];
        if (d[T_ANIM_TABLE] < 0) {
            // Phase and row keep the slot's old values here; the -1 stops vlptr_enumerate from
            // reading them.
            p[P_ANIM_TYPE] = -1;
        } else {
            p[P_ANIM_TYPE] = type;
            p[P_ANIM_PHASE] = FM::getRandom(0, d[T_PHASE_RANGE]);
            p[P_ANIM_ROW] = FM::getRandom(0, (*animHeights)[type]);
        }
        p[P_DAMPING] = FM::getRandom(d[T_DAMPING_MIN], d[T_DAMPING_MIN + 1]);
        const int32_t speed = FM::getRandom(d[T_SPEED_MIN], d[T_SPEED_MIN + 1]);
        const int32_t at[3] = {x, y, z};
        const int32_t v[3] = {vx, vy, vz};
        for (int32_t c = 0; c < 3; ++c) {
            p[P_X + c] = at[c];
            // Velocity is stored only as the gap to the previous position: x 5000 with vx 100
            // gives a previous x of 4900.
            p[P_PREV_X + c] = particleSub(at[c], v[c]);
        }
        const int32_t* dir = &d[T_DIRECTION];
        if (dir[0] != 0 || dir[1] != 0 || dir[2] != 0) {
            int32_t launch[3] = {dir[0], dir[1], dir[2]};
            if (d[T_JITTER] != 0) {
                for (int32_t c = 0; c < 3; ++c) {
                    launch[c] = particleAdd(launch[c], FM::getRandom(-d[T_JITTER], d[T_JITTER]));
                }
            }
            for (int32_t c = 0; c < 3; ++c) {
                // Moving the previous position back adds to the velocity: speed 2048 with a launch
                // component of 512 adds 1024 on that axis.
                p[P_PREV_X + c] =
                    particleSub(p[P_PREV_X + c], particleMul(speed, launch[c]) >> FM::FIX);
            }
        }
    }
}

void ParticleSystem3D::tick() {
    const int32_t n = MAX_PARTICLES();
    const int32_t ageing = sBulletFactor();
    liveCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t* p = &(*particles)[i * RECORD_INTS];
        if (p[P_LIFE] <= 0) {
            continue;
        }
        // A life of 10240 lasts 10 ticks at the normal factor of 1024 and 20 ticks at 512. The
        // movement below is a full step whatever the factor.
        p[P_LIFE] = particleSub(p[P_LIFE], ageing);
        for (int32_t c = 0; c < 3; ++c) {
            int32_t v = particleSub(p[P_X + c], p[P_PREV_X + c]);
            if (p[P_DAMPING] != FM::ONE) {
                v = particleMul(p[P_DAMPING], v) >> FM::FIX;
            }
            p[P_PREV_X + c] = p[P_X + c];
            p[P_X + c] = particleAdd(p[P_X + c], v);
        }
        // Added after the previous position is saved, so gravity also becomes part of the next
        // tick's velocity and builds up.
        p[P_X + 1] = particleAdd(p[P_X + 1], p[P_GRAVITY]);
        ++liveCount;
    }
    // liveCount includes particles whose life ran out in this tick. A pool that was full gets no
    // trails, which would compete with living particles for slots.
    if (liveCount >= n) {
        return;
    }
    // The trails of one tick make at most a pool of particles: each new one
    // searches the ring, so unbounded bursts from every slot would cost the
    // pool's size cubed. Tables whose trails fit the pool are not affected.
    int32_t trailRoom = n;
    // Slots filled by emit during this pass are visited too when they lie further on, so a trail
    // particle can start its own trail in the same tick; trailRoom bounds the chain.
    for (int32_t i = 0; i < n && trailRoom > 0; ++i) {
        const int32_t* p = &(*particles)[i * RECORD_INTS];
        if (p[P_LIFE] > 0 && p[P_TRAIL_TYPE] >= 0 && p[P_LIFE] > p[P_TRAIL_THRESHOLD]) {
            // The record may be overwritten by the trail it spawns.
            const int32_t at[3] = {p[P_X], p[P_X + 1], p[P_X + 2]};
            // Taken after the move, so the trail inherits the damped velocity together with this
            // tick's gravity.
            const int32_t v[3] = {particleSub(p[P_X], p[P_PREV_X]),
                                  particleSub(p[P_X + 1], p[P_PREV_X + 1]),
                                  particleSub(p[P_X + 2], p[P_PREV_X + 2])};
            const int32_t trail = p[P_TRAIL_TYPE];
            if (!isTypeUsable(trail)) {
                continue;
            }
            const int32_t count = std::min((*burstSizes)[trail], trailRoom);
            trailRoom -= count;
            emit(trail, count, at[0], at[1], at[2], v[0], v[1], v[2]);
        }
    }
}

// Per channel (alpha unsigned, then red, green, blue):
// (end x e + start x r) >> FIX, premultiplied by alpha when the type asks.
int32_t ParticleSystem3D::blendedColor(const int32_t* p, const int32_t* d, int32_t r,
                                       int32_t e) const {
    const uint32_t c0 = static_cast<uint32_t>(p[P_START_COLOR]);
    const uint32_t c1 = static_cast<uint32_t>(p[P_END_COLOR]);
    int32_t ch[4];
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t shift = 24 - 8 * k;
        const int32_t a = int32_t((c0 >> shift) & 0xFF);
        const int32_t b = int32_t((c1 >> shift) & 0xFF);
        // With r and e both 512, a start of 200 and an end of 100 give 150.
        ch[k] = particleAdd(particleMul(b, e), particleMul(a, r)) >> FM::FIX;
    }
    if (d[T_PREMULTIPLY] != 0) {
        // Starts at 1 so that alpha itself is untouched. Alpha 128 turns a channel of 200 into
        // 100; the shift divides by 256, so 255 at full alpha becomes 254.
        for (int32_t k = 1; k < 4; ++k) {
            ch[k] = particleMul(ch[0], ch[k]) >> 8;
        }
    }
    return static_cast<int32_t>(
        (static_cast<uint32_t>(ch[0]) << 24) | ((static_cast<uint32_t>(ch[1]) & 0xFF) << 16) |
        ((static_cast<uint32_t>(ch[2]) & 0xFF) << 8) | (static_cast<uint32_t>(ch[3]) & 0xFF));
}

IParticleSystem3D::IntArray ParticleSystem3D::vlptr_enumerate() {
    const int32_t n = MAX_PARTICLES();
    while (enumCursor < n && (*particles)[enumCursor * RECORD_INTS + P_LIFE] <= 0) {
        ++enumCursor;
    }
    if (enumCursor >= n) {
        // The cursor stays at the end, so further calls return null until resetEnumeration.
        return nullptr;
    }
    const int32_t* p = &(*particles)[enumCursor * RECORD_INTS];
    const int32_t* d = &(*typeTable)[p[P_TYPE] * TYPE_INTS];
    const int32_t s = sBulletFactor();
    // The share of life left, FM::ONE at birth. Shifted in 64 bits: in 32 a
    // life of 2048 ticks or more wrapped.
    const int32_t r = particleWrap(
        (int64_t(particleAdd(particleSub(s, FM::ONE), p[P_LIFE])) << FM::FIX) / d[T_LIFE]);
    // For a life of 10240 after one tick at normal speed, r is 921 and e is 103.
    const int32_t e = particleSub(FM::ONE, r);
    int32_t color = p[P_START_COLOR];
    if (p[P_ANIM_TYPE] >= 0) {
        const int32_t w = (*animWidths)[p[P_ANIM_TYPE]];
        // With 8 columns, a masked sum of 512 gives column 4. The row was picked at birth, so a
        // particle keeps one row while its age moves it through the columns.
        const int32_t column =
            particleMul(w, particleAdd(e, p[P_ANIM_PHASE]) & FM::CEIL) >> FM::FIX;
        color =
            (*(*animTables)[p[P_ANIM_TYPE]])[particleAdd(particleMul(p[P_ANIM_ROW], w), column)];
    }
    // The blend replaces the animation colour, so an animation shows only on a particle whose
    // start and end colours are equal. Premultiplying also happens only in this branch.
    if (p[P_END_COLOR] != p[P_START_COLOR]) {
        color = blendedColor(p, d, r, e);
    }
    int32_t* out = &(*drawRecord)[0];
    for (int32_t c = 0; c < 3; ++c) {
        // At a factor of 1024 this is the current position; at 512, a previous 1000 and a current
        // 2000 give 1500.
        out[2 + c] = particleWrap(
            (int64_t(p[P_X + c]) * s + int64_t(p[P_PREV_X + c]) * (FM::ONE - s)) >> FM::FIX);
    }
    const int32_t base = (*spriteTable)[d[T_SPRITE] * SPRITE_INTS + S_BASE_SIZE];
    const int32_t size =
        particleAdd(particleMul(p[P_END_SIZE], e), particleMul(p[P_START_SIZE], r)) >> FM::FIX;
    out[0] = d[T_SPRITE];
    out[1] = particleMul(base, size) >> FM::FIX;
    out[5] = color;
    out[6] = 1;
    out[7] = d[T_BLEND];
    ++enumCursor;
    return drawRecord;
}

}  // namespace render3d
