// Mission 0 ridden in the whole shell with the game's own bundle, steered by
// the touch buttons alone: the script holds lean back, lean forward and the
// brake in turn. Key states are sampled at the start of a frame and a touch
// is applied after that, so each key shows from the frame after its press to
// the frame after its release; the interrupted ride stored at terminate
// (store 3) must hold the key byte in exactly the physics ticks of those
// frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "core/tables/Tables.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "javax/microedition/rms/RecordStore.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using namespace shelltest;
using game3d::Bike;
using game3d::Game3d;

// What the loop thread saw when a frame was presented: after its drawing,
// before its physics ticks.
struct TouchRideFrame {
    int32_t keyStates = 0;
    int32_t ticks = 0;        // the player's ticks run before this frame's
    int32_t pressed[3] = {};  // column 8 of the lean back, lean forward, brake rows
    bool crossed = false;
};

// The buttons (rows of table 463), the key bits they press, the byte of the
// ride's input word they become, and where the script touches them: the
// game's landscape (x, y) is the 320 x 480 view's (320 - y, x).
struct TouchRideButton {
    int32_t row, keyBit, recordBit;
    const char* touch;
};
constexpr TouchRideButton TOUCH_RIDE_BUTTONS[] = {
    {0, 0x200, Bike::KEY_LEAN_BACK, "40 40"},
    {1, 0x800, Bike::KEY_LEAN_FORWARD, "40 112"},
    {2, 0x2000, Bike::KEY_BRAKE, "40 440"},
};
constexpr int32_t TOUCH_RIDE_KEYS = Bike::KEY_LEAN_BACK | Bike::KEY_LEAN_FORWARD | Bike::KEY_BRAKE;

// The key byte of every tick of a recording, from its records.
std::vector<int32_t> touchRideKeysPerTick(const JavaPtr<JArray<signed char>>& bytes) {
    std::vector<int32_t> keys;
    if (bytes == nullptr || bytes->length < Bike::RECORDING_HEADER + 3) {
        return keys;
    }
    auto at = [&](int32_t i) { return int32_t(uint8_t((*bytes)[i])); };
    int32_t i = Bike::RECORDING_HEADER;
    int32_t current = at(i + 1);
    i += 3;
    while (i + 4 <= bytes->length) {
        const int32_t delta = at(i);
        const int32_t word = at(i + 2) << 8 | at(i + 3);
        for (int32_t k = 0; k < delta; ++k) {
            keys.push_back(current);
        }
        if (word == Bike::END_RECORD) {
            break;
        }
        current = at(i + 2);
        i += 4;
    }
    return keys;
}

TEST(TouchRide, HeldButtonsAreTheRecordedKeysOfExactlyTheirFrames) {
    game::Game::setFactory(nullptr);  // the game's own
    ShellDirs dirs;
    core::RM::dropAll();
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    std::mutex lock;
    std::vector<TouchRideFrame> frames;
    JavaPtr<core::RM::Names> storeNames;
    bool started = false;
    int32_t startTries = 0;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    std::string script;
    // The ride starts about 6.5 s in (the splash screens) and reaches the
    // finish line about 4.5 s later.
    int64_t at = 7200;
    for (const TouchRideButton& b : TOUCH_RIDE_BUTTONS) {
        script += std::to_string(at) + " touch down " + b.touch + "\n";
        script += std::to_string(at + 500) + " touch up " + b.touch + "\n";
        at += 900;
    }
    script += std::to_string(at) + " terminate\n";
    run.script = script;
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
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
            } else if (started && state == Game3d::STATE_MENUS && startTries < 4) {
                ++startTries;
                game->startSelectedMission();
                game->changeState(Game3d::STATE_RIDE);
                // The ride's own screen, as its start button leaves it: the
                // briefing's softkeys would otherwise lie over the buttons.
                game->changeMenu(Game3d::MENU_RIDE, 0);
            }
            if (state != Game3d::STATE_RIDE || game->getPlayer() == nullptr) {
                return;
            }
            storeNames = core::RM::getStoreNames();
            TouchRideFrame f;
            f.keyStates = game->getKeyStates();
            f.ticks = game->getPlayer()->tickCounter;
            for (const TouchRideButton& b : TOUCH_RIDE_BUTTONS) {
                f.pressed[b.row] =
                    core::tables::Tables::getValue(Game3d::TOUCH_LAYOUT_RIDE, b.row, 8);
            }
            f.crossed = game->rideFinishLineCrossed;
            frames.push_back(f);
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GT(frames.size(), 60u) << "mission 0 is ridden";
    ASSERT_FALSE(frames.back().crossed) << "the ride is still open at terminate";
    ASSERT_NE(storeNames, nullptr);

    // The stored interrupted ride, read back from the record stores.
    javax::microedition::rms::RecordStore::forgetAllStores();
    core::RM::forgetRMS();
    core::RM::initRMS(storeNames);
    const std::vector<int32_t> recorded =
        touchRideKeysPerTick(core::RM::getRMS(Game3d::STORE_INTERRUPTED_RIDE, false));
    core::RM::forgetRMS();
    core::RM::dropAll();
    ASSERT_GE(int32_t(recorded.size()), frames.back().ticks);

    for (const TouchRideButton& b : TOUCH_RIDE_BUTTONS) {
        SCOPED_TRACE("row " + std::to_string(b.row));
        // The frames in which the touch was applied and taken back.
        int press = -1, release = -1;
        for (size_t n = 1; n < frames.size(); ++n) {
            if (press < 0 && frames[n].pressed[b.row] == 1) {
                press = int(n);
            } else if (press >= 0 && release < 0 && frames[n].pressed[b.row] == 0) {
                release = int(n);
            }
        }
        ASSERT_GT(press, 0);
        ASSERT_GT(release, press);
        ASSERT_LT(release + 1, int(frames.size()));
        for (size_t n = 1; n < frames.size(); ++n) {
            const bool held = int(n) > press && int(n) <= release + 1;
            EXPECT_EQ((frames[n].keyStates & b.keyBit) != 0, held) << "frame " << n;
            for (int32_t t = frames[n].ticks; n + 1 < frames.size() && t < frames[n + 1].ticks;
                 ++t) {
                EXPECT_EQ((recorded[size_t(t)] & b.recordBit) != 0, held)
                    << "tick " << t << " of frame " << n;
            }
        }
    }
    // No key byte the buttons did not press.
    for (size_t n = 1; n < frames.size(); ++n) {
        int32_t expected = 0;
        for (const TouchRideButton& b : TOUCH_RIDE_BUTTONS) {
            expected |= (frames[n].keyStates & b.keyBit) != 0 ? b.recordBit : 0;
        }
        for (int32_t t = frames[n].ticks; n + 1 < frames.size() && t < frames[n + 1].ticks; ++t) {
            EXPECT_EQ(recorded[size_t(t)] & TOUCH_RIDE_KEYS, expected) << "tick " << t;
        }
    }
}

}  // namespace
