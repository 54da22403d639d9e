// render3d::SceneDesc: one scene of the renderer's table: its object slots
// (or, for type 3, caller-made triangle buffers), visibility, level-of-detail
// limit and render-state data. A plain holder that AbstractRenderer makes and
// fills; it lives in the table until clearScenes. Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "render3d/AbstractTriangleBuffer.h"
#include "render3d/SceneObject.h"

namespace render3d {

class SceneDesc : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using Objects = JavaPtr<JArray<JavaPtr<SceneObject>>>;
    using TriangleBuffers = JavaPtr<JArray<JavaPtr<AbstractTriangleBuffer>>>;

    // Scene types.
    static constexpr int32_t TYPE_POSITIONS = 0;
    static constexpr int32_t TYPE_ROTATIONS = 1;
    static constexpr int32_t TYPE_SCENE_GRAPH = 2;
    static constexpr int32_t TYPE_TRIANGLE_BUFFERS = 3;
    // Bits of param.
    static constexpr int32_t PARAM_FLUSH = 1;
    static constexpr int32_t PARAM_DEPTH_FIRST = 2;

    VX_CLASS(SceneDesc, Object, "render3d.SceneDesc")

    SceneDesc() noexcept = default;
    SceneDesc* VELMinvokeconstructor() { return this; }

    // Whether bit `index` of the visibility words is set (all are without
    // visibility words).
    bool isObjectVisible(int32_t index) const;

    // Skipped by the scene walk.
    bool hidden = false;
    // Object slots, or triangle buffers for type 3.
    int32_t objectCount = 0;
    int32_t type = 0;
    int32_t param = 0;
    // Render-state source of the whole scene (-1: none).
    int32_t renderStateTable = -1;
    int32_t renderStateRow = 0;
    // Renderer frame in which the walk last reached the scene.
    int32_t lastFrame = 0;
    // Level-of-detail limit; 0 or less: none.
    int32_t lod = 0;
    // One bit per slot (bit index & 31 of word index >> 5); null: all shown.
    IntArray visibility;
    // One render-state word per slot; null: -1 for all.
    IntArray renderStates;
    // Empty slots are null.
    Objects objects;
    TriangleBuffers triangleBuffers;
};

}  // namespace render3d
