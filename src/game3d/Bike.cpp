/*
 * Runs one ridden bike: it turns a packed input word into forces on a Verlet physics bike, poses
 * the rider, and handles tricks, crashes, scoring, recording and playback. Input calls gather bits
 * in one word, which tick records or replaces with a replayed one, applies through doSteer and, in
 * live riding, clears. The state number decides which of the three physics systems (bike, rider,
 * crash copy) are active, and changeState switches them. At the end of a tick, contacts become
 * flags, and flag changes start jumps and settle scores. The systems must be built, by a
 * constructor overload or setReplay, before the first tick.
 */
#include "game3d/Bike.h"

#include <cstdio>

#include "core/RM.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "core/tables/Tables.h"
#include "game3d/RecordingCheck.h"
#include "platform/Log.h"

namespace game3d {

using core::Matrix33;
using core::Point;
using core::Point3D;
using core::math::FM;
using core::math::ops::mul32;
using core::tables::Tables;
using verletphysics3d::VerletSystemRenderExtension3d;

// Lean moves by this much per tick while a key is held, so full lean takes about eight ticks, and
// about four to fall back at LEAN_RESET.
int32_t Bike::LEAN_STEP = FM::ONE / 8;
int32_t Bike::LEAN_RESET = 2 * (FM::ONE / 8);

// LEAN_STEP has to be set first, since LEAN_RESET is computed from it.
void Bike::Bike_globalStaticCreate() {
    LEAN_STEP = FM::ONE / 8;
    LEAN_RESET = 2 * LEAN_STEP;
}

Bike::~Bike() = default;

// Allocates the scratch objects and buffers the other methods write into, but none of the physics
// systems. The longer overloads call this first and then reach initSystems; after this one alone,
// setReplay has to build the systems before a tick.
Bike* Bike::VELMinvokeconstructor() {
    crashPosition = jnew<Point3D>();
    dustPosition = jnew<Point3D>();
    heightMapInfo = JavaPtr<JArray<IntArray>>(new JArray<IntArray>(4));
    for (int32_t i = 0; i < 4; ++i) {
        (*heightMapInfo)[i] = IntArray(new JArray<int32_t>(3));
    }
    trickKeys = IntArray(new JArray<int32_t>(3));
    animationQueue = IntArray(new JArray<int32_t>(QUEUE_SIZE));
    trickUses = IntArray(new JArray<int32_t>(TRICK_ROWS));
    formatMarker = NEW_FORMAT;
    scratchA = jnew<Point3D>();
    scratchB = jnew<Point3D>();
    tangent = jnew<Point>();
    scratchMatrix = jnew<Matrix33>();
    return this;
}

Bike* Bike::VELMinvokeconstructor(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                  int32_t bikeIdx, int32_t characterIdx) {
    VELMinvokeconstructor();
    selectBikeAndRider(player, renderer, sceneArg, bikeIdx, characterIdx);
    return this;
}

// Takes the meshes from the caller instead of from the bike and character rows. ownMeshes makes
// setReplay keep these meshes when it builds the systems again on the rows of a recording.
Bike* Bike::VELMinvokeconstructor(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                  int32_t bikeIdx, int32_t characterIdx, int32_t bikeMeshes,
                                  int32_t characterMeshes) {
    VELMinvokeconstructor();
    // The drive reads the bike's row of 353 whatever meshes it is drawn with.
    // A ghost is made before its recording is given: ROWS_OF_RECORDING
    // leaves both rows to the recording's header (setReplay).
    bikeIndex = bikeIdx == ROWS_OF_RECORDING ? 0 : checkedRow(BIKES, bikeIdx, "bike");
    characterIndex =
        characterIdx == ROWS_OF_RECORDING ? 0 : checkedRow(CHARACTERS, characterIdx, "character");
    bikeMeshTable = bikeMeshes;
    characterMeshTable = characterMeshes;
    ownMeshes = true;
    initSystems(player, renderer, sceneArg, bikeMeshes, characterMeshes);
    return this;
}

// Turns an index outside the table into row 0, with a log line, so that the row numbers kept in
// bikeIndex and characterIndex can be used in later table reads without another check.
int32_t Bike::checkedRow(int32_t table, int32_t index, const char* what) {
    if (index >= 0 && index < Tables::getHeight(table)) {
        return index;
    }
    platform::Log::write("Bike: %s %d is not a row of table %d (%d rows); riding row 0", what,
                         index, table, Tables::getHeight(table));
    return 0;
}

// The rows are checked and stored before the mesh lookups, which read the tables at the stored
// rows and not at the raw arguments.
void Bike::selectBikeAndRider(int32_t player, const Renderer& renderer, int32_t sceneArg,
                              int32_t bikeIdx, int32_t characterIdx) {
    bikeIndex = checkedRow(BIKES, bikeIdx, "bike");
    characterIndex = checkedRow(CHARACTERS, characterIdx, "character");
    bikeMeshTable = Tables::getValue(BIKES, bikeIndex, BIKE_MESHES);
    characterMeshTable = Tables::getValue(CHARACTERS, characterIndex, CHARACTER_MESHES);
    initSystems(player, renderer, sceneArg, bikeMeshTable, characterMeshTable);
}

// Builds new systems and replaces the ones held before, so user data such as the z offset starts
// afresh. The crash copy gets the same meshes as the bike because it is shown in the bike's place
// after a crash or when the rider leaves the bike.
void Bike::initSystems(int32_t player, const Renderer& renderer, int32_t sceneArg,
                       int32_t bikeMeshes, int32_t characterMeshes) {
    bike = jnew<VerletSystemRenderExtension3d>(HANDLE_BIKE, renderer, sceneArg, DEFINITIONS,
                                               HANDLE_BIKE, bikeMeshes);
    rider = jnew<VerletSystemRenderExtension3d>(HANDLE_RIDER, renderer, sceneArg, DEFINITIONS,
                                                HANDLE_RIDER, characterMeshes);
    crashCopy = jnew<VerletSystemRenderExtension3d>(HANDLE_CRASH_COPY, renderer, sceneArg,
                                                    DEFINITIONS, HANDLE_CRASH_COPY, bikeMeshes);
    systems = JavaPtr<JArray<System>>(new JArray<System>(3));
    (*systems)[0] = bike;
    (*systems)[1] = crashCopy;
    (*systems)[2] = rider;
    // Each system has its own user data, so the player number is written three times.
    for (int32_t i = 0; i < 3; ++i) {
        IntArray data = (*systems)[i]->createUserData(USER_DATA_SIZE);
        (*data)[UD_PLAYER] = player;
    }
}

// --- the step ---------------------------------------------------------------

void Bike::tick(const HeightMap& heightMap) {
    // The bike steps before the input is applied, so the forces pushed by doSteer below are first
    // stepped in the next call.
    bike->tick();
    // Both run ahead of doSteer: the word recorded is the word ridden, and a replayed word is in
    // place before it is used. If both streams are open, recording wins and nothing is replayed.
    if (isRecording()) {
        record();
    } else if (isPlayingBack()) {
        replay();
    }
    doSteer(input);

    int32_t finished = rider->hasAnimationFinished();
    // The lean animation is a pose whose time follows the lean value, so reaching its end does not
    // count as a finished animation.
    if (finished == ANIM_LEAN) {
        finished = -1;
    }
    if (finished >= 0) {
        // The flags belong to the animation that just ended, so they are tested before they are
        // cleared. Clearing playedAnimation is also what lets the riding branch below take the
        // next queue entry.
        if ((playedAnimationFlags & ANIM_FINISHES) != 0) {
            setFinished();
        }
        playedAnimation = -1;
        playedAnimationFlags = 0;
    }

    // Taken before any state change in this tick. A crash found in the riding branch has already
    // ticked the rider in animateLeaning, and this value keeps the crashed branch from ticking it
    // a second time.
    bool riding = state == STATE_RIDING;
    if (riding) {
        // An animation without a row in the trick table is started too, but checkAnimationQueue
        // then returns false and the state stays riding.
        if (playedAnimation < 0 && checkAnimationQueue(heightMap)) {
            changeState(STATE_TRICK);
        }
        if (state == STATE_RIDING) {
            animateLeaning();
            if (heightMap != nullptr) {
                checkCrashConditions(heightMap);
            }
        }
    }
    // A trick entered above plays from this same tick on.
    if (state == STATE_TRICK) {
        if (finished < 0) {
            syncRagdollWithBike();
            rider->tick();
        } else {
            // The finished trick is added to the pending score first. If the queue then yields
            // another trick, the state stays at STATE_TRICK and the combination goes on; otherwise
            // riding resumes.
            addPendingTrickFromAnimation(finished);
            if (checkAnimationQueue(heightMap)) {
                syncRagdollWithBike();
                rider->tick();
            } else {
                changeState(STATE_RIDING);
            }
        }
        if (heightMap != nullptr) {
            checkCrashConditions(heightMap);
        }
    } else if (!riding && state == STATE_CRASHED) {
        rider->satisfyNoListener();
        rider->tick();
        rider->satisfyNoListener();
    }

    // Live input is gathered again for each tick. During playback the word must stay, because a
    // record is written when the word changes or the delta runs out, not on each tick.
    if (!isPlayingBack()) {
        input = 0;
    }
    // Starts from false, so an inactive bike or a missing height map never counts as big air.
    bigAir = false;
    if (bike->isActive() && heightMap != nullptr) {
        checkBigAir(heightMap);
    }
    crashCopy->tick();
    // The order matters: the flags use the new bigAir and state, updateMeasurements and tickScore
    // react to flag changes, and settleScore inside tickScore needs the refreshed activeTrick.
    handleStateFlags();
    if (state == STATE_RIDING || state == STATE_TRICK) {
        updateMeasurements();
    }
    activeTrick = Tables::getLink(TRICKS, 4, rider->getAnimation());
    tickScore();
    // The ride time stops at the finish line, while tickCounter runs on because it also times the
    // records and the age of a crash.
    if (!finishLineCrossed) {
        ++rideTime;
    }
    ++tickCounter;
}

// Unpacks the input word. The lean must be settled before the two assists, since wheelyAssist
// reads lean and throttle. When the bike is not controllable the word is ignored, including any
// animation request in it.
void Bike::doSteer(int32_t word) {
    throttle = 0;
    if (!isControllable()) {
        return;
    }
    handleAccelerationDigital(word);
    handleBalanceDigital(word);
    // Records of a non-negative format hold two bytes and no lean byte. The resulting zero would
    // be taken as a centred analog lean and would wipe out the gradual return done in
    // handleBalanceDigital.
    if (!isPlayingBack() || replayFormat < 0) {
        handleBalanceAnalog(word);
    }
    wheelyAssist();
    balanceAssist();
    // The field holds the animation number plus one, so 0 means no request and 5 queues animation
    // 4.
    int32_t animation = word & INPUT_ANIMATION_MASK;
    if (animation != 0) {
        queueAnimation(animation - 1);
    }
}

// There is no neutral here: without the brake bit the bike drives at full throttle. Throttle is 0
// only while doSteer finds the bike not controllable.
void Bike::handleAccelerationDigital(int32_t word) {
    throttle = (word & INPUT_BRAKE) != 0 ? -1 : 1;
    handleAcceleration(throttle << FM::FIX);
}

// Sets the friction and, for a positive input, pushes the bike along the ground tangent kept in
// its user data. The push shrinks as the rear wheel nears top speed. Zero or negative input
// changes friction alone and applies no force.
void Bike::handleAcceleration(int32_t a) {
    IntArray data = bike->getUserData();
    (*data)[UD_FRICTION] = 0;
    // Counts down on braking ticks as well, so the dust runs out when the drive stops.
    --dustCountdown;
    if (a <= 0) {
        (*data)[UD_FRICTION] = a == 0 ? FRICTION_ROLLING : FRICTION_BRAKING;
        return;
    }
    if (!isAccelerable() || !bike->isActive()) {
        return;
    }
    int32_t tx = (*data)[UD_TANGENT_X];
    int32_t ty = (*data)[UD_TANGENT_Y];
    bike->getVelocity(PART_REAR_WHEEL, scratchA);
    // This is the rear wheel's speed along the tangent. The sum is formed in 64 bits so that two
    // large products cannot overflow before the shift.
    int32_t s = static_cast<int32_t>(
        (static_cast<int64_t>(tx) * scratchA->x + static_cast<int64_t>(ty) * scratchA->y) >>
        FM::FIX);
    int32_t accel = Tables::getValue(BIKES, bikeIndex, BIKE_ACCELERATION);
    int32_t vmax = Tables::getValue(BIKES, bikeIndex, BIKE_TOP_SPEED);
    // The boost is used up only on ticks that really drive, 16 at a time: 40 goes to 24, 8 and
    // then 0, so it lasts three such ticks.
    if (speedBoost > 0) {
        accel = mul32(accel, 1312) >> FM::FIX;
        vmax = mul32(vmax, 1312) >> FM::FIX;
        speedBoost = speedBoost - 16 > 0 ? speedBoost - 16 : 0;
    }
    // Leaning far back raises acceleration and top speed, on top of an active boost.
    if (lean < -512) {
        accel = mul32(accel, 1110) >> FM::FIX;
        vmax = mul32(vmax, 1110) >> FM::FIX;
    }
    if (vmax <= 0) {
        // A bike without a top speed has no drive (and nothing to divide by).
        return;
    }
    // The force falls in a straight line with speed. With accel 600 and vmax 3000, full throttle
    // gives 600 at rest, 300 at speed 1500 and 0 at 3000; above vmax it turns negative and slows
    // the bike.
    int32_t f = mul32(a, mul32(accel, vmax - s) / vmax) >> FM::FIX;
    // A strong push keeps the dust going for this tick and up to six more, since the counter drops
    // by one at the start of each call.
    if (f > 900) {
        dustCountdown = 7;
    }
    // The push goes to the rear wheel while the forward axis is level or points down, and to the
    // other part once it points up.
    int32_t part = bike->getOrientation()->axisX->y < 1 ? PART_REAR_WHEEL : PART_WHEELIE_BACK;
    pushPart(part, mul32(tx, f) >> FM::FIX, mul32(ty, f) >> FM::FIX);
    if (dustCountdown > 0) {
        bike->getPrevPosition(PART_REAR_WHEEL, dustPosition);
        dustPosition->z = (*data)[UD_OFFSET_Z];
    }
}

// Moves lean step by step from the two lean bits; back wins when both are set. leanKeyHeld is set
// here for handleBalanceAnalog, which must therefore run afterwards.
void Bike::handleBalanceDigital(int32_t word) {
    int32_t direction = 0;
    if ((word & INPUT_LEAN_BACK) != 0) {
        direction = -1;
    } else if ((word & INPUT_LEAN_FORWARD) != 0) {
        direction = 1;
    }
    if (direction == 0) {
        leanKeyHeld = false;
        // The lean returns towards 0 from either side and stops there, so it cannot swing past the
        // middle.
        if (lean > 0) {
            lean = lean > LEAN_RESET ? lean - LEAN_RESET : 0;
        } else if (lean < 0) {
            lean = lean < -LEAN_RESET ? lean + LEAN_RESET : 0;
        }
        return;
    }
    leanKeyHeld = true;
    // Changing sides starts again from 0, so the new direction takes effect at once and the old
    // lean need not be unwound first.
    if ((lean > 0 && direction < 0) || (lean < 0 && direction > 0)) {
        lean = 0;
    }
    lean = FM::clamp(lean + LEAN_STEP * direction, -FM::ONE, FM::ONE);
}

// A held lean key takes precedence over the analog value.
void Bike::handleBalanceAnalog(int32_t word) {
    if (leanKeyHeld) {
        return;
    }
    int32_t b = static_cast<signed char>((word >> 16) & 0xff);
    // The byte -128 means that no analog lean was given and leaves the digital value alone. The
    // others, -127 to 127, become a lean of -1016 to 1016, and 0 centres the lean at once.
    if (b != -128) {
        lean = b * 8;
    }
}

// Turns the bike with two opposite forces at its front and rear parts, scaled by the lean and the
// bike's wheelie value. It acts only under throttle.
void Bike::wheelyAssist() {
    if (lean == 0 || throttle <= 0) {
        return;
    }
    Matrix33& o = *bike->getOrientation();
    // The forward axis turned a quarter counter-clockwise: with lean < 0
    // (back) the couple lifts the front wheel part and presses the rear.
    // (A value on the stack: a tick allocates nothing, pooled or not.)
    Point perp;
    perp.set(o.axisX->x, o.axisX->y);
    perp.perpCCW();
    const int32_t px = perp.x;
    const int32_t py = perp.y;
    int32_t k = mul32(lean, Tables::getValue(BIKES, bikeIndex, BIKE_WHEELIE_ASSIST)) >> FM::FIX;
    // Each end gets half the force with opposite signs, so the pair turns the bike without pushing
    // it as a whole.
    int32_t cx = (mul32(px, k) >> FM::FIX) / 2;
    int32_t cy = (mul32(py, k) >> FM::FIX) / 2;
    pushPart(PART_WHEELIE_FRONT, cx, cy);
    pushPart(PART_WHEELIE_BACK, -cx, -cy);
    // Beyond a backward lean of 512 the front part gets an extra push with no counterpart at the
    // rear. A lean of -800 gives a wheeliePull of 288.
    if (isAccelerable() && lean < -512) {
        wheeliePull = -lean - 512;
        pushPart(PART_WHEELIE_FRONT, mul32(-px, wheeliePull) >> FM::FIX,
                 mul32(-py, wheeliePull) >> FM::FIX);
    } else {
        wheeliePull = 0;
    }
}

// Keeps a bike with its rear wheel down from tipping over backwards, by pushing the front part
// against the bike's up axis once it leans too far along the tangent.
void Bike::balanceAssist() {
    if (!isRearGrounded()) {
        return;
    }
    Matrix33& o = *bike->getOrientation();
    int32_t ux = o.axisY->x;
    int32_t uy = o.axisY->y;
    // The product is 0 when the bike stands square to the ground and goes negative as its up axis
    // tips against the tangent.
    int32_t d = (mul32(userData(UD_TANGENT_X), ux) + mul32(userData(UD_TANGENT_Y), uy)) >> FM::FIX;
    if (d >= -450) {
        return;
    }
    // The correction grows from nothing at d = -450 to the full 1300 at d = -900. At d = -675, k
    // is one half and m is -650.
    int32_t k = ((-450 - d) << FM::FIX) / 450;
    if (k <= 0) {
        return;
    }
    int32_t m = mul32(k, -1300) >> FM::FIX;
    pushPart(PART_WHEELIE_FRONT, mul32(ux, m) >> FM::FIX, mul32(uy, m) >> FM::FIX);
}

// Steers towards standing square to the ground, or level when in big air or without a height map.
// The result is only an analog lean in the input word, so it takes effect at the next doSteer.
void Bike::autoBalance(const HeightMap& heightMap) {
    int32_t tx = FM::ONE;
    int32_t ty = 0;
    if (!bigAir && heightMap != nullptr) {
        bike->getPhysicsPosition(scratchA);
        tangent->set(FM::ONE, 0);
        heightMap->getTangentAt(scratchA->x, tangent);
        tx = tangent->x;
        ty = tangent->y;
    }
    Matrix33& o = *bike->getOrientation();
    int32_t d = (mul32(tx, o.axisY->x) + mul32(ty, o.axisY->y)) >> FM::FIX;
    handlePhysicsInputAnalogLean(-d);
}

// Brakes through the input word, which a live tick clears, so it has to be called again for each
// tick that should brake.
void Bike::forceBrake(const HeightMap& heightMap) {
    if (!bike->isActive()) {
        return;
    }
    autoBalance(heightMap);
    bike->setRestingEnabled(true);
    if (wheelTouches(UD_REAR_CONTACT) || wheelTouches(UD_FRONT_CONTACT)) {
        bike->getVelocity(scratchA);
        // Above this speed, with a wheel down, the bike is also shifted against its own velocity.
        // Below it the brake input does the rest.
        if (scratchA->length() > 2000) {
            scratchA->scale(-128);
            bike->alterPosition(scratchA);
        }
    }
    handlePhysicsInputDigital(KEY_BRAKE);
}

// Poses the rider by setting the animation time from speed or lean. Another animation already
// playing is left to run. The rider is placed on the bike and ticked in both cases.
void Bike::animateLeaning() {
    int32_t playing = rider->getAnimation();
    if (playing < 0 || playing == ANIM_SLOW || playing == ANIM_LEAN) {
        int32_t speed = bike->getSpeed();
        if (speed <= 3000 && isAccelerable()) {
            rider->startAnimation(ANIM_SLOW);
            // Speed 0 to 3000 is spread over the whole animation, so 1500 shows its middle.
            rider->setAnimationTime((speed << FM::FIX) / 3000);
        } else {
            rider->startAnimation(ANIM_LEAN);
            // A lean of 0 gives time 512; -400 gives 312 and 400 gives 712.
            rider->setAnimationTime(512 + lean / 2);
        }
    }
    syncRagdollWithBike();
    rider->tick();
}

// Animations played on the ground or away from the bike keep the origin that checkAnimationQueue
// gave them, so the rider must not be pulled back onto the bike.
void Bike::syncRagdollWithBike() {
    if ((playedAnimationFlags & (ANIM_ON_GROUND | ANIM_LEAVES_BIKE)) != 0) {
        return;
    }
    bike->getPhysicsPosition(scratchB);
    rider->setAnimationOrigin(scratchB, bike->getOrientation());
}

// Needs a height map; tick checks for it before calling.
void Bike::checkBigAir(const HeightMap& heightMap) {
    Point3D& c = *bike->getCenter();
    bigAir = c.y - heightMap->getAt(c.x) > BIG_AIR_HEIGHT;
}

void Bike::handleStateFlags() {
    // The previous set is kept so that queryStateTransition can find the bits that have just come
    // on.
    prevFlags = flags;
    bool rear = wheelTouches(UD_REAR_CONTACT);
    bool both = rear && wheelTouches(UD_FRONT_CONTACT);
    bool crashed = state == STATE_CRASHED;
    int32_t f = 0;
    f |= bigAir ? FLAG_BIG_AIR : 0;
    f |= state == STATE_TRICK ? FLAG_TRICK : FLAG_NOT_TRICK;
    f |= !bigAir && both ? FLAG_LANDED : 0;
    f |= crashed ? FLAG_CRASHED : 0;
    f |= score > prevScore ? FLAG_SCORED : 0;
    f |= rear ? FLAG_REAR_DOWN : FLAG_REAR_UP;
    // Idle and driving exclude each other, and a crashed bike has neither.
    f |= !crashed && (!rear || throttle <= 0) ? FLAG_IDLE : 0;
    f |= !crashed && rear && throttle > 0 ? FLAG_DRIVING : 0;
    // Airborne means that not both wheels touch, so a wheelie on the rear wheel sets it too.
    f |= both ? 0 : FLAG_AIRBORNE;
    flags = f;
}

// True when a bit of the mask has just been set; a bit that was cleared does not count. With flags
// going from 1 to 3, mask 2 gives true, and going back from 3 to 1 gives false.
bool Bike::queryStateTransition(int32_t mask) {
    return ((flags ^ prevFlags) & flags & mask) != 0;
}

// Switches the three systems to match the new state. The state field is written last, so methods
// called from a case still see the old state.
void Bike::changeState(int32_t s) {
    switch (s) {
        case STATE_RIDING:
            bike->setActive(true);
            bike->setVisible(visible);
            bike->setRestingEnabled(false);
            rider->setActive(true);
            rider->setVisible(visible);
            rider->setRestingEnabled(false);
            crashCopy->setActive(false);
            crashCopy->setVisible(false);
            // When this comes from a trick, isAccelerable is still false here because of the old
            // state, so the lean pose is chosen over the slow one.
            animateLeaning();
            break;
        case STATE_TRICK:
            syncRagdollWithBike();
            break;
        case STATE_CRASHED:
            // A crash forfeits the pending points and flips. The settled score is kept.
            resetPendingScore();
            playedAnimation = -1;
            playedAnimationFlags = 0;
            pendingFlips = 0;
            crashTick = tickCounter;
            bike->getPhysicsPosition(crashPosition);
            rider->setActive(true);
            rider->setVisible(true);
            rider->setRestingEnabled(true);
            rider->stopAnimation();
            crashCopy->setActive(true);
            crashCopy->setVisible(true);
            crashCopy->setRestingEnabled(true);
            // The copy takes over the bike's motion before the bike is switched off, so the wreck
            // carries on from the same place.
            crashCopy->inheritKinematics(bike, FM::ONE);
            bike->setActive(false);
            bike->setVisible(false);
            break;
        case STATE_STOPPED:
            bike->setActive(false);
            rider->setActive(false);
            rider->setVisible(true);
            rider->setRestingEnabled(true);
            break;
        // Other states, such as a failed playback, change the number and leave the systems as they
        // are.
        default:
            break;
    }
    state = s;
}

// --- input ------------------------------------------------------------------

void Bike::handlePhysicsInputDigital(int32_t keys) {
    // Keys are added to the word with OR, so several calls before a tick combine.
    if (isControllable()) {
        input |= keys << 8;
    }
}

// Packs the lean into one signed byte of the input word. It is added with OR, so the byte must
// still be empty: a second call before the next live tick would mix the two values.
void Bike::handlePhysicsInputAnalogLean(int32_t v) {
    if (!isControllable()) {
        return;
    }
    // This value is reserved for "no analog lean", which is why real values are clamped to -127.
    int32_t b = -128;
    if (v != NO_ANALOG_LEAN) {
        // Clamped first, so a large tilt cannot wrap the product.
        v = FM::clamp(v, -FM::TWO, FM::TWO);
        b = FM::clamp((v * 127) >> FM::FIX, -127, 127);
    }
    input |= (b & 0xff) << 16;
}

void Bike::handleAnimationInput(int32_t a) {
    requestAnimation(a);
}

void Bike::requestAnimation(int32_t a) {
    if (a < 0 || a > MAX_INPUT_ANIMATION) {
        platform::Log::write("Bike: animation %d cannot be requested (0 to %d)", a,
                             MAX_INPUT_ANIMATION);
        return;
    }
    // The first request in a tick wins and later ones are dropped. Adding one keeps animation 0
    // apart from an empty field.
    if ((input & INPUT_ANIMATION_MASK) == 0) {
        input |= a + 1;
    }
}

void Bike::setUnlockedTricks(int32_t mask) {
    unlockedTricks = mask;
}

// --- animation queue ----------------------------------------------------------

void Bike::queueAnimation(int32_t a) {
    // Twelve entries would bring the tail round to the head and read as
    // empty: a request that finds eleven waiting is dropped.
    if ((queueTail - queueHead + QUEUE_SIZE) % QUEUE_SIZE == QUEUE_SIZE - 1) {
        return;
    }
    (*animationQueue)[queueTail] = a;
    queueTail = queueTail + 1 >= QUEUE_SIZE ? 0 : queueTail + 1;
}

bool Bike::animationsQueued() {
    return queueHead != queueTail;
}

// With entries waiting, only the queue is searched. The animation now playing is considered only
// when the queue is empty.
bool Bike::isAnimationQueued(int32_t a) {
    if (!animationsQueued()) {
        return rider->isAnimated() && rider->getAnimation() == a;
    }
    for (int32_t i = queueHead; i != queueTail; i = i + 1 >= QUEUE_SIZE ? 0 : i + 1) {
        if ((*animationQueue)[i] == a) {
            return true;
        }
    }
    return false;
}

// Takes the next entry and starts it. The result tells whether it is a trick, so false means
// either an empty queue or an animation without a trick row that has nevertheless been started.
bool Bike::checkAnimationQueue(const HeightMap& heightMap) {
    if (!animationsQueued()) {
        return false;
    }
    int32_t a = (*animationQueue)[queueHead];
    queueHead = queueHead + 1 >= QUEUE_SIZE ? 0 : queueHead + 1;
    playedAnimation = a;
    playedAnimationFlags = Tables::getValue(ANIMATIONS, a, ANIMATION_FLAGS);
    activeTrick = Tables::getLink(TRICKS, 4, a);
    rider->startAnimation(a);
    // The rider parts from the bike: the crash copy takes over the bike's motion and place, and
    // the rider keeps its origin but no longer turns with the bike.
    if ((playedAnimationFlags & ANIM_LEAVES_BIKE) != 0) {
        crashCopy->setActive(true);
        crashCopy->setVisible(visible);
        crashCopy->setRestingEnabled(true);
        crashCopy->inheritKinematics(bike, FM::ONE);
        rider->setAnimationOrigin(rider->getAnimationOrigin(), Matrix33::IDENTITY());
        bike->setActive(false);
        bike->setVisible(false);
    }
    if ((playedAnimationFlags & ANIM_ON_GROUND) != 0) {
        // The rider is ticked once so that the part position read below belongs to the new
        // animation's pose.
        rider->tick();
        Vec origin = rider->getAnimationOrigin();
        rider->getPhysicsPosition(11, scratchA);
        // Shifts the origin so that part 11 ends up 3500 below the ground height. With origin
        // 10000, part 8000 and ground 2000 the new origin is 500, and the part, 2000 lower, lands
        // at -1500.
        origin->y = origin->y - 3500 - scratchA->y + groundAt(heightMap, origin->x);
        rider->setAnimationOrigin(origin, Matrix33::IDENTITY());
    }
    return activeTrick >= 0;
}

// --- controls -----------------------------------------------------------------

void Bike::setCrossedFinishLine() {
    finishLineCrossed = true;
    // Settled here because tickScore stops scoring once the flag is set, and pending points would
    // otherwise never reach the score.
    settleScore();
}

void Bike::setFinished() {
    if (state != STATE_STOPPED) {
        changeState(STATE_STOPPED);
    }
}

void Bike::doCrash() {
    changeState(STATE_CRASHED);
}

// Puts the bike back on the ground at x, tilted to the slope, and starts riding again. Unfinished
// tricks and pending points are dropped; the score and the ride time are kept.
void Bike::respawnAt(int32_t x, const HeightMap& heightMap) {
    queueHead = 0;
    queueTail = 0;
    lean = 0;
    bulletTime = BULLET_MAX;
    wheeliePull = 0;
    pendingFlips = 0;
    crashTick = -1;
    flipTrackerStop();
    resetPendingScore();
    resetTrickInput();

    bike->init(DEFINITIONS, bike->getIdx(), bike->getHandle());
    bike->moveTo(x, 0, 0);
    bike->getPhysicsPosition(PART_REAR_WHEEL, scratchA);
    bike->getPhysicsPosition(PART_FRONT_WHEEL, scratchB);
    // The slope is taken from the ground heights under the two wheels, and the line between them
    // becomes the bike's forward axis.
    scratchA->y = groundAt(heightMap, scratchA->x);
    scratchB->y = groundAt(heightMap, scratchB->x);
    scratchMatrix->setIdentity();
    scratchMatrix->axisX->setDiff(scratchB, scratchA);
    scratchMatrix->orthoNormalizeXZ();
    bike->setOrientation(scratchMatrix);
    // Turning the bike has moved its wheels, so the positions are read again before measuring the
    // gaps.
    bike->getPhysicsPosition(PART_REAR_WHEEL, scratchA);
    bike->getPhysicsPosition(PART_FRONT_WHEEL, scratchB);
    int32_t up = groundAt(heightMap, scratchA->x) - scratchA->y;
    int32_t frontUp = groundAt(heightMap, scratchB->x) - scratchB->y;
    // The larger gap decides, so that neither wheel is left below the ground. With 300 at the rear
    // and -100 at the front the bike moves up by 300.
    bike->move(0, up > frontUp ? up : frontUp, 0);
    bike->freezeKinematics();

    changeState(STATE_RIDING);
    // This is a full tick: it advances tickCounter and uses up waiting input. The drive in it may
    // start the dust, which is why the countdown is cleared afterwards.
    tick(heightMap);
    dustCountdown = 0;
}

void Bike::setSpeed(int32_t v) {
    bike->push(v, 0, 0);
}

void Bike::setOffsetZ(int32_t z) {
    for (int32_t i = 0; i < 3; ++i) {
        (*(*systems)[i]->getUserData())[UD_OFFSET_Z] = z;
    }
}

// The wish is stored as well, because changeState and checkAnimationQueue use it when they show a
// system again.
void Bike::setVisible(bool b) {
    visible = b;
    for (int32_t i = 0; i < 3; ++i) {
        (*systems)[i]->setVisible(b);
    }
}

void Bike::prepareRendering(const Renderer& renderer) {
    for (int32_t i = 0; i < 3; ++i) {
        (*systems)[i]->updateScene(renderer, true);
    }
    // Counts calls of this method in a row with big air, not physics ticks.
    bigAirTicks = bigAir ? bigAirTicks + 1 : 0;
}

void Bike::debugDraw(const Renderer& renderer) {
    for (int32_t i = 0; i < 3; ++i) {
        if ((*systems)[i]->isVisible()) {
            (*systems)[i]->debugDraw(renderer);
        }
    }
}

// Not a plain getter: outside tricks and trick entry each call raises the value by BULLET_STEP up
// to BULLET_MAX, so the rate of calls sets how fast it recovers.
int32_t Bike::getBulletTime() {
    if (isTrickInputActive()) {
        bulletTime = BULLET_TRICK_INPUT;
    } else if (state == STATE_TRICK) {
        bulletTime = BULLET_TRICK;
    } else {
        bulletTime = bulletTime + BULLET_STEP < BULLET_MAX ? bulletTime + BULLET_STEP : BULLET_MAX;
    }
    return bulletTime;
}

// --- queries ------------------------------------------------------------------

int32_t Bike::userData(int32_t slot) {
    return (*bike->getUserData())[slot];
}

bool Bike::wheelTouches(int32_t slot) {
    return userData(slot) > 0;
}

// Overwrites scratchA, so callers must be done with any value they hold there.
void Bike::pushPart(int32_t i, int32_t x, int32_t y) {
    scratchA->set(x, y, 0);
    bike->applyForce(i, scratchA);
}

int32_t Bike::groundAt(const HeightMap& heightMap, int32_t x) {
    return heightMap == nullptr ? 0 : heightMap->getAt(x);
}

int32_t Bike::getState() {
    return state;
}
// Relies on the numeric order of the states: those below STATE_CRASHED accept input.
bool Bike::isControllable() {
    return state < STATE_CRASHED;
}
bool Bike::isCrashed() {
    return state == STATE_CRASHED;
}
bool Bike::isTrickActive() {
    return state == STATE_TRICK;
}
// A trick in progress rules out drive even with the rear wheel down.
bool Bike::isAccelerable() {
    return state == STATE_RIDING && wheelTouches(UD_REAR_CONTACT);
}
// An inactive bike counts as grounded here, while isRearGrounded and isFrontGrounded return false
// for it.
bool Bike::isGrounded() {
    return !bike->isActive() || (wheelTouches(UD_REAR_CONTACT) && wheelTouches(UD_FRONT_CONTACT));
}
bool Bike::isRearGrounded() {
    return bike->isActive() && wheelTouches(UD_REAR_CONTACT);
}
bool Bike::isFrontGrounded() {
    return bike->isActive() && wheelTouches(UD_FRONT_CONTACT);
}
bool Bike::hasBigAir() {
    return bigAir;
}
int32_t Bike::getBigAirTicks() {
    return bigAirTicks;
}
int32_t Bike::getThrottle() {
    return throttle;
}
bool Bike::isVisible() {
    return visible;
}
Bike::IntArray Bike::getBikeUserData() {
    return bike->getUserData();
}
Bike::IntArray Bike::getHeightMapInfo(int32_t i) {
    return (*heightMapInfo)[i];
}
int32_t Bike::getBikeParams() {
    return bikeIndex;
}
int32_t Bike::getRiderParams() {
    return characterIndex;
}

// Leaves p untouched and returns false while the bike is inactive, so callers must check the
// result.
bool Bike::getVelocity(const Vec& p) {
    if (!bike->isActive()) {
        return false;
    }
    bike->getVelocity(p);
    return true;
}

void Bike::getBikePartPosition(int32_t i, const Vec& p) {
    bike->getPhysicsPosition(i, p);
}
void Bike::getBikePartPrevPosition(int32_t i, const Vec& p) {
    bike->getPrevPosition(i, p);
}
void Bike::getRagdollPartPosition(int32_t i, const Vec& p) {
    rider->getPhysicsPosition(i, p);
}

bool Bike::getDustTrailPosition(const Vec& p) {
    if (!isAccelerable() || dustCountdown <= 0) {
        return false;
    }
    p->set(dustPosition);
    return true;
}

// While the bike is hidden the crash copy stands in for it, and the shadow follows the copy.
void Bike::getShadowCenterBike(const Vec& p) {
    (bike->isVisible() ? bike : crashCopy)->getPosition(p);
}
void Bike::getShadowCenterRider(const Vec& p) {
    rider->getPosition(p);
}
void Bike::getHudPosition(const Vec& p) {
    rider->getWorldPosition(RIDER_HUD_PART, p);
}
void Bike::getLook(const Vec& p, const Mat& m) {
    rider->getWorldPosition(RIDER_HUD_PART, p);
    rider->getOrientation(RIDER_LOOK_FRAME, m);
}
void Bike::getCameraTarget(const Vec& p) {
    rider->getScreenCenter(p);
}
void Bike::getCameraTarget(const Vec& p, const Vec& v) {
    rider->getScreenCenter(p);
    rider->getScreenVelocity(v);
}
int32_t Bike::getCrashPosition() {
    return crashPosition->x;
}
// Ticks since the crash: a crash at tick 50 gives 30 at tick 80. Without a crash the marker is
// below 1 and the result is 0.
int32_t Bike::getCrashPain() {
    return crashTick < 1 ? 0 : tickCounter - crashTick;
}

// --- tricks, scoring and crashes ----------------------------------------------

void Bike::record() {
    // A record is written at tick 0, when the word changes, and at the latest after MAX_DELTA
    // ticks, which bounds the delta stored in one byte.
    int32_t d = tickCounter - recordTick;
    if (tickCounter != 0 && d < MAX_DELTA && input == recordedInput) {
        return;
    }
    // d was taken from the old recordTick above. It is written before the new word and so follows
    // the previous one: words changing at ticks 0 and 40 give header, word, 40, word.
    recordTick = tickCounter;
    // Every record but the first carries its delta, even 0: an end record
    // written in the tick of another record must still be read as a record.
    if (recordBytes->size() > RECORDING_HEADER) {
        recordStream->writeByte(d);
    }
    writeInputBytes(input);
    recordedInput = input;
}

// Highest byte first: lean, keys, animation. replay reads them back in this order.
void Bike::writeInputBytes(int32_t word) {
    recordStream->writeByte(word >> 16);
    recordStream->writeByte(word >> 8);
    recordStream->writeByte(word);
}

void Bike::replay() {
    // "Reached", not "equal": a delta of 0 must not leave the record behind.
    if (tickCounter < recordTick) {
        return;
    }
    const int32_t recordSize = replayFormat < 0 ? 3 : 2;
    // A record cut short ends the playback as failed, before any of it is applied.
    if (replayStream->available() < recordSize) {
        failPlayback();
        return;
    }
    // The word held until now is kept because an end record read in resume mode has to restore it.
    recordedInput = input;
    input = 0;
    if (replayFormat < 0) {
        input = (replayStream->readByte() & 0xff) << 16;
    }
    input |= replayStream->readUnsignedByte() << 8;
    input |= replayStream->readUnsignedByte();
    if (input == END_RECORD) {
        if (resumeMode) {
            // The held keys and lean, not the animation: a trick asked for
            // in the last tick before leaving is already queued.
            resumeMode = false;
            input = recordedInput & 0x00ffff00;
            stopPlayBack();
        } else {
            setFinished();
            // The marker makes isPlayingBack false and isPlaybackFinished true, though the stream
            // stays open until stopPlayBack.
            recordTick = NONE;
        }
        return;
    }
    if (replayStream->available() < 1) {
        failPlayback();
        return;
    }
    // Gives the tick of the next record: read at tick 100, a delta of 40 means tick 140.
    recordTick += replayStream->readUnsignedByte();
}

void Bike::failPlayback() {
    recordTick = NONE;
    changeState(STATE_PLAYBACK_FAILED);
}

// Starts from tick 0, since records are timed by tickCounter. The five zeros in the header leave
// room for the results and the format marker, which stopRecording fills in.
void Bike::startRecording(int32_t mission) {
    tickCounter = 0;
    recordTick = 0;
    recordBytes = jnew<java::io::ByteArrayOutputStream>(1024);
    recordStream = jnew<java::io::DataOutputStream>(recordBytes);
    const int32_t header[] = {mission, bikeIndex, characterIndex, 0, 0, 0, 0, 0};
    for (int32_t v : header) {
        recordStream->writeInt(v);
    }
}

// Closes the stream with an end record. With discard set, the bytes are dropped and an earlier
// recording stays as it was.
void Bike::stopRecording(bool discard) {
    if (!isRecording()) {
        return;
    }
    // The end record goes through record(); the input word of the tick in
    // progress (when called from inside tick) is left as it was.
    int32_t held = input;
    input = END_RECORD;
    record();
    input = held;
    core::RM::closeOutputStream(recordStream);
    if (!discard) {
        recording = recordBytes->toByteArray();
        // A discarded ride's results do not belong in an older recording.
        core::RM::writeIntToBytes(recording, HEADER_TIME, getTimeTicks());
        core::RM::writeIntToBytes(recording, HEADER_SCORE, score);
        core::RM::writeIntToBytes(recording, HEADER_FARTHEST_JUMP, farthestJump);
        core::RM::writeIntToBytes(recording, HEADER_HIGHEST_JUMP, highestJump);
        core::RM::writeIntToBytes(recording, HEADER_FORMAT, formatMarker);
    }
    recordStream = nullptr;
    recordBytes = nullptr;
}

JavaPtr<JArray<signed char>> Bike::getReplay() {
    return recording;
}

// Builds the systems again in all cases. Without a usable recording the bike is on row 0 and
// startPlayBack will do nothing.
void Bike::setReplay(const JavaPtr<JArray<signed char>>& bytes, int32_t player,
                     const Renderer& renderer, int32_t sceneArg) {
    int32_t bikeRow = 0;
    int32_t characterRow = 0;
    const char* refused = nullptr;
    if (bytes != nullptr && bytes->length >= RECORDING_HEADER) {
        refused = RecordingCheck::checkRider(bytes);
    }
    if (refused != nullptr) {
        // Ridden on row 0 it would be another ride than the one recorded.
        platform::Log::write("Bike: recording refused: %s", refused);
        recording = nullptr;
        replayFormat = NEW_FORMAT;
    } else if (bytes != nullptr && bytes->length >= RECORDING_HEADER) {
        recording = bytes;
        bikeRow = core::RM::getIntFromBytes(bytes, HEADER_BIKE);
        characterRow = core::RM::getIntFromBytes(bytes, HEADER_CHARACTER);
        replayFormat = core::RM::getIntFromBytes(bytes, HEADER_FORMAT);
    } else {
        platform::Log::write("Bike: no recording header (%d bytes); riding without playback",
                             bytes == nullptr ? -1 : bytes->length);
        recording = nullptr;
        replayFormat = NEW_FORMAT;
    }
    if (ownMeshes) {
        // A ghost keeps the meshes it was made with on the recorded rows.
        bikeIndex = bikeRow;
        characterIndex = characterRow;
        initSystems(player, renderer, sceneArg, bikeMeshTable, characterMeshTable);
    } else {
        selectBikeAndRider(player, renderer, sceneArg, bikeRow, characterRow);
    }
}

bool Bike::hasPlayback() {
    return recording != nullptr;
}

// Resets the tick count so that record times match the ride, and steps past the header. The bike
// itself is not moved.
void Bike::startPlayBack() {
    if (recording == nullptr) {
        return;
    }
    replayStream = core::RM::getDataInput(recording);
    tickCounter = 0;
    recordTick = 0;
    core::RM::skipBytes(replayStream, RECORDING_HEADER);
}

void Bike::stopPlayBack() {
    if (recording == nullptr) {
        return;
    }
    core::RM::closeInputStream(replayStream);
    replayStream = nullptr;
}

// Also true after a failed playback, since failPlayback sets the same marker.
bool Bike::isPlaybackFinished() {
    return recordTick == NONE;
}

// Rebuilds an interrupted ride by running its recorded ticks in one go, then goes on recording
// from there. Returns null on success, otherwise the reason.
const char* Bike::resumeFromReplay(const JavaPtr<JArray<signed char>>& bytes,
                                   const HeightMap& heightMap) {
    // Only the current layout: resuming an old one would append 3-byte
    // records under a header that stopRecording marks as the new layout.
    const char* refused = RecordingCheck::check(bytes, RecordingCheck::NEED_NEW_LAYOUT);
    if (refused != nullptr) {
        platform::Log::write("Bike: interrupted ride refused: %s", refused);
        return refused;
    }
    resumeMode = true;
    recording = bytes;
    replayFormat = core::RM::getIntFromBytes(bytes, HEADER_FORMAT);
    startPlayBack();
    resumedTicks = 0;
    while (resumeMode && isPlayingBack()) {
        tick(heightMap);
        ++resumedTicks;
    }
    if (resumeMode) {
        // Cannot happen for a checked recording; never loop on bad data.
        resumeMode = false;
        // stopPlayBack does nothing once recording is null, so it has to come first.
        stopPlayBack();
        recording = nullptr;
        return "the records end without an end record";
    }
    // Set again because tick cleared the word that replay had restored: by then playback had
    // stopped and the tick counted as live.
    input = recordedInput & 0x00ffff00;
    recording = nullptr;
    // Everything but the end record's three input bytes (its delta stays),
    // then the restored input as the record of the resuming tick.
    recordBytes = jnew<java::io::ByteArrayOutputStream>(bytes->length + 1024);
    // Opened only after the ticks above, because an open record stream would have made tick record
    // instead of replay.
    recordStream = jnew<java::io::DataOutputStream>(recordBytes);
    // An end record written in the tick of the last record (delta 0) was
    // read, and the restored word applied, one tick later: the restored
    // record says so with a delta of 1 (0 is only valid before an end record).
    const int32_t deltaAt = bytes->length - 4;
    // The last four bytes are the end record's delta and its three input bytes. The length test
    // makes sure that a record stands before them.
    if (deltaAt >= RECORDING_HEADER + 3 && (*bytes)[deltaAt] == 0) {
        recordStream->write(bytes, 0, deltaAt);
        recordStream->writeByte(1);
        // Moves along with the changed delta, so the next delta is counted from the restored
        // record's tick.
        ++recordTick;
    } else {
        recordStream->write(bytes, 0, bytes->length - 3);
    }
    writeInputBytes(input);
    // Keeps record from writing the same word again at the next tick.
    recordedInput = input;
    return nullptr;
}

void Bike::checkCrashConditions(const HeightMap& heightMap) {
    // Both tests run: a crash in the first leaves the state at 2, which the
    // second does not match.
    if ((playedAnimationFlags & (ANIM_ON_GROUND | ANIM_FINISHES)) == 0) {
        // The rider crashes when this part is below the ground and also lower than the bike's
        // centre. Animations that put the rider on the ground or end the ride skip this test.
        rider->getPhysicsPosition(RIDER_HUD_PART, scratchA);
        if (scratchA->y < groundAt(heightMap, scratchA->x) && scratchA->y < bike->getCenter()->y) {
            doCrash();
        }
    }
    // Touching down with either wheel too early in a trick is a crash. From TRICK_LANDING_TIME on,
    // the landing holds.
    if (!finishLineCrossed && state == STATE_TRICK && rider->isAnimated() &&
        rider->getAnimationTimeNormalized() < TRICK_LANDING_TIME &&
        (wheelTouches(UD_REAR_CONTACT) || wheelTouches(UD_FRONT_CONTACT))) {
        doCrash();
    }
}

// Adds a finished trick to the pending score, worth less each of the first times it is repeated:
// with a table value of 3 it brings 3000, then 1500, then REPEATED_TRICK_POINTS. Each scored trick
// also raises the multiplier.
void Bike::addPendingTrickFromAnimation(int32_t a) {
    int32_t t = Tables::getLink(TRICKS, TRICK_ANIMATION, a);
    if (t < 0 || t >= TRICK_ROWS) {
        return;
    }
    int32_t p = Tables::getValue(TRICKS, t, TRICK_POINTS);
    if (p < 0) {
        return;
    }
    // A reference, so the increment below reaches the array. resetPendingScore leaves these
    // counts, so a trick whose points are lost in a crash still counts as used.
    int32_t& uses = (*trickUses)[t];
    int32_t points = REPEATED_TRICK_POINTS;
    if (uses == 0) {
        points = p * 1000;
    } else if (uses == 1) {
        points = (p * 1000) >> 1;
    }
    ++uses;
    pendingScore += points;
    ++multiplier;
}

int32_t Bike::worldX(int32_t part) {
    bike->getPhysicsPosition(part, scratchA);
    return scratchA->x >> 5;
}

// Starts and ends the wheelie and jump measurements. A start value of 0 means that nothing is
// being measured.
void Bike::updateMeasurements() {
    if (queryStateTransition(FLAG_AIRBORNE)) {
        flipTrackerStart();
    }
    if ((flags & FLAG_AIRBORNE) != 0) {
        flipTrackerTrack();
    }
    bool rear = wheelTouches(UD_REAR_CONTACT);
    bool front = wheelTouches(UD_FRONT_CONTACT);
    if (wheelieStartX == 0 && rear && !front) {
        wheelieStartX = worldX(PART_REAR_WHEEL);
    }
    if (!rear) {
        wheelieStartX = 0;
    }
    // The jump starts where big air begins, not where the wheels left the ground, and ends when
    // either wheel touches.
    if (queryStateTransition(FLAG_BIG_AIR)) {
        if (jumpStartX == 0) {
            jumpStartX = worldX(PART_REAR_WHEEL);
        }
        if (jumpStartY == 0) {
            jumpStartY = bike->getMin()->y >> 5;
        }
    }
    if (rear || front) {
        jumpStartX = 0;
        jumpStartY = 0;
    }
}

int32_t Bike::measureWheelieDistance() {
    int32_t d = worldX(PART_REAR_WHEEL) - wheelieStartX;
    return d > 0 ? d : 0;
}

int32_t Bike::measureJumpDistance() {
    if (jumpStartX == 0) {
        return 0;
    }
    int32_t d = worldX(PART_REAR_WHEEL) - jumpStartX;
    return d > 0 ? d : 0;
}

int32_t Bike::measureJumpHeight() {
    return jumpStartY == 0 ? 0 : (bike->getMin()->y >> 5) - jumpStartY;
}

void Bike::tickScore() {
    // Flag 0x020 of the next tick compares the score with this.
    prevScore = score;
    if (finishLineCrossed) {
        return;
    }
    // Big air ends a wheelie, and flips are counted only here, though the octants are collected on
    // all airborne ticks.
    if (bigAir) {
        wheelieStartX = 0;
        int32_t f = flipTrackerTick();
        pendingFlips += f;
        pendingScore += FLIP_POINTS * f;
    }
    if (wheelieStartX != 0) {
        wheelieDistance = measureWheelieDistance();
        longestWheelie = wheelieDistance > longestWheelie ? wheelieDistance : longestWheelie;
        // Added on each tick from the distance so far, so a long wheelie earns more and more per
        // tick. Short ones still feed wheeliePoints, and with it the speed boost, but not the
        // score.
        int32_t w = (wheelieDistance >> FM::FIX) * 10;
        wheeliePoints += w;
        if (wheelieDistance > SCORING_WHEELIE) {
            pendingScore += w;
        }
    }
    if (jumpStartX != 0) {
        jumpDistance = measureJumpDistance();
        farthestJump = jumpDistance > farthestJump ? jumpDistance : farthestJump;
    }
    if (jumpStartY != 0) {
        jumpHeight = measureJumpHeight();
        highestJump = jumpHeight > highestJump ? jumpHeight : highestJump;
    }
    if (queryStateTransition(FLAG_LANDED)) {
        settleScore();
    }
    // Capped after settling, which may just have added to it.
    speedBoost = speedBoost < FM::ONE ? speedBoost : FM::ONE;
}

// Turns the pending points into score: 4500 with a multiplier of 2 adds 9000. The wheelie points
// become speed boost, so both must be used before resetPendingScore clears them.
void Bike::settleScore() {
    if (activeTrick >= 0) {
        // A trick still running at landing is completed and scored.
        rider->setAnimationTime(FM::ONE);
        int32_t finished = rider->hasAnimationFinished();
        if (finished >= 0) {
            addPendingTrickFromAnimation(finished);
        }
        changeState(STATE_RIDING);
        activeTrick = -1;
        playedAnimation = -1;
        playedAnimationFlags = 0;
    }
    floatingScore = pendingScore;
    floatingMultiplier = getMultiplier();
    lastSettledScore = pendingScore * floatingMultiplier;
    score += lastSettledScore;
    speedBoost += (wheeliePoints * 64) >> FM::FIX;
    resetPendingScore();
    flipTrackerStop();
}

// Clears the start positions too. A jump in progress is not measured further, since its start is
// set only when big air begins.
void Bike::resetPendingScore() {
    pendingScore = 0;
    wheeliePoints = 0;
    multiplier = 0;
    wheelieStartX = 0;
    jumpStartX = 0;
    jumpStartY = 0;
}

// Returns which eighth of a turn the line from the rear to the front part points into, 0 to 7
// counter-clockwise from straight ahead. With dx 100 and dy -30 the result is 7.
int32_t Bike::getQuadrant() {
    bike->getPhysicsPosition(PART_WHEELIE_FRONT, scratchA);
    bike->getPhysicsPosition(PART_WHEELIE_BACK, scratchB);
    int32_t dx = scratchA->x - scratchB->x;
    int32_t dy = scratchA->y - scratchB->y;
    if (dx >= 0) {
        if (dy >= 0) {
            return dx > dy ? 0 : 1;
        }
        return dx > -dy ? 7 : 6;
    }
    if (dy >= 0) {
        return dy >= -dx ? 2 : 3;
    }
    return -dx > -dy ? 4 : 5;
}

void Bike::flipTrackerStart() {
    if (!flipTracking) {
        // The octants in this mask count as visited for the first flip. A further flip in the same
        // jump starts from none.
        flipOctants = FLIP_START_MASK;
        flipTracking = true;
    }
}

void Bike::flipTrackerTrack() {
    if (flipTracking) {
        flipOctants |= 1 << getQuadrant();
    }
}

// A flip is complete once all eight octants have been seen, in whatever order or direction.
int32_t Bike::flipTrackerTick() {
    if (!flipTracking || FM::countOnes(flipOctants) <= 7) {
        return 0;
    }
    flipOctants = 0;
    return 1;
}

void Bike::flipTrackerStop() {
    flipTracking = false;
    flipOctants = 0;
}

// --- trick entry -----------------------------------------------------------------

void Bike::handleTrickInputAnalog(int32_t trick) {
    if (!isControllable() || !isTrickPossible()) {
        return;
    }
    // A row outside the table would read animation 0, which ends the ride.
    if (trick >= 0 && trick < Tables::getHeight(TRICKS)) {
        requestAnimation(Tables::getValue(TRICKS, trick, TRICK_ANIMATION));
    }
    resetTrickInput();
}

// Expects to be called steadily, with 0 when no key is down, because its own call count is the
// clock. Holding a key counts once; releasing it lets the same key count again.
void Bike::handleTrickInputDigital(int32_t key) {
    if (isControllable() && bigAir && key != 0 && key != trickInputLastKey) {
        // Renewed with each key, so the window runs from the latest key and not from the first.
        trickInputStart = trickInputTick;
        if (trickInputCount < TRICK_KEYS) {
            (*trickKeys)[trickInputCount] = key;
            ++trickInputCount;
            updatePossibleTricks();
        }
        handleTrickInput();
    } else if (trickInputStart != NONE && trickInputTick - trickInputStart > TRICK_INPUT_WINDOW) {
        resetTrickInput();
    }
    // Set after a possible reset, so the key that completed an entry does not start the next one
    // while it is still held.
    trickInputLastKey = key;
    ++trickInputTick;
}

// Starts with all bits set and clears the rows whose first keys differ from those entered. One bit
// per row limits TRICK_ROWS to 32.
void Bike::updatePossibleTricks() {
    possibleTricks = -1;
    for (int32_t t = 0; t < TRICK_ROWS; ++t) {
        for (int32_t k = 0; k < trickInputCount; ++k) {
            if (Tables::getValue(TRICKS, t, TRICK_FIRST_KEY + k) != (*trickKeys)[k]) {
                possibleTricks &= ~(1 << t);
                break;
            }
        }
    }
}

// Waits for the full number of keys, then requests the first row that both matches and is
// unlocked. The entry is cleared whether or not a row was found.
void Bike::handleTrickInput() {
    if (trickInputCount < TRICK_KEYS) {
        return;
    }
    for (int32_t t = 0; t < TRICK_ROWS; ++t) {
        if ((possibleTricks & (1 << t)) != 0 && (unlockedTricks & (1 << t)) != 0) {
            requestAnimation(Tables::getValue(TRICKS, t, TRICK_ANIMATION));
            break;
        }
    }
    resetTrickInput();
}

void Bike::startTrickInput() {
    trickInputWindow = TRICK_INPUT_WINDOW;
}

void Bike::stopTrickInputUnlessStarted() {
    --trickInputWindow;
}

void Bike::resetTrickInput() {
    trickInputStart = NONE;
    trickInputLastKey = 0;
    trickInputCount = 0;
    trickInputWindow = 0;
}

// Once a key has been entered the count keeps this true, even after the opening window has run
// down.
bool Bike::isTrickInputActive() {
    return trickInputWindow > 0 || trickInputCount > 0;
}

int32_t Bike::getTrickInputTimeLeft() {
    if (trickInputStart == NONE) {
        return 0;  // no entry: the difference with the marker would overflow
    }
    return FM::clamp(TRICK_INPUT_WINDOW - (trickInputTick - trickInputStart), 0,
                     TRICK_INPUT_WINDOW);
}

bool Bike::isTrickInputPossible() {
    return bigAir;
}

bool Bike::isTrickPossible() {
    return isControllable() && bigAir;
}

// Tells whether the row still fits the keys entered; unlike the overload without arguments it does
// not look at big air.
bool Bike::isTrickPossible(int32_t t) {
    return t >= 0 && t < TRICK_ROWS && (possibleTricks & (1 << t)) != 0;
}

// Drops the waiting animations; the one already playing goes on.
void Bike::adjustAnimationQueueHead() {
    queueHead = queueTail;
}

int32_t Bike::getActiveTrick() {
    return activeTrick;
}

// --- score queries -----------------------------------------------------------------

int32_t Bike::getScore() {
    return score;
}
int32_t Bike::getPendingScore() {
    return pendingScore;
}
// Never below 1, so points settled without a scored trick still count.
int32_t Bike::getMultiplier() {
    return multiplier > 1 ? multiplier : 1;
}
int32_t Bike::getFloatingScore() {
    return floatingScore;
}
int32_t Bike::getFloatingMultiplier() {
    return floatingMultiplier;
}
void Bike::resetFloatingScore() {
    floatingScore = 0;
    floatingMultiplier = 0;
}
int32_t Bike::getLastSettledScore() {
    return lastSettledScore;
}
int32_t Bike::getLongestWheelie() {
    return longestWheelie;
}
int32_t Bike::getFarthestJump() {
    return farthestJump;
}
int32_t Bike::getHighestJump() {
    return highestJump;
}
int32_t Bike::getTimeTicks() {
    return rideTime;
}

// Reads a value and, if asked, sets it to 0, so a caller can collect each result once.
static int32_t takeValue(int32_t& v, bool clear) {
    int32_t r = v;
    if (clear) {
        v = 0;
    }
    return r;
}

int32_t Bike::getWheelieDistance(bool clear) {
    return takeValue(wheelieDistance, clear);
}
int32_t Bike::getJumpDistance(bool clear) {
    return takeValue(jumpDistance, clear);
}
int32_t Bike::getJumpHeight(bool clear) {
    return takeValue(jumpHeight, clear);
}
int32_t Bike::getPendingFlips(bool clear) {
    return takeValue(pendingFlips, clear);
}
Bike::IntArray Bike::getTrickList() {
    return trickUses;
}
void Bike::getPendingScorePosition(const Vec& p) {
    rider->getWorldPosition(RIDER_HUD_PART, p);
}

bool Bike::isRecording() {
    return recordStream != nullptr;
}
bool Bike::isPlayingBack() {
    return replayStream != nullptr && recordTick != NONE;
}

}  // namespace game3d
