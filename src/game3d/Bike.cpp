#include "game3d/Bike.h"

#include <cstdio>

#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "core/tables/Tables.h"

namespace game3d {

using core::Matrix33;
using core::Point;
using core::Point3D;
using core::math::FM;
using core::math::ops::mul32;
using core::tables::Tables;
using verletphysics3d::VerletSystemRenderExtension3d;

int32_t Bike::LEAN_STEP = FM::ONE / 8;
int32_t Bike::LEAN_RESET = 2 * (FM::ONE / 8);

void Bike::Bike_globalStaticCreate() {
    LEAN_STEP = FM::ONE / 8;
    LEAN_RESET = 2 * LEAN_STEP;
}

Bike::~Bike() = default;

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

Bike* Bike::VELMinvokeconstructor(int32_t player, const Renderer& renderer, int32_t sceneArg,
                                  int32_t bikeIdx, int32_t characterIdx, int32_t bikeMeshes,
                                  int32_t characterMeshes) {
    VELMinvokeconstructor();
    // The drive reads the bike's row of 353 whatever meshes it is drawn with.
    bikeIndex = checkedRow(BIKES, bikeIdx, "bike");
    characterIndex = checkedRow(CHARACTERS, characterIdx, "character");
    bikeMeshTable = bikeMeshes;
    characterMeshTable = characterMeshes;
    initSystems(player, renderer, sceneArg, bikeMeshes, characterMeshes);
    return this;
}

int32_t Bike::checkedRow(int32_t table, int32_t index, const char* what) {
    if (index >= 0 && index < Tables::getHeight(table)) {
        return index;
    }
    std::fprintf(stderr, "Bike: %s %d is not a row of table %d (%d rows); riding row 0\n", what,
                 index, table, Tables::getHeight(table));
    return 0;
}

void Bike::selectBikeAndRider(int32_t player, const Renderer& renderer, int32_t sceneArg,
                              int32_t bikeIdx, int32_t characterIdx) {
    bikeIndex = checkedRow(BIKES, bikeIdx, "bike");
    characterIndex = checkedRow(CHARACTERS, characterIdx, "character");
    bikeMeshTable = Tables::getValue(BIKES, bikeIndex, BIKE_MESHES);
    characterMeshTable = Tables::getValue(CHARACTERS, characterIndex, CHARACTER_MESHES);
    initSystems(player, renderer, sceneArg, bikeMeshTable, characterMeshTable);
}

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
    for (int32_t i = 0; i < 3; ++i) {
        IntArray data = (*systems)[i]->createUserData(USER_DATA_SIZE);
        (*data)[UD_PLAYER] = player;
    }
}

// --- the step ---------------------------------------------------------------

void Bike::tick(const HeightMap& heightMap) {
    bike->tick();
    if (isRecording()) {
        record();
    } else if (isPlayingBack()) {
        replay();
    }
    doSteer(input);

    int32_t finished = rider->hasAnimationFinished();
    if (finished == ANIM_LEAN) {
        finished = -1;
    }
    if (finished >= 0) {
        if ((playedAnimationFlags & ANIM_FINISHES) != 0) {
            setFinished();
        }
        playedAnimation = -1;
        playedAnimationFlags = 0;
    }

    bool riding = state == STATE_RIDING;
    if (riding) {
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

    if (!isPlayingBack()) {
        input = 0;
    }
    bigAir = false;
    if (bike->isActive() && heightMap != nullptr) {
        checkBigAir(heightMap);
    }
    crashCopy->tick();
    handleStateFlags();
    if (state == STATE_RIDING || state == STATE_TRICK) {
        updateMeasurements();
    }
    activeTrick = Tables::getLink(TRICKS, 4, rider->getAnimation());
    tickScore();
    if (!finishLineCrossed) {
        ++rideTime;
    }
    ++tickCounter;
}

void Bike::doSteer(int32_t word) {
    throttle = 0;
    if (!isControllable()) {
        return;
    }
    handleAccelerationDigital(word);
    handleBalanceDigital(word);
    if (!isPlayingBack() || replayFormat < 0) {
        handleBalanceAnalog(word);
    }
    wheelyAssist();
    balanceAssist();
    int32_t animation = word & INPUT_ANIMATION_MASK;
    if (animation != 0) {
        queueAnimation(animation - 1);
    }
}

void Bike::handleAccelerationDigital(int32_t word) {
    throttle = (word & INPUT_BRAKE) != 0 ? -1 : 1;
    handleAcceleration(throttle << FM::FIX);
}

void Bike::handleAcceleration(int32_t a) {
    IntArray data = bike->getUserData();
    (*data)[UD_FRICTION] = 0;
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
    int32_t s = static_cast<int32_t>(
        (static_cast<int64_t>(tx) * scratchA->x + static_cast<int64_t>(ty) * scratchA->y) >>
        FM::FIX);
    int32_t accel = Tables::getValue(BIKES, bikeIndex, BIKE_ACCELERATION);
    int32_t vmax = Tables::getValue(BIKES, bikeIndex, BIKE_TOP_SPEED);
    if (speedBoost > 0) {
        accel = mul32(accel, 1312) >> FM::FIX;
        vmax = mul32(vmax, 1312) >> FM::FIX;
        speedBoost = speedBoost - 16 > 0 ? speedBoost - 16 : 0;
    }
    if (lean < -512) {
        accel = mul32(accel, 1110) >> FM::FIX;
        vmax = mul32(vmax, 1110) >> FM::FIX;
    }
    if (vmax <= 0) {
        // A bike without a top speed has no drive (and nothing to divide by).
        return;
    }
    int32_t f = mul32(a, mul32(accel, vmax - s) / vmax) >> FM::FIX;
    if (f > 900) {
        dustCountdown = 7;
    }
    int32_t part = bike->getOrientation()->axisX->y < 1 ? PART_REAR_WHEEL : PART_WHEELIE_BACK;
    pushPart(part, mul32(tx, f) >> FM::FIX, mul32(ty, f) >> FM::FIX);
    if (dustCountdown > 0) {
        bike->getPrevPosition(PART_REAR_WHEEL, dustPosition);
        dustPosition->z = (*data)[UD_OFFSET_Z];
    }
}

void Bike::handleBalanceDigital(int32_t word) {
    int32_t direction = 0;
    if ((word & INPUT_LEAN_BACK) != 0) {
        direction = -1;
    } else if ((word & INPUT_LEAN_FORWARD) != 0) {
        direction = 1;
    }
    if (direction == 0) {
        leanKeyHeld = false;
        if (lean > 0) {
            lean = lean > LEAN_RESET ? lean - LEAN_RESET : 0;
        } else if (lean < 0) {
            lean = lean < -LEAN_RESET ? lean + LEAN_RESET : 0;
        }
        return;
    }
    leanKeyHeld = true;
    if ((lean > 0 && direction < 0) || (lean < 0 && direction > 0)) {
        lean = 0;
    }
    lean = FM::clamp(lean + LEAN_STEP * direction, -FM::ONE, FM::ONE);
}

void Bike::handleBalanceAnalog(int32_t word) {
    if (leanKeyHeld) {
        return;
    }
    int32_t b = static_cast<signed char>((word >> 16) & 0xff);
    if (b != -128) {
        lean = b * 8;
    }
}

void Bike::wheelyAssist() {
    if (lean == 0 || throttle <= 0) {
        return;
    }
    Matrix33& o = *bike->getOrientation();
    int32_t fx = o.axisX->x;
    int32_t fy = o.axisX->y;
    // The forward axis turned a quarter counter-clockwise.
    int32_t px = -fy;
    int32_t py = fx;
    int32_t k = mul32(lean, Tables::getValue(BIKES, bikeIndex, BIKE_WHEELIE_ASSIST)) >> FM::FIX;
    int32_t cx = (mul32(px, k) >> FM::FIX) / 2;
    int32_t cy = (mul32(py, k) >> FM::FIX) / 2;
    pushPart(PART_WHEELIE_FRONT, cx, cy);
    pushPart(PART_WHEELIE_BACK, -cx, -cy);
    if (isAccelerable() && lean < -512) {
        wheeliePull = -lean - 512;
        pushPart(PART_WHEELIE_FRONT, mul32(-px, wheeliePull) >> FM::FIX,
                 mul32(-py, wheeliePull) >> FM::FIX);
    } else {
        wheeliePull = 0;
    }
}

void Bike::balanceAssist() {
    if (!isRearGrounded()) {
        return;
    }
    Matrix33& o = *bike->getOrientation();
    int32_t ux = o.axisY->x;
    int32_t uy = o.axisY->y;
    int32_t d = (mul32(userData(UD_TANGENT_X), ux) + mul32(userData(UD_TANGENT_Y), uy)) >> FM::FIX;
    if (d >= -450) {
        return;
    }
    int32_t k = ((-450 - d) << FM::FIX) / 450;
    if (k <= 0) {
        return;
    }
    int32_t m = mul32(k, -1300) >> FM::FIX;
    pushPart(PART_WHEELIE_FRONT, mul32(ux, m) >> FM::FIX, mul32(uy, m) >> FM::FIX);
}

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

void Bike::forceBrake(const HeightMap& heightMap) {
    if (!bike->isActive()) {
        return;
    }
    autoBalance(heightMap);
    bike->setRestingEnabled(true);
    if (wheelTouches(UD_REAR_CONTACT) || wheelTouches(UD_FRONT_CONTACT)) {
        bike->getVelocity(scratchA);
        if (scratchA->length() > 2000) {
            scratchA->scale(-128);
            bike->alterPosition(scratchA);
        }
    }
    handlePhysicsInputDigital(KEY_BRAKE);
}

void Bike::animateLeaning() {
    int32_t playing = rider->getAnimation();
    if (playing < 0 || playing == ANIM_SLOW || playing == ANIM_LEAN) {
        int32_t speed = bike->getSpeed();
        if (speed <= 3000 && isAccelerable()) {
            rider->startAnimation(ANIM_SLOW);
            rider->setAnimationTime((speed << FM::FIX) / 3000);
        } else {
            rider->startAnimation(ANIM_LEAN);
            rider->setAnimationTime(512 + lean / 2);
        }
    }
    syncRagdollWithBike();
    rider->tick();
}

void Bike::syncRagdollWithBike() {
    if ((playedAnimationFlags & (ANIM_ON_GROUND | ANIM_LEAVES_BIKE)) != 0) {
        return;
    }
    bike->getPhysicsPosition(scratchB);
    rider->setAnimationOrigin(scratchB, bike->getOrientation());
}

void Bike::checkBigAir(const HeightMap& heightMap) {
    Point3D& c = *bike->getCenter();
    bigAir = c.y - heightMap->getAt(c.x) > BIG_AIR_HEIGHT;
}

void Bike::handleStateFlags() {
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
    f |= !crashed && (!rear || throttle <= 0) ? FLAG_IDLE : 0;
    f |= !crashed && rear && throttle > 0 ? FLAG_DRIVING : 0;
    f |= both ? 0 : FLAG_AIRBORNE;
    flags = f;
}

bool Bike::queryStateTransition(int32_t mask) {
    return ((flags ^ prevFlags) & flags & mask) != 0;
}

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
            animateLeaning();
            break;
        case STATE_TRICK:
            syncRagdollWithBike();
            break;
        case STATE_CRASHED:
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
        default:
            break;
    }
    state = s;
}

// --- input ------------------------------------------------------------------

void Bike::handlePhysicsInputDigital(int32_t keys) {
    if (isControllable()) {
        input |= keys << 8;
    }
}

void Bike::handlePhysicsInputAnalogLean(int32_t v) {
    if (!isControllable()) {
        return;
    }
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
        std::fprintf(stderr, "Bike: animation %d cannot be requested (0 to %d)\n", a,
                     MAX_INPUT_ANIMATION);
        return;
    }
    if ((input & INPUT_ANIMATION_MASK) == 0) {
        input |= a + 1;
    }
}

void Bike::setUnlockedTricks(int32_t mask) {
    unlockedTricks = mask;
}

// --- animation queue ----------------------------------------------------------

void Bike::queueAnimation(int32_t a) {
    (*animationQueue)[queueTail] = a;
    queueTail = queueTail + 1 >= QUEUE_SIZE ? 0 : queueTail + 1;
}

bool Bike::animationsQueued() {
    return queueHead != queueTail;
}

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
        rider->tick();
        Vec origin = rider->getAnimationOrigin();
        rider->getPhysicsPosition(11, scratchA);
        origin->y = origin->y - 3500 - scratchA->y + groundAt(heightMap, origin->x);
        rider->setAnimationOrigin(origin, Matrix33::IDENTITY());
    }
    return activeTrick >= 0;
}

// --- controls -----------------------------------------------------------------

void Bike::setCrossedFinishLine() {
    finishLineCrossed = true;
}

void Bike::setFinished() {
    if (state != STATE_STOPPED) {
        changeState(STATE_STOPPED);
    }
}

void Bike::doCrash() {
    changeState(STATE_CRASHED);
}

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
    scratchA->y = groundAt(heightMap, scratchA->x);
    scratchB->y = groundAt(heightMap, scratchB->x);
    scratchMatrix->setIdentity();
    scratchMatrix->axisX->setDiff(scratchB, scratchA);
    scratchMatrix->orthoNormalizeXZ();
    bike->setOrientation(scratchMatrix);
    bike->getPhysicsPosition(PART_REAR_WHEEL, scratchA);
    bike->getPhysicsPosition(PART_FRONT_WHEEL, scratchB);
    int32_t up = groundAt(heightMap, scratchA->x) - scratchA->y;
    int32_t frontUp = groundAt(heightMap, scratchB->x) - scratchB->y;
    bike->move(0, up > frontUp ? up : frontUp, 0);
    bike->freezeKinematics();

    changeState(STATE_RIDING);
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
    bigAirTicks = bigAir ? bigAirTicks + 1 : 0;
}

void Bike::debugDraw(const Renderer& renderer) {
    for (int32_t i = 0; i < 3; ++i) {
        if ((*systems)[i]->isVisible()) {
            (*systems)[i]->debugDraw(renderer);
        }
    }
}

int32_t Bike::getBulletTime() {
    if (trickInputStart != NONE) {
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
bool Bike::isControllable() {
    return state < STATE_CRASHED;
}
bool Bike::isCrashed() {
    return state == STATE_CRASHED;
}
bool Bike::isTrickActive() {
    return state == STATE_TRICK;
}
bool Bike::isAccelerable() {
    return state == STATE_RIDING && wheelTouches(UD_REAR_CONTACT);
}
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
int32_t Bike::getCrashPain() {
    return crashTick < 1 ? 0 : tickCounter - crashTick;
}

// --- hooks of the trick, crash and recording steps -----------------------------

void Bike::record() {}
void Bike::replay() {}
void Bike::checkCrashConditions(const HeightMap&) {}
void Bike::addPendingTrickFromAnimation(int32_t) {}
void Bike::updateMeasurements() {}
void Bike::tickScore() {
    prevScore = score;
}
void Bike::resetPendingScore() {
    pendingScore = 0;
}
void Bike::resetTrickInput() {
    trickInputStart = NONE;
    trickInputCount = 0;
    trickInputWindow = 0;
}
void Bike::flipTrackerStop() {
    flipTracking = false;
    flipOctants = 0;
}
bool Bike::isRecording() {
    return recordStream != nullptr;
}
bool Bike::isPlayingBack() {
    return replayStream != nullptr && recordTick != NONE;
}

}  // namespace game3d
