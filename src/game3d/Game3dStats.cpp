// game3d::Game3d: the career counters. Statistics (table 456: column 1 the
// kind, column 4 the value) and achievements (table 457: column 5 the
// condition, column 6 the second played when earned, 0 not yet) live in the
// loaded tables, which the saves write out. Game loop thread only.
#include <algorithm>
#include <climits>

#include "core/RM.h"
#include "core/math/FM.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"

namespace game3d {

namespace careercounters {

// Statistic kinds: keep the maximum, keep the latest, else add.
constexpr int32_t KIND_MAXIMUM = 3;
constexpr int32_t KIND_LATEST = 4;
constexpr int32_t STAT_KIND = 1;
// Achievement columns.
constexpr int32_t ACHIEVEMENT_NAME = 0;
constexpr int32_t ACHIEVEMENT_CONDITION = 5;
// The earned mark is saved as one signed byte and only tested against 0:
// kept in 1..127 so that no second count reloads as "not yet".
constexpr int32_t EARNED_MIN = 1;
constexpr int32_t EARNED_MAX = 127;
constexpr int32_t ACTION_ACHIEVEMENT_REWARD = 60;
constexpr int32_t REWARD_ACHIEVEMENT = 20;
constexpr int32_t TEXT_ACHIEVEMENT_NAME = 32;

}  // namespace careercounters

using namespace careercounters;

void Game3d::updateStats(int32_t row, int32_t value) {
    if (row < 0 || row >= core::RM::getHeight(TABLE_STATISTICS)) {
        return;
    }
    const int32_t current = core::RM::getValue(TABLE_STATISTICS, row, STAT_VALUE);
    int32_t next = 0;
    switch (core::RM::getValue(TABLE_STATISTICS, row, STAT_KIND)) {
        case KIND_MAXIMUM:
            next = std::max(current, value);
            break;
        case KIND_LATEST:
            next = value;
            break;
        default:
            next = static_cast<int32_t>(
                std::min<int64_t>(static_cast<int64_t>(current) + value, INT_MAX));
            break;
    }
    core::RM::setValue(TABLE_STATISTICS, row, STAT_VALUE, next);
}

void Game3d::awardAchievementIfEarned(int32_t row) {
    if (row >= 0 && row < core::RM::getHeight(TABLE_ACHIEVEMENTS) &&
        core::RM::getValue(TABLE_ACHIEVEMENTS, row, ACHIEVEMENTS_COLUMN) == 0 &&
        evaluateCondition(core::RM::getValue(TABLE_ACHIEVEMENTS, row, ACHIEVEMENT_CONDITION))) {
        awardedAchievements |= 1 << row;
        executeAction(createAction(ACTION_ACHIEVEMENT_REWARD, REWARD_ACHIEVEMENT));
        achievementTimer = ACHIEVEMENT_BANNER_TICKS;
        core::RM::setValue(TABLE_ACHIEVEMENTS, row, ACHIEVEMENTS_COLUMN,
                           std::clamp(getSecondsPlayed(), EARNED_MIN, EARNED_MAX));
        localization::Text::setString(
            TEXT_ACHIEVEMENT_NAME, core::RM::getValue(TABLE_ACHIEVEMENTS, row, ACHIEVEMENT_NAME));
    }
}

// One step of the achievement watch: while a banner shows nothing is
// tested, so two achievements earned together are announced 90 steps
// apart. The banner (font 7) fades with the timer.
void Game3d::updateAchievements() {
    if (achievementTimer >= 1) {
        --achievementTimer;
    } else {
        const int32_t row = achievementCursor;
        awardAchievementIfEarned(row);
        achievementCursor = row + 1 >= ACHIEVEMENTS_ROWS ? 0 : row + 1;
    }
    if (achievementTimer > 0) {
        const int32_t alpha =
            core::math::FM::clamp(core::math::FM::sin(achievementTimer * 1024 / 180) >> 2, 0, 255);
        setFontAlpha(alpha, ACHIEVEMENT_BANNER_FONT);
    }
}

}  // namespace game3d
