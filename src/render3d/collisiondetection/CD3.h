// render3d::collisiondetection::CD3: the ray/sphere test of object picking.
// Fixed point (FM, 1024 = 1.0); all arithmetic 64-bit, so any 32-bit inputs
// are safe. Stateless.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "core/Point3D.h"

namespace render3d::collisiondetection {

class CD3 {
  public:
    CD3() = delete;

    // Whether the ray from origin along direction (length ONE) meets the
    // sphere of centre and squared radius radiusSquared (r x r >> 10); true
    // when origin is inside or on the sphere.
    static bool testRaySphere(const JavaPtr<core::Point3D>& origin,
                              const JavaPtr<core::Point3D>& direction,
                              const JavaPtr<core::Point3D>& center, int32_t radiusSquared);
};

}  // namespace render3d::collisiondetection
