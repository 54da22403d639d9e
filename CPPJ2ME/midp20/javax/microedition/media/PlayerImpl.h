// javax::microedition::media::PlayerImpl: a media player holding its whole
// clip in memory and playing it through one platform player. States and
// exceptions follow the JSR-135 table of each call; "started", "stopped",
// "endOfMedia" (the manager's tick), "volumeChanged" and "closed" go to the
// listeners in list order, null slots skipped.
//
// The platform player comes from the maker the sound library installs at
// start-up (player_internalPF::install, over OpenAL): the runtime itself
// links no sound library. Without a maker a player has no platform player:
// it realizes and prefetches, but starting it fails as it does without an
// audio device.
//
// Threads: the game loop drives it, the service thread ticks it, the UI thread
// pauses it at an interruption. Every operation runs under the player's own
// monitor; events are queued under it and handed to the listeners after it
// is released, in the order queued, one thread at a time, so a listener may
// take its own monitor and call the player back without a deadlock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/media/Player.h"

namespace java::io {
class InputStream;
}

namespace javax::microedition::media {

class AbstractPlatformPlayer;
class Control;
class PlayerListener;
namespace control {
class ToneControlImpl;
class VolumeControlImpl;
}  // namespace control

class PlayerImpl : public java::lang::Object, public virtual Player {
  public:
    // Playback status.
    static constexpr int32_t STATUS_IDLE = 0;
    static constexpr int32_t STATUS_PLAYING = 1;
    static constexpr int32_t STATUS_PAUSED = 2;
    static constexpr int32_t STATUS_FAILED = 3;

    PlayerImpl() noexcept = default;
    ~PlayerImpl() override;
    VX_CLASS_ID("javax.microedition.media.PlayerImpl")
    void* castAsTypeID(int32_t id) override;

    // Makes a platform player (owned by the caller). Set once at start-up,
    // before any player is made.
    using PlatformPlayerMaker = AbstractPlatformPlayer* (*)();
    // Installs the maker; null removes it.
    static void setPlatformPlayerMaker(PlatformPlayerMaker maker);

    // Reads the stream's available() bytes (what one read delivers) and hands
    // them to a new platform player. The stream's exceptions pass out.
    PlayerImpl* VELMinvokeconstructor(const JavaPtr<java::io::InputStream>& stream);

    void addPlayerListener(const JavaPtr<PlayerListener>& listener) override;
    void close() override;
    void deallocate() override;
    JavaPtr<Control> getControl(const JavaPtr<java::lang::String>& name) override;
    JavaPtr<JArray<JavaPtr<Control>>> getControls() override;
    JavaPtr<java::lang::String> getContentType() override;
    int64_t getDuration() override;
    int64_t getMediaTime() override;
    int32_t getState() override;
    void prefetch() override;
    void realize() override;
    void removePlayerListener(const JavaPtr<PlayerListener>& listener) override;
    void setLoopCount(int32_t count) override;
    // Rewinds for 0 (a started player plays on from there); other times seek
    // nowhere. Answers 0.
    int64_t setMediaTime(int64_t now) override;
    void start() override;
    void stop() override;
    // again: a started player plays once more from the beginning.
    void start(bool again);
    // level 0 to 100 (-1 marks "not set"); false without a platform player.
    bool setVolume(int32_t level);
    int32_t getVolume();

    // The manager's calls (service thread, UI thread).
    bool canBeDeleted();
    void tick();
    void pauseForInterruption();
    // False while the player is idle and open: the tick has nothing to do
    // (read without the monitor, so idle players cost the service loop little).
    bool needsService() const { return serviceWork_.load(std::memory_order_acquire); }

    // Plain fields, read by tests under no lock.
    JavaPtr<JArray<JavaPtr<PlayerListener>>> listeners;
    JavaPtr<JArray<signed char>> data;
    int32_t state = CLOSED;
    int32_t loopCount = 1;
    int32_t status = STATUS_IDLE;
    bool closing = false;
    AbstractPlatformPlayer* platformPlayer = nullptr;  // owned
    JavaPtr<control::ToneControlImpl> toneControl;
    JavaPtr<control::VolumeControlImpl> volumeControl;

  private:
    struct PendingEvent {
        JavaPtr<java::lang::String> name;
        JavaPtr<java::lang::Object> data;
        std::vector<JavaPtr<PlayerListener>> to;
    };

    void init(int32_t heldBytes);
    template <class Call>
    auto serialised(Call&& call);
    void queueEvent(const JavaPtr<java::lang::String>& name,
                    const JavaPtr<java::lang::Object>& eventData);
    void deliverEvents();

    void realizeLocked();
    void prefetchLocked();
    void startLocked(bool again);
    void playLocked();
    void stopLocked();
    int64_t getMediaTimeLocked();
    void requireState(bool allowed);

    std::deque<PendingEvent> events_;
    std::atomic<int32_t> queuedEvents_{0};
    bool delivering_ = false;
    std::atomic<bool> serviceWork_{false};
};

}  // namespace javax::microedition::media
