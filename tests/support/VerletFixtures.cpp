/*
 * Builds physics definitions for tests as tables in a TableStore. KeyframeBuilder collects frames
 * and flattens them to shorts; VerletBuilder gathers parts, sticks, poses and constraints in lists
 * and writes them out when the definition is built. The definition is one row that holds settings
 * and the ids of those tables. Parts and poses are referred to by the order they were added in, so
 * the order of calls in a fixture matters. The fixture functions at the end use these builders,
 * apart from the ramp, which is a plain table.
 */
#include "VerletFixtures.h"

#include <stdexcept>

#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

using verletphysics3d::VerletSystem3d;

// ---------------------------------------------------------------- keyframes

void KeyframeBuilder::frame(const std::vector<Record>& records) {
    frameList.push_back(records);
}

// Each record becomes six shorts: a 0, the frame row, then four cells of value. Records are
// matched between frames by their position k, so a bone must keep the same place in each frame for
// the sign correction to compare like with like.
std::vector<short> KeyframeBuilder::shorts() const {
    std::vector<short> out;
    std::vector<std::array<int32_t, 4>> previous;  // per record, as written
    for (size_t f = 0; f < frameList.size(); ++f) {
        for (size_t k = 0; k < frameList[f].size(); ++k) {
            Record r = frameList[f][k];
            // Row 0 is left out because its value is a plain triple, not a quaternion, and
            // negating it would change its meaning.
            if (r.frameRow > 0 && f > 0 && k < previous.size()) {
                // Consecutive keys of one bone on the same side of the
                // quaternion sphere, so that blending takes the short way.
                int64_t dot = 0;
                for (int i = 0; i < 4; ++i) {
                    dot += static_cast<int64_t>(previous[k][i]) * r.value[i];
                }
                // A quaternion and its negative are the same turn, so flipping all four components
                // changes only the path of the blend. After {887, 0, 0, 512}, a key {-989, 0, 0,
                // -265} gives a dot of -1012923 and is written as {989, 0, 0, 265}.
                if (dot < 0) {
                    for (int32_t& c : r.value) {
                        c = -c;
                    }
                }
            }
            if (previous.size() <= k) {
                previous.resize(k + 1);
            }
            // Keeps the value after any flip, so the next frame is compared with what was really
            // written and the signs stay consistent along the whole chain.
            previous[k] = r.value;
            out.push_back(0);
            out.push_back(static_cast<short>(r.frameRow));
            // A row 0 record has three numbers, so a 0 pads it to the common length; its fourth
            // value is dropped.
            if (r.frameRow == 0) {
                out.push_back(0);
                for (int i = 0; i < 3; ++i) {
                    out.push_back(static_cast<short>(r.value[i]));
                }
            } else {
                for (int i = 0; i < 4; ++i) {
                    out.push_back(static_cast<short>(r.value[i]));
                }
            }
        }
    }
    return out;
}

// -------------------------------------------------------------- definitions

int32_t VerletBuilder::part(int32_t x, int32_t y, int32_t z, int32_t weight, int32_t flags) {
    // The cells are stored with flags before weight, the reverse of the parameter order. The
    // returned index is what sticks, poses, meshes and masks use to name the part.
    parts.push_back({x, y, z, flags, weight});
    return static_cast<int32_t>(parts.size()) - 1;
}

// Takes the rest length from where the two parts stand now, so both must have been added before;
// at() throws for an unknown index.
void VerletBuilder::stick(int32_t a, int32_t b, int32_t stiffness) {
    int64_t squared = 0;
    for (int k = 0; k < 3; ++k) {
        int64_t d = parts.at(static_cast<size_t>(b))[k] - parts.at(static_cast<size_t>(a))[k];
        squared += d * d;
    }
    // The shift keeps the square in the same scale as the lengths, where 1024 is one unit. Parts
    // 2048 apart give 4194304 >> 10 = 4096, which is 2 squared times 1024.
    stickWithRest(a, b, static_cast<int32_t>(squared >> 10), stiffness);
}

void VerletBuilder::stickWithRest(int32_t a, int32_t b, int32_t restSquared, int32_t stiffness) {
    sticks.insert(sticks.end(), {a, b, restSquared, stiffness});
}

void VerletBuilder::pose(std::array<int32_t, 6> axes, int32_t boneLength, int32_t parent,
                         std::array<int32_t, 3> offset) {
    // The six cells are three pairs of part indices, for the X, Y and Z axes in that order. The
    // position of this pose in the list is the frame row that cones, meshes and keyframe records
    // refer to.
    poses.insert(poses.end(), axes.begin(), axes.end());
    poses.insert(poses.end(), {boneLength, parent, offset[0], offset[1], offset[2]});
}

void VerletBuilder::planeConstraint(int32_t nx, int32_t ny, int32_t nz, int32_t d,
                                    int32_t stiffness, int32_t mask) {
    planeConstraints.insert(planeConstraints.end(), {nx, ny, nz, d, stiffness, mask});
}

void VerletBuilder::planeSeparation(int32_t a, int32_t axis, int32_t minimum, int32_t mask) {
    planeSeparations.insert(planeSeparations.end(), {a, axis, minimum, mask});
}

void VerletBuilder::axisConstraint(int32_t a, int32_t b, std::array<int32_t, 3> u,
                                   std::array<int32_t, 3> v, int32_t minimum, int32_t maximum) {
    axisConstraints.insert(axisConstraints.end(),
                           {a, b, u[0], u[1], u[2], v[0], v[1], v[2], minimum, maximum});
}

void VerletBuilder::virtualPart(int32_t part, int32_t phase, int32_t a, int32_t b, int32_t c) {
    virtualParts.insert(virtualParts.end(), {part, phase, a, b, c});
}

void VerletBuilder::reachCone(int32_t frameRow, int32_t a, int32_t b,
                              const std::vector<std::array<int32_t, 3>>& planes) {
    std::vector<int32_t> cells;
    for (const auto& p : planes) {
        cells.insert(cells.end(), p.begin(), p.end());
    }
    // The planes go into a table of their own at once, and the row keeps only its id. The store
    // therefore grows here, before the definition is built.
    reachCones.insert(reachCones.end(), {frameRow, a, b, store.addInts(3, cells)});
}

void VerletBuilder::animation(const KeyframeBuilder& keys, int32_t mode, int32_t repeat,
                              int32_t ticks) {
    // The keys are flattened now, so frames added to the builder after this call do not reach the
    // animation.
    int32_t id = store.addShorts(VerletSystem3d::KEYFRAME_RECORD, keys.shorts());
    animations.insert(animations.end(), {keys.frames(), mode, repeat, ticks, id});
}

void VerletBuilder::mesh(int32_t objectIndex, int32_t part, int32_t frameRow) {
    meshes.insert(meshes.end(), {objectIndex, part, frameRow});
}

int32_t VerletBuilder::addTable(int32_t width, const std::vector<int32_t>& cells) {
    // An empty list gets no table, and -1 stands for it in the definition row.
    return cells.empty() ? -1 : store.addInts(width, cells);
}

// The order of the returned cells is the column layout of a definition and must not change. Braced
// lists are evaluated left to right, so the table ids also come out in a fixed order. Each call
// writes a new set of tables. The parts table is written even when there are no parts.
std::vector<int32_t> VerletBuilder::row() {
    std::vector<int32_t> partCells;
    for (const auto& p : parts) {
        partCells.insert(partCells.end(), p.begin(), p.end());
    }
    int32_t partsId = store.addInts(VerletSystem3d::PARTS_WIDTH, partCells);
    return {partsId,
            mainPart,
            addTable(VerletSystem3d::STICK_WIDTH, sticks),
            addTable(VerletSystem3d::POSE_WIDTH, poses),
            addTable(3, meshes),
            gravity,
            friction,
            iterations,
            restThreshold,
            restTicks,
            flags,
            0,
            addTable(VerletSystem3d::VIRTUAL_PART_WIDTH, virtualParts),
            addTable(VerletSystem3d::AXIS_CONSTRAINT_WIDTH, axisConstraints),
            addTable(VerletSystem3d::PLANE_SEPARATION_WIDTH, planeSeparations),
            addTable(VerletSystem3d::PLANE_CONSTRAINT_WIDTH, planeConstraints),
            addTable(VerletSystem3d::REACH_CONE_WIDTH, reachCones),
            addTable(VerletSystem3d::ANIMATION_WIDTH, animations)};
}

// Skips the check, so a test can obtain a definition that build would refuse.
Definition VerletBuilder::buildUnchecked() {
    std::vector<int32_t> cells = row();
    return Definition{store.addInts(static_cast<int32_t>(cells.size()), cells), 0};
}

// Throws at once when the definition has a fault, so a broken fixture shows where it is made and
// not later in a simulation. The tables already written stay in the store.
Definition VerletBuilder::build() {
    Definition d = buildUnchecked();
    std::string fault = VerletSystem3d::definitionFault(d.table, d.row);
    if (!fault.empty()) {
        throw std::invalid_argument("fixture refused: " + fault);
    }
    return d;
}

// ----------------------------------------------------------------- fixtures

Definition twoPartStick(TableStore& store) {
    // Two parts 2048 apart at height 4096, joined by one stick whose rest square is 4096.
    VerletBuilder b(store);
    b.part(0, 4096, 0, 1, 0x100);
    b.part(2048, 4096, 0, 1, 0x100);
    b.stick(0, 1);
    b.pose({0, 1, 0, -3, 0, -1});
    b.gravity = 5;
    b.iterations = 4;
    return b.build();
}

// Two nearly equilateral triangles with sides of about 2048, one at z 0 (parts 0 to 2) and one at
// z 1024 (parts 3 to 5). Joining each pair gives 15 sticks, which leaves the shape no way to fold.
Definition rigidTruss(TableStore& store) {
    VerletBuilder b(store);
    const int32_t ground = 0x100;
    int32_t x[3] = {0, 2048, 1024}, y[3] = {0, 0, 1774};
    for (int32_t z : {0, 1024}) {
        for (int i = 0; i < 3; ++i) {
            b.part(x[i], y[i] + 6144, z, 1, ground);
        }
    }
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t j = i + 1; j < 6; ++j) {
            b.stick(i, j);
        }
    }
    // Parts 1, 2 and 3 serve as the ends of X, Y and Z from part 0; part 3 lies straight along z
    // from it.
    b.pose({0, 1, 0, 2, 0, 3});
    b.gravity = 10;
    b.friction = 200;
    b.iterations = 8;
    b.restThreshold = 4;
    b.restTicks = 30;
    return b.build();
}

Definition ragdoll(TableStore& store) {
    VerletBuilder b(store);
    const int32_t ground = 0x100;
    int32_t pelvis = b.part(0, 8192, 0, 2, ground);
    int32_t chest = b.part(0, 9728, 0, 2);
    int32_t head = b.part(0, 10752, 0);
    int32_t lShoulder = b.part(-512, 9728, 0);
    int32_t rShoulder = b.part(512, 9728, 0);
    int32_t lElbow = b.part(-1280, 9216, 0);
    int32_t lHand = b.part(-1792, 8704, 0, 1, ground);
    int32_t rElbow = b.part(1280, 9216, 0);
    int32_t rHand = b.part(1792, 8704, 0, 1, ground);
    int32_t lKnee = b.part(-256, 7168, 300);
    int32_t lFoot = b.part(-256, 6144, 0, 1, ground);
    int32_t rKnee = b.part(256, 7168, 300);
    int32_t rFoot = b.part(256, 6144, 0, 1, ground);
    // No stick holds the neck; the virtual part below places it. Its height of 10240 is already
    // the midpoint of chest (9728) and head (10752), matching the weight of 512 out of 1024.
    int32_t neck = b.part(0, 10240, 0);
    int32_t limbs[][2] = {
        {pelvis, chest},        {chest, head},       {chest, lShoulder},  {chest, rShoulder},
        {lShoulder, rShoulder}, {lShoulder, lElbow}, {lElbow, lHand},     {rShoulder, rElbow},
        {rElbow, rHand},        {pelvis, lKnee},     {lKnee, lFoot},      {pelvis, rKnee},
        {rKnee, rFoot},         {lKnee, rKnee},      {pelvis, lShoulder}, {pelvis, rShoulder},
        {head, lShoulder},      {head, rShoulder},   {lShoulder, lHand},  {rShoulder, rHand},
        {pelvis, lFoot},        {pelvis, rFoot},     {lKnee, rFoot},      {rKnee, lFoot},
        {chest, lElbow}};
    for (auto& limb : limbs) {
        // Only the brace from left knee to right foot gets half stiffness; its mirror image keeps
        // 1024.
        b.stick(limb[0], limb[1], limb[0] == lKnee && limb[1] == rFoot ? 512 : 1024);
    }
    b.pose({rShoulder, lShoulder, pelvis, chest, 0, -1});  // torso: X across, Y up
    b.pose({pelvis, lKnee, 0, -3, 0, -1});                 // left thigh
    b.pose({pelvis, rKnee, 0, -3, 0, -1});                 // right thigh
    b.pose({0, -1, chest, head, 0, -1});                   // head: Y only
    b.virtualPart(neck, 0, chest, head, 512);
    const std::vector<std::array<int32_t, 3>> up = {{0, 1024, 0}, {0, 724, 724}};
    const std::vector<std::array<int32_t, 3>> down = {{0, -1024, 0}};
    b.reachCone(0, chest, head, up);
    // The first argument is a pose row in the order added above: 0 torso, 1 left thigh, 2 right
    // thigh, 3 head. Reordering the poses would tie these cones to the wrong frames.
    b.reachCone(0, pelvis, lKnee, down);
    b.reachCone(0, pelvis, rKnee, down);
    b.reachCone(1, lKnee, lFoot, down);
    b.reachCone(2, rKnee, rFoot, down);
    b.reachCone(0, lShoulder, lElbow, {{-1024, 0, 0}});
    b.reachCone(0, rShoulder, rElbow, {{1024, 0, 0}});
    b.reachCone(3, chest, neck, up);
    // Pelvis and chest start 1536 apart in y, inside 1200 to 1700, and the shoulders start 1024
    // apart in x, above 900.
    b.axisConstraint(pelvis, chest, {0, 1024, 0}, {1024, 0, 0}, 1200, 1700);
    b.axisConstraint(lShoulder, rShoulder, {1024, 0, 0}, {0, 0, 1024}, 900, -1);
    b.planeSeparation(pelvis, 2, -2048, (1 << lFoot) | (1 << rFoot));
    // The mask has one bit per part index, and (1 << 14) - 1 covers all 14 parts, the neck
    // included. A part added to the ragdoll needs a wider mask.
    b.planeConstraint(0, 0, 1024, 0, 256, (1 << 14) - 1);
    b.gravity = 8;
    b.friction = 300;
    b.iterations = 8;
    return b.build();
}

Definition keyframedArm(TableStore& store) {
    VerletBuilder b(store);
    b.part(0, 4096, 0);     // shoulder, the main part
    b.part(1024, 4096, 0);  // elbow
    b.part(2048, 4096, 0);  // hand
    b.pose({0, 1, 0, -3, 0, -1});
    b.pose({0, 1, 0, -1, 0, -1}, 1024, 0);
    // The offset of 1024 along x equals the length of the parent bone, so the forearm begins where
    // the upper arm ends.
    b.pose({1, 2, 0, -1, 0, -1}, 1024, 1, {1024, 0, 0});
    // Turns about z, (cos a/2, 0, 0, sin a/2): 0, 30, 60 and 90 degrees.
    const std::array<int32_t, 4> turns[] = {
        {1024, 0, 0, 0}, {989, 0, 0, 265}, {887, 0, 0, 512}, {724, 0, 0, 724}};
    KeyframeBuilder keys;
    for (int f = 0; f < 4; ++f) {
        // The elbow runs through the turns backwards, from 90 degrees to 0, while the shoulder
        // goes from 0 to 90.
        std::array<int32_t, 4> elbow = turns[3 - f];
        if (f == 2) {
            for (int32_t& c : elbow) {
                c = -c;  // the same turn on the far side; the builder brings it back
            }
        }
        keys.frame({{0, {0, 64 * f, 0, 0}}, {1, turns[f]}, {2, elbow}});
    }
    b.animation(keys, 1, 3, 40);
    b.iterations = 0;
    return b.build();
}

// Three parts in a right angle with legs of 3200, so each stick has a rest square of exactly
// 10000. Each part carries its own mesh, and all three meshes share pose row 0.
Definition threeMeshedParts(TableStore& store) {
    VerletBuilder b(store);
    b.part(3200, 6400, 0);
    b.part(6400, 6400, 0);
    b.part(3200, 9600, 0);
    b.stick(0, 1);
    b.stick(0, 2);
    b.pose({0, 1, 0, 2, 0, -1});
    for (int32_t i = 0; i < 3; ++i) {
        b.mesh(i, i, 0);
    }
    return b.build();
}

// Six points as pairs: level at 0 up to 8192, rising to 4096 at 16384 (slope one half), level to
// 24576, falling back to 0 at 28672 (slope one), then level to 40960. Returns the table id, not a
// Definition.
int32_t rampProfile(TableStore& store) {
    return store.addInts(2, {0, 0, 8192, 0, 16384, 4096, 24576, 4096, 28672, 0, 40960, 0});
}

}  // namespace vx::test
