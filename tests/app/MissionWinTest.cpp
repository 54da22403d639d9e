// Each of the game's seven missions ridden and won in the whole shell with
// the game's own bundle, as a player would: picked from the main menu with
// action 25, started with action 24 (through the selection and intro menus
// where the mission has them), ridden with the phone tilted a little, leaned
// with the window's arrow keys where the mission asks for it and, for the
// missions that teach or require a trick, the trick's gesture drawn on the
// screen while the bike flies. The ride ends with a medal, the next
// mission opens, and the progress store that the terminated run left holds
// the judged ride (statistic 7) and the medal's count (statistic 13 + the
// medal: 14 bronze, 15 silver, 16 gold). The mission over's "continue" then
// shows the first ride's achievement, its picture drawn as an object.
// The missions before the ridden one are given a bronze medal first (their
// own rides are the other cases). Every frame is dumped as a PNG to a
// temporary directory, or to VX_MISSION_FRAMES_DIR/mission-N when set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Png.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

constexpr int32_t MISSION_WIN_COUNT = 7;
constexpr int32_t MISSION_WIN_SELECTION_MENU = 8;
constexpr int32_t MISSION_WIN_MEDAL_SLOT = 1;
constexpr int32_t MISSION_WIN_STAT_JUDGED = 7;
constexpr int32_t MISSION_WIN_STAT_NO_MEDAL = 13;
constexpr uint64_t MISSION_WIN_AWARD_FRAMES = 20;
// The progress record: three unlock masks, the statistics' count (a short),
// then each statistic as a big-endian int.
constexpr size_t MISSION_WIN_FIRST_STAT = 14;

// A finger's strokes as (dx, dy) legs in view pixels, from a press at
// (x, y): one touch sample every 8 pixels along each leg.
struct MissionWinGesture {
    std::vector<std::array<int32_t, 3>> touches;
    size_t next = 0;

    MissionWinGesture() = default;
    MissionWinGesture(int32_t x, int32_t y, std::vector<std::array<int32_t, 2>> legs) {
        touches.push_back({Game3d::TOUCH_PRESS, x, y});
        for (const auto& leg : legs) {
            const int32_t steps = std::max(std::abs(leg[0]), std::abs(leg[1])) / 8;
            for (int32_t k = 1; k <= steps; ++k) {
                touches.push_back(
                    {Game3d::TOUCH_DRAG, x + leg[0] * k / steps, y + leg[1] * k / steps});
            }
            x += leg[0];
            y += leg[1];
        }
        touches.push_back({Game3d::TOUCH_RELEASE, x, y});
    }
    // Four samples a frame, as a finger moves at 60 frames a second.
    void step(Game3d& game) {
        for (int32_t n = 0; n < 4 && next < touches.size(); ++n, ++next) {
            game.handleTouchscreenEventsIngame(touches[next][0], touches[next][1],
                                               touches[next][2]);
        }
    }
    bool done() const { return next == touches.size(); }
};

// What the player does in mission m: the trick gesture drawn on the first
// big air (none: none drawn). Trick 0 is "west, north-east, south"; trick 2
// "north-east, west, north-east" (screen y grows downwards).
MissionWinGesture missionWinGestureOf(int32_t m) {
    switch (m) {
        case 0:
        case 1:
            return MissionWinGesture(200, 330, {{{-120, 0}, {85, -85}, {0, 120}}});
        case 3:
            return MissionWinGesture(200, 330, {{{80, -80}, {-114, 0}, {80, -80}}});
        default:
            return MissionWinGesture();
    }
}

// How the player leans in mission m with the window's arrow keys (-1 the
// left arrow held: back; 1 the right: forward), over spans of the ride's
// ticks; a ride left alone earns no medal. The clock and the canyon: a
// wheelie down the start run; the long jump: the front held down on the
// run-up, then back from the kicker on. The trick missions ride on the
// phone's small tilt with their gesture.
struct MissionWinLean {
    int32_t from;
    int32_t to;
    int32_t arrow;
};
std::vector<MissionWinLean> missionWinLeansOf(int32_t m) {
    switch (m) {
        case 2:
            return {{0, 25, -1}};
        case 4:
            return {{0, 30, 1}, {42, 98, -1}};
        case 5:
        case 6:
            return {{0, 27, -1}};
        default:
            return {};
    }
}

int32_t missionWinLeanAt(const std::vector<MissionWinLean>& leans, int32_t tick) {
    for (const MissionWinLean& lean : leans) {
        if (tick >= lean.from && tick < lean.to) {
            return lean.arrow;
        }
    }
    return 0;
}

// The window's arrow held for a lean (-1 left, 1 right, 0 none) in place of
// the one held before, delivered on the UI thread as the window delivers it.
void missionWinArrow(platform::Application& app, int32_t before, int32_t now) {
    auto keyOf = [](int32_t arrow) {
        return arrow < 0 ? platform::PhoneKey::Left : platform::PhoneKey::Right;
    };
    app.mainQueue().post([&app, before, now, keyOf] {
        if (before != 0) {
            app.phoneKeyReleased(keyOf(before));
        }
        if (now != 0) {
            app.phoneKey(keyOf(now));
        }
    });
}

struct MissionWinRide {
    int32_t mission = 0;
    bool picked = false;
    bool riding = false;
    bool availableBefore = false;
    bool nextAvailableBefore = false;
    bool flew = false;
    bool crossed = false;
    bool over = false;
    int32_t mainFrames = 0;
    int32_t startTries = 0;
    int32_t medal = -1;
    bool nextAvailableAfter = false;
    std::vector<int32_t> menusOnTheWay;
    int32_t continues = 0;    // presses of the mission over's "continue"
    uint64_t awardFrame = 0;  // a frame of the achievement's award screen
    uint64_t awardShownAt = 0;
    MissionWinGesture gesture;
    int32_t trick = -1;  // the trick the gesture asks for (-1: none)
    bool trickMade = false;
    std::vector<MissionWinLean> leans;
    int32_t leaning = 0;  // the arrow held (-1 left, 1 right, 0 none)
};

// Share of a square of the frame's pixels (in 1/100) that differ from the
// pixel at (bx, by): the award screen's picture over its cleared backdrop.
// The frame is stored in portrait, the landscape screen turned.
int32_t missionWinCoverage(const std::filesystem::path& png, int32_t cx, int32_t cy, int32_t half,
                           int32_t bx, int32_t by) {
    std::string error;
    std::optional<platform::Png::Pixels> frame = platform::Png::read(png.string(), error);
    if (!frame) {
        ADD_FAILURE() << png << ": " << error;
        return 0;
    }
    auto at = [&](int32_t x, int32_t y) {
        const size_t i = (static_cast<size_t>(y) * frame->width + x) * 4;
        return std::array<uint8_t, 3>{frame->rgba[i], frame->rgba[i + 1], frame->rgba[i + 2]};
    };
    if (cx - half < 0 || cy - half < 0 || cx + half >= frame->width || cy + half >= frame->height ||
        bx >= frame->width || by >= frame->height) {
        ADD_FAILURE() << png << " is " << frame->width << " x " << frame->height;
        return 0;
    }
    const auto backdrop = at(bx, by);
    int32_t differing = 0, all = 0;
    for (int32_t y = cy - half; y <= cy + half; ++y) {
        for (int32_t x = cx - half; x <= cx + half; ++x, ++all) {
            differing += at(x, y) != backdrop;
        }
    }
    return differing * 100 / all;
}

std::vector<uint8_t> missionWinStore(int32_t store) {
    JavaPtr<core::RM::Names> names = core::RM::getStoreNames();
    if (names == nullptr || store >= names->length) {
        return {};
    }
    Game3d::Bytes bytes = core::RM::getRMSBytes((*names)[store]);
    core::RM::getRMSError();
    if (bytes == nullptr) {
        return {};
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data);
    return std::vector<uint8_t>(p, p + bytes->length);
}

int32_t missionWinStat(const std::vector<uint8_t>& progress, int32_t row) {
    const size_t at = MISSION_WIN_FIRST_STAT + 4 * static_cast<size_t>(row);
    if (progress.size() < at + 4) {
        return -1;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(progress[at]) << 24 |
                                static_cast<uint32_t>(progress[at + 1]) << 16 |
                                static_cast<uint32_t>(progress[at + 2]) << 8 | progress[at + 3]);
}

// After the mission over: its "continue" (action 46) until the award
// screens come; the first ride's achievement shows for a while, then the
// run ends.
void missionWinAfterTheRide(platform::Application& app, Game3d& game, MissionWinRide& ride,
                            uint64_t frame) {
    const int32_t menu = game.getState() == Game3d::STATE_MENUS ? game.getCurrentMenu() : -1;
    if (ride.awardShownAt == 0 && menu == Game3d::MENU_ACHIEVEMENT_AWARDED) {
        ride.awardShownAt = frame;
    }
    if (ride.awardShownAt != 0) {
        if (frame == ride.awardShownAt + MISSION_WIN_AWARD_FRAMES) {
            ride.awardFrame = frame;
            app.requestTermination();
        }
        return;
    }
    if (menu == Game3d::MENU_MISSION_OVER && ride.continues < 4 && frame % 8 == 0) {
        ++ride.continues;
        game.executeAction(core::ActionHandler::createAction(46, 0));
    } else if (ride.continues >= 4 && frame % 8 == 0) {
        app.requestTermination();  // no award screen came
    }
}

// One frame of the player's part, on the loop thread between two ticks.
void missionWinStep(platform::Application& app, Game3d& game, MissionWinRide& ride,
                    uint64_t frame) {
    const int32_t state = game.getState();
    const bool atMain = state == Game3d::STATE_MENUS && game.getCurrentMenu() == Game3d::MENU_MAIN;
    ride.mainFrames += atMain ? 1 : 0;
    if (!ride.picked && ride.mainFrames > 5) {
        for (int32_t k = 0; k < ride.mission; ++k) {
            game.setMissionRecord(k, MISSION_WIN_MEDAL_SLOT, 1);
        }
        ride.availableBefore = game.isMissionAvailable(ride.mission);
        ride.nextAvailableBefore =
            ride.mission + 1 < MISSION_WIN_COUNT && game.isMissionAvailable(ride.mission + 1);
        ride.picked = true;
        game.executeAction(core::ActionHandler::createAction(25, ride.mission));
        return;
    }
    if (ride.picked && !ride.riding && state == Game3d::STATE_MENUS && ride.startTries < 8) {
        ++ride.startTries;
        ride.menusOnTheWay.push_back(game.getCurrentMenu());
        if (game.getCurrentMenu() == MISSION_WIN_SELECTION_MENU) {
            game.startSelectedMission();  // the selection's "go" with the choice it shows
        } else {
            game.executeAction(core::ActionHandler::createAction(24, ride.mission));
        }
    }
    ride.riding = ride.riding || (state == Game3d::STATE_RIDE && game.player != nullptr);
    if (ride.over) {
        missionWinAfterTheRide(app, game, ride, frame);
        return;
    }
    if (!ride.riding) {
        return;
    }
    if (state == Game3d::STATE_RIDE && game.player != nullptr) {
        const int32_t lean = missionWinLeanAt(ride.leans, game.player->tickCounter);
        if (!ride.leans.empty() && lean != ride.leaning) {
            missionWinArrow(app, ride.leaning, lean);
            ride.leaning = lean;
        }
        ride.flew = ride.flew || game.player->hasBigAir();
        if (ride.flew) {
            ride.gesture.step(game);
        }
        ride.trickMade =
            ride.trickMade || (ride.trick >= 0 && game.player->getActiveTrick() == ride.trick);
        ride.crossed = ride.crossed || game.rideFinishLineCrossed;
    }
    if (state == Game3d::STATE_MENUS && ride.crossed) {
        ride.over = true;
        ride.medal = game.getMissionMedal(ride.mission);
        ride.nextAvailableAfter =
            ride.mission + 1 < MISSION_WIN_COUNT && game.isMissionAvailable(ride.mission + 1);
    }
}

void rideAndWinMission(int32_t m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    game::Game::setFactory(nullptr);  // the game's own
    core::RM::dropAll();
    ShellDirs dirs;
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    const char* keep = std::getenv("VX_MISSION_FRAMES_DIR");
    const std::filesystem::path frames =
        keep != nullptr ? std::filesystem::path(keep) / ("mission-" + std::to_string(m))
                        : dirs.documents() / "frames";
    std::filesystem::create_directories(frames);

    std::mutex lock;
    MissionWinRide ride;
    ride.mission = m;
    ride.gesture = missionWinGestureOf(m);
    ride.leans = missionWinLeansOf(m);
    ride.trick = m == 3 ? 2 : m <= 1 ? 0 : -1;
    {
        Scenario scenario;
        ShellRun run;
        run.ownMIDlet = true;
        // The phone held a little tilted back through the ride: the front
        // kept light over the bumps.
        run.script = "300 tilt 0.02 0.03 -0.99\n120000 terminate\n";
        run.afterLaunch = [&](platform::Application& app) {
            app.headlessFrameSink()->dumpEveryFrameTo(frames.string());
            app.headlessFrameSink()->setFrameCallback([&app, &ride, &lock](uint64_t frame) {
                JavaPtr<Game3d> game(core::Vantlet::getMainThread());
                if (game != nullptr) {
                    std::lock_guard<std::mutex> guard(lock);
                    missionWinStep(app, *game, ride, frame);
                }
            });
        };
        EXPECT_EQ(run.run(scenario, dirs), 0);
    }
    // The store the terminated run left, as the next launch reads it.
    std::vector<uint8_t> progress;
    {
        Scenario scenario;
        ShellRun run;
        run.ownMIDlet = true;
        run.script = "60000 terminate\n";
        bool read = false;
        run.afterLaunch = [&](platform::Application& app) {
            app.headlessFrameSink()->setFrameCallback([&app, &progress, &read, &lock](uint64_t) {
                JavaPtr<Game3d> game(core::Vantlet::getMainThread());
                std::lock_guard<std::mutex> guard(lock);
                if (game != nullptr && !read && game->getState() == Game3d::STATE_MENUS &&
                    game->getCurrentMenu() == Game3d::MENU_MAIN) {
                    read = true;
                    progress = missionWinStore(Game3d::STORE_PROGRESS);
                    app.requestTermination();
                }
            });
        };
        EXPECT_EQ(run.run(scenario, dirs), 0);
    }

    std::lock_guard<std::mutex> guard(lock);
    std::string menus;
    for (int32_t menu : ride.menusOnTheWay) {
        menus += std::to_string(menu) + " ";
    }
    std::printf("mission %d: frames in %s; menus on the way %s; medal %d; award frame %llu\n", m,
                frames.c_str(), menus.c_str(), ride.medal,
                static_cast<unsigned long long>(ride.awardFrame));
    ASSERT_TRUE(ride.picked) << "the main menu showed";
    EXPECT_TRUE(ride.availableBefore) << "the mission is open to the player";
    ASSERT_TRUE(ride.riding) << "actions 25 and 24 start the ride";
    EXPECT_TRUE(ride.crossed) << "the bike crosses the finish line";
    ASSERT_TRUE(ride.over) << "the mission over comes";
    EXPECT_GE(ride.medal, 1) << "the ride wins a medal";
    if (!ride.gesture.touches.empty()) {
        EXPECT_TRUE(ride.gesture.done()) << "the trick's gesture was drawn in the air";
        EXPECT_TRUE(ride.trickMade) << "and the bike made trick " << ride.trick;
    }
    if (m + 1 < MISSION_WIN_COUNT) {
        EXPECT_FALSE(ride.nextAvailableBefore) << "the next mission was closed before";
        EXPECT_TRUE(ride.nextAvailableAfter) << "and the medal opens it";
    }
    // The first ride's achievement on its award screen: its picture (an
    // object) stands under the description, over the cleared backdrop.
    ASSERT_GT(ride.awardFrame, 0u) << "the mission over's continue shows the award screen";
    EXPECT_GT(missionWinCoverage(dumpedFrame(frames, ride.awardFrame), 110, 265, 30, 120, 470), 25)
        << "the achievement's picture is drawn";
    ASSERT_EQ(progress.size(), 130u) << "the progress store was saved";
    EXPECT_EQ(missionWinStat(progress, MISSION_WIN_STAT_JUDGED), 1) << "one judged ride";
    if (ride.medal >= 1) {
        EXPECT_EQ(missionWinStat(progress, MISSION_WIN_STAT_NO_MEDAL + ride.medal), 1)
            << "the medal counted";
    }
}

TEST(MissionWin, Mission0QuarryAgainstTheClock) {
    rideAndWinMission(0);
}
TEST(MissionWin, Mission1QuarryTrickSchool) {
    rideAndWinMission(1);
}
TEST(MissionWin, Mission2DunesAgainstTheClock) {
    rideAndWinMission(2);
}
TEST(MissionWin, Mission3DunesShowWithItsRequiredTrick) {
    rideAndWinMission(3);
}
TEST(MissionWin, Mission4DunesLongJumpOnItsOwnBike) {
    rideAndWinMission(4);
}
TEST(MissionWin, Mission5CanyonHighJump) {
    rideAndWinMission(5);
}
TEST(MissionWin, Mission6CanyonAgainstTheClock) {
    rideAndWinMission(6);
}

}  // namespace
