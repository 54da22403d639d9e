// Test and benchmark helpers of the bike: the bundle's own tables copied into
// a TableStore at their ids, a physics listener standing in for the game's
// terrain contact, and a per-tick state hash of a bike.
//
// BikeContactListener: for the bike (handle 0) and the crash copy (1), wheel
// parts (flag 8) are kept WHEEL_RADIUS above the terrain, rub along it by
// the contact friction of user-data slot 5 (the crash copy's by 1400), and
// report their contact (flag 1 rear: slot 3, flag 2 front: slot 4) and the
// unit ground tangent (slots 1 and 2); frame points (flag 4) and the rider's
// ragdoll points (flag 16) are pushed out of the terrain. Allocates nothing
// per call.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "TableStore.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "game/HeightMapInts.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "java/lang/Object.h"
#include "verletphysics3d/VerletSystem3d.h"
#include "verletphysics3d/VerletSystemListener3d.h"

namespace vx::test {

// The statics a bundle bike riding a height map needs (its physics, the
// height map's and the bike's), at full speed: bullet time 1024.
void setUpBikeStatics();

// The test terrain (TEST_TERRAIN, 1024 units a sample from x 0) as a height
// map, with a BikeContactListener on it as the physics listener; the caller
// clears the listener when done.
JavaPtr<game::HeightMapInts> testTerrainUnderContact();

// Loads the bundle in bundleDir once per process through core::RM and puts
// every int and short table of it into store at its own id (the loaded
// resources are then dropped). False when the bundle cannot be loaded.
bool copyBundleTables(TableStore& store, const char* bundleDir);

// The test terrain of the bundle (resource 399).
constexpr int32_t TEST_TERRAIN = 399;

class BikeContactListener : public java::lang::Object,
                            public virtual verletphysics3d::VerletSystemListener3d {
  public:
    using System = JavaPtr<verletphysics3d::VerletSystem3d>;
    using Ints = JavaPtr<JArray<int32_t>>;

    static constexpr int32_t WHEEL_FLAG = 8;
    static constexpr int32_t REAR_FLAG = 1;
    static constexpr int32_t FRONT_FLAG = 2;
    static constexpr int32_t FRAME_FLAG = 4;
    static constexpr int32_t RAGDOLL_FLAG = 16;
    static constexpr int32_t WHEEL_RADIUS = 5120;
    static constexpr int32_t CRASH_COPY_FRICTION = 1400;
    static constexpr int32_t BODY_FRICTION = 512;

    VX_CLASS_ID("test.BikeContactListener")
    BikeContactListener* VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& map);

    void preIntegrate(const System&) override {}
    void preSatisfy(const System& s) override;
    void onSatisfy(const System& s, const Ints& parts, const Ints& flags) override;
    void postSatisfy(const System&) override {}
    bool preDraw(const System&, int32_t, const JavaPtr<core::Point3D>&,
                 const JavaPtr<core::Matrix33>&) override {
        return false;
    }
    void onDeactivate(const System&) override {}

  private:
    // Pushes part i out of the terrain, lifted by lift; true on contact.
    bool touch(const System& s, int32_t* p, int32_t i, int32_t lift, int32_t friction);

    JavaPtr<game::IHeightMap> map;
    JavaPtr<core::Point> pos;
    JavaPtr<core::Point> prev;
    JavaPtr<core::Point> tangent;
    JavaPtr<core::Point3D> rub;
    Ints mask;
};

// FNV-1a over what a re-simulated ride depends on: the three systems' parts,
// forces, centres, orientations, activity, animation state and user data,
// and the bike's own step fields. Left out: what the game changes per frame
// (slow-motion rate, big-air ticks, trick-input window and count, floating
// score and multiplier, visibility).
uint64_t bikeStateHash(game3d::Bike& bike);

}  // namespace vx::test
