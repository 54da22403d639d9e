// game3d::Game3d: what a ride needs of its mission: the texts when a
// mission is picked, the level (terrain, objects, limits) and the start of
// the bikes and the finish line (the judgement is in Game3dMissions.cpp,
// after the finish line sounds). Tables are
// read through core::tables::Tables (the game's resources, or a test's);
// cells outside a table read 0, so every row and column read here is
// harmless when absent. Game loop thread only.
#include <algorithm>
#include <climits>

#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/HeightMapInts.h"
#include "game3d/Game3d.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "localization/Text.h"
#include "render3d/SceneDesc.h"

namespace game3d {

namespace {

using core::tables::Tables;

int32_t missionCell(int32_t m, int32_t column) {
    return Tables::getValue(Game3d::MISSION_TABLE, m, column);
}

// Level columns. The two dynamic scenes are the effect tables of the
// spotlights (2) and the flares (17): each row places one beam or flare and
// the effects turn and tint it. 13, 14, 16 and 20 name the hint table, the
// effect triggers (copied per ride, as fired triggers are marked), the photo
// flashes and the light gradient; -1 means none.
constexpr int32_t LEVEL_BACKGROUND = 0;
constexpr int32_t LEVEL_TRACK_OBJECT = 1;
constexpr int32_t LEVEL_SPOTLIGHTS = 2;
constexpr int32_t LEVEL_TERRAIN = 7;
constexpr int32_t LEVEL_SECOND_OBJECT = 8;
constexpr int32_t LEVEL_HINTS = 13;
constexpr int32_t LEVEL_TRIGGERS = 14;
constexpr int32_t LEVEL_LIMITS = 15;
constexpr int32_t LEVEL_FLASHES = 16;
constexpr int32_t LEVEL_FLARES = 17;
constexpr int32_t LEVEL_FOG = 18;
constexpr int32_t LEVEL_GRADIENT = 20;
constexpr int32_t LEVEL_SOUND = 21;
// The terrain's scale.
constexpr int32_t TERRAIN_SCALE = 32;
// The start object of a qualification run, the object every ride shows.
constexpr int32_t OBJECT_START = 9;
constexpr int32_t OBJECT_RIDE = 8;
// Lights of the level.
constexpr int32_t LIGHT_ROW_A = 3;
constexpr int32_t LIGHT_ROW_B = 4;
// A show run starts its finish animations this far past the line.
constexpr int64_t FINISH_ANIMATION_DISTANCE = -3000;
// The enter action of a stage menu: type 39 with the stage.
constexpr int32_t ACTION_STAGE = 39;
// Mission columns of the thresholds.
constexpr int32_t MISSION_GOLD = 10;
constexpr int32_t MISSION_SILVER = 11;
constexpr int32_t MISSION_BRONZE = 12;
// Text variables of a picked mission and the texts they take.
constexpr int32_t TEXT_DESCRIPTION = 55;
constexpr int32_t TEXT_BRONZE = 112;
constexpr int32_t TEXT_SILVER = 113;
constexpr int32_t TEXT_GOLD = 114;
constexpr int32_t TEXT_REQUIRED_TRICKS = 8;
constexpr int32_t TEXT_BEST = 6;
constexpr int32_t TEXT_NONE = 292;
constexpr int32_t TEXT_GOAL_OTHER = 50;
constexpr int32_t STAT_REWARD_POINTS = 1;

}  // namespace

// The mission's description, thresholds, required tricks and best into the
// text variables the mission screens show.
void Game3d::prepareMissionStart(int32_t m) {
    selectedMission = m;
    // A mission the table lacks has no intro text (its cells would read 0,
    // a text id) and no texts.
    const bool known = m >= 0 && m < Tables::getHeight(MISSION_TABLE);
    successTextId = known ? missionCell(m, MISSION_SUCCESS_TEXT) : -1;
    introTextId = known ? missionCell(m, MISSION_INTRO_TEXT) : -1;
    if (!known) {
        return;
    }
    const int32_t goal = missionCell(m, MISSION_GOAL);
    const bool tricks = missionCell(m, MISSION_TRICKS) != 0;
    const bool qualification = missionCell(m, MISSION_SHOW_RUN) == 0;
    int32_t description = TEXT_GOAL_OTHER;
    switch (goal) {
        case 1:
            description = tricks ? 46 : qualification ? 48 : 49;
            break;
        case 2:
            description = tricks ? 47 : qualification ? 51 : 50;
            break;
        case 3:
            description = 52;
            break;
        case 4:
            description = 53;
            break;
        default:
            break;
    }
    localization::Text::setString(TEXT_DESCRIPTION, description);
    setStringFormattedForMainScore(TEXT_BRONZE, goal, missionCell(m, MISSION_BRONZE));
    setStringFormattedForMainScore(TEXT_SILVER, goal, missionCell(m, MISSION_SILVER));
    setStringFormattedForMainScore(TEXT_GOLD, goal, missionCell(m, MISSION_GOLD));
    if (!tricks) {
        localization::Text::setString(TEXT_REQUIRED_TRICKS, TEXT_NONE);
    } else {
        JavaPtr<java::lang::StringBuffer> list = jnew<java::lang::StringBuffer>();
        const int32_t mask = missionCell(m, MISSION_TRICKS);
        for (int32_t t = 0; t < TRICK_COUNT; ++t) {
            if (((mask >> t) & 1) != 0) {
                list->append(static_cast<unsigned short>(u'\n'));
                list->append(static_cast<unsigned short>(u' '));
                list->append(static_cast<unsigned short>(u' '));
                list->append(localization::Text::t(Tables::getValue(TRICK_TABLE, t, 0)));
            }
        }
        localization::Text::setString(TEXT_REQUIRED_TRICKS, list->toString());
    }
    if (getMissionBest(m) < 1) {
        localization::Text::setString(TEXT_BEST, TEXT_NONE);
    } else {
        setStringFormattedForMainScore(TEXT_BEST, goal, getMissionBest(m));
    }
}

int32_t Game3d::findStageMenu(int32_t stage) {
    const int32_t wanted = createAction(ACTION_STAGE, stage);
    for (int32_t menu = 0; isMenuNumber(menu); ++menu) {
        if (menuCell(menu, MENU_ENTER_ACTION, -1) == wanted) {
            return menu;
        }
    }
    return -1;
}

void Game3d::clearMissionInfo() {
    heightMap = nullptr;
    hintTable = nullptr;
    levelRow = -1;
    trackMinX = NO_TRACK_MIN;
    trackMaxX = NO_TRACK_MAX;
    courseStartX = 0;
    courseEndX = 0;
    backgroundRow = 0;
    clearLevelEffects();
    if (renderer != nullptr) {
        renderer->clearScenes();
        renderer->setBackground(BACKGROUND_TABLE, 0);
        renderer->disableLight(0);
        renderer->disableLight(1);
        renderer->setLight(LIGHT_TABLE, LIGHT_ROW_A);
        renderer->setLight(LIGHT_TABLE, LIGHT_ROW_B);
    }
    for (int32_t slot = 0; slot < bikes->length; ++slot) {
        (*bikes)[slot] = nullptr;
    }
    player = nullptr;
    ghost = nullptr;
    mission = -1;
}

void Game3d::initMission(int32_t m, int32_t mode, int32_t a, int32_t b) {
    resetFloatingScores();
    achievementTimer = 0;
    pointsGained = 0;
    finishedByCrash = false;
    rideFinishLineCrossed = false;
    finishAnimationStarted = false;
    missionTricks = 0;
    rideFinished = false;
    watchedRidePaused = false;
    overlayTrick = -1;
    finishLineX = NO_FINISH_LINE;
    demoReplayMode = mode == RIDE_DEMO;
    lastActiveTrick = -1;
    trickActive = false;
    currentHint = 0;
    if (mode == RIDE_INTERACTIVE) {
        crashed = false;
        pointsAtStart = statisticValue(STAT_REWARD_POINTS);
        stagesOpenAtStart = getOpenStagesFlags();
    }
    if (renderer != nullptr) {
        renderer->clearScenes();
    }
    if (particleSystem != nullptr) {
        particleSystem->reset();
    }
    if (overlayParticles != nullptr) {
        overlayParticles->reset();
    }
    brakeAtFinish = missionCell(m, MISSION_SHOW_RUN) == 0;
    tutorialRow = missionCell(m, MISSION_TUTORIAL);
    if (tutorialRow >= 0) {
        tutorialType = Tables::getValue(TUTORIAL_TABLE, tutorialRow, 0);
        tutorialTricks = Tables::getValue(TUTORIAL_TABLE, tutorialRow, 1);
        tutorialGesturesPending = tutorialTricks;
    } else {
        tutorialType = 0;
        tutorialTricks = 0;
        tutorialGesturesPending = 0;
    }
    if (mission < 0) {
        missionTricks = missionCell(m, MISSION_TRICKS);
    }
    initMissionUnpatched(m);
    int32_t startOffset = 0;
    // A mission the table lacks has no start table: its cell would read 0,
    // a resource id, and put the finish line at x = 0.
    const bool known = m >= 0 && m < Tables::getHeight(MISSION_TABLE);
    const int32_t startTable = known ? missionCell(m, MISSION_START_TABLE) : -1;
    if (startTable >= 0) {
        startOffset = Tables::getValue(startTable, 0, 0) * TERRAIN_SCALE;
        finishLineX = Tables::getValue(startTable, 1, 0);
        if (brakeAtFinish && renderer != nullptr) {
            const int32_t scene = renderer->createScene(1, 0, 0);
            renderer->setObject(scene, 0, OBJECT_START);
            contactWork->setFromResource(startTable, 1);
            renderer->setObjectTransform(scene, 0, core::Matrix33::IDENTITY(), contactWork);
        }
    }
    initBikes(m, mode, a, b, startOffset);
    if (renderer != nullptr) {
        shadowScene = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        renderer->setObject(shadowScene, 0, OBJECT_RIDE);
    }
    prepareCamera(true);
}

void Game3d::initMissionUnpatched(int32_t m) {
    heightMap = nullptr;
    hintTable = nullptr;
    levelRow = -1;
    levelSoundFlag = false;
    trackMinX = NO_TRACK_MIN;
    trackMaxX = NO_TRACK_MAX;
    courseStartX = 0;
    courseEndX = 0;
    backgroundRow = 0;
    clearLevelEffects();
    const int32_t level = missionCell(m, MISSION_LEVEL);
    if (level < 0) {
        return;
    }
    mission = m;
    levelRow = level;
    auto cell = [level](int32_t column) { return Tables::getValue(LEVEL_TABLE, level, column); };
    levelSoundFlag = cell(LEVEL_SOUND) != 0;
    const int32_t limits = cell(LEVEL_LIMITS);
    if (limits > 0 && Tables::getHeight(limits) >= 2) {
        trackMinX = Tables::getValue(limits, 0, 0);
        trackMaxX = Tables::getValue(limits, 1, 0);
        // The limits are the course the light gradient runs along (world
        // units, as the limits); a level without them has no course.
        courseStartX = trackMinX;
        courseEndX = trackMaxX;
    }
    backgroundRow = cell(LEVEL_BACKGROUND);
    if (cell(LEVEL_HINTS) > 0) {
        hintTable = Tables::getInts(cell(LEVEL_HINTS));
    }
    loadLevelEffects(level);
    JavaPtr<game::HeightMapInts> terrain = jnew<game::HeightMapInts>(true);
    terrain->setHeight(cell(LEVEL_TERRAIN), TERRAIN_SCALE, 0, 0);
    heightMap = terrain;
    if (renderer == nullptr) {
        return;
    }
    renderer->setBackground(BACKGROUND_TABLE, backgroundRow);
    renderer->setFog(cell(LEVEL_FOG));
    for (int32_t column : {LEVEL_TRACK_OBJECT, LEVEL_SECOND_OBJECT}) {
        if (cell(column) > 0) {
            const int32_t scene = renderer->createScene(1, 0, 0);
            renderer->setObject(scene, 0, cell(column));
        }
    }
    if (flareTable >= 0) {
        flareScene = renderer->addDynamicScene(flareTable, render3d::SceneDesc::TYPE_ROTATIONS, 0);
    }
    if (spotTable >= 0) {
        spotScene = renderer->addDynamicScene(spotTable, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        hideSkippedSpotlights();
    }
    if (particleSystem != nullptr) {
        renderer->addParticleSystem(particleSystem);
    }
    renderer->disableLight(0);
    renderer->disableLight(1);
    renderer->setLight(LIGHT_TABLE, LIGHT_ROW_A);
    renderer->setLight(LIGHT_TABLE, LIGHT_ROW_B);
}

void Game3d::clearLevelEffects() {
    spotCount = 0;
    spotTable = -1;
    spotScene = -1;
    flareTable = -1;
    flareScene = -1;
    flashTable = -1;
    lightGradient = nullptr;
    effectTriggers = nullptr;
    shadowScene = -1;
}

// The effect tables of a level row (their scenes are made with the level's
// other scenes). The triggers are this ride's own copy: firing marks them.
void Game3d::loadLevelEffects(int32_t level) {
    auto table = [level](int32_t column) {
        const int32_t id = Tables::getValue(LEVEL_TABLE, level, column);
        return id > 0 && Tables::getHeight(id) > 0 ? id : -1;
    };
    spotTable = table(LEVEL_SPOTLIGHTS);
    spotCount = spotTable >= 0 ? Tables::getHeight(spotTable) : 0;
    flareTable = table(LEVEL_FLARES);
    flashTable = table(LEVEL_FLASHES);
    if (const int32_t gradient = table(LEVEL_GRADIENT); gradient >= 0) {
        lightGradient = Tables::getInts(gradient);
    }
    if (const int32_t triggers = table(LEVEL_TRIGGERS); triggers >= 0) {
        if (Ints rows = Tables::getInts(triggers); rows != nullptr) {
            effectTriggers = Ints(new JArray<int32_t>(rows->length));
            std::copy(rows->data, rows->data + rows->length, effectTriggers->data);
        }
    }
}

// Rows of the spotlight table that hold a placeholder id stand for no beam:
// the effects leave them alone, so they are hidden once here.
void Game3d::hideSkippedSpotlights() {
    for (int32_t i = 0; i < spotCount; ++i) {
        const int32_t id = Tables::getValue(spotTable, i, 0);
        if (id == SPOT_PLACEHOLDER_A || id == SPOT_PLACEHOLDER_B) {
            renderer->setObjectVisibility(spotScene, i, false);
        }
    }
}

// d is taken in 64 bits: without a start table the line is at INT_MAX and a
// bike behind x = 0 must not be judged at once.
bool Game3d::checkFinish(const BikeRef& bike) {
    if (bike->isCrashed()) {
        finishAnimationStarted = false;
        return false;
    }
    bike->getCameraTarget(contactWork);
    const int64_t d = static_cast<int64_t>(finishLineX) - contactWork->x;
    if (d >= 0) {
        return false;
    }
    bike->setCrossedFinishLine();
    const bool ridden = isInterActive() && bike == player;
    if (ridden && !rideFinishLineCrossed) {
        onFinishlineCrossed(bike);
    }
    if (brakeAtFinish) {
        bike->forceBrake(heightMap);
    } else if (d < FINISH_ANIMATION_DISTANCE && !finishAnimationStarted && ridden) {
        handleFinishAnimations(bike, missionSuccess);
        finishAnimationStarted = true;
    }
    return true;
}

void Game3d::onFinishlineCrossed(const BikeRef& bike) {
    evaluateMissionSuccess(-1, bike);
    rideFinishLineCrossed = true;
    updateSound();
    if (levelSoundFlag) {
        playSound(missionSuccess == 0 ? SOUND_TRANSITION_A : SOUND_TRANSITION_B);
    }
}

}  // namespace game3d
