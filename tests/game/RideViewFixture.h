// Shared set-up of the camera and effects tests: the bundle's tables in a
// TableStore, the test terrain, a game object whose player rides a bundle
// bike on it, and a renderer that logs what the effects set on scenes and
// lights (on top of the recording back end's camera and draw lines).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../framework/FakeLoopClock.h"
#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "RecordingGraphics.h"
#include "TableStore.h"
#include "game/HeightMapInts.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

// Logs object and light changes as text lines ("visible 5 0 1", "colour 5 0
// 0xff...", "object colour 8 ...", "light 329 0", "off 3").
class ViewProbeRenderer : public testsupport::RecordingBackEnd {
  public:
    using AbstractRenderer::setObjectColor;
    VX_CLASS_ID("test.ViewProbeRenderer")
    ViewProbeRenderer* VELMinvokeconstructor() {
        RecordingBackEnd::VELMinvokeconstructor();
        return this;
    }
    void setObjectVisibility(int32_t scene, int32_t slot, bool visible) override {
        events.push_back("visible " + std::to_string(scene) + " " + std::to_string(slot) + " " +
                         (visible ? "1" : "0"));
    }
    void setObjectColor(int32_t scene, int32_t slot, int32_t colour) override {
        events.push_back("colour " + std::to_string(scene) + " " + std::to_string(slot) + " " +
                         hex(colour));
    }
    void setObjectColor(int32_t object, int32_t colour) override {
        events.push_back("object colour " + std::to_string(object) + " " + hex(colour));
    }
    void setObjectTransform(int32_t scene, int32_t slot, const Mat& m, const Vec& p) override {
        events.push_back("transform " + std::to_string(scene) + " " + std::to_string(slot));
        lastOrientation = m != nullptr ? m->axisZ->x : 0;
        if (p != nullptr) {
            lastPosition = text(*p);
        }
    }
    void setObjectScale(int32_t scene, int32_t slot, const Vec& s) override {
        events.push_back("scale " + std::to_string(scene) + " " + std::to_string(slot) + " " +
                         text(*s));
    }
    int32_t setLight(int32_t table, int32_t row) override {
        events.push_back("light " + std::to_string(table) + " " + std::to_string(row));
        return row + 1;
    }
    void disableLight(int32_t light) override { events.push_back("off " + std::to_string(light)); }
    static std::string hex(int32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%08x", static_cast<unsigned>(v));
        return b;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    std::vector<std::string> events;
    std::string lastPosition;
    int32_t lastOrientation = 0;
};

class ViewGame : public game3d::Game3d {
  public:
    VX_CLASS(ViewGame, Game3d, "vaultrix.test.ViewGame")
    ViewGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    void checkHints(const BikeRef&) override { ++hintChecks; }
    void updateSound() override {}
    int32_t hintChecks = 0;
};

class RideViewFixture : public ::testing::Test {
  protected:
    using GameBike = game3d::Bike;
    using Game3d = game3d::Game3d;

    void SetUp() override {
        vxtest::setUpFramework();
        setUpBikeStatics();
        ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
        terrain = jnew<game::HeightMapInts>(true);
        terrain->setHeight(TEST_TERRAIN, 1024, 0, 0);
        game = jnew<ViewGame>();
        // The game object takes the physics listener; the tests' terrain
        // contact stands in for the ride's.
        verletphysics3d::VerletSystem3d::setListener(jnew<BikeContactListener>(terrain));
        probe = jnew<ViewProbeRenderer>();
        game->renderer = probe;
        game->heightMap = terrain;
        graphics = jnew<RecordingGraphics>();
        bike = jnew<GameBike>(0, GameBike::Renderer(), 0, 0, 0);
        bike->respawnAt(START_X, terrain);
        game->player = bike;
        (*game->bikes)[0] = bike;
        game->state = Game3d::STATE_RIDE;
    }
    void TearDown() override { verletphysics3d::VerletSystem3d::setListener(nullptr); }

    // Replaces the camera table by the given rows of ten ints.
    void cameraRows(const std::vector<int32_t>& cells) {
        store.putInts(Game3d::CAMERA_TABLE, 10, cells);
    }
    JavaPtr<core::Point3D> point(int32_t x, int32_t y, int32_t z) {
        return jnew<core::Point3D>(x, y, z);
    }
    // The ground under world x, in world units.
    int32_t groundAt(int32_t worldX) { return terrain->getAt(worldX * 32) / 32; }

    static constexpr int32_t START_X = 16384;

    FakeLoopClock clock{1'000'000};
    TableStore store;
    JavaPtr<game::IHeightMap> terrain;
    JavaPtr<ViewGame> game;
    JavaPtr<ViewProbeRenderer> probe;
    JavaPtr<RecordingGraphics> graphics;
    JavaPtr<GameBike> bike;
};

}  // namespace vx::test
