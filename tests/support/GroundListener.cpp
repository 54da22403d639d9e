/*
 * Resolves ground contact with scratch objects made once in VELMinvokeconstructor, which must run
 * before onSatisfy.
 */
#include "GroundListener.h"

namespace vx::test {

using verletphysics3d::VerletSystem3d;

GroundListener* GroundListener::VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& m) {
    map = m;
    pos = jnew<core::Point>();
    prev = jnew<core::Point>();
    rub = jnew<core::Point3D>(512, 512, 512);
    mask = Ints(new JArray<int32_t>(3));
    return this;
}

void GroundListener::onSatisfy(const System& s, const Ints& parts, const Ints& flags) {
    for (int32_t i = 0; i < s->getNumParts(); ++i) {
        if (((*flags)[i] & GROUND_FLAG) == 0) {
            continue;
        }
        // Slots 0 and 1 hold the position handed to project, 3 and 4 the previous one; slot 2 is
        // left alone.
        int32_t* p = parts->data + VerletSystem3d::PART_STRIDE * i;
        pos->set(p[0], p[1]);
        prev->set(p[3], p[4]);
        // Only a negative result moves the part and applies friction.
        if (map->project(pos, prev, nullptr, 1024, mask) < 0) {
            p[0] = pos->x;
            p[1] = pos->y;
            s->applyFriction(i, rub);
        }
    }
}

}  // namespace vx::test
