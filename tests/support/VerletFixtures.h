// Test helper: builds Verlet definitions (the definition row and its
// sub-tables) and terrain profiles into a TableStore. Stick rest lengths
// squared come from the part positions; keyframe quaternions are flipped so
// that each has a non-negative dot product with the same record of the
// previous frame; build() refuses (std::invalid_argument naming the fault)
// any definition the system's init would refuse.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TableStore.h"

namespace vx::test {

// Where a built definition lives: row `row` of table `table`.
struct Definition {
    int32_t table = -1;
    int32_t row = 0;
};

class KeyframeBuilder {
  public:
    // A record: frame row 0 carries the root offset, others a bone turn.
    struct Record {
        int32_t frameRow;
        std::array<int32_t, 4> value;  // root: x, y, z, unused; bone: w, x, y, z
    };
    void frame(const std::vector<Record>& records);
    // Six shorts a record, frame-major, signs made consecutive.
    std::vector<short> shorts() const;
    int32_t frames() const { return static_cast<int32_t>(frameList.size()); }

  private:
    std::vector<std::vector<Record>> frameList;
};

class VerletBuilder {
  public:
    explicit VerletBuilder(TableStore& store) : store(store) {}

    int32_t part(int32_t x, int32_t y, int32_t z, int32_t weight = 1, int32_t flags = 0);
    // A stick at its current length (rest length squared from the parts).
    void stick(int32_t a, int32_t b, int32_t stiffness = 1024);
    void stickWithRest(int32_t a, int32_t b, int32_t restSquared, int32_t stiffness = 1024);
    // Axis codes: (origin, target) per axis; -1 target: axis not given.
    void pose(std::array<int32_t, 6> axes, int32_t boneLength = 0, int32_t parent = -1,
              std::array<int32_t, 3> offset = {0, 0, 0});
    void planeConstraint(int32_t nx, int32_t ny, int32_t nz, int32_t d, int32_t stiffness,
                         int32_t mask);
    void planeSeparation(int32_t a, int32_t axis, int32_t minimum, int32_t mask);
    void axisConstraint(int32_t a, int32_t b, std::array<int32_t, 3> u, std::array<int32_t, 3> v,
                        int32_t minimum, int32_t maximum);
    void virtualPart(int32_t part, int32_t phase, int32_t a, int32_t b, int32_t c);
    // Planes (nx, ny, nz) in the frame row's local space.
    void reachCone(int32_t frameRow, int32_t a, int32_t b,
                   const std::vector<std::array<int32_t, 3>>& planes);
    void animation(const KeyframeBuilder& keys, int32_t mode, int32_t repeat, int32_t ticks);
    void mesh(int32_t objectIndex, int32_t part, int32_t frameRow);

    int32_t gravity = 0;
    int32_t friction = 0;
    int32_t iterations = 1;
    int32_t restThreshold = 0;
    int32_t restTicks = 0;
    int32_t flags = 0;
    int32_t mainPart = 0;

    Definition build();
    // The same tables without the check (for data the system must refuse).
    Definition buildUnchecked();
    // The definition row's 18 cells as build would write them (to damage).
    std::vector<int32_t> row();

  private:
    int32_t addTable(int32_t width, const std::vector<int32_t>& cells);

    TableStore& store;
    std::vector<std::array<int32_t, 5>> parts;
    std::vector<int32_t> sticks, poses, planeConstraints, planeSeparations, axisConstraints,
        virtualParts, reachCones, animations, meshes;
};

// Fixtures: small bodies that show each kind of constraint.
Definition twoPartStick(TableStore& store);  // two parts, one stick, gravity
Definition rigidTruss(TableStore& store);    // six parts, fifteen sticks, ground flags
Definition ragdoll(TableStore& store);       // fourteen parts, cones and axes
Definition keyframedArm(TableStore& store);  // two bones, one animation
// Three parts and two sticks at a right angle, part i carrying mesh i: the
// body the render extension tests draw.
Definition threeMeshedParts(TableStore& store);
// A ramp profile: flat, up at slope 1/2, a plateau, down, flat; physics units.
int32_t rampProfile(TableStore& store);

}  // namespace vx::test
