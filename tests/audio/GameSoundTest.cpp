// The game's sound object over player doubles: solo, master mute, per-sound
// mute, stops, ids outside the table, shut-down and a second table.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "SoundFixture.h"
#include "core/RM.h"
#include "javax/microedition/media/Manager.h"

namespace soundtest {
namespace {

// Adds nothing to SoundTable; it gives these tests a suite name of their own.
class GameSound : public SoundTable {};

TEST_F(GameSound, PlayIsIgnoredUnderAnotherSoloUntilTheSoloIsStopped) {
    JavaPtr<FakeSound> s = soundOf({{}, {.fadeOut = 5}, {}});
    s->playSolo(1);
    s->play(0);
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    s->play(1);  // the solo channel itself still plays
    // Row 1 has a fadeOut of 5, yet the solo is given up within the call: no tick runs before the
    // check, and sound 0 may play again.
    s->stop(1);
    EXPECT_FALSE(s->hasSolo());
    s->play(0);
    EXPECT_TRUE(s->getChannel(0)->isPlaying());
}

TEST_F(GameSound, PlaySoloStartsItAndFadesEveryOtherOverFifteenTicks) {
    JavaPtr<FakeSound> s = soundOf({{}, {}, {}});
    s->play(0);
    s->play(2);
    s->playSolo(1);
    EXPECT_TRUE(s->getChannel(1)->isPlaying());
    EXPECT_EQ(s->getChannel(1)->getFadeStep(), 0);
    for (int32_t id : {0, 2}) {
        // Fifteen steps of -68 add up to -1020, as do the ten steps of -102 that master mute uses:
        // the same range, covered at different speeds.
        EXPECT_EQ(s->getChannel(id)->getFadeStep(), -68);
    }
    // One tick more than the fifteen of the fade, so that the stop at its end has happened too.
    ticks(s, 16);
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    EXPECT_FALSE(s->getChannel(2)->isPlaying());
    EXPECT_TRUE(s->getChannel(1)->isPlaying());
    // The solo channel ending by itself clears solo at the next tick.
    fakeOf(s, 1)->endOfMedia();
    s->tick();
    EXPECT_FALSE(s->hasSolo());
}

TEST_F(GameSound, MasterMuteFadesOutOverTenTicksAndBlocksPlayButNotForcePlay) {
    JavaPtr<FakeSound> s = soundOf({{}, {}});
    s->play(0);
    s->setMute(true);
    EXPECT_EQ(s->getChannel(0)->getFadeStep(), -102);
    // Ten ticks of fade and one more for the stop.
    ticks(s, 11);
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    s->play(1);
    EXPECT_FALSE(s->getChannel(1)->isPlaying());
    s->forcePlay(1);
    EXPECT_TRUE(s->getChannel(1)->isPlaying());
}

TEST_F(GameSound, MuteOfOneSoundLeavesVolumeOne) {
    JavaPtr<FakeSound> s = soundOf({{}});
    s->play(0);
    s->mute(0, true);
    // The level drops to 1, not 0, and the player runs on, so unmuting brings the sound back where
    // it has got to, at its full level of 100.
    EXPECT_EQ(fakeOf(s, 0)->levels.back(), 1);
    EXPECT_TRUE(s->getChannel(0)->isPlaying());
    s->mute(0, false);
    EXPECT_EQ(fakeOf(s, 0)->levels.back(), 100);
}

TEST_F(GameSound, StopByIdWithoutFadeOutColumnStopsAtOnce) {
    JavaPtr<FakeSound> s = soundOf({{.fadeOut = 0}});
    s->play(0);
    // No tick runs before the check, so the stop can't have come from a fade.
    s->stop(0);
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
}

TEST_F(GameSound, ExternalPauseStopsEverythingAtOnceAndClearsSolo) {
    JavaPtr<FakeSound> s = soundOf({{}, {}});
    s->play(0);
    s->playSolo(1);
    // The solo has just set channel 0 fading. The pause must cut that fade short, since no tick
    // follows to finish it.
    s->externalPause();
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    EXPECT_FALSE(s->getChannel(1)->isPlaying());
    EXPECT_FALSE(s->hasSolo());
}

TEST_F(GameSound, CallsBeforeInitializeAfterShutDownOrOutsideTheTableAreIgnored) {
    putTable({{}, {}});
    JavaPtr<FakeSound> s = jnew<FakeSound>();
    // Goes through the calls that take an id and those that act on all channels. Master mute is
    // only ever switched off here, so it can't block the plays further down.
    auto everyCall = [&](int32_t id) {
        s->tick();
        s->play(id);
        s->forcePlay(id);
        s->playSolo(id);
        s->mute(id, true);
        s->stop(id);
        s->pause(id);
        s->stop();
        s->pause();
        s->externalPause();
        s->setMute(false);
    };
    everyCall(0);
    EXPECT_TRUE(s->players.empty());
    s->initialize(TABLE);
    // The table has rows 0 and 1, so 2 is the first id past its end and -1 the last one before it.
    // INT32_MAX would show up index arithmetic that overflows.
    for (int32_t id : {-1, 2, INT32_MAX}) {
        everyCall(id);
    }
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    s->play(0);
    s->playSolo(1);
    s->shutDown();
    // The channels are gone after shutDown, so the checks below go to the players that the fake
    // sound still holds.
    EXPECT_EQ(s->getChannel(0), nullptr);
    EXPECT_FALSE(s->hasSolo());
    everyCall(0);
    for (const JavaPtr<FakePlayer>& p : s->players) {
        // "close" as the last call also shows that the second everyCall(0) reached no player.
        EXPECT_EQ(p->calls.back(), "close");
        EXPECT_FALSE(p->started);
    }
}

TEST_F(GameSound, ANewTableClosesTheOldPlayersAndClearsSolo) {
    JavaPtr<FakeSound> s = soundOf({{}, {}});
    s->playSolo(0);
    s->play(1);
    putTable({{}, {}, {}}, 467);
    s->initialize(467);
    // The list keeps growing across tables: two players from the first and three from the second,
    // so indexes 0 and 1 are the old ones.
    ASSERT_EQ(s->players.size(), 5u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(s->players[i]->started);
        EXPECT_EQ(s->players[i]->calls.back(), "close");
    }
    // Sound 0 was the solo. Had it outlived the new table, this play would be ignored.
    s->play(2);
    EXPECT_TRUE(s->getChannel(2)->isPlaying());
}

TEST_F(GameSound, ARowWithoutAPlayerSkipsEveryPlayerCall) {
    putTable({{}, {.flags = Channel::FLAG_LOOP}});
    JavaPtr<FakeSound> s = jnew<FakeSound>();
    // Row 0 gets a channel but no player, so each call on it has to check for null first. Row 1
    // shows that its neighbour isn't affected.
    s->noPlayerRows = {0};
    s->initialize(TABLE);
    EXPECT_EQ(s->getChannel(0)->getPlayer(), nullptr);
    s->play(0);
    s->pause(0);
    s->stop(0);
    s->tick();
    EXPECT_FALSE(s->getChannel(0)->isPlaying());
    s->play(1);
    EXPECT_TRUE(s->getChannel(1)->isPlaying());
    s->shutDown();
}

// The real player from the clip's bytes, whatever content type the format
// gives (none for 5 to 8 and outside the table).
class GameSoundPlayers : public audiotest::LoopbackAudio {
  protected:
    vx::test::TableStore store;
};

TEST_F(GameSoundPlayers, EveryFormatIndexMakesAPlayerFromTheBytes) {
    // Both sets of statics must exist before a resource is added and a Sound is made.
    core::RM::RM_globalStaticCreate();
    Sound::Sound_globalStaticCreate();
    std::vector<uint8_t> wave = vxtest::toneClip(vxtest::ToneShape{});
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(int32_t(wave.size())));
    std::memcpy(&bytes[0], wave.data(), wave.size());
    const int32_t clip =
        core::RM::addResource(JavaPtr<java::lang::Object>(bytes), core::RM::TYPE_FRAMED_BLOB, 0, 0);
    ASSERT_GE(clip, 0);
    std::vector<int32_t> cells;
    for (int32_t format : {3, 5, 6, 8, 9, 12, -1}) {
        // A row is seven cells, with the clip's id first and the format index fourth. The seven
        // formats fill rows 0 to 6.
        cells.insert(cells.end(), {clip, 0, 0, format, 100, 0, 0});
    }
    // Row 7 names the id after the only clip added. It gets a channel whose player is null, and
    // the rows before it still load.
    cells.insert(cells.end(), {clip + 1, 0, 0, 3, 100, 0, 0});  // no clip there
    store.putInts(466, 7, cells);
    JavaPtr<Sound> s = jnew<Sound>();
    s->initialize(466);
    for (int32_t row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(s->getChannel(row)->getPlayer(), nullptr);
        EXPECT_EQ(s->getChannel(row)->getPlayer()->getState(), Player::PREFETCHED);
    }
    EXPECT_EQ(s->getChannel(7)->getPlayer(), nullptr);
    // Row 1 used format 5 and still got a prefetched player, so a missing content type doesn't
    // keep a clip from loading.
    EXPECT_EQ(Sound::statics.create().sFormats[5], nullptr);
    EXPECT_TRUE(Sound::isMidi(2));
    EXPECT_FALSE(Sound::isMidi(3));
    s->play(0);
    EXPECT_TRUE(s->getChannel(0)->isPlaying());
    s->shutDown();
    // Resources are held statically and would otherwise outlast this test.
    core::RM::dropAll();
}

}  // namespace
}  // namespace soundtest
