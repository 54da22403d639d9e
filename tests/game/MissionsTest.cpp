// Judging a mission: bests, forced and missing-trick medals, character
// unlocks by reward points, the career percentages, achievements (banner
// spacing, earned marks that survive a save), stages never announced,
// statistics kinds, long results' texts, the finish sounds and the step to
// the next mission.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "MissionsFixture.h"
#include "RecordStoreNames.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"

namespace vx::test {
namespace {

using game3d::Game3d;

class Missions : public MissionsBase {};

TEST_F(Missions, ATimeBestTakesTheFirstResultThenOnlyFasterOnesAndAForcedMedalLeavesIt) {
    struct Ride {
        int32_t time, forced, medal, best;
        bool newBest;
    };
    const Ride rides[] = {
        {900, -1, 1, 900, true},   // best 0: the first result
        {950, -1, 1, 900, false},  // slower
        {700, -1, 2, 700, true},   // faster
        {5000, 2, 2, 700, false},  // forced silver: exactly silver, best kept
        {100, 3, 3, 700, false},   // forced gold
        {0, -1, 3, 700, false},    // no time at all: never a best
    };
    for (const Ride& r : rides) {
        SCOPED_TRACE(r.time);
        bike->time = r.time;
        judge(0, r.forced);
        EXPECT_EQ(game->missionSuccess, r.medal);
        EXPECT_EQ(game->getMissionBest(0), r.best);
        EXPECT_EQ(game->newBest, r.newBest);
    }
    EXPECT_EQ(statistic(11), 2);  // new bests
    EXPECT_EQ(statistic(7), 6);   // judged rides
    EXPECT_EQ(statistic(10), 6);  // time rides
    // Medal values 10, 25, 50 as the stored medal rose 0 -> 1 -> 2 -> 3.
    EXPECT_EQ(statistic(24), 50);
}

TEST_F(Missions, AResultOfZeroIsNeverANewBestAndEarnsNoBestPoints) {
    bike->score = 0;
    judge(4, -1);
    EXPECT_FALSE(game->newBest);
    EXPECT_EQ(game->getMissionBest(4), 0);
    EXPECT_EQ(statistic(11), 0);
    EXPECT_EQ(statistic(1), 5);  // only the ride's own points
    EXPECT_EQ(game->pointsGained, 5);
    EXPECT_EQ(textOf(7), "5");
}

TEST_F(Missions, AMissionTheTableLacksEarnsNoMedalAndNoBest) {
    bike->time = 1;
    for (int32_t m : {7, -1}) {
        judge(m, -1);
        EXPECT_EQ(game->missionSuccess, 0) << m;
        EXPECT_FALSE(game->newBest) << m;
    }
    EXPECT_EQ(statistic(16), 0);
}

TEST_F(Missions, ARideMissingARequiredTrickGetsNoMedalAndListsIt) {
    bike->score = 9999;      // gold by result
    (*bike->tricks)[1] = 2;  // trick 1 shown, trick 2 not
    judge(1, -1);
    EXPECT_EQ(game->missionSuccess, 0);
    EXPECT_EQ(textOf(9), "\ntext202");
    EXPECT_EQ(statistic(13), 1);
    EXPECT_EQ(game->getMissionMedal(1), 0);
    EXPECT_EQ(game->awardedTricks, 0);

    (*bike->tricks)[2] = 1;
    judge(1, -1);
    EXPECT_EQ(game->missionSuccess, 3);
    EXPECT_EQ(textOf(9), "") << "nothing is missing now";
    EXPECT_EQ(statistic(16), 1);
    // The mission's tricks are kept, and its success text is the message.
    EXPECT_EQ(game->awardedTricks, 0x6 & ~Game3d::DEFAULT_TRICKS);
    EXPECT_EQ(game->unlockedTricks, Game3d::DEFAULT_TRICKS | 0x6);
    EXPECT_TRUE(game->hasResultMessage);
    EXPECT_EQ(textOf(115), "text77");
}

TEST_F(Missions, AMissedBronzeNamesTheBronzeThreshold) {
    bike->score = 10;
    judge(5, -1);
    EXPECT_EQ(game->missionSuccess, 0);
    EXPECT_EQ(textOf(9), "1000");
}

TEST_F(Missions, RewardPointsUnlockTheCharactersAtTheirThresholds) {
    const std::pair<int32_t, int32_t> cases[] = {{250, 0},  {251, 2},  {1200, 2},
                                                 {1201, 6}, {2600, 6}, {2601, 14}};
    for (auto [points, mask] : cases) {
        SCOPED_TRACE(points);
        game->unlockedCharacters = Game3d::DEFAULT_CHARACTERS;
        game->awardedCharacters = 0;
        setStatistic(1, points - 5);  // the ride itself adds 5
        judge(0, 0);
        EXPECT_EQ(statistic(1), points);
        EXPECT_EQ(game->unlockedCharacters, Game3d::DEFAULT_CHARACTERS | mask);
        EXPECT_EQ(game->awardedCharacters, mask);
    }
}

TEST_F(Missions, TheCareerPercentagesFollowTheirFormulasAndCompletionStopsAt100) {
    // Medals 3 + 2 + 1 + 1 = 7 of 21; the default unlocks 5 of 25; none earned.
    const int32_t medals[] = {3, 2, 1, 0, 0, 0, 1};
    for (int32_t m = 0; m < 7; ++m) {
        (*game->missionBests)[m * 7 + 1] = medals[m];
    }
    judge(4, 0);
    EXPECT_EQ(statistic(2), 700 / 21);
    EXPECT_EQ(statistic(4), 500 / 25);
    EXPECT_EQ(statistic(3), 0);
    EXPECT_EQ(statistic(0), (7 + 5) * 100 / 59);

    // All 14 achievements: statistic 3 is held at 100, statistic 0 counts 14.
    for (int32_t a = 0; a < 14; ++a) {
        setAchievement(a, 0, 5);
    }
    judge(4, 0);
    EXPECT_EQ(statistic(3), 100);
    EXPECT_EQ(statistic(0), (14 + 7 + 5) * 100 / 59);

    // Everything: 14 + 21 + 25 make 60 of 59, shown as 100.
    for (int32_t m = 0; m < 7; ++m) {
        (*game->missionBests)[m * 7 + 1] = 3;
    }
    game->unlockedTricks = 0xFFFFF;
    game->unlockedBikes = 0xF;
    game->unlockedCharacters = 0xF;
    judge(4, 0);
    EXPECT_EQ(statistic(2), 100);
    EXPECT_EQ(statistic(4), 100);
    EXPECT_EQ(statistic(0), 100);
}

TEST_F(Missions, TwoAchievementsOfOneRideAreAnnounced90StepsApart) {
    setAchievement(0, MISSIONS_ALWAYS, 0);
    setAchievement(1, MISSIONS_ALWAYS, 0);
    game->mission = 0;
    game->achievementCursor = 0;
    int32_t secondAt = -1;
    for (int32_t step = 0; step < 200 && secondAt < 0; ++step) {
        game->updateAchievements();
        if (step == 0) {
            EXPECT_EQ(game->awardedAchievements, 1);
            EXPECT_EQ(textOf(32), "text230");
        }
        if ((game->awardedAchievements & 2) != 0) {
            secondAt = step;
        }
    }
    EXPECT_EQ(secondAt, 91);
    EXPECT_EQ(statistic(1), 40);
    // The banner (font 7) fades in and out with the timer: sin(pi) at 90,
    // full at 45.
    ASSERT_GE(game->alphas.size(), 46u);
    EXPECT_EQ(game->fonts[0], 7);
    EXPECT_EQ(game->alphas[0], 0);
    EXPECT_EQ(game->alphas[45], 255);
}

// A ride's own results are judged before its achievements, and a banner of
// the ride still showing does not hold them back: the first medal ride is
// the one that announces a medal achievement; a ride that earns nothing
// announces nothing.
TEST_F(Missions, TheRideThatEarnsAMedalAchievementAnnouncesItAndNoOtherRideDoes) {
    constexpr int32_t PODIUM = 2;
    constexpr int32_t MEDAL_OF_THE_RIDE = 20;  // condition: the last result has a medal
    setAchievement(PODIUM, MEDAL_OF_THE_RIDE, 0);
    struct Ride {
        int32_t time;
        int32_t announced;
    };
    // Mission 0's silver is 800, its bronze 1000 (ticks).
    const Ride rides[] = {{5000, 0}, {700, 1 << PODIUM}, {5000, 0}, {700, 0}};
    for (const Ride& r : rides) {
        SCOPED_TRACE(r.time);
        game->awardedAchievements = 0;                              // cleared as a ride starts
        game->achievementTimer = Game3d::ACHIEVEMENT_BANNER_TICKS;  // a banner of the ride
        bike->time = r.time;
        judge(0, -1);
        EXPECT_EQ(game->awardedAchievements, r.announced);
    }
    EXPECT_NE(earned(PODIUM), 0);
}

TEST_F(Missions, AchievementsEarnedAtAnySecondStayEarnedThroughASaveAndReload) {
    std::string pattern = std::filesystem::temp_directory_path() / "vx-missions-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ::setAppPaths(pattern.c_str(), pattern.c_str());
    auto nameStores = [] { testsupport::nameRecordStores("VX_missions"); };
    nameStores();
    game->loadProgress();
    const int32_t seconds[] = {0, 256, 300, 100};
    for (int32_t a = 0; a < 4; ++a) {
        setAchievement(a, MISSIONS_ALWAYS, 0);
        game->seconds = seconds[a];
        game->achievementTimer = 0;
        game->achievementCursor = a;
        game->updateAchievements();
    }
    EXPECT_EQ(earned(0), 1);
    EXPECT_EQ(earned(1), 127);
    EXPECT_EQ(earned(2), 127);
    EXPECT_EQ(earned(3), 100);
    game->saveProgress();
    for (int32_t a = 0; a < 4; ++a) {
        setAchievement(a, 0, 0);
    }
    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
    nameStores();
    auto reloaded = jnew<MissionGame>();
    reloaded->loadProgress();
    for (int32_t a = 0; a < 4; ++a) {
        EXPECT_NE(earned(a), 0) << a;
    }
    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
    ::setAppPaths(nullptr, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

TEST_F(Missions, StagesZeroOneNineAndTenNeverGetAnAwardScreen) {
    // Everything available (cheat 1): stages 0 to 4, 9 and 10 open.
    game->cheats = 1 << 1;
    game->stagesOpenAtStart = 0;
    bike->time = 500;
    judge(0, -1);
    EXPECT_EQ(game->awardedStages, (1 << 2) | (1 << 3) | (1 << 4));
    // Every award mask filled (cheat 2): still without them.
    game->cheats = 1 << 2;
    judge(0, -1);
    EXPECT_EQ(game->awardedStages, 0x7FF & ~((1 << 0) | (1 << 1) | (1 << 9) | (1 << 10)));
    EXPECT_EQ(game->awardedBikes, 0x7);
    EXPECT_EQ(game->awardedAchievements, 0x3FFF);
}

TEST_F(Missions, AMedalOpensTheBikesAndStagesOfMissionsItMakesAvailable) {
    game->stagesOpenAtStart = game->getOpenStagesFlags();
    EXPECT_EQ(game->stagesOpenAtStart, 1);
    EXPECT_EQ(game->getNextMission(0), -1);
    bike->time = 500;
    judge(0, -1);
    EXPECT_EQ(game->missionSuccess, 3);
    EXPECT_EQ(game->awardedBikes, 0x2);  // mission 1's bike
    EXPECT_EQ(game->unlockedBikes, Game3d::DEFAULT_BIKES | 0x2);
    EXPECT_EQ(game->awardedStages, 0);  // stage 1: never announced
    EXPECT_EQ(game->getOpenStagesFlags(), 0x3);
    EXPECT_EQ(game->getNextMission(0), 1);
    EXPECT_EQ(game->getNextMission(0, 1), 1);
    EXPECT_EQ(game->getNextMission(0, 0), -1);
    EXPECT_EQ(game->getStageMedal(0), 3);
    EXPECT_EQ(game->getStageMedal(1), 0);
    EXPECT_EQ(game->getStageMedal(7), 3);  // no missions
    EXPECT_TRUE(game->hasStageQualification(0));
    EXPECT_FALSE(game->hasStageQualification(3));
    EXPECT_FALSE(game->hasAllRegularMedals(1));
}

TEST_F(Missions, TheSelectionIsOfferedOnlyWhenThereIsAChoice) {
    // Mission 1 prescribes bike 1; only character 0 is unlocked.
    game->selectedMission = 1;
    EXPECT_FALSE(game->isCharacterOrBikeSelectable());
    game->unlockedCharacters = 0x3;
    EXPECT_TRUE(game->isCharacterOrBikeSelectable());
    // Mission 0 is free: the default bikes 0 and 2 make a choice.
    game->unlockedCharacters = 0x1;
    game->selectedMission = 0;
    EXPECT_EQ(game->getNumUnlockedBikes(), 2);
    EXPECT_TRUE(game->isCharacterOrBikeSelectable());
    game->cheats = 1 << 1;  // everything unlocked
    EXPECT_EQ(game->getNumUnlockedSkins(), 4);
    EXPECT_TRUE(game->isTrickUnlocked(19));
    EXPECT_TRUE(game->isMissionAvailable(6));
}

TEST_F(Missions, StatisticsAddUpToTheIntLimitAndKeepTheirMaximumOrLatest) {
    struct Case {
        int32_t row, start, value, expected;
    };
    const Case cases[] = {
        {7, 5, 3, 8},                    // add
        {7, INT_MAX - 1, 5, INT_MAX},    // stops at the limit
        {6, INT_MAX, INT_MAX, INT_MAX},  //
        {17, 40, 30, 40},                // maximum kept
        {17, 40, 70, 70},                //
        {20, 40, 30, 30},                // latest
        {20, 40, -3, -3},                //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        setStatistic(c.row, c.start);
        game->updateStats(c.row, c.value);
        EXPECT_EQ(statistic(c.row), c.expected);
    }
    game->updateStats(25, 1);  // past the table: nothing
    game->updateStats(-1, 1);
}

TEST_F(Missions, LongResultsAreFormattedWithoutOverflow) {
    using localization::Text;
    auto text = [](const Game3d::StringRef& s) { return vxtest::cstr(s); };
    EXPECT_EQ(text(game->getFormattedMainScore(1, 34952)), text(Text::formatAsTime(34952 * 60)));
    EXPECT_EQ(text(game->getFormattedMainScore(1, 34953)), text(Text::formatAsTime(34953 * 60)));
    const int64_t far = 1556148;
    EXPECT_EQ(text(game->getFormattedMainScore(3, 1556147)),
              text(Text::formatAsDistance(static_cast<int32_t>((1556147LL * 1380) >> 10))));
    EXPECT_EQ(text(game->getFormattedMainScore(4, static_cast<int32_t>(far))),
              text(Text::formatAsDistance(static_cast<int32_t>((far * 1380) >> 10))));
    EXPECT_EQ(text(game->getFormattedMainScore(2, 1234)), "1234");
    EXPECT_EQ(text(game->getFormattedMainScore(7, 1234)), "");
}

TEST_F(Missions, PickingAMissionFillsItsTexts) {
    (*game->missionBests)[1 * 7 + 3] = 4321;
    game->prepareMissionStart(1);
    EXPECT_EQ(textOf(55), "text47");  // score with required tricks
    EXPECT_EQ(textOf(112), "1000");
    EXPECT_EQ(textOf(113), "3000");
    EXPECT_EQ(textOf(114), "5000");
    EXPECT_EQ(textOf(8), "\n  text201\n  text202");
    EXPECT_EQ(textOf(6), "4321");
    EXPECT_EQ(game->successTextId, 77);
    game->prepareMissionStart(0);
    EXPECT_EQ(textOf(55), "text48");  // time, qualification
    EXPECT_EQ(textOf(8), "text292");
    EXPECT_EQ(textOf(6), "text292");
}

TEST_F(Missions, TheFinishLinePlaysTheLevelsFailureOrSuccessSound) {
    game->levelSoundFlag = true;
    bike->time = 5000;  // no medal
    game->rideMission = 0;
    game->missionGoal = 1;
    game->onFinishlineCrossed(bike);
    bike->time = 500;
    game->onFinishlineCrossed(bike);
    EXPECT_EQ(game->sounds, (std::vector<int32_t>{3, 4}));
    EXPECT_TRUE(game->rideFinishLineCrossed);
}

TEST_F(Missions, TheNextMissionStartsOnlyWhenThereIsOne) {
    // After the last mission: nothing.
    game->cheats = 1 << 1;
    game->rideMission = 6;
    game->startNextMission();
    EXPECT_TRUE(game->calls.empty());
    // Into another stage that has no menu: the stage changes, no stage menu
    // gets a caller and the mission still starts.
    game->cheats = 0;
    (*game->missionBests)[0 * 7 + 1] = 1;
    game->rideMission = 0;
    game->currentStage = 0;
    game->startNextMission();
    EXPECT_EQ(game->currentStage, 1);
    EXPECT_EQ(game->stageMenu, -1);
    EXPECT_EQ(game->selectedMission, 1);
    ASSERT_FALSE(game->calls.empty());
    EXPECT_EQ(game->calls[0], "initGame 0 1");
    for (const std::string& call : game->calls) {
        EXPECT_NE(call.substr(call.size() - 3), " 15") << call;
    }
}

}  // namespace
}  // namespace vx::test
