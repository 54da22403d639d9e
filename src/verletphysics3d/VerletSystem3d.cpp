/*
 * Simulates a body made of point parts that move by Verlet integration in fixed-point integers.
 * init reads a definition row through Tables and fills one flat parts array, which the solvers,
 * the animation and the placement methods share. While the system is active, tick either plays
 * keyframes or integrates and runs the constraint rounds, then renews orientation, centre and
 * radius. A part has no velocity field: its velocity is the gap between its current and previous
 * position, so a method that writes only one of the two changes the motion. init must have run
 * before the other instance methods are used.
 */
#include "verletphysics3d/VerletSystem3d.h"

#include <climits>
#include <cstdio>

#include "JavaInt.h"
#include "StaticHolder.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "core/tables/Tables.h"
#include "platform/Log.h"

namespace verletphysics3d {

using core::Matrix33;
using core::Point3D;
using core::Quaternion;
using core::math::FM;
using core::tables::Tables;
using namespace core::math::ops;

namespace {

// Shared by all systems. timeFactor scales gravity, forces and pushes, and so changes the
// simulation; bulletFactor only chooses the moment between the previous and the current tick at
// which positions and orientations are read.
struct Statics {
    int32_t timeFactor = FM::ONE;
    int32_t bulletFactor = FM::ONE;
    VerletSystem3d::Listener listener;
};
StaticHolder<Statics> statics;

Statics& S() {
    return statics.create();
}

// (a x b) >> FIX with a 64-bit product, truncated to an int.
inline int32_t wide(int64_t a, int32_t b) {
    return low32((a * b) >> FM::FIX);
}

}  // namespace

// ------------------------------------------------------------------ statics

void VerletSystem3d::VerletSystem3d_globalStaticCreate() {
    // The listener is not touched, so running the set-up again resets both factors without
    // disconnecting it.
    Statics& s = S();
    s.timeFactor = FM::ONE;
    s.bulletFactor = FM::ONE;
}

void VerletSystem3d::setListener(const Listener& l) {
    S().listener = l;
}
VerletSystem3d::Listener VerletSystem3d::getListener() {
    return S().listener;
}
// ONE reads the current tick and 0 the previous one. The value is not clamped, so a factor above
// ONE makes getPosition extrapolate past the current position.
void VerletSystem3d::setBulletTime(int32_t f) {
    S().bulletFactor = f;
}
int32_t VerletSystem3d::getBulletTime() {
    return S().bulletFactor;
}
int32_t VerletSystem3d::timeFactor() {
    return S().timeFactor;
}

// ----------------------------------------------------------------- creation

VerletSystem3d::~VerletSystem3d() = default;

// The scratch objects are made once and reused by the orientation and animation methods, so two
// threads must not call those on the same system at once.
VerletSystem3d* VerletSystem3d::VELMinvokeconstructor(int32_t tableId, int32_t rowIndex,
                                                      int32_t handleId) {
    scratchQuaternion = jnew<Quaternion>();
    scratchA = jnew<Point3D>();
    scratchB = jnew<Point3D>();
    init(tableId, rowIndex, handleId);
    return this;
}

// A negative table id means the definition has no such table: the count becomes 0 and the array
// null. Code that walks these arrays must therefore test the count first, as satisfyNoListener and
// updateVirtualParts do.
void VerletSystem3d::loadSubTable(int32_t column, int32_t& count, IntArray& ints) {
    int32_t id = get(column);
    count = 0;
    ints = nullptr;
    if (id >= 0) {
        count = Tables::getHeight(id);
        ints = Tables::getInts(id);
    }
}

// Column 3 of a reach cone row names the table of its planes. The arrays are made even when there
// are no cones, with length 0.
void VerletSystem3d::loadReachConePlanes() {
    reachConePlanes = JavaPtr<JArray<IntArray>>(new JArray<IntArray>(numReachCones));
    reachConePlaneCounts = IntArray(new JArray<int32_t>(numReachCones));
    for (int32_t r = 0; r < numReachCones; ++r) {
        int32_t id = (*reachCones)[r * REACH_CONE_WIDTH + 3];
        (*reachConePlanes)[r] = Tables::getInts(id);
        (*reachConePlaneCounts)[r] = Tables::getHeight(id);
        // One width serves all cones, that of the last table loaded, so the plane tables must all
        // have the same number of columns.
        reachConePlaneWidth = Tables::getWidth(id);
    }
}

void VerletSystem3d::init(int32_t tableId, int32_t rowIndex, int32_t handleId) {
    restingEnabled = true;
    table = tableId;
    row = rowIndex;
    handle = handleId;
    scratch = IntArray(new JArray<int32_t>(3));
    // Checked before the definition is used to size or fill anything. A non-empty text is the
    // reason for refusal, and the system is then left empty but still callable.
    std::string fault = definitionFault(table, row);
    if (!fault.empty()) {
        refuse(fault);
        return;
    }
    deactivated = false;
    flags = get(COL_FLAGS);
    friction = get(COL_FRICTION);
    restThreshold = get(COL_REST_THRESHOLD);
    restTicks = get(COL_REST_TICKS);
    mainPart = get(COL_MAIN_PART);
    gravity = get(COL_GRAVITY);
    iterations = get(COL_ITERATIONS);
    loadSubTable(COL_STICKS, numSticks, sticks);
    loadSubTable(COL_VIRTUAL_PARTS, numVirtualParts, virtualParts);
    loadSubTable(COL_PLANE_SEPARATIONS, numPlaneSeparations, planeSeparations);
    loadSubTable(COL_PLANE_CONSTRAINTS, numPlaneConstraints, planeConstraints);
    loadSubTable(COL_REACH_CONES, numReachCones, reachCones);
    loadReachConePlanes();
    loadSubTable(COL_AXIS_CONSTRAINTS, numAxisConstraints, axisConstraints);
    // A negative value means that no animation is running; isAnimated tests just the sign.
    animation = -1;
    animationTable = get(COL_ANIMATIONS);
    poses = Tables::getInts(get(COL_POSES));
    numPoseRows = Tables::getHeight(get(COL_POSES));
    center = jnew<Point3D>();
    prevCenter = jnew<Point3D>();
    min = jnew<Point3D>();
    max = jnew<Point3D>();
    orientation = jnew<Matrix33>();
    prevOrientation = jnew<Matrix33>();

    int32_t partsTable = get(COL_PARTS);
    numParts = Tables::getHeight(partsTable);
    if (numParts == 0) {
        mainPart = 0;  // the one spare slot below answers main-part reads
    }
    // At least one slot is allocated, so reads of the main part stay within the arrays when the
    // system has no parts.
    int32_t slots = numParts > 0 ? numParts : 1;
    parts = IntArray(new JArray<int32_t>(PART_STRIDE * slots));
    forces = IntArray(new JArray<int32_t>(3 * slots));
    partFlags = IntArray(new JArray<int32_t>(slots));
    for (int32_t i = 0; i < numParts; ++i) {
        // Layout of a part: slots 0 to 2 hold the current position, 3 to 5 the previous one and 6
        // the weight.
        int32_t* p = parts->data + PART_STRIDE * i;
        for (int32_t k = 0; k < 3; ++k) {
            p[k] = Tables::getValue(partsTable, i, k);
            // Current and previous position start equal, so the part begins without velocity.
            p[k + 3] = p[k];
        }
        // A weight below 1 pins the part: integrate does not move it and satisfySticks gives the
        // whole correction to the other end when the weights differ. Weights are plain integers,
        // not fixed-point values.
        p[6] = Tables::getValue(partsTable, i, 4);
        (*partFlags)[i] = Tables::getValue(partsTable, i, 3);
    }

    // The order matters. Phase 0 parts are blends of other parts and may serve as axis ends, so
    // they come before the orientation; phase 1 parts are placed by the orientation, so they come
    // after it.
    updateVirtualParts(0);
    updateSystemOrientation();
    updateVirtualParts(1);
    prevOrientation->set(orientation);
    refreshPosition();
    // With the previous centre equal to the new one, the system starts with zero velocity as a
    // whole too.
    prevCenter->set(center);
    active = false;
    restCounter = 0;
    deactivationCountdown = 0;
}

// Leaves the system in a state that each method can meet without special cases: counts of 0 keep
// the loops from running, one spare slot answers reads of part 0, and the vectors and matrices
// exist. Table, row and handle keep the values init gave them, so the log line can name the row.
void VerletSystem3d::refuse(const std::string& why) {
    platform::Log::write("VerletSystem3d: definition row %d of table %d refused: %s", row, table,
                         why.c_str());
    numParts = 0;
    mainPart = 0;
    numSticks = numVirtualParts = numPlaneSeparations = numPlaneConstraints = numReachCones =
        numAxisConstraints = numPoseRows = 0;
    sticks = virtualParts = planeSeparations = planeConstraints = reachCones = axisConstraints =
        poses = nullptr;
    reachConePlanes = JavaPtr<JArray<IntArray>>(new JArray<IntArray>(0));
    reachConePlaneCounts = IntArray(new JArray<int32_t>(0));
    animation = -1;
    animationTable = -1;
    parts = IntArray(new JArray<int32_t>(PART_STRIDE));
    forces = IntArray(new JArray<int32_t>(3));
    partFlags = IntArray(new JArray<int32_t>(1));
    center = jnew<Point3D>();
    prevCenter = jnew<Point3D>();
    min = jnew<Point3D>();
    max = jnew<Point3D>();
    orientation = jnew<Matrix33>();
    prevOrientation = jnew<Matrix33>();
    radiusSquared = 0;
    active = false;
    // Blocks setActive(true), so tick returns at once for a refused system.
    deactivated = true;
    restCounter = 0;
    deactivationCountdown = 0;
}

// ---------------------------------------------------------------- accessors

int32_t VerletSystem3d::getHandle() {
    return handle;
}
int32_t VerletSystem3d::getIdx() {
    return row;
}
int32_t VerletSystem3d::getNumParts() {
    return numParts;
}
int32_t VerletSystem3d::getFlags() {
    return flags;
}
int32_t VerletSystem3d::get(int32_t k) {
    return Tables::getValue(table, row, k);
}
// This and the getters below hand out the system's own objects, not copies. A caller that keeps
// one sees it change with later ticks, and writing to it changes the system.
VerletSystem3d::Vec VerletSystem3d::getMin() {
    return min;
}
VerletSystem3d::Vec VerletSystem3d::getMax() {
    return max;
}
VerletSystem3d::Vec VerletSystem3d::getCenter() {
    return center;
}
VerletSystem3d::Vec VerletSystem3d::getPrevCenter() {
    return prevCenter;
}
VerletSystem3d::Mat VerletSystem3d::getOrientation() {
    return orientation;
}
VerletSystem3d::Mat VerletSystem3d::getPrevOrientation() {
    return prevOrientation;
}
VerletSystem3d::Vec VerletSystem3d::getAnimationOrigin() {
    return animationOrigin;
}
VerletSystem3d::IntArray VerletSystem3d::getPartFlags() {
    return partFlags;
}
VerletSystem3d::IntArray VerletSystem3d::getUserData() {
    return userData;
}
VerletSystem3d::ByteArray VerletSystem3d::getPartData(int32_t i) {
    return (*partData)[i];
}
// Makes k separate byte arrays with one byte per part. The part count is read here, so init must
// have run, and a second call replaces the earlier arrays.
void VerletSystem3d::createPartData(int32_t k) {
    partData = JavaPtr<JArray<ByteArray>>(new JArray<ByteArray>(k));
    for (int32_t i = 0; i < k; ++i) {
        (*partData)[i] = ByteArray(new JArray<signed char>(numParts));
    }
}
VerletSystem3d::IntArray VerletSystem3d::createUserData(int32_t k) {
    userData = IntArray(new JArray<int32_t>(k));
    return userData;
}
int32_t VerletSystem3d::getRadiusSquared() {
    return radiusSquared;
}
// Screen lengths are the internal ones shifted right by 5, so a squared length is shifted by twice
// that, 10 bits.
int32_t VerletSystem3d::getScreenRadiusSquared() {
    return radiusSquared >> 10;
}
bool VerletSystem3d::isActive() {
    return active;
}
bool VerletSystem3d::isVisible() {
    return visible;
}
bool VerletSystem3d::isDeactivated() {
    return deactivated;
}
void VerletSystem3d::setVisible(bool b) {
    visible = b;
}
void VerletSystem3d::setRestingEnabled(bool b) {
    restingEnabled = b;
}
void VerletSystem3d::setAdditiveFriction(int32_t f) {
    additiveFriction = f;
}
bool VerletSystem3d::isAnimated() {
    return animation >= 0;
}
int32_t VerletSystem3d::getAnimation() {
    return animation;
}

// Reads the simulated position of the current tick, without the bullet-time blend that getPosition
// applies.
void VerletSystem3d::getPhysicsPosition(int32_t i, const Vec& p) {
    p->set(parts, PART_STRIDE * i);
}
void VerletSystem3d::getPhysicsPosition(const Vec& p) {
    getPhysicsPosition(mainPart, p);
}
void VerletSystem3d::getPrevPosition(int32_t i, const Vec& p) {
    p->set(parts, PART_STRIDE * i + 3);
}
void VerletSystem3d::getPrevPosition(const Vec& p) {
    getPrevPosition(mainPart, p);
}
// Blends from the previous to the current position by the bullet factor. With 100 before, 108 now
// and a factor of half ONE, the result is 100 + 4 = 104.
void VerletSystem3d::getPosition(int32_t i, const Vec& p) {
    const int32_t* a = parts->data + PART_STRIDE * i;
    int32_t f = S().bulletFactor;
    p->set(a[3] + (mul32(f, a[0] - a[3]) >> FM::FIX), a[4] + (mul32(f, a[1] - a[4]) >> FM::FIX),
           a[5] + (mul32(f, a[2] - a[5]) >> FM::FIX));
}
void VerletSystem3d::getPosition(const Vec& p) {
    getPosition(mainPart, p);
}
void VerletSystem3d::getWorldPosition(int32_t i, const Vec& p) {
    getPosition(i, p);
    p->shiftR(5);
}
void VerletSystem3d::getScreenPosition(int32_t i, const Vec& p) {
    getPosition(i, p);
    p->shiftR(5);
}
void VerletSystem3d::getScreenPosition(const Vec& p) {
    getPosition(p);
    p->shiftR(5);
}
// Blends the two centres in the way getPosition blends a part, so a drawn centre keeps step with
// the drawn parts in bullet time.
void VerletSystem3d::getScreenCenter(const Vec& p) {
    p->setBlend(prevCenter, center, S().bulletFactor);
    p->shiftR(5);
}
// Displacement over the last tick, current minus previous position. The bullet factor plays no
// part in it.
void VerletSystem3d::getVelocity(int32_t i, const Vec& p) {
    const int32_t* a = parts->data + PART_STRIDE * i;
    p->set(a[0] - a[3], a[1] - a[4], a[2] - a[5]);
}
void VerletSystem3d::getVelocity(const Vec& p) {
    p->setDiff(center, prevCenter);
}
void VerletSystem3d::getScreenVelocity(int32_t i, const Vec& p) {
    getVelocity(i, p);
    p->shiftR(5);
}
void VerletSystem3d::getScreenVelocity(const Vec& p) {
    getVelocity(p);
    p->shiftR(5);
}
int32_t VerletSystem3d::getSpeed() {
    Point3D::Local v;
    v->setDiff(center, prevCenter);
    return v->length();
}
// Adds the squared speeds, takes one root and then divides by the part count. Four parts that each
// move at v give a root of 2v and so a result of v / 2. The sum is 64 bits wide and is cut to an
// int just before the root.
int32_t VerletSystem3d::getAveragePartSpeed() {
    if (numParts == 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < numParts; ++i) {
        const int32_t* a = parts->data + PART_STRIDE * i;
        int64_t dx = a[0] - a[3], dy = a[1] - a[4], dz = a[2] - a[5];
        sum += (dx * dx + dy * dy + dz * dz) >> FM::FIX;
    }
    return FM::sqrt(low32(sum)) / numParts;
}

// Axis codes in the definition tables share a column with part indices, so they are negative. Code
// -1 means that an axis is not given and, like other unknown codes, yields null here.
VerletSystem3d::Vec VerletSystem3d::getWorldAxis(int32_t code) {
    switch (code) {
        case -2:
            return Point3D::X();
        case -3:
            return Point3D::Y();
        case -4:
            return Point3D::Z();
        case -5:
            return Point3D::NEGX();
        case -6:
            return Point3D::NEGY();
        case -7:
            return Point3D::NEGZ();
        default:
            return nullptr;
    }
}

// Links between systems are not used by this game.
bool VerletSystem3d::isLinked() {
    return false;
}
bool VerletSystem3d::isLinkedTo(const JavaPtr<VerletSystem3d>&) {
    return false;
}
JavaPtr<VerletSystem3d> VerletSystem3d::getLinkMaster() {
    return nullptr;
}
JavaPtr<VerletSystem3d> VerletSystem3d::getLinkSlave() {
    return nullptr;
}
void VerletSystem3d::linkTo(const JavaPtr<VerletSystem3d>&) {}
void VerletSystem3d::unlink() {}
void VerletSystem3d::satisfyLink() {}
void VerletSystem3d::pose(int32_t, int32_t) {}
void VerletSystem3d::poseBlended(int32_t, int32_t, int32_t, int32_t) {}

// --------------------------------------------------------------------- step

void VerletSystem3d::tick() {
    // An inactive system is skipped entirely: its parts, forces and animation time stay as they
    // are until setActive(true).
    if (!isActive()) {
        return;
    }
    if (isAnimated()) {
        // The keyframes place the parts directly, so there is no integration, no constraint round
        // and no rest check. playKeyframes sets the centre itself, which is why just the radius
        // and the box are renewed here.
        tickAnimation(animation);
        updateSystemOrientation();
        updateRadius();
    } else {
        // setKinematics has already stored the previous centre and orientation for this tick;
        // copying the current ones over them would lose the velocity it was given.
        if (!kinematicsSet) {
            prevOrientation->set(orientation);
            prevCenter->set(center);
        }
        integrate();
        satisfy();
        // The solvers have moved the parts, so the orientation is derived again before the virtual
        // parts that depend on it are placed. The centre comes after them because it averages all
        // parts, virtual ones included.
        updateSystemOrientation();
        updateVirtualParts(0);
        refreshPosition();
        updateVirtualParts(1);
        checkActivity();
    }
    // The flag covers one tick. From the next one on, the system integrates from the positions it
    // was left with.
    kinematicsSet = false;
}

void VerletSystem3d::integrate() {
    Statics& s = S();
    if (s.listener != nullptr) {
        // Called before forces and positions are read, so forces that the listener applies here
        // count in this same tick.
        s.listener->preIntegrate(self());
    }
    // Gravity is a displacement per tick squared, so the time factor enters twice: at half speed a
    // quarter of the gravity is subtracted.
    int32_t g = mul32(s.timeFactor, mul32(gravity, s.timeFactor) >> FM::FIX) >> FM::FIX;
    int32_t* p = parts->data;
    // The positions for this tick were already given by setKinematics, so moving them by their
    // velocity would count the motion twice. Gravity alone is added, and pending forces wait for
    // the next tick.
    if (kinematicsSet) {
        for (int32_t i = 0; i < numParts; ++i) {
            p[PART_STRIDE * i + 1] -= g;
        }
        return;
    }
    int32_t* f = forces->data;
    for (int32_t i = 0; i < numParts; ++i, p += PART_STRIDE, f += 3) {
        // A pinned part is not advanced. Making its previous position equal to the current one
        // also removes any velocity that a move from outside or a constraint gave it.
        if (p[6] < 1) {
            p[3] = p[0];
            p[4] = p[1];
            p[5] = p[2];
            continue;
        }
        // Verlet step: new = 2 * current - previous + force, less gravity on y. A part that went
        // from 10 to 13 goes on to 16 when no force acts. The old current position then becomes
        // the previous one.
        int32_t x = p[0], y = p[1], z = p[2];
        p[0] = (f[0] + x + x) - p[3];
        p[1] = (f[1] + y + y) - p[4] - g;
        p[2] = (f[2] + z + z) - p[5];
        p[3] = x;
        p[4] = y;
        p[5] = z;
        // A force acts for one tick; applyForce must be called again to keep it up.
        f[0] = f[1] = f[2] = 0;
    }
}

// Each solver starts from the positions the one before it left, so a later kind of constraint has
// the last word in a round. The count tests also keep the solvers away from the null arrays of
// absent tables.
void VerletSystem3d::satisfyNoListener() {
    if (numSticks > 0) {
        satisfySticks();
    }
    if (numPlaneSeparations > 0) {
        satisfyPlaneSeparations();
    }
    if (numPlaneConstraints > 0) {
        satisfyPlaneConstraints();
    }
    if (numReachCones > 0) {
        satisfyReachCones();
    }
    if (numAxisConstraints > 0) {
        satisfyAxisConstraints();
    }
}

void VerletSystem3d::satisfy() {
    Statics& s = S();
    if (s.listener != nullptr) {
        s.listener->preSatisfy(self());
    }
    int32_t rounds = get(COL_ITERATIONS);
    // A correction for one constraint can break another, so the whole set is repeated and the
    // errors shrink from round to round instead of being solved exactly. A round count of 0 skips
    // the constraints.
    for (int32_t n = 0; n < rounds; ++n) {
        satisfyNoListener();
        if (s.listener != nullptr) {
            // Runs inside each round, so what the listener does to the parts, such as pushing them
            // out of an obstacle, is balanced against the constraints in the next round.
            s.listener->onSatisfy(self(), parts, partFlags);
        }
    }
    if (s.listener != nullptr) {
        s.listener->postSatisfy(self());
    }
}

// Sticks keep their rest length without a square root: the correction factor
// comes from the ratio of the rest length squared to the mean of the two
// squared lengths. Pinned ends (weight below 1) do not move when the weights
// differ; equal weights move both ends alike.
void VerletSystem3d::satisfySticks() {
    int32_t* p = parts->data;
    const int32_t* st = sticks->data;
    for (int32_t n = 0; n < numSticks; ++n, st += STICK_WIDTH) {
        int32_t* a = p + PART_STRIDE * st[0];
        int32_t* b = p + PART_STRIDE * st[1];
        int32_t rest = st[2], stiffness = st[3];
        int32_t wA = a[6], wB = b[6];
        int32_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        int64_t lengthSquared = mul64(d[0], d[0]) + mul64(d[1], d[1]) + mul64(d[2], d[2]);
        int64_t denominator = (lengthSquared >> FM::FIX) + rest;
        if (denominator == 0) {
            continue;  // coincident ends of a stick of rest length 0
        }
        // rest is the squared rest length. At the right length the quotient is a half and k is 0.
        // With rest 4 and a squared length of 12, k = 4 / 16 - 1 / 2 = -1 / 4, so with equal
        // weights each end moves a quarter of the separation towards the other.
        int32_t k = low32(jv::div(static_cast<int64_t>(rest) << FM::FIX, denominator)) - FM::HALF;
        if (stiffness != FM::ONE) {
            k = mul32(stiffness, k) >> FM::FIX;
        }
        int32_t A[3] = {a[0], a[1], a[2]};
        int32_t B[3] = {b[0], b[1], b[2]};
        if (wA == wB) {
            for (int c = 0; c < 3; ++c) {
                int32_t X = wide(k, d[c]);
                A[c] -= X;
                B[c] += X;
            }
        } else {
            // Negative weights count as 0. The factor 2 keeps the total correction the same as
            // with equal weights: for weights 1 and 0 the first end moves by 2 * k times the
            // separation and the second stays.
            int32_t mA = wA < 1 ? 0 : wA, mB = wB < 1 ? 0 : wB;
            if (mA + mB == 0) {
                continue;
            }
            int32_t f = jv::div(k, mA + mB);
            for (int c = 0; c < 3; ++c) {
                int32_t X = wide(f, d[c]);
                A[c] -= mul32(2 * mA, X);
                B[c] += mul32(2 * mB, X);
            }
        }
        a[0] = A[0];
        a[1] = A[1];
        a[2] = A[2];
        b[0] = B[0];
        b[1] = B[1];
        b[2] = B[2];
    }
}

// An equality: parts are pulled onto the plane from either side, pinned ones
// too.
void VerletSystem3d::satisfyPlaneConstraints() {
    const int32_t* pc = planeConstraints->data;
    for (int32_t n = 0; n < numPlaneConstraints; ++n, pc += PLANE_CONSTRAINT_WIDTH) {
        int32_t nx = pc[0], ny = pc[1], nz = pc[2], dist = pc[3], s = pc[4], mask = pc[5];
        // The mask has one bit per part index, so parts from index MASK_BITS on cannot be
        // selected; the bound also keeps the shift within the width of an int.
        for (int32_t i = 0; i < numParts && i < MASK_BITS; ++i) {
            if ((mask & (1 << i)) == 0) {
                continue;
            }
            int32_t* p = parts->data + PART_STRIDE * i;
            int32_t e = low32((mul64(nx, p[0]) + mul64(ny, p[1]) + mul64(nz, p[2])) >> FM::FIX);
            // e is the part's distance along the normal, which must have unit length for this to
            // hold. With a normal along y, dist 10, a part at y = 4 and a strength of half ONE, k
            // is 3 and the part moves to y = 7.
            int32_t k = mul32(s, dist - e) >> FM::FIX;
            p[0] += mul32(nx, k) >> FM::FIX;
            p[1] += mul32(ny, k) >> FM::FIX;
            p[2] += mul32(nz, k) >> FM::FIX;
        }
    }
}

// Keeps the masked parts at least a minimum distance on one side of part A
// along an axis of the system orientation. Part A's own slot is not moved:
// its moved copy only serves the later parts of the same row.
void VerletSystem3d::satisfyPlaneSeparations() {
    // The sticks solved earlier in the round have moved the parts, so the axes are derived again
    // before they are used as directions.
    updateSystemOrientation();
    const int32_t* ps = planeSeparations->data;
    for (int32_t n = 0; n < numPlaneSeparations; ++n, ps += PLANE_SEPARATION_WIDTH) {
        Point3D& u = *orientation->getAxis(ps[1]);
        const int32_t* pa = parts->data + PART_STRIDE * ps[0];
        int32_t a[3] = {pa[0], pa[1], pa[2]};
        int32_t wA = pa[6];
        int32_t m = ps[2], mask = ps[3];
        for (int32_t j = 0; j < numParts && j < MASK_BITS; ++j) {
            if ((mask & (1 << j)) == 0) {
                continue;
            }
            int32_t* P = parts->data + PART_STRIDE * j;
            int32_t wP = P[6];
            // How far part A lies ahead of this part along the axis. A part that is already at
            // least m behind A is left alone.
            int64_t e =
                (mul64(a[0] - P[0], u.x) + mul64(a[1] - P[1], u.y) + mul64(a[2] - P[2], u.z)) >>
                FM::FIX;
            if (e >= m) {
                continue;
            }
            // Two weights of 0 leave nothing that may move and would make the division below fail.
            int64_t weights = static_cast<int64_t>(wA + wP);
            if (weights == 0) {
                continue;
            }
            // Shares the missing distance by weight. With e = 1, m = 5 and weights 1 and 1, c is
            // 2: this part moves 2 against the axis and the local copy of A moves 2 along it.
            int32_t c = low32(jv::div(m - e, weights));
            int32_t cu[3] = {mul32(u.x, c) >> FM::FIX, mul32(u.y, c) >> FM::FIX,
                             mul32(u.z, c) >> FM::FIX};
            for (int k = 0; k < 3; ++k) {
                a[k] += mul32(wA, cu[k]);
                P[k] -= mul32(wP, cu[k]);
            }
        }
    }
}

// Keeps part B on the positive side of every plane of the cone through part
// A; the planes turn with the cone's frame row.
void VerletSystem3d::satisfyReachCones() {
    int32_t* v = scratch->data;
    for (int32_t n = 0; n < numReachCones; ++n) {
        const int32_t* cone = reachCones->data + REACH_CONE_WIDTH * n;
        Matrix33::Local frame;
        // Axes the frame row does not give would otherwise keep whatever the
        // pool's last user left in this matrix.
        frame->setIdentity();
        // The frame is derived once per cone, before its planes are handled, so all planes of the
        // cone use the same turn even though the corrections move parts.
        deriveOrientationInternal(parts, 0, cone[0], frame);
        int32_t* a = parts->data + PART_STRIDE * cone[1];
        int32_t* b = parts->data + PART_STRIDE * cone[2];
        int32_t wA = a[6], wB = b[6];
        const int32_t* plane = (*reachConePlanes)[n]->data;
        int32_t planes = (*reachConePlaneCounts)[n];
        for (int32_t k = 0; k < planes; ++k, plane += reachConePlaneWidth) {
            // Read again for each plane, since the correction for the plane before may have moved
            // both ends.
            int32_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            // The plane's normal is copied to the scratch array because the transform works in
            // place; the table itself must stay in the cone's own frame.
            v[0] = plane[0];
            v[1] = plane[1];
            v[2] = plane[2];
            frame->transform(scratch, 0);
            int32_t e =
                low32((mul64(d[0], v[0]) + mul64(d[1], v[1]) + mul64(d[2], v[2])) >> FM::FIX);
            // e is the component of B - A along the normal, and a value of 0 or more is on the
            // allowed side. The weight test protects the division below.
            if (e >= 0 || wA + wB == 0) {
                continue;
            }
            // e is negative here, so B moves along the normal and A against it. With e = -6 and
            // weights of 1 for A and 2 for B, f is -2: B moves 4, A moves 2, and the component
            // comes out at 0.
            int32_t f = jv::div(e, wB + wA);
            int32_t B[3], A[3];
            for (int c = 0; c < 3; ++c) {
                int32_t X = wide(f, v[c]);
                B[c] = b[c] - mul32(wB, X);
                A[c] = a[c] + mul32(wA, X);
            }
            for (int c = 0; c < 3; ++c) {
                b[c] = B[c];
            }
            for (int c = 0; c < 3; ++c) {
                a[c] = A[c];
            }
        }
    }
}

// Removes the component of B - A along a local axis and keeps its component
// along another local axis between limits; each end takes half.
void VerletSystem3d::satisfyAxisConstraints() {
    updateSystemOrientation();
    // References into the live orientation. Nothing in the loop changes it, so all rows use the
    // axes as they were on entry, even after earlier rows have moved parts.
    const Point3D& c0 = *orientation->axisX;
    const Point3D& c1 = *orientation->axisY;
    const Point3D& c2 = *orientation->axisZ;
    auto toWorld = [&](int32_t lx, int32_t ly, int32_t lz, int32_t out[3]) {
        out[0] = (mul32(c2.x, lz) + mul32(c1.x, ly) + mul32(c0.x, lx)) >> FM::FIX;
        out[1] = (mul32(c2.y, lz) + mul32(c1.y, ly) + mul32(c0.y, lx)) >> FM::FIX;
        out[2] = (mul32(c2.z, lz) + mul32(c1.z, ly) + mul32(c0.z, lx)) >> FM::FIX;
    };
    const int32_t* ac = axisConstraints->data;
    for (int32_t n = 0; n < numAxisConstraints; ++n, ac += AXIS_CONSTRAINT_WIDTH) {
        int32_t* pa = parts->data + PART_STRIDE * ac[0];
        int32_t* pb = parts->data + PART_STRIDE * ac[1];
        // The row works on local copies, and the distance along an axis is measured on them, so
        // each step below sees what the step before did. The parts are written back once at the
        // end.
        int32_t a[3] = {pa[0], pa[1], pa[2]};
        int32_t b[3] = {pb[0], pb[1], pb[2]};
        auto along = [&](const int32_t w[3]) {
            return (mul64(b[0] - a[0], w[0]) + mul64(b[1] - a[1], w[1]) +
                    mul64(b[2] - a[2], w[2])) >>
                   FM::FIX;
        };
        int32_t V[3];
        toWorld(ac[5], ac[6], ac[7], V);
        // Each end moves half of the separation along V towards the other, which brings that
        // component to 0.
        int64_t h = along(V) / 2;
        for (int c = 0; c < 3; ++c) {
            int32_t X = low32((h * V[c]) >> FM::FIX);
            a[c] += X;
            b[c] -= X;
        }
        int32_t minimum = ac[8], maximum = ac[9];
        // A negative limit means that there is none on this side.
        if (minimum >= 0) {
            int32_t U[3];
            toWorld(ac[2], ac[3], ac[4], U);
            // Below the minimum t is negative. With a distance of 2 and a minimum of 6, t is -4
            // and half is -2: A moves back by 2 and B forward by 2, which gives 6.
            int32_t t = low32(along(U)) - minimum;
            if (t < 0) {
                int32_t half = t / 2;
                for (int c = 0; c < 3; ++c) {
                    int32_t Y = wide(half, U[c]);
                    a[c] += Y;
                    b[c] -= Y;
                }
            }
        }
        if (maximum >= 0) {
            int32_t U[3];
            toWorld(ac[2], ac[3], ac[4], U);
            // The same with the signs turned round: a distance of 10 and a maximum of 6 give t =
            // -4, and the ends move 2 each towards one another.
            int32_t t = maximum - low32(along(U));
            if (t < 0) {
                int32_t half = t / 2;
                for (int c = 0; c < 3; ++c) {
                    int32_t Y = wide(half, U[c]);
                    a[c] -= Y;
                    b[c] += Y;
                }
            }
        }
        pa[0] = a[0];
        pa[1] = a[1];
        pa[2] = a[2];
        pb[0] = b[0];
        pb[1] = b[1];
        pb[2] = b[2];
    }
}

// Virtual parts are not simulated on their own account but placed from other data. Phase 0 rows
// blend two parts; phase 1 rows hold an offset in the system's own frame. Just the current
// position is written, never the previous one.
void VerletSystem3d::updateVirtualParts(int32_t phase) {
    if (numVirtualParts <= 0) {
        return;
    }
    Point3D::Local p;
    // The main part is read before the loop, so a phase 1 row that moves the main part does not
    // shift the rows after it.
    getPhysicsPosition(p);
    const int32_t* vp = virtualParts->data;
    for (int32_t n = 0; n < numVirtualParts; ++n, vp += VIRTUAL_PART_WIDTH) {
        if (vp[1] != phase) {
            continue;
        }
        if (phase == 0) {
            blendParts(vp[0], vp[2], vp[3], vp[4]);
        } else {
            int32_t* target = parts->data + PART_STRIDE * vp[0];
            // The offset is written to the part's slots first because the transform then turns it
            // in place and adds the main part's position.
            target[0] = vp[2];
            target[1] = vp[3];
            target[2] = vp[4];
            orientation->transform(parts, PART_STRIDE * vp[0], p->x, p->y, p->z);
        }
    }
}

// t is the share of part b: values of 8 in a and 16 in b with a quarter of ONE give 10. The ends
// of the range are copied, so they are exact and free of rounding.
void VerletSystem3d::blendParts(int32_t target, int32_t a, int32_t b, int32_t t) {
    int32_t* pt = parts->data + PART_STRIDE * target;
    const int32_t* pa = parts->data + PART_STRIDE * a;
    const int32_t* pb = parts->data + PART_STRIDE * b;
    for (int c = 0; c < 3; ++c) {
        if (t == 0) {
            pt[c] = pa[c];
        } else if (t == FM::ONE) {
            pt[c] = pb[c];
        } else {
            pt[c] = low32((mul64(pb[c], t) + mul64(pa[c], FM::ONE - t)) >> FM::FIX);
        }
    }
}

// Uses the orientation as it stands. A caller that has turned the system must renew the
// orientation first, or phase 1 parts are placed by the old one.
void VerletSystem3d::refreshPosition() {
    updateVirtualParts(0);
    updateVirtualParts(1);
    refreshCenter();
}

void VerletSystem3d::refreshCenter() {
    if (numParts <= 0) {
        return;  // no parts: the centre keeps its value
    }
    // A plain mean of all parts, without their weights. The sums are 64 bits wide, so adding many
    // large coordinates does not overflow.
    int64_t sx = 0, sy = 0, sz = 0;
    const int32_t* p = parts->data;
    for (int32_t i = 0; i < numParts; ++i, p += PART_STRIDE) {
        sx += p[0];
        sy += p[1];
        sz += p[2];
    }
    center->set(low32(sx / numParts), low32(sy / numParts), low32(sz / numParts));
    updateRadius();
}

// Finds the bounding box of the parts and the largest squared distance of a part from the centre,
// so the centre must be up to date first. The box starts inverted so that the first part sets both
// of its corners.
void VerletSystem3d::updateRadius() {
    int32_t lo[3] = {INT_MAX, INT_MAX, INT_MAX};
    int32_t hi[3] = {INT_MIN, INT_MIN, INT_MIN};
    int64_t best = INT_MIN;
    int32_t c[3] = {center->x, center->y, center->z};
    const int32_t* p = parts->data;
    for (int32_t i = 0; i < numParts; ++i, p += PART_STRIDE) {
        int64_t sq = 0;
        for (int k = 0; k < 3; ++k) {
            if (p[k] > hi[k]) {
                hi[k] = p[k];
            }
            if (p[k] <= lo[k]) {
                lo[k] = p[k];
            }
            // Widened before the subtraction, so parts far from the centre do not overflow the
            // difference.
            int64_t d = static_cast<int64_t>(p[k]) - c[k];
            sq += d * d;
        }
        sq >>= FM::FIX;
        if (sq > best) {
            best = sq;
        }
    }
    min->set(lo[0], lo[1], lo[2]);
    max->set(hi[0], hi[1], hi[2]);
    radiusSquared = low32(best);
}

// -------------------------------------------------------------- orientation

void VerletSystem3d::setAxisColumn(const Vec& column, int32_t target, int32_t x, int32_t y,
                                   int32_t z) {
    // Negative targets name world axes and ignore x, y and z. Both callers drop -1 first, because
    // getWorldAxis has no vector for it.
    if (target == -4) {
        column->set(0, 0, FM::ONE);
    } else if (target < 0) {
        column->set(getWorldAxis(target));
    } else {
        column->set(x, y, z);
    }
}

// A frame row holds an origin and a target for each of the three axes. A target of 0 or more gives
// the axis the direction from the origin part to the target part; -1 leaves that column of m
// alone. The offset picks the position to read within a part: 0 the current one, 3 the previous
// one.
void VerletSystem3d::deriveOrientationInternal(const IntArray& source, int32_t offset,
                                               int32_t frameRow, const Mat& m) {
    const int32_t* pose = poses->data + POSE_WIDTH * frameRow;
    const int32_t* src = source->data;
    int32_t given = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        int32_t origin = pose[2 * axis], target = pose[2 * axis + 1];
        if (target == -1) {
            continue;
        }
        int32_t x = 0, y = 0, z = 0;
        if (target >= 0) {
            const int32_t* o = src + PART_STRIDE * origin + offset;
            const int32_t* t = src + PART_STRIDE * target + offset;
            x = t[0] - o[0];
            y = t[1] - o[1];
            z = t[2] - o[2];
        }
        setAxisColumn(m->getAxis(axis), target, x, y, z);
        given |= 1 << axis;
    }
    // The raw columns are neither unit length nor at right angles, so one pair of given axes is
    // made orthonormal. If all three are given, X and Z win. With fewer than two, m keeps the raw
    // columns.
    if ((given & AXAZ) == AXAZ) {
        m->orthoNormalizeXZ();
    } else if ((given & AYAZ) == AYAZ) {
        m->orthoNormalizeYZ();
    } else if ((given & AXAY) == AXAY) {
        m->orthoNormalizeXY();
    }
}

// Frame row 0 defines the orientation of the system as a whole. Without frame rows the orientation
// keeps its value.
void VerletSystem3d::updateSystemOrientation() {
    if (numPoseRows <= 0) {
        return;
    }
    deriveOrientationInternal(parts, 0, 0, orientation);
}

// Gives the orientation of one frame as it is to be shown, at the moment set by the bullet factor.
// updateSystemOrientation, in contrast, works on the positions of the current tick.
void VerletSystem3d::deriveOrientation(int32_t frameRow, const Mat& m) {
    int32_t f = S().bulletFactor;
    // During an animation the frame's turn is known as a quaternion, so it is taken from there
    // instead of being rebuilt from part positions.
    if (isAnimated()) {
        const int32_t* q = quaternions->data + 4 * frameRow;
        if (f == FM::ONE) {
            scratchQuaternion->set(q[0], q[1], q[2], q[3]);
        } else {
            const int32_t* pq = prevQuaternions->data + 4 * frameRow;
            scratchQuaternion->nLerp(pq[0], pq[1], pq[2], pq[3], q[0], q[1], q[2], q[3], f);
        }
        scratchQuaternion->convertTo(m);
        return;
    }
    const int32_t* pose = poses->data + POSE_WIDTH * frameRow;
    int32_t given = 0;
    for (int32_t axis = 0; axis < 3; ++axis) {
        int32_t origin = pose[2 * axis], target = pose[2 * axis + 1];
        if (target == -1) {
            continue;
        }
        // getPosition blends by the bullet factor, so the axes turn in step with the parts that
        // are drawn.
        if (target >= 0) {
            getPosition(origin, scratchA);
            getPosition(target, scratchB);
            m->getAxis(axis)->setDiff(scratchB, scratchA);
        } else {
            setAxisColumn(m->getAxis(axis), target, 0, 0, 0);
        }
        given |= 1 << axis;
    }
    if ((given & AXAZ) == AXAZ) {
        m->orthoNormalizeXZ();
    } else if ((given & AYAZ) == AYAZ) {
        m->orthoNormalizeYZ();
    } else if ((given & AXAY) == AXAY) {
        m->orthoNormalizeXY();
    }
}

void VerletSystem3d::getOrientation(int32_t frameRow, const Mat& m) {
    deriveOrientation(frameRow, m);
}

// ---------------------------------------------------------------- animation

void VerletSystem3d::initAnimationData() {
    // Made on first use. A non-null animationOrigin is the sign that all of the animation data
    // exists, so these objects must be created together.
    animationOrigin = jnew<Point3D>();
    animationOriginOrientation = jnew<Matrix33>();
    int32_t n = numPoseRows;
    quaternions = IntArray(new JArray<int32_t>(4 * n));
    prevQuaternions = IntArray(new JArray<int32_t>(4 * n));
    // A frame row that the keys do not mention is not written during playback, so both arrays need
    // starting values.
    Quaternion::initArray(quaternions, 0, n);
    Quaternion::initArray(prevQuaternions, 0, n);
}

void VerletSystem3d::startAnimation(int32_t a) {
    if (animationOrigin == nullptr) {
        initAnimationData();
    }
    if (numPoseRows == 0) {
        return;  // a refused system has nothing to drive
    }
    // Starting an animation that is already running begins it again from time 0.
    animation = a;
    animationTime = 0;
}

void VerletSystem3d::stopAnimation() {
    animation = -1;
    animationTime = 0;
}

// Gives the place and turn that the animation is relative to. It takes effect at the next tick of
// an animation, when the main part is put there.
void VerletSystem3d::setAnimationOrigin(const Vec& p, const Mat& m) {
    if (animationOrigin == nullptr) {
        initAnimationData();
    }
    animationOrigin->set(p);
    animationOriginOrientation->set(m);
}

// Length of the whole animation in ticks. Mode 1 plays forwards and then backwards, so its pass
// counts twice: 30 ticks, mode 1 and 2 repeats give 30 * 2 * 2 = 120.
int32_t VerletSystem3d::getAnimationTicks() {
    int32_t ticks = Tables::getValue(animationTable, animation, 3);
    if (Tables::getValue(animationTable, animation, 1) == 1) {
        ticks *= 2;
    }
    return ticks * Tables::getValue(animationTable, animation, 2);
}

int32_t VerletSystem3d::getAnimationTimeNormalized() {
    int32_t ticks = getAnimationTicks();
    // 0 is the start and ONE the end over all repeats: 30 ticks into an animation of 120 give a
    // quarter of ONE. An animation without length reports 0 instead of dividing by zero.
    return ticks == 0 ? 0 : jv::div(jv::shl(animationTime, FM::FIX), ticks);
}

int32_t VerletSystem3d::getAnimationTime() {
    return isAnimated() ? getAnimationTimeNormalized() : 0;
}

// The inverse of getAnimationTimeNormalized. The length comes from the row of the current
// animation, so one must have been started first.
void VerletSystem3d::setAnimationTime(int32_t t) {
    animationTime = mul32(FM::clamp(t, 0, FM::ONE), getAnimationTicks()) >> FM::FIX;
}

// Returns the number of the finished animation and stops it, or -1. As the call itself stops the
// animation, a finish is reported once and the next call gives -1.
int32_t VerletSystem3d::hasAnimationFinished() {
    if (!isAnimated() || animationTime < getAnimationTicks()) {
        return -1;
    }
    int32_t finished = animation;
    stopAnimation();
    return finished;
}

void VerletSystem3d::tickAnimation(int32_t a) {
    if (numPoseRows == 0 || animationOrigin == nullptr) {
        return;  // a refused system, or no animation data to drive
    }
    // The arrays change places instead of being copied. The turns of the last tick become the
    // previous ones for bullet time, and their old storage is overwritten by this tick.
    IntArray swap = quaternions;
    quaternions = prevQuaternions;
    prevQuaternions = swap;
    int32_t* p = parts->data;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = p + PART_STRIDE * i;
        // Keeps the last step as velocity, so when the animation stops, integrate carries on with
        // the motion that the parts had.
        part[3] = part[0];
        part[4] = part[1];
        part[5] = part[2];
    }
    // The main part goes to the animation origin before the bones are placed, so bones that hang
    // from it start at the right point.
    animationOrigin->store(parts, PART_STRIDE * mainPart);
    prevCenter->set(center);
    scratchQuaternion->convertFrom(animationOriginOrientation);
    int32_t* q = quaternions->data;
    // Frame row 0 takes the turn of the animation origin. Bones whose parent is row 0 read it in
    // playKeyframes, so it must be written before that call. The order in the array is w, x, y, z.
    q[0] = scratchQuaternion->w;
    q[1] = scratchQuaternion->x;
    q[2] = scratchQuaternion->y;
    q[3] = scratchQuaternion->z;

    int32_t frames = Tables::getValue(animationTable, a, 0);
    int32_t mode = Tables::getValue(animationTable, a, 1);
    int32_t passTicks = Tables::getValue(animationTable, a, 3);
    int32_t keyframeId = Tables::getValue(animationTable, a, 4);
    // Both values are divisors in playKeyframes, so an animation without frames or ticks leaves
    // the bones where they are.
    if (frames > 0 && passTicks > 0) {
        playKeyframes(frames, mode, passTicks, keyframeId);
    }
    // Counted after playing, so the first tick of an animation shows time 0.
    ++animationTime;
}

// Places the bones for the current animation time from two neighbouring key frames. Records are
// handled in table order, and a bone reads its parent's turn and parts as already written in this
// tick, so parents must come before their children and the root record before the bones of row 0.
void VerletSystem3d::playKeyframes(int32_t frames, int32_t mode, int32_t passTicks,
                                   int32_t keyframeId) {
    JavaPtr<JArray<short>> keys = Tables::getShorts(keyframeId);
    // The table stores the frames one after another, each with the same number of records. A
    // height of 60 with 20 frames means 3 records per frame, so record 2 of frame 5 is row 17.
    int32_t records = Tables::getHeight(keyframeId) / frames;
    int32_t span = jv::shl(frames, FM::FIX);
    // Position in frames, as a fixed-point value. With 4 frames, 8 ticks per pass and time 10, it
    // is 4 * 1.25 = 5 frames.
    int32_t pos = mul32(frames, jv::div(jv::shl(animationTime, FM::FIX), passTicks));
    // Past the first pass, mode 0 wraps round and mode 1 turns back on odd passes: 5 of 4 frames
    // becomes 1 in mode 0 and 4 - 1 = 3 in mode 1. Other modes stay past the end and so hold the
    // last frame. A position of exactly one span is not wrapped, which shows the last frame before
    // a repeat.
    if (pos > span && span > 0) {
        if (mode == 0) {
            pos = jv::rem(pos, span);
        } else if (mode == 1) {
            bool backwards = (jv::div(pos, span) & 1) != 0;
            pos = backwards ? span - jv::rem(pos, span) : jv::rem(pos, span);
        }
    }
    int32_t f = pos >> FM::FIX;
    int32_t g = f + 1;
    int32_t blend;
    if (g < frames) {
        blend = f <= 0 ? 0 : (pos & FM::CEIL);
    } else {
        // From the last frame on both indices point to it, so the pose holds there and does not
        // blend into frame 0.
        f = g = frames - 1;
        blend = FM::ONE;
    }
    if (f < 0) {
        f = g = 0;  // an animation time so long that its fixed-point form wrapped
    }

    Point3D::Local root, toward, A, B, turned;
    Quaternion::Local parentTurn;
    root->set(0, 0, 0);
    int64_t sx = 0, sy = 0, sz = 0;
    int32_t bones = 0;
    for (int32_t k = 0; k < records; ++k) {
        const short* rf = keys->data + KEYFRAME_RECORD * (f * records + k);
        const short* rg = keys->data + KEYFRAME_RECORD * (g * records + k);
        int32_t frameRow = rf[1];
        // Row 0 is the root. Its record holds an offset in slots 3 to 5, where the records of
        // bones have a quaternion in slots 2 to 5.
        if (frameRow == 0) {
            root->set(rf[3], rf[4], rf[5]);
            toward->set(rg[3], rg[4], rg[5]);
            root->blend(toward, blend);
            sx += root->x;
            sy += root->y;
            sz += root->z;
            continue;
        }
        const int32_t* pose = poses->data + POSE_WIDTH * frameRow;
        scratchQuaternion->nLerp(rf[2], rf[3], rf[4], rf[5], rg[2], rg[3], rg[4], rg[5], blend);
        // The bone starts at its origin part as it stands now, unless the offset below gives it a
        // start of its own. In a chain this is the end that an earlier bone has just written.
        getPhysicsPosition(pose[0], A);
        int32_t parent = pose[7];
        if (parent >= 0) {
            const int32_t* pq = quaternions->data + 4 * parent;
            parentTurn->set(pq[0], pq[1], pq[2], pq[3]);
            // A bone with an offset is attached to its parent at that point: the offset turns with
            // the parent and is added to the parent's base part.
            if (pose[8] != 0 || pose[9] != 0 || pose[10] != 0) {
                A->set(pose[8], pose[9], pose[10]);
                parentTurn->transform(A);
                const int32_t* pp = poses->data + POSE_WIDTH * parent;
                // The base is the origin part of the first axis that the parent's row gives.
                int32_t base = pp[0] >= 0 ? pp[0] : (pp[2] >= 0 ? pp[2] : pp[4]);
                const int32_t* b = parts->data + PART_STRIDE * base;
                A->add(b[0], b[1], b[2]);
                // Bones attached to the root also take its blended movement, turned from the
                // animation's frame into the world.
                if (parent == 0) {
                    turned->set(root);
                    animationOriginOrientation->transform(turned.get());
                    A->add(turned);
                }
            }
            // The key holds the turn relative to the parent. Combined with the parent's turn it
            // becomes a world turn, which is also what gets stored for the bone's own children.
            scratchQuaternion->prepend(parentTurn);
        }
        // A bone lies along its own x axis, and slot 6 of the frame row is its length. Turned and
        // added to the start, this gives the far end.
        B->set(pose[6], 0, 0);
        scratchQuaternion->transform(B);
        B->add(A);
        int32_t* q = quaternions->data + 4 * frameRow;
        q[0] = scratchQuaternion->w;
        q[1] = scratchQuaternion->x;
        q[2] = scratchQuaternion->y;
        q[3] = scratchQuaternion->z;
        A->store(parts, PART_STRIDE * pose[0]);
        B->store(parts, PART_STRIDE * pose[1]);
        sx += B->x;
        sy += B->y;
        sz += B->z;
        ++bones;
    }
    // Without any bone the centre keeps its value, and the division by zero is avoided.
    if (bones > 0) {
        center->set(low32(sx / bones), low32(sy / bones), low32(sz / bones));
    }
}

// ---------------------------------------------------------------- placement

void VerletSystem3d::toLocal(int32_t i, int32_t cx, int32_t cy, int32_t cz) {
    // Replaces part i's current position with its offset from the given centre in the system's own
    // frame. The world position is gone afterwards, so the caller must transform the part back at
    // once.
    int32_t* p = parts->data + PART_STRIDE * i;
    orientation->invTransform(p[0] - cx, p[1] - cy, p[2] - cz, parts, PART_STRIDE * i);
}

// Places the system at p and r for this tick and at pp and pr for the one before, so the velocity
// and spin follow from the difference. The body's shape is taken from the current parts, centre
// and orientation.
void VerletSystem3d::setKinematics(const Vec& p, const Mat& r, const Vec& pp, const Mat& pr) {
    int32_t cx = center->x, cy = center->y, cz = center->z;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t o = PART_STRIDE * i;
        toLocal(i, cx, cy, cz);
        int32_t* part = parts->data + o;
        // The previous position is made first because it is built from the local offset in slots 0
        // to 2, which the second transform overwrites in place.
        pr->transform(part[0], part[1], part[2], parts, o + 3);
        part[3] += pp->x;
        part[4] += pp->y;
        part[5] += pp->z;
        r->transform(parts, o, p->x, p->y, p->z);
    }
    orientation->set(r);
    prevCenter->set(pp);
    prevOrientation->set(pr);
    refreshCenter();
    // Tells the next tick to keep these previous values and not to advance the parts by their
    // velocity again.
    kinematicsSet = true;
}

// The same pose for both ticks leaves the system without velocity. The flag is cleared so that the
// next tick integrates as usual.
void VerletSystem3d::moveTo(const Vec& p, const Mat& r) {
    setKinematics(p, r, p, r);
    kinematicsSet = false;
}

// Unlike setKinematics, this does not undo the system's own orientation: the offsets from the
// centre are turned as they stand, as if they were given in the frame of r. They are saved first,
// since both results are built from them. The next tick integrates normally with the velocity this
// gives.
void VerletSystem3d::inheritKinematics(const Vec& p, const Mat& r, const Vec& pp, const Mat& pr) {
    int32_t cx = center->x, cy = center->y, cz = center->z;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t o = PART_STRIDE * i;
        int32_t* part = parts->data + o;
        int32_t lx = part[0] - cx, ly = part[1] - cy, lz = part[2] - cz;
        r->transform(lx, ly, lz, parts, o);
        part[0] += p->x;
        part[1] += p->y;
        part[2] += p->z;
        pr->transform(lx, ly, lz, parts, o + 3);
        part[3] += pp->x;
        part[4] += pp->y;
        part[5] += pp->z;
    }
}

void VerletSystem3d::inheritKinematics(const JavaPtr<VerletSystem3d>& s, int32_t k) {
    Point3D::Local previous;
    // k sets how much of the other system's linear velocity is taken over: 0 gives none and ONE
    // all of it. Its spin is not scaled, because the previous orientation is passed on unchanged.
    previous->setBlend(s->center, s->prevCenter, k);
    inheritKinematics(s->center, s->orientation, previous, s->prevOrientation);
}

// Takes over the movement of the other system's centre but not its spin. A limit of 0 or more caps
// the speed and keeps the direction; a negative one means no cap.
void VerletSystem3d::inheritTranslation(const JavaPtr<VerletSystem3d>& s, int32_t limit) {
    Point3D::Local v;
    v->setDiff(s->center, s->prevCenter);
    if (limit >= 0 && v->length() > limit) {
        v->setLength(limit);
    }
    push(v, FM::ONE);
}

// Turns the parts about the centre to face as m does. Previous positions are set to the new ones,
// so the turn leaves no velocity and any earlier motion is lost.
void VerletSystem3d::setOrientation(const Mat& m) {
    int32_t cx = center->x, cy = center->y, cz = center->z;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t o = PART_STRIDE * i;
        toLocal(i, cx, cy, cz);
        m->transform(parts, o, cx, cy, cz);
        int32_t* part = parts->data + o;
        part[3] = part[0];
        part[4] = part[1];
        part[5] = part[2];
    }
    refreshCenter();
}

// Turns just the current positions about the centre. The previous ones stay, so the turn carries
// on as spin in the ticks that follow.
void VerletSystem3d::addRotation(const Mat& m) {
    int32_t cx = center->x, cy = center->y, cz = center->z;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t o = PART_STRIDE * i;
        int32_t* part = parts->data + o;
        m->transform(part[0] - cx, part[1] - cy, part[2] - cz, parts, o);
        part[0] += cx;
        part[1] += cy;
        part[2] += cz;
    }
}

// Stops the parts where they are and drops the forces gathered for the next tick, which would
// otherwise set them moving again.
void VerletSystem3d::freezeKinematics() {
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        part[3] = part[0];
        part[4] = part[1];
        part[5] = part[2];
        int32_t* f = forces->data + 3 * i;
        f[0] = f[1] = f[2] = 0;
    }
}

// Shifts current and previous positions alike, so the system changes place without any change of
// velocity.
void VerletSystem3d::move(int32_t dx, int32_t dy, int32_t dz) {
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        part[0] += dx;
        part[1] += dy;
        part[2] += dz;
        part[3] += dx;
        part[4] += dy;
        part[5] += dz;
    }
    prevCenter->add(dx, dy, dz);
    center->add(dx, dy, dz);
}

// Measured from the main part: that part lands on the point and the others keep their distance to
// it. moveCenterTo does the same from the centre.
void VerletSystem3d::moveTo(int32_t x, int32_t y, int32_t z) {
    const int32_t* m = parts->data + PART_STRIDE * mainPart;
    move(x - m[0], y - m[1], z - m[2]);
}

void VerletSystem3d::moveTo(const Vec& p) {
    moveTo(p->x, p->y, p->z);
}

void VerletSystem3d::moveCenterTo(const Vec& p) {
    move(p->x - center->x, p->y - center->y, p->z - center->z);
}

// Shifts the current positions alone, so the shift also counts as velocity in the next tick.
// Unlike push, it does not scale by the time factor.
void VerletSystem3d::alterPosition(const Vec& d) {
    int32_t dx = d->x, dy = d->y, dz = d->z;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        part[0] += dx;
        part[1] += dy;
        part[2] += dz;
    }
    center->add(dx, dy, dz);
}

// An impulse: the current positions move and the previous ones do not, so the shift is repeated in
// later ticks as velocity. Pinned parts are shifted as well.
void VerletSystem3d::push(int32_t x, int32_t y, int32_t z) {
    int32_t t = S().timeFactor;
    int32_t dx = mul32(t, x) >> FM::FIX, dy = mul32(t, y) >> FM::FIX, dz = mul32(t, z) >> FM::FIX;
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        part[0] += dx;
        part[1] += dy;
        part[2] += dz;
    }
    refreshPosition();
}

// As the other push, with s as an extra fixed-point factor; ONE leaves v as it is.
void VerletSystem3d::push(const Vec& v, int32_t s) {
    int32_t t = S().timeFactor;
    auto scaled = [t, s](int32_t c) { return mul32(t, mul32(c, s) >> FM::FIX) >> FM::FIX; };
    int32_t dx = scaled(v->x), dy = scaled(v->y), dz = scaled(v->z);
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        part[0] += dx;
        part[1] += dy;
        part[2] += dz;
    }
    refreshPosition();
}

// Adds to what is already waiting for this part, so several calls in one tick sum up. integrate
// adds the result straight to the position, without dividing by the weight.
void VerletSystem3d::applyForce(int32_t i, const Vec& f) {
    int32_t t = S().timeFactor;
    int32_t* force = forces->data + 3 * i;
    force[0] += mul32(f->x, t) >> FM::FIX;
    force[1] += mul32(f->y, t) >> FM::FIX;
    force[2] += mul32(f->z, t) >> FM::FIX;
}

// Draws the part back along its last step, which lowers its velocity. w weighs each axis: a 0
// leaves that direction free, as for the normal of a surface. With a total friction of a quarter,
// a full weight and a step of 8, the part goes back by 2 and keeps a step of 6.
void VerletSystem3d::applyFriction(int32_t i, const Vec& w) {
    int32_t k = additiveFriction + friction;
    int32_t* part = parts->data + PART_STRIDE * i;
    int32_t weights[3] = {w->x, w->y, w->z};
    for (int c = 0; c < 3; ++c) {
        int32_t slip = mul32(weights[c], part[c] - part[c + 3]) >> FM::FIX;
        part[c] -= mul32(k, slip) >> FM::FIX;
    }
}

void VerletSystem3d::poseToRest(int32_t t) {
    int32_t partsTable = get(COL_PARTS);
    const int32_t* m = parts->data + PART_STRIDE * mainPart;
    // Copied before the loop, because the main part is blended along with the others and the later
    // targets must not follow it.
    int32_t bx = m[0], by = m[1], bz = m[2];
    Point3D::Local target;
    for (int32_t i = 0; i < numParts; ++i) {
        target->set(Tables::getValue(partsTable, i, 0) + bx,
                    Tables::getValue(partsTable, i, 1) + by,
                    Tables::getValue(partsTable, i, 2) + bz);
        Point3D::blend(parts, PART_STRIDE * i, target, t);
    }
    updateSystemOrientation();
    refreshCenter();
}

// Puts the parts back at the positions of the definition table. The previous positions are kept,
// so the jump counts as velocity unless freezeKinematics is called afterwards.
void VerletSystem3d::initParts() {
    int32_t partsTable = get(COL_PARTS);
    for (int32_t i = 0; i < numParts; ++i) {
        int32_t* part = parts->data + PART_STRIDE * i;
        for (int k = 0; k < 3; ++k) {
            part[k] = Tables::getValue(partsTable, i, k);
        }
    }
    updateSystemOrientation();
    refreshCenter();
}

bool VerletSystem3d::resolveCollision(const JavaPtr<VerletSystem3d>& other, int32_t k,
                                      int32_t mode) {
    // The limit is the sum of the two squared radii, not the square of their sum: for radii 3 and
    // 4 it is 25, where the spheres touch at 49.
    int64_t reach =
        static_cast<int64_t>(static_cast<int32_t>(other->radiusSquared + radiusSquared));
    Point3D::Local v;
    v->setDiff(other->center, center);
    int64_t distanceSquared = v->sqrLength();
    // A distance of 0 is refused as well, since it gives no direction to push in.
    if (!(0 < distanceSquared && distanceSquared < reach)) {
        return false;
    }
    // Mode 1 wakes the other system; mode 2 does so only when its centre is higher, y being the
    // axis gravity acts on. This comes before the push because the split below depends on whether
    // the other one is active.
    if (mode == 1 || (mode == 2 && other->center->y > center->y)) {
        other->setActive(true);
    }
    // The same root-free factor as for the sticks. With a reach of 9 and a squared distance of 3,
    // q = 9 / 12 - 1 / 2 = 1 / 4, and k then scales how hard the two are parted.
    int64_t q = (reach << FM::FIX) / (distanceSquared + reach) - FM::HALF;
    int32_t s = low32((static_cast<int64_t>(k) * q) >> FM::FIX);
    // An inactive system does not tick, so it is not moved and this one takes both shares. That
    // also covers a deactivated system, which the call above could not wake.
    if (!other->isActive()) {
        v->scale(-2 * s);
        push(v->x, v->y, v->z);
    } else {
        v->scale(s);
        other->push(v->x, v->y, v->z);
        v->scale(-FM::ONE);
        push(v->x, v->y, v->z);
    }
    return true;
}

// ----------------------------------------------------------------- activity

void VerletSystem3d::setActive(bool b) {
    if (b) {
        // A deactivated system cannot be woken. Clearing the counter gives a woken system its full
        // number of rest ticks again.
        active = !deactivated;
        restCounter = 0;
    } else {
        active = false;
    }
}

void VerletSystem3d::deactivate() {
    deactivated = true;
}

void VerletSystem3d::scheduleDeactivation(int32_t n) {
    deactivationCountdown = n;
}

void VerletSystem3d::checkActivity() {
    Statics& s = S();
    if (deactivationCountdown > 0) {
        --deactivationCountdown;
    } else if (deactivationCountdown < 0) {
        deactivate();
        if (s.listener != nullptr) {
            s.listener->onDeactivate(self());
        }
    }
    // A rest threshold of 0 or less means that the system never goes to rest by itself.
    if (!restingEnabled || !isActive() || restThreshold <= 0) {
        return;
    }
    int32_t d = Point3D::distSquared(center, prevCenter);
    // d is a squared distance, so a negative value can only come from overflow; it is taken as
    // movement, not as rest.
    bool resting = center->isEqual(prevCenter) || (0 <= d && d < restThreshold);
    if (resting) {
        ++restCounter;
        // The counter must pass restTicks, not just reach it: with restTicks 10, the eleventh
        // resting tick in a row after waking puts the system to sleep.
        if (restCounter > restTicks) {
            setActive(false);
            if (s.listener != nullptr) {
                s.listener->onDeactivate(self());
            }
        }
    } else if (restCounter > 0) {
        // A tick with movement takes one off instead of starting again from 0, so a body that
        // trembles now and then still comes to rest.
        --restCounter;
    }
}

}  // namespace verletphysics3d
