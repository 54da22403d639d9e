#include "render3d/SceneObject.h"

namespace render3d {

int32_t SceneObject::getObject(int32_t frame) {
    if (animation == nullptr || animation->length < 3) {
        return objectId;
    }
    int32_t first = (*animation)[ANIM_FIRST];
    int32_t count = (*animation)[ANIM_COUNT];
    int32_t step = (*animation)[ANIM_STEP];
    // A count or step of 0 would divide by zero and a negative one would
    // walk out of the cycle: such rows do not animate.
    if (count <= 0 || step <= 0) {
        return objectId;
    }
    int32_t id = objectId + ((frame / step) % count);
    if (id >= first + count) {
        id -= count;
    }
    return id;
}

}  // namespace render3d
