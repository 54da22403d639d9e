// game3d::Game3d: the missions' queries (unlocks, availability, stages,
// medals and bests), the judgement of a ride (medal, best, unlocks, reward
// points, the career statistics), the result texts and the step to the next
// mission. The mission table (455) is read through core::tables::Tables;
// the medal table (289) and the statistics through core::RM, whose tables
// are writable. Results and thresholds are in the goal's own units: time in
// ride ticks, score in points, distances in FM units (1024 = one unit).
// Game loop thread only.
#include <algorithm>
#include <climits>

#include "core/RM.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "localization/Text.h"

namespace game3d {

namespace missionrules {

using core::tables::Tables;

// Mission columns read here only.
constexpr int32_t COL_GROUP = 4;
constexpr int32_t COL_GOLD = 10;
constexpr int32_t COL_SILVER = 11;
constexpr int32_t COL_BRONZE = 12;
constexpr int32_t COL_AVAILABLE = 14;
constexpr int32_t REGULAR_GROUP = 5;
// Goal kinds.
constexpr int32_t GOAL_SCORE = 2;
constexpr int32_t GOAL_FARTHEST = 3;
constexpr int32_t GOAL_HIGHEST = 4;
// Record slots of a mission.
constexpr int32_t SLOT_MEDAL = 1;
constexpr int32_t SLOT_BEST = 3;
// Statistic rows.
constexpr int32_t STAT_COMPLETION = 0;
constexpr int32_t STAT_REWARD = 1;
constexpr int32_t STAT_MEDALS = 2;
constexpr int32_t STAT_ACHIEVEMENTS = 3;
constexpr int32_t STAT_UNLOCKS = 4;
constexpr int32_t STAT_JUDGED = 7;
constexpr int32_t STAT_SCORE_RIDES = 9;
constexpr int32_t STAT_TIME_RIDES = 10;
constexpr int32_t STAT_NEW_BESTS = 11;
constexpr int32_t STAT_NO_MEDAL = 13;
constexpr int32_t STAT_BRONZE = 14;
// Actions that carry reward points (statistics 24 and 1).
constexpr int32_t ACTION_MEDAL_VALUE = 59;
constexpr int32_t ACTION_REWARD_POINTS = 60;
constexpr int32_t ACTION_SELECT_MISSION = 25;
constexpr int32_t CONDITION_MISSION_AVAILABLE = 18;
constexpr int32_t REWARD_RIDE = 5;
constexpr int32_t REWARD_PER_MEDAL = 10;
constexpr int32_t REWARD_NEW_BEST = 20;
// Medal table column of the medal's reward value.
constexpr int32_t MEDAL_VALUE = 2;
// Cheats: 1 everything unlocked, 2 every award mask filled.
constexpr int32_t CHEAT_ALL_UNLOCKED = 1;
constexpr int32_t CHEAT_ALL_AWARDS = 2;
// The characters unlocked by reward points: above 250, 1200 and 2600.
constexpr int32_t CHARACTER_1_POINTS = 251;
constexpr int32_t CHARACTER_2_POINTS = 1201;
constexpr int32_t CHARACTER_3_POINTS = 2601;
// Bikes and characters the selection counts.
constexpr int32_t SELECTABLE = 4;
constexpr int32_t STAGES = 11;
// Stages 0, 1, 9 and 10 are announced elsewhere, never by an award screen.
constexpr int32_t ANNOUNCED_STAGES = static_cast<int32_t>(0xFFFFF9FC);
// The career's totals: medals 7 x 3, unlocks, and all three with the
// achievements (13: the achievement percentage is full one short of 14).
constexpr int32_t MEDALS_TOTAL = 21;
constexpr int32_t UNLOCKS_TOTAL = 25;
constexpr int32_t ACHIEVEMENTS_FULL = 13;
constexpr int32_t COMPLETION_TOTAL = 59;
// Text variables and texts of the judgement.
constexpr int32_t TEXT_RESULT = 3;
constexpr int32_t TEXT_POINTS_GAINED = 7;
constexpr int32_t TEXT_MISSING = 9;
constexpr int32_t TEXT_RESULT_BEST = 6;
constexpr int32_t TEXT_MESSAGE = 115;
constexpr int32_t TEXT_CRASHED = 116;
constexpr int32_t TEXT_GOAL_LABEL_FIRST = 37;  // 37 to 40 for goals 1 to 4
// Fixed-point factors of the result texts (10 fraction bits): 60 ms a
// tick, and world units to the distance texts' units.
constexpr int64_t TIME_FACTOR = 61440;
constexpr int64_t DISTANCE_FACTOR = 1380;

int32_t missionColumn(int32_t m, int32_t column) {
    return Tables::getValue(Game3d::MISSION_TABLE, m, column);
}

int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace missionrules

using namespace missionrules;

// ---- records and statistics

int32_t Game3d::missionCount() {
    return std::min(MISSIONS, Tables::getHeight(MISSION_TABLE));
}

int32_t Game3d::missionRecord(int32_t m, int32_t slot) {
    if (missionBests == nullptr || m < 0 || m >= SAVED_MISSIONS || slot < 0 ||
        slot >= MISSION_RECORD_INTS) {
        return 0;
    }
    return (*missionBests)[m * MISSION_RECORD_INTS + slot];
}

void Game3d::setMissionRecord(int32_t m, int32_t slot, int32_t value) {
    if (missionBests == nullptr || m < 0 || m >= SAVED_MISSIONS || slot < 0 ||
        slot >= MISSION_RECORD_INTS) {
        return;
    }
    (*missionBests)[m * MISSION_RECORD_INTS + slot] = value;
}

int32_t Game3d::statisticValue(int32_t row) {
    return row >= 0 && row < core::RM::getHeight(TABLE_STATISTICS)
               ? core::RM::getValue(TABLE_STATISTICS, row, STAT_VALUE)
               : 0;
}

void Game3d::setStatistic(int32_t row, int32_t value) {
    if (row >= 0 && row < core::RM::getHeight(TABLE_STATISTICS)) {
        core::RM::setValue(TABLE_STATISTICS, row, STAT_VALUE, value);
    }
}

// ---- queries

bool Game3d::isBikeUnlocked(int32_t b) {
    return (b >= 0 && b < 32 && ((unlockedBikes >> b) & 1) != 0) ||
           isCheatActive(CHEAT_ALL_UNLOCKED);
}

bool Game3d::isCharacterUnlocked(int32_t c) {
    return (c >= 0 && c < 32 && ((unlockedCharacters >> c) & 1) != 0) ||
           isCheatActive(CHEAT_ALL_UNLOCKED);
}

int32_t Game3d::getNumUnlockedBikes() {
    int32_t n = 0;
    for (int32_t b = 0; b < SELECTABLE; ++b) {
        n += isBikeUnlocked(b) ? 1 : 0;
    }
    return n;
}

int32_t Game3d::getNumUnlockedSkins() {
    int32_t n = 0;
    for (int32_t c = 0; c < SELECTABLE; ++c) {
        n += isCharacterUnlocked(c) ? 1 : 0;
    }
    return n;
}

bool Game3d::isMissionAvailable(int32_t m) {
    return evaluateCondition(missionColumn(m, COL_AVAILABLE)) || isCheatActive(CHEAT_ALL_UNLOCKED);
}

int32_t Game3d::getNextMission(int32_t m) {
    const int32_t next = m + 1;
    return next >= 0 && next < missionCount() && isMissionAvailable(next) ? next : -1;
}

int32_t Game3d::getNextMission(int32_t m, int32_t stage) {
    const int32_t next = getNextMission(m);
    return next >= 0 && missionColumn(next, MISSION_STAGE) == stage ? next : -1;
}

bool Game3d::isStageAvailable(int32_t s) {
    for (int32_t m = 0; m < missionCount(); ++m) {
        if (missionColumn(m, MISSION_STAGE) == s &&
            evaluateCondition(createCondition(CONDITION_MISSION_AVAILABLE, m))) {
            return true;
        }
    }
    return false;
}

int32_t Game3d::getOpenStagesFlags() {
    int32_t flags = 0;
    for (int32_t s = 0; s < STAGES; ++s) {
        if (isStageAvailable(s)) {
            flags |= 1 << s;
        }
    }
    return flags;
}

int32_t Game3d::getMissionMedal(int32_t m) {
    return missionRecord(m, SLOT_MEDAL);
}

int32_t Game3d::getMissionBest(int32_t m) {
    return missionRecord(m, SLOT_BEST);
}

void Game3d::updateMissionInfo(int32_t slot, int32_t delta) {
    setMissionRecord(rideMission, slot,
                     clampToInt(static_cast<int64_t>(missionRecord(rideMission, slot)) + delta));
}

int32_t Game3d::getStageMedal(int32_t s) {
    int32_t lowest = 3;
    for (int32_t m = 0; m < missionCount(); ++m) {
        if (missionColumn(m, MISSION_STAGE) == s) {
            lowest = std::min(lowest, getMissionMedal(m));
        }
    }
    return lowest;
}

bool Game3d::hasStageQualification(int32_t s) {
    for (int32_t m = 0; m < missionCount(); ++m) {
        if (missionColumn(m, MISSION_STAGE) == s && missionColumn(m, MISSION_SHOW_RUN) == 0 &&
            getMissionMedal(m) == 0) {
            return false;
        }
    }
    return true;
}

bool Game3d::hasAllRegularMedals(int32_t minMedal) {
    for (int32_t m = 0; m < missionCount(); ++m) {
        if (missionColumn(m, COL_GROUP) == REGULAR_GROUP && getMissionMedal(m) < minMedal) {
            return false;
        }
    }
    return true;
}

int32_t Game3d::getTrickFlagsFromList(const Ints& counts) {
    int32_t flags = 0;
    for (int32_t t = 0; counts != nullptr && t < TRICK_COUNT && t < counts->length; ++t) {
        if ((*counts)[t] > 0) {
            flags |= 1 << t;
        }
    }
    return flags;
}

int32_t Game3d::getTricksAsList(int32_t mask, char16_t separator, const BufferRef& out) {
    int32_t appended = 0;
    for (int32_t t = 0; t < TRICK_COUNT; ++t) {
        if (((mask >> t) & 1) != 0) {
            out->append(static_cast<unsigned short>(separator));
            out->append(localization::Text::t(Tables::getValue(TRICK_TABLE, t, Bike::TRICK_NAME)));
            ++appended;
        }
    }
    return appended;
}

// ---- result texts

// 64-bit products: a long ride's ticks x 61440 no longer fit an int.
Game3d::StringRef Game3d::getFormattedMainScore(int32_t kind, int32_t value) {
    switch (kind) {
        case GOAL_TIME:
            return localization::Text::formatAsTime(
                clampToInt((static_cast<int64_t>(value) * TIME_FACTOR) >> 10));
        case GOAL_SCORE:
            return java::lang::String::valueOf(value);
        case GOAL_FARTHEST:
        case GOAL_HIGHEST:
            return localization::Text::formatAsDistance(
                clampToInt((static_cast<int64_t>(value) * DISTANCE_FACTOR) >> 10));
        default:
            return JavaPtr<java::lang::String>(new java::lang::String(""));
    }
}

Game3d::StringRef Game3d::getFormattedMainScore(int32_t kind, const BikeRef& bike) {
    switch (missionGoal) {
        case GOAL_TIME:
            return getFormattedMainScore(kind, bike->getTimeTicks());
        case GOAL_SCORE:
            return getFormattedMainScore(kind, bike->getScore());
        case GOAL_FARTHEST:
            return getFormattedMainScore(kind, bike->getFarthestJump());
        case GOAL_HIGHEST:
            return getFormattedMainScore(kind, bike->getHighestJump());
        default:
            return nullptr;
    }
}

void Game3d::setStringFormattedForMainScore(int32_t var, int32_t kind, int32_t value) {
    localization::Text::setString(var, getFormattedMainScore(kind, value));
}

void Game3d::setStringFormattedForMainScore(int32_t var, int32_t kind, const BikeRef& bike) {
    localization::Text::setString(var, getFormattedMainScore(kind, bike));
}

// The goal's label, a blank and the result (text 3 is also a template of
// the options screen, so it is filled here and not through the template).
void Game3d::setMissionResult(int32_t textVar, int32_t kind, const BikeRef& bike) {
    BufferRef line = jnew<java::lang::StringBuffer>();
    if (kind >= GOAL_TIME && kind <= GOAL_HIGHEST) {
        line->append(localization::Text::t(TEXT_GOAL_LABEL_FIRST + kind - 1));
        line->append(static_cast<unsigned short>(u' '));
    }
    if (StringRef result = getFormattedMainScore(kind, bike)) {
        line->append(result);
    }
    localization::Text::setString(textVar, line->toString());
}

// ---- judging a ride

bool Game3d::checkRequirements(const Ints& counts, const BufferRef& missing) {
    const int32_t required = missionColumn(rideMission, MISSION_TRICKS);
    const int32_t absent = required & ~getTrickFlagsFromList(counts);
    getTricksAsList(absent, u'\n', missing);
    return absent == 0;
}

int32_t Game3d::updateMedal(const BikeRef& bike, const BufferRef& buffer, int32_t forcedMedal) {
    return checkMedal(buffer, rideMission, forcedMedal, bike->getTimeTicks(), bike->getScore(),
                      bike->getFarthestJump(), bike->getHighestJump());
}

// Values are compared signed so that a lower time counts as better. A result
// of 0 (no time, no score) never becomes a best: 0 stored means "none yet".
int32_t Game3d::checkMedal(const BufferRef& buffer, int32_t m, int32_t forcedMedal, int32_t time,
                           int32_t score, int32_t farthest, int32_t highest) {
    // A mission the table lacks has no thresholds: its zero cells would make
    // every result gold.
    if (m < 0 || m >= missionCount()) {
        return 0;
    }
    const int32_t goal = missionColumn(m, MISSION_GOAL);
    int64_t sign = 1;
    int32_t result = 0;
    switch (goal) {
        case GOAL_TIME:
            result = time;
            sign = -1;
            break;
        case GOAL_SCORE:
            result = score;
            break;
        case GOAL_FARTHEST:
            result = farthest;
            break;
        case GOAL_HIGHEST:
            result = highest;
            break;
        default:
            break;
    }
    const int64_t gold = sign * missionColumn(m, COL_GOLD);
    const int64_t silver = sign * missionColumn(m, COL_SILVER);
    const int64_t bronze = sign * missionColumn(m, COL_BRONZE);
    int64_t value = sign * result;
    if (forcedMedal >= 1 && forcedMedal <= 3) {
        value = forcedMedal == 3 ? gold : forcedMedal == 2 ? silver : bronze;
    } else if (forcedMedal < 0 && result != 0) {
        const int32_t best = getMissionBest(m);
        if (best == 0 || sign * best < value) {
            setMissionRecord(m, SLOT_BEST, result);
            newBest = true;
        }
    }
    int32_t medal = 0;
    if (value >= gold) {
        medal = 3;
    } else if (value >= silver) {
        medal = 2;
    } else if (value >= bronze) {
        medal = 1;
    } else {
        buffer->append(getFormattedMainScore(goal, missionColumn(m, COL_BRONZE)));
    }
    const int32_t stored = getMissionMedal(m);
    if (medal > stored) {
        executeAction(createAction(ACTION_MEDAL_VALUE,
                                   core::RM::getValue(MEDAL_TABLE, medal, MEDAL_VALUE) -
                                       core::RM::getValue(MEDAL_TABLE, stored, MEDAL_VALUE)));
        setMissionRecord(m, SLOT_MEDAL, medal);
    }
    return medal;
}

void Game3d::unlockCharactersByPoints() {
    const int32_t points = statisticValue(STAT_REWARD);
    const int32_t mask = points >= CHARACTER_3_POINTS   ? 0xE
                         : points >= CHARACTER_2_POINTS ? 0x6
                         : points >= CHARACTER_1_POINTS ? 0x2
                                                        : 0;
    const int32_t fresh = mask & ~unlockedCharacters;
    unlockedCharacters |= fresh;
    awardedCharacters |= fresh;
}

// A medal lends the mission's tricks for good, opens the bikes of every
// available mission and the stages that opened during the ride.
void Game3d::unlockByMedal() {
    const int32_t tricks = missionTricks & ~unlockedTricks;
    unlockedTricks |= tricks;
    awardedTricks |= tricks;
    int32_t bikes = 0;
    for (int32_t m = 0; m < missionCount(); ++m) {
        const int32_t bike = missionColumn(m, MISSION_BIKE);
        if (bike >= 0 && bike < 32 && isMissionAvailable(m)) {
            bikes |= 1 << bike;
        }
    }
    const int32_t freshBikes = bikes & ~unlockedBikes;
    unlockedBikes |= freshBikes;
    awardedBikes |= freshBikes;
    awardedStages = getOpenStagesFlags() & ~stagesOpenAtStart;
}

void Game3d::evaluateMissionSuccess(int32_t forcedMedal, const BikeRef& bike) {
    if (bike == nullptr) {
        return;
    }
    updateStats(STAT_JUDGED, 1);
    if (missionGoal == GOAL_SCORE) {
        updateStats(STAT_SCORE_RIDES, 1);
    }
    if (missionGoal == GOAL_TIME) {
        updateStats(STAT_TIME_RIDES, 1);
    }
    missionSuccess = 0;
    newBest = false;
    hasResultMessage = false;
    crashed = finishedByCrash;
    setMissionResult(TEXT_RESULT, missionGoal, bike);
    executeAction(createAction(ACTION_REWARD_POINTS, REWARD_RIDE));
    BufferRef missing = jnew<java::lang::StringBuffer>();
    int32_t medal = 0;
    if (forcedMedal != 0 && checkRequirements(bike->getTrickList(), missing)) {
        medal = updateMedal(bike, missing, forcedMedal);
        executeAction(createAction(ACTION_REWARD_POINTS, REWARD_PER_MEDAL * medal));
    }
    // Set even when empty: else the result screen shows the previous
    // ride's missing tricks, or before any the text's bare template.
    localization::Text::setString(TEXT_MISSING, missing->toString());
    unlockCharactersByPoints();
    if (medal == 0) {
        updateStats(STAT_NO_MEDAL, 1);
        if (finishedByCrash) {
            localization::Text::setString(TEXT_MESSAGE, TEXT_CRASHED);
            hasResultMessage = true;
        }
    } else {
        updateStats(STAT_BRONZE + medal - 1, 1);
        unlockByMedal();
        if (successTextId >= 0) {
            localization::Text::setString(TEXT_MESSAGE, successTextId);
            hasResultMessage = true;
        }
    }
    missionSuccess = medal;
    if (newBest) {
        updateStats(STAT_NEW_BESTS, 1);
        executeAction(createAction(ACTION_REWARD_POINTS, REWARD_NEW_BEST));
        // The result screen's best row: the briefing filled it before the
        // ride, and it would still read "None" after a first best.
        setStringFormattedForMainScore(TEXT_RESULT_BEST, missionGoal, getMissionBest(rideMission));
    }
    pointsGained = statisticValue(STAT_REWARD) - pointsAtStart;
    localization::Text::setString(TEXT_POINTS_GAINED, java::lang::String::valueOf(pointsGained));
    updateCareerFigures();
    if (isCheatActive(CHEAT_ALL_AWARDS)) {
        awardedBikes = 0x7;
        awardedCharacters = 0x7;
        awardedAchievements = (1 << ACHIEVEMENTS_ROWS) - 1;
        awardedTricks = (1 << TRICK_COUNT) - 1;
        awardedStages = (1 << STAGES) - 1;
    }
    awardedStages &= ANNOUNCED_STAGES;
}

// The percentages of the statistics screen: medals, achievements, unlocks
// and their total; every achievement is tested twice, before and after.
void Game3d::updateCareerFigures() {
    int32_t medalSum = 0;
    for (int32_t m = 0; m < SAVED_MISSIONS; ++m) {
        medalSum += getMissionMedal(m);
    }
    setStatistic(STAT_MEDALS, medalSum * 100 / MEDALS_TOTAL);
    // The ride's own results are recorded: every achievement they earn is
    // awarded now, even while a banner of the ride still shows (the watch
    // would wait for it, and the award screens after this ride would miss
    // it), so the ride that earns one announces it.
    for (int32_t row = 0; row < ACHIEVEMENTS_ROWS; ++row) {
        awardAchievementIfEarned(row);
    }
    int32_t earned = 0;
    for (int32_t row = 0; row < ACHIEVEMENTS_ROWS; ++row) {
        earned += core::RM::getValue(TABLE_ACHIEVEMENTS, row, ACHIEVEMENTS_COLUMN) != 0 ? 1 : 0;
    }
    setStatistic(STAT_ACHIEVEMENTS, std::min(100, earned * 100 / ACHIEVEMENTS_FULL));
    const int32_t unlocks = core::math::FM::countOnes(unlockedTricks) +
                            core::math::FM::countOnes(unlockedBikes) +
                            core::math::FM::countOnes(unlockedCharacters) - 3;
    setStatistic(STAT_UNLOCKS, unlocks * 100 / UNLOCKS_TOTAL);
    // 14 achievements, 21 medals and 25 unlocks make 60 of 59: held at 100.
    setStatistic(STAT_COMPLETION,
                 std::min(100, (earned + medalSum + unlocks) * 100 / COMPLETION_TOTAL));
    for (int32_t row = 0; row < ACHIEVEMENTS_ROWS; ++row) {
        awardAchievementIfEarned(row);
    }
    achievementCursor = 0;
}

// ---- the next mission

void Game3d::startNextMission() {
    const int32_t next = getNextMission(rideMission);
    if (next < 0) {
        return;
    }
    const int32_t stage = missionColumn(next, MISSION_STAGE);
    if (stage != currentStage) {
        currentStage = stage;
        stageMenu = findStageMenu(stage);
        // A stage without a menu keeps the callers as they are.
        if (stageMenu >= 0) {
            setMenuCaller(stageMenu, MENU_STAGES);
        }
    }
    executeAction(createAction(ACTION_SELECT_MISSION, next));
}

}  // namespace game3d
