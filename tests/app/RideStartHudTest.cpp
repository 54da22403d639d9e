// The ride's overlay (its running result and pause button) before a ride
// starts: the demo of scripts/play-demo.script, played in process with the
// game's own bundle from empty saves, rides the Qualifier and then, from
// "What next?", rides it again. Between the bike and rider selection (or
// "What next?") and the briefing the ride's screen is pushed and left at
// once, so the briefing fades in over it: every frame that draws it shows
// the running result of the ride about to start (its clock at the start),
// never a raw placeholder nor the time of the ride before.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "MenuWalk.h"

namespace {

using game3d::Game3d;

constexpr int32_t START_HUD_TEXT_RESULT = 30;  // the ride's running result
constexpr int32_t START_HUD_MENU_RESULT = 30;
// "What next?" (the after-ride menu): its "Ride again" row, in view points.
constexpr const char* START_HUD_RIDE_AGAIN =
    "36000 touch down 182 240\n36096 touch up 182 240\n40000 terminate\n";

// The demo's script up to "What next?", then a second ride of the mission.
std::string startHudScript() {
    std::ifstream in(VX_PLAY_DEMO_SCRIPT, std::ios::binary);
    std::string line, script;
    while (std::getline(in, line) && line.rfind("# What next?", 0) != 0) {
        script += line + "\n";
    }
    return script + START_HUD_RIDE_AGAIN;
}

struct OverlayFrame {
    int ride;  // 1 the first, 2 the one after "What next?"
    std::string result;
};

// Whether the frame just presented drew the ride's screen before the ride
// runs: shown, or fading out under the screen pushed over it.
bool rideScreenDrawnBeforeTheRide(Game3d& game) {
    if (game.getState() == Game3d::STATE_RIDE || game.getState() == Game3d::STATE_RIDE_STEPPED) {
        return false;
    }
    return game.getCurrentMenu() == Game3d::MENU_RIDE ||
           (game.getTransitionDirection() != 0 && game.getPreviousMenu() == Game3d::MENU_RIDE);
}

TEST(RideStartHud, NoFrameBeforeARideShowsAPlaceholderOrTheRideBeforesTime) {
    shelltest::ShellDirs dirs;
    menuwalk::copyGameBundle(dirs);
    menuwalk::startAsANewProcess();

    std::mutex lock;
    std::vector<OverlayFrame> frames;
    bool resultSeen = false;
    shelltest::Scenario scenario;
    shelltest::ShellRun run;
    run.ownMIDlet = true;
    run.script = startHudScript();
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
            auto game = JavaPtr<Game3d>(core::Vantlet::getMainThread());
            if (game == nullptr) {
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            resultSeen = resultSeen || game->getCurrentMenu() == START_HUD_MENU_RESULT;
            if (rideScreenDrawnBeforeTheRide(*game)) {
                frames.push_back({resultSeen ? 2 : 1, menuwalk::javaText(localization::Text::t(
                                                          START_HUD_TEXT_RESULT))});
            }
        });
    };
    ASSERT_EQ(run.run(scenario, dirs), 0);
    gui::Widget::resetScrollIndicators();

    std::lock_guard<std::mutex> guard(lock);
    int firstRide = 0, secondRide = 0;
    for (const OverlayFrame& f : frames) {
        (f.ride == 1 ? firstRide : secondRide) += 1;
        // The clock of a ride that has not run: its start (the respawn's
        // one tick at most), under a tenth of a second.
        EXPECT_EQ(f.result.rfind("Time: 00:00.0", 0), 0u) << f.result << " before ride " << f.ride;
    }
    EXPECT_GT(firstRide, 0) << "the first ride's screen fades under the briefing";
    EXPECT_GT(secondRide, 0) << "and the second's";
}

}  // namespace
