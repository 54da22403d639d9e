// sound::mmapi::Sound: the game's sound object. Turns the rows of one sound
// table (a typed table resource, see SoundChannel for its columns) into one
// SoundChannel per row, index = sound id, each owning a media player loaded
// with the row's whole clip; adds a master mute, a solo channel and
// fade-outs on stop. Fade lengths count game ticks (48 ms); volumes are
// percent.
//
// Modes: muted blocks play (not forcePlay, not playSolo's fade-outs); solo
// blocks play of every other channel until the solo channel is stopped by
// id, ends by itself (cleared by tick), externalPause runs, or shutDown.
// Ids outside the table, and every call before initialize or after
// shutDown, are ignored.
//
// Threads: created on the service thread at start-up, then called from the
// game loop thread. Every operation that reads or replaces the channel array
// holds this object's monitor; channels take their own monitor inside it
// (never the other way round), and player events take only the channel's.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Object.h"
#include "sound/IQZSound.h"

namespace java::lang {
class String;
}
namespace javax::microedition::media {
class Player;
}

namespace sound::mmapi {

class SoundChannel;

class Sound : public java::lang::Object, public virtual IQZSound {
  public:
    using PlayerRef = JavaPtr<javax::microedition::media::Player>;
    using Channels = JavaPtr<JArray<JavaPtr<SoundChannel>>>;

    static constexpr int32_t FORMAT_COUNT = 12;
    // Fade-outs of stop() and setMute(true), and of the others under solo.
    static constexpr int32_t STOP_FADE_TICKS = 10;
    static constexpr int32_t SOLO_FADE_TICKS = 15;

    Sound() noexcept = default;
    ~Sound() override;

    VX_CLASS_ID("sound.mmapi.Sound")
    void* castAsTypeID(int32_t id) override;

    Sound* VELMinvokeconstructor() { return this; }

    // Content types by the table's format column (5 to 8 are null).
    struct Statics {
        Statics();
        JavaPtr<JArray<JavaPtr<java::lang::String>>> sFormats;
    };
    static StaticHolder<Statics> statics;
    static void Sound_globalStaticCreate();
    static bool isMidi(int32_t format);

    // Replaces the channels (shutting the old ones down) by one per row of
    // table, each with its player created, realized and prefetched.
    void initialize(int32_t table) override;
    // Stops and frees every channel; the table id stays.
    void shutDown() override;
    // Row's player from its clip (column 0) and format (column 3); null when
    // the clip is missing or no player could be made.
    virtual PlayerRef createPlayer(int32_t row);
    void playSolo(int32_t id) override;
    void play(int32_t id) override;
    void forcePlay(int32_t id) override;
    void pause() override;
    void pause(int32_t id) override;
    void mute(int32_t id, bool on) override;
    // Every playing channel fades out over 10 ticks.
    void stop() override;
    // Channel id fades out over its column 2; it is no longer solo.
    void stop(int32_t id) override;
    void setMute(bool on) override;
    // Every playing channel stops at once; nothing is solo.
    void externalPause() override;
    void tick() override;
    virtual bool realizePlayer(const PlayerRef& player);
    virtual void prefetchPlayer(const PlayerRef& player);

    // The channel of id (null outside the table), for tests and the benchmark.
    JavaPtr<SoundChannel> getChannel(int32_t id);
    bool hasSolo();

  private:
    JavaPtr<SoundChannel> channelAt(int32_t id) const;
    void shutDownLocked();

    int32_t tableId = -1;
    Channels channels;
    JavaPtr<SoundChannel> solo;
    bool muted = false;
    int32_t volume = 100;
};

}  // namespace sound::mmapi
