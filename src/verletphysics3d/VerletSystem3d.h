// verletphysics3d::VerletSystem3d: one body of point masses (parts) joined by
// sticks, plane constraints, plane separations, reach cones and axis
// constraints, integrated by the Verlet rule, or driven by keyframes. Defined
// by one row of an int table and the sub-tables it names (read through
// core::tables::Tables), checked once by init: a definition that would read
// or write outside its tables is refused (logged; the system has no parts and
// is deactivated).
//
// Positions are physics units, FM (1024 = 1.0); render units are physics
// units >> 5. tick() is integer-only and bit-exact, with a fixed order of
// work: replays, ghosts and resumed rides re-simulate it. After the first
// tick a tick allocates nothing (temporaries come from the pools).
// Game loop thread only; the listener and the statics are shared by all
// systems.
#pragma once

#include <cstdint>
#include <string>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "java/lang/Object.h"
#include "verletphysics3d/VerletSystemListener3d.h"

namespace verletphysics3d {

class VerletSystem3d : public java::lang::Object {
  public:
    using IntArray = JavaPtr<JArray<int32_t>>;
    using ByteArray = JavaPtr<JArray<signed char>>;
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;
    using Listener = JavaPtr<VerletSystemListener3d>;

    VX_CLASS(VerletSystem3d, Object, "verletphysics3d.VerletSystem3d")

    // Columns of the definition row.
    static constexpr int32_t COL_PARTS = 0;
    static constexpr int32_t COL_MAIN_PART = 1;
    static constexpr int32_t COL_STICKS = 2;
    static constexpr int32_t COL_POSES = 3;
    static constexpr int32_t COL_MESHES = 4;
    static constexpr int32_t COL_GRAVITY = 5;
    static constexpr int32_t COL_FRICTION = 6;
    static constexpr int32_t COL_ITERATIONS = 7;
    static constexpr int32_t COL_REST_THRESHOLD = 8;
    static constexpr int32_t COL_REST_TICKS = 9;
    static constexpr int32_t COL_FLAGS = 10;
    static constexpr int32_t COL_VIRTUAL_PARTS = 12;
    static constexpr int32_t COL_AXIS_CONSTRAINTS = 13;
    static constexpr int32_t COL_PLANE_SEPARATIONS = 14;
    static constexpr int32_t COL_PLANE_CONSTRAINTS = 15;
    static constexpr int32_t COL_REACH_CONES = 16;
    static constexpr int32_t COL_ANIMATIONS = 17;

    // Row widths of the sub-tables (ints), and shorts per keyframe record.
    static constexpr int32_t PART_STRIDE = 7;  // x, y, z, previous x, y, z, weight
    static constexpr int32_t PARTS_WIDTH = 5;
    static constexpr int32_t STICK_WIDTH = 4;
    static constexpr int32_t PLANE_CONSTRAINT_WIDTH = 6;
    static constexpr int32_t PLANE_SEPARATION_WIDTH = 4;
    static constexpr int32_t AXIS_CONSTRAINT_WIDTH = 10;
    static constexpr int32_t VIRTUAL_PART_WIDTH = 5;
    static constexpr int32_t REACH_CONE_WIDTH = 4;
    static constexpr int32_t POSE_WIDTH = 11;
    static constexpr int32_t ANIMATION_WIDTH = 5;
    static constexpr int32_t KEYFRAME_RECORD = 6;
    // Masks name parts 0 to 31.
    static constexpr int32_t MASK_BITS = 32;

    VerletSystem3d() noexcept = default;
    ~VerletSystem3d() override;
    // The native constructor's scratch objects, then init(table, row, handle).
    VerletSystem3d* VELMinvokeconstructor(int32_t table, int32_t row, int32_t handle);

    // Why the definition row cannot be used (it would read or write outside
    // its tables), or an empty text when it can.
    static std::string definitionFault(int32_t table, int32_t row);

    virtual int32_t getHandle();
    virtual void init(int32_t table, int32_t row, int32_t handle);
    virtual Vec getMin();
    virtual Vec getMax();
    virtual void tick();
    virtual int32_t getNumParts();
    virtual void linkTo(const JavaPtr<VerletSystem3d>& master);
    virtual void unlink();
    // This body follows s: its parts keep their offsets from this centre,
    // placed at s's centre and orientation; the previous placement blends
    // s's centres by k.
    virtual void inheritKinematics(const JavaPtr<VerletSystem3d>& s, int32_t k);
    // Pushes by s's centre movement of the last tick, its length capped at
    // limit (negative: no cap).
    virtual void inheritTranslation(const JavaPtr<VerletSystem3d>& s, int32_t limit);
    virtual void inheritKinematics(const Vec& p, const Mat& r, const Vec& pp, const Mat& pr);
    // Places the body at p, r now and pp, pr one tick ago; the next tick
    // applies only gravity.
    virtual void setKinematics(const Vec& p, const Mat& r, const Vec& pp, const Mat& pr);
    virtual void setOrientation(const Mat& m);
    virtual void freezeKinematics();
    virtual void setActive(bool b);
    virtual void deactivate();
    virtual void setRestingEnabled(bool b);
    virtual void setAdditiveFriction(int32_t f);
    virtual bool isActive();
    virtual bool isVisible();
    virtual bool isDeactivated();
    virtual bool isAnimated();
    virtual int32_t getAnimation();
    virtual bool isLinked();
    virtual bool isLinkedTo(const JavaPtr<VerletSystem3d>& s);
    virtual JavaPtr<VerletSystem3d> getLinkSlave();
    virtual JavaPtr<VerletSystem3d> getLinkMaster();
    // Drawn positions blend the previous and current tick by the bullet
    // factor (32-bit products).
    virtual void getPosition(const Vec& p);
    virtual void getPhysicsPosition(const Vec& p);
    virtual void getPhysicsPosition(int32_t i, const Vec& p);
    virtual void getPosition(int32_t i, const Vec& p);
    virtual void getWorldPosition(int32_t i, const Vec& p);
    virtual void getPrevPosition(const Vec& p);
    virtual void getPrevPosition(int32_t i, const Vec& p);
    virtual Vec getCenter();
    virtual Vec getPrevCenter();
    virtual int32_t getRadiusSquared();
    virtual int32_t getScreenRadiusSquared();
    virtual void getScreenCenter(const Vec& p);
    virtual void getScreenPosition(int32_t i, const Vec& p);
    virtual void getScreenPosition(const Vec& p);
    virtual Mat getOrientation();
    virtual void getOrientation(int32_t frameRow, const Mat& m);
    virtual Mat getPrevOrientation();
    virtual IntArray getPartFlags();
    virtual int32_t getIdx();
    virtual void move(int32_t dx, int32_t dy, int32_t dz);
    virtual void moveTo(int32_t x, int32_t y, int32_t z);
    virtual void moveTo(const Vec& p);
    virtual void moveTo(const Vec& p, const Mat& r);
    virtual void moveCenterTo(const Vec& p);
    virtual void alterPosition(const Vec& d);
    virtual void push(int32_t x, int32_t y, int32_t z);
    virtual void push(const Vec& v, int32_t s);
    virtual void addRotation(const Mat& m);
    virtual void applyForce(int32_t i, const Vec& f);
    virtual void applyFriction(int32_t i, const Vec& w);
    virtual void pose(int32_t a, int32_t b);
    virtual void poseBlended(int32_t a, int32_t b, int32_t c, int32_t d);
    virtual void poseToRest(int32_t t);
    virtual void initParts();
    virtual void setAnimationTime(int32_t t);
    // Creates the animation data when no animation has run yet.
    virtual void setAnimationOrigin(const Vec& p, const Mat& m);
    virtual Vec getAnimationOrigin();
    virtual int32_t getAnimationTime();
    virtual void startAnimation(int32_t a);
    virtual void stopAnimation();
    virtual int32_t hasAnimationFinished();
    virtual int32_t getAnimationTimeNormalized();
    // Bounding-sphere response between this body and other; false (and no
    // change) unless the spheres overlap with distinct centres.
    virtual bool resolveCollision(const JavaPtr<VerletSystem3d>& other, int32_t k, int32_t mode);
    virtual void satisfyNoListener();
    virtual void deriveOrientation(int32_t frameRow, const Mat& m);
    virtual void deriveOrientationInternal(const IntArray& source, int32_t offset, int32_t frameRow,
                                           const Mat& m);
    virtual void scheduleDeactivation(int32_t n);
    virtual int32_t getSpeed();
    virtual int32_t getAveragePartSpeed();
    virtual void getVelocity(const Vec& p);
    virtual void getVelocity(int32_t i, const Vec& p);
    virtual void getScreenVelocity(const Vec& p);
    virtual void getScreenVelocity(int32_t i, const Vec& p);
    virtual int32_t get(int32_t k);
    virtual void setVisible(bool b);
    virtual void createPartData(int32_t k);
    virtual ByteArray getPartData(int32_t i);
    virtual IntArray createUserData(int32_t k);
    virtual IntArray getUserData();
    virtual int32_t getFlags();
    virtual void initAnimationData();
    virtual void refreshPosition();
    virtual void refreshCenter();
    virtual void updateRadius();
    virtual void tickAnimation(int32_t a);
    virtual int32_t getAnimationTicks();
    virtual void integrate();
    virtual void satisfyLink();
    virtual void satisfy();
    virtual void satisfySticks();
    virtual void satisfyPlaneSeparations();
    virtual void satisfyPlaneConstraints();
    virtual void satisfyReachCones();
    virtual void satisfyAxisConstraints();
    virtual void updateVirtualParts(int32_t phase);
    virtual void blendParts(int32_t target, int32_t a, int32_t b, int32_t t);
    virtual Vec getWorldAxis(int32_t code);
    virtual void updateSystemOrientation();
    virtual void checkActivity();

    // Class statics.
    static void VerletSystem3d_globalStaticCreate();
    static void setListener(const Listener& l);
    static Listener getListener();
    static void setBulletTime(int32_t f);
    static int32_t getBulletTime();
    static int32_t timeFactor();
    static constexpr int32_t AXAY = 3;
    static constexpr int32_t AXAZ = 5;
    static constexpr int32_t AYAZ = 6;

    int32_t table = 0;
    int32_t row = 0;
    int32_t handle = 0;
    int32_t numParts = 0;
    IntArray parts;
    IntArray forces;
    IntArray partFlags;
    Vec center;
    Vec prevCenter;
    Vec min;
    Vec max;
    int32_t radiusSquared = 0;
    Mat orientation;
    Mat prevOrientation;
    bool active = false;
    bool deactivated = false;
    bool restingEnabled = false;
    int32_t restCounter = 0;
    int32_t deactivationCountdown = 0;
    bool visible = true;
    int32_t additiveFriction = 0;
    bool kinematicsSet = false;
    int32_t flags = 0;
    int32_t friction = 0;
    int32_t restThreshold = 0;
    int32_t restTicks = 0;
    int32_t mainPart = 0;
    int32_t gravity = 0;
    int32_t iterations = 0;
    int32_t numSticks = 0;
    IntArray sticks;
    int32_t numVirtualParts = 0;
    IntArray virtualParts;
    int32_t numPlaneSeparations = 0;
    IntArray planeSeparations;
    int32_t numPlaneConstraints = 0;
    IntArray planeConstraints;
    int32_t numReachCones = 0;
    IntArray reachCones;
    int32_t numAxisConstraints = 0;
    IntArray axisConstraints;
    IntArray poses;
    int32_t numPoseRows = 0;
    JavaPtr<JArray<IntArray>> reachConePlanes;
    IntArray reachConePlaneCounts;
    int32_t reachConePlaneWidth = 0;
    int32_t animation = -1;
    int32_t animationTable = -1;
    int32_t animationTime = 0;
    Vec animationOrigin;
    Mat animationOriginOrientation;
    IntArray quaternions;
    IntArray prevQuaternions;
    JavaPtr<JArray<ByteArray>> partData;
    IntArray userData;
    IntArray scratch;
    JavaPtr<core::Quaternion> scratchQuaternion;
    Vec scratchA;
    Vec scratchB;

  protected:
    JavaPtr<VerletSystem3d> self() { return JavaPtr<VerletSystem3d>(this); }
    // Leaves the system without parts and deactivated, saying why in the log (platform::Log).
    void refuse(const std::string& why);
    void loadSubTable(int32_t column, int32_t& count, IntArray& ints);
    void loadReachConePlanes();
    // The local offset of part i from (cx, cy, cz), turned back by the
    // current orientation, written over the part's position.
    void toLocal(int32_t i, int32_t cx, int32_t cy, int32_t cz);
    // Steps 6 to 10 of an animation tick: pose the bones of the keyframes
    // under animationTime and set the centre.
    void playKeyframes(int32_t frames, int32_t mode, int32_t passTicks, int32_t keyframeId);
    void setAxisColumn(const Vec& column, int32_t target, int32_t x, int32_t y, int32_t z);
};

}  // namespace verletphysics3d
