// A whole ride of level 0 in the shell with the game's own bundle, every
// frame dumped as a PNG: mission 0 started from the main menu rides to its
// finish while the camera follows the bike. The frames go to a temporary
// directory, or to VX_RIDE_FRAMES_DIR when set (to look at them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "core/ActionHandler.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Png.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

// Frame numbers of the ride's milestones (0: not reached).
struct RideMilestones {
    uint64_t rideStart = 0;
    uint64_t finishCrossed = 0;
    uint64_t rideEnd = 0;
    int32_t cameraStartX = 0;
    int32_t cameraFinishX = 0;
    int32_t riderFinishX = 0;
};

std::vector<uint8_t> readFramePng(const std::filesystem::path& path, int& width, int& height) {
    std::string error;
    std::optional<platform::Png::Pixels> png = platform::Png::read(path.string(), error);
    if (!png) {
        ADD_FAILURE() << path << ": " << error;
        return {};
    }
    width = png->width;
    height = png->height;
    return png->rgba;
}

// Share of pixels that differ between two frames of equal size, in 1/1000.
int32_t framesDifferPerMille(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 1000;
    }
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
    return static_cast<int32_t>(differing * 1000 / (a.size() / 4));
}

TEST(RideFrames, LevelZeroIsRiddenToItsFinishOnScreen) {
    game::Game::setFactory(nullptr);  // the game's own
    ShellDirs dirs;
    core::RM::dropAll();
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    const char* keep = std::getenv("VX_RIDE_FRAMES_DIR");
    const std::filesystem::path frames =
        keep != nullptr ? std::filesystem::path(keep) : dirs.documents() / "frames";
    std::filesystem::create_directories(frames);

    std::mutex lock;
    RideMilestones seen;
    bool started = false;
    int32_t startTries = 0;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "40000 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->dumpEveryFrameTo(frames.string());
        app.headlessFrameSink()->setFrameCallback([&](uint64_t frame) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            if (game == nullptr) {
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            const int32_t state = game->getState();
            if (!started && state == Game3d::STATE_MENUS &&
                game->getCurrentMenu() == Game3d::MENU_MAIN) {
                started = true;
                game->executeAction(core::ActionHandler::createAction(25, 0));
            } else if (started && seen.rideStart == 0 && state == Game3d::STATE_MENUS &&
                       startTries < 4) {
                // Started as the selection menus would.
                ++startTries;
                game->startSelectedMission();
                game->changeState(Game3d::STATE_RIDE);
            }
            if (seen.rideStart == 0 && state == Game3d::STATE_RIDE && game->player != nullptr) {
                seen.rideStart = frame;
                seen.cameraStartX = game->cameraPosition->x;
            }
            if (seen.rideStart != 0 && seen.finishCrossed == 0 && game->rideFinishLineCrossed) {
                seen.finishCrossed = frame;
                seen.cameraFinishX = game->cameraPosition->x;
                JavaPtr<core::Point3D> rider = jnew<core::Point3D>();
                game->player->getCameraTarget(rider);
                seen.riderFinishX = rider->x;
            }
            if (seen.finishCrossed != 0 && seen.rideEnd == 0 && state != Game3d::STATE_RIDE) {
                seen.rideEnd = frame;
                app.requestTermination();
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    std::printf("ride frames in %s: start %llu, finish crossed %llu, ride over %llu\n",
                frames.c_str(), static_cast<unsigned long long>(seen.rideStart),
                static_cast<unsigned long long>(seen.finishCrossed),
                static_cast<unsigned long long>(seen.rideEnd));
    ASSERT_GT(seen.rideStart, 0u) << "mission 0 starts";
    ASSERT_GT(seen.finishCrossed, seen.rideStart) << "the bike crosses the finish line";
    // The camera followed the bike from the start to the line (world units,
    // the line at 30 m): it came more than half the way and stays within a
    // few metres of the rider.
    std::printf("camera x %d at the start, %d at the line; the rider at %d\n", seen.cameraStartX,
                seen.cameraFinishX, seen.riderFinishX);
    EXPECT_GT(seen.cameraFinishX - seen.cameraStartX, 7680);
    EXPECT_LT(std::abs(seen.cameraFinishX - seen.riderFinishX), 4096);
    // Every ride frame was written; the picture moves along the ride.
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    const auto first = readFramePng(dumpedFrame(frames, seen.rideStart + 2), w0, h0);
    const auto middle =
        readFramePng(dumpedFrame(frames, (seen.rideStart + seen.finishCrossed) / 2), w1, h1);
    const auto last = readFramePng(dumpedFrame(frames, seen.finishCrossed), w1, h1);
    EXPECT_EQ(w0, w1);
    EXPECT_GT(framesDifferPerMille(first, middle), 50);
    EXPECT_GT(framesDifferPerMille(middle, last), 50);
}

}  // namespace
