// The render extension: its scene, per-frame placement through the frustum
// test and the listener, immediate drawing and debug lines.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

namespace vx::test {
namespace {

using verletphysics3d::VerletSystem3d;
using verletphysics3d::VerletSystemRenderExtension3d;
using Extension = JavaPtr<VerletSystemRenderExtension3d>;

// Drives the render extension against a recording renderer and compares the text of the calls it
// receives, in order. A body creates its scene when constructed, updateScene then shows and places
// its meshes, and draw issues them directly. This helper keeps only the first word of each call,
// for tests where the order matters and the numbers do not.
std::vector<std::string> firstWords(const std::vector<std::string>& calls) {
    std::vector<std::string> words;
    for (const std::string& c : calls) {
        // A call without a space gives npos, and substr then keeps the whole string.
        words.push_back(c.substr(0, c.find(' ')));
    }
    return words;
}

// Each test gets a new renderer, so scene numbers start at 0 and no earlier calls are in the list.
class VerletRenderExtension : public PhysicsTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since the table store is filled right after it.
        PhysicsTest::SetUp();
        renderer = jnew<RecordingRenderer>();
        // One column with a row per mesh: mesh 0 draws object 100, mesh 1 object 101 and mesh 2
        // object 102.
        objects = store.addInts(1, {100, 101, 102});
    }
    // Three parts with three meshes, sticks only.
    Extension body(const JavaPtr<RecordingRenderer>& r) {
        Definition d = threeMeshedParts(store);
        return jnew<VerletSystemRenderExtension3d>(0, r, 7, d.table, d.row, objects);
    }

    JavaPtr<RecordingRenderer> renderer;
    int32_t objects = -1;
};

TEST_F(VerletRenderExtension, ConstructionCreatesAHiddenSceneOfItsMeshes) {
    Extension e = body(renderer);
    // The scene is hidden before its slots are filled, and it stays so until updateScene shows it.
    // The 7 passed to the constructor arrives as the last argument of createScene.
    EXPECT_EQ(renderer->calls,
              (std::vector<std::string>{"createScene 3 1 7", "visible 0 off", "setObject 0 0 100",
                                        "setObject 0 1 101", "setObject 0 2 102"}));
    EXPECT_EQ(e->getScene(), 0);
}

TEST_F(VerletRenderExtension, UpdateScenePlacesOnlyWhatIsShownAndMoving) {
    struct Case {
        const char* name;
        bool visible, active, inFrustum, force;
        std::vector<std::string> calls;
    } cases[] = {
        {"hidden system", false, true, true, true, {"visible"}},
        {"resting, out of view", true, false, false, false, {"frustum", "visible"}},
        {"resting, in view", true, false, true, false, {"frustum", "visible"}},
        {"resting, forced", true, false, false, true, {"visible", "place", "place", "place"}},
        {"moving, in view",
         true,
         true,
         true,
         false,
         {"frustum", "visible", "place", "place", "place"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Extension e = body(renderer);
        e->setVisible(c.visible);
        e->setActive(c.active);
        renderer->inFrustum = c.inFrustum;
        // Drops the calls made by construction, leaving those of the update alone.
        renderer->calls.clear();
        e->updateScene(renderer, c.force);
        EXPECT_EQ(firstWords(renderer->calls), c.calls);
        // Force replaces the frustum test but does not override a hidden system. Placing is a
        // separate question: a resting body in view is shown with the transforms it already has.
        bool shown = c.visible && (c.inFrustum || c.force);
        // The visibility call is second when a frustum test went before it, and first otherwise.
        EXPECT_EQ(renderer->calls[c.calls[0] == "frustum" ? 1 : 0],
                  shown ? "visible 0 on" : "visible 0 off");
        renderer->clearScenes();  // each case's body gets scene 0
    }
}

TEST_F(VerletRenderExtension, PlacementsAreRenderUnits) {
    Extension e = body(renderer);
    e->setActive(true);
    renderer->calls.clear();
    e->updateScene(renderer, false);
    EXPECT_EQ(renderer->calls[2], "place 0 0 (100,200,0) (1024,0,0)");
    // The parts are drawn at (100,200), (200,200) and (100,300), so the centre is 400/3 and 700/3,
    // cut to 133 and 233.
    EXPECT_EQ(renderer->calls[0], "frustum (133,233,0) 5");  // centre >> 5, radius squared >> 10
}

TEST_F(VerletRenderExtension, ListenerCanTakeOverOneMesh) {
    Extension e = body(renderer);
    e->setActive(true);
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    // The listener answers true for mesh row 2, which tells the extension to leave that mesh out.
    listener->handledMeshRow = 2;
    VerletSystem3d::setListener(listener);
    renderer->calls.clear();
    e->updateScene(renderer, false);
    e->draw(renderer);
    EXPECT_EQ(firstWords(renderer->calls),
              (std::vector<std::string>{"frustum", "visible", "place", "place", "draw", "draw"}));
    EXPECT_EQ(renderer->calls[4].substr(0, 8), "draw 100");
    EXPECT_EQ(renderer->calls[5].substr(0, 8), "draw 101");
    // The listener is asked once per mesh in updateScene and again in draw, so a handler sees two
    // calls when both paths run.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"preDraw 0", "preDraw 1", "preDraw 2",
                                                          "preDraw 0", "preDraw 1", "preDraw 2"}));
}

TEST_F(VerletRenderExtension, DebugDrawOfSticksDrawsGreenLines) {
    Extension e = body(renderer);
    renderer->calls.clear();
    e->debugDraw(renderer);
    // Both sticks start at part 0. The colour is ARGB, with full alpha and full green.
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"line (100,200,0) (200,200,0) ff00ff00",
                                                         "line (100,200,0) (100,300,0) ff00ff00"}));
}

// Scene 0 belongs to another body: a body without a scene must not touch it.
TEST_F(VerletRenderExtension, BodyWithoutSceneLeavesTheRendererAlone) {
    // Without a renderer at construction no scene is created, so the later update has no scene of
    // its own to address.
    Extension e = body(nullptr);
    e->setActive(true);
    e->updateScene(renderer, true);
    EXPECT_TRUE(renderer->calls.empty());
    e->draw(renderer);
    // Immediate drawing needs no scene: it uses the renderer passed to draw.
    EXPECT_EQ(firstWords(renderer->calls), (std::vector<std::string>{"draw", "draw", "draw"}));
}

}  // namespace
}  // namespace vx::test
