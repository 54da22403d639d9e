// Shared by the game sound tests: a recording player double (its own volume
// control; start can be made to fail; "endOfMedia" sent on demand), a sound
// object that makes such players, and a fixture with a sound table in an
// in-memory table store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "TableStore.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "javax/microedition/media/MediaException.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/PlayerListener.h"
#include "javax/microedition/media/control/VolumeControl.h"
#include "sound/mmapi/Sound.h"
#include "sound/mmapi/SoundChannel.h"

namespace soundtest {

using javax::microedition::media::Control;
using javax::microedition::media::Player;
using javax::microedition::media::PlayerListener;
using javax::microedition::media::control::VolumeControl;
using sound::mmapi::Sound;
using Channel = sound::mmapi::SoundChannel;

// Lets the game's sound code run without an audio device by replacing its players with recorders.
// soundOf writes rows into the table store and initializes a FakeSound from them; createPlayer
// then supplies a FakePlayer for a row, and the channel drives it as it would a real one. Each
// double keeps the calls and the volumes it receives in two lists that tests compare. In the other
// direction, a test calls endOfMedia or lateEndOfMedia to send the event to the listener. The
// table has to be stored before initialize reads it.
class FakePlayer : public java::lang::Object, public virtual Player, public virtual VolumeControl {
  public:
    VX_CLASS_ID("soundtest.FakePlayer")
    void* castAsTypeID(int32_t id) override {
        if (id == getClassTypeID()) {
            return this;
        }
        // The casts matter because the result is an untyped pointer: an interface base may lie at
        // another address than the object, so returning this unadjusted would be wrong.
        if (id == Player::getClassTypeID()) {
            return static_cast<Player*>(this);
        }
        if (id == VolumeControl::getClassTypeID()) {
            return static_cast<VolumeControl*>(this);
        }
        if (id == Control::getClassTypeID()) {
            return static_cast<Control*>(this);
        }
        return Object::castAsTypeID(id);
    }

    JavaPtr<Control> getControl(const JavaPtr<java::lang::String>& name) override {
        // The player is its own volume control, so levels set through the control land in this
        // object's list. Other names get null.
        if (std::string(name->val()) == "VolumeControl") {
            return JavaPtr<Control>(static_cast<VolumeControl*>(this));
        }
        return JavaPtr<Control>();
    }
    JavaPtr<JArray<JavaPtr<Control>>> getControls() override { return {}; }
    // There is a single slot: a second listener replaces the first, and removing clears it
    // whichever listener is passed.
    void addPlayerListener(const JavaPtr<PlayerListener>& l) override { listener = l; }
    void removePlayerListener(const JavaPtr<PlayerListener>&) override {
        listener = nullptr;
        calls.push_back("removeListener");
    }
    void close() override { calls.push_back("close"); }
    void deallocate() override {}
    JavaPtr<java::lang::String> getContentType() override { return {}; }
    int64_t getDuration() override { return -1; }
    int64_t getMediaTime() override { return 0; }
    // Only two states are reported, so a double that was never prefetched, or was closed, still
    // answers PREFETCHED.
    int32_t getState() override { return started ? STARTED : PREFETCHED; }
    void prefetch() override { calls.push_back("prefetch"); }
    void realize() override { calls.push_back("realize"); }
    void setLoopCount(int32_t count) override { calls.push_back("loop " + std::to_string(count)); }
    int64_t setMediaTime(int64_t now) override {
        calls.push_back("time " + std::to_string(now));
        return now;
    }
    void start() override {
        // Throws before anything is recorded, so a failed start leaves both the state and the call
        // list untouched.
        if (failStart) {
            throw javax::microedition::media::MediaException();
        }
        started = true;
        calls.push_back("start");
    }
    void stop() override {
        started = false;
        calls.push_back("stop");
    }
    // Answers 100 until a first level arrives.
    int32_t getLevel() override { return levels.empty() ? 100 : levels.back(); }
    bool isMuted() override { return false; }
    int32_t setLevel(int32_t level) override {
        // Kept unclamped and apart from calls, so tests see the exact values, but not how they
        // interleave with the other calls.
        levels.push_back(level);
        return level;
    }
    void setMute(bool) override {}

    // The end of a one-shot, as the service thread reports it.
    void endOfMedia() {
        // Cleared before the event goes out, so a listener that asks for the state already sees
        // PREFETCHED.
        started = false;
        lateEndOfMedia();
    }
    // The end of a pass reaching the listener after a restart overtook it.
    void lateEndOfMedia() {
        // Does nothing without a listener, which is the case for a looping channel.
        if (listener != nullptr) {
            listener->playerUpdate(JavaPtr<Player>(static_cast<Player*>(this)),
                                   PlayerListener::events().END_OF_MEDIA, nullptr);
        }
    }
    bool hasListener() const { return listener != nullptr; }

    std::vector<std::string> calls;
    std::vector<int32_t> levels;
    bool started = false;
    bool failStart = false;

  private:
    JavaPtr<PlayerListener> listener;
};

// A sound object whose players are doubles (null for rows in noPlayerRows).
class FakeSound : public Sound {
  public:
    PlayerRef createPlayer(int32_t row) override {
        // Noted before the null check, so rows without a player are listed too.
        rows.push_back(row);
        if (std::find(noPlayerRows.begin(), noPlayerRows.end(), row) != noPlayerRows.end()) {
            return PlayerRef();
        }
        JavaPtr<FakePlayer> p(new FakePlayer());
        // Rows without a player are skipped, so the index is not the row number: with row 1 in
        // noPlayerRows, row 2 is players[1].
        players.push_back(p);
        // These two put "realize" and "prefetch" at the head of the call list, so what play does
        // starts at index 2.
        realizePlayer(PlayerRef(p));
        prefetchPlayer(PlayerRef(p));
        return PlayerRef(p);
    }
    std::vector<int32_t> rows;
    std::vector<int32_t> noPlayerRows;
    std::vector<JavaPtr<FakePlayer>> players;
};

// A table row: clip, fade-in, fade-out, format, volume, priority, flags.
struct Row {
    // Tests name fields with designated initializers, which C++ requires in declaration order.
    // Unnamed fields keep their defaults: no fades, volume 100, no flags.
    int32_t clip = 0, fadeIn = 0, fadeOut = 0, format = 3, volume = 100, priority = 0, flags = 0;
};

class SoundTable : public ::testing::Test {
  protected:
    static constexpr int32_t TABLE = 466;

    void putTable(const std::vector<Row>& rows, int32_t id = TABLE) {
        std::vector<int32_t> cells;
        for (const Row& r : rows) {
            // Rows are laid end to end, seven cells each, and this order fixes the table's
            // columns; {.fadeIn = 20} becomes 0, 20, 0, 3, 100, 0, 0.
            cells.insert(cells.end(),
                         {r.clip, r.fadeIn, r.fadeOut, r.format, r.volume, r.priority, r.flags});
        }
        store.putInts(id, 7, cells);
    }
    JavaPtr<FakeSound> soundOf(const std::vector<Row>& rows) {
        putTable(rows);
        JavaPtr<FakeSound> s = jnew<FakeSound>();
        // Reads the table just stored under the same id; a later soundOf in the same test stores
        // its own rows there.
        s->initialize(TABLE);
        return s;
    }
    // The player double of channel id.
    static JavaPtr<FakePlayer> fakeOf(const JavaPtr<FakeSound>& s, int32_t id) {
        return JavaPtr<FakePlayer>(s->getChannel(id)->getPlayer());
    }
    static void ticks(const JavaPtr<FakeSound>& s, int n) {
        for (int i = 0; i < n; ++i) {
            s->tick();
        }
    }

    // GoogleTest builds a new fixture object for each test, so tables do not carry over between
    // tests.
    vx::test::TableStore store;
};

}  // namespace soundtest
