// The application music player: a queue of library items, the now-playing
// item, its playback time, the playback state (STOPPED 0, PLAYING 1, PAUSED 2)
// and a repeat mode. It streams the now-playing file (MusicDecoder) through an
// AudioQueue of its own, so the audio thread plays it on its own OpenAL
// source, mixed with the game's sounds; at a song's end it goes on with the
// next one (after the last: the first again with REPEAT_ALL, else it stops).
// A file that fails to decode is skipped; when nothing in the queue decodes,
// the player stops after one pass, with no now-playing item.
//
// Skipping past either end of the queue leaves no now-playing item (nothing
// is heard); skipToBeginning then goes to the head of the queue. Skips keep
// the playback state. Without an audio device the player keeps its state but
// is silent and its time stands still.
//
// Threads: every member is safe from any thread; control calls are
// serialised, and the audio thread's refills take the state lock only.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/AudioQueue.h"
#include "platform/MusicDecoder.h"
#include "platform/MusicLibrary.h"

namespace platform {

class MusicPlayer {
  public:
    static constexpr int STOPPED = 0;
    static constexpr int PLAYING = 1;
    static constexpr int PAUSED = 2;
    static constexpr int REPEAT_NONE = 1;
    static constexpr int REPEAT_ALL = 3;
    // Frames of one streamed buffer, and how many are in flight.
    static constexpr uint32_t BUFFER_FRAMES = 4096;
    static constexpr int BUFFER_COUNT = 3;

    MusicPlayer() = default;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    ~MusicPlayer();

    // The process's application music player.
    static MusicPlayer& applicationMusicPlayer();

    void setRepeatMode(int mode);
    int repeatMode() const;
    // Replaces the queue: stopped, the head (or nothing) now playing at 0 s.
    void setQueue(std::vector<MusicLibrary::Item> items);
    std::vector<MusicLibrary::Item> queue() const;
    std::optional<MusicLibrary::Item> nowPlayingItem() const;
    // Makes the first queue entry equal to the item now playing, from 0 s
    // (keeping the state); an item not in the queue changes nothing.
    void setNowPlayingItem(const MusicLibrary::Item& item);
    // Seconds into the now-playing item.
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    int playbackState() const;

    // Plays the now-playing item (the head when none) or resumes.
    void play();
    void pause();
    // Stops: silence, the now-playing item back at 0 s.
    void stop();
    void skipToNextItem();
    void skipToPreviousItem();
    void skipToBeginning();

    // Stops and gives the audio queue back (before the audio device closes).
    void releaseOutput();

  private:
    struct InFlight {
        AudioQueue::Buffer* buffer;
        size_t index;        // queue entry the buffer's audio belongs to
        int64_t startFrame;  // its first frame, in the song
    };

    static void bufferPlayed(void* self, AudioQueue* queue, AudioQueue::Buffer* buffer);
    void onBufferPlayed(AudioQueue::Buffer* buffer);

    // Control steps: silence the output (outside the state lock), then move.
    void silenceOutput();
    void moveTo(std::optional<size_t> index, double seconds);  // state lock held
    bool openDecoderAt(size_t index);                          // state lock held
    bool advanceDecoder();                                     // state lock held
    void fillAndStart();                                       // state lock held
    bool ensureOutput();                                       // state lock held

    mutable std::mutex control_;  // serialises control calls
    mutable std::mutex state_;
    std::vector<MusicLibrary::Item> items_;
    std::optional<size_t> current_;  // the item heard (or next to be heard)
    int state_value_ = STOPPED;
    int repeat_ = REPEAT_NONE;
    MusicDecoder decoder_;
    std::optional<size_t> decodeIndex_;  // the item the decoder reads
    bool ended_ = false;                 // the decoder ran past the queue's end
    double startTime_ = 0;               // the time of current_ when nothing is in flight
    AudioQueue* output_ = nullptr;
    bool outputFailed_ = false;
    std::vector<AudioQueue::Buffer*> free_;
    std::deque<InFlight> inFlight_;
};

}  // namespace platform
