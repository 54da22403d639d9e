// A watched ride paused and resumed goes on from where it was paused, as the
// player's own ride does: in process with the game's own bundle and a music
// folder, a walk by touch rides the Qualifier to its result, goes through its
// awards to "What next?" and watches the demo. Paused with the window's
// Escape, left under the pause menu for longer than the whole demo rides,
// and resumed, the demo's bike is the same and has not moved on; it then
// rides on from there. Paused again with the pause button, with the jukebox
// opened from the pause menu and left, the same; and with the jukebox opened
// from the ride's own badge, whose back leads to the pause menu. Left from
// its pause for the main menu, a demo rides behind the menu.
#include <gtest/gtest.h>

#include <string>

#include "MenuWalk.h"
#include "MusicFolder.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"

namespace {

using namespace menuwalk;

constexpr int32_t WATCH_ACTION_CONTINUE = 46;
constexpr int32_t WATCH_ACTION_DEMO = 27;
constexpr int32_t WATCH_ACTION_PAUSE = 30;
constexpr int32_t WATCH_ACTION_RESUME = 31;
constexpr int32_t WATCH_ACTION_JUKEBOX_PAUSING = 54;
constexpr int32_t WATCH_ACTION_MAIN_MENU = 33;
// The demo rides its 5 s twice paused in between: about 1.5 s of it (with
// the watch's settling frames) before the first pause, a moment after each
// resume.
constexpr int WATCH_BEFORE_PAUSE_FRAMES = 16;
constexpr int WATCH_PAUSED_FRAMES = 250;  // 12 s: longer than the whole demo
constexpr int WATCH_AFTER_RESUME_FRAMES = 4;
constexpr int WATCH_PAUSE_APPLIED_FRAMES = 2;  // a key reaches the game in the next frame

// The watched ride as it stands: its bike and how far it has ridden.
struct WatchedRide {
    const game3d::Bike* bike = nullptr;
    int32_t ticks = -1;
    int32_t mission = -1;
};

WatchedRide watchedRideOf(Walk& w) {
    const auto game = w.game();
    const Game3d::BikeRef bike = game->getPlayer();
    return {bike.get(), bike == nullptr ? -1 : bike->tickCounter, game->mission};
}

// From the splash to the demo of the Qualifier watched from "What next?".
bool watchTheQualifiersDemo(Walk& w) {
    if (!w.passSplash() || !w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
        !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage") ||
        !w.tapClick(actionWord(25), Game3d::MENU_CHARACTER_SELECTION, "mission") ||
        !w.tapClick(actionWord(41), 14, "ride it") ||
        !w.startRideLeaningBack(w.byClick(actionWord(24))) || !w.rideToResult()) {
        return false;
    }
    for (int32_t at = Walk::MENU_RESULT; at != Game3d::MENU_MISSION_OVER_BASE;) {
        at = w.tapOn(w.byClick(actionWord(WATCH_ACTION_CONTINUE)));
        if (at < 0) {
            return false;
        }
    }
    return w.tapClick(actionWord(WATCH_ACTION_DEMO), Game3d::MENU_RIDE, "watch the demo") &&
           w.frames(WATCH_BEFORE_PAUSE_FRAMES);
}

// Resumes from the pause menu and checks that the ride goes on from
// `paused`, which it must not have left meanwhile.
void expectResumedWherePaused(Walk& w, const WatchedRide& paused, const char* how) {
    SCOPED_TRACE(how);
    const WatchedRide held = watchedRideOf(w);
    EXPECT_EQ(held.bike, paused.bike) << "the same ride under the pause menu";
    EXPECT_EQ(held.ticks, paused.ticks) << "held still while paused";
    if (!w.tapClick(actionWord(WATCH_ACTION_RESUME), Game3d::MENU_RIDE, "resume") ||
        !w.frames(WATCH_AFTER_RESUME_FRAMES)) {
        return;
    }
    const WatchedRide resumed = watchedRideOf(w);
    EXPECT_EQ(resumed.bike, paused.bike);
    EXPECT_EQ(resumed.mission, paused.mission);
    EXPECT_GT(resumed.ticks, paused.ticks) << "it rides on";
    EXPECT_LT(resumed.ticks, paused.ticks + 4 * (Walk::SETTLE_FRAMES + WATCH_AFTER_RESUME_FRAMES))
        << "from where it was paused";
    EXPECT_EQ(w.game()->getState(), Game3d::STATE_RIDE_STEPPED);
    EXPECT_TRUE(w.game()->demoReplayMode);
}

TEST(WatchedRidePause, AResumedDemoGoesOnFromWhereItWasPaused) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    vxtest::MusicFolder folder;  // the pause menu's jukebox row
    ASSERT_TRUE(folder.addSong("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0, 440, "Tone"));
    musicFolderIs = folder.music();
    int resumed = 0;
    Walk walk;
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!watchTheQualifiersDemo(w)) {
                         return;
                     }
                     ASSERT_TRUE(w.game()->demoReplayMode);
                     // Escape pauses.
                     if (!w.escapeKey(WATCH_PAUSE_APPLIED_FRAMES) ||
                         w.game()->getState() != Game3d::STATE_PAUSED) {
                         ADD_FAILURE() << "Escape did not pause";
                         return;
                     }
                     WatchedRide paused = watchedRideOf(w);
                     ASSERT_GT(paused.ticks, 0);
                     if (!w.frames(WATCH_PAUSED_FRAMES) || w.menu() != Game3d::MENU_PAUSE) {
                         return;
                     }
                     expectResumedWherePaused(w, paused, "paused with Escape");
                     ++resumed;
                     // The pause button, then the jukebox and back.
                     if (!w.tapClick(actionWord(WATCH_ACTION_PAUSE), Game3d::MENU_PAUSE, "pause")) {
                         return;
                     }
                     paused = watchedRideOf(w);
                     if (!w.tapClick(actionWord(WATCH_ACTION_JUKEBOX_PAUSING), Game3d::MENU_JUKEBOX,
                                     "jukebox") ||
                         !w.frames(WATCH_PAUSED_FRAMES) || !w.back(Game3d::MENU_PAUSE)) {
                         return;
                     }
                     expectResumedWherePaused(w, paused, "paused with the jukebox opened");
                     ++resumed;
                     // The ride's own jukebox badge, then back: the pause menu.
                     if (!w.tapClick(actionWord(WATCH_ACTION_JUKEBOX_PAUSING), Game3d::MENU_JUKEBOX,
                                     "the ride's jukebox badge")) {
                         return;
                     }
                     paused = watchedRideOf(w);
                     if (!w.frames(WATCH_PAUSED_FRAMES) || !w.back(Game3d::MENU_PAUSE)) {
                         return;
                     }
                     expectResumedWherePaused(w, paused, "paused with the ride's jukebox badge");
                     ++resumed;
                     // Left from its pause for the main menu, it holds
                     // nothing back: the menus' demo rides behind.
                     if (!w.tapClick(actionWord(WATCH_ACTION_PAUSE), Game3d::MENU_PAUSE, "pause") ||
                         !w.tapClick(actionWord(WATCH_ACTION_MAIN_MENU), Game3d::MENU_MAIN,
                                     "main menu")) {
                         return;
                     }
                     paused = watchedRideOf(w);
                     if (!w.frames(WATCH_AFTER_RESUME_FRAMES)) {
                         return;
                     }
                     const WatchedRide behind = watchedRideOf(w);
                     EXPECT_TRUE(behind.bike != paused.bike || behind.ticks > paused.ticks)
                         << "a demo rides behind the main menu";
                 }),
        0);
    musicFolderIs.clear();
    EXPECT_EQ(resumed, 3);
}

}  // namespace
