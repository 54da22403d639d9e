// The game loop on a fake clock, run on the test thread: frame pacing,
// statistics windows, failing frames, suspension and the exit report, and the
// tick and millisecond timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeLoopClock.h"
#include "core/ActionHandler.h"
#include "core/PlatformLoopClock.h"
#include "core/Vantlet.h"
#include "java/io/IOException.h"
#include "java/lang/Error.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

using vx::test::FakeLoopClock;

// Runs the game loop on the test thread with clocks that move only through sleeps and advance(),
// so frame times come out as exact numbers. TimedGame uses up time inside internalTick() and calls
// stop() from onGameloopEnd(), which makes run() return so that its counters can be read.
// readyToRun() has to come before run(), because it sets the running flag and the MIDlet that
// hears of the exit. The timer tests leave run() out and call timerTick() once for each frame.
class ProbeMIDlet : public core::Vantlet {
  public:
    void notifyDestroyed() override { ++destroyedReports; }
    int destroyedReports = 0;
};

enum class Failure { None, Exception, Error };

// A game whose frames take a fixed time on the fake clock; it stops itself
// after a number of frames.
class TimedGame : public core::ActionHandler {
  public:
    void onGameloopStart() override {
        if (recordFrameStarts) {
            frameStarts.push_back(getUpTimeMillis());
        }
    }
    void internalTick() override {
        // Without a fake clock, as in the virtual time test, a frame takes no time at all. The
        // clock moves before the failures below, so a failing frame has still used its work time.
        if (clock != nullptr) {
            clock->advance(workMs);
        }
        if (failure == Failure::Exception) {
            throw java::io::IOException();
        }
        // An Exception is thrown in each frame, an Error only in the frame that starts with
        // failAtTick ticks counted.
        if (failure == Failure::Error && ticks == failAtTick) {
            throw java::lang::Error();
        }
    }
    void onGameloopEnd() override {
        // The frame is already counted in ticks here, so stopAfter is the exact number of frames
        // run. The loop also gets here after a frame that threw an Exception, and those tests rely
        // on it to end.
        if (ticks >= stopAfter) {
            stop();
        }
    }
    void onExitGame() override { exitGameRuns++; }
    // The text is timer, event, ticks left. In the tests below event 0 reports a start, 1 a step
    // of the countdown, 2 the elapse and 3 a reset.
    void onTickTimer(int32_t timer, int32_t event, int32_t left) override {
        events.push_back(std::to_string(timer) + "," + std::to_string(event) + "," +
                         std::to_string(left));
    }
    void onTimerElapsed(int32_t timer) override { events.push_back("ms" + std::to_string(timer)); }

    // Readies the loop as start() does, without a loop thread.
    void readyToRun(const JavaPtr<core::Vantlet>& m) {
        midlet = m;
        running = true;
    }
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    FakeLoopClock* clock = nullptr;
    int64_t workMs = 0;
    int32_t stopAfter = 1;
    Failure failure = Failure::None;
    int32_t failAtTick = 0;
    int exitGameRuns = 0;
    std::vector<std::string> events;
    bool recordFrameStarts = false;
    std::vector<int64_t> frameStarts;
};

class GameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = jnew<TimedGame>();
        game->clock = &clock;
        midlet = jnew<ProbeMIDlet>();
        game->readyToRun(midlet);
    }
    // A start value too large for 32 bits, so a time cut short anywhere in the loop would upset
    // the results.
    FakeLoopClock clock{1'700'000'000'000};
    JavaPtr<TimedGame> game;
    JavaPtr<ProbeMIDlet> midlet;
};

struct StatisticsCase {
    int64_t workMs;
    int32_t frames;
    int32_t averageFrame, averageNet, fps, theoreticalFps;
};

TEST_F(GameLoopTest, StatisticsAverageEachWindowOfEightFrames) {
    // The rates are 1024 divided by the average, rounded down: 1024 / 48 = 21, 1024 / 10 = 102,
    // 1024 / 60 = 17. A net time of 0 counts as 1, which gives 1024 and avoids a division by zero.
    const StatisticsCase cases[] = {
        {10, 8, 48, 10, 21, 102},
        // A second window averages its own frames, not the first window's too.
        {10, 16, 48, 10, 21, 102},
        {0, 8, 48, 1, 21, 1024},
        {60, 8, 60, 60, 17, 17},
    };
    for (const StatisticsCase& c : cases) {
        // Each case needs a new game, since the last one has stopped and carries its own ticks and
        // averages. The clock simply runs on.
        SetUp();
        game->workMs = c.workMs;
        game->stopAfter = c.frames;
        game->run();
        SCOPED_TRACE("work " + std::to_string(c.workMs) + " ms, " + std::to_string(c.frames) +
                     " frames");
        EXPECT_EQ(game->getTicks(), c.frames);
        EXPECT_EQ(game->getAverageFrameTime(), c.averageFrame);
        EXPECT_EQ(game->getAverageNetFrameTime(), c.averageNet);
        EXPECT_EQ(game->getFPS(), c.fps);
        EXPECT_EQ(game->getTheoreticalFPS(), c.theoreticalFps);
    }
}

TEST_F(GameLoopTest, FramesSleepOutTheRestOfFortyEightMilliseconds) {
    game->workMs = 10;
    game->stopAfter = 3;
    game->run();
    // 48 - 10 = 38. There are three sleeps for three frames, so stop() in the last frame does not
    // cut its sleep short.
    EXPECT_EQ(clock.recordedSleeps(), (std::vector<int64_t>{38, 38, 38}));
    EXPECT_EQ(clock.yields.load(), 0);
    EXPECT_EQ(game->getFrameTime(), 48);
}

TEST_F(GameLoopTest, SlowFramesOnlyYield) {
    game->workMs = 60;
    game->stopAfter = 3;
    game->run();
    EXPECT_TRUE(clock.recordedSleeps().empty());
    // 60 ms of work leaves nothing of the 48 to sleep, and the loop yields once a frame instead.
    EXPECT_EQ(clock.yields.load(), 3);
    EXPECT_EQ(game->getFrameTime(), 60);
}

TEST_F(GameLoopTest, FrameThatThrowsAnExceptionStillSleepsAndCounts) {
    game->workMs = 10;
    game->failure = Failure::Exception;
    game->stopAfter = 8;
    game->run();
    EXPECT_EQ(game->getTicks(), 8);
    EXPECT_EQ(clock.recordedSleeps().size(), 8u);
    EXPECT_EQ(game->getAverageFrameTime(), 48);
    EXPECT_EQ(game->getAverageNetFrameTime(), 10);
    EXPECT_TRUE(game->hasExited());
    EXPECT_EQ(game->exitGameRuns, 1);
}

TEST_F(GameLoopTest, FrameThatAlwaysThrowsIsLoggedOnceASecondNotOnceAFrame) {
    // Far past the other tests' times: the log remembers a cause across tests.
    clock.advance(1'000'000);
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    game->failure = Failure::Exception;
    // Frame 20 starts at 960 ms and frame 21 at 1008, so frames 1 to 20 are the 20 held back. The
    // run is over before another second has passed, so there is no third line.
    game->stopAfter = 30;  // 48 ms a frame: frames 0 and 21 start a new second
    game->run();
    // The sink refers to the local vector, so it is taken out before that goes out of scope.
    platform::Log::setSink(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "frame failed: java::io::IOException",
                          "frame failed: java::io::IOException (20 more like it held back)"}));
}

TEST_F(GameLoopTest, ErrorThatIsNoExceptionEndsTheLoopAndStillReportsTheExit) {
    game->failure = Failure::Error;
    game->failAtTick = 2;
    // Far beyond the failing frame, so that only the Error can end the loop. It leaves run() after
    // the exit has been reported, and the failed third frame is not counted.
    game->stopAfter = 100;
    EXPECT_THROW(game->run(), java::lang::Error);
    EXPECT_EQ(game->getTicks(), 2);
    EXPECT_TRUE(game->hasExited());
    EXPECT_EQ(midlet->destroyedReports, 1);
    EXPECT_EQ(game->getVantlet(), nullptr);
}

TEST_F(GameLoopTest, OrderlyExitRunsOnExitGameThenReportsTheMIDletDestroyedOnce) {
    game->stopAfter = 2;
    game->run();
    EXPECT_EQ(game->exitGameRuns, 1);
    EXPECT_TRUE(game->hasExited());
    EXPECT_EQ(midlet->destroyedReports, 1);
    // The loop lets go of its MIDlet on exit; the fixture's own pointer is what the count above is
    // read through.
    EXPECT_EQ(game->getVantlet(), nullptr);
}

TEST_F(GameLoopTest, StopWhileSuspendedEndsAfterOneSleep) {
    game->suspend();
    // The hook runs inside the loop's sleep on this same thread, so the stop arrives at a known
    // point: after one 100 ms sleep and before a frame could run.
    clock.onSleep = [this](int64_t) { game->stop(); };
    game->run();
    EXPECT_EQ(clock.recordedSleeps(), (std::vector<int64_t>{100}));
    EXPECT_EQ(game->getTicks(), 0);
    EXPECT_TRUE(game->hasExited());
    EXPECT_EQ(midlet->destroyedReports, 1);
}

TEST_F(GameLoopTest, SuspendedLoopRunsFramesAgainOnceResumed) {
    game->suspend();
    game->stopAfter = 1;
    int sleeps = 0;
    clock.onSleep = [this, &sleeps](int64_t) {
        // The hook also runs in the frame's own sleep, the fourth; comparing for equality makes it
        // resume just once.
        if (++sleeps == 3) {
            game->resume();
        }
    };
    game->run();
    std::vector<int64_t> expected{100, 100, 100, 48};
    EXPECT_EQ(clock.recordedSleeps(), expected);
    EXPECT_EQ(game->getTicks(), 1);
}

TEST_F(GameLoopTest, TickTimersCountDownElapseAndGoIdle) {
    // Both start at 0: the first frame elapses them, timer 1 first.
    game->timerTick();
    EXPECT_EQ(game->takeEvents(), (std::vector<std::string>{"1,2,0", "0,2,0"}));
    game->timerTick();
    EXPECT_TRUE(game->takeEvents().empty());
    EXPECT_EQ(game->tickTimerGetTicks(0), -1);

    // A start with 2 takes four frames: the start is reported with 2 left, then the countdown with
    // 1 and 0, and the elapse comes in a frame of its own.
    game->tickTimerStart(0, 2);
    for (int i = 0; i < 4; ++i) {
        game->timerTick();
    }
    EXPECT_EQ(game->takeEvents(), (std::vector<std::string>{"0,0,2", "0,1,1", "0,1,0", "0,2,0"}));

    game->tickTimerReset(1);
    game->timerTick();
    game->timerTick();
    EXPECT_EQ(game->takeEvents(), (std::vector<std::string>{"1,3,0", "1,2,0"}));
}

TEST_F(GameLoopTest, TimerIndicesOtherThanZeroAndOneAreIgnored) {
    // Uses up the elapse both timers report in their first frame, so the empty list at the end
    // speaks for the ignored indices alone.
    game->timerTick();
    game->takeEvents();
    for (int32_t timer : {2, -1, 1 << 20}) {
        game->tickTimerStart(timer, 3);
        game->tickTimerReset(timer);
        game->timerStart(timer, 0);
        game->timerReset(timer);
        EXPECT_FALSE(game->isTimerElapsed(timer));
        EXPECT_EQ(game->tickTimerGetTicks(timer), -1);
    }
    game->timerTick();
    EXPECT_TRUE(game->takeEvents().empty());
}

TEST(GameLoopTimers, MillisecondTimersFireAtTheNextFrameDueAndStayElapsed) {
    // A clock counting from 0, as the headless one does: timers started at or
    // before its origin must still fire.
    for (int64_t origin : {int64_t{0}, int64_t{1'700'000'000'000}}) {
        SCOPED_TRACE("clock origin " + std::to_string(origin));
        FakeLoopClock clock(origin);
        JavaPtr<TimedGame> game = jnew<TimedGame>();
        game->timerTick();
        game->takeEvents();
        EXPECT_FALSE(game->isTimerElapsed(0));

        // With the origin at 0 these two are due at 0 and at -5, so a due time of zero or below
        // must not be taken for an idle timer. Both are due at once, yet they count as elapsed
        // only after timerTick() has run.
        game->timerStart(0, 0);
        game->timerStart(1, -5);
        EXPECT_FALSE(game->isTimerElapsed(0));
        clock.advance(48);
        game->timerTick();
        EXPECT_EQ(game->takeEvents(), (std::vector<std::string>{"ms1", "ms0"}));
        EXPECT_TRUE(game->isTimerElapsed(0));
        EXPECT_TRUE(game->isTimerElapsed(1));
        clock.advance(48);
        game->timerTick();
        EXPECT_TRUE(game->takeEvents().empty());
        EXPECT_TRUE(game->isTimerElapsed(1));

        game->timerReset(1);
        EXPECT_FALSE(game->isTimerElapsed(1));
        // Starting an elapsed timer again clears its elapsed state. It fires at 100 ms exactly:
        // nothing at 99, the event 1 ms later.
        game->timerStart(0, 100);
        EXPECT_FALSE(game->isTimerElapsed(0));
        clock.advance(99);
        game->timerTick();
        EXPECT_TRUE(game->takeEvents().empty());
        clock.advance(1);
        game->timerTick();
        EXPECT_EQ(game->takeEvents(), (std::vector<std::string>{"ms0"}));
    }
}

TEST(GameLoopSleep, PositiveSleepsOnTheClockOtherwiseYields) {
    FakeLoopClock clock;
    core::MainThread::sleep(20);
    core::MainThread::sleep(0);
    core::MainThread::sleep(-3);
    EXPECT_EQ(clock.recordedSleeps(), (std::vector<int64_t>{20}));
    EXPECT_EQ(clock.yields.load(), 2);
    EXPECT_EQ(clock.nowMillis(), 20);
}

TEST(GameLoopOnVirtualTime, FramesEndOnFortyEightMillisecondBoundaries) {
    // The headless clock: the loop's sleeps move it without waiting.
    platform::Clock virtualClock(platform::Clock::Mode::Virtual);
    core::PlatformLoopClock loopClock(virtualClock, 1'700'000'000'000);
    core::MainThread::setClock(&loopClock);
    JavaPtr<TimedGame> game = jnew<TimedGame>();
    game->readyToRun(nullptr);
    game->stopAfter = 100;
    game->recordFrameStarts = true;
    game->run();
    // loopClock is a local, so MainThread must let go of it before the test ends, and ahead of the
    // ASSERT, which can leave the function early.
    core::MainThread::setClock(nullptr);
    EXPECT_EQ(game->getTicks(), 100);
    EXPECT_EQ(virtualClock.nowMillis(), 100 * 48);
    EXPECT_EQ(game->getAverageFrameTime(), 48);
    EXPECT_EQ(game->getFPS(), 21);
    ASSERT_EQ(game->frameStarts.size(), 100u);
    for (size_t i = 0; i < game->frameStarts.size(); ++i) {
        // The loop clock adds its origin to the virtual time, and frame i starts exactly 48 * i ms
        // after it, so no error builds up over the 100 frames.
        EXPECT_EQ(game->frameStarts[i], 1'700'000'000'000 + 48 * static_cast<int64_t>(i));
    }
}

}  // namespace
