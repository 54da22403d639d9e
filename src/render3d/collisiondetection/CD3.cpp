/*
 * Tests a ray against a sphere by the sign of the discriminant, without computing a root or a hit
 * distance.
 */
#include "render3d/collisiondetection/CD3.h"

#include "core/math/FM.h"

namespace render3d::collisiondetection {

bool CD3::testRaySphere(const JavaPtr<core::Point3D>& origin,
                        const JavaPtr<core::Point3D>& direction,
                        const JavaPtr<core::Point3D>& center, int32_t radiusSquared) {
    using core::math::FM;
    int64_t mx = origin->x - center->x;
    int64_t my = origin->y - center->y;
    int64_t mz = origin->z - center->z;
    int64_t q = ((mx * mx + my * my + mz * mz) >> FM::FIX) - radiusSquared;
    if (q <= 0) {
        return true;
    }
    int64_t b = (mx * direction->x + my * direction->y + mz * direction->z) >> FM::FIX;
    // The origin is outside here, so a positive b means the ray leads away from the centre and
    // cannot hit.
    if (b > 0) {
        return false;
    }
    return ((b * b) >> FM::FIX) - q >= 0;
}

}  // namespace render3d::collisiondetection
