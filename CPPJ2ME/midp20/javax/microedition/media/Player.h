// javax::microedition::media::Player: a clip played through the media
// subsystem (see PlayerImpl for the behaviour of each call). States are the
// JSR-135 values; times are microseconds.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "javax/microedition/media/Controllable.h"

namespace java::lang {
class String;
}

namespace javax::microedition::media {

class PlayerListener;

class Player : public virtual Controllable {
  public:
    VX_CLASS_ID("javax.microedition.media.Player")

    static constexpr int32_t CLOSED = 0;
    // PlayerImpl climbs through these states in order on the way to STARTED. From there stop()
    // leads back to PREFETCHED and deallocate() to REALIZED, while CLOSED is final.
    static constexpr int32_t UNREALIZED = 100;
    static constexpr int32_t REALIZED = 200;
    static constexpr int32_t PREFETCHED = 300;
    static constexpr int32_t STARTED = 400;
    // PlayerImpl reports this value as the duration of any player that is not closed.
    static constexpr int64_t TIME_UNKNOWN = -1;

    ~Player() override = default;
    virtual void addPlayerListener(const JavaPtr<PlayerListener>& listener) = 0;
    virtual void close() = 0;
    virtual void deallocate() = 0;
    virtual JavaPtr<java::lang::String> getContentType() = 0;
    virtual int64_t getDuration() = 0;
    virtual int64_t getMediaTime() = 0;
    virtual int32_t getState() = 0;
    virtual void prefetch() = 0;
    virtual void realize() = 0;
    virtual void removePlayerListener(const JavaPtr<PlayerListener>& listener) = 0;
    // The count is the total number of passes: 1 plays once, -1 repeats without end, and 0 is
    // refused with IllegalArgumentException.
    virtual void setLoopCount(int32_t count) = 0;
    // Returns the time actually reached, which may differ from the one asked for.
    virtual int64_t setMediaTime(int64_t now) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

}  // namespace javax::microedition::media
