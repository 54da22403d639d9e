// Cooperative threads on the real launch path: a Thread started with the
// cooperative setting on runs on the service thread, switched in by the
// service loop on each pass.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

#include "ShellHarness.h"
#include "ThreadTestSupport.h"
#include "java/lang/Thread.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "nativewrappers/iphone/xyzLauncher.h"

namespace {

using namespace shelltest;

TEST(CooperativeShell, AThreadStartedByTheGameRunsOnTheServiceLoop) {
    javax::microedition::lcdui::DisplayModes::usesUserThreading = true;
    ShellDirs dirs;
    std::atomic<int> turns{0};
    std::atomic<int> turnsOnTheServiceThread{0};
    JavaPtr<java::lang::Thread> worker;
    Scenario scenario;
    scenario.loopBody = [&] {
        nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
        worker = jnew<java::lang::Thread>(vx::test::task([&] {
            for (int turn = 0; turn < 3; ++turn) {
                turns.fetch_add(1);
                if (pthread_equal(pthread_self(), startapp_thread_id)) {
                    turnsOnTheServiceThread.fetch_add(1);
                }
                java::lang::Thread::yield();
            }
        }));
        worker->start();
        // The service loop runs it; the run's clock holds while this waits.
        vx::test::waitUntil([&] { return !worker->isAlive(); });
    };
    bool aliveAtTheEnd = true;
    ShellRun run;
    run.script = "1000 terminate\n";
    run.beforeTerminate = [&](platform::Application&) { aliveAtTheEnd = worker->isAlive(); };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    javax::microedition::lcdui::DisplayModes::restoreDefaults();
    worker = nullptr;
    EXPECT_EQ(turns.load(), 3);
    EXPECT_EQ(turnsOnTheServiceThread.load(), 3);
    EXPECT_FALSE(aliveAtTheEnd);
}

}  // namespace
