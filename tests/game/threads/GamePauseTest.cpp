// A pause from the platform races the game loop: another thread asks for
// pauses without end while the loop runs frames of a ride. The pause work
// runs on the loop thread at the start of a frame, and every pause leaves
// the ride paused (state 11) under the pause menu (27).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../../framework/FakeLoopClock.h"
#include "../../menu/MenuFixture.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using game3d::Game3d;

// The loop runs at least this many frames and until this many pauses landed
// (or, should the pauses never come, the cap).
constexpr int32_t PAUSE_RACE_FRAMES = 1000;
constexpr int32_t PAUSE_RACE_PAUSES = 100;
constexpr int32_t PAUSE_RACE_FRAME_CAP = 1'000'000;

class PauseRaceBike : public game3d::Bike {
  public:
    VX_CLASS(PauseRaceBike, Bike, "vaultrix.test.PauseRaceBike")
    PauseRaceBike* VELMinvokeconstructor() {
        Bike::VELMinvokeconstructor();
        return this;
    }
    int32_t getBulletTime() override { return 1228; }
    void tick(const HeightMap&) override { ++ticks; }
    bool isRecording() override { return true; }
    void stopRecording(bool) override {}
    JavaPtr<JArray<signed char>> getReplay() override { return nullptr; }
    int32_t ticks = 0;
};

// Rides in state 9; each pause is checked where it lands, then the ride
// resumes on the next frame. Everything recorded here is the loop thread's
// and read after it has ended.
class PauseRaceGame : public Game3d {
  public:
    VX_CLASS(PauseRaceGame, Game3d, "vaultrix.test.PauseRaceGame")
    PauseRaceGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    // No platform canvas: the loop alone.
    void init() override {}
    // The bike is a counter, not a ride over a course: no finish or input.
    void handlePhysicsInput() override {}
    void onGameloopEntered() override {
        loopThread = std::this_thread::get_id();
        player = jnew<PauseRaceBike>();
        (*bikes)[0] = player;
        mission = 0;
        changeMenu(MENU_MAIN, 0);
        state = STATE_RIDE;
    }
    void runPendingPause() override {
        const bool riding = state == STATE_RIDE;
        Game3d::runPendingPause();
        if (riding) {
            ++pauses;
            pausedOffLoop += std::this_thread::get_id() != loopThread ? 1 : 0;
            missedPauses += state != STATE_PAUSED || getCurrentMenu() != MENU_PAUSE ? 1 : 0;
        }
    }
    void tick() override {
        Game3d::tick();
        if (state == STATE_PAUSED) {
            popMenu();
            changeState(STATE_RIDE);
        }
        ++frames;
        if ((frames >= PAUSE_RACE_FRAMES && pauses >= PAUSE_RACE_PAUSES) ||
            frames == PAUSE_RACE_FRAME_CAP) {
            stop();
        }
    }

    std::thread::id loopThread;
    int32_t frames = 0;
    int32_t pauses = 0;
    int32_t pausedOffLoop = 0;
    int32_t missedPauses = 0;
};

nlohmann::json pauseRaceMenus() {
    auto plain = [](int number) { return nlohmann::json{{"number", number}, {"root", 0}}; };
    return {{"types", "types"}, {"trees", "trees"}, {"menus", {plain(3), plain(27)}}};
}

TEST(GamePause, PausesFromAnotherThreadLandOnTheLoopThreadUnderThePauseMenu) {
    vxtest::setUpFramework();
    verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
    MenuSourceDir dir;
    loadMenuSet(dir, pauseRaceMenus(), menuSetManifest());
    FakeLoopClock clock{1'000'000};
    JavaPtr<PauseRaceGame> game = jnew<PauseRaceGame>();

    game->start(nullptr);  // the loop thread runs until its frames are done
    std::thread platform([&] {
        while (!game->hasExited()) {
            game->externalPause();
            std::this_thread::yield();
        }
    });
    platform.join();
    verletphysics3d::VerletSystem3d::setListener(nullptr);

    EXPECT_GE(game->frames, PAUSE_RACE_FRAMES);
    EXPECT_GE(game->pauses, PAUSE_RACE_PAUSES);
    EXPECT_EQ(game->pausedOffLoop, 0);
    EXPECT_EQ(game->missedPauses, 0);
}

}  // namespace
}  // namespace vx::test
