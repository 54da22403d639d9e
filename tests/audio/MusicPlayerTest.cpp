// The application music player on the loopback device: it streams the queue
// through its own source, pauses to silence, skips both ways, wraps with
// repeat all, keeps and sets its time, and skips what does not decode.
#include <gtest/gtest.h>

#include <fstream>

#include "AudioFixture.h"
#include "MusicFolder.h"
#include "platform/MusicLibrary.h"
#include "platform/MusicPlayer.h"

namespace {

using platform::MusicLibrary;
using platform::MusicPlayer;

constexpr int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

class MusicPlayerLoopback : public audiotest::LoopbackAudio {
  protected:
    void TearDown() override {
        // The player is a member and outlives this method, so it must give up its output while the
        // loopback device still exists; the base class takes that down next.
        player.releaseOutput();
        LoopbackAudio::TearDown();
    }

    // Songs "a.wav" at 440 Hz and "b.wav" at 660 Hz (8 kHz mono, resampled).
    std::vector<MusicLibrary::Item> twoSongs(double seconds) {
        EXPECT_TRUE(folder.addSong("a.wav", WAV16, seconds, 440));
        EXPECT_TRUE(folder.addSong("b.wav", WAV16, seconds, 660));
        // The items come sorted by path, so index 0 is the 440 Hz song and index 1 the 660 Hz one.
        return MusicLibrary(folder.music()).items();
    }
    // The mix of `seconds`, in 10 ms steps with the played buffers handed back.
    std::vector<float> play(double seconds) {
        // The condition is never true, so the call runs for the whole time asked.
        return playUntil([] { return false; }, seconds);
    }
    // Which of the two tones dominates the mix (0 silence, 440 or 660).
    int toneOf(const std::vector<float>& mix, double from, double to) {
        // Silence has to be ruled out first: the comparison below names one of the tones even when
        // both energies are close to nothing.
        if (rms(mix, from, to) < 0.01) {
            return 0;
        }
        return energyAt(mix, from, to, 440) > energyAt(mix, from, to, 660) ? 440 : 660;
    }
    std::string nowPlaying() {
        auto item = player.nowPlayingItem();
        return item ? item->relativePath : "none";
    }

    vxtest::MusicFolder folder;
    MusicPlayer player;
};

TEST_F(MusicPlayerLoopback, PlaysPausesToSilenceAndSkipsBothWays) {
    player.setQueue(twoSongs(2.0));
    EXPECT_EQ(nowPlaying(), "a.wav");
    EXPECT_EQ(player.playbackState(), MusicPlayer::STOPPED);
    player.play();
    EXPECT_EQ(player.playbackState(), MusicPlayer::PLAYING);
    // The first 50 ms are left out of the measurement, so the start of playback does not blur
    // which tone is heard.
    EXPECT_EQ(toneOf(play(0.3), 0.05, 0.3), 440);

    player.pause();
    EXPECT_EQ(player.playbackState(), MusicPlayer::PAUSED);
    // Only the sound from 30 ms after the pause on has to be silent.
    EXPECT_LT(rms(play(0.2), 0.03, 0.2), 1e-4);
    player.play();
    EXPECT_EQ(toneOf(play(0.2), 0.05, 0.2), 440);

    struct Step {
        // The steps build on each other: each skip starts from the song the step before left, so
        // rows cannot be reordered or dropped alone.
        void (MusicPlayer::*skip)();
        const char* nowPlaying;
        int tone;
    } const steps[] = {
        {&MusicPlayer::skipToNextItem, "b.wav", 660},
        {&MusicPlayer::skipToNextItem, "none", 0},  // past the end: nothing heard
        {&MusicPlayer::skipToBeginning, "a.wav", 440},
        {&MusicPlayer::skipToNextItem, "b.wav", 660},
        {&MusicPlayer::skipToPreviousItem, "a.wav", 440},
        {&MusicPlayer::skipToPreviousItem, "none", 0},  // before the start
        {&MusicPlayer::skipToBeginning, "a.wav", 440},
    };
    for (const Step& step : steps) {
        (player.*step.skip)();
        SCOPED_TRACE(step.nowPlaying);
        EXPECT_EQ(nowPlaying(), step.nowPlaying);
        EXPECT_EQ(toneOf(play(0.2), 0.05, 0.2), step.tone);
        // Running off either end leaves the state at PLAYING, which is why skipToBeginning is
        // heard again without another play().
        EXPECT_EQ(player.playbackState(), MusicPlayer::PLAYING);
    }
    player.stop();
    EXPECT_EQ(player.playbackState(), MusicPlayer::STOPPED);
    EXPECT_LT(rms(play(0.1), 0.03, 0.1), 1e-4);
}

TEST_F(MusicPlayerLoopback, WrapsAtTheEndWithRepeatAllAndStopsWithout) {
    // With songs of 0.3 s, a.wav fills 0 to 0.3, b.wav 0.3 to 0.6, and with repeat all a.wav comes
    // again from 0.6 to 0.9. The windows below stay clear of these borders.
    std::vector<MusicLibrary::Item> songs = twoSongs(0.3);
    for (int mode : {MusicPlayer::REPEAT_ALL, MusicPlayer::REPEAT_NONE}) {
        SCOPED_TRACE(mode);
        player.setRepeatMode(mode);
        // In the second round the player is still playing from the first; the new queue and play()
        // have to start at a.wav again.
        player.setQueue(songs);
        player.play();
        std::vector<float> mix = play(1.0);
        EXPECT_EQ(toneOf(mix, 0.05, 0.25), 440);
        EXPECT_EQ(toneOf(mix, 0.4, 0.55), 660);
        if (mode == MusicPlayer::REPEAT_ALL) {
            EXPECT_EQ(toneOf(mix, 0.7, 0.85), 440);
            EXPECT_EQ(player.playbackState(), MusicPlayer::PLAYING);
        } else {
            EXPECT_EQ(toneOf(mix, 0.75, 1.0), 0);
            EXPECT_EQ(player.playbackState(), MusicPlayer::STOPPED);
            EXPECT_EQ(nowPlaying(), "none");
        }
    }
}

TEST_F(MusicPlayerLoopback, KeepsAndSetsItsTime) {
    player.setQueue(twoSongs(3.0));
    player.setCurrentPlaybackTime(1.5);
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 1.5);
    player.play();
    play(0.5);
    // 1.5 set plus 0.5 played makes 2.0. The tolerance is well below the 0.5 s played, so a clock
    // that stood still would fail.
    EXPECT_NEAR(player.currentPlaybackTime(), 2.0, 0.15);
    player.pause();
    double paused = player.currentPlaybackTime();
    play(0.3);
    // Exact equality is meant: 0.3 s pass on the device and the paused time must not move at all.
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), paused);
    player.stop();
    EXPECT_DOUBLE_EQ(player.currentPlaybackTime(), 0.0);
    // Stopping rewinds to 0 but keeps the current song, unlike running past the end, which leaves
    // none.
    EXPECT_EQ(nowPlaying(), "a.wav");
}

TEST_F(MusicPlayerLoopback, SkipsWhatDoesNotDecodeAndStopsWhenNothingDoes) {
    std::vector<MusicLibrary::Item> songs = twoSongs(0.5);
    // A WAVE header the library accepts, with nothing libsndfile can play.
    const char header[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    // The length is given because the header holds zero bytes, at which a plain string write would
    // stop. The RIFF size 0x10 is 16, the bytes from "WAVE" on; minus 1 drops the terminator.
    std::ofstream(folder.music() + "/broken.wav").write(header, sizeof header - 1);
    MusicLibrary::Item broken;
    ASSERT_TRUE(MusicLibrary::readItem(folder.music() + "/broken.wav", "broken.wav", broken));

    player.setRepeatMode(MusicPlayer::REPEAT_ALL);
    player.setQueue({broken, songs[1]});
    player.play();
    // Hearing 660 Hz shows that the broken first song was passed over without a second play().
    EXPECT_EQ(toneOf(play(0.3), 0.05, 0.3), 660);
    EXPECT_EQ(nowPlaying(), "b.wav");

    player.setQueue({broken, broken});
    player.play();
    // Checked straight after play(): with repeat all, a queue in which nothing decodes could go
    // round for ever, so the player has to give up within the call.
    EXPECT_EQ(player.playbackState(), MusicPlayer::STOPPED);
    EXPECT_EQ(nowPlaying(), "none");
    EXPECT_LT(rms(play(0.1), 0, 0.1), 1e-4);
}

}  // namespace
