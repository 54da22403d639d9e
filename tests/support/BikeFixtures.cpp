/*
 * Lets a bike ride be simulated without the game around it and boiled down to one number for
 * comparison. Bundle tables are read once through core::RM, kept as plain vectors and copied into
 * whichever TableStore a caller passes. During a physics step the listener clears the bike's
 * contact slots in preSatisfy, then onSatisfy pushes parts out of the height map and writes
 * contact and tangent back into the bike's user data. The hash then folds the three physics
 * systems and the bike's own fields, in a fixed order, into 64 bits.
 */
#include "BikeFixtures.h"

#include <map>
#include <mutex>
#include <vector>

#include "MemoryBundle.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "java/io/AppPaths.h"

namespace vx::test {

using verletphysics3d::VerletSystem3d;

namespace {

// A copy of one resource table that outlives core::RM's own. Only one of the two vectors is
// filled, and isShorts tells which.
struct Snapshot {
    int32_t width = 0;
    std::vector<int32_t> ints;
    std::vector<short> shorts;
    bool isShorts = false;
};

// Works on process-wide state: it empties the memory bundle, drops the loaded resources and leaves
// both application paths null. A caller that needs its own paths or bundle must set them after
// this has run.
bool loadSnapshot(const char* bundleDir, std::map<int32_t, Snapshot>& out) {
    testsupport::MemoryBundle::install({});
    setAppPaths(bundleDir, nullptr);
    core::RM::dropAll();
    // Each call does one step of loading and returns true while more remains. The cap of 10000
    // ends a load that never finishes, and isLoaded then decides whether the tables are taken.
    for (int calls = 0; calls < 10000 && core::RM::load(); ++calls) {
    }
    bool loaded = core::RM::isLoaded();
    for (int32_t id = 0; loaded && id < core::RM::MAX_RESOURCES; ++id) {
        int type = core::RM::getType(id);
        if (type != core::RM::TYPE_INTS && type != core::RM::TYPE_SHORTS) {
            continue;
        }
        Snapshot s;
        s.width = core::RM::getWidth(id);
        s.isShorts = type == core::RM::TYPE_SHORTS;
        if (s.isShorts) {
            JavaPtr<JArray<short>> a = core::RM::getShorts(id);
            // The elements are copied out, so the snapshot does not depend on the arrays once
            // dropAll runs below.
            s.shorts.assign(a->data, a->data + a->length);
        } else {
            JavaPtr<JArray<int>> a = core::RM::getInts(id);
            s.ints.assign(a->data, a->data + a->length);
        }
        out[id] = s;
    }
    core::RM::dropAll();
    setAppPaths(nullptr, nullptr);
    testsupport::MemoryBundle::install({});
    return loaded;
}

}  // namespace

void setUpBikeStatics() {
    VerletSystem3d::VerletSystem3d_globalStaticCreate();
    game::IHeightMap::IHeightMap_globalStaticCreate();
    game3d::Bike::Bike_globalStaticCreate();
    VerletSystem3d::setBulletTime(1024);
}

// The listener and the caller share one height map object, so a later change to the returned
// terrain also changes what the wheels touch.
JavaPtr<game::HeightMapInts> testTerrainUnderContact() {
    auto terrain = jnew<game::HeightMapInts>(true);
    terrain->setHeight(TEST_TERRAIN, 1024, 0, 0);
    VerletSystem3d::setListener(jnew<BikeContactListener>(terrain));
    return terrain;
}

// Only the first call reads a directory; later calls get the same tables and the same result
// whatever bundleDir they pass. After a failed load the map is empty, so nothing is put into the
// store.
bool copyBundleTables(TableStore& store, const char* bundleDir) {
    static std::map<int32_t, Snapshot> tables;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [&] { loaded = loadSnapshot(bundleDir, tables); });
    for (const auto& [id, s] : tables) {
        if (s.isShorts) {
            store.putShorts(id, s.width, s.shorts);
        } else {
            store.putInts(id, s.width, s.ints);
        }
    }
    return loaded;
}

BikeContactListener* BikeContactListener::VELMinvokeconstructor(
    const JavaPtr<game::IHeightMap>& m) {
    map = m;
    // Scratch objects, made once and overwritten by each touch, so their values hold only until
    // the next part is handled.
    pos = jnew<core::Point>();
    prev = jnew<core::Point>();
    tangent = jnew<core::Point>();
    rub = jnew<core::Point3D>();
    mask = Ints(new JArray<int32_t>(3));
    return this;
}

// onSatisfy only ever sets these slots to 1, so without this reset a wheel that has left the
// ground would still count as touching.
void BikeContactListener::preSatisfy(const System& s) {
    Ints data = s->getUserData();
    if (s->getHandle() == game3d::Bike::HANDLE_BIKE && data != nullptr) {
        (*data)[game3d::Bike::UD_REAR_CONTACT] = 0;
        (*data)[game3d::Bike::UD_FRONT_CONTACT] = 0;
    }
}

// p points at the part's current x and y, with the previous x and y at p[3] and p[4]; z is left
// alone. Both points are lowered by lift before projecting and the result is raised by it again,
// so the terrain is tested against the part's underside. A negative result from project means
// contact.
bool BikeContactListener::touch(const System& s, int32_t* p, int32_t i, int32_t lift,
                                int32_t friction) {
    pos->set(p[0], p[1] - lift);
    prev->set(p[3], p[4] - lift);
    if (map->project(pos, prev, nullptr, core::math::FM::ONE, mask) >= 0) {
        return false;
    }
    p[0] = pos->x;
    p[1] = pos->y + lift;
    if (friction > 0) {
        rub->set(friction, friction, 0);
        s->applyFriction(i, rub);
    }
    return true;
}

void BikeContactListener::onSatisfy(const System& s, const Ints& parts, const Ints& flags) {
    int32_t handle = s->getHandle();
    Ints data = s->getUserData();
    for (int32_t i = 0; i < s->getNumParts(); ++i) {
        int32_t f = (*flags)[i];
        // Points into the live array, so what touch writes moves the part itself.
        int32_t* p = parts->data + VerletSystem3d::PART_STRIDE * i;
        if ((f & WHEEL_FLAG) != 0 && handle != game3d::Bike::HANDLE_RIDER) {
            int32_t friction = handle == game3d::Bike::HANDLE_BIKE && data != nullptr
                                   ? (*data)[game3d::Bike::UD_FRICTION]
                                   : CRASH_COPY_FRICTION;
            // touch stands first so that the crash copy's wheels are pushed out too; only the bike
            // with user data goes on to report the contact.
            if (!touch(s, p, i, 0, friction) || handle != game3d::Bike::HANDLE_BIKE ||
                data == nullptr) {
                continue;
            }
            // A wheel without the rear flag counts as front: flags 9 (8 + 1) set the rear slot,
            // flags 10 (8 + 2) the front one.
            int32_t slot = (f & REAR_FLAG) != 0 ? game3d::Bike::UD_REAR_CONTACT
                                                : game3d::Bike::UD_FRONT_CONTACT;
            (*data)[slot] = 1;
            tangent->set(core::math::FM::ONE, 0);
            // Both wheels write the same two tangent slots, so when both touch, the one later in
            // part order decides.
            map->getTangentAt(p[0], tangent);
            (*data)[game3d::Bike::UD_TANGENT_X] = tangent->x;
            (*data)[game3d::Bike::UD_TANGENT_Y] = tangent->y;
        } else if ((f & (FRAME_FLAG | RAGDOLL_FLAG)) != 0) {
            touch(s, p, i, 0, BODY_FRICTION);
        }
    }
}

namespace {

// The hash depends on order, so moving an add call changes the result even for equal state.
struct BikeFnv {
    uint64_t value = 14695981039346656037ull;
    void add(int64_t v) {
        // Values go in as eight bytes, lowest first, after widening to 64 bits, so a field hashes
        // the same whatever its integer width or the machine's byte order.
        for (int k = 0; k < 8; ++k) {
            value = (value ^ static_cast<uint8_t>(v >> (8 * k))) * 1099511628211ull;
        }
    }
    void add(const core::Point3D& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    void add(const JavaPtr<JArray<int32_t>>& a) {
        // A null array adds -1, while an empty one adds nothing.
        if (a == nullptr) {
            add(-1);
            return;
        }
        for (int32_t i = 0; i < a->length; ++i) {
            add((*a)[i]);
        }
    }
    void add(const JavaPtr<core::Matrix33>& m) {
        add(*m->axisX);
        add(*m->axisY);
        add(*m->axisZ);
    }
};

void addSystem(BikeFnv& h, VerletSystem3d& s) {
    h.add(s.parts);
    h.add(s.forces);
    h.add(*s.center);
    h.add(*s.prevCenter);
    h.add(s.orientation);
    h.add(s.prevOrientation);
    h.add(s.active);
    h.add(s.restingEnabled);
    h.add(s.restCounter);
    h.add(s.animation);
    h.add(s.animationTime);
    h.add(s.quaternions);
    // The origin is optional; its orientation is hashed only along with it.
    if (s.animationOrigin != nullptr) {
        h.add(*s.animationOrigin);
        h.add(s.animationOriginOrientation);
    }
    h.add(s.userData);
}

}  // namespace

uint64_t bikeStateHash(game3d::Bike& b) {
    BikeFnv h;
    addSystem(h, *b.bike);
    addSystem(h, *b.crashCopy);
    addSystem(h, *b.rider);
    // Widening to int64_t lets fields of different types share one loop. A new bike field that
    // influences later ticks belongs here, or two rides could differ in it and still hash alike.
    const int64_t fields[] = {b.input,
                              b.recordedInput,
                              b.flags,
                              b.prevFlags,
                              b.tickCounter,
                              b.trickInputTick,
                              b.recordTick,
                              b.crashTick,
                              b.throttle,
                              b.lean,
                              b.leanKeyHeld,
                              b.wheeliePull,
                              b.state,
                              b.bigAir,
                              b.queueHead,
                              b.queueTail,
                              b.dustCountdown,
                              b.flipOctants,
                              b.flipTracking,
                              b.speedBoost,
                              b.rideTime,
                              b.pendingScore,
                              b.lastSettledScore,
                              b.wheeliePoints,
                              b.pendingFlips,
                              b.wheelieStartX,
                              b.wheelieDistance,
                              b.jumpStartX,
                              b.jumpStartY,
                              b.jumpDistance,
                              b.jumpHeight,
                              b.longestWheelie,
                              b.farthestJump,
                              b.highestJump,
                              b.score,
                              b.prevScore,
                              b.multiplier,
                              b.activeTrick,
                              b.playedAnimation,
                              b.playedAnimationFlags,
                              b.finishLineCrossed,
                              b.unlockedTricks};
    for (int64_t v : fields) {
        h.add(v);
    }
    h.add(*b.crashPosition);
    h.add(*b.dustPosition);
    h.add(b.animationQueue);
    h.add(b.trickUses);
    return h.value;
}

}  // namespace vx::test
