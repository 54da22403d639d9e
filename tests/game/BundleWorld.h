// The built bundle's tables, the statics the bike and its terrain need, and
// record stores in a temporary documents directory: the world in which a
// game object rides the bundle's own levels without a shell. A fixture
// derives from it, names its stores, and makes its game in its own SetUp
// after BundleWorld::SetUp.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "MathStatics.h"
#include "RecordStoreNames.h"
#include "TableStore.h"
#include "core/RM.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

class BundleWorld : public ::testing::Test {
  protected:
    // Stores are named "VX_" + name + 0..3, the directory "vx-" + name.
    explicit BundleWorld(std::string name) : worldName(std::move(name)) {}

    void SetUp() override {
        setUpMathStatics();
        setUpBikeStatics();
        ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
        vxtest::setUpFramework({});
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("vx-" + worldName + "-XXXXXX"));
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setAppPaths(root.c_str(), root.c_str());
        nameStores();
    }

    void TearDown() override {
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        ::setAppPaths(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Opens the record stores under this world's names (again after a
    // forgetRMS, as the next launch does).
    void nameStores() { testsupport::nameRecordStores("VX_" + worldName); }

    TableStore store;
    std::filesystem::path root;

  private:
    std::string worldName;
};

}  // namespace vx::test
