// sound::mmapi::SoundChannel: one row of the game's sound table bound to one
// media player. Owns the row's player for the life of the sound object,
// starts, pauses and stops it, runs fades in fixed point (level 0 to
// FM::ONE, 10 fraction bits; one step per game tick of 48 ms) and pushes the
// resulting volume (percent, 0 to 100) to the player's VolumeControl only
// when it changes. A row that does not loop listens to its own player and
// takes "endOfMedia" as the end of the sound.
//
// Table columns: 0 clip id, 1 fade-in ticks (below 2: full level at once),
// 2 default fade-out ticks (below 1: stop at once), 3 format index, 4 row
// volume percent, 5 priority, 6 flags (bit of value 2: loops).
//
// Threads: the game loop thread calls every operation; "endOfMedia" reaches
// playerUpdate on the runtime service thread. Every operation holds this
// channel's monitor, so an event never interleaves with a tick or a play.
// The player calls its listeners outside its own lock, so holding this
// monitor across player calls makes no lock cycle. A row whose player could
// not be created skips every player call.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/media/PlayerListener.h"

namespace javax::microedition::media {
class Player;
}

namespace sound::mmapi {

class Sound;

class SoundChannel : public java::lang::Object,
                     public virtual javax::microedition::media::PlayerListener {
  public:
    using PlayerRef = JavaPtr<javax::microedition::media::Player>;

    // Flag bit of a looping row (column 6).
    static constexpr int32_t FLAG_LOOP = 2;

    SoundChannel() noexcept = default;
    ~SoundChannel() override;

    VX_CLASS_ID("sound.mmapi.SoundChannel")
    void* castAsTypeID(int32_t id) override;

    SoundChannel* VELMinvokeconstructor() { return this; }

    // Binds row of table: reads its columns and makes its player through
    // sound->createPlayer(row) (created, realized and prefetched).
    virtual void init(const JavaPtr<Sound>& sound, int32_t table, int32_t row);
    // Column 5 while playing, else -1.
    virtual int32_t getPriority();
    virtual PlayerRef getPlayer();
    // Base volume = v x column 4 / 100 percent, at least 1; then updateVolume.
    virtual void setVolume(int32_t v);
    // Resumes a paused channel, starts a stopped one, or turns a fade-out of a
    // playing one round. Nothing while muted.
    virtual void play();
    // Starts the player from the beginning with a fade-in.
    virtual void doPlay();
    // Stops the player but keeps the channel playing (its fades go on).
    virtual void pause();
    // Starts a fade-out over t ticks (negative: column 2; 0: stop at once);
    // a running fade-out keeps its step.
    virtual void fadeOut(int32_t t);
    // The row while playing, else -1.
    virtual int32_t getActiveTune();
    // Stops the player at once; level and step stay as they are.
    virtual void stop();
    // One fade step; stops the channel where a fade-out reaches 0.
    virtual void tick();
    virtual bool isPlaying();
    virtual void setMute(bool on);
    // Drops (and closes) the player and its listener.
    virtual void freeJ();
    void playerUpdate(const PlayerRef& player, const JavaPtr<java::lang::String>& event,
                      const JavaPtr<java::lang::Object>& data) override;
    // Sends getVolume() to the player when it changed since the last send.
    virtual void updateVolume();
    // Starts a fade-in when fading out or silent (column 1 ticks).
    virtual void fadeIn();
    // Base volume x fade level >> FM::FIX, in percent.
    virtual int32_t getVolume();

    // Fade state, for tests and the benchmark.
    int32_t getFadeLevel();
    int32_t getFadeStep();
    int32_t getBaseVolume();
    bool isPaused();

  private:
    int32_t column(int32_t c) const;
    // Unlocked bodies, called with the monitor held.
    void doPlayLocked();
    void stopLocked();
    void fadeInLocked();
    void updateVolumeLocked();

    int32_t row = 0;
    int32_t table = 0;
    PlayerRef player;
    bool muted = false;
    int32_t baseVolume = 0;
    int32_t lastVolume = -1;
    int32_t fadeStep = 0;
    int32_t fadeLevel = 0;
    int32_t priority = 0;
    int32_t flags = 0;
    bool loop = false;
    bool paused = false;
    bool playing = false;
};

}  // namespace sound::mmapi
