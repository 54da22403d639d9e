// One ride frame's sound calls beside an uncontended std::mutex lock and
// unlock, in the same run: the sound object's tick over 13 channels and the
// plays, pauses and stop of the ride's sound update (engine under load
// playing and fading in, idle engine and stunt loop paused, slow motion
// stopped). Players are do-nothing stand-ins, so the figure is the sound
// layer's own cost (its monitors and fades), not the media back end's.
// Goal: well under 1 % of the 48 ms frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "JavaPtr.h"
#include "TableStore.h"
#include "java/lang/Object.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/control/VolumeControl.h"
#include "sound/mmapi/Sound.h"

namespace {

using javax::microedition::media::Control;
using javax::microedition::media::Player;
using javax::microedition::media::PlayerListener;

const bool multiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

class QuietPlayer : public java::lang::Object,
                    public virtual Player,
                    public virtual javax::microedition::media::control::VolumeControl {
  public:
    VX_CLASS_ID("bench.QuietPlayer")
    void* castAsTypeID(int32_t id) override {
        if (id == Player::getClassTypeID()) {
            return static_cast<Player*>(this);
        }
        if (id == VolumeControl::getClassTypeID()) {
            return static_cast<VolumeControl*>(this);
        }
        return Object::castAsTypeID(id);
    }
    JavaPtr<Control> getControl(const JavaPtr<java::lang::String>&) override {
        return JavaPtr<Control>(static_cast<VolumeControl*>(this));
    }
    JavaPtr<JArray<JavaPtr<Control>>> getControls() override { return {}; }
    void addPlayerListener(const JavaPtr<PlayerListener>&) override {}
    void removePlayerListener(const JavaPtr<PlayerListener>&) override {}
    void close() override {}
    void deallocate() override {}
    JavaPtr<java::lang::String> getContentType() override { return {}; }
    int64_t getDuration() override { return -1; }
    int64_t getMediaTime() override { return 0; }
    int32_t getState() override { return PREFETCHED; }
    void prefetch() override {}
    void realize() override {}
    void setLoopCount(int32_t) override {}
    int64_t setMediaTime(int64_t now) override { return now; }
    void start() override {}
    void stop() override {}
    int32_t getLevel() override { return level; }
    bool isMuted() override { return false; }
    int32_t setLevel(int32_t l) override { return level = l; }
    void setMute(bool) override {}
    int32_t level = 0;
};

class QuietSound : public sound::mmapi::Sound {
  public:
    PlayerRef createPlayer(int32_t) override { return PlayerRef(new QuietPlayer()); }
};

void BM_RideFrameSound(benchmark::State& state) {
    vx::test::TableStore store;
    std::vector<int32_t> cells;
    for (int32_t row = 0; row < 13; ++row) {
        const bool loops = row == 1 || row == 2 || (row >= 5 && row <= 7);
        // A fade-in long enough to run through the whole measurement.
        cells.insert(cells.end(), {0, 1000, 10, 3, 80, 0, loops ? 2 : 0});
    }
    store.putInts(466, 7, cells);
    JavaPtr<QuietSound> s = jnew<QuietSound>();
    s->initialize(466);
    s->play(1);  // music
    int64_t frames = 0;
    for (auto _ : state) {
        s->tick();
        s->stop(7);
        s->play(6);
        s->pause(5);
        s->pause(2);
        if (++frames % 1000 == 0) {
            s->stop(6);  // restart the fade now and then
            s->tick();
        }
    }
    s->shutDown();
}
BENCHMARK(BM_RideFrameSound);

void BM_MutexLockUnlock(benchmark::State& state) {
    std::mutex mutex;
    int64_t counter = 0;
    for (auto _ : state) {
        mutex.lock();
        benchmark::DoNotOptimize(++counter);
        mutex.unlock();
    }
}
BENCHMARK(BM_MutexLockUnlock);

}  // namespace
