// A scripted headless run is lock-step: however busy the machine, every run of
// one script presents the same frames, hands the game each event in the same
// loop frame, and ends after the same frame. Busy threads spin beside the runs
// so that the UI, service and game threads are scheduled late and out of turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "../ShellHarness.h"
#include "StandInGame.h"
#include "game/Game.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using namespace shelltest;

constexpr int LOCK_STEP_RUNS = 20;

JavaPtr<game::StandInGame> lockStepGame;

JavaPtr<core::MainThread> makeLockStepGame() {
    lockStepGame = jnew<game::StandInGame>();
    return JavaPtr<core::MainThread>(lockStepGame);
}

struct RunRecord {
    uint64_t framesPresented = 0;
    std::vector<game::StandInGame::Touch> touches;
    bool operator==(const RunRecord&) const = default;
};

RunRecord runLockStepScript(const std::string& script) {
    RunRecord record;
    game::Game::setFactory(&makeLockStepGame);
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    std::atomic<uint64_t> presented{0};
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t count) { presented.store(count); });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    record.framesPresented = presented.load();
    game::Game::setFactory(nullptr);
    if (lockStepGame != nullptr) {
        record.touches = lockStepGame->getTouches();
    }
    lockStepGame = nullptr;
    return record;
}

class BusyThreads {
  public:
    BusyThreads() {
        unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    ++spins;
                }
                sink_.fetch_add(spins, std::memory_order_relaxed);
            });
        }
    }
    ~BusyThreads() {
        stop_.store(true);
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sink_{0};
    std::vector<std::thread> threads_;
};

TEST(LockStep, OneScriptRunTwentyTimesBesideBusyThreadsGivesTheSameFrames) {
    const std::string script =
        "300 touch down 160 240\n"
        "348 touch move 180 240\n"
        "396 touch move 200 250\n"
        "444 touch up 200 250\n"
        "600 resign\n"
        "700 active\n"
        "1000 terminate\n";
    BusyThreads busy;
    const RunRecord first = runLockStepScript(script);
    ASSERT_GT(first.framesPresented, 10u);
    ASSERT_EQ(first.touches.size(), 4u);
    for (int run = 1; run < LOCK_STEP_RUNS; ++run) {
        SCOPED_TRACE(run);
        RunRecord again = runLockStepScript(script);
        EXPECT_EQ(again.framesPresented, first.framesPresented);
        EXPECT_EQ(again.touches, first.touches);
    }
}

}  // namespace
