// The media player's state table, its events, loops, the manager's slot table
// and the volume control, on a loopback device.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IllegalStateException.h"
#include "javax/microedition/media/MediaException.h"
#include "javax/microedition/media/control/ToneControl.h"

namespace audiotest {
namespace {

using javax::microedition::media::Control;
using javax::microedition::media::control::VolumeControl;

JavaPtr<java::lang::String> jstr(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}

std::vector<uint8_t> shortWave(double seconds = 0.1) {
    vxtest::ToneShape tone;
    tone.seconds = seconds;
    return vxtest::toneClip(tone);
}

// Gives the table tests a new player already brought to a chosen state. The clip lasts half a
// second, so a started player is not at its end while a cell is being checked.
class PlayerStates : public LoopbackAudio {
  protected:
    // Each state is reached with a single call on a new player, relying on prefetch() and start()
    // to run the earlier steps themselves. UNREALIZED needs no call and falls to the default
    // branch.
    JavaPtr<Player> inState(int32_t state) {
        JavaPtr<Player> p = playerOf(clip_);
        switch (state) {
            case Player::CLOSED:
                p->close();
                break;
            case Player::REALIZED:
                p->realize();
                break;
            case Player::PREFETCHED:
                p->prefetch();
                break;
            case Player::STARTED:
                p->start();
                break;
            default:
                break;
        }
        return p;
    }
    std::vector<uint8_t> clip_ = shortWave(0.5);
};

// Marks a cell that must throw. It cannot be taken for a state, since those are 0, 100, 200, 300
// and 400.
constexpr int ISE = -1;

TEST_F(PlayerStates, EveryCellOfTheTable) {
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    struct Row {
        const char* operation;
        std::function<void(const JavaPtr<Player>&)> call;
        // Each entry is the state expected after the call, or ISE when the call must throw. For
        // example, "stop" has 300 in its last column: a STARTED player falls back to PREFETCHED.
        int after[5];  // from CLOSED, UNREALIZED, REALIZED, PREFETCHED, STARTED
    };
    const Row rows[] = {
        {"realize", [](auto& p) { p->realize(); }, {ISE, 200, 200, 300, 400}},
        {"prefetch", [](auto& p) { p->prefetch(); }, {ISE, 300, 300, 300, 400}},
        {"start", [](auto& p) { p->start(); }, {ISE, 400, 400, 400, 400}},
        {"stop", [](auto& p) { p->stop(); }, {ISE, 100, 200, 300, 300}},
        {"deallocate", [](auto& p) { p->deallocate(); }, {ISE, 100, 200, 200, 200}},
        {"close", [](auto& p) { p->close(); }, {0, 0, 0, 0, 0}},
        {"setLoopCount", [](auto& p) { p->setLoopCount(2); }, {ISE, 100, 200, 300, ISE}},
        {"setMediaTime", [](auto& p) { p->setMediaTime(0); }, {ISE, ISE, 200, 300, 400}},
        {"getControl",
         [](auto& p) { p->getControl(jstr("VolumeControl")); },
         {ISE, ISE, 200, 300, 400}},
        {"getControls", [](auto& p) { p->getControls(); }, {ISE, ISE, 200, 300, 400}},
        {"addPlayerListener",
         [&](auto& p) { p->addPlayerListener(listener); },
         {ISE, 100, 200, 300, ISE}},
        {"getMediaTime", [](auto& p) { p->getMediaTime(); }, {ISE, 100, 200, 300, 400}},
        {"getDuration",
         [](auto& p) { EXPECT_EQ(p->getDuration(), -1); },
         {ISE, 100, 200, 300, 400}},
        {"removePlayerListener",
         [&](auto& p) { p->removePlayerListener(listener); },
         {0, 100, 200, 300, 400}},
    };
    // Must keep the order of the columns in Row::after, because the same index s picks both the
    // starting state and the expected result.
    const int32_t states[] = {Player::CLOSED, Player::UNREALIZED, Player::REALIZED,
                              Player::PREFETCHED, Player::STARTED};
    for (const Row& row : rows) {
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE(std::string(row.operation) + " from " + std::to_string(states[s]));
            // Every cell gets its own player, since the call under test may change the state: 14
            // operations from 5 states make 70 players.
            JavaPtr<Player> p = inState(states[s]);
            ASSERT_EQ(p->getState(), states[s]);
            if (row.after[s] == ISE) {
                EXPECT_THROW(row.call(p), java::lang::IllegalStateException);
                // A refused call must leave the player where it was, not halfway into the next
                // state.
                EXPECT_EQ(p->getState(), states[s]);
            } else {
                EXPECT_NO_THROW(row.call(p));
                EXPECT_EQ(p->getState(), row.after[s]);
            }
            // Closing here keeps a started player from sounding on into the next cell. It is
            // harmless for players already closed, as the "close" row shows.
            p->close();
        }
    }
}

TEST_F(PlayerStates, ArgumentsOutsideTheirRange) {
    JavaPtr<Player> p = inState(Player::PREFETCHED);
    // PREFETCHED allows setLoopCount, so the exception comes from the value 0 and not from the
    // state.
    EXPECT_THROW(p->setLoopCount(0), java::lang::IllegalArgumentException);
    // A negative time is not refused but raised to 0, and the call returns the time really set.
    EXPECT_EQ(p->setMediaTime(-5), 0);
    EXPECT_EQ(p->getContentType()->length(), 0);
    EXPECT_THROW(Manager::createPlayer(nullptr, nullptr), java::lang::IllegalArgumentException);
}

TEST_F(PlayerStates, ControlsAreMadeOnceAndKnownByTwoNames) {
    // The name is a known one, so it is the state alone that makes the call throw.
    EXPECT_THROW(inState(Player::UNREALIZED)->getControl(jstr("VolumeControl")),
                 java::lang::IllegalStateException);
    JavaPtr<Player> p = inState(Player::REALIZED);
    JavaPtr<Control> volume = p->getControl(jstr("VolumeControl"));
    ASSERT_NE(volume, nullptr);
    // Compares the pointers: the short and the full name must lead to the same object, not to two
    // controls of equal behaviour.
    EXPECT_EQ(p->getControl(jstr("javax.microedition.media.control.VolumeControl")), volume);
    EXPECT_NE(JavaPtr<VolumeControl>(volume), nullptr);
    JavaPtr<Control> tone = p->getControl(jstr("ToneControl"));
    EXPECT_NE(JavaPtr<javax::microedition::media::control::ToneControl>(tone), nullptr);
    EXPECT_EQ(p->getControl(jstr("javax.microedition.media.control.ToneControl")), tone);
    // An unknown control is answered with null, not with an exception.
    EXPECT_EQ(p->getControl(jstr("RateControl")), nullptr);
    // The list stays null even though both controls have been made by now; they can only be had by
    // name.
    EXPECT_EQ(p->getControls(), nullptr);
}

TEST_F(LoopbackAudio, EventsReachListenersInOrder) {
    JavaPtr<Player> p = playerOf(shortWave(0.5));
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    // A null listener is passed over without an exception, and nothing is delivered to it later.
    p->addPlayerListener(nullptr);
    p->addPlayerListener(listener);
    p->addPlayerListener(listener);  // once only
    p->start();                      // fresh: position 0
    p->stop();                       // the paused queue no longer reads as playing: 0
    p->start();                      // resumed: the platform's position, -1
    p->stop();
    // This tick produces the "endOfMedia 0" line. Without it the next start would be a resume and
    // report -1 instead of 0.
    Manager::tick();  // a stopped player ends at the next tick
    EXPECT_EQ(p->getState(), Player::PREFETCHED);
    p->start();  // from the beginning again
    JavaPtr<VolumeControl> volume = p->getControl(jstr("VolumeControl"));
    // The volume event carries the control as its data, which the recording listener writes as
    // "control".
    volume->setLevel(40);
    p->close();
    p->close();  // closing twice tells nobody twice
    // One line for each effective call: start, stop, start, stop, tick, start, setLevel and the
    // first close. The doubled listener would show up here as doubled lines.
    const std::vector<std::string> expected = {"started 0",
                                               "stopped 0",
                                               "started -1",
                                               "stopped 0",
                                               "endOfMedia 0",
                                               "started 0",
                                               "volumeChanged control",
                                               "closed null"};
    EXPECT_EQ(listener->lines(), expected);
}

TEST_F(LoopbackAudio, ARemovedListenerLeavesAHoleThatTheNextOneFills) {
    JavaPtr<PlayerImpl> p = implOf(playerOf(shortWave()));
    JavaPtr<RecordingListener> a = jnew<RecordingListener>();
    JavaPtr<RecordingListener> b = jnew<RecordingListener>();
    p->addPlayerListener(a);
    p->addPlayerListener(b);
    // Leaves an empty place at index 0 with b still at index 1. The start below has to step over
    // the hole and still reach b.
    p->removePlayerListener(a);
    p->start();
    EXPECT_EQ(a->count("started"), 0);
    EXPECT_EQ(b->count("started"), 1);
    p->stop();
    p->addPlayerListener(a);
    // The array did not grow: a went back to index 0, the first free place, where a plain append
    // would have made the length 3.
    EXPECT_EQ(p->listeners->length, 2);
    EXPECT_EQ((*p->listeners)[0], a);
}

TEST_F(LoopbackAudio, ALoopOfThreePlaysThreePasses) {
    JavaPtr<Player> p = playerOf(shortWave(0.1));
    JavaPtr<RecordingListener> listener = jnew<RecordingListener>();
    p->addPlayerListener(listener);
    p->setLoopCount(3);
    p->start();
    // Three passes of 0.1 s need about 0.3 s, so the limit of 2 s only ends a run in which the
    // loop has stuck.
    playUntil([&] { return listener->count("endOfMedia") == 3; }, 2.0);
    // Every pass reports its own start and end, and each start says 0 because the clip begins
    // anew; a resumed one would say -1.
    const std::vector<std::string> expected = {"started 0",    "endOfMedia 0", "started 0",
                                               "endOfMedia 0", "started 0",    "endOfMedia 0"};
    EXPECT_EQ(listener->lines(), expected);
    EXPECT_EQ(p->getState(), Player::PREFETCHED);
}

// A listener that closes its player at the end, or starts it again.
class ReactingListener : public RecordingListener {
  public:
    // Works once: the first end of media clears it and replays, the next one closes the player.
    bool replay = false;
    void playerUpdate(const JavaPtr<Player>& player, const JavaPtr<java::lang::String>& event,
                      const JavaPtr<java::lang::Object>& data) override {
        // Recording comes first, so that "endOfMedia" is listed before the "started" or "closed"
        // that the reaction below sets off.
        RecordingListener::playerUpdate(player, event, data);
        if (std::string(event->val()) == "endOfMedia") {
            if (replay) {
                replay = false;
                // Calls back into the player while it is still delivering its own event; the
                // player has to bear a change of state at that point.
                player->start();
            } else {
                player->close();
            }
        }
    }
};

TEST_F(LoopbackAudio, AListenerAtTheEndMayCloseOrReplay) {
    JavaPtr<Player> p = playerOf(shortWave(0.05));
    JavaPtr<ReactingListener> listener = jnew<ReactingListener>();
    listener->replay = true;
    p->addPlayerListener(listener);
    p->start();
    playUntil([&] { return p->getState() == Player::CLOSED; }, 1.0);
    const std::vector<std::string> expected = {"started 0", "endOfMedia 0", "started 0",
                                               "endOfMedia 0", "closed null"};
    EXPECT_EQ(listener->lines(), expected);
    Manager::tick();  // the closed player is freed from its slot
    // It was the only player made in this test, so its slot is the first.
    EXPECT_EQ((*Manager::players())[0], nullptr);
}

TEST_F(LoopbackAudio, TheTableGrowsByOneAndReusesFreedSlots) {
    std::vector<uint8_t> clip = shortWave(0.01);
    std::vector<JavaPtr<Player>> players;
    // The vector keeps a reference to each player, so the slots can be checked against the objects
    // by index later on.
    for (int i = 0; i < 101; ++i) {
        players.push_back(playerOf(clip));
    }
    auto table = Manager::players();
    // 101 players give a length of exactly 101 with the last one at index 100, so growth adds a
    // single slot and does not, say, double the table.
    ASSERT_EQ(table->length, 101);
    EXPECT_EQ((*table)[100], JavaPtr<PlayerImpl>(players[100]));
    players[5]->close();
    players[7]->close();
    Manager::tick();
    EXPECT_EQ((*table)[5], nullptr);
    // The Java object lives on through the test's own reference; only the platform player behind
    // it is gone after the tick.
    EXPECT_EQ(JavaPtr<PlayerImpl>(players[5])->platformPlayer, nullptr);  // freed with its clip
    JavaPtr<Player> next = playerOf(clip);
    // Slots 5 and 7 are both free and the new player takes the lower one. That leaves 7 as the
    // next unused slot, with the table still 101 long.
    EXPECT_EQ((*Manager::players())[5], JavaPtr<PlayerImpl>(next));
    EXPECT_EQ(Manager::findUnusedSlot(), 7);
    EXPECT_EQ(Manager::players()->length, 101);
}

TEST_F(PlayerStates, VolumeControlRules) {
    JavaPtr<Player> realized = inState(Player::REALIZED);
    JavaPtr<VolumeControl> volume = realized->getControl(jstr("VolumeControl"));
    EXPECT_EQ(volume->getLevel(), -1);  // realized, nothing set
    // Levels are brought into 0 to 100 and the call returns the level really set, so 150 gives 100
    // and -3 gives 0.
    EXPECT_EQ(volume->setLevel(150), 100);
    EXPECT_EQ(volume->setLevel(-3), 0);
    EXPECT_EQ(volume->setLevel(30), 30);
    EXPECT_EQ(volume->getLevel(), 30);
    volume->setMute(true);
    EXPECT_TRUE(volume->isMuted());
    // Muting silences the platform volume only. The control remembers its level of 30, which
    // unmuting puts back.
    EXPECT_EQ(implOf(realized)->getVolume(), 0);
    volume->setMute(false);
    EXPECT_EQ(implOf(realized)->getVolume(), 30);
    realized->close();
    // A closed player refuses the new level with -1, and the control goes on answering with the
    // last one, 30.
    EXPECT_EQ(volume->setLevel(50), -1);
    EXPECT_FALSE(volume->isMuted());
    EXPECT_EQ(volume->getLevel(), 30);

    // Before any volume reached the platform, it answers its "not set" mark;
    // unmuting then restores full volume, not the mark.
    JavaPtr<Player> prefetched = inState(Player::PREFETCHED);
    JavaPtr<VolumeControl> fresh = prefetched->getControl(jstr("VolumeControl"));
    EXPECT_EQ(fresh->getLevel(), 65535);
    fresh->setMute(true);
    fresh->setMute(false);
    EXPECT_EQ(implOf(prefetched)->getVolume(), 100);

    JavaPtr<PlayerImpl> impl = implOf(inState(Player::PREFETCHED));
    EXPECT_TRUE(impl->setVolume(-1));
    // The mark is -1 read as an unsigned 16-bit number: 65536 - 1 = 65535. It lies outside 0 to
    // 100, so no real level can be mistaken for it.
    EXPECT_EQ(impl->getVolume(), 65535);
    EXPECT_TRUE(impl->setVolume(40));
    EXPECT_TRUE(impl->setVolume(-1));
    // Setting -1 replaces a real volume as well; it is not ignored once 40 has been set.
    EXPECT_EQ(impl->getVolume(), 65535);
}

TEST_F(LoopbackAudio, ClipsThatCannotPlayFailAtStart) {
    std::vector<uint8_t> truncated = shortWave();
    // A plain WAVE file needs 44 bytes before its first sample (12 for RIFF, 24 for the format, 8
    // for the data header), so 30 bytes end inside the format chunk.
    truncated.resize(30);
    const std::vector<std::vector<uint8_t>> clips = {
        {}, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}, vxtest::emptyWave(), truncated};
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE("clip " + std::to_string(i));
        JavaPtr<Player> p = playerOf(clips[i]);
        // Creating the player does not fail on a bad clip; the error comes out only at start().
        EXPECT_THROW(p->start(), javax::microedition::media::MediaException);
        // The steps before playing have been done and are kept, so a failed start leaves the
        // player prefetched and able to be started again.
        EXPECT_EQ(p->getState(), Player::PREFETCHED);
        EXPECT_EQ(implOf(p)->status, PlayerImpl::STATUS_FAILED);
        EXPECT_THROW(p->start(), javax::microedition::media::MediaException);  // tried again
    }
}

}  // namespace
}  // namespace audiotest
