// game3d::Game3d: the ride. It sets up the bikes of a ride (interactive, the
// player's last or best ride, a mission's demo, with a ghost in a time
// mission), turns keys, tilt and gestures into bike input each physics tick,
// steps the bikes and reacts to what they report, finishes the ride once,
// plays the demo behind the menus and resumes a ride the application left.
// Game loop thread only. Recordings are big-endian byte arrays whose header
// holds the mission (byte 0), bike (4), character (8) and ride time in
// ticks (12).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/RM.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "game3d/RecordingCheck.h"
#include "localization/Text.h"
#include "platform/Log.h"

namespace game3d {

namespace {

using core::tables::Tables;

// Header fields of a recording (byte offsets).
constexpr int32_t HEADER_BIKE = 4;
constexpr int32_t HEADER_CHARACTER = 8;
// Columns of the bikes and characters tables used for a ghost's models,
// the character's finish animation.
constexpr int32_t BIKE_GHOST_MODEL = 2;
constexpr int32_t CHARACTER_GHOST_MODEL = 1;
constexpr int32_t CHARACTER_FINISH_ANIMATION = 3;
// Scene argument of the player's bike, of the ghost.
constexpr int32_t SCENE_PLAYER = 4;
constexpr int32_t SCENE_GHOST = 0;
// Finish animations.
constexpr int32_t ANIM_FINISH_START = 3;
constexpr int32_t ANIM_FINISH_FAILED = 29;
constexpr int32_t ANIM_BRAKE_FAILED = 28;
constexpr int32_t ANIM_BRAKE_SUCCESS = 0;
// Bike state transitions the ride reacts to.
constexpr int32_t TRANSITION_CRASH = 16;
constexpr int32_t TRANSITION_TRICK_DONE = 4;
constexpr int32_t TRANSITION_LANDED = 8;
// The reward action and its points.
constexpr int32_t ACTION_REWARD = 60;
constexpr int32_t REWARD_CRASH = 2;
constexpr int32_t REWARD_TRICK = 5;
// Statistic rows.
constexpr int32_t STAT_TRICKS = 5;
constexpr int32_t STAT_CRASHES = 6;
constexpr int32_t STAT_HIGHEST_JUMP = 17;
constexpr int32_t STAT_FARTHEST_JUMP = 18;
constexpr int32_t STAT_WHEELIE = 19;
constexpr int32_t STAT_FLIPS = 21;
constexpr int32_t STAT_CRASH_PAIN = 22;
// Mission-record slots.
constexpr int32_t RECORD_STARTS = 2;
constexpr int32_t RECORD_CRASHES = 5;
// Trick-table columns of the gesture overlay.
constexpr int32_t TRICK_OVERLAY = 2;
// The cheat that shows the last gesture's codes, the unlock-all cheat.
constexpr int32_t CHEAT_GESTURE_CODES = 11;
constexpr int32_t CHEAT_UNLOCK_ALL = 1;
// The achievement tested while a ride waits for its start.
constexpr int32_t ACHIEVEMENT_WAITING = 9;

int32_t missionValue(int32_t m, int32_t column) {
    return Tables::getValue(Game3d::MISSION_TABLE, m, column);
}

int32_t lowestBit(int32_t mask) {
    for (int32_t i = 0; i < 32; ++i) {
        if ((mask & (1 << i)) != 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

void Game3d::makeRideObjects() {
    gesturePress = jnew<core::Point>(-1, -1);
    contactPos = jnew<core::Point>();
    contactPrev = jnew<core::Point>();
    contactVector = jnew<core::Point>();
    contactWork = jnew<core::Point3D>();
    spin = jnew<core::Matrix33>();
    heightMapMask = Ints(new JArray<int32_t>(3));
    lastRides = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(MISSIONS));
    bestRides = JavaPtr<JArray<Bytes>>(new JArray<Bytes>(MISSIONS));
}

// ---- set-up

void Game3d::initGame(int32_t mode, int32_t m) {
    ownReplayMode = mode == RIDE_LAST || mode == RIDE_BEST;
    demoReplayMode = mode == RIDE_DEMO;
    mission = -1;
    awardedTricks = 0;
    awardedCharacters = 0;
    awardedBikes = 0;
    awardedStages = 0;
    awardedAchievements = 0;
    if (!isInterActive()) {
        initMission(m, mode, -1, -1);
        showRunningResult();
        return;
    }
    rideMission = m;
    missionGoal = missionValue(m, MISSION_GOAL);
    updateMissionInfo(RECORD_STARTS, 1);
    int32_t bike = missionValue(m, MISSION_BIKE);
    int32_t character = missionValue(m, MISSION_CHARACTER);
    if (bike < 0) {
        bike = getOption(OPTION_BIKE);
    }
    if (character < 0) {
        character = getOption(OPTION_CHARACTER);
    }
    initMission(m, mode, bike, character);
    if (player != nullptr) {
        player->startRecording(rideMission);
    }
    showRunningResult();
}

void Game3d::initBikes(int32_t m, int32_t mode, int32_t bikeIndex, int32_t character,
                       int32_t startPosition) {
    BikeRef bike;
    if (bikeIndex < 0) {
        Bytes recording = mode == RIDE_BEST   ? getGhost(m)
                          : mode == RIDE_DEMO ? getDemo(m)
                                              : getReplay(m);
        bike = jnew<Bike>();
        bike->setReplay(recording, 0, renderer, SCENE_PLAYER);
        bike->respawnAt(startPosition, heightMap);
        bike->startPlayBack();
    } else {
        bike = jnew<Bike>(0, renderer, SCENE_PLAYER, bikeIndex, character);
        bike->respawnAt(startPosition, heightMap);
    }
    (*bikes)[0] = bike;
    (*bikes)[1] = nullptr;
    player = bike;
    ghost = nullptr;
    if (!isInterActive() || missionGoal != GOAL_TIME) {
        return;
    }
    Bytes best = getGhost(m);
    if (best == nullptr) {
        return;
    }
    // A damaged best ride means no ghost, never a ride that cannot start.
    const char* refused =
        RecordingCheck::check(best, RecordingCheck::NEED_MISSION | RecordingCheck::NEED_NEW_LAYOUT);
    if (refused != nullptr) {
        platform::Log::write("game: the best ride of mission %d rides without its ghost: %s", m,
                             refused);
        return;
    }
    const int32_t bikeModel = Tables::getValue(
        Bike::BIKES, core::RM::getIntFromBytes(best, HEADER_BIKE), BIKE_GHOST_MODEL);
    const int32_t characterModel = Tables::getValue(
        Bike::CHARACTERS, core::RM::getIntFromBytes(best, HEADER_CHARACTER), CHARACTER_GHOST_MODEL);
    BikeRef shadow = jnew<Bike>(1, renderer, SCENE_GHOST, Bike::ROWS_OF_RECORDING,
                                Bike::ROWS_OF_RECORDING, bikeModel, characterModel);
    shadow->setReplay(best, 1, renderer, SCENE_GHOST);
    shadow->setOffsetZ(GHOST_OFFSET_Z);
    shadow->setVisible(getOption(OPTION_GHOST) != 0);
    shadow->respawnAt(startPosition, heightMap);
    shadow->startPlayBack();
    bike->setOffsetZ(PLAYER_OFFSET_Z);
    (*bikes)[1] = shadow;
    ghost = shadow;
}

Game3d::Bytes Game3d::getDemo(int32_t m) {
    const int32_t resource = missionValue(m, MISSION_DEMO);
    return resource < 0 ? nullptr : core::RM::getBytes(resource);
}

bool Game3d::checkIntroText() {
    if (successTextId < 0) {
        return false;
    }
    pushMenu(MENU_INTRO_TEXT);
    return true;
}

// ---- the demo behind the menus

// Only missions of the current stage that have a demo play behind its
// menus; without any, every mission may.
void Game3d::startIntro() {
    ownReplayMode = false;
    demoReplayMode = false;
    if (currentStage >= 0) {
        std::vector<int32_t> qualifying;
        for (int32_t m = 0; m < MISSIONS; ++m) {
            if (missionValue(m, MISSION_STAGE) == currentStage &&
                missionValue(m, MISSION_DEMO) >= 0) {
                qualifying.push_back(m);
            }
        }
        if (!qualifying.empty()) {
            const int32_t pick =
                core::math::FM::getRandom(0, static_cast<int32_t>(qualifying.size()));
            doStartIntro(qualifying[pick], qualifying[pick]);
            return;
        }
    }
    // Only missions the table holds: a row it lacks has no level to ride,
    // and its demo would end at once and be built again every tick.
    const int32_t rows = std::min(MISSIONS, Tables::getHeight(MISSION_TABLE));
    if (rows <= 0) {
        return;
    }
    doStartIntro(0, rows - 1);
}

void Game3d::doStartIntro(int32_t first, int32_t last) {
    mission = core::math::FM::getRandom(first, last + 1);
    initMission(mission, RIDE_DEMO, -1, -1);
    playSound(SOUND_RIDE_START);
}

void Game3d::handleIntro() {
    if (player == nullptr) {
        return;
    }
    player->getCameraTarget(contactWork);
    const bool passed = static_cast<int64_t>(finishLineX) - contactWork->x < 0;
    if (player->isPlaybackFinished() || player->isCrashed() || passed) {
        startIntro();
    }
}

// ---- input

void Game3d::handlePhysicsInput() {
    if (player == nullptr) {
        return;
    }
    if (state == STATE_RIDE) {
        if (!checkFinish(player)) {
            handleInputDigital(player);
            handleInputAnalog(player);
        }
        if (ghost != nullptr) {
            checkFinish(ghost);
        }
    } else if (state == STATE_RIDE_STEPPED) {
        checkFinish(player);
    } else if (mission >= 0) {
        handleIntro();
    }
}

void Game3d::handleInputDigital(const BikeRef& bike) {
    if (isLEFT()) {
        bike->handlePhysicsInputDigital(Bike::KEY_LEAN_BACK);
    }
    if (isRIGHT()) {
        bike->handlePhysicsInputDigital(Bike::KEY_LEAN_FORWARD);
    }
    if (isDOWN()) {
        bike->handlePhysicsInputDigital(Bike::KEY_BRAKE);
    }
}

void Game3d::handleInputAnalog(const BikeRef& bike) {
    bike->handlePhysicsInputAnalogLean(getOption(OPTION_TILT) != 0 ? tiltValue
                                                                   : Bike::NO_ANALOG_LEAN);
}

bool Game3d::handleAcceleration(const Ints& values) {
    if (values != nullptr && values->length > 0) {
        tiltValue = (*values)[0];
    }
    return true;
}

void Game3d::handleTrickInput() {
    if (state == STATE_RIDE && player != nullptr) {
        player->setUnlockedTricks(unlockedTricks | missionTricks | tutorialTricks);
    }
}

bool Game3d::isTrickUnlocked(int32_t t) {
    if (t < 0 || t >= TRICK_COUNT) {
        return false;
    }
    // The mission's and the tutorial's tricks are lent to a ride, not to the
    // demo behind the menus: else the trick book, which lists what this
    // answers, would show the tricks of whichever demo plays. (The demo's
    // bike still gets them, so that its recording replays as it was ridden.)
    const int32_t lent = demoReplayMode ? 0 : missionTricks | tutorialTricks;
    return (((unlockedTricks | lent) >> t) & 1) != 0 || isCheatActive(CHEAT_UNLOCK_ALL);
}

void Game3d::resetTrickKeys() {
    consumeKey(1);
    consumeKey(8);
    consumeKey(4);
    consumeKey(2);
}

bool Game3d::isTrickInputModifierPressed() {
    return true;
}

// A touch that begins on a button of the ride's screen (the jukebox badge,
// the pause text) is that button's, clicked on its release, and no trick
// gesture: in the air its press would start trick input, and as the release
// that ends the input goes to the button, the ride would crawl in trick
// input's slowest motion until the input window ran out (after Resume, when
// the badge paused it).
bool Game3d::handleTouchscreenEventsIngame(int32_t type, int32_t x, int32_t y) {
    constexpr int32_t CLICKABLE = gui::Widget::FLAG_CLICKABLE | gui::Widget::FLAG_ENABLED;
    const bool taken = checkTouchscreenUIButtons(TOUCH_LAYOUT_RIDE, type, x, y, true) != 0;
    if (type == TOUCH_PRESS) {
        touchOnRideScreenButton =
            !taken && root != nullptr && root->pick(x, y, CLICKABLE) != nullptr;
    }
    if (!taken && !touchOnRideScreenButton && state == STATE_RIDE) {
        handleGestures(type, x, y);
    }
    return false;
}

bool Game3d::handleGestures(int32_t type, int32_t x, int32_t y) {
    if (type < TOUCH_PRESS || type > TOUCH_RELEASE) {
        return false;
    }
    if (player == nullptr || gesture == nullptr) {
        return true;
    }
    if (type == TOUCH_PRESS) {
        gesturePress->set(x, y);
        gestureStartPending = true;
        if (player->isTrickInputPossible()) {
            player->startTrickInput();
        }
    } else if (type == TOUCH_DRAG) {
        if (player->isTrickInputPossible()) {
            if (!player->isTrickInputActive()) {
                player->startTrickInput();
            }
            if (gestureStartPending || !gesture->isTracking()) {
                gesture->start(gesturePress->x, gesturePress->y);
                gestureStartPending = false;
            }
            gesture->track(x, y);
            if (overlayParticles != nullptr) {
                overlayParticles->addParticle(PARTICLE_TRAIL, x, y, 0);
            }
        }
    } else {
        if (gesture->isTracking()) {
            if (!player->isTrickInputPossible()) {
                gesture->reset();
            } else {
                gesture->track(x, y);
                const int32_t t = gesture->match();
                if (t >= 0 && isTrickUnlocked(t)) {
                    player->handleTrickInputAnalog(t);
                }
                if (isCheatActive(CHEAT_GESTURE_CODES)) {
                    localization::Text::setString(TEXT_GESTURE_DEBUG,
                                                  gesture->getLastGestureAsString());
                }
            }
        }
        player->resetTrickInput();
    }
    return true;
}

// ---- the ride's physics tick

void Game3d::tickBikes() {
    for (int32_t slot = 0; slot < bikes->length; ++slot) {
        if (BikeRef bike = (*bikes)[slot]) {
            bike->tick(heightMap);
        }
    }
    if (player == nullptr) {
        return;
    }
    if (!rideFinished && player->getState() == Bike::STATE_STOPPED && isInterActive()) {
        setGameFinished(-1);
    }
    if (state == STATE_RIDE) {
        tickRideEvents();
    }
    if (state == STATE_RIDE || state == STATE_RIDE_STEPPED) {
        if (state == STATE_RIDE_STEPPED) {
            achievementCursor = ACHIEVEMENT_WAITING;
        }
        updateAchievements();
        const int32_t s = player->getState();
        if (s == Bike::STATE_STOPPED || s == Bike::STATE_PLAYBACK_FAILED) {
            changeState(STATE_MISSION_OVER);
        }
    }
}

// What the player's bike reported this tick: trick texts, crashes, tricks
// and landings into the statistics, and the tutorial's gesture overlay.
void Game3d::tickRideEvents() {
    const int32_t active = player->getActiveTrick();
    trickActive = active >= 0;
    if (active != lastActiveTrick) {
        lastActiveTrick = active;
        if (active >= 0) {
            localization::Text::setString(TEXT_TRICK_NAME,
                                          Tables::getValue(TRICK_TABLE, active, Bike::TRICK_NAME));
        }
    }
    const bool crashed = player->queryStateTransition(TRANSITION_CRASH);
    const bool landed = player->queryStateTransition(TRANSITION_LANDED);
    if (crashed) {
        updateStats(STAT_CRASHES, 1);
        updateMissionInfo(RECORD_CRASHES, 1);
        executeAction(createAction(ACTION_REWARD, REWARD_CRASH));
        crashFlash = 255;
    }
    if (player->queryStateTransition(TRANSITION_TRICK_DONE)) {
        updateStats(STAT_TRICKS, 1);
        executeAction(createAction(ACTION_REWARD, REWARD_TRICK));
    }
    if (landed) {
        updateStats(STAT_FLIPS, player->getPendingFlips(true));
        updateStats(STAT_WHEELIE, player->getWheelieDistance(true));
        updateStats(STAT_FARTHEST_JUMP, player->getFarthestJump());
        updateStats(STAT_HIGHEST_JUMP, player->getHighestJump());
        player->resetTrickInput();
    }
    if (player->getState() == Bike::STATE_CRASHED) {
        updateStats(STAT_CRASH_PAIN, player->getCrashPain());
    }
    if (tutorialRow < 0 || tutorialType != 1) {
        return;
    }
    if (overlayTrick < 0) {
        // An empty mask starts nothing (its lowest bit would be -1).
        if (tutorialGesturesPending != 0 && player->hasBigAir()) {
            const int32_t trick = lowestBit(tutorialGesturesPending);
            tutorialGesturesPending &= ~(1 << trick);
            overlayTrick = trick;
            startGestureOverlay(trick, Tables::getValue(TRICK_TABLE, trick, TRICK_OVERLAY));
        }
    } else if (crashed || landed ||
               player->isAnimationQueued(
                   Tables::getValue(TRICK_TABLE, overlayTrick, TRICK_ANIMATION))) {
        overlayTrick = -1;
        stopGestureOverlay();
    }
}

// Runs once per ride. Only a ride the player recorded becomes a stored ride.
void Game3d::setGameFinished(int32_t reason) {
    if (rideFinished || player == nullptr) {
        return;
    }
    if (player->getState() != Bike::STATE_STOPPED) {
        player->setFinished();
    }
    if (!rideFinishLineCrossed) {
        evaluateMissionSuccess(reason, player);
    }
    if (player->isRecording()) {
        player->stopRecording(false);
        keepFinishedRide(rideMission, player->getReplay(), newBest);
    }
    rideFinished = true;
}

void Game3d::handleFinishAnimations(const BikeRef& bike, int32_t success) {
    if (!brakeAtFinish) {
        bike->handleAnimationInput(ANIM_FINISH_START);
        bike->tick(heightMap);
        bike->handleAnimationInput(success == 0
                                       ? ANIM_FINISH_FAILED
                                       : Tables::getValue(Bike::CHARACTERS, bike->getRiderParams(),
                                                          CHARACTER_FINISH_ANIMATION));
    } else {
        bike->handleAnimationInput(success == 0 ? ANIM_BRAKE_FAILED : ANIM_BRAKE_SUCCESS);
    }
}

void Game3d::checkHints(const BikeRef& bike) {
    if (hintTable == nullptr) {
        return;
    }
    bike->getBikePartPosition(Bike::PART_REAR_WHEEL, contactWork);
    const int32_t rearX = contactWork->x >> 5;
    bike->getBikePartPosition(Bike::PART_FRONT_WHEEL, contactWork);
    const int32_t frontX = contactWork->x >> 5;
    for (int32_t row = 0; row + 8 <= hintTable->length; row += 8) {
        const int32_t* hint = hintTable->data + row;
        if (hint[0] == 0 && rearX < hint[3] && hint[2] < frontX) {
            currentHint = hint[1];
        }
    }
}

// ---- resuming a ride the application left

void Game3d::refuseLostRide(const char* why) {
    platform::Log::write("game: the interrupted ride is dropped: %s", why);
    core::RM::deleteRecordStore(STORE_INTERRUPTED_RIDE);
    lostRide = nullptr;
    changeState(STATE_MENUS);
    changeMenu(MENU_MAIN, 1);
}

void Game3d::resumeLostGame() {
    // The store is checked whole first: a damaged one must not fail every
    // launch.
    const char* refused = RecordingCheck::check(
        lostRide, RecordingCheck::NEED_MISSION | RecordingCheck::NEED_NEW_LAYOUT);
    if (refused != nullptr) {
        refuseLostRide(refused);
        return;
    }
    const int32_t m = core::RM::getIntFromBytes(lostRide, 0);
    currentStage = missionValue(m, MISSION_STAGE);
    stageMenu = findStageMenu(currentStage);
    localization::Text::setString(TEXT_STAGE_NAME, Tables::getValue(STAGE_TABLE, currentStage, 1));
    prepareMissionStart(m);
    const int32_t bike = core::RM::getIntFromBytes(lostRide, HEADER_BIKE);
    const int32_t character = core::RM::getIntFromBytes(lostRide, HEADER_CHARACTER);
    ownReplayMode = false;
    demoReplayMode = false;
    mission = -1;
    rideMission = m;
    missionGoal = missionValue(m, MISSION_GOAL);
    initMission(m, RIDE_INTERACTIVE, bike, character);
    setMenuCaller(MENU_STAGES, MENU_MAIN);
    if (stageMenu >= 0) {
        setMenuCaller(stageMenu, MENU_STAGES);
    }
    pushMenu(MENU_RIDE);
    changeState(STATE_RIDE);
    refused = player->resumeFromReplay(lostRide, heightMap);
    if (refused != nullptr) {
        clearMissionInfo();
        refuseLostRide(refused);
        return;
    }
    player->startPlayBack();
    // The ghost catches up with the re-simulated ride: one tick fewer than
    // the re-simulation ran (the recorded time also counts each respawn's
    // extra tick, which the ghost never rode).
    if (ghost != nullptr) {
        for (int32_t t = 1; t < player->resumedTicks; ++t) {
            ghost->tick(heightMap);
        }
    }
    showRunningResult();
    changeState(STATE_PAUSED);
    pushMenu(MENU_PAUSE);
    lostRide = nullptr;
    core::RM::deleteRecordStore(STORE_INTERRUPTED_RIDE);
}

}  // namespace game3d
