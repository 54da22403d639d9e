// The scene table and the frame walk through the recording back end: walk
// order, repeated walks in one frame, the particle scene, placement and
// animation tables, backgrounds, visibility and render states, picking, the
// culling test, and calls outside the table or on empty slots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "render3d/AbstractTriangleBuffer.h"

namespace scenetest {
namespace {

using render3d::AbstractRenderer;
using render3d::AbstractTriangleBuffer;
using render3d::SceneObject;
using Calls = std::vector<std::string>;

class SceneWalk : public SceneTest {};

TEST_F(SceneWalk, DrawsScenesInIdOrderOncePerFrameAndFlushesOnEveryWalk) {
    // The arguments are slot count, type and param. Param 1 asks for a flush after the scene,
    // which is why this scene and the scene graph below add one while the placed scene, with param
    // 0, does not.
    int32_t own = renderer->createScene(2, 0, 1);
    renderer->setObject(own, 0, 1);
    renderer->setObject(own, 1, 2);
    renderer->setObjectTransform(own, 1, nullptr, point(5, 6, 7));
    renderer->addParticleSystem(jnew<CountingParticles>());
    // Hiding the particle scene does not stop its particles: the expected walk still has them, at
    // the place its id gives them. The ordinary scene hidden below loses both its draw and its
    // flush.
    renderer->setSceneVisibility(renderer->particleScene, false);
    int32_t placed = renderer->addDynamicScene(PLACED, 1, 0);
    int32_t hidden = renderer->createScene(1, 0, 1);
    renderer->setObject(hidden, 0, 8);
    renderer->setSceneVisibility(hidden, false);
    renderer->createScene(1, 2, 1);  // a scene graph draws nothing, but flushes
    EXPECT_EQ(renderer->particleScene, 1);
    EXPECT_EQ(placed, 2);

    const Calls full = {"draw 1 at 0 0 0",
                        "draw 2 at 5 6 7",
                        "flush",
                        "particles",
                        "draw 3 at 1024 2048 3072 x 0 1024 0",
                        "draw 4 at 0 0 5120",
                        "flush"};
    EXPECT_EQ(walk(), full);
    // Without a new begin the frame counter stands still, so scenes already drawn in this frame
    // are skipped. Flushes and particles do not depend on that and come again.
    renderer->calls.clear();
    renderer->renderScenes();
    EXPECT_EQ(renderer->calls, (Calls{"flush", "particles", "flush"}))
        << "a second walk in the same frame draws no scene again";
    EXPECT_EQ(walk(), full) << "the next frame draws everything again";
}

TEST_F(SceneWalk, ParticleSceneWithoutASystemDrawsNothing) {
    renderer->addParticleSystem(nullptr);
    EXPECT_FALSE(renderer->isParticleScene(renderer->particleScene));
    EXPECT_EQ(walk(), Calls{});
}

TEST_F(SceneWalk, ScenesWithoutDrawableContentDrawNothing) {
    // Param is 0 in these scenes because the flush bit would record a flush even for a scene that
    // draws nothing, and the list would no longer be empty.
    renderer->createScene(3, 2, 0);  // scene graph
    renderer->createScene(2, 3, 0);  // triangle-buffer type without buffers
    renderer->addTriangleBufferScene(nullptr);
    renderer->addDynamicScene(-1, 0, 0);  // no placement table
    EXPECT_EQ(walk(), Calls{});
}

TEST_F(SceneWalk, TriangleBufferScenesDrawTheEnabledBuffers) {
    AbstractRenderer::TriangleBuffers buffers(new JArray<JavaPtr<AbstractTriangleBuffer>>(3));
    for (int32_t i = 0; i < 3; ++i) {
        (*buffers)[i] = jnew<AbstractTriangleBuffer>();
        (*buffers)[i]->enabled = i != 1;
    }
    // The hint set without a scene id belongs to the renderer; the scene added afterwards still
    // starts with a lod of 0.
    renderer->setLODHint(5);
    int32_t s = renderer->addTriangleBufferScene(buffers);
    EXPECT_EQ(renderer->getSceneDesc(s)->lod, 0) << "the hint is not copied";
    EXPECT_EQ(walk(), (Calls{"triangles", "triangles"}));
}

TEST_F(SceneWalk, StaticScenesAreReachedByCountingAndTypeZeroHasNoRotation) {
    // An empty scene takes id 0 first, so the static scene must be number 1. That id is known only
    // by counting, as the result of addStaticScene is not used.
    renderer->createScene(0, 0, 0);
    renderer->addStaticScene(PLACED, 0, 0);
    renderer->setObjectVisibility(1, 1, false);
    EXPECT_EQ(renderer->getNumScenes(), 2);
    EXPECT_EQ(walk(), Calls{"draw 3 at 1024 2048 3072"})
        << "only the named object is hidden, and a type-0 scene reads no rotation";
}

TEST_F(SceneWalk, AnimatedObjectsAdvanceWithTheFrameCounter) {
    // Each matching animation row is kept without its leading id, so index 2 is the step: 3 from
    // the first row for object 12, where the second row would give 9.
    int32_t s = renderer->addAnimatedScene(ANIMATED, ANIMATIONS, 0, 0);
    auto scene = renderer->getSceneDesc(s);
    ASSERT_NE((*scene->objects)[0]->animation, nullptr);
    EXPECT_EQ((*(*scene->objects)[0]->animation)[2], 3) << "the first row of the object wins";
    EXPECT_EQ((*scene->objects)[1]->animation, nullptr) << "object 7 has no row";
    std::vector<std::string> drawn;
    // begin advances the counter before anything is drawn, so the first walk sees frame 1 and 12
    // shows only twice. Frames 3 to 5 give 13, frame 6 wraps to 10 and frame 9 reaches 11.
    for (int32_t frame = 1; frame <= 10; ++frame) {
        Calls calls = walk();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1], "draw 7 at 0 0 0");
        drawn.push_back(calls[0].substr(5, 2));
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"12", "12", "13", "13", "13", "10", "10", "10", "11",
                                               "11"}));
}

TEST_F(SceneWalk, RenderStatesReachTheBackEnd) {
    int32_t s = renderer->addDynamicScene(PLACED, 0, 0);
    renderer->setRenderState(s, 0, RENDER_STATES, 0);
    // The state word takes the low byte of the row's second cell and puts the high byte of the
    // third at bits 16 to 23: 0x1234 gives 0x34, 0x5678 gives 0x56, together 0x560034. Object 4
    // shows no state because only slot 0 was given one.
    EXPECT_EQ(walk(), (Calls{"draw 3 at 1024 2048 3072 state " + std::to_string(0x560034),
                             "draw 4 at 0 0 5120"}));
    int32_t word = renderer->createRenderStateFlags(RENDER_STATES, 1);
    // Row 1 holds 0x00FF and -1, so the same packing gives 0xFF00FF. Extracting the lighting part
    // moves the upper byte back down to 0xFF00, while a missing table or a negative row yields -1.
    EXPECT_EQ(word, 0xFF00FF);
    EXPECT_EQ(renderer->extractBlendState(word), 0xFF);
    EXPECT_EQ(renderer->extractLightingState(word), 0xFF00);
    EXPECT_EQ(renderer->extractRenderState(word), word);
    EXPECT_EQ(renderer->createRenderStateFlags(-1, 0), -1);
    EXPECT_EQ(renderer->createRenderStateFlags(RENDER_STATES, -1), -1);
}

class SceneBackground : public SceneTest {};

TEST_F(SceneBackground, EachFlagClearsFillsOrDrawsTheSky) {
    struct Case {
        int32_t row;
        Calls calls;
    };
    // The camera stands at x = 2048; the sky is drawn from the camera
    // position scaled by column 4, then the camera is put back.
    const std::vector<Case> cases = {
        {0, {"clearColor ffaa0000", "clearDepth"}},
        {1, {"fillColor 77", "clearDepth"}},
        {2,
         {"clearColor ff0000bb", "camera 1024 0 0", "draw 9 at 0 0 10240", "flush",
          "camera 2048 0 0", "clearDepth"}},
        {3,
         {"clearColor ffaa0000", "fillColor 77", "camera 4096 0 0", "draw 9 at 0 0 10240", "flush",
          "camera 2048 0 0", "clearDepth"}},
    };
    // With 1024 as one, a factor of 512 halves the camera's 2048 to 1024 and a factor of 2048
    // doubles it to 4096. The flush comes before the camera is restored, so the sky is finished
    // under its own camera, and depth is cleared last so the sky cannot hide the scenes.
    renderer->setCamera(point(2048, 0, 0), core::Matrix33::IDENTITY());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        renderer->setBackground(BACKGROUNDS, c.row);
        renderer->calls.clear();
        // The 3 asks for both clears: bit 0 for colour, bit 1 for depth. The walk helper passes 0
        // and gets neither.
        renderer->begin(graphics, 3);
        EXPECT_EQ(renderer->calls, c.calls);
    }
}

TEST_F(SceneBackground, TheCurrentRowChangesNothingAndClearScenesFallsBackToTheGraphicsColour) {
    renderer->setBackground(BACKGROUNDS, 3);
    auto sky = renderer->skyScene;
    ASSERT_NE(sky, nullptr);
    // The 5 is a marker that no background row holds. It survives the second setBackground only if
    // choosing the current row again returns without reloading anything.
    renderer->clearColor = 5;
    renderer->setBackground(BACKGROUNDS, 3);
    EXPECT_EQ(renderer->skyScene, sky);
    EXPECT_EQ(renderer->clearColor, 5);

    renderer->clearScenes();
    EXPECT_EQ(renderer->skyScene, nullptr);
    graphics->setColor(static_cast<int32_t>(0xFF123456));
    renderer->calls.clear();
    // Once clearScenes has dropped the background, the colour comes from the graphics object. The
    // old clear colour and image stay in their fields but take no part, so no fill is recorded.
    renderer->begin(graphics, 1);
    EXPECT_EQ(renderer->calls, Calls{"clearColor ff123456"});
    EXPECT_EQ(renderer->clearColor, 5);
    EXPECT_EQ(renderer->backgroundImage, SKY_IMAGE);
}

class SceneTable : public SceneTest {};

TEST_F(SceneTable, GrowsPastSixtyFourScenesWithDenseIds) {
    for (int32_t i = 0; i < 65; ++i) {
        ASSERT_EQ(renderer->createScene(1, 0, 0), i);
        // Every scene gets an object so that each adds exactly one draw, and with param 0 there
        // are no flushes: 65 scenes make 65 calls.
        renderer->setObject(i, 0, 0);
    }
    renderer->setObject(64, 0, 11);
    renderer->setObjectTransform(64, 0, nullptr, point(1, 2, 3));
    Calls calls = walk();
    EXPECT_EQ(calls.size(), 65u);
    EXPECT_EQ(calls.back(), "draw 11 at 1 2 3");
    renderer->clearScenes();
    EXPECT_EQ(renderer->createScene(1, 0, 0), 0);
    EXPECT_EQ(renderer->frame, 0);
}

TEST_F(SceneTable, CallsOutsideTheTableOrOnEmptySlotsAreIgnored) {
    int32_t s = renderer->createScene(2, 0, 0);
    renderer->setObject(s, 0, 1);
    Vec p = point(9, 9, 9);
    // Slot 1 of the only scene stays empty, and every other scene id used here lies outside the
    // table. The calls run one after another on the same renderer, so damage done by one would
    // also show in the walks after it.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"setObject on a negative scene", [&] { renderer->setObject(-1, 0, 5); }},
        {"setObject past the table", [&] { renderer->setObject(7, 0, 5); }},
        {"setObject past the slots", [&] { renderer->setObject(s, 2, 5); }},
        {"setObject on a negative slot", [&] { renderer->setObject(s, -1, 5); }},
        {"transform of an empty slot", [&] { renderer->setObjectTransform(s, 1, nullptr, p); }},
        {"transform past the table", [&] { renderer->setObjectTransform(3, 0, nullptr, p); }},
        {"scale of an empty slot", [&] { renderer->setObjectScale(s, 1, p); }},
        {"colour of an empty slot", [&] { renderer->setObjectColor(s, 1, 3); }},
        {"colour past the slots", [&] { renderer->setObjectColor(s, 40, 3); }},
        {"visibility past the slots", [&] { renderer->setObjectVisibility(s, 40, false); }},
        {"render state past the slots", [&] { renderer->setRenderState(s, 2, RENDER_STATES, 0); }},
        {"render states past the table", [&] { renderer->setRenderStates(4, RENDER_STATES, 0); }},
        {"scene visibility past the table", [&] { renderer->setSceneVisibility(4, false); }},
        {"scene colour past the table", [&] { renderer->setSceneColor(-2, 0); }},
        {"lod past the table", [&] { renderer->setLODHint(4, 1); }},
        {"pick past the table", [&] { EXPECT_EQ(renderer->pick(4, p, p, p), -1); }},
        {"pick over an empty slot", [&] { EXPECT_EQ(renderer->pick(s, p, p, p), -1); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        call();
        EXPECT_EQ(walk(), Calls{"draw 1 at 0 0 0"}) << "the empty slot is skipped";
        EXPECT_EQ(renderer->getSceneDesc(s)->hidden, false);
    }
    EXPECT_EQ(renderer->getSceneDesc(4), nullptr);
}

TEST_F(SceneTable, SceneColourReachesEveryFilledSlot) {
    int32_t s = renderer->createScene(3, 0, 0);
    renderer->setObject(s, 0, 1);
    renderer->setObject(s, 2, 1);
    // Slot 1 was never filled. The colour must pass over it without reading through null or
    // creating an object there.
    renderer->setSceneColor(s, 0x11223344);
    auto scene = renderer->getSceneDesc(s);
    EXPECT_EQ((*scene->objects)[0]->color, 0x11223344);
    EXPECT_EQ((*scene->objects)[2]->color, 0x11223344);
    EXPECT_EQ((*scene->objects)[1], nullptr);
}

TEST_F(SceneTable, PickFindsTheNearestSphereOnTheRay) {
    int32_t s = renderer->createScene(3, 0, 0);
    // Object 1 is closest in depth but sits 8192 to the side with a radius of 1024, so the ray
    // misses it. Object 0 then wins over object 2, which lies on the ray but further away.
    const int32_t depths[3] = {10240, 5120, 20480};
    for (int32_t i = 0; i < 3; ++i) {
        renderer->setObject(s, i, i);
    }
    Vec origin = point(0, 0, 0);
    Vec ahead = point(0, 0, 1024);
    Vec hit = point(-1, -1, -1);
    EXPECT_EQ(renderer->pick(s, origin, ahead, hit), -1) << "no object has a sphere";
    for (int32_t i = 0; i < 3; ++i) {
        auto object = (*renderer->getSceneDesc(s)->objects)[i];
        object->sphereSource = 0;
        object->sphereData = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(4));
        (*object->sphereData)[3] = 1024;
        // The middle one is off to the side of the ray.
        object->setTransform(nullptr, point(i == 1 ? 8192 : 0, 0, depths[i]));
        // Picking uses the bounding sphere computed here, so this must follow setTransform; the
        // sphere would otherwise not be at the object's new position.
        object->updateBounding();
    }
    EXPECT_EQ(renderer->pick(s, origin, ahead, hit), 0);
    // The hit lies at the depth of the sphere's centre, not on its near surface, which would be at
    // 9216.
    EXPECT_EQ(hit->z, 10240);
}

class SceneCulling : public SceneTest {
  protected:
    // A scene object with a sphere of squared radius radiusSq at (x, y, z).
    JavaPtr<render3d::SceneObject> sphereAt(int32_t x, int32_t y, int32_t z, int32_t radiusSq) {
        auto object = jnew<render3d::SceneObject>();
        object->sphereSource = 0;
        object->sphereData = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(4));
        (*object->sphereData)[3] = radiusSq;
        object->setTransform(nullptr, point(x, y, z));
        object->updateBounding();
        return object;
    }
};

TEST_F(SceneCulling, TestFrustumWeighsDistanceThenCachesTheFrustumHint) {
    EXPECT_TRUE(renderer->testFrustum(jnew<render3d::SceneObject>(), 4)) << "no sphere";
    auto ahead = sphereAt(0, 0, 10240, 1024);
    // A limit of 0 switches the distance test off: the ratio here is 100, yet the object passes.
    // The limit is inclusive, as 99 refuses the same object and 100 accepts it.
    EXPECT_TRUE(renderer->testFrustum(ahead, 0));
    EXPECT_EQ(ahead->frustumHint, 0);
    // 10 units away with a radius of 1: a squared-distance ratio of 100.
    EXPECT_FALSE(renderer->testFrustum(ahead, 99));
    EXPECT_TRUE(renderer->testFrustum(ahead, 100));
    auto behind = sphereAt(0, 0, -10240, 1024);
    // The hint is preset to 5 so that a change can be seen. With a limit of 200 the distance test
    // passes, the frustum test runs and fails, and the hint turns negative.
    behind->frustumHint = 5;
    EXPECT_FALSE(renderer->testFrustum(behind, 200)) << "near enough, but behind";
    EXPECT_LT(behind->frustumHint, 0);
    signed char hint = behind->frustumHint;
    // Distance is checked first and returns early, so a sphere beyond the limit never reaches the
    // code that updates the hint.
    EXPECT_FALSE(renderer->testFrustum(behind, 99));
    EXPECT_EQ(behind->frustumHint, hint) << "too far: the hint is left as it was";
    // A squared radius of 0 would be the divisor of the ratio. Such a sphere is accepted outright,
    // even here behind the camera.
    EXPECT_TRUE(renderer->testFrustum(sphereAt(0, 0, -10240, 0), 50))
        << "a sphere without a radius cannot be weighed";
}

}  // namespace
}  // namespace scenetest
