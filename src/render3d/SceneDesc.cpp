/*
 * Looks up one slot's visibility bit, with missing words counting as visible.
 */
#include "render3d/SceneDesc.h"

namespace render3d {

bool SceneDesc::isObjectVisible(int32_t index) const {
    if (visibility == nullptr) {
        return true;
    }
    // Slot 37 is bit 5 of word 1.
    int32_t word = index >> 5;
    if (word < 0 || word >= visibility->length) {
        return true;
    }
    return ((*visibility)[word] & (1 << (index & 31))) != 0;
}

}  // namespace render3d
