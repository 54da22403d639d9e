// Shared set-up of the bike tests: the statics, the bundle's own tables in a
// TableStore at their ids, the test terrain with the contact listener, and a
// bike placed on it.
#pragma once

#include <gtest/gtest.h>

#include "BikeFixtures.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "game/HeightMapInts.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

// Named after the class, so its tests read game.Bike.*.
class Bike : public ::testing::Test {
  protected:
    using GameBike = game3d::Bike;

    void SetUp() override {
        setUpMathStatics();
        setUpBikeStatics();
        ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
        terrain = testTerrainUnderContact();
    }
    void TearDown() override { verletphysics3d::VerletSystem3d::setListener(nullptr); }

    JavaPtr<GameBike> makeBike(int32_t bikeIndex = 0, int32_t characterIndex = 0) {
        return jnew<GameBike>(0, GameBike::Renderer(), 0, bikeIndex, characterIndex);
    }
    // A bike respawned at x on the test terrain, riding.
    JavaPtr<GameBike> ridingBike(int32_t x = 16384) {
        JavaPtr<GameBike> b = makeBike();
        b->respawnAt(x, terrain);
        return b;
    }
    // Cell of a table of the store (the bike reads its tables by number).
    int32_t& cell(int32_t table, int32_t row, int32_t column) {
        return (*store.getInts(table))[row * store.getWidth(table) + column];
    }

    TableStore store;
    JavaPtr<game::IHeightMap> terrain;
};

}  // namespace vx::test
