// Shared pieces of the physics tests: the statics set-up, a table store per
// test, a listener that records its callbacks, a renderer that records its
// calls, and a state hash of a system.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MathStatics.h"
#include "TableStore.h"
#include "VerletFixtures.h"
#include "game/IHeightMap.h"
#include "render3d/AbstractRenderer.h"
#include "verletphysics3d/VerletSystem3d.h"
#include "verletphysics3d/VerletSystemListener3d.h"

namespace vx::test {

using System = JavaPtr<verletphysics3d::VerletSystem3d>;

inline std::array<int32_t, 3> position(const System& s, int32_t i) {
    const int32_t* p = s->parts->data + verletphysics3d::VerletSystem3d::PART_STRIDE * i;
    return {p[0], p[1], p[2]};
}
inline std::array<int32_t, 3> previous(const System& s, int32_t i) {
    const int32_t* p = s->parts->data + verletphysics3d::VerletSystem3d::PART_STRIDE * i;
    return {p[3], p[4], p[5]};
}
inline std::array<int32_t, 3> xyz(const core::Point3D& p) {
    return {p.x, p.y, p.z};
}

// Records every callback as a short word; hooks may act in onSatisfy and
// preDraw.
class RecordingListener : public java::lang::Object,
                          public virtual verletphysics3d::VerletSystemListener3d {
  public:
    VX_CLASS_ID("test.RecordingListener")
    RecordingListener* VELMinvokeconstructor() { return this; }

    void preIntegrate(const System&) override { events.push_back("preIntegrate"); }
    void preSatisfy(const System&) override { events.push_back("preSatisfy"); }
    void onSatisfy(const System& s, const JavaPtr<JArray<int32_t>>& parts,
                   const JavaPtr<JArray<int32_t>>& flags) override {
        events.push_back("onSatisfy");
        if (satisfyHook) {
            satisfyHook(s, parts, flags);
        }
    }
    void postSatisfy(const System&) override { events.push_back("postSatisfy"); }
    bool preDraw(const System&, int32_t meshRow, const JavaPtr<core::Point3D>&,
                 const JavaPtr<core::Matrix33>&) override {
        events.push_back("preDraw " + std::to_string(meshRow));
        return meshRow == handledMeshRow;
    }
    void onDeactivate(const System&) override { events.push_back("onDeactivate"); }

    std::vector<std::string> events;
    int32_t handledMeshRow = -1;
    std::function<void(const System&, const JavaPtr<JArray<int32_t>>&,
                       const JavaPtr<JArray<int32_t>>&)>
        satisfyHook;
};

// A renderer over the base renderer that records, as lines of text, the calls
// the render extension makes; the scene calls also reach the base's scene
// table. isInFrustum answers `inFrustum`.
class RecordingRenderer : public render3d::AbstractRenderer {
  public:
    using AbstractRenderer::drawObject;

    VX_CLASS_ID("test.RecordingRenderer")
    RecordingRenderer* VELMinvokeconstructor() {
        AbstractRenderer::VELMinvokeconstructor();
        return this;
    }

    int32_t createScene(int32_t count, int32_t kind, int32_t arg) override;
    void setSceneVisibility(int32_t scene, bool visible) override;
    void setObject(int32_t scene, int32_t slot, int32_t objectId) override;
    void setObjectTransform(int32_t scene, int32_t slot, const JavaPtr<core::Matrix33>& m,
                            const JavaPtr<core::Point3D>& p) override;
    bool isInFrustum(const JavaPtr<core::Point3D>& center, int32_t radiusSquared) override;
    void drawObject(int32_t objectId, const JavaPtr<core::Matrix33>& m,
                    const JavaPtr<core::Point3D>& p) override;
    void drawLine(const JavaPtr<core::Point3D>& from, const JavaPtr<core::Point3D>& to,
                  int32_t argb) override;
    // Primitives the render extension never reaches.
    void reloadObject(int32_t, int32_t) override {}
    void flush() override {}
    void drawParticles(const Particles&) override {}

    std::vector<std::string> calls;
    bool inFrustum = true;
};

// FNV-1a over the state a replay depends on: parts, forces, centres,
// orientations, radius and activity.
uint64_t stateHash(const System& s);

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    System make(const Definition& d, int32_t handle = 0);
    System makeActive(const Definition& d);

    TableStore store;
};

}  // namespace vx::test
