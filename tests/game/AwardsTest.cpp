// The award screens after a ride: one screen for every newly unlocked
// achievement, trick, bike, character and stage, in that order, each
// showing its own award while its menu is built, then back to the menu
// before; screens with nothing to show; the texts of the location and
// achievement screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionsFixture.h"

namespace vx::test {
namespace {

using game3d::Game3d;

struct AwardScreen {
    int32_t menu;
    int32_t shown;        // the bit the screen's set-up took
    int32_t trickFilter;  // what the trick list (menu 13) lists
    bool operator==(const AwardScreen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const AwardScreen& s) {
    return os << "{" << s.menu << ", " << s.shown << ", " << s.trickFilter << "}";
}

// The game noting each screen as it is built.
class AwardGame : public MissionGame {
  public:
    VX_CLASS(AwardGame, MissionGame, "vaultrix.test.AwardGame")
    AwardGame* VELMinvokeconstructor() {
        MissionGame::VELMinvokeconstructor();
        return this;
    }
    void onMenuCreated(const WidgetRef& root, int32_t menu) override {
        if (menu >= 9 && menu <= 13) {
            screens.push_back(
                {menu, menu == 13 ? -1 : awardOnShow, menu == 13 ? newTrickFilter() : 0});
            awardOnShow = -1;
        }
        MissionGame::onMenuCreated(root, menu);
    }
    void tickCamera(const PointRef&, const PointRef&, bool, int32_t mode, bool) override {
        cameraModes.push_back(mode);
    }
    std::vector<AwardScreen> screens;
    std::vector<int32_t> cameraModes;
};

class Awards : public MissionsBase {
  protected:
    void SetUp() override {
        MissionsBase::SetUp();
        awards = jnew<AwardGame>();
        awards->setViewPort(0, 0, 480, 320);
        awards->setInitialOptions(true);
        awards->missionBests = Game3d::Ints(new JArray<int32_t>(7 * 7));
        game = awards;
    }
    JavaPtr<AwardGame> awards;
};

TEST_F(Awards, ARideThatEarnsOfEveryKindShowsEachAwardOnItsOwnScreenInOrder) {
    // Mission 0 has a medal: mission 1 (stage 1) is open. Gold in mission 1
    // opens mission 2 (stage 2, bike 3), keeps trick 1 of its tricks 1 and 2,
    // gives mission 1's bike 1, and 300 reward points give character 1.
    (*awards->missionBests)[0 * 7 + 1] = 1;
    awards->stagesOpenAtStart = awards->getOpenStagesFlags();
    setAchievement(3, MISSIONS_ALWAYS, 0);
    setStatistic(1, 300);
    bike->score = 9999;
    (*bike->tricks)[1] = 1;
    (*bike->tricks)[2] = 1;
    judge(1, -1);
    ASSERT_EQ(awards->missionSuccess, 3);

    awards->changeMenu(3, 0);
    awards->pushHiddenMenu(Game3d::MENU_MISSION_OVER_BASE);
    awards->pushHiddenMenu(Game3d::MENU_MISSION_OVER);
    std::vector<int32_t> bikeNames;
    for (int32_t i = 0; i < 7; ++i) {
        awards->executeAction(Game3d::createAction(46, 0));
        if (awards->getCurrentMenu() == 9) {
            bikeNames.push_back(std::stoi(textOf(348).substr(4)));  // "text18N" -> bike name id
        }
    }
    const std::vector<AwardScreen> expected = {{12, 3, 0}, {13, -1, 1 << 1}, {9, 1, 0},
                                               {9, 3, 0},  {10, 1, 0},       {11, 2, 0}};
    EXPECT_EQ(awards->screens, expected);
    EXPECT_EQ(bikeNames, (std::vector<int32_t>{181, 183}));
    // Back on the mission-over menu the screens were pushed from.
    EXPECT_EQ(awards->getCurrentMenu(), Game3d::MENU_MISSION_OVER_BASE);
    EXPECT_EQ(awards->awardedAchievements | awards->awardedTricks | awards->awardedBikes |
                  awards->awardedCharacters | awards->awardedStages,
              0);
}

TEST_F(Awards, AScreenWithAnEmptyMaskShowsNothing) {
    localization::Text::setString(348, JavaPtr<java::lang::String>(new java::lang::String("x")));
    localization::Text::setString(355, JavaPtr<java::lang::String>(new java::lang::String("y")));
    void (Game3d::*const screens[])() = {&Game3d::enterBikeAwarded, &Game3d::enterSkinAwarded,
                                         &Game3d::enterAchievementAwarded,
                                         &Game3d::enterLocationAwarded};
    for (auto screen : screens) {
        awards->awardOnShow = 5;
        ((*awards).*screen)();
        EXPECT_EQ(awards->awardOnShow, -1);
    }
    EXPECT_EQ(textOf(348), "x");
    EXPECT_EQ(textOf(355), "y");
    EXPECT_EQ(awards->awardPicture, -1);
}

TEST_F(Awards, TheLocationAndAchievementScreensTakeTheirTextsAndPictures) {
    awards->awardedStages = 1 << 2;  // two texts of its own
    awards->enterLocationAwarded();
    EXPECT_EQ(textOf(355), "text332");
    EXPECT_EQ(textOf(356), "text352");
    EXPECT_EQ(awards->awardPicture, 442);
    awards->awardedStages = 1 << 3;  // one text: "new location" first
    awards->enterLocationAwarded();
    EXPECT_EQ(textOf(355), "text354");
    EXPECT_EQ(textOf(356), "text333");
    awards->awardedAchievements = (1 << 6) | (1 << 9);
    awards->enterAchievementAwarded();
    EXPECT_EQ(awards->awardOnShow, 6);
    EXPECT_EQ(textOf(14), "text236");
    EXPECT_EQ(textOf(357), "text276");
    EXPECT_EQ(awards->awardPicture, 426);
    awards->achievementClicked(9);
    EXPECT_EQ(textOf(14), "text239");
}

TEST_F(Awards, EachAwardScreenFollowsItsModelWithItsOwnCameraMode) {
    awards->tickBikeAwarded();
    awards->tickSkinAwarded();
    awards->tickAchievementAwarded();
    EXPECT_EQ(awards->cameraModes, (std::vector<int32_t>{18, 19, 20}));
}

}  // namespace
}  // namespace vx::test
