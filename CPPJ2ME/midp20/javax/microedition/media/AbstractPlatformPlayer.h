// javax::microedition::media::AbstractPlatformPlayer: what a media player asks
// of the platform's sound. Plain class, no runtime object. Boolean results are
// true for success; times are microseconds; volumes 0 to 100.
#pragma once

#include <cstdint>

namespace javax::microedition::media {

class AbstractPlatformPlayer {
  public:
    virtual ~AbstractPlatformPlayer() = default;
    virtual bool setSoundData(void* data, int64_t length) = 0;
    virtual bool playSoundData() = 0;
    virtual bool pausePlayback() = 0;
    virtual bool resumePlayback() = 0;
    virtual bool hasIncompletePlaybackTask() = 0;
    virtual int64_t seekToTime(int64_t timeUs) = 0;
    virtual int64_t getPlaybackPos() = 0;
    virtual bool setVolume(int32_t level) = 0;
    virtual int32_t getVolume() = 0;
    virtual void destroy() = 0;
    virtual bool canBeDeleted() = 0;
    // The audio session's interruption: pauses, and marks the playback to be
    // rebuilt when next started.
    virtual void interrupt() = 0;
};

}  // namespace javax::microedition::media
