// The headless clock paced by a frame loop: a scripted event at time t is
// delivered before the first frame that starts at or after t, never later and
// never earlier, so every run sees the same events in the same frames; with a
// pass loop following the clock, also handed on by one of its passes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Application.h"

using namespace platform;

namespace {

constexpr int64_t FRAME_MS = 48;

class FrameLoopApp : public ApplicationDelegate {
  public:
    std::atomic<int> delivered{0};
    std::vector<std::pair<int64_t, int>> frames;  // frame start, events seen
    std::thread loop;

    void applicationDidFinishLaunching(Application& app) override { app.clock().setPaced(true); }
    void applicationWillResignActive(Application&) override { ++delivered; }
    void applicationDidBecomeActive(Application& app) override {
        ++delivered;
        if (!loop.joinable()) {
            startLoop(app);  // the game loop starts once the application is active
        }
    }
    void applicationWillTerminate(Application&) override { loop.join(); }

    void startLoop(Application& app) {
        loop = std::thread([this, &app] {
            int64_t start = 0;
            while (!app.terminationBegan()) {
                frames.push_back({app.clock().nowMillis(), delivered.load()});
                start += FRAME_MS;
                app.clock().sleepUntil(start);
            }
        });
    }
};

std::vector<std::pair<int64_t, int>> runOnce() {
    std::string error;
    auto script = HeadlessScript::parse(
        "50 resign\n96 active\n97 resign\n200 active\n480 terminate\n", error);
    Application::Options options;
    options.script = *script;
    Application app(options);
    FrameLoopApp delegate;
    EXPECT_EQ(app.run(delegate), 0);
    return delegate.frames;
}

}  // namespace

TEST(VirtualClock, ScriptedEventsReachTheFirstFrameAtOrAfterTheirTime) {
    // The launch's own become-active counts as one event at time 0.
    const std::vector<std::pair<int64_t, int>> expected = {{0, 1},   {48, 1},  {96, 3},  {144, 4},
                                                           {192, 4}, {240, 5}, {288, 5}, {336, 5},
                                                           {384, 5}, {432, 5}};
    EXPECT_EQ(runOnce(), expected);
    EXPECT_EQ(runOnce(), expected);
}

TEST(VirtualClock, SleepWaitsForTheUiLoopUnlessReleased) {
    Clock clock(Clock::Mode::Virtual);
    std::atomic<int> wakes{0};
    clock.attachFollower([&] { ++wakes; });
    std::atomic<bool> returned{false};
    std::thread sleeper([&] {
        clock.sleepUntil(100);
        returned = true;
    });
    while (wakes.load() == 0) {
        std::this_thread::yield();  // the sleeper has moved the time
    }
    EXPECT_EQ(clock.nowMillis(), 100);
    EXPECT_FALSE(returned);  // still waiting for the acknowledgement
    clock.acknowledge(99);
    EXPECT_FALSE(returned);
    clock.acknowledge(100);
    sleeper.join();
    EXPECT_TRUE(returned);

    std::thread released([&] { clock.sleepUntil(200); });
    clock.releaseFollower();  // termination: nobody waits for the UI loop any more
    released.join();
    EXPECT_EQ(clock.nowMillis(), 200);
    clock.advanceTo(150);  // never back
    EXPECT_EQ(clock.nowMillis(), 200);
}

TEST(VirtualClock, SleepWaitsForAPassThatBeganOnceTheUiLoopCaughtUp) {
    Clock clock(Clock::Mode::Virtual);
    clock.attachFollower([] {});
    clock.attachPasses();  // this thread runs the passes
    // A bound no pass on a loaded machine comes near: awaitPass returns as
    // soon as the UI loop caught up with a new time.
    constexpr int64_t PASS_BOUND_MS = 60000;
    auto sleepTo = [&clock](int64_t t, std::atomic<bool>& returned) {
        return std::thread([&clock, t, &returned] {
            clock.sleepUntil(t);
            returned = true;
        });
    };

    std::atomic<bool> first{false};
    std::thread sleeper = sleepTo(100, first);
    while (clock.nowMillis() < 100) {
        std::this_thread::yield();
    }
    clock.acknowledge(100);
    EXPECT_FALSE(first);  // delivered, not yet handed on
    const int64_t covered = clock.awaitPass(PASS_BOUND_MS);
    EXPECT_EQ(covered, 100);
    EXPECT_FALSE(first);  // the pass runs
    clock.passDone(covered);
    sleeper.join();
    EXPECT_TRUE(first);

    // The pass thread's own sleep needs no pass.
    clock.acknowledge(150);
    clock.sleepUntil(150);

    std::atomic<bool> second{false};
    sleeper = sleepTo(200, second);
    while (clock.nowMillis() < 200) {
        std::this_thread::yield();
    }
    clock.passDone(clock.awaitPass(PASS_BOUND_MS));  // covers 150 only
    EXPECT_FALSE(second);
    clock.acknowledge(200);
    clock.passDone(clock.awaitPass(PASS_BOUND_MS));
    sleeper.join();
    EXPECT_TRUE(second);

    // The pass loop ends: sleeps wait for the UI loop alone.
    std::atomic<bool> third{false};
    sleeper = sleepTo(300, third);
    clock.acknowledge(300);
    clock.releasePasses();
    sleeper.join();
    EXPECT_TRUE(third);
}
