// An output queue of audio buffers on one OpenAL source. Buffers hold PCM in
// the queue's format, or a whole Ogg Vorbis or MP3 clip that is decoded once,
// the first time the buffer is played (re-enqueueing decodes nothing); PCM is
// taken from the buffer at each enqueue, so a buffer may be refilled. A
// started queue plays its enqueued buffers in order and hands each back through
// the output callback once played; it stops running when it has nothing left.
// Stop (immediate) drops every enqueued buffer without a callback.
//
// Threads: any thread may call the members of a live queue. Every queue's
// callbacks run on one polling audio thread (or inside runCallbacksNow). After
// dispose returns no callback of that queue runs; a dispose from inside a
// callback does not wait for itself. A queue that gets no device or no source
// (OpenAL Soft has 255) is not created: newOutput fails, logged.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioClip.h"

namespace platform {

class AudioQueue {
  public:
    // The caller fills audioData and sets audioDataByteSize (and the packet
    // descriptions) before enqueueing.
    struct Buffer {
        void* audioData = nullptr;
        uint32_t audioDataBytesCapacity = 0;
        uint32_t audioDataByteSize = 0;
        AudioClip::PacketDescription* packetDescriptions = nullptr;
        uint32_t packetDescriptionCapacity = 0;
        uint32_t packetDescriptionCount = 0;

      private:
        friend class AudioQueue;
        std::vector<uint8_t> bytes_;
        std::vector<AudioClip::PacketDescription> descriptions_;
        unsigned alBuffer_ = 0;
        bool uploaded_ = false;
    };

    using OutputCallback = void (*)(void* userData, AudioQueue* queue, Buffer* buffer);

    static constexpr uint32_t PARAM_VOLUME = 1;
    static constexpr uint32_t PROPERTY_IS_RUNNING = 0x6171726e;  // 'aqrn'
    // Results: 0 for success, else one of these (or AudioSession::NOT_ACTIVE).
    static constexpr int32_t NO_DEVICE = 0x21646576;      // '!dev'
    static constexpr int32_t NO_SOURCE = 0x21737263;      // '!src'
    static constexpr int32_t BAD_FORMAT = 0x666d743f;     // 'fmt?'
    static constexpr int32_t BAD_BUFFER = 0x6275663f;     // 'buf?'
    static constexpr int32_t BAD_PARAMETER = 0x70726d3f;  // 'prm?'
    static constexpr int32_t CANNOT_DECODE = 0x6463643f;  // 'dcd?'

    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    // Creates a stopped queue for PCM (8 or 16 bits, mono or stereo), Ogg
    // Vorbis or MP3 data; *out stays null on failure.
    static int32_t newOutput(const AudioClip::Format& format, OutputCallback callback,
                             void* userData, AudioQueue** out);
    // Stops the queue, frees its buffers and source, and deletes it.
    static int32_t dispose(AudioQueue* queue, bool immediate);

    int32_t allocateBufferWithPacketDescriptions(uint32_t bytes, uint32_t packets, Buffer** out);
    // Frees a buffer of this queue; a buffer still enqueued stops the queue first.
    int32_t freeBuffer(Buffer* buffer);
    // NOT_ACTIVE while the audio session is inactive; BAD_BUFFER for a buffer
    // of another queue or one holding no bytes.
    int32_t enqueueBuffer(Buffer* buffer);
    // Every enqueued buffer is complete when enqueued: nothing to push out.
    int32_t flush();
    // Plays the enqueued buffers (decoding a clip buffer the first time), or
    // resumes after pause. CANNOT_DECODE for a clip buffer that does not decode.
    int32_t start();
    int32_t pause();
    // Drops every enqueued buffer; the next start plays from the next enqueued one.
    int32_t stop(bool immediate);
    // PARAM_VOLUME: the gain, 0.0 to 1.0.
    int32_t setParameter(uint32_t parameter, float value);
    // A queue of the system's own music player plays whatever the
    // application's audio session says (false by default).
    void setIndependentOfSession(bool independent);
    // PROPERTY_IS_RUNNING: 4 bytes, 1 while started, not paused, and
    // something is left to play.
    int32_t getProperty(uint32_t property, void* out, uint32_t* size);

    // One pass of the audio thread on the calling thread: hands back every
    // played buffer of every queue (tests use it to see callbacks at once).
    static void runCallbacksNow();
    // Queues alive now (tests).
    static int liveQueues();
    // Numbers the queues of the process in the order made, from 1.
    uint64_t serial() const { return serial_; }

  private:
    AudioQueue() = default;
    ~AudioQueue();

    struct Played {
        AudioQueue* queue;
        Buffer* buffer;
    };

    bool ownsLocked(Buffer* buffer) const;
    int32_t uploadLocked(Buffer* buffer);
    int32_t submitPendingLocked();
    void reapLocked();
    void detachAllLocked();
    bool runningLocked();
    void collectPlayed(std::vector<Played>& played);
    static void audioThreadLoop();

    AudioClip::Format format_;
    int alFormat_ = 0;
    OutputCallback callback_ = nullptr;
    void* userData_ = nullptr;
    unsigned source_ = 0;
    uint64_t serial_ = 0;

    std::mutex lock_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::deque<Buffer*> pending_;   // enqueued, not yet on the source
    std::deque<Buffer*> onSource_;  // on the source, in play order
    std::deque<Buffer*> played_;    // off the source, not yet handed back
    bool started_ = false;
    bool paused_ = false;
    bool disposed_ = false;  // guarded by the registry's lock
    std::atomic<bool> independentOfSession_{false};
};

}  // namespace platform
