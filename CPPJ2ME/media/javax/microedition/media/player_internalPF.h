// javax::microedition::media::player_internalPF: the platform player. Parses
// its clip once (platform::AudioClip) and plays it through a platform
// AudioQueue holding every packet of the clip in one buffer (queue mode, the
// mode media players use), or through an OpenAL buffer and source (PCM mode,
// linear PCM only; the constructor's switch, for tests). It also owns the
// process's audio session: the first clip that becomes ready initialises it
// with the build's category, and the session's interruption listener (UI
// thread) pauses every media player and marks its platform player inactive; an
// inactive platform player rebuilds its queue from the clip when next started.
//
// It lives in a library of its own over the runtime, so that only what plays
// sound links OpenAL: install() (the program's start-up, the fixtures of tests
// that play sound) makes it the platform player of every media player made
// from then on.
//
// Threads: the media player calls it under the player's monitor (game loop,
// service and UI threads, one at a time); the queue's callback runs on the
// audio thread and touches only the atomic flags and its own queue. The clip's
// bytes stay owned by the media player and must outlive this object.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "javax/microedition/media/AbstractPlatformPlayer.h"
#include "platform/AudioClip.h"
#include "platform/AudioQueue.h"

namespace javax::microedition::media {

// The session category for DisplayModes::KEEP_MP3S_PLAYING_IN_BACKGROUND:
// ambient sound lets other audio (the user's music) go on; media playback
// silences it.
uint32_t audioSessionCategory(bool keepMp3sPlayingInBackground);

class player_internalPF : public AbstractPlatformPlayer {
  public:
    // The stored volume while none was set.
    static constexpr uint16_t VOLUME_NOT_SET = 0xffff;

    // Makes this the media players' platform player (PlayerImpl's maker). Any
    // number of calls, before the players are made.
    static void install();

    explicit player_internalPF(bool queueMode = true);
    ~player_internalPF() override;
    player_internalPF(const player_internalPF&) = delete;
    player_internalPF& operator=(const player_internalPF&) = delete;

    // Always true; a clip that does not parse leaves no queue, so starts fail.
    bool setSoundData(void* data, int64_t length) override;
    // From the beginning; false without a queue or source (no device, an
    // unplayable clip) or when the queue does not start.
    bool playSoundData() override;
    bool pausePlayback() override;
    bool resumePlayback() override;
    bool hasIncompletePlaybackTask() override;
    // Rewinds for 0 and ignores any other time; answers 0.
    int64_t seekToTime(int64_t timeUs) override;
    // Always -1: positions are not tracked.
    int64_t getPlaybackPos() override;
    // level 0 to 100; -1 (stored as VOLUME_NOT_SET) changes no platform volume.
    bool setVolume(int32_t level) override;
    int32_t getVolume() override;
    void destroy() override;
    bool canBeDeleted() override;
    // pausePlayback, then markInactive.
    void interrupt() override;

    // The interruption marks every platform player inactive (Manager::pauseAllSounds).
    void markInactive() { inactive.store(true); }

    // The session's interruption listener (UI thread).
    static void interruptionListenerCallback(void* userData, uint32_t state);
    // Back to a process that never set up a session (tests).
    static void resetStatics();

    // State, readable by tests.
    platform::AudioClip::Format format{};
    const bool queueMode;
    int openAlFormat() const { return alFormat; }
    bool hasQueue() const { return queue != nullptr; }
    // The serial number of the queue, 0 without one.
    uint64_t queueSerial() const { return queue != nullptr ? queue->serial() : 0; }
    uint64_t parsedByteCount() const { return byteCount; }
    // The clip's bytes as handed over, in bytes.
    int64_t clipLength() const { return length; }

    static std::atomic<bool> in_an_interrupt;
    static std::atomic<bool> initialised_audio_session;
    // OpenAL's static-buffer extension; never filled, so PCM data is copied.
    static void (*alBufferDataStatic_proc)(int buffer, int format, const void* data, int size,
                                           int frequency);

  private:
    static void audioFileStream_Properties(void* clientData, platform::AudioClip& clip,
                                           uint32_t propertyId);
    static void audioFileStream_Packets(void* clientData, uint32_t numberBytes,
                                        uint32_t numberPackets, const void* inputData,
                                        const platform::AudioClip::PacketDescription* descs);
    static void audioqueue_Callback(void* userData, platform::AudioQueue* queue,
                                    platform::AudioQueue::Buffer* buffer);

    void onReady();
    void onDataFormat(const platform::AudioClip::Format& parsed);
    void gatherQueuePackets(uint32_t numberBytes, uint32_t numberPackets, const void* inputData,
                            const platform::AudioClip::PacketDescription* descs);
    void uploadPcm(const void* inputData, uint32_t numberBytes);
    bool enqueue();
    bool blocked() const { return in_an_interrupt.load() || inactive.load(); }

    void* data = nullptr;
    int64_t length = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> inactive{false};
    platform::AudioQueue* queue = nullptr;
    platform::AudioQueue::Buffer* buffer = nullptr;
    std::atomic<bool> bufferQueued{false};
    std::atomic<bool> stopped{false};
    int alFormat = -1;
    uint64_t byteCount = 0;
    int alSource = -1;
    int alBuffer = -1;
    std::atomic<bool> busy{false};
    std::atomic<uint16_t> volume{VOLUME_NOT_SET};
    std::atomic<bool> destroyed{false};
    std::vector<uint8_t> pcmHeld;  // PCM mode: every byte of the clip so far
};

}  // namespace javax::microedition::media
