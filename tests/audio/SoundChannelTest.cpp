// One sound channel against a recording player double: the fixed-point fades
// in numbers, the volumes sent, the end of a one-shot, pause and resume.
#include <gtest/gtest.h>

#include "SoundFixture.h"

namespace soundtest {
namespace {

// Drives a channel tick by tick and checks its fade level, fade step and the calls that reach its
// player. A test describes table rows, soundOf builds a sound with one recording player per row,
// and play, stop and tick then act on the channels. Fades run in whole numbers from 0 to 1024, and
// the volume sent is base times level shifted right by 10. Time passes only through ticks, so
// results are exact. The class gives the suite its name, which is why the channel type under test
// is called Channel here.
class SoundChannel : public SoundTable {};

TEST_F(SoundChannel, TwentyTickFadeInStepsBy51AndReachesFullAtTick21) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 20}});
    JavaPtr<Channel> ch = s->getChannel(0);
    s->play(0);
    // 1024 / 20 is 51 with the fraction dropped, so 20 steps reach only 1020; the 21st would give
    // 1071 and is capped at 1024, which ends the fade.
    EXPECT_EQ(ch->getFadeStep(), 51);
    EXPECT_EQ(ch->getFadeLevel(), 0);
    std::vector<int32_t> levels;
    for (int i = 1; i <= 21; ++i) {
        s->tick();
        levels.push_back(ch->getFadeLevel());
    }
    EXPECT_EQ(levels[0], 51);
    EXPECT_EQ(levels[19], 1020);
    EXPECT_EQ(levels[20], 1024);
    EXPECT_EQ(ch->getFadeStep(), 0);
    EXPECT_EQ(fakeOf(s, 0)->levels.back(), 100);
    // The first two calls date from the player's creation, the rest from play. Volumes are
    // recorded in a separate list and so do not appear here.
    EXPECT_EQ(fakeOf(s, 0)->calls,
              (std::vector<std::string>{"realize", "prefetch", "loop 1", "time 0", "start"}));
}

TEST_F(SoundChannel, FifteenTickFadeOutStepsByMinus68AndStopsWhereTheLevelReachesZero) {
    JavaPtr<FakeSound> s = soundOf({{.fadeOut = 15}});
    JavaPtr<Channel> ch = s->getChannel(0);
    s->play(0);
    ASSERT_EQ(ch->getFadeLevel(), 1024);
    s->stop(0);
    // 1024 / 15 is cut to 68, which leaves 4 after 15 ticks. The 16th would fall to -64, so the
    // level is held at 0 and the player is stopped.
    EXPECT_EQ(ch->getFadeStep(), -68);
    ticks(s, 15);  // 1024 - 15 x 68 = 4
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 4);
    s->tick();
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 0);
    EXPECT_EQ(fakeOf(s, 0)->calls.back(), "stop");
}

TEST_F(SoundChannel, VolumeIsBaseTimesLevelAndSentOnlyWhenItChanges) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 2, .volume = 80}});
    JavaPtr<Channel> ch = s->getChannel(0);
    JavaPtr<FakePlayer> p = fakeOf(s, 0);
    s->play(0);  // step 512, level 0: sends 0
    s->tick();   // level 512: 80 x 512 >> 10 = 40
    EXPECT_EQ(ch->getFadeLevel(), 512);
    EXPECT_EQ(p->levels, (std::vector<int32_t>{0, 40}));
    ch->setVolume(100);  // 80 again: base unchanged, nothing sent
    // Even an explicit update sends nothing, because the result is again the 40 that was sent
    // last.
    ch->updateVolume();
    EXPECT_EQ(p->levels, (std::vector<int32_t>{0, 40}));
    // The base is kept at 1 or more, yet the volume sent can still be 0 while the level is low.
    ch->setVolume(1);  // 1 x 80 / 100 = 0 becomes 1
    EXPECT_EQ(ch->getBaseVolume(), 1);
    EXPECT_EQ(p->levels.back(), 0);  // 1 x 512 >> 10
}

TEST_F(SoundChannel, FadeInColumnsZeroAndOneStartAtFullLevel) {
    for (int32_t column : {0, 1}) {
        SCOPED_TRACE(column);
        JavaPtr<FakeSound> s = soundOf({{.fadeIn = column, .volume = 50}});
        s->play(0);
        // A one-tick fade is treated like none: no tick is needed, and the single volume sent is
        // already the row's 50.
        EXPECT_EQ(s->getChannel(0)->getFadeLevel(), 1024);
        EXPECT_EQ(s->getChannel(0)->getFadeStep(), 0);
        EXPECT_EQ(fakeOf(s, 0)->levels, (std::vector<int32_t>{50}));
    }
}

TEST_F(SoundChannel, FadeOutZeroStopsAtOnceAndARunningFadeOutKeepsItsStep) {
    JavaPtr<FakeSound> s = soundOf({{}, {}});
    s->play(0);
    s->getChannel(0)->fadeOut(0);
    // No tick lies between the call and the stop.
    EXPECT_FALSE(s->getChannel(0)->isPlaying());

    s->play(1);
    JavaPtr<Channel> ch = s->getChannel(1);
    ch->fadeOut(4);
    EXPECT_EQ(ch->getFadeStep(), -256);
    // Taken up, 32 ticks would slow the step to -32, and the 0 after it would stop the channel at
    // once; a fade-out under way ignores both.
    ch->fadeOut(32);
    ch->fadeOut(0);
    EXPECT_EQ(ch->getFadeStep(), -256);
    EXPECT_TRUE(ch->isPlaying());
}

TEST_F(SoundChannel, PlayTurnsAFadeOutRoundFromItsLevel) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 1}, {.fadeIn = 8}});
    for (int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        JavaPtr<Channel> ch = s->getChannel(id);
        JavaPtr<FakePlayer> p = fakeOf(s, id);
        ch->doPlay();
        // Eight ticks cover the longer fade-in of the two rows, 8 x 128 = 1024, so both fade-outs
        // begin at full level.
        ticks(s, 8);
        ch->fadeOut(4);
        s->tick();
        ASSERT_EQ(ch->getFadeLevel(), 768);
        s->play(id);
        // Column 1 <= 1 jumps to full and sends it; 8 ticks turns round at +128.
        EXPECT_EQ(ch->getFadeLevel(), id == 0 ? 1024 : 768);
        EXPECT_EQ(ch->getFadeStep(), id == 0 ? 0 : 128);
        EXPECT_EQ(p->levels.back(), id == 0 ? 100 : 75);
        // Turning round changes only the fade: the player was never stopped, so it must not be
        // started a second time.
        EXPECT_EQ(std::count(p->calls.begin(), p->calls.end(), "start"), 1);
    }
}

TEST_F(SoundChannel, EndOfMediaLeavesSilenceAndTheNextPlayFadesInFromIt) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 4}, {.flags = Channel::FLAG_LOOP}});
    JavaPtr<Channel> ch = s->getChannel(0);
    JavaPtr<FakePlayer> p = fakeOf(s, 0);
    EXPECT_TRUE(p->hasListener());
    EXPECT_FALSE(fakeOf(s, 1)->hasListener());  // a loop has no end
    s->play(0);
    ticks(s, 5);
    ASSERT_EQ(ch->getFadeLevel(), 1024);
    p->endOfMedia();
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 0);
    // A finished channel rests at level 0 with a negative step, and play must replace that step or
    // the next tick would end the new pass.
    EXPECT_EQ(ch->getFadeStep(), -1);
    s->play(0);
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 0);
    EXPECT_EQ(ch->getFadeStep(), 256);
    // The player last received 100, so the 0 has to be sent or the new pass would open at full
    // volume.
    EXPECT_EQ(p->levels.back(), 0);
    EXPECT_EQ(p->calls.back(), "start");

    s->play(1);
    // Index 2 is the first call after realize and prefetch; a loop count of -1 repeats without end
    // in MMAPI.
    EXPECT_EQ(fakeOf(s, 1)->calls[2], "loop -1");
}

TEST_F(SoundChannel, AnEndThatARestartOvertookLeavesTheNewPassPlaying) {
    JavaPtr<FakeSound> s = soundOf({{}});
    JavaPtr<Channel> ch = s->getChannel(0);
    s->play(0);
    s->forcePlay(0);
    // Unlike endOfMedia, this leaves the double in its started state, as after a restart.
    fakeOf(s, 0)->lateEndOfMedia();
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 1024);
    EXPECT_EQ(ch->getFadeStep(), 0);
}

TEST_F(SoundChannel, FadesLongerThanOneThousandAndTwentyFourTicksStillEnd) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 2000, .fadeOut = 2000}});
    JavaPtr<Channel> ch = s->getChannel(0);
    s->play(0);
    // 1024 / 2000 is 0 in whole numbers, and a step of 0 would never finish, so the step is at
    // least 1 and the longest fade takes 1024 ticks.
    EXPECT_EQ(ch->getFadeStep(), 1);
    ticks(s, 1024);
    EXPECT_EQ(ch->getFadeLevel(), 1024);
    s->stop(0);
    EXPECT_EQ(ch->getFadeStep(), -1);
    ticks(s, 1024);
    EXPECT_FALSE(ch->isPlaying());
}

TEST_F(SoundChannel, ResumeAfterAPauseFadesInAgainAndSendsTheVolume) {
    JavaPtr<FakeSound> s = soundOf({{.fadeIn = 4, .fadeOut = 4}, {.fadeIn = 1}});
    JavaPtr<Channel> ch = s->getChannel(0);
    JavaPtr<FakePlayer> p = fakeOf(s, 0);
    s->play(0);
    ticks(s, 5);
    s->pause();
    EXPECT_TRUE(ch->isPaused());
    // A paused channel still counts as playing; the two flags are independent.
    EXPECT_TRUE(ch->isPlaying());
    // The service pass reports the paused one-shot as ended.
    p->endOfMedia();
    s->play(0);
    EXPECT_FALSE(ch->isPaused());
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeStep(), 256);
    s->tick();  // fades in, does not stop: no blip
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(ch->getFadeLevel(), 256);
    EXPECT_EQ(p->levels.back(), 25);

    // Paused while fading out: resuming turns round to full and sends it.
    JavaPtr<Channel> c1 = s->getChannel(1);
    s->play(1);
    c1->fadeOut(4);
    s->tick();
    s->pause(1);
    s->play(1);
    EXPECT_EQ(c1->getFadeLevel(), 1024);
    EXPECT_EQ(fakeOf(s, 1)->levels.back(), 100);
    // Had the old step of -256 survived the resume, these four ticks would bring 1024 down to 0
    // and stop the channel.
    ticks(s, 4);
    EXPECT_TRUE(c1->isPlaying());
}

TEST_F(SoundChannel, FailingPlayerCallsLeaveTheFlagsAsTheyWere) {
    JavaPtr<FakeSound> s = soundOf({{}});
    JavaPtr<FakePlayer> p = fakeOf(s, 0);
    p->failStart = true;
    s->play(0);
    // play swallows the exception from start, and the channel stays free for another attempt.
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    p->failStart = false;
    s->play(0);
    EXPECT_TRUE(s->getChannel(0)->isPlaying());
}

}  // namespace
}  // namespace soundtest
