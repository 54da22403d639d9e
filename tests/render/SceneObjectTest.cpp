// Scene objects: placement rows, transforms, the animation cycle, and the
// bounding sphere and box updates.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SceneFixture.h"
#include "render3d/SceneObject.h"

namespace scenetest {
namespace {

using core::Matrix33;
using core::Point3D;
using render3d::SceneObject;

JavaPtr<JArray<int32_t>> objectInts(const std::vector<int32_t>& values) {
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(static_cast<int32_t>(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = values[i];
    }
    return a;
}

// A quarter turn about Z: X goes to Y.
JavaPtr<Matrix33> quarterTurnZ() {
    auto m = jnew<Matrix33>();
    // Only the X and Y axes are set; Z stays as the constructor left it. The box test relies on
    // that being the unit axis, since its z extent of 128 comes through the turn unchanged.
    m->axisX->set(0, 1024, 0);
    m->axisY->set(-1024, 0, 0);
    return m;
}

class SceneObjects : public SceneTest {};

TEST_F(SceneObjects, AnimationCyclesFromTheObjectsOwnId) {
    auto object = jnew<SceneObject>();
    object->setObject(12);
    object->animation = objectInts({10, 4, 3});
    std::vector<int32_t> ids;
    // The row means first id 10, four ids, three frames a step. Object 12 starts two places into
    // the cycle, so frame f gives 10 + (2 + f / 3) % 4: frame 6 wraps to 10 and frame 12 is back
    // at 12.
    for (int32_t frame = 0; frame < 13; ++frame) {
        ids.push_back(object->getObject(frame));
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 12, 12, 13, 13, 13, 10, 10, 10, 11, 11, 11, 12}));
}

TEST_F(SceneObjects, AnimationsWithoutAPositiveCountOrStepDoNotAnimate) {
    // A zero count or step must not end up as a divisor, and the last row has no step cell to
    // read. The object then keeps its own id, not the row's first id 10.
    const std::vector<std::vector<int32_t>> rows = {
        {10, 0, 3}, {10, 4, 0}, {10, -4, 3}, {10, 4, -3}, {10, 4}};
    for (const auto& row : rows) {
        auto object = jnew<SceneObject>();
        object->setObject(12);
        object->animation = objectInts(row);
        for (int32_t frame = 0; frame < 20; ++frame) {
            ASSERT_EQ(object->getObject(frame), 12)
                << "row size " << row.size() << " frame " << frame;
        }
    }
}

TEST_F(SceneObjects, SetTransformKeepsWhatIsNotGiven) {
    auto object = jnew<SceneObject>();
    object->setTransform(quarterTurnZ(), point(1, 2, 3));
    object->setTransform(nullptr, point(4, 5, 6));
    EXPECT_EQ(object->rotation->axisX->y, 1024) << "a null rotation keeps the rotation";
    object->setTransform(Matrix33::IDENTITY(), nullptr);
    EXPECT_TRUE(object->rotation->isIdentity());
    EXPECT_EQ(object->position->x, 4) << "a null position keeps the position";
    EXPECT_NE(object->rotation, Matrix33::IDENTITY()) << "the rotation is a copy";
}

TEST_F(SceneObjects, PlacementRowsReadRotationsOnlyForTypeOne) {
    auto turned = jnew<SceneObject>();
    // Both objects read the same row, so the type argument alone decides whether a rotation is
    // made. The row holds the id, the position, then the three axes; -1024 is the first cell of
    // axis Y.
    turned->init(PLACED, 0, 1);
    EXPECT_EQ(turned->objectId, 3);
    EXPECT_EQ(turned->position->z, 3072);
    ASSERT_NE(turned->rotation, nullptr);
    EXPECT_EQ(turned->rotation->axisY->x, -1024);
    auto plain = jnew<SceneObject>();
    plain->init(PLACED, 0, 0);
    EXPECT_EQ(plain->rotation, nullptr);
}

TEST_F(SceneObjects, SphereRadiusGrowsWithTheSquareOfTheLargestScaleMagnitude) {
    struct Case {
        int32_t sx, sy, sz;
        int32_t radiusSq;
        int32_t expected;
    };
    // Scales are fixed point with 1024 as one, so 2048 doubles the radius and turns 1000 into
    // 4000. For 1048576 the product before dividing is 2^20 x 2^22 = 2^42; the last case would
    // come to 2^50 and is held at the largest int.
    const std::vector<Case> cases = {
        {1024, 1024, 1024, 1000, 1000},
        {2048, 1024, 1024, 1000, 4000},
        {1024, 1024, 2048, 1000, 4000},
        {-3072, 1024, 1024, 1000, 9000},             // a mirrored axis scales by its size
        {2048, 1024, 1024, 1048576, 4194304},        // needs more than 32 bits on the way
        {1 << 20, 1024, 1024, 1 << 30, 0x7FFFFFFF},  // kept within an int
    };
    for (const Case& c : cases) {
        auto object = jnew<SceneObject>();
        object->sphereSource = 0;
        object->sphereData = objectInts({0, 0, 0, c.radiusSq});
        object->setScale(point(c.sx, c.sy, c.sz));
        object->updateBoundingSphere();
        EXPECT_EQ(object->boundRadiusSq, c.expected) << c.sx << " " << c.sy << " " << c.sz;
    }
}

TEST_F(SceneObjects, SphereCentreIsTurnedThenMoved) {
    auto object = jnew<SceneObject>();
    object->updateBoundingSphere();
    EXPECT_EQ(object->boundCentre, nullptr) << "no sphere source, no sphere";
    object->sphereSource = 0;
    object->sphereData = objectInts({1024, 0, 0, 64});
    // The local centre (1024, 0, 0) turns to (0, 1024, 0), then the position adds 2048 on z. No
    // scale is set, so the squared radius stays 64.
    object->setTransform(quarterTurnZ(), point(0, 0, 2048));
    object->updateBounding();
    ASSERT_NE(object->boundCentre, nullptr);
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*object->boundCentre), "0 1024 2048");
    EXPECT_EQ(object->boundRadiusSq, 64);
}

TEST_F(SceneObjects, BoundingBoxesFollowScaleRotationAndPosition) {
    auto object = jnew<SceneObject>();
    object->setObject(5);
    object->setTransform(nullptr, point(1000, 0, 0));
    object->updateBoundingAABB();
    ASSERT_NE(object->boxCentre, nullptr);
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*object->boxCentre), "1100 0 0");
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*object->boxHalfSize), "512 256 128");

    // The scale stretches the extents but not the centre's offset: x grows from 512 to 1024 and
    // turns into y, while the offset of 100 turns into y unscaled. Extents stay positive although
    // axis Y points to -X.
    object->setScale(point(2048, 1024, 1024));
    object->setTransform(quarterTurnZ(), nullptr);
    object->updateBoundingAABB();
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*object->boxCentre), "1000 100 0");
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*object->boxHalfSize), "256 1024 128")
        << "the box turned a quarter swaps its x and y extents";

    // The box of object 5 must not outlive the change of id, so the update clears both fields
    // instead of leaving the old values.
    object->setObject(4);  // no bounding box
    object->updateBoundingAABB();
    EXPECT_EQ(object->boxCentre, nullptr);
    EXPECT_EQ(object->boxHalfSize, nullptr);
}

}  // namespace
}  // namespace scenetest
