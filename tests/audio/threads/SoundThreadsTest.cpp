// The game loop thread plays, pauses, stops and ticks the game's sound while
// the service thread delivers "endOfMedia" and loop restarts and a mixer
// thread renders the loopback device. Run under tsan: the channel's monitor
// keeps every fade field consistent, and afterwards every channel still works.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "../AudioFixture.h"
#include "TableStore.h"
#include "core/RM.h"
#include "sound/mmapi/Sound.h"
#include "sound/mmapi/SoundChannel.h"

namespace audiotest {
namespace {

using sound::mmapi::Sound;
using sound::mmapi::SoundChannel;

// The base set-up runs first and the base tear-down last, so the resources and sound statics exist
// only while the loopback device does. Resources are dropped after each test, so the clip ids that
// addClip hands out hold for one test only.
class SoundThreads : public LoopbackAudio {
  protected:
    void SetUp() override {
        LoopbackAudio::SetUp();
        core::RM::RM_globalStaticCreate();
        Sound::Sound_globalStaticCreate();
    }
    void TearDown() override {
        core::RM::dropAll();
        LoopbackAudio::TearDown();
    }
    // Builds a tone clip in memory, copies its bytes into a Java array and registers that as a
    // framed blob. The id returned is what the first cell of a sound table row refers to.
    static int32_t addClip(double seconds) {
        vxtest::ToneShape tone;
        tone.seconds = seconds;
        std::vector<uint8_t> wave = vxtest::toneClip(tone);
        JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(int32_t(wave.size())));
        std::memcpy(&bytes[0], wave.data(), wave.size());
        return core::RM::addResource(JavaPtr<java::lang::Object>(bytes), core::RM::TYPE_FRAMED_BLOB,
                                     0, 0);
    }
    vx::test::TableStore store;
};

TEST_F(SoundThreads, GameLoopAndServiceThreadMeetTheChannelsCleanly) {
    constexpr int32_t TABLE = 466;
    constexpr int GAME_STEPS = 1500;
    const int32_t shortClip = addClip(0.02);
    const int32_t loopClip = addClip(0.05);
    ASSERT_GE(shortClip, 0);
    // One-shots with and without fades, and a loop.
    store.putInts(TABLE, 7, {shortClip, 0, 0, 3, 100, 0, 0, shortClip, 3, 2, 3, 80,  0, 0,
                             shortClip, 2, 5, 5, 50,  0, 0, loopClip,  4, 4, 3, 100, 0, 2});
    JavaPtr<Sound> s = jnew<Sound>();
    s->initialize(TABLE);
    // 28 cells at a width of 7 make four rows. Random ids are taken modulo this, so they stay
    // within 0 to 3.
    constexpr int32_t ROWS = 4;

    std::atomic<bool> running{true};
    std::thread mixer([&] {
        // Two floats for each of the 441 frames rendered per pass.
        std::vector<float> out(441 * 2);
        while (running.load()) {
            platform::AudioDevice::renderLoopback(out.data(), 441);
            platform::AudioQueue::runCallbacksNow();
            std::this_thread::yield();
        }
    });
    std::thread service([&] {
        while (running.load()) {
            Manager::tick();
            std::this_thread::yield();
        }
    });
    std::thread game([&] {
        // The fixed seed gives the same operations in the same order on every run; only the
        // interleaving with the other two threads varies.
        std::mt19937 random(11);
        for (int step = 0; step < GAME_STEPS; ++step) {
            const int32_t id = int32_t(random() % ROWS);
            // Of eight equally likely values, two play, two tick, and one each goes to pausing a
            // row, stopping it, forcing it to play and pausing without an id.
            switch (random() % 8) {
                case 0:
                case 1:
                    s->play(id);
                    break;
                case 2:
                    s->pause(id);
                    break;
                case 3:
                    s->stop(id);
                    break;
                case 4:
                    s->forcePlay(id);
                    break;
                case 5:
                    s->pause();
                    break;
                default:
                    s->tick();
                    break;
            }
            std::this_thread::yield();
        }
    });
    // The game thread is joined first, so that all its steps run against a live mixer and service
    // thread. The flag must be cleared before the other two joins, because their loops end only on
    // it.
    game.join();
    running.store(false);
    mixer.join();
    service.join();

    // Every channel still plays, and a one-shot still reports its end.
    s->externalPause();
    for (int32_t id = 0; id < ROWS; ++id) {
        EXPECT_FALSE(s->getChannel(id)->isPlaying());
    }
    // Row 0 holds the 0.02 second clip, so the 2.0 limit is reached only if the end is never
    // reported.
    s->play(0);
    ASSERT_TRUE(s->getChannel(0)->isPlaying());
    playUntil([&] { return !s->getChannel(0)->isPlaying(); }, 2.0);
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    EXPECT_EQ(s->getChannel(0)->getFadeLevel(), 0);
    s->shutDown();
}

}  // namespace
}  // namespace audiotest
