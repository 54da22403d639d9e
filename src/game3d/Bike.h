// game3d::Bike: one rider on one motorbike (the player's bike, a ghost, a
// demo or a replay). It owns three Verlet bodies built from rows 0 (bike),
// 1 (crash copy) and 2 (rider) of the definition table 467 and turns one
// 32-bit input word a tick into throttle, brake and lean forces, blends the
// rider's riding poses and plays its queued animations.
//
// Units: positions and lengths are physics units (FM, 1024 = 1.0); world
// positions handed to the camera and the HUD are physics >> 5. Angles run
// 1024 to a turn. Lean runs -1024 (back) .. 1024 (forward).
//
// tick() is integer-only and bit-exact: replays, ghosts and resumed rides
// step it again from the recorded input words. Everything that steers the
// step reads physics positions, never the blended drawing positions, so the
// frame-level calls (getBulletTime, prepareRendering, setVisible and the
// position getters for drawing) may run between ticks without changing it.
// After the first tick a tick allocates nothing.
//
// The bike system's user data (7 ints) is the contract with the terrain
// contact of the game object's physics listener: 0 player index, 1-2 unit
// ground tangent, 3 rear and 4 front wheel contact (> 0 touching), 5 wheel
// friction for the contact (0 driving, 1400 rolling, 1600 braking), 6 Z
// offset. Tables 353 (bikes), 354 (characters), 325 (rider animations) and
// 326 (tricks) are read through core::tables::Tables.
// Game loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "game/IHeightMap.h"
#include "java/io/ByteArrayOutputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/DataOutputStream.h"
#include "java/lang/Object.h"
#include "render3d/IRenderer.h"
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

namespace game3d {

class Bike : public java::lang::Object {
  public:
    using System = JavaPtr<verletphysics3d::VerletSystemRenderExtension3d>;
    using Renderer = JavaPtr<render3d::IRenderer>;
    using HeightMap = JavaPtr<game::IHeightMap>;
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;
    using IntArray = JavaPtr<JArray<int32_t>>;

    VX_CLASS(Bike, Object, "game3d.Bike")

    // Resources read by number.
    static constexpr int32_t DEFINITIONS = 467;
    static constexpr int32_t BIKES = 353;
    static constexpr int32_t CHARACTERS = 354;
    static constexpr int32_t ANIMATIONS = 325;
    static constexpr int32_t TRICKS = 326;
    // Columns of the bikes table.
    static constexpr int32_t BIKE_MESHES = 1;
    static constexpr int32_t BIKE_ACCELERATION = 3;
    static constexpr int32_t BIKE_TOP_SPEED = 4;
    static constexpr int32_t BIKE_WHEELIE_ASSIST = 5;
    // Column of the characters table, of the animations table.
    static constexpr int32_t CHARACTER_MESHES = 0;
    static constexpr int32_t ANIMATION_FLAGS = 5;
    // Columns of the tricks table: name text, gesture template, overlay
    // picture, icon, animation, points (1 to 3; negative scores nothing),
    // camera mode, and the three keys of the key sequence.
    static constexpr int32_t TRICK_NAME = 0;
    static constexpr int32_t TRICK_GESTURE = 1;
    static constexpr int32_t TRICK_ANIMATION = 4;
    static constexpr int32_t TRICK_POINTS = 5;
    static constexpr int32_t TRICK_CAMERA = 6;
    static constexpr int32_t TRICK_FIRST_KEY = 7;
    static constexpr int32_t TRICK_KEYS = 3;
    // Flags of an animation (column 5 of 325).
    static constexpr int32_t ANIM_ON_GROUND = 1;
    static constexpr int32_t ANIM_FINISHES = 2;
    static constexpr int32_t ANIM_LEAVES_BIKE = 4;
    // The rider's riding poses.
    static constexpr int32_t ANIM_SLOW = 1;
    static constexpr int32_t ANIM_LEAN = 2;

    // Handles (definition rows) of the three systems.
    static constexpr int32_t HANDLE_BIKE = 0;
    static constexpr int32_t HANDLE_CRASH_COPY = 1;
    static constexpr int32_t HANDLE_RIDER = 2;
    // Parts of the bike: the wheelie couple, the front and the rear (driven)
    // wheel. Parts of the rider: the HUD anchor; frame row of the look.
    static constexpr int32_t PART_WHEELIE_FRONT = 1;
    static constexpr int32_t PART_WHEELIE_BACK = 2;
    static constexpr int32_t PART_FRONT_WHEEL = 4;
    static constexpr int32_t PART_REAR_WHEEL = 5;
    static constexpr int32_t RIDER_HUD_PART = 1;
    static constexpr int32_t RIDER_LOOK_FRAME = 11;

    // User-data slots of the bike system.
    static constexpr int32_t USER_DATA_SIZE = 7;
    static constexpr int32_t UD_PLAYER = 0;
    static constexpr int32_t UD_TANGENT_X = 1;
    static constexpr int32_t UD_TANGENT_Y = 2;
    static constexpr int32_t UD_REAR_CONTACT = 3;
    static constexpr int32_t UD_FRONT_CONTACT = 4;
    static constexpr int32_t UD_FRICTION = 5;
    static constexpr int32_t UD_OFFSET_Z = 6;
    static constexpr int32_t FRICTION_ROLLING = 1400;
    static constexpr int32_t FRICTION_BRAKING = 1600;

    // Input word: bits 0-7 animation + 1, 8-15 keys, 16-23 analog lean.
    static constexpr int32_t INPUT_ANIMATION_MASK = 0xff;
    static constexpr int32_t KEY_LEAN_BACK = 0x02;
    static constexpr int32_t KEY_LEAN_FORWARD = 0x04;
    static constexpr int32_t KEY_RESPAWNED = 0x08;
    static constexpr int32_t KEY_BRAKE = 0x10;
    static constexpr int32_t INPUT_LEAN_BACK = KEY_LEAN_BACK << 8;
    static constexpr int32_t INPUT_LEAN_FORWARD = KEY_LEAN_FORWARD << 8;
    static constexpr int32_t INPUT_BRAKE = KEY_BRAKE << 8;
    static constexpr int32_t NO_ANALOG_LEAN = static_cast<int32_t>(0x80000000);
    // Largest animation id the input word can carry (id + 1 in 8 bits).
    static constexpr int32_t MAX_INPUT_ANIMATION = 254;

    // States.
    static constexpr int32_t STATE_RIDING = 0;
    static constexpr int32_t STATE_TRICK = 1;
    static constexpr int32_t STATE_CRASHED = 2;
    static constexpr int32_t STATE_STOPPED = 3;
    // A playback that ran out of data before its end record: no state step
    // runs, the bike is neither controllable nor crashed.
    static constexpr int32_t STATE_PLAYBACK_FAILED = 4;

    // State flags, recomputed every tick.
    static constexpr int32_t FLAG_BIG_AIR = 0x001;
    static constexpr int32_t FLAG_TRICK = 0x002;
    static constexpr int32_t FLAG_NOT_TRICK = 0x004;
    static constexpr int32_t FLAG_LANDED = 0x008;
    static constexpr int32_t FLAG_CRASHED = 0x010;
    static constexpr int32_t FLAG_SCORED = 0x020;
    static constexpr int32_t FLAG_REAR_DOWN = 0x040;
    static constexpr int32_t FLAG_REAR_UP = 0x080;
    static constexpr int32_t FLAG_IDLE = 0x100;
    static constexpr int32_t FLAG_DRIVING = 0x200;
    static constexpr int32_t FLAG_AIRBORNE = 0x400;

    static constexpr int32_t NEW_FORMAT = static_cast<int32_t>(0x80000001);
    // Recordings: a 32-byte header of eight big-endian ints (mission, bike
    // row, character row, ride ticks, score, farthest jump, highest jump,
    // format marker), then one record per tick that needs one: delta (not
    // on the first record), analog lean (when the marker is negative), keys,
    // animation. The input word 0xffff ends the records.
    static constexpr int32_t RECORDING_HEADER = 32;
    // The bike and character index of a ghost made before its recording.
    static constexpr int32_t ROWS_OF_RECORDING = -1;
    static constexpr int32_t HEADER_MISSION = 0;
    static constexpr int32_t HEADER_BIKE = 4;
    static constexpr int32_t HEADER_CHARACTER = 8;
    static constexpr int32_t HEADER_TIME = 12;
    static constexpr int32_t HEADER_SCORE = 16;
    static constexpr int32_t HEADER_FARTHEST_JUMP = 20;
    static constexpr int32_t HEADER_HIGHEST_JUMP = 24;
    static constexpr int32_t HEADER_FORMAT = 28;
    static constexpr int32_t END_RECORD = 0xffff;
    static constexpr int32_t MAX_DELTA = 255;
    static constexpr int32_t NONE = 0x7fffffff;
    static constexpr int32_t QUEUE_SIZE = 12;
    static constexpr int32_t TRICK_ROWS = 20;
    // Height of the centre above the terrain that counts as big air.
    static constexpr int32_t BIG_AIR_HEIGHT = 40000;
    static constexpr int32_t BULLET_TRICK_INPUT = 76;
    static constexpr int32_t BULLET_TRICK = 599;
    static constexpr int32_t BULLET_STEP = 6;
    static constexpr int32_t BULLET_MAX = 1228;
    // Ticks a trick entry stays open after a gesture starts or a key.
    static constexpr int32_t TRICK_INPUT_WINDOW = 15;
    // A trick animation that touches down before this normalised time
    // (of 1024) is a botched landing.
    static constexpr int32_t TRICK_LANDING_TIME = 900;
    // Points of a flip, of a trick's third and later uses.
    static constexpr int32_t FLIP_POINTS = 500;
    static constexpr int32_t REPEATED_TRICK_POINTS = 500;
    // A wheelie longer than this (world units) adds to the pending score.
    static constexpr int32_t SCORING_WHEELIE = 4096;
    // Octants 0, 1, 6 and 7 (bike level or nose up) count as seen at take-off.
    static constexpr int32_t FLIP_START_MASK = 0xC3;
    // Depth of the ground-placed animation's part 11 below the terrain.
    static constexpr int32_t GROUND_PLACEMENT = 3500;
    static constexpr int32_t RIDER_GROUND_PART = 11;

    // Set by Bike_globalStaticCreate.
    static int32_t LEAN_STEP;
    static int32_t LEAN_RESET;
    static void Bike_globalStaticCreate();

    Bike() noexcept = default;
    ~Bike() override;
    // Constructor body without parameters: the scratch objects and the
    // format marker; no systems until setReplay.
    Bike* VELMinvokeconstructor();
    // Mesh tables from row bikeIndex of 353 and characterIndex of 354; an
    // index outside its table is logged and row 0 is used.
    Bike* VELMinvokeconstructor(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                int32_t bikeIndex, int32_t characterIndex);
    // The mesh tables given, kept by setReplay; the indexes checked as
    // above, or ROWS_OF_RECORDING for both: the rows come from the recording
    // setReplay takes (a ghost).
    Bike* VELMinvokeconstructor(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                int32_t bikeIndex, int32_t characterIndex, int32_t bikeMeshTable,
                                int32_t characterMeshTable);

    // Validates the two indexes (logged, row 0 when outside the tables),
    // stores them with the mesh tables of 353 and 354 and builds the
    // systems. The constructor and a recording's header (setReplay) come
    // through here.
    virtual void selectBikeAndRider(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                    int32_t bikeIndex, int32_t characterIndex);
    // The row to use for an index read from outside data.
    static int32_t checkedRow(int32_t table, int32_t index, const char* what);
    virtual void initSystems(int32_t player, const Renderer& renderer, int32_t sceneArg,
                             int32_t bikeMeshTable, int32_t characterMeshTable);

    // One simulation step; heightMap may be null (no terrain queries).
    virtual void tick(const HeightMap& heightMap);

    // Input of this tick, ORed into the input word.
    virtual void handlePhysicsInputDigital(int32_t keys);
    // v: lean -1024 (back) .. 1024 (forward); NO_ANALOG_LEAN for none.
    virtual void handlePhysicsInputAnalogLean(int32_t v);
    // Queues animation a (0 to 254) through the input word; the first
    // request of a tick wins.
    virtual void handleAnimationInput(int32_t a);
    virtual void setUnlockedTricks(int32_t mask);

    // Controls.
    virtual void forceBrake(const HeightMap& heightMap);
    virtual void setCrossedFinishLine();
    virtual void setFinished();
    virtual void doCrash();
    // Places the bike at x (physics units) on the terrain and starts riding.
    virtual void respawnAt(int32_t x, const HeightMap& heightMap);
    virtual void setSpeed(int32_t v);
    virtual void setOffsetZ(int32_t z);
    virtual void setVisible(bool b);
    virtual void prepareRendering(const Renderer& renderer);
    virtual void debugDraw(const Renderer& renderer);

    // The slow-motion rate (1024 = one tick a frame); called once a frame.
    virtual int32_t getBulletTime();

    // Queries.
    virtual int32_t getState();
    virtual bool isControllable();
    virtual bool isCrashed();
    virtual bool isTrickActive();
    virtual bool isAccelerable();
    virtual bool isGrounded();
    virtual bool isRearGrounded();
    virtual bool isFrontGrounded();
    virtual bool hasBigAir();
    virtual int32_t getBigAirTicks();
    virtual int32_t getThrottle();
    virtual bool isVisible();
    virtual IntArray getBikeUserData();
    virtual IntArray getHeightMapInfo(int32_t i);
    virtual int32_t getBikeParams();
    virtual int32_t getRiderParams();
    virtual bool queryStateTransition(int32_t mask);
    virtual bool getVelocity(const Vec& p);
    virtual void getBikePartPosition(int32_t i, const Vec& p);
    virtual void getBikePartPrevPosition(int32_t i, const Vec& p);
    virtual void getRagdollPartPosition(int32_t i, const Vec& p);
    virtual bool getDustTrailPosition(const Vec& p);
    virtual void getShadowCenterBike(const Vec& p);
    virtual void getShadowCenterRider(const Vec& p);
    virtual void getHudPosition(const Vec& p);
    virtual void getLook(const Vec& p, const Mat& m);
    virtual void getCameraTarget(const Vec& p);
    virtual void getCameraTarget(const Vec& p, const Vec& v);
    virtual int32_t getCrashPosition();
    virtual int32_t getCrashPain();

    // Animation queue (a ring of 12 ids).
    virtual void queueAnimation(int32_t a);
    virtual bool animationsQueued();
    virtual bool isAnimationQueued(int32_t a);
    // Starts the next queued animation; true when it belongs to a trick.
    virtual bool checkAnimationQueue(const HeightMap& heightMap);

    // Steps of tick, public for the trick, crash and recording code.
    virtual void doSteer(int32_t input);
    virtual void handleAccelerationDigital(int32_t input);
    // a: throttle << 10 (1024 full, 0 none, negative brake).
    virtual void handleAcceleration(int32_t a);
    virtual void handleBalanceDigital(int32_t input);
    virtual void handleBalanceAnalog(int32_t input);
    virtual void wheelyAssist();
    virtual void balanceAssist();
    virtual void autoBalance(const HeightMap& heightMap);
    virtual void animateLeaning();
    virtual void syncRagdollWithBike();
    virtual void checkBigAir(const HeightMap& heightMap);
    virtual void handleStateFlags();
    virtual void changeState(int32_t s);

    // Recording (after the bike system's step, before steering): a record at
    // tick 0, whenever the input word changes and every 255 ticks.
    virtual void record();
    // Playback: the record due at this tick becomes the input word; the end
    // record stops the bike (or, resuming, hands over to recording); data
    // that ends before the end record leaves the bike in state 4.
    virtual void replay();
    virtual void checkCrashConditions(const HeightMap& heightMap);
    virtual void addPendingTrickFromAnimation(int32_t a);
    virtual void updateMeasurements();
    virtual void tickScore();
    virtual void resetPendingScore();
    virtual void resetTrickInput();
    virtual void flipTrackerStop();
    virtual bool isRecording();
    virtual bool isPlayingBack();

    // Recording and playback of the input words. startRecording resets the
    // tick counter and writes the header; stopRecording writes the end record
    // and, unless discard, keeps the bytes with the header's results filled.
    virtual void startRecording(int32_t mission);
    virtual void stopRecording(bool discard);
    // The kept recording bytes (owned by the bike), null when none.
    virtual JavaPtr<JArray<signed char>> getReplay();
    // Takes a recording to play and builds the systems for its bike and
    // character rows. Without a header (null or under 32 bytes) the bike
    // rides rows 0 with no playback.
    virtual void setReplay(const JavaPtr<JArray<signed char>>& bytes, int32_t player,
                           const Renderer& renderer, int32_t sceneArg);
    virtual bool hasPlayback();
    virtual void startPlayBack();
    virtual void stopPlayBack();
    virtual bool isPlaybackFinished();
    // Re-simulates a checked recording (negative marker) to its end record
    // in one call, then records on from there as one uninterrupted ride.
    // Returns null on success, else why the recording was refused (the bike
    // is then left as it was, without playback or recording).
    virtual const char* resumeFromReplay(const JavaPtr<JArray<signed char>>& bytes,
                                         const HeightMap& heightMap);

    // Trick entry. A gesture trick: startTrickInput when the gesture begins
    // in big air, handleTrickInputAnalog(trick row of 326, -1 none) when it
    // is recognised. A key-sequence trick: handleTrickInputDigital(key, 0
    // none) once a tick. Requests reach the rider through the input word.
    virtual void handleTrickInputAnalog(int32_t trick);
    virtual void handleTrickInputDigital(int32_t key);
    virtual void startTrickInput();
    virtual void stopTrickInputUnlessStarted();
    virtual bool isTrickInputActive();
    // Trick-input ticks left of the key-sequence window (0 to 15).
    virtual int32_t getTrickInputTimeLeft();
    virtual bool isTrickInputPossible();
    virtual bool isTrickPossible();
    // Whether trick row t still matches the keys entered so far.
    virtual bool isTrickPossible(int32_t t);
    // Drops the requests that wait in the animation ring.
    virtual void adjustAnimationQueueHead();
    virtual int32_t getActiveTrick();

    // On landing and at the finish line: the pending score times the
    // multiplier goes into the score, and everything pending is cleared.
    virtual void settleScore();
    // Octant 0 to 7 of the bike's pitch, counter-clockwise from +x.
    virtual int32_t getQuadrant();
    virtual void flipTrackerStart();
    virtual void flipTrackerTrack();
    // 1 when all eight octants were seen since the last flip, else 0.
    virtual int32_t flipTrackerTick();
    // World units (physics >> 5).
    virtual int32_t measureWheelieDistance();
    virtual int32_t measureJumpDistance();
    virtual int32_t measureJumpHeight();

    // Scores (points), distances and heights (world units), time (ticks).
    virtual int32_t getScore();
    virtual int32_t getPendingScore();
    // The multiplier, at least 1.
    virtual int32_t getMultiplier();
    virtual int32_t getFloatingScore();
    virtual int32_t getFloatingMultiplier();
    virtual void resetFloatingScore();
    virtual int32_t getLastSettledScore();
    virtual int32_t getLongestWheelie();
    virtual int32_t getFarthestJump();
    virtual int32_t getHighestJump();
    virtual int32_t getTimeTicks();
    // The value, cleared to 0 when clear is true.
    virtual int32_t getWheelieDistance(bool clear);
    virtual int32_t getJumpDistance(bool clear);
    virtual int32_t getJumpHeight(bool clear);
    virtual int32_t getPendingFlips(bool clear);
    // Uses of each trick row in this ride (int[20], owned by the bike).
    virtual IntArray getTrickList();
    // Rider part 1 in world units.
    virtual void getPendingScorePosition(const Vec& p);

    // Fields, in order.
    int32_t formatMarker = 0;
    int32_t input = 0;
    int32_t recordedInput = 0;
    bool visible = true;
    int32_t flags = 0;
    int32_t prevFlags = 0;
    int32_t bikeIndex = -1;
    int32_t characterIndex = -1;
    int32_t bikeMeshTable = -1;
    int32_t characterMeshTable = -1;
    // The mesh tables were given at construction (a ghost's own models).
    bool ownMeshes = false;
    System bike;
    System rider;
    System crashCopy;
    JavaPtr<JArray<System>> systems;
    int32_t tickCounter = 0;
    int32_t trickInputTick = 0;
    int32_t recordTick = 0;
    int32_t crashTick = 0;
    int32_t trickInputStart = NONE;
    int32_t trickInputLastKey = 0;
    int32_t trickInputCount = 0;
    int32_t trickInputWindow = 0;
    IntArray trickKeys;
    int32_t possibleTricks = 0;
    JavaPtr<java::io::ByteArrayOutputStream> recordBytes;
    JavaPtr<java::io::DataOutputStream> recordStream;
    JavaPtr<java::io::DataInputStream> replayStream;
    JavaPtr<JArray<signed char>> recording;
    int32_t replayFormat = 0;
    bool resumeMode = false;
    // Physics ticks the last resumeFromReplay ran to re-simulate the ride
    // (a respawn's extra tick not counted).
    int32_t resumedTicks = 0;
    int32_t throttle = 0;
    int32_t lean = 0;
    bool leanKeyHeld = false;
    int32_t wheeliePull = 0;
    JavaPtr<JArray<IntArray>> heightMapInfo;
    int32_t state = STATE_RIDING;
    Vec crashPosition;
    bool bigAir = false;
    int32_t bigAirTicks = 0;
    IntArray animationQueue;
    int32_t queueHead = 0;
    int32_t queueTail = 0;
    int32_t bulletTime = 0;
    int32_t dustCountdown = 0;
    Vec dustPosition;
    int32_t flipOctants = 0;
    bool flipTracking = false;
    int32_t speedBoost = 0;
    int32_t rideTime = 0;
    int32_t pendingScore = 0;
    int32_t floatingScore = 0;
    int32_t floatingMultiplier = 0;
    int32_t lastSettledScore = 0;
    int32_t wheeliePoints = 0;
    int32_t pendingFlips = 0;
    IntArray trickUses;
    int32_t wheelieStartX = 0;
    int32_t wheelieDistance = 0;
    int32_t jumpStartX = 0;
    int32_t jumpStartY = 0;
    int32_t jumpDistance = 0;
    int32_t jumpHeight = 0;
    int32_t longestWheelie = 0;
    int32_t farthestJump = 0;
    int32_t highestJump = 0;
    int32_t score = 0;
    int32_t prevScore = 0;
    int32_t multiplier = 0;
    int32_t activeTrick = -1;
    int32_t playedAnimation = -1;
    int32_t playedAnimationFlags = 0;
    bool finishLineCrossed = false;
    int32_t unlockedTricks = 0;

  protected:
    JavaPtr<Bike> self() { return JavaPtr<Bike>(this); }
    // Writes a + 1 into bits 0-7 unless a request came first this tick;
    // ids outside 0 to 254 are refused.
    void requestAnimation(int32_t a);
    // Key sequence: the first unlocked trick matching three keys entered
    // within the window is requested; the entry then starts over.
    void handleTrickInput();
    // Recomputes the possible-tricks mask from the keys entered so far.
    void updatePossibleTricks();
    int32_t worldX(int32_t part);
    bool wheelTouches(int32_t slot);
    int32_t userData(int32_t slot);
    // Force (x, y, 0) on part i of the bike system.
    void pushPart(int32_t i, int32_t x, int32_t y);
    int32_t groundAt(const HeightMap& heightMap, int32_t x);
    // The end of a playback whose data ran out: state 4, finished.
    void failPlayback();
    // The three record bytes of an input word: analog lean, keys, animation.
    void writeInputBytes(int32_t word);

    // Scratch of the step, made once by the constructor body.
    Vec scratchA;
    Vec scratchB;
    JavaPtr<core::Point> tangent;
    Mat scratchMatrix;
};

}  // namespace game3d
