// Tilt through the whole shell on the headless clock: scripted accelerometer
// readings reach a game on the game canvas as the reader's values turned to
// the canvas's orientation, through setTilt, the service loop's sensor pass
// and the canvas's frame, each in the first frame at or after its scripted
// time; a sensor listener that throws is logged and the samples keep coming.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "core/GCanvas.h"
#include "game/Game.h"
#include "java/lang/IllegalStateException.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/sensor/DataListener.h"
#include "javax/microedition/sensor/SensorConnection.h"
#include "nativewrappers/iphone/ShellClock.h"
#include "platform/Log.h"

namespace {

using namespace shelltest;
namespace jms = javax::microedition::sensor;
using Tilt = std::array<int32_t, 3>;

std::mutex tiltLock;
std::vector<Tilt> tiltsSeen;       // each change of the values handed to the game
std::vector<int64_t> tiltTimesMs;  // the headless time of the frame that saw it
JavaPtr<jms::SensorConnection> failingConnection;

// Throws at its first sample only.
class ThrowingOnceListener : public java::lang::Object, public virtual jms::DataListener {
  public:
    VX_CLASS_ID("vaultrix.test.ThrowingOnceListener")
    void* castAsTypeID(int32_t id) override {
        return id == DataListener::getClassTypeID() ? static_cast<DataListener*>(this)
                                                    : Object::castAsTypeID(id);
    }
    void dataReceived(const JavaPtr<jms::SensorConnection>&,
                      const JavaPtr<JArray<JavaPtr<jms::Data>>>&, bool) override {
        if (!thrown) {
            thrown = true;
            throw java::lang::IllegalStateException();
        }
    }
    bool thrown = false;  // service thread only
};

// Keeps the canvas's orientation (1 after init) and notes each new tilt. Its
// constructor opens a tilt connection of its own before the reader's, whose
// listener throws once.
class TiltGame : public core::GCanvas {
  public:
    VX_CLASS(TiltGame, GCanvas, "vaultrix.test.TiltGame")
    TiltGame* VELMinvokeconstructor() {
        GCanvas::VELMinvokeconstructor();
        failingConnection = JavaPtr<jms::SensorConnection>(
            javax::microedition::io::Connector::open(JavaPtr<java::lang::String>(
                new java::lang::String("sensor:plane_angle;context_type=device;model=iPhone"))));
        failingConnection->setDataListener(jnew<ThrowingOnceListener>(), 1);
        return this;
    }
    bool handleAcceleration(const Ints& values) override {
        const Tilt now{values[0], values[1], values[2]};
        std::lock_guard<std::mutex> guard(tiltLock);
        if (tiltsSeen.empty() || tiltsSeen.back() != now) {
            tiltsSeen.push_back(now);
            tiltTimesMs.push_back(java::lang::System::currentTimeMillis() -
                                  ShellClock::HEADLESS_EPOCH_MS);
        }
        return true;
    }
};

TEST(Tilt, ScriptedTiltReachesTheGameTurnedToItsOrientation) {
    tiltsSeen.clear();
    tiltTimesMs.clear();
    std::vector<std::string> logged;
    std::mutex logLock;
    platform::Log::setSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        logged.push_back(line);
    });
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<TiltGame>(); });
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    // Off the accelerometer's 20 ms grid and off the game's 48 ms frames:
    // each must still reach the first frame at or after it.
    constexpr int64_t FIRST_AT = 1510, SECOND_AT = 2030, FRAME_MS = 48;
    run.script = std::to_string(FIRST_AT) + " tilt -0.5 0 -0.8\n" + std::to_string(SECOND_AT) +
                 " tilt 0.5 0 -0.8\n3000 terminate\n";
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    platform::Log::setSink(nullptr);
    failingConnection->close();
    failingConnection = nullptr;

    // Roll asin(-+0.5) scales to -171 and 170, pitch 0 to 0; orientation 1
    // swaps the two axes.
    std::lock_guard<std::mutex> guard(tiltLock);
    ASSERT_EQ(tiltsSeen, (std::vector<Tilt>{{0, 0, 0}, {0, -171, 0}, {0, 170, 0}}));
    EXPECT_GE(tiltTimesMs[1], FIRST_AT);
    EXPECT_LT(tiltTimesMs[1], FIRST_AT + FRAME_MS);
    EXPECT_GE(tiltTimesMs[2], SECOND_AT);
    EXPECT_LT(tiltTimesMs[2], SECOND_AT + FRAME_MS);
    int failures = 0;
    for (const std::string& line : logged) {
        failures += line.find("sensor delivery failed") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failures, 1);
}

}  // namespace
