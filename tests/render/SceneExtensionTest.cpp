// A physics body's render extension drawing through the base renderer and the
// recording back end: its scene lands hidden in the scene table, updateScene
// places and shows it, and the walk then draws its objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "TableStore.h"
#include "VerletFixtures.h"
#include "game/IHeightMap.h"
#include "verletphysics3d/VerletSystem3d.h"
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

namespace {

using verletphysics3d::VerletSystem3d;
using verletphysics3d::VerletSystemRenderExtension3d;

class SceneExtension : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        VerletSystem3d::VerletSystem3d_globalStaticCreate();
        game::IHeightMap::IHeightMap_globalStaticCreate();
        VerletSystem3d::setListener(nullptr);
        VerletSystem3d::setBulletTime(1024);
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        renderer = jnew<testsupport::RecordingBackEnd>();
        renderer->setViewport(0, 0, 480, 320);
    }

    // Three parts, each carrying one mesh (objects 100, 101, 102).
    JavaPtr<VerletSystemRenderExtension3d> body() {
        vx::test::Definition d = vx::test::threeMeshedParts(store);
        int32_t objects = store.addInts(1, {100, 101, 102});
        return jnew<VerletSystemRenderExtension3d>(0, renderer, 7, d.table, d.row, objects);
    }
    std::vector<std::string> walk() {
        renderer->begin(nullptr, 0);
        renderer->calls.clear();
        renderer->renderScenes();
        return renderer->calls;
    }

    vx::test::TableStore store;
    JavaPtr<testsupport::RecordingBackEnd> renderer;
};

TEST_F(SceneExtension, ABodysSceneIsDrawnOnceShownAndPlaced) {
    renderer->createScene(0, 0, 0);
    auto e = body();
    ASSERT_EQ(e->getScene(), 1);
    ASSERT_EQ(renderer->getNumScenes(), 2);
    auto scene = renderer->getSceneDesc(1);
    EXPECT_TRUE(scene->hidden);
    EXPECT_EQ(scene->type, 1);
    EXPECT_EQ(scene->param, 7);
    EXPECT_EQ(walk(), std::vector<std::string>{}) << "the scene starts hidden";

    e->setActive(true);
    e->updateScene(renderer, true);
    EXPECT_FALSE(scene->hidden);
    // Render units (physics >> 5), unturned; param 7 has the flush bit.
    EXPECT_EQ(walk(), (std::vector<std::string>{"draw 100 at 100 200 0", "draw 101 at 200 200 0",
                                                "draw 102 at 100 300 0", "flush"}));
}

}  // namespace
