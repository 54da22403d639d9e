// A termination requested at any step of start-up or of a frame ends the run
// with status 0, on the real launch path (the shell's MIDlet, the game loop,
// the stand-in game, the GL view). A run that hangs instead is cut by the
// shell's exit bound, which fails the test with exit status 1.
#include <gtest/gtest.h>

#include <atomic>

#include "ShellHarness.h"
#include "StandInGame.h"
#include "game/Game.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using namespace shelltest;

enum class Step {
    Launch,               // UI thread, right after the launch
    GameCreated,          // service thread, the first start making the game
    GameInitialize,       // service thread, the game's own set-up
    FirstTick,            // loop thread, inside the first frame
    FirstFramePresented,  // loop thread, just before it asks the UI to drop the splash
    ThirdFramePresented,  // loop thread, a frame later on
};

std::atomic<Step> terminateAt{Step::Launch};
std::atomic<platform::Application*> stepApplication{nullptr};
// The service thread may make the game before the harness hands the test its
// application: a step reached that early is remembered and requested then.
std::atomic<bool> stepReached{false};

void terminateIfAt(Step step) {
    if (terminateAt.load() == step) {
        stepReached.store(true);
        if (platform::Application* app = stepApplication.load()) {
            app->requestTermination();
        }
    }
}

class StepGame : public game::StandInGame {
  public:
    void initialize() override {
        terminateIfAt(Step::GameInitialize);
        StandInGame::initialize();
    }
    void tick() override {
        if (getFramesRun() == 0) {
            terminateIfAt(Step::FirstTick);
        }
        StandInGame::tick();
    }
};

JavaPtr<core::MainThread> makeStepGame() {
    terminateIfAt(Step::GameCreated);
    return JavaPtr<core::MainThread>(jnew<StepGame>());
}

TEST(Termination, RequestedAtEachStartUpStepEndsTheRunWithStatusZero) {
    const std::pair<Step, const char*> steps[] = {
        {Step::Launch, "launch"},
        {Step::GameCreated, "game created"},
        {Step::GameInitialize, "game initialize"},
        {Step::FirstTick, "first tick"},
        {Step::FirstFramePresented, "first frame presented"},
        {Step::ThirdFramePresented, "third frame presented"},
    };
    for (auto [step, name] : steps) {
        SCOPED_TRACE(name);
        terminateAt.store(step);
        stepReached.store(false);
        game::Game::setFactory(&makeStepGame);
        ShellDirs dirs;
        Scenario scenario;
        ShellRun run;
        run.ownMIDlet = true;
        run.script = "600000 terminate\n";  // virtual time: only if nothing else ends it
        run.afterLaunch = [](platform::Application& app) {
            stepApplication.store(&app);
            if (stepReached.load()) {
                app.requestTermination();
            }
            app.headlessFrameSink()->setFrameCallback([](uint64_t count) {
                if (count == 1) {
                    terminateIfAt(Step::FirstFramePresented);
                } else if (count == 3) {
                    terminateIfAt(Step::ThirdFramePresented);
                }
            });
            terminateIfAt(Step::Launch);
        };
        uint64_t framesAtEnd = 0;
        run.beforeTerminate = [&](platform::Application& app) {
            framesAtEnd = app.headlessFrameSink()->frameCount();
        };
        EXPECT_EQ(run.run(scenario, dirs), 0);
        stepApplication.store(nullptr);
        game::Game::setFactory(nullptr);
        EXPECT_TRUE(javax::microedition::midlet::MIDlet::isQuitInvoked());
        // The termination came from the step, not from the script's fallback.
        EXPECT_LE(framesAtEnd, 3u);
    }
}

}  // namespace
