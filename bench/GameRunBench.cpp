// The real game's frames, whole: the program run in this process as main
// runs it (the shell, headless, on the built bundle, the game object made
// by the game's own factory, its own launch, packs, texts and menus, sound
// through OpenAL Soft's silent device, drawn on Mesa and presented into the
// headless sink), each frame timed on the wall clock from one present to the
// next: the game loop's tick, the draw and the present, with whatever the
// UI thread and the sound thread take from it.
// - BM_MainMenuOverDemoFrame: the main menu over its demo ride behind it.
// - BM_RideFrame: mission 0, started as its row of the stage menu starts it
//   and then its briefing's Start, ridden by its demo with the HUD, the
//   particles, a ghost and the sound.
//   The only things the benchmark puts in: the player's hands (the demo's
//   recorded input rides the player's bike, the ghost option on as the
//   Options screen sets it, the softkeys that go on to the ride) and a best
//   ride to race (the demo again, on a fresh documents folder that has none).
// Beside them, measured first in the same run, the baseline: a plain clear
// and present. Each frame figure is the mean ms a frame, also given as
// time_vs_clear_present and as share_of_48ms_frame (goal: the ride frame at
// most 0.25, the menu frame at most 0.25). A line the game logs during the
// run ends both with an error naming it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "BenchLog.h"
#include "FrameBaseline.h"
#include "core/ActionHandler.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "java/lang/System.h"
#include "nativewrappers/iphone/xyzApp.h"
#include "platform/Application.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/HeadlessScript.h"

namespace {

using game3d::Game3d;

constexpr double RUN_FRAME_SECONDS = 0.048;
constexpr int32_t RIDDEN_MISSION = 0;
// Frames let by after a screen or ride starts (textures uploaded, the demo
// under way), then the frames timed: mission 0's demo crosses the line in
// about 125 frames.
constexpr int WARM_FRAMES = 5;
constexpr size_t MENU_FRAMES = 60;
constexpr size_t RIDE_FRAMES = 100;
constexpr int ACTION_START_MISSION = 25;
constexpr int ACTION_START_RIDE = 24;
constexpr int ACTION_RIDE_SELECTED = 41;
// The mission's briefing, shown before its ride.
constexpr int32_t MENU_BRIEFING = 14;
// Frames the ride may take to start (the screens before it, their fades).
constexpr int START_FRAMES = 200;
// The run ends on the headless clock if the ride never comes.
constexpr const char* RUN_LIMIT_SCRIPT = "120000 terminate\n";

double runBaselineSeconds = 0;

// The game object as the program makes it, with the player's hands and a
// best ride put in for the ridden mission.
class DemoRiddenGame : public Game3d {
  public:
    VX_CLASS(DemoRiddenGame, Game3d, "vaultrix.bench.DemoRiddenGame")
    DemoRiddenGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    // The ridden mission's player rides the mission's demo: the demo's
    // recorded input in place of the player's hands. Everything else (the
    // ghost, the HUD, the scoring) is the interactive ride's.
    void initBikes(int32_t m, int32_t mode, int32_t bikeIndex, int32_t character,
                   int32_t startPosition) override {
        if (isInterActive() && m == RIDDEN_MISSION && mode == RIDE_INTERACTIVE) {
            Game3d::initBikes(m, RIDE_DEMO, -1, -1, startPosition);
            return;
        }
        Game3d::initBikes(m, mode, bikeIndex, character, startPosition);
    }
    // A fresh documents folder has no best ride: the demo stands in for one.
    Bytes getGhost(int32_t m) override {
        Bytes best = Game3d::getGhost(m);
        return best == nullptr && m == RIDDEN_MISSION ? getDemo(m) : best;
    }

    static JavaPtr<core::MainThread> make() { return jnew<DemoRiddenGame>(); }
};

// What one run of the program measured, or why it could not.
struct GameRun {
    std::vector<double> menuFrames;  // seconds a frame
    std::vector<double> rideFrames;
    bool ghostRode = false;
    std::string error;
    // The first line the game logged up to the end of the menu's frames, and
    // after them (empty: none).
    std::string menuLogged;
    std::string rideLogged;
};

// Follows the run frame by frame on the presenting (game loop) thread: times
// the main menu over its demo, starts the mission, times the ride, ends.
class RunFollower {
  public:
    RunFollower(platform::Application& application, GameRun& run, const vxbench::LogWatch& watch)
        : application_(application), run_(run), watch_(watch) {}

    // Lines logged up to the end of the menu's frames (all of them while the
    // run has not got that far).
    int menuLines() const { return menuLines_ < 0 ? watch_.lines() : menuLines_; }

    void framePresented() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        JavaPtr<Game3d> game(core::Vantlet::getMainThread());
        if (game == nullptr) {
            return;
        }
        const bool onMainMenu = game->getState() == Game3d::STATE_MENUS &&
                                game->getCurrentMenu() == Game3d::MENU_MAIN && game->mission >= 0 &&
                                game->player != nullptr;
        const bool riding = game->getState() == Game3d::STATE_RIDE &&
                            game->getCurrentMenu() == Game3d::MENU_RIDE &&
                            game->rideMission == RIDDEN_MISSION && game->player != nullptr;
        switch (phase_) {
            case Phase::MENU:
                if (!onMainMenu) {
                    seen_ = 0;
                } else if (++seen_ > WARM_FRAMES) {
                    run_.menuFrames.push_back(seconds);
                }
                if (run_.menuFrames.size() == MENU_FRAMES) {
                    menuLines_ = watch_.lines();
                    // The ghost shown, as the Options screen sets it; then
                    // the stage menu's row of the mission.
                    game->setOption(Game3d::OPTION_GHOST, 1);
                    game->executeAction(
                        core::ActionHandler::createAction(ACTION_START_MISSION, RIDDEN_MISSION));
                    phase_ = Phase::STARTING;
                    seen_ = 0;
                }
                break;
            case Phase::STARTING:
                if (riding) {
                    phase_ = Phase::RIDE;
                    run_.ghostRode = game->ghost != nullptr;
                } else if (game->getCurrentMenu() != startPressedOn_ &&
                           startSoftkeyOf(game->getCurrentMenu()) >= 0) {
                    // The screens before the ride: their softkey that goes on.
                    startPressedOn_ = game->getCurrentMenu();
                    game->executeAction(startSoftkeyOf(startPressedOn_));
                } else if (++seen_ == START_FRAMES) {
                    run_.error = "the ride never started (screen " +
                                 std::to_string(game->getCurrentMenu()) + ")";
                    finish();
                }
                break;
            case Phase::RIDE:
                if (!riding) {
                    run_.error = "the ride ended after " + std::to_string(run_.rideFrames.size()) +
                                 " timed frames";
                    finish();
                } else if (++seen_ > WARM_FRAMES) {
                    run_.rideFrames.push_back(seconds);
                    if (run_.rideFrames.size() == RIDE_FRAMES) {
                        finish();
                    }
                }
                break;
            case Phase::DONE:
                break;
        }
    }

  private:
    enum class Phase { MENU, STARTING, RIDE, DONE };

    // The action of the softkey that goes on to the ride on a screen before
    // it (the bundle's menus: selection, briefing, intro text), or -1.
    static int32_t startSoftkeyOf(int32_t menu) {
        switch (menu) {
            case Game3d::MENU_CHARACTER_SELECTION:
                return core::ActionHandler::createAction(ACTION_RIDE_SELECTED, 0);
            case MENU_BRIEFING:
            case Game3d::MENU_INTRO_TEXT:
                return core::ActionHandler::createAction(ACTION_START_RIDE, 0);
            default:
                return -1;
        }
    }

    void finish() {
        phase_ = Phase::DONE;
        application_.requestTermination();
    }

    platform::Application& application_;
    GameRun& run_;
    const vxbench::LogWatch& watch_;
    int menuLines_ = -1;
    int startPressedOn_ = -1;
    Phase phase_ = Phase::MENU;
    int seen_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Runs the program once, on the built bundle and a fresh documents folder.
GameRun runGame() {
    GameRun run;
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("vx-game-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    vxbench::LogWatch watch;
    setAppPaths(VX_BUNDLE_DIR, documents.c_str());
    java::lang::System::System_staticInit();
    game::Game::setFactory(&DemoRiddenGame::make);

    platform::Application::Options options;
    options.backend = platform::Application::BackendKind::Headless;
    std::string error;
    auto script = platform::HeadlessScript::parse(RUN_LIMIT_SCRIPT, error);
    options.script = std::move(*script);
    int status = 0;
    int menuLines = 0;
    {
        platform::Application application(std::move(options));
        RunFollower follower(application, run, watch);
        application.headlessFrameSink()->setFrameCallback(
            [&follower](uint64_t) { follower.framePresented(); });
        xyzApp delegate;
        status = application.run(delegate);
        menuLines = follower.menuLines();
    }
    game::Game::setFactory(nullptr);
    std::filesystem::remove_all(documents);
    run.menuLogged = menuLines > 0 ? watch.line(0) : std::string();
    run.rideLogged = watch.line(menuLines);
    if (status != 0 && run.error.empty()) {
        run.error = "the program ended with status " + std::to_string(status);
    }
    if (run.error.empty()) {
        run.error = run.menuFrames.size() < MENU_FRAMES ? "the main menu over its demo never showed"
                                                        : "mission 0 was never ridden";
    }
    return run;
}

const GameRun& theRun() {
    static const GameRun run = runGame();
    return run;
}

void BM_ClearAndPresent(benchmark::State& state) {
    runBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

// Reports the mean of frames, or ends the benchmark with the line the game
// logged meanwhile or with why the run never got there.
void reportFrames(benchmark::State& state, const std::vector<double>& frames, size_t wanted,
                  const std::string& logged) {
    const GameRun& run = theRun();
    if (!logged.empty()) {
        state.SkipWithError(("the game logged: " + logged).c_str());
        return;
    }
    if (frames.size() < wanted) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    const double mean =
        std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    for (auto _ : state) {
        state.SetIterationTime(mean);
    }
    state.counters["ms_per_frame"] = mean * 1000.0;
    state.counters["p95_ms"] = sorted[sorted.size() * 95 / 100] * 1000.0;
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["time_vs_clear_present"] =
        runBaselineSeconds > 0 ? mean / runBaselineSeconds : 0;
    state.counters["share_of_48ms_frame"] = mean / RUN_FRAME_SECONDS;
}

void BM_MainMenuOverDemoFrame(benchmark::State& state) {
    reportFrames(state, theRun().menuFrames, MENU_FRAMES, theRun().menuLogged);
}

void BM_RideFrame(benchmark::State& state) {
    const GameRun& run = theRun();
    if (run.rideLogged.empty() && !run.ghostRode && run.rideFrames.size() == RIDE_FRAMES) {
        state.SkipWithError("no ghost rode along");
        return;
    }
    reportFrames(state, run.rideFrames, RIDE_FRAMES, run.rideLogged);
}

// Registration order is run order: the baseline comes first. One iteration
// each: the run holds every frame.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuOverDemoFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RideFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
