// Picking's ray against a bounding sphere.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "render3d/collisiondetection/CD3.h"

namespace vx::test {
namespace {

using core::Point3D;
using render3d::collisiondetection::CD3;

// Runs one ray test over a table of origins, directions and squared radii around a sphere at the
// origin. The cases cover an origin inside the sphere, a sphere behind the ray, the exact edge and
// large distances.
TEST(RaySphere, MeetsSpheresAheadOrAroundTheOrigin) {
    setUpMathStatics();
    struct Case {
        const char* name;
        std::array<int32_t, 3> origin, direction;
        // In squared render units: 1024 is a radius of 32, or 1024 world units, so a ray at x =
        // 1024 touches and one at 1025 misses. The last case squares distances beyond 32 bits.
        int32_t radiusSquared;
        bool hit;
    } cases[] = {
        {"inside, pointing away", {100, 0, 0}, {1024, 0, 0}, 1024, true},
        {"outside, pointing away", {0, 0, -4096}, {0, 0, -1024}, 1024, false},
        {"tangent", {1024, 0, -4096}, {0, 0, 1024}, 1024, true},
        {"just past the edge", {1025, 0, -4096}, {0, 0, 1024}, 1024, false},
        {"far and large", {0, 0, -2000000}, {0, 0, 1024}, 1 << 30, true},
    };
    JavaPtr<Point3D> centre = jnew<Point3D>(0, 0, 0);
    for (const Case& c : cases) {
        JavaPtr<Point3D> o = jnew<Point3D>(c.origin[0], c.origin[1], c.origin[2]);
        JavaPtr<Point3D> d = jnew<Point3D>(c.direction[0], c.direction[1], c.direction[2]);
        EXPECT_EQ(CD3::testRaySphere(o, d, centre, c.radiusSquared), c.hit) << c.name;
    }
}

}  // namespace
}  // namespace vx::test
