// render3d::SceneObject: a scene object that may cycle through consecutive
// object definitions (animation: first id, ids in the cycle, renderer frames
// per step). Game loop thread only.
#pragma once

#include <cstdint>

#include "render3d/AbstractSceneObject.h"

namespace render3d {

class SceneObject : public AbstractSceneObject {
  public:
    VX_CLASS(SceneObject, AbstractSceneObject, "render3d.SceneObject")

    static constexpr int32_t ANIM_FIRST = 0;
    static constexpr int32_t ANIM_COUNT = 1;
    static constexpr int32_t ANIM_STEP = 2;

    SceneObject() noexcept = default;
    SceneObject* VELMinvokeconstructor() {
        AbstractSceneObject::VELMinvokeconstructor();
        return this;
    }

    // The object id to draw in renderer frame `frame`: objectId without an
    // animation, else objectId advanced one id every step frames and wrapped
    // within the cycle. A count or step of 0 or less means no animation.
    virtual int32_t getObject(int32_t frame);

    IntArray animation;
};

}  // namespace render3d
