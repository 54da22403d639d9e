// What the loopback device renders of the players: gains, tones, lengths,
// pauses, clips parsed in several packets calls, the PCM mode and the way
// back from an interruption.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "javax/microedition/media/MediaException.h"

namespace audiotest {
namespace {

// Plays generated clips through real players, renders the device's output into a buffer and
// measures that buffer instead of listening. A test builds a clip with tone, starts a player on
// it, calls render for some seconds of interleaved stereo floats, and checks loudness with rms,
// pitch with energyAt or extent with soundingSpan. Playback is observed only in the rendered
// spans, so the order of start, stop, render and tick calls is the timeline. Players share one
// mix, which is why a player is closed before another is measured.
constexpr double BLOCK_S = 0.01;
// A tone of a quarter of full scale renders far above this; silence below.
constexpr double SOUND_RMS = 0.05;
// soundingSpan counts a block as sound from this lower limit on, so a faint tail lengthens the
// span although it would fail a SOUND_RMS check.
constexpr double SILENCE_RMS = 1e-4;

JavaPtr<java::lang::String> named(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

std::vector<uint8_t> tone(int format, double seconds, int channels = 2) {
    vxtest::ToneShape tone;
    tone.format = format;
    tone.seconds = seconds;
    tone.channels = channels;
    return vxtest::toneClip(tone);
}

void setLevel(const JavaPtr<Player>& p, int level) {
    JavaPtr<javax::microedition::media::control::VolumeControl> volume =
        p->getControl(named("VolumeControl"));
    volume->setLevel(level);
}

// First and last 10 ms block whose RMS says "sound", or -1.
std::pair<double, double> soundingSpan(const std::vector<float>& mix, double rate) {
    // Both stay -1 when no block sounds; otherwise they hold the start times of blocks, not their
    // ends, so 0.3 s of sound gives a last of 0.29.
    double first = -1, last = -1;
    double total = double(mix.size()) / 2 / rate;
    // The tolerance keeps the final full block when the repeated additions of 0.01 drift slightly
    // above the total. A shorter remainder at the end is not examined.
    for (double t = 0; t + BLOCK_S <= total + 1e-9; t += BLOCK_S) {
        double r = 0;
        // Frames are counted first and doubled afterwards, so a block starts on a left sample. At
        // a rate of 44100 a block is 441 frames, or 882 floats.
        size_t a = size_t(t * rate) * 2, b = std::min(mix.size(), size_t((t + BLOCK_S) * rate) * 2);
        for (size_t i = a; i < b; ++i) {
            r += double(mix[i]) * mix[i];
        }
        r = std::sqrt(r / double(b - a));
        if (r > SILENCE_RMS) {
            // The first time is kept once set while the last one moves on, so a silent gap inside
            // the span goes unnoticed.
            first = first < 0 ? t : first;
            last = t;
        }
    }
    return {first, last};
}

TEST_F(LoopbackAudio, HalfTheVolumeIsHalfTheRms) {
    std::vector<uint8_t> clip = tone(vxtest::CLIP_WAV16, 0.5);
    double measured[2];
    const int levels[2] = {100, 50};
    for (int i = 0; i < 2; ++i) {
        JavaPtr<Player> p = playerOf(clip);
        // MMAPI hands out controls only from a realized player, and prefetch realizes it on the
        // way.
        p->prefetch();
        setLevel(p, levels[i]);
        p->start();
        measured[i] = rms(render(0.3), RAMP_S, 0.3);
        // Only 0.3 s of the 0.5 s clip has been rendered; left open, the rest would sound in the
        // next measurement.
        p->close();
    }
    EXPECT_GT(measured[0], SOUND_RMS);
    EXPECT_NEAR(measured[1] / measured[0], 0.5, 0.01);
}

TEST_F(LoopbackAudio, OggAndMp3PlayTheirTone) {
    for (int format : {vxtest::CLIP_OGG, vxtest::CLIP_MP3}) {
        SCOPED_TRACE(format == vxtest::CLIP_OGG ? "Ogg" : "MP3");
        JavaPtr<Player> p = playerOf(tone(format, 0.5));
        p->start();
        std::vector<float> mix = render(0.4);
        double at440 = energyAt(mix, 0.1, 0.4, 440);
        double at1000 = energyAt(mix, 0.1, 0.4, 1000);
        // Comparing two frequencies of the same mix makes the check independent of the volume, and
        // noise from a bad decode would fail it.
        EXPECT_GT(at440, 1000 * at1000);
        p->close();
    }
}

TEST_F(LoopbackAudio, EveryClipRendersItsLengthThenSilence) {
    struct Case {
        const char* name;
        int format;
        double slackS;  // MP3 frames pad the end
    };
    const Case cases[] = {{"WAV", vxtest::CLIP_WAV16, 0.01},
                          {"AIFF", vxtest::CLIP_AIFF16, 0.01},
                          {"Ogg", vxtest::CLIP_OGG, 0.01},
                          {"MP3", vxtest::CLIP_MP3, 0.06}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JavaPtr<Player> p = playerOf(tone(c.format, 0.3));
        p->start();
        std::vector<float> mix = render(0.6);
        auto [first, last] = soundingSpan(mix, RATE);
        EXPECT_EQ(first, 0.0);
        // The last 10 ms block of a 0.3 s clip starts at 0.29. The slack in the next check allows
        // later blocks, up to 0.35 for MP3.
        EXPECT_GE(last, 0.29 - 1e-9);
        EXPECT_LE(last, 0.29 + c.slackS + 1e-9);
        EXPECT_GT(rms(mix, RAMP_S, 0.28), SOUND_RMS);
        p->close();
    }
}

TEST_F(LoopbackAudio, APausedPlayerRendersSilence) {
    JavaPtr<Player> p = playerOf(tone(vxtest::CLIP_WAV16, 1.0));
    p->start();
    EXPECT_GT(rms(render(0.1), RAMP_S, 0.1), SOUND_RMS);
    p->stop();
    // The window opens 5 ms after the stop, so a short tail right at the pause is tolerated.
    EXPECT_LT(rms(render(0.1), 0.005, 0.1), SILENCE_RMS);
    p->start();  // resumes
    EXPECT_GT(rms(render(0.1), RAMP_S, 0.1), SOUND_RMS);
}

TEST_F(LoopbackAudio, AClipInThreePacketsCallsRendersWhole) {
    // 0.5 s of 16-bit stereo at 44.1 kHz is 88200 bytes; 1.0 s is three calls.
    std::vector<uint8_t> clip = tone(vxtest::CLIP_WAV16, 1.0);
    int calls = 0;
    // The lambda captures nothing and reaches the counter through the context pointer. Asserting
    // three calls first proves that the clip really takes the path under test.
    platform::AudioClip counter(
        &calls, nullptr,
        [](void* c, uint32_t, uint32_t, const void*, const auto*) { ++*static_cast<int*>(c); });
    ASSERT_EQ(counter.parseBytes(clip.data(), clip.size()), 0);
    ASSERT_EQ(calls, 3);
    JavaPtr<Player> p = playerOf(clip);
    p->start();
    auto [first, last] = soundingSpan(render(1.3), RATE);
    EXPECT_EQ(first, 0.0);
    // Accepts a last block one step early or late, 0.98 to 1.00; rendering 1.3 s leaves room for
    // an overrun to show.
    EXPECT_NEAR(last, 0.99, 0.011);
}

TEST_F(LoopbackAudio, ThePcmModeRendersLikeTheQueueMode) {
    std::vector<uint8_t> clip = tone(vxtest::CLIP_WAV16, 0.3);
    JavaPtr<Player> queued = playerOf(clip);
    queued->start();
    std::vector<float> fromQueue = render(0.5);
    queued->close();

    player_internalPF pcm(false);
    pcm.setSoundData(clip.data(), int64_t(clip.size()));
    EXPECT_EQ(pcm.openAlFormat(), 0x1103);
    ASSERT_TRUE(pcm.playSoundData());
    EXPECT_TRUE(pcm.hasIncompletePlaybackTask());
    std::vector<float> fromSource = render(0.5);
    EXPECT_FALSE(pcm.hasIncompletePlaybackTask());
    EXPECT_NEAR(rms(fromSource, RAMP_S, 0.28) / rms(fromQueue, RAMP_S, 0.28), 1.0, 0.02);
    // Exact comparison of doubles works here because both spans come from the same sequence of
    // block times.
    EXPECT_EQ(soundingSpan(fromSource, RATE), soundingSpan(fromQueue, RATE));

    // A format OpenAL cannot take makes no source: nothing plays.
    player_internalPF ogg(false);
    std::vector<uint8_t> oggClip = tone(vxtest::CLIP_OGG, 0.1);
    ogg.setSoundData(oggClip.data(), int64_t(oggClip.size()));
    EXPECT_FALSE(ogg.playSoundData());
}

TEST_F(LoopbackAudio, AfterAnInterruptionAPlayerResumesOnlyWhenStartedThroughAFreshQueue) {
    JavaPtr<Player> p = playerOf(tone(vxtest::CLIP_WAV16, 1.0));
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    p->addPlayerListener(listener);
    p->start();
    EXPECT_GT(rms(render(0.1), RAMP_S, 0.1), SOUND_RMS);
    auto* internal = dynamic_cast<player_internalPF*>(implOf(p)->platformPlayer);
    // Taken before the interruption, so that a larger serial after the restart shows that the old
    // queue was not reused.
    uint64_t before = internal->queueSerial();
    JavaPtr<Player> waiting = playerOf(tone(vxtest::CLIP_WAV16, 0.1));
    // Prefetched while the session is still active, so the exception expected below comes from
    // start itself.
    waiting->prefetch();

    platform::AudioSession::interrupt(true);  // no UI queue handed over: inline
    EXPECT_FALSE(platform::AudioSession::isActive());
    EXPECT_LT(rms(render(0.1), 0.005, 0.1), SILENCE_RMS);
    Manager::tick();  // busy while the interruption lasts: no end yet
    EXPECT_EQ(listener->count("endOfMedia"), 0);
    EXPECT_THROW(waiting->start(), javax::microedition::media::MediaException);

    platform::AudioSession::interrupt(false);
    EXPECT_TRUE(platform::AudioSession::isActive());
    EXPECT_LT(rms(render(0.1), 0.0, 0.1), SILENCE_RMS);  // nothing resumes by itself
    // The end held back during the interruption is delivered by this tick, once, and leaves the
    // player startable again.
    Manager::tick();
    EXPECT_EQ(p->getState(), Player::PREFETCHED);
    EXPECT_EQ(listener->count("endOfMedia"), 1);

    p->start();
    EXPECT_GT(internal->queueSerial(), before);
    EXPECT_GT(rms(render(0.1), RAMP_S, 0.1), SOUND_RMS);
}

}  // namespace
}  // namespace audiotest
