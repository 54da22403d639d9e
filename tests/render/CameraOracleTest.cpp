// The camera against a double-precision model of the same frustum (1024 FM
// units to a world unit): sphere classification, projection to pixels and
// line clipping, for random spheres, points and segments seen from several
// cameras. The model knows only the camera's position, orientation, half
// angles and clip distances (and, for projection, how far the camera's view
// corner lies off its half angles); cases within the fixed-point tolerance of
// a plane are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "SceneFixture.h"
#include "render3d/VCamera.h"

namespace scenetest {
namespace {

using core::Matrix33;
using core::Point3D;

constexpr double UNIT = 1024.0;

struct Vec3 {
    double x, y, z;
};

double dot3(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The frustum in world units, from the camera's set-up.
class FrustumModel {
  public:
    explicit FrustumModel(const render3d::VCamera& c) {
        pos = {c.position->x / UNIT, c.position->y / UNIT, c.position->z / UNIT};
        const JavaPtr<Point3D>* axes[3] = {&c.rotation->axisX, &c.rotation->axisY,
                                           &c.rotation->axisZ};
        for (int k = 0; k < 3; ++k) {
            axis[k] = {(*axes[k])->x / UNIT, (*axes[k])->y / UNIT, (*axes[k])->z / UNIT};
        }
        hx = c.halfFovX / UNIT;
        hy = c.halfFovY / UNIT;
        near = c.near / UNIT;
        far = c.far / UNIT;
        width = c.viewWidth;
        height = c.viewHeight;
    }

    Vec3 toCamera(const Vec3& p) const {
        Vec3 d = {p.x - pos.x, p.y - pos.y, p.z - pos.z};
        return {dot3(d, axis[0]), dot3(d, axis[1]), dot3(d, axis[2])};
    }
    Vec3 toWorld(const Vec3& c) const {
        return {pos.x + c.x * axis[0].x + c.y * axis[1].x + c.z * axis[2].x,
                pos.y + c.x * axis[0].y + c.y * axis[1].y + c.z * axis[2].y,
                pos.z + c.x * axis[0].z + c.y * axis[1].z + c.z * axis[2].z};
    }
    // Signed distances (inside positive) of a camera-space point to the six
    // planes, and the planes' unit normals in camera space.
    std::array<double, 6> distances(const Vec3& c) const {
        std::array<double, 6> d{};
        for (int i = 0; i < 6; ++i) {
            d[i] = dot3(normal(i), c) - offset(i);
        }
        return d;
    }
    Vec3 normal(int i) const {
        double sx = std::sqrt(1 + hx * hx);
        double sy = std::sqrt(1 + hy * hy);
        switch (i) {
            case 0:
                return {-1 / sx, 0, hx / sx};
            case 1:
                return {1 / sx, 0, hx / sx};
            case 2:
                return {0, -1 / sy, hy / sy};
            case 3:
                return {0, 1 / sy, hy / sy};
            case 4:
                return {0, 0, 1};
            default:
                return {0, 0, -1};
        }
    }
    double offset(int i) const { return i == 4 ? near : (i == 5 ? -far : 0); }
    // The bounding sphere of the frustum: centre halfway along the axis,
    // through the far corners. How far the squared distance from its centre
    // to c lies beyond (R + r)^2, where a sphere of radius r at c no longer
    // meets it.
    double sphereBeyondSq(const Vec3& c, double r) const {
        double mid = (near + far) / 2;
        Vec3 corner = {hx * far, hy * far, far - mid};
        Vec3 d = {c.x, c.y, c.z - mid};
        double reach = std::sqrt(dot3(corner, corner)) + r;
        return dot3(d, d) - reach * reach;
    }

    Vec3 pos{};
    Vec3 axis[3]{};
    double hx = 0, hy = 0, near = 0, far = 0;
    int width = 0, height = 0;
};

class CameraOracle : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        renderer = jnew<testsupport::RecordingBackEnd>();
        renderer->quiet = true;
        renderer->setViewport(0, 0, 480, 320);
    }
    // Camera k of a fixed series: near the origin, looking somewhere ahead.
    FrustumModel aim(int k) {
        std::mt19937 random(1000 + k);
        std::uniform_int_distribution<int32_t> offset(-4096, 4096);
        // One draw per statement: the order of a call's arguments is the
        // compiler's choice, and the cameras must be the same under every one.
        int32_t draws[6];
        for (int32_t& d : draws) {
            d = offset(random);
        }
        auto from = jnew<Point3D>(draws[0], draws[1], draws[2]);
        auto to = jnew<Point3D>(draws[3] * 4, draws[4], 20480 + draws[5] * 4);
        if (k % 2 == 1) {
            to->set(-to->x, to->y, -to->z);
        }
        renderer->setCamera(from, to);
        renderer->camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
        return FrustumModel(*renderer->camera);
    }
    static JavaPtr<Point3D> fixed(const Vec3& w) {
        return jnew<Point3D>(static_cast<int32_t>(std::lround(w.x * UNIT)),
                             static_cast<int32_t>(std::lround(w.y * UNIT)),
                             static_cast<int32_t>(std::lround(w.z * UNIT)));
    }
    static Vec3 world(const Point3D& p) { return {p.x / UNIT, p.y / UNIT, p.z / UNIT}; }

    JavaPtr<testsupport::RecordingBackEnd> renderer;
    std::mt19937 random{7};
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    }
};

constexpr double MARGIN = 256 / UNIT;
// A projected point is within one FM unit of tangent of the model, plus the
// view corner's offset. The tangent u = (-axis . d) / depth is cut toward
// zero (under one unit short) over a floored depth (which makes it under
// halfFov / 1024 units too long at a depth of one world unit), so u is off by
// less than one unit. The corner (cornerX, cornerY) is the corner ray dotted
// with the camera's axes: it equals -halfFovX / -halfFovY only for an exactly
// orthonormal basis, and the FM axes of a turned camera (squared lengths off
// by up to 0.002, axes off square by up to 0.001) plus the truncated products
// of the ray move it by up to 3 units. One unit is 1024 / focal pixels (0.41 at 480 pixels and
// the default field of view).
double pixelBound(int32_t corner, int32_t halfFov, double pixelsPerUnit) {
    constexpr double ROUNDING = 1.0 / 64;  // focal length and final shift
    return (1 + std::abs(corner + halfFov)) * pixelsPerUnit + ROUNDING;
}
constexpr int CAMERAS = 8;

TEST_F(CameraOracle, SphereClassificationAgreesAwayFromThePlanes) {
    int compared = 0;
    for (int k = 0; k < CAMERAS; ++k) {
        FrustumModel model = aim(k);
        for (int n = 0; n < 400; ++n) {
            Vec3 c = {uniform(-50, 50), uniform(-40, 40), uniform(-10, 75)};
            double r = uniform(0.1, 6);
            auto centre = fixed(model.toWorld(c));
            c = model.toCamera(world(*centre));
            std::array<double, 6> d = model.distances(c);
            bool nearPlane = false;
            for (double di : d) {
                nearPlane = nearPlane || std::abs(std::abs(di) - r) <= MARGIN;
            }
            double beyond = model.sphereBeyondSq(c, r);
            // The frustum's bounding sphere is only as exact as its
            // truncated mid-depth and corner (about 0.2 % of its squared
            // radius): spheres near its surface are left out as well.
            if (nearPlane || std::abs(beyond) < 32) {
                continue;
            }
            int expected = 0;
            if (beyond > 0) {
                expected = -128;
            } else {
                for (int i = 0; i < 6; ++i) {
                    if (std::abs(d[i]) < r) {
                        expected |= 1 << i;
                    } else if (d[i] < 0) {
                        expected = -(i + 1);
                        break;
                    }
                }
            }
            int32_t radiusSq = static_cast<int32_t>(std::lround(r * r * UNIT));
            int actual = renderer->camera->sphereInFrustum(centre, radiusSq, 0);
            ASSERT_EQ(actual, expected) << "camera " << k << " centre " << c.x << " " << c.y << " "
                                        << c.z << " radius " << r;
            ++compared;
        }
    }
    EXPECT_GT(compared, CAMERAS * 200);
}

TEST_F(CameraOracle, ProjectedPointsAgreeWithinAPixel) {
    int compared = 0;
    for (int k = 0; k < CAMERAS; ++k) {
        FrustumModel model = aim(k);
        const render3d::VCamera& camera = *renderer->camera;
        double boundX =
            pixelBound(camera.cornerX, camera.halfFovX, model.width / (2 * model.hx) / UNIT);
        double boundY =
            pixelBound(camera.cornerY, camera.halfFovY, model.height / (2 * model.hy) / UNIT);
        for (int n = 0; n < 300; ++n) {
            double z = uniform(1, 63);
            Vec3 c = {uniform(-0.99, 0.99) * model.hx * z, uniform(-0.99, 0.99) * model.hy * z, z};
            auto p = fixed(model.toWorld(c));
            c = model.toCamera(world(*p));
            double x = model.width / 2.0 - model.width / (2 * model.hx) * c.x / c.z;
            double y = model.height / 2.0 - model.height / (2 * model.hy) * c.y / c.z;
            auto out = jnew<Point3D>();
            renderer->projectVertex(p, out);
            ASSERT_NEAR(out->x / UNIT, x, boundX)
                << "camera " << k << " point " << c.x << " " << c.y << " " << c.z;
            ASSERT_NEAR(out->y / UNIT, y, boundY)
                << "camera " << k << " point " << c.x << " " << c.y << " " << c.z;
            ++compared;
        }
    }
    EXPECT_EQ(compared, CAMERAS * 300);
}

TEST_F(CameraOracle, ClippedLinesEndOnTheTrueIntersections) {
    int kept = 0;
    int rejected = 0;
    for (int k = 0; k < CAMERAS; ++k) {
        FrustumModel model = aim(k);
        for (int n = 0; n < 1000; ++n) {
            Vec3 ca = {uniform(-30, 30), uniform(-20, 20), uniform(-10, 50)};
            Vec3 cb = {ca.x + uniform(-25, 25), ca.y + uniform(-15, 15), ca.z + uniform(-30, 30)};
            auto a = fixed(model.toWorld(ca));
            auto b = fixed(model.toWorld(cb));
            ca = model.toCamera(world(*a));
            cb = model.toCamera(world(*b));
            Vec3 e = {cb.x - ca.x, cb.y - ca.y, cb.z - ca.z};
            double length = std::sqrt(dot3(e, e));
            double t0 = 0, t1 = 1;
            bool grazing = false;
            for (int i = 0; i < 6; ++i) {
                double s = model.offset(i) - dot3(model.normal(i), ca);
                double de = dot3(model.normal(i), e);
                // Where a segment meets a plane at a shallow angle, the plane's
                // FM-rounded normal moves the intersection far along it.
                if (std::abs(de) < 0.5 * length) {
                    grazing = grazing || std::abs(s) < length + 1;
                    if (s > 0) {
                        t1 = -1;
                    }
                    continue;
                }
                double t = s / de;
                if (de > 0) {
                    t0 = std::max(t0, t);
                } else {
                    t1 = std::min(t1, t);
                }
            }
            if (grazing || std::abs(t1 - t0) * length < 0.5) {
                continue;
            }
            bool clipped = renderer->camera->clipLineToFrustum(a, b);
            if (t1 < t0) {
                EXPECT_FALSE(clipped) << "camera " << k << " sample " << n;
                ++rejected;
                continue;
            }
            ASSERT_TRUE(clipped) << "camera " << k << " sample " << n;
            Vec3 wa = model.toWorld({ca.x + e.x * t0, ca.y + e.y * t0, ca.z + e.z * t0});
            Vec3 wb = model.toWorld({ca.x + e.x * t1, ca.y + e.y * t1, ca.z + e.z * t1});
            for (auto [got, want] : {std::pair{world(*a), wa}, std::pair{world(*b), wb}}) {
                Vec3 d = {got.x - want.x, got.y - want.y, got.z - want.z};
                // The FM normals tilt each plane by up to about a thousandth,
                // which moves a crossing by that much of its distance from the
                // eye: at the far corners the rounding alone is 0.25.
                const Vec3 eye = model.toCamera(got);
                const double reach = MARGIN + std::sqrt(dot3(eye, eye)) / UNIT;
                ASSERT_LE(std::sqrt(dot3(d, d)), reach) << "camera " << k << " sample " << n;
            }
            ++kept;
        }
    }
    EXPECT_GT(kept, 100);
    EXPECT_GT(rejected, 100);
}

}  // namespace
}  // namespace scenetest
