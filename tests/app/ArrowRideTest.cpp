// The window's left arrow wins the quarry's qualifier with tilt steering
// switched off, as a desktop player rides it: "Tilt steering: Off" tapped in
// the options, then the mission started with the left arrow held down the
// start run (a ride left alone earns no medal). With tilt steering on, the
// same arrow wins it in ResultMedal.
#include <gtest/gtest.h>

#include "MenuWalk.h"

namespace {

using namespace menuwalk;

constexpr int32_t ARROW_RIDE_MENU_OPTIONS = 2;
constexpr int32_t ARROW_RIDE_OPTION_TILT = 3;

TEST(ArrowRide, TheLeftArrowWinsTheQualifierWithTiltSteeringOff) {
    shelltest::ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    int32_t tiltOption = -1;
    bool leaned = false;
    int32_t medal = -1;
    EXPECT_EQ(walk.run(dirs,
                       [&](Walk& w) {
                           if (!w.passSplash() ||
                               !w.tapClick(actionWord(ACTION_PUSH, ARROW_RIDE_MENU_OPTIONS),
                                           ARROW_RIDE_MENU_OPTIONS, "options") ||
                               !w.tapClick(actionWord(ACTION_TOGGLE_OPTION, ARROW_RIDE_OPTION_TILT),
                                           ARROW_RIDE_MENU_OPTIONS, "tilt steering")) {
                               return;
                           }
                           tiltOption = w.game()->getOption(ARROW_RIDE_OPTION_TILT);
                           if (!w.back(Game3d::MENU_MAIN) ||
                               !w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
                               !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage") ||
                               !w.tapClick(actionWord(25), 8, "mission") ||
                               !w.tapClick(actionWord(41), 14, "ride it") ||
                               !w.startRideLeaningBack(w.byClick(actionWord(24)))) {
                               return;
                           }
                           // The arrow reaches the bike: it leans back.
                           leaned = w.game()->isLEFT() && w.game()->getPlayer()->lean < 0;
                           if (w.rideToResult()) {
                               medal = w.game()->getMissionMedal(0);
                           }
                       }),
              0);
    EXPECT_EQ(tiltOption, 0) << "tilt steering was not switched off";
    EXPECT_TRUE(leaned) << "the held left arrow does not lean the bike";
    EXPECT_GT(medal, 0) << "the qualifier leaned down by the left arrow earns no medal";
}

}  // namespace
