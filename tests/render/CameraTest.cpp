// The camera through a fresh renderer: the default view set-up, frustum
// hints of spheres and boxes, projection of points straight ahead, the
// guards on the view set-up and projection, and triangle clipping into
// arrays that are full.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "render3d/VCamera.h"

namespace scenetest {
namespace {

using core::Matrix33;
using core::Point3D;
using render3d::VCamera;

// Checks how the camera culls, projects and clips when it is driven through a recording renderer.
// The fixture builds a renderer for each test and takes the camera from it, so clip distances or a
// viewport set on the renderer show in the camera's own answers. Apart from the fresh-renderer
// test, the tests start from view, which sets the distances, then the viewport, then the camera's
// placement. Culling answers with a signed hint: 0 for inside, a mask of the straddled planes when
// positive, and minus one minus the plane's number when that plane excludes the shape.
class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        renderer = jnew<testsupport::RecordingBackEnd>();
        camera = renderer->camera;
    }
    static JavaPtr<Point3D> at(int32_t x, int32_t y, int32_t z) { return jnew<Point3D>(x, y, z); }
    // The squared radius is in the same 1/1024 units as the coordinates, so 1024 stands for a
    // radius of 1 unit and a radius of 5 needs 25 * 1024. A hint of 0 asks for a full test.
    signed char sphere(int32_t x, int32_t y, int32_t z, int32_t radiusSq, signed char hint) {
        return camera->sphereInFrustum(at(x, y, z), radiusSq, hint);
    }
    // The box is a cube with the same half edge on the three axes. Unlike a sphere's, its
    // non-negative hint is the mask of planes to test: 0x3F asks for all six, 0 for none.
    signed char box(int32_t x, int32_t y, int32_t z, int32_t half, signed char hint) {
        return camera->centeredBoxInFrustum(at(x, y, z), at(half, half, half), hint);
    }
    // A 480 x 320 view with the clip distances near and far.
    void view(int32_t near, int32_t far) {
        renderer->setNearFar(near, far);
        renderer->setViewport(0, 0, 480, 320);
        // The camera is placed after the distances and the viewport, and a test that changes the
        // view later, as with setFOV, places it again before projecting.
        camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    }

    JavaPtr<testsupport::RecordingBackEnd> renderer;
    JavaPtr<VCamera> camera;
};

class CameraView : public CameraTest {};

TEST_F(CameraView, AFreshRendererSeesAheadAfterItsFirstViewport) {
    renderer->setViewport(0, 0, 480, 320);  // divided by a zero field of view before
    EXPECT_EQ(camera->halfFovX, 591);
    EXPECT_EQ(camera->halfFovY, 393);
    camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    EXPECT_TRUE(camera->pointInFrustum(0, 0, 10240));
    EXPECT_TRUE(renderer->isInFrustum(at(0, 0, 10240), 16));
    EXPECT_FALSE(camera->pointInFrustum(0, 0, 80000));
    EXPECT_EQ(sphere(0, 0, 80000, 16, 0), -6) << "beyond the far plane";
    EXPECT_FALSE(renderer->isInFrustum(at(0, 0, -10240), 16)) << "behind the camera";
}

TEST_F(CameraView, PointsStraightAheadProjectToTheCentre) {
    view(64, 65536);
    for (int32_t depth : {1024, 3000, 10240, 40000, 65000}) {
        auto out = at(0, 0, 0);
        renderer->projectVertex(at(0, 0, depth), out);
        // Screen x and y are in 1/1024 pixel, so 240 * 1024 is the middle of the 480 columns and
        // the tolerance of 2 is 1/512 of a pixel.
        EXPECT_NEAR(out->x, 240 * 1024, 2) << depth;
        EXPECT_NEAR(out->y, 160 * 1024, 2) << depth;
        EXPECT_EQ(out->z, depth);
    }
    auto out = at(0, 0, 0);
    renderer->projectVertex(at(0, 0, 10240), out);
    EXPECT_EQ(out->x, 245759) << "the truncations of the view set-up";
    EXPECT_EQ(out->y, 163839);
}

TEST_F(CameraView, SetFOVRecomputesTheViewOfTheLastViewport) {
    view(64, 65536);
    renderer->setFOV(2048);  // 90 degrees across: the edges lie at x = +-z
    EXPECT_EQ(camera->halfFovX, 1024);
    // This is 503316480 / 2048 = 245760, half the screen's width in 1/1024 pixel, so a point whose
    // x equals its depth lands exactly half a screen away from the centre.
    EXPECT_EQ(camera->focalX, (480 << 20) / 2048);
    camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    auto out = at(0, 0, 0);
    renderer->projectVertex(at(10240, 0, 10240), out);
    // Camera x runs against screen x: the point at +x lands on the left edge and the one at -x on
    // the right edge, 480 pixels across.
    EXPECT_NEAR(out->x, 0, 2);
    renderer->projectVertex(at(-10240, 0, 10240), out);
    EXPECT_NEAR(out->x, 480 * 1024, 2);
}

TEST_F(CameraView, SetupViewKeepsTheLastGoodViewForEmptySizesOrVanishingAngles) {
    view(64, 65536);
    struct Case {
        int32_t fov, width, height;
    };
    // At 480 x 320 a field of view of 2 or 3 gives a vertical half angle of 0.
    const std::vector<Case> cases = {{0, 480, 320},   {1, 480, 320},  {2, 480, 320},
                                     {3, 480, 320},   {1182, 0, 320}, {1182, 480, 0},
                                     {1182, -5, 320}, {1182, 480, -1}};
    for (const Case& c : cases) {
        // The field is written directly and setupView called by hand, so each case meets the guard
        // with its own numbers. Nothing restores the view between cases: one that got through
        // would spoil the values expected here and in the cases after it. Fields of view of 0 and
        // 1 already halve to 0 horizontally.
        camera->fov = c.fov;
        camera->setupView(c.width, c.height);
        EXPECT_EQ(camera->halfFovX, 591) << c.fov << " " << c.width << " " << c.height;
        EXPECT_EQ(camera->halfFovY, 393);
        // (480 << 20) / 1182 is 425817 after rounding down, the focal length that view left
        // behind.
        EXPECT_EQ(camera->focalX, 425817);
    }
}

TEST_F(CameraView, DegenerateDivisorsAreSkipped) {
    // With near and far both 1024 the depth range, far minus near, is 0, and the depth scale
    // divides by it.
    view(1024, 1024);
    JavaPtr<JArray<int32_t>> in(new JArray<int32_t>(3));
    (*in)[2] = 4096;
    JavaPtr<JArray<int32_t>> out(new JArray<int32_t>(3));
    (*out)[0] = 77;
    EXPECT_EQ(camera->project(in, out, 0, 3, 1), 0) << "far equal to near";
    // The 77 stored beforehand would be gone if the refused projection had written its x.
    EXPECT_EQ((*out)[0], 77);

    view(64, 65536);
    EXPECT_GT(camera->project(in, out, 0, 3, 1), 0);
    // 67107840 over a range of 65472 rounds down to 1024, and 1024 * 4096 >> 10 gives 4096 back.
    // The product is taken before the shift.
    EXPECT_EQ((*out)[2], ((65535 << 10) / (65536 - 64)) * 4096 >> 10);
    for (int32_t segments : {0, -3}) {
        renderer->calls.clear();
        renderer->drawSphere(at(0, 0, 0), 1024, segments, 0);
        EXPECT_TRUE(renderer->calls.empty()) << segments;
    }
    renderer->calls.clear();
    renderer->drawSphere(at(0, 0, 0), 1024, 4, 0);
    // Four segments give 12 lines, which the checks below read as three groups of four starting at
    // indices 0, 4 and 8. In each recorded line the first 16 characters hold the start point and
    // the last eight the colour.
    ASSERT_EQ(renderer->calls.size(), 12u);
    EXPECT_EQ(renderer->calls[0].substr(0, 16), "line 0 0 1024 / ");
    EXPECT_EQ(renderer->calls[0].substr(renderer->calls[0].size() - 8), "ffff0000");
    EXPECT_EQ(renderer->calls[4].substr(0, 16), "line 1024 0 0 / ");
    EXPECT_EQ(renderer->calls[8].substr(renderer->calls[8].size() - 8), "ff0000ff");
}

class CameraHints : public CameraTest {};

TEST_F(CameraHints, SpheresGiveThePlaneTheyLieBehindOrStraddle) {
    view(10240, 65536);  // near plane 10 units ahead, far from the side planes there
    EXPECT_EQ(sphere(0, 0, 20480, 1024, 0), 0) << "wholly inside";
    // The centre lies on the near plane itself, so the sphere reaches 1 unit to either side of it.
    // The near plane is number 4, and 1 << 4 is 16.
    EXPECT_EQ(sphere(0, 0, 10240, 1024, 0), 16) << "straddling the near plane";
    EXPECT_EQ(sphere(0, 40000, 20480, 16, 0), -3) << "above: behind plane 2";
    // Behind planes 0 and 2 both: a full test names plane 0, the hint plane 2.
    EXPECT_EQ(sphere(20000, 20000, 20480, 16, 0), -1);
    EXPECT_EQ(sphere(20000, 20000, 20480, 16, -3), -3);
    // -128 is the answer when no single plane was found but the sphere misses the one around the
    // whole frustum. A caller's hint that already names a plane, such as -2 below, is handed back
    // instead.
    EXPECT_EQ(sphere(0, 0, -400000, 16, 0), -128) << "outside the frustum sphere";
    EXPECT_EQ(sphere(0, 0, -400000, 16, 5), -128);
    EXPECT_EQ(sphere(0, 0, -400000, 16, -2), -2) << "keeps an old negative hint";
    EXPECT_EQ(sphere(0, 0, 20480, 1024, -3), 0) << "the hinted plane no longer excludes it";
}

// A sphere that reaches into the view by a far corner is kept: each holds a
// point just inside a far corner, its centre 4 units beyond that point (away
// from the frustum's centre) and its radius 5. The squared distance between
// its centre and the frustum's exceeds the sum of the two squared radii,
// though the distance stays under the sum of the radii.
TEST_F(CameraHints, SpheresReachingInByAFarCornerAreKept) {
    view(10240, 65536);
    const double hx = camera->halfFovX / 1024.0, hy = camera->halfFovY / 1024.0;
    const double z = 63.7, mid = 37.0;  // just before the far plane (64); the centre
    for (const auto& [sx, sy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        const double x = 0.97 * sx * hx * z, y = 0.97 * sy * hy * z;
        // For the corner 1, 1 the point is about (35.7, 23.7, 63.7), some 50.5 units from the
        // frustum's centre. The factor out is then about 0.079, which pushes the sphere's centre 4
        // units further along the same line.
        const double out = 4.0 / std::sqrt(x * x + y * y + (z - mid) * (z - mid));
        auto fixedUnits = [](double v) { return int32_t(std::lround(v * 1024)); };
        const signed char seen = sphere(fixedUnits(x * (1 + out)), fixedUnits(y * (1 + out)),
                                        fixedUnits(z + (z - mid) * out), 25 * 1024, 0);
        EXPECT_GE(seen, 0) << "corner " << sx << " " << sy;
        // The push takes the sphere's centre to a depth of about 65.8, 1.8 units past the far
        // plane at 64 and well within the radius of 5.
        EXPECT_NE(seen & (1 << VCamera::PLANE_FAR), 0) << "it straddles the far plane";
    }
}

TEST_F(CameraHints, HintsThatNameNoPlaneTestAllSix) {
    view(10240, 65536);
    // Hints -1 to -6 name planes 0 to 5. From -7 down the number would index past the last plane,
    // so the answer must be that of a full test.
    for (signed char hint : {-7, -8, -100, -127, -128}) {
        EXPECT_EQ(sphere(0, 0, 20480, 1024, hint), 0) << int(hint);
        EXPECT_EQ(sphere(40000, 0, 20480, 16, hint), -1) << int(hint);
        EXPECT_EQ(box(0, 0, 20480, 512, hint), 0) << int(hint);
        EXPECT_EQ(box(-40000, 0, 20480, 512, hint), -2) << int(hint);
    }
    // 0x40 without its high bit is a mask of 0, so even the near plane that this box straddles
    // goes untested.
    EXPECT_EQ(box(0, 0, 10240, 512, 0x40), 0) << "bits above the six planes are dropped";
}

TEST_F(CameraHints, BoxesGiveThePlaneTheyLieBehindOrStraddle) {
    view(10240, 65536);
    EXPECT_EQ(box(0, 0, 20480, 512, 0x3F), 0);
    EXPECT_EQ(box(0, 0, 10240, 512, 0x3F), 16);
    EXPECT_EQ(box(0, 0, 10240, 512, 0), 0) << "a mask of 0 tests nothing";
    EXPECT_EQ(box(0, 40000, 20480, 512, 0x3F), -3);
    EXPECT_EQ(box(40000, 40000, 20480, 512, -3), -3);
    // Plane 0 no longer excludes the box, but plane 1 does.
    EXPECT_EQ(box(-40000, 0, 20480, 512, -1), -2);
    auto centre = at(0, 0, 0);
    auto half = at(512, 0, 0);
    // The turn sends the box's x axis to z, so a half size of 512 along x becomes 512 along z.
    // Both points passed in are outputs as well, and a caller that needs the old values must copy
    // them first.
    auto turn = jnew<Matrix33>();
    turn->axisX->set(0, 0, 1024);
    turn->axisZ->set(-1024, 0, 0);
    EXPECT_EQ(camera->centeredBoxInFrustum(centre, half, turn, at(0, 0, 20480), 0x3F), 0);
    EXPECT_EQ(centre->z, 20480) << "the centre is moved in place";
    EXPECT_EQ(half->z, 512) << "the half size is turned in place";
}

class CameraClipping : public CameraTest {
  protected:
    using Shorts = JavaPtr<JArray<short>>;
    // Makes an array of n shorts that starts with the given values. The list must not be longer
    // than n.
    static Shorts shorts(int32_t n, const std::vector<short>& first) {
        Shorts a(new JArray<short>(n));
        for (size_t i = 0; i < first.size(); ++i) {
            (*a)[static_cast<int32_t>(i)] = first[i];
        }
        return a;
    }
};

TEST_F(CameraClipping, CutTrianglesStopWhereTheArraysEnd) {
    view(1024, 65536);
    // One vertex behind the near plane: cutting makes two vertices and two
    // triangles.
    const std::vector<int32_t> corners = {0,     0,    -4096, 1, 2, 3,  //
                                          2048,  0,    10240, 4, 5, 6,  //
                                          -2048, 1024, 10240, 7, 8, 9};
    struct Case {
        const char* name;
        int32_t vertexRoom;
        int32_t indexRoom;
        int32_t triangles;
        int32_t vertices;
    };
    const std::vector<Case> cases = {
        {"room for everything", 5, 6, 2, 5},
        {"no room for the cut vertices", 3, 6, 0, 3},
        {"room for one cut vertex", 4, 6, 0, 3},
        {"room for one triangle", 5, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A vertex takes six ints, its position and three further values that are cut along with
        // it. The smallest room, 3 vertices, is 18 ints and just holds the corners.
        JavaPtr<JArray<int32_t>> vertices(new JArray<int32_t>(6 * c.vertexRoom));
        for (size_t i = 0; i < corners.size(); ++i) {
            (*vertices)[static_cast<int32_t>(i)] = corners[i];
        }
        // The two index lists are the input and the space to write a clipped list into. On entry
        // counts holds the triangles and the vertices; on return its third entry tells which list
        // has the result.
        VCamera::ShortArrays buffers(new JArray<Shorts>(2));
        (*buffers)[0] = shorts(c.indexRoom, {0, 1, 2});
        (*buffers)[1] = shorts(c.indexRoom, {});
        JavaPtr<JArray<int32_t>> counts(new JArray<int32_t>(3));
        (*counts)[0] = 1;
        (*counts)[1] = 3;
        camera->clipToFrustum(counts, 1 << VCamera::PLANE_NEAR, buffers, vertices);
        EXPECT_EQ((*counts)[0], c.triangles);
        // When either array runs out, the cut triangle is dropped whole and its new vertices are
        // not counted, so the total falls back to the original 3.
        EXPECT_EQ((*counts)[1], c.vertices);
        // Six indices are read below, which the list with room for 3 could not supply.
        if (c.triangles == 2) {
            const JArray<int32_t>& v = *vertices;
            EXPECT_NEAR(v[6 * 3 + 2], 1024, 16) << "the cut vertices lie on the near plane";
            EXPECT_NEAR(v[6 * 4 + 2], 1024, 16);
            // Vertex 3 cuts the edge from 0 to 1 and vertex 4 the edge from 2 to 0. The remaining
            // four-sided piece 3, 1, 2, 4 is split into two triangles that keep the winding.
            const JArray<short>& result = *(*buffers)[(*counts)[2]];
            EXPECT_EQ((std::vector<short>{result[0], result[1], result[2], result[3], result[4],
                                          result[5]}),
                      (std::vector<short>{3, 1, 2, 3, 2, 4}));
        }
    }
}

TEST_F(CameraClipping, TrianglesOutsideASidePlaneAreDroppedAndTheRestKept) {
    view(1024, 65536);
    const std::vector<int32_t> corners = {-1024, 0,    10240, 0, 0, 0, 1024,  0,   10240, 0, 0, 0,
                                          0,     1024, 10240, 0, 0, 0, 40000, 0,   10240, 0, 0, 0,
                                          41000, 0,    10240, 0, 0, 0, 40000, 900, 10240, 0, 0, 0};
    JavaPtr<JArray<int32_t>> vertices(new JArray<int32_t>(static_cast<int32_t>(corners.size())));
    for (size_t i = 0; i < corners.size(); ++i) {
        (*vertices)[static_cast<int32_t>(i)] = corners[i];
    }
    VCamera::ShortArrays buffers(new JArray<Shorts>(2));
    (*buffers)[0] = shorts(6, {3, 4, 5, 0, 1, 2});
    (*buffers)[1] = shorts(6, {});
    JavaPtr<JArray<int32_t>> counts(new JArray<int32_t>(3));
    (*counts)[0] = 5;  // more than the buffer holds: only its two are read
    (*counts)[1] = 6;
    // The mask 0x0F names the four side planes alone. At a depth of 10240 the view reaches 591 *
    // 10240 / 1024 = 5910 to each side, so the triangle near x = 40000 goes and the one within
    // 1024 stays.
    camera->clipToFrustum(counts, 0x0F, buffers, vertices);
    EXPECT_EQ((*counts)[0], 1);
    // The surviving triangle was written to the second list, so its indices must be read from
    // there and not from the input list.
    EXPECT_EQ((*counts)[2], 1);
    EXPECT_EQ((*(*buffers)[1])[0], 0);
}

}  // namespace
}  // namespace scenetest
