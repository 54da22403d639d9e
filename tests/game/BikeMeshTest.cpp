// The bike and its rider as drawn against the bodies they are drawn on: each
// mesh placed as the game places it (at its part, turned by its frame, then
// the game object's preDraw) on a bike standing on flat ground. The wheels
// stand on the ground with the radius their spin rolls on, the frame spans
// the wheelbase along the track, and each limb runs along its bone. Meshes
// come from their OBJ sources: a mesh unit is drawn as 1024 world units and a
// world unit is 32 physics units, as for the tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RideViewFixture.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/tables/Tables.h"

namespace vx::test {
namespace {

using BikeMeshPoint = std::array<double, 3>;

constexpr double BIKE_MESH_WORLD_PER_UNIT = 1024.0;
constexpr double BIKE_MESH_PHYSICS_PER_WORLD = 32.0;
// The wheels turn once per 32768 physics units travelled: they roll on
// 32768 / 2 pi, in world units.
const double BIKE_MESH_ROLLING_RADIUS = 32768.0 / (2 * M_PI) / BIKE_MESH_PHYSICS_PER_WORLD;

std::vector<BikeMeshPoint> bikeMeshVertices(const std::string& name) {
    std::vector<BikeMeshPoint> out;
    std::ifstream in(std::filesystem::path(VX_CONTENT_DIR) / "meshes" / (name + ".obj"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) == 0) {
            std::istringstream row(line.substr(2));
            BikeMeshPoint v{};
            if (row >> v[0] >> v[1] >> v[2]) {
                out.push_back(v);
            }
        }
    }
    return out;
}

struct BikeMeshDrawn {
    std::vector<BikeMeshPoint> points;  // world units
    BikeMeshPoint low{INFINITY, INFINITY, INFINITY};
    BikeMeshPoint high{-INFINITY, -INFINITY, -INFINITY};
    double extent(int axis) const { return high[axis] - low[axis]; }
};

class BikeMesh : public RideViewFixture {
  protected:
    void SetUp() override {
        RideViewFixture::SetUp();
        for (int32_t tick = 0; tick < 12; ++tick) {  // settled on the flat run-up
            bike->handlePhysicsInputDigital(0);
            bike->tick(terrain);
        }
    }
    // Mesh row `row` of system s drawn as the game draws it.
    BikeMeshDrawn drawn(const GameBike::System& s, int32_t row, const std::string& mesh) {
        JavaPtr<core::Point3D> at = jnew<core::Point3D>();
        JavaPtr<core::Matrix33> turn = jnew<core::Matrix33>();
        s->getPosition(core::tables::Tables::getValue(s->meshTable, row, 1), at);
        s->deriveOrientation(core::tables::Tables::getValue(s->meshTable, row, 2), turn);
        EXPECT_FALSE(game->preDraw(s, row, at, turn));
        const core::Point3D* axes[3] = {turn->axisX.get(), turn->axisY.get(), turn->axisZ.get()};
        BikeMeshDrawn out;
        const std::vector<BikeMeshPoint> source = bikeMeshVertices(mesh);
        EXPECT_FALSE(source.empty()) << mesh;
        for (const BikeMeshPoint& v : source) {
            BikeMeshPoint w = {at->x / BIKE_MESH_PHYSICS_PER_WORLD,
                               at->y / BIKE_MESH_PHYSICS_PER_WORLD,
                               at->z / BIKE_MESH_PHYSICS_PER_WORLD};
            for (int k = 0; k < 3; ++k) {  // axes are FM: 1024 = 1.0
                const double units = v[k] * BIKE_MESH_WORLD_PER_UNIT;
                w[0] += axes[k]->x / 1024.0 * units;
                w[1] += axes[k]->y / 1024.0 * units;
                w[2] += axes[k]->z / 1024.0 * units;
            }
            for (int c = 0; c < 3; ++c) {
                out.low[c] = std::min(out.low[c], w[c]);
                out.high[c] = std::max(out.high[c], w[c]);
            }
            out.points.push_back(w);
        }
        return out;
    }
    // Part i of system s in world units.
    BikeMeshPoint part(const GameBike::System& s, int32_t i) {
        JavaPtr<core::Point3D> p = jnew<core::Point3D>();
        s->getPosition(i, p);
        return {p->x / BIKE_MESH_PHYSICS_PER_WORLD, p->y / BIKE_MESH_PHYSICS_PER_WORLD,
                p->z / BIKE_MESH_PHYSICS_PER_WORLD};
    }
};

constexpr int32_t BIKE_MESH_FRONT_WHEEL_PART = 4;
constexpr int32_t BIKE_MESH_REAR_WHEEL_PART = 5;

TEST_F(BikeMesh, TheWheelsStandOnTheGroundWithTheRadiusTheyRollOn) {
    for (const auto& [row, wheelPart] :
         {std::pair{1, BIKE_MESH_FRONT_WHEEL_PART}, {2, BIKE_MESH_REAR_WHEEL_PART}}) {
        SCOPED_TRACE("mesh row " + std::to_string(row));
        const BikeMeshDrawn wheel = drawn(bike->bike, row, "bike-wheel");
        const BikeMeshPoint contact = part(bike->bike, wheelPart);
        const double r = BIKE_MESH_ROLLING_RADIUS;
        // A 16-sided wheel turned by its spin: its extents lie within
        // cos(pi / 16) of its radius.
        EXPECT_NEAR(wheel.extent(0) / 2, r, 0.04 * r) << "along the track";
        EXPECT_NEAR(wheel.extent(1) / 2, r, 0.04 * r) << "upright";
        EXPECT_LT(wheel.extent(2), 0.5 * r) << "its axle runs across the track";
        EXPECT_NEAR((wheel.low[0] + wheel.high[0]) / 2, contact[0], 0.05 * r);
        const double ground = groundAt(static_cast<int32_t>(contact[0]));
        EXPECT_NEAR(wheel.low[1], ground, 0.05 * r) << "it neither floats nor sinks";
    }
}

TEST_F(BikeMesh, TheFrameSpansTheWheelbaseAlongTheTrack) {
    const BikeMeshDrawn frame = drawn(bike->bike, 0, "bike-frame");
    const BikeMeshPoint rear = part(bike->bike, BIKE_MESH_REAR_WHEEL_PART);
    const BikeMeshPoint front = part(bike->bike, BIKE_MESH_FRONT_WHEEL_PART);
    const double r = BIKE_MESH_ROLLING_RADIUS;
    // From hub to hub, give or take a wheel's radius, and as high as a seat.
    EXPECT_NEAR(frame.low[0], rear[0], r);
    EXPECT_NEAR(frame.high[0], front[0], r);
    EXPECT_LT(frame.extent(1), front[0] - rear[0]);
    EXPECT_LT(frame.extent(2), 0.5 * (front[0] - rear[0])) << "the bike is not turned across";
}

TEST_F(BikeMesh, EachLimbRunsAlongItsBoneFromItsJoint) {
    // Rows of the rider's mesh table: the mesh, the joint it hangs from and
    // the joint its bone runs to (content/physics/rider.json's parts).
    struct Limb {
        int32_t row;
        const char* mesh;
        int32_t from, to;
    };
    const Limb limbs[] = {
        {0, "rider-torso", 0, 2},  {2, "rider-arm", 3, 4},  {3, "rider-arm", 5, 6},
        {4, "rider-thigh", 12, 7}, {5, "rider-shin", 7, 8}, {6, "rider-thigh", 13, 10},
        {7, "rider-shin", 10, 11},
    };
    for (const Limb& limb : limbs) {
        SCOPED_TRACE(std::string(limb.mesh) + " row " + std::to_string(limb.row));
        const BikeMeshDrawn drawnLimb = drawn(bike->rider, limb.row, limb.mesh);
        const BikeMeshPoint a = part(bike->rider, limb.from);
        const BikeMeshPoint b = part(bike->rider, limb.to);
        const BikeMeshPoint bone = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double length = std::sqrt(bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]);
        ASSERT_GT(length, 0);
        double nearest = INFINITY, farthest = -INFINITY, aside = 0;
        for (const BikeMeshPoint& p : drawnLimb.points) {
            const BikeMeshPoint d = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
            const double along = (d[0] * bone[0] + d[1] * bone[1] + d[2] * bone[2]) / length;
            const double all = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            nearest = std::min(nearest, along);
            farthest = std::max(farthest, along);
            aside = std::max(aside, std::sqrt(std::max(0.0, all - along * along)));
        }
        EXPECT_NEAR(nearest, 0, 0.05 * length) << "it starts at its joint";
        EXPECT_NEAR(farthest, length, 0.25 * length) << "it ends near the next joint";
        EXPECT_LT(aside, 0.6 * length) << "it is thinner than long";
    }
}

}  // namespace
}  // namespace vx::test
