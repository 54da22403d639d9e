// The platform player and the clip parser: formats, the session set-up,
// seeking, and a process without an audio device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioFixture.h"
#include "java/io/ByteArrayInputStream.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/media/MediaException.h"
#include "platform/AudioClip.h"

namespace audiotest {
namespace {

using platform::AudioClip;
using platform::AudioSession;

// Only format, channels and length are set; the other tone fields keep their defaults. At 44100 Hz
// the default 0.1 s gives 4410 frames, a count the sample test below relies on.
std::vector<uint8_t> clipOf(int format, int channels, double seconds = 0.1) {
    vxtest::ToneShape tone;
    tone.format = format;
    tone.channels = channels;
    tone.seconds = seconds;
    return vxtest::toneClip(tone);
}

// The player gets a pointer and a length, with no name or content type, so the format has to come
// out of the bytes themselves.
TEST_F(LoopbackAudio, FormatsAreRecognisedFromTheBytes) {
    struct Case {
        const char* name;
        int format;
        int channels;
        uint32_t formatId;
        int openAl;
    };
    // Both mono WAV rows expect the same OpenAL value although one file is 8-bit, because PCM is
    // widened to 16 bits before it is queued. The compressed clips have no such value and expect
    // -1.
    const Case cases[] = {
        {"WAV stereo", vxtest::CLIP_WAV16, 2, AudioClip::FORMAT_LINEAR_PCM, 0x1103},
        {"WAV mono", vxtest::CLIP_WAV16, 1, AudioClip::FORMAT_LINEAR_PCM, 0x1101},
        {"AIFF stereo", vxtest::CLIP_AIFF16, 2, AudioClip::FORMAT_LINEAR_PCM, 0x1103},
        {"8-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, AudioClip::FORMAT_LINEAR_PCM, 0x1101},
        {"Ogg", vxtest::CLIP_OGG, 2, AudioClip::FORMAT_VORBIS, -1},
        {"MP3", vxtest::CLIP_MP3, 2, AudioClip::FORMAT_MPEG_LAYER_3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> clip = clipOf(c.format, c.channels);
        ASSERT_FALSE(clip.empty());
        // The player is declared after the clip, so it is destroyed first and the bytes outlive
        // it.
        player_internalPF player;
        player.setSoundData(clip.data(), int64_t(clip.size()));
        EXPECT_EQ(player.format.formatId, c.formatId);
        EXPECT_EQ(player.format.channelsPerFrame, uint32_t(c.channels));
        EXPECT_EQ(player.format.sampleRate, 44100.0);
        EXPECT_EQ(player.openAlFormat(), c.openAl);
        EXPECT_TRUE(player.hasQueue());
        EXPECT_TRUE(player.playSoundData());
    }
}

TEST(AudioClipParser, PcmArrivesAsNativeSixteenBitSamplesWhateverTheFileHolds) {
    // A big-endian AIFF and an 8-bit WAV of the same tone give the same samples
    // as the 16-bit WAV, give or take the 8-bit rounding.
    struct Collected {
        std::vector<int16_t> samples;
        uint64_t byteCount = 0;
    };
    auto collect = [](const std::vector<uint8_t>& clip) {
        Collected out;
        // The callbacks capture nothing: all they collect travels through the first argument, the
        // address of out, which comes back to them as c.
        AudioClip parser(
            &out,
            [](void* c, AudioClip& clip, uint32_t id) {
                // The parser reports several properties through this one callback; the rest are
                // ignored here.
                if (id == AudioClip::BYTE_COUNT) {
                    static_cast<Collected*>(c)->byteCount = clip.byteCount();
                }
            },
            [](void* c, uint32_t bytes, uint32_t, const void* data, const auto* descriptions) {
                // PCM has to come without packet descriptions.
                EXPECT_EQ(descriptions, nullptr);
                auto& samples = static_cast<Collected*>(c)->samples;
                const auto* s = static_cast<const int16_t*>(data);
                // The size is in bytes, so half of it is the sample count. Appending keeps the
                // result right even if the data comes in several calls.
                samples.insert(samples.end(), s, s + bytes / 2);
            });
        EXPECT_EQ(parser.parseBytes(clip.data(), clip.size()), 0);
        return out;
    };
    Collected wav = collect(clipOf(vxtest::CLIP_WAV16, 2));
    Collected aiff = collect(clipOf(vxtest::CLIP_AIFF16, 2));
    Collected eight = collect(clipOf(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2));
    // 0.1 s at 44100 Hz is 4410 frames: 8820 samples in stereo, and at 4 bytes a frame 17640
    // bytes.
    ASSERT_EQ(wav.samples.size(), 4410u * 2);
    EXPECT_EQ(wav.byteCount, 4410u * 4);
    EXPECT_EQ(aiff.samples, wav.samples);
    // This must be an ASSERT: the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(eight.samples.size(), wav.samples.size());
    for (size_t i = 0; i < wav.samples.size(); ++i) {
        // One step of an 8-bit sample is 256 once widened to 16 bits, so rounding may move a
        // sample by that much.
        ASSERT_NEAR(eight.samples[i], wav.samples[i], 256) << "sample " << i;
    }
}

TEST(AudioClipParser, AnythingElseReportsNothing) {
    std::vector<uint8_t> opus = clipOf(SF_FORMAT_OGG | SF_FORMAT_OPUS, 2);
    std::vector<uint8_t> flac = clipOf(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2);
    std::vector<uint8_t> floatWave = clipOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2);
    std::vector<uint8_t> mp3 = clipOf(vxtest::CLIP_MP3, 2);
    // Three bytes are one short of the four-byte header of an MPEG frame, so even a real MP3 can't
    // be recognised from them.
    std::vector<uint8_t> cutMp3(mp3.begin(), mp3.begin() + 3);
    const std::vector<std::vector<uint8_t>> clips = {
        opus, flac, floatWave, cutMp3, {'R', 'I', 'F', 'F'}, {0xff, 0xfb, 0x90}};
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE("clip " + std::to_string(i));
        int reports = 0;
        // Both callbacks raise the same counter, so a zero shows that neither a property nor any
        // data was reported before the parser gave up.
        AudioClip parser(
            &reports, [](void* c, AudioClip&, uint32_t) { ++*static_cast<int*>(c); },
            [](void* c, uint32_t, uint32_t, const void*, const auto*) { ++*static_cast<int*>(c); });
        EXPECT_EQ(parser.parseBytes(clips[i].data(), clips[i].size()), AudioClip::UNSUPPORTED);
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(LoopbackAudio, TheSessionIsSetUpOnceWithTheBuildsCategory) {
    EXPECT_EQ(javax::microedition::media::audioSessionCategory(true), 0x616d6269u);   // 'ambi'
    EXPECT_EQ(javax::microedition::media::audioSessionCategory(false), 0x6d656469u);  // 'medi'
    std::vector<uint8_t> clip = clipOf(vxtest::CLIP_WAV16, 2);
    JavaPtr<Player> first = playerOf(clip);
    // The second player finds the session already set up, so the count below stays at 1.
    JavaPtr<Player> second = playerOf(clip);
    EXPECT_EQ(AudioSession::initializations(), 1);
    EXPECT_TRUE(AudioSession::isActive());
    // The expected category is worked out from the build's own flag, so the test holds whichever
    // way that flag is set.
    EXPECT_EQ(AudioSession::category(),
              javax::microedition::media::audioSessionCategory(
                  javax::microedition::lcdui::DisplayModes::KEEP_MP3S_PLAYING_IN_BACKGROUND));
}

TEST_F(LoopbackAudio, OnlyARewindSeeks) {
    std::vector<uint8_t> clip = clipOf(vxtest::CLIP_WAV16, 2, 1.0);
    player_internalPF player;
    player.setSoundData(clip.data(), int64_t(clip.size()));
    ASSERT_TRUE(player.playSoundData());
    // A seek to anywhere but 0 also returns 0, so the result doesn't tell whether it took effect.
    // The pending playback task does: it survives this call and is gone after the rewind.
    EXPECT_EQ(player.seekToTime(5000), 0);
    EXPECT_TRUE(player.hasIncompletePlaybackTask());
    // The position reads -1 even while a playback task is pending, so callers can't use it to
    // follow progress.
    EXPECT_EQ(player.getPlaybackPos(), -1);
    EXPECT_EQ(player.seekToTime(0), 0);
    EXPECT_FALSE(player.hasIncompletePlaybackTask());
}

TEST_F(LoopbackAudio, ARewindOfAStartedPlayerPlaysOn) {
    JavaPtr<Player> p = playerOf(clipOf(vxtest::CLIP_WAV16, 2, 1.0));
    p->start();
    // Moves the mix 0.1 s into the clip, so that the rewind has something to undo.
    render(0.1);
    EXPECT_EQ(p->setMediaTime(0), 0);
    std::vector<float> mix = render(0.2);
    // Silence would measure 0. The first 20 ms are left out because the gain is still ramping up.
    EXPECT_GT(rms(mix, RAMP_S, 0.2), 0.05);
    // The tick gives the manager its chance to take the rewound player for a finished one; it must
    // stay STARTED.
    Manager::tick();
    EXPECT_EQ(p->getState(), Player::STARTED);
}

// A stream that promises more than one read delivers.
class OverstatingStream : public java::io::ByteArrayInputStream {
  public:
    // Only the promise is raised. Reading is inherited unchanged, so a buffer sized from this
    // value ends up with 4096 bytes that no read filled.
    int32_t available() override { return ByteArrayInputStream::available() + 4096; }
};

TEST_F(LoopbackAudio, ThePlatformPlayerGetsTheBytesActuallyRead) {
    std::vector<uint8_t> clip = clipOf(vxtest::CLIP_WAV16, 2);
    JavaPtr<OverstatingStream> stream(new OverstatingStream());
    stream->VELMinvokeconstructor(vxtest::javaBytes(clip));
    JavaPtr<Player> p = Manager::createPlayer(stream, nullptr);
    auto* internal = dynamic_cast<player_internalPF*>(implOf(p)->platformPlayer);
    // The two lengths differ on purpose: the platform player gets the count that was read, while
    // the Java array keeps the promised size, 4096 bytes longer.
    EXPECT_EQ(internal->clipLength(), int64_t(clip.size()));
    EXPECT_EQ(implOf(p)->data->length, int32_t(clip.size()) + 4096);
    p->start();
    // The 50 ms rendered lie well inside the 0.1 s clip, so sound is expected up to the end of the
    // measure.
    EXPECT_GT(rms(render(0.05), RAMP_S, 0.05), 0.05);
}

TEST(AudioDeviceMissing, StartsFailAndNothingCrashes) {
    // In this style the child runs the test binary anew instead of going on from a fork, which
    // gives OpenAL its first call after the variable is set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: OpenAL reads ALSOFT_DRIVERS once, at its first call.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            player_internalPF::install();  // what the program's start-up does
            std::vector<uint8_t> clip = clipOf(vxtest::CLIP_WAV16, 2);
            JavaPtr<Player> p = Manager::createPlayer(vxtest::clipStream(clip), nullptr);
            bool failed = false;
            try {
                // No back end has the name set above, so no device opens. Creating the player
                // still works; the failure shows only here, as a MediaException.
                p->start();
            } catch (javax::microedition::media::MediaException&) {
                // The child exits with 0 only if this was reached and the player table still has
                // its 100 entries after the close and both ticks. The parent also looks for the
                // message in the child's error output.
                failed = true;
            }
            Manager::tick();
            p->close();
            Manager::tick();
            std::exit(failed && Manager::players()->length == 100 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no audio device");
}

}  // namespace
}  // namespace audiotest
