// The game's sound end to end on the real launch path, at real time: a game on
// the game canvas hands over sound table 466 of the built bundle, plays ids
// through the canvas's sound calls on a schedule and switches sound off.
// OpenAL Soft's wave writer (named by ALSOFT_CONF in this process) records
// the mix: sound where the ids play, silence from the end of the 10-tick
// fade after the switch, also for a play asked while sound is off.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ShellHarness.h"
#include "core/GCanvas.h"
#include "core/RM.h"
#include "game/Game.h"
#include "platform/AudioDevice.h"

namespace {

using namespace shelltest;
using Clock = std::chrono::steady_clock;

// Frames of the schedule (48 ms each).
constexpr int LANDING_AT = 10;
constexpr int CRASH_AT = 20;
constexpr int ENGINE_AT = 40;
constexpr int SOUND_OFF_AT = 70;
constexpr int IGNORED_PLAY_AT = 85;
constexpr int LAST_AT = 100;

std::atomic<int> soundFrame{0};
// Bumped at every frame and when the run ends: what the watcher waits on.
std::atomic<int> soundEvents{0};
Clock::time_point soundTimes[LAST_AT + 1];

class SoundGame : public core::GCanvas {
  public:
    VX_CLASS(SoundGame, GCanvas, "vaultrix.test.SoundGame")
    void initialize() override {
        setScreenOrientation(0);
        while (core::RM::load()) {
        }
        setSoundData(466);
    }
    void tick() override {
        const int f = soundFrame.load();
        if (f > LAST_AT) {
            return;
        }
        soundTimes[f] = Clock::now();
        if (f == LANDING_AT) {
            playSound(4);
        } else if (f == CRASH_AT) {
            playSound(3);
        } else if (f == ENGINE_AT) {
            playSound(6);
        } else if (f == SOUND_OFF_AT) {
            setSoundEnabled(false);
        } else if (f == IGNORED_PLAY_AT) {
            playSound(3);
        }
        soundFrame.store(f + 1);
        soundEvents.fetch_add(1);
        soundEvents.notify_all();
    }
    SoundGame* VELMinvokeconstructor() {
        GCanvas::VELMinvokeconstructor();
        return this;
    }
};

double secondsBetween(int from, int to) {
    return std::chrono::duration<double>(soundTimes[to] - soundTimes[from]).count();
}

double rmsOf(const std::vector<float>& s, int rate, int channels, double from, double to) {
    size_t a = size_t(std::max(0.0, from) * rate) * size_t(channels);
    size_t b = std::min(s.size(), size_t(to * rate) * size_t(channels));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        sum += double(s[i]) * s[i];
    }
    return b > a ? std::sqrt(sum / double(b - a)) : -1.0;
}

TEST(GameSoundShell, SoundPlaysOnScheduleAndFallsSilentAfterTheSwitch) {
    ShellDirs dirs;
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    const std::filesystem::path recording = dirs.documents() / "mix.wav";
    const std::filesystem::path conf = dirs.documents() / "alsoft.conf";
    std::ofstream(conf) << "drivers=wave\n[wave]\nfile=" << recording.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);

    soundFrame = 0;
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<SoundGame>(); });
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.realtime = true;
    // The run ends once the schedule has played (a loaded machine or a
    // sanitizer may take longer than its 4.8 s); the script's terminate is
    // only the bound of a schedule that never ends.
    std::thread watcher;
    std::atomic<bool> ending{false};
    run.afterLaunch = [&](platform::Application& app) {
        watcher = std::thread([&app, &ending] {
            for (int seen = soundEvents.load(); soundFrame.load() <= LAST_AT && !ending.load();
                 seen = soundEvents.load()) {
                soundEvents.wait(seen);
            }
            app.requestTermination();
        });
    };
    run.beforeTerminate = [&](platform::Application&) {
        ending.store(true);
        soundEvents.fetch_add(1);
        soundEvents.notify_all();
        if (watcher.joinable()) {
            watcher.join();
        }
    };
    run.script = "60000 terminate\n";
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    platform::AudioDevice::close();  // the writer completes the file
    unsetenv("ALSOFT_CONF");
    ASSERT_GT(soundFrame.load(), LAST_AT) << "the schedule did not run to its end";

    SF_INFO info{};
    SNDFILE* f = sf_open(recording.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> mix(size_t(info.frames * info.channels));
    sf_read_float(f, mix.data(), sf_count_t(mix.size()));
    sf_close(f);
    const int rate = info.samplerate;
    const int ch = info.channels;

    // The first sound is the landing: the recording's time of LANDING_AT.
    size_t first = 0;
    while (first < mix.size() && std::fabs(mix[first]) < 1e-3f) {
        ++first;
    }
    ASSERT_LT(first, mix.size()) << "the recording is silent";
    const double t0 = double(first / size_t(ch)) / rate;
    auto at = [&](int frame) { return t0 + secondsBetween(LANDING_AT, frame); };
    const double tick = 0.048;

    EXPECT_GT(rmsOf(mix, rate, ch, at(LANDING_AT), at(LANDING_AT) + 0.25), 0.02) << "landing";
    EXPECT_GT(rmsOf(mix, rate, ch, at(CRASH_AT) + 0.05, at(CRASH_AT) + 0.5), 0.02) << "crash";
    EXPECT_GT(rmsOf(mix, rate, ch, at(ENGINE_AT) + 0.2, at(SOUND_OFF_AT)), 0.02) << "engine";
    // Silent from the end of the fade (10 ticks, one more for the mixer).
    EXPECT_LT(rmsOf(mix, rate, ch, at(SOUND_OFF_AT) + 11 * tick + 0.1, at(LAST_AT)), 1e-4)
        << "after the switch";
    // Nothing before the first play either.
    EXPECT_LT(rmsOf(mix, rate, ch, 0, t0 - 0.01), 1e-4);
}

}  // namespace
