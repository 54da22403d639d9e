// Our sound content through the game's own path: table 466 and its clips
// from the built bundle, each row's player rendered on the loopback device
// (silence for row 0, sound of the clip's length for the one-shots, sound
// past the clip's end for the loops).
#include <gtest/gtest.h>

#include <sndfile.h>

#include "AudioFixture.h"
#include "BundleFolder.h"
#include "MathStatics.h"
#include "core/RM.h"
#include "java/lang/Class.h"
#include "sound/mmapi/Sound.h"
#include "sound/mmapi/SoundChannel.h"

namespace audiotest {
namespace {

using sound::mmapi::Sound;
using sound::mmapi::SoundChannel;

constexpr int32_t SOUND_TABLE = 466;
constexpr double TICK_S = 0.048;

// Seconds of the clip of a sound row, as libsndfile reads its bytes.
double clipSeconds(int32_t clipId) {
    JavaPtr<JArray<signed char>> bytes = core::RM::getBytes(clipId);
    if (bytes == nullptr) {
        return -1;
    }
    std::vector<uint8_t> copy(size_t(bytes->length));
    std::memcpy(copy.data(), &bytes[0], copy.size());
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vaultrix-clip-" + std::to_string(clipId)))
            .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::filesystem::remove(path);
    if (f == nullptr) {
        return -1;
    }
    sf_close(f);
    return double(info.frames) / info.samplerate;
}

class SoundContent : public LoopbackAudio {
  protected:
    void SetUp() override {
        LoopbackAudio::SetUp();
        vx::test::setUpMathStatics();
        core::RM::RM_globalStaticCreate();
        Sound::Sound_globalStaticCreate();
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(core::RM::loadFailed());
    }
    void TearDown() override {
        core::RM::dropAll();
        LoopbackAudio::TearDown();
    }

    // Game ticks of 48 ms of mix (buffers handed back and the manager
    // ticked after each) until the channel stops or seconds pass.
    static std::vector<float> ride(const JavaPtr<Sound>& s, const JavaPtr<SoundChannel>& ch,
                                   double seconds) {
        std::vector<float> all;
        for (double t = 0; t < seconds && ch->isPlaying(); t += TICK_S) {
            s->tick();
            std::vector<float> step = render(TICK_S);
            all.insert(all.end(), step.begin(), step.end());
            platform::AudioQueue::runCallbacksNow();
            Manager::tick();
        }
        return all;
    }
};

TEST_F(SoundContent, EveryRowPlaysItsClipAndTheLoopsLoop) {
    ASSERT_EQ(core::RM::getWidth(SOUND_TABLE), 7);
    const int32_t rows = core::RM::getHeight(SOUND_TABLE);
    ASSERT_EQ(rows, 13);
    JavaPtr<Sound> s = jnew<Sound>();
    s->initialize(SOUND_TABLE);
    for (int32_t id = 0; id < rows; ++id) {
        SCOPED_TRACE(id);
        JavaPtr<SoundChannel> ch = s->getChannel(id);
        ASSERT_NE(ch->getPlayer(), nullptr);
        const double length = clipSeconds(core::RM::getValue(SOUND_TABLE, id, 0));
        ASSERT_GT(length, 0.05);
        const bool loops = (core::RM::getValue(SOUND_TABLE, id, 6) & SoundChannel::FLAG_LOOP) != 0;
        s->play(id);
        ASSERT_TRUE(ch->isPlaying());
        std::vector<float> mix = ride(s, ch, loops ? 1.5 * length : length + 1.0);
        const double played = double(mix.size()) / 2 / RATE;
        if (id == 0) {
            EXPECT_LT(rms(mix, 0, played), 1e-4);
        } else {
            EXPECT_GT(rms(mix, RAMP_S + 0.5, std::min(played, length) - 0.05) +
                          rms(mix, RAMP_S, std::min(played, length)),
                      0.01);
        }
        if (loops) {
            EXPECT_TRUE(ch->isPlaying());
            EXPECT_GT(rms(mix, length + 0.05, played), 0.01) << "silent after the first pass";
            s->externalPause();
        } else {
            EXPECT_FALSE(ch->isPlaying());
            EXPECT_NEAR(played, length, 0.15);
        }
    }
    s->shutDown();
}

}  // namespace
}  // namespace audiotest
