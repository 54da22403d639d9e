// The MIDlet's life cycle across threads, synchronised with latches: one game
// for concurrent starts, destroy after the game's exit hook (also while
// suspended), destroy with no game or after a failed init, and a stop that
// comes before the loop thread runs. Time is a fake clock whose sleeps move
// it forward at once, so the loop's pacing and destroyApp's polling cost no
// real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <memory>
#include <thread>

#include "../FakeLoopClock.h"
#include "StandInGame.h"
#include "core/ActionHandler.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "java/io/IOException.h"
#include "java/lang/ThreadImp.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace {

using javax::microedition::midlet::MIDlet;

// What the current test wants of its games; reset for every test.
struct Script {
    std::atomic<int> gamesCreated{0};
    std::atomic<int> loopsEntered{0};
    std::atomic<bool> exitGameRan{false};
    std::atomic<bool> failInit{false};
    std::atomic<bool> stopInInit{false};
    std::latch* insideInit = nullptr;   // counted down when init begins
    std::latch* releaseInit = nullptr;  // init waits for it
    std::latch* frameRan = nullptr;     // counted down by the first frame
    std::atomic<int> framesRun{0};
};
Script* script = nullptr;

class ScriptedGame : public core::ActionHandler {
  public:
    void init() override {
        if (script->insideInit != nullptr) {
            script->insideInit->count_down();
        }
        if (script->releaseInit != nullptr) {
            script->releaseInit->wait();
        }
        if (script->stopInInit) {
            stop();
        }
        if (script->failInit) {
            throw java::io::IOException();
        }
    }
    void onGameloopEntered() override { script->loopsEntered++; }
    void internalTick() override {
        script->framesRun++;
        if (!countedFrame && script->frameRan != nullptr) {
            countedFrame = true;
            script->frameRan->count_down();
        }
    }
    void onExitGame() override { script->exitGameRan = true; }
    bool countedFrame = false;
};

class LifeCycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        current = std::make_unique<Script>();
        script = current.get();
        MIDlet::clearQuitInvoked();
        game::Game::setFactory([]() -> JavaPtr<core::MainThread> {
            script->gamesCreated++;
            return jnew<ScriptedGame>();
        });
        midlet = jnew<core::Vantlet>();
    }
    void TearDown() override {
        game::Game::setFactory(nullptr);
        MIDlet::clearQuitInvoked();
    }

    vx::test::FakeLoopClock clock{1'700'000'000'000};
    std::unique_ptr<Script> current;
    JavaPtr<core::Vantlet> midlet;
};

TEST_F(LifeCycleTest, SecondStartDuringTheFirstReturnsAtOnceAndMakesNoGame) {
    std::latch insideInit(1), releaseInit(1), frameRan(1);
    current->insideInit = &insideInit;
    current->releaseInit = &releaseInit;
    current->frameRan = &frameRan;
    std::thread service([this] { midlet->startApp(); });
    insideInit.wait();
    midlet->startApp();  // would deadlock here if it waited for the first
    releaseInit.count_down();
    service.join();
    frameRan.wait();
    midlet->startApp();  // becoming active again keeps the game
    midlet->destroyApp(false);
    EXPECT_EQ(current->gamesCreated.load(), 1);
    EXPECT_EQ(current->loopsEntered.load(), 1);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
}

TEST_F(LifeCycleTest, ConcurrentStartsCreateOneGameAndOneLoop) {
    std::latch go(2);
    auto start = [&] {
        go.arrive_and_wait();
        midlet->startApp();
    };
    std::thread a(start), b(start);
    a.join();
    b.join();
    midlet->destroyApp(false);
    EXPECT_EQ(current->gamesCreated.load(), 1);
    EXPECT_EQ(current->loopsEntered.load(), 1);
}

TEST_F(LifeCycleTest, DestroyReturnsAfterTheGamesExitHook) {
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "running");
        SetUp();
        std::latch frameRan(1);
        current->frameRan = &frameRan;
        midlet->startApp();
        frameRan.wait();
        JavaPtr<core::MainThread> game = core::Vantlet::getMainThread();
        ASSERT_NE(game, nullptr);
        if (suspended) {
            midlet->pauseApp();
            EXPECT_TRUE(game->isSuspended());
        }
        midlet->destroyApp(false);
        EXPECT_TRUE(current->exitGameRan.load());
        EXPECT_TRUE(game->hasExited());
        EXPECT_EQ(core::Vantlet::getMainThread(), nullptr);
        // The loop reports the MIDlet destroyed as it ends; wait for that
        // without a sleep: the flag only ever goes up.
        while (!MIDlet::isQuitInvoked()) {
            std::this_thread::yield();
        }
        TearDown();
    }
}

TEST_F(LifeCycleTest, DestroyWithoutAGameReportsTheMIDletDestroyed) {
    midlet->pauseApp();
    midlet->destroyApp(false);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
    EXPECT_EQ(current->gamesCreated.load(), 0);
    EXPECT_EQ(core::Vantlet::getMainThread(), nullptr);
}

TEST_F(LifeCycleTest, DestroyAfterAFailedInitReportsTheMIDletDestroyed) {
    current->failInit = true;
    EXPECT_THROW(midlet->startApp(), java::io::IOException);
    EXPECT_NE(core::Vantlet::getMainThread(), nullptr);
    midlet->destroyApp(false);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
    EXPECT_EQ(current->loopsEntered.load(), 0);
    EXPECT_EQ(core::Vantlet::getMainThread(), nullptr);
}

TEST_F(LifeCycleTest, DestroyWhenTheLoopThreadCouldNotStartReportsTheMIDletDestroyed) {
    using java::lang::ThreadImp;
    auto normal = ThreadImp::createThread.exchange(
        [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; });
    midlet->startApp();
    ThreadImp::createThread.store(normal);
    midlet->destroyApp(false);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
    EXPECT_EQ(current->loopsEntered.load(), 0);
}

TEST_F(LifeCycleTest, StopBeforeTheLoopThreadRunsEndsTheLoop) {
    current->stopInInit = true;
    midlet->startApp();
    JavaPtr<core::MainThread> game = core::Vantlet::getMainThread();
    // No destroyApp (it would stop the loop itself): the loop ends by the
    // early stop alone, or runs frames, which the fake clock makes quick.
    while (!game->hasExited() && current->framesRun.load() < 100) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(game->hasExited());
    EXPECT_EQ(current->framesRun.load(), 0);
    EXPECT_TRUE(current->exitGameRan.load());
    while (!MIDlet::isQuitInvoked()) {
        std::this_thread::yield();
    }
    midlet->destroyApp(false);
}

TEST_F(LifeCycleTest, StandInGameRunsFramesUntilDestroyed) {
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<game::StandInGame>(); });
    midlet->startApp();
    JavaPtr<game::StandInGame> game = core::Vantlet::getMainThread();
    ASSERT_NE(game, nullptr);
    while (game->getFramesRun() < 20) {
        std::this_thread::yield();
    }
    midlet->destroyApp(false);
    EXPECT_TRUE(game->hasExited());
    EXPECT_GE(game->getTicks(), 20);
    EXPECT_EQ(game->getAverageFrameTime(), 48);
    EXPECT_EQ(game->getFPS(), 21);
}

}  // namespace
