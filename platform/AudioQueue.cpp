/*
 * Plays caller-filled buffers through one OpenAL source per queue. An enqueued buffer waits in
 * pending_, moves to onSource_ when uploaded and queued, then to played_ once OpenAL has finished
 * it. A detached thread collects the played buffers of all registered queues and hands each back
 * through its queue's callback, where it can be enqueued again. Callbacks run with the dispatch
 * mutex held but no queue or registry lock, so they may call back into the queue; freeing,
 * stopping and disposing from other threads wait for the pass to end.
 */
#include "platform/AudioQueue.h"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/Log.h"

namespace platform {

namespace {

// How often the audio thread looks for played buffers.
constexpr auto AUDIO_PASS_INTERVAL = std::chrono::milliseconds(2);

// Every live queue, and the pass that calls them back. Lock order: dispatch,
// then a queue's lock, then the registry's lock.
struct Registry {
    // Guards queues, threadStarted and the disposed_ mark of each queue.
    std::mutex lock;
    std::vector<AudioQueue*> queues;
    bool threadStarted = false;

    std::mutex dispatch;
    // The thread running the pass, or the empty id between passes, which matches no running
    // thread.
    std::atomic<std::thread::id> dispatcher{};
    std::vector<AudioQueue*> graveyard;  // disposed inside a callback; under dispatch
};

Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

bool onDispatchingThread() {
    return registry().dispatcher.load(std::memory_order_acquire) == std::this_thread::get_id();
}

// Keeps the audio pass out for the guard's life, so that no callback sees a
// buffer or queue being dropped (nothing to wait for on the pass's own thread).
std::unique_lock<std::mutex> holdOffPass() {
    // This thread already holds dispatch, and locking a std::mutex twice from one thread is
    // undefined, so it gets an empty lock.
    if (onDispatchingThread()) {
        return {};
    }
    return std::unique_lock<std::mutex>(registry().dispatch);
}

// The OpenAL format of 16-bit (or 8-bit PCM) data, 0 for none.
int openAlFormat(const AudioClip::Format& format) {
    uint32_t channels = format.channelsPerFrame;
    if (channels != 1 && channels != 2) {
        return 0;
    }
    bool stereo = channels == 2;
    if (format.formatId == AudioClip::FORMAT_LINEAR_PCM) {
        if (format.bitsPerChannel == 8) {
            return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
        }
        if (format.bitsPerChannel == 16) {
            return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        }
        return 0;
    }
    // Decoding yields 16-bit samples whatever the file's bit rate. For these formats the result
    // serves as a check, since uploadLocked takes the channel count from the decoded clip.
    if (format.formatId == AudioClip::FORMAT_VORBIS ||
        format.formatId == AudioClip::FORMAT_MPEG_LAYER_3) {
        return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    }
    return 0;
}

}  // namespace

int32_t AudioQueue::newOutput(const AudioClip::Format& format, OutputCallback callback,
                              void* userData, AudioQueue** out) {
    if (out == nullptr) {
        return BAD_PARAMETER;
    }
    *out = nullptr;
    int alFormat = openAlFormat(format);
    // A rate below 1 would be cut to 0 when uploadLocked converts it to an integer: 0.5 becomes 0.
    if (alFormat == 0 || format.sampleRate < 1 || callback == nullptr) {
        return BAD_FORMAT;
    }
    if (!AudioDevice::ensureOpen()) {
        return NO_DEVICE;
    }
    // Clears any earlier error, so that the check below sees the result of alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || alIsSource(source) != AL_TRUE) {
        Log::write("no audio source left: a sound will not play");
        return NO_SOURCE;
    }
    // Every clip plays where the listener is: no distance or direction.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);

    auto* queue = new AudioQueue();
    queue->format_ = format;
    queue->alFormat_ = alFormat;
    queue->callback_ = callback;
    queue->userData_ = userData;
    queue->source_ = source;
    static std::atomic<uint64_t> made{0};
    queue->serial_ = ++made;

    // The queue is fully set up before it is registered, because the audio thread may visit it as
    // soon as the lock is released.
    Registry& r = registry();
    bool startThread = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.queues.push_back(queue);
        // Decided under the lock, so two threads making their first queues together start one
        // audio thread between them.
        startThread = !r.threadStarted;
        r.threadStarted = true;
    }
    if (startThread) {
        std::thread(&AudioQueue::audioThreadLoop).detach();
    }
    *out = queue;
    return 0;
}

// Unregistering and marking come first, so a running pass skips the queue's remaining callbacks;
// deletion comes after that pass. The registry lock is released before dispatch is taken, as the
// lock order demands. The second argument has no effect.
int32_t AudioQueue::dispose(AudioQueue* queue, bool) {
    if (queue == nullptr) {
        return BAD_PARAMETER;
    }
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.queues.erase(std::remove(r.queues.begin(), r.queues.end(), queue), r.queues.end());
        queue->disposed_ = true;
    }
    if (onDispatchingThread()) {
        r.graveyard.push_back(queue);  // the running pass may still hold it
        return 0;
    }
    std::unique_lock<std::mutex> pass = holdOffPass();
    delete queue;
    return 0;
}

// The source lets go of its buffers before they are deleted, since OpenAL refuses to delete a
// buffer still attached to a source.
AudioQueue::~AudioQueue() {
    std::lock_guard<std::mutex> guard(lock_);
    detachAllLocked();
    alDeleteSources(1, &source_);
    for (auto& buffer : buffers_) {
        if (buffer->alBuffer_ != 0) {
            alDeleteBuffers(1, &buffer->alBuffer_);
        }
    }
}

int32_t AudioQueue::allocateBufferWithPacketDescriptions(uint32_t bytes, uint32_t packets,
                                                         Buffer** out) {
    if (out == nullptr) {
        return BAD_PARAMETER;
    }
    auto buffer = std::make_unique<Buffer>();
    // The vectors get their final size here, which keeps the raw pointers handed to the caller
    // valid for the buffer's life.
    buffer->bytes_.resize(bytes);
    buffer->descriptions_.resize(packets);
    buffer->audioData = buffer->bytes_.data();
    buffer->audioDataBytesCapacity = bytes;
    buffer->packetDescriptions = buffer->descriptions_.data();
    buffer->packetDescriptionCapacity = packets;
    std::lock_guard<std::mutex> guard(lock_);
    *out = buffer.get();
    buffers_.push_back(std::move(buffer));
    return 0;
}

// Must not run beside a pass on another thread, which could be about to pass this buffer to the
// callback.
int32_t AudioQueue::freeBuffer(Buffer* buffer) {
    std::unique_lock<std::mutex> pass = holdOffPass();
    std::lock_guard<std::mutex> guard(lock_);
    if (!ownsLocked(buffer)) {
        return BAD_BUFFER;
    }
    // OpenAL can unqueue only buffers it has finished, so removing one still on the source means
    // stopping and emptying the whole queue. The other buffers stay allocated but get no callback,
    // and start is needed again.
    if (std::find(onSource_.begin(), onSource_.end(), buffer) != onSource_.end()) {
        detachAllLocked();
        started_ = false;
    }
    pending_.erase(std::remove(pending_.begin(), pending_.end(), buffer), pending_.end());
    played_.erase(std::remove(played_.begin(), played_.end(), buffer), played_.end());
    if (buffer->alBuffer_ != 0) {
        alDeleteBuffers(1, &buffer->alBuffer_);
    }
    // Destroys the buffer, so each list above must have dropped its pointer first. The search
    // cannot miss: ownership was checked under the same lock.
    buffers_.erase(std::find_if(buffers_.begin(), buffers_.end(),
                                [buffer](const auto& b) { return b.get() == buffer; }));
    return 0;
}

void AudioQueue::setIndependentOfSession(bool independent) {
    independentOfSession_.store(independent);
}

// While the queue is stopped or paused the buffer just waits in pending_ for start; while it runs,
// the buffer goes to the source at once.
int32_t AudioQueue::enqueueBuffer(Buffer* buffer) {
    if (!independentOfSession_.load() && !AudioSession::isActive()) {
        return AudioSession::NOT_ACTIVE;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (!ownsLocked(buffer) || buffer->audioDataByteSize == 0 ||
        buffer->audioDataByteSize > buffer->audioDataBytesCapacity) {
        return BAD_BUFFER;
    }
    if (format_.formatId == AudioClip::FORMAT_LINEAR_PCM) {
        // The caller may have refilled the buffer: PCM is uploaded again (only
        // a compressed clip's decoding is kept).
        buffer->uploaded_ = false;
    }
    pending_.push_back(buffer);
    if (started_ && !paused_) {
        int32_t result = submitPendingLocked();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // A source that runs out of buffers stops by itself. submitPendingLocked has already taken
        // the finished ones off, so playing begins with the new buffer.
        if (result == 0 && state != AL_PLAYING) {
            alSourcePlay(source_);
        }
        return result;
    }
    return 0;
}

// Has nothing to push out: a running queue submits each buffer as it is enqueued.
int32_t AudioQueue::flush() {
    return 0;
}

// Also resumes after pause, from where the source halted. With no buffer yet the queue still
// counts as started, and the first enqueueBuffer sets it playing. If an upload fails, the started
// and paused marks stay as they were.
int32_t AudioQueue::start() {
    std::lock_guard<std::mutex> guard(lock_);
    int32_t result = submitPendingLocked();
    if (result != 0) {
        return result;
    }
    started_ = true;
    paused_ = false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Playing again would restart the source from its first buffer.
    if (!onSource_.empty() && state != AL_PLAYING) {
        alSourcePlay(source_);
    }
    return 0;
}

int32_t AudioQueue::pause() {
    std::lock_guard<std::mutex> guard(lock_);
    if (started_) {
        alSourcePause(source_);
        paused_ = true;
    }
    return 0;
}

// Takes effect at once whatever the argument. Buffers dropped from the lists get no callback but
// remain allocated and can be enqueued again. Called from another thread, it returns with no
// callback still running.
int32_t AudioQueue::stop(bool) {
    std::unique_lock<std::mutex> pass = holdOffPass();
    std::lock_guard<std::mutex> guard(lock_);
    detachAllLocked();
    started_ = false;
    paused_ = false;
    return 0;
}

int32_t AudioQueue::setParameter(uint32_t parameter, float value) {
    // Written as a negated comparison so that NaN is refused along with negative volumes.
    if (parameter != PARAM_VOLUME || !(value >= 0.0f)) {
        return BAD_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(lock_);
    alSourcef(source_, AL_GAIN, value);
    return 0;
}

// On entry size holds the room in out, at least 4 bytes; on return, the bytes written.
int32_t AudioQueue::getProperty(uint32_t property, void* out, uint32_t* size) {
    if (property != PROPERTY_IS_RUNNING || out == nullptr || size == nullptr ||
        *size < sizeof(uint32_t)) {
        return BAD_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t running = runningLocked() ? 1 : 0;
    std::memcpy(out, &running, sizeof running);
    *size = sizeof running;
    return 0;
}

// Runs one pass on the calling thread. A callback must not call it, as its thread already holds
// dispatch.
void AudioQueue::runCallbacksNow() {
    Registry& r = registry();
    std::lock_guard<std::mutex> dispatchGuard(r.dispatch);
    r.dispatcher.store(std::this_thread::get_id(), std::memory_order_release);
    std::vector<AudioQueue*> queues;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        // Works on a copy, so callbacks can create or dispose queues without upsetting the loop or
        // meeting a held registry lock.
        queues = r.queues;
    }
    std::vector<Played> played;
    for (AudioQueue* queue : queues) {
        queue->collectPlayed(played);
    }
    for (const Played& p : played) {
        bool live;
        {
            std::lock_guard<std::mutex> guard(r.lock);
            // Reading a disposed queue is still valid here: its deletion waits for dispatch or,
            // from a callback, for the graveyard below.
            live = !p.queue->disposed_;
        }
        if (!live) {
            continue;
        }
        {
            // An earlier callback may have freed this buffer.
            std::lock_guard<std::mutex> guard(p.queue->lock_);
            // If buffers A and B both finished and A's callback frees B, B's entry is still in the
            // list but no longer owned, and is skipped.
            if (!p.queue->ownsLocked(p.buffer)) {
                continue;
            }
        }
        p.queue->callback_(p.queue->userData_, p.queue, p.buffer);
    }
    // Deleted last, when no entry of this pass can refer to these queues any more.
    for (AudioQueue* queue : r.graveyard) {
        delete queue;
    }
    r.graveyard.clear();
    r.dispatcher.store(std::thread::id(), std::memory_order_release);
}

int AudioQueue::liveQueues() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return int(r.queues.size());
}

// Compares addresses without reading through the pointer, so a buffer already freed can be asked
// about.
bool AudioQueue::ownsLocked(Buffer* buffer) const {
    return buffer != nullptr && std::any_of(buffers_.begin(), buffers_.end(),
                                            [buffer](const auto& b) { return b.get() == buffer; });
}

// Fills the OpenAL buffer unless an earlier upload still holds. The mark is set only on success,
// so a buffer that failed is tried afresh when enqueued again.
int32_t AudioQueue::uploadLocked(Buffer* buffer) {
    if (buffer->uploaded_) {
        return 0;
    }
    if (buffer->alBuffer_ == 0) {
        alGenBuffers(1, &buffer->alBuffer_);
    }
    uint32_t bytes = buffer->audioDataByteSize;
    if (format_.formatId == AudioClip::FORMAT_LINEAR_PCM) {
        uint32_t frameBytes =
            std::max<uint32_t>(1, format_.channelsPerFrame * (format_.bitsPerChannel / 8));
        // Cuts an incomplete last frame: in 16-bit stereo a frame is 4 bytes, so 1026 bytes become
        // 1024, and 3 bytes become 0 and are refused.
        bytes -= bytes % frameBytes;
        if (bytes == 0) {
            return BAD_BUFFER;
        }
        alBufferData(buffer->alBuffer_, alFormat_, buffer->audioData, ALsizei(bytes),
                     ALsizei(format_.sampleRate));
    } else {
        AudioClip::Pcm pcm;
        if (!AudioClip::decode(format_.formatId, buffer->audioData, bytes, pcm) ||
            (pcm.channels != 1 && pcm.channels != 2)) {
            return CANNOT_DECODE;
        }
        // Channels and rate come from the decoded clip, not from the format given to newOutput.
        alBufferData(buffer->alBuffer_, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     pcm.samples.data(), ALsizei(pcm.samples.size() * sizeof(int16_t)),
                     ALsizei(pcm.sampleRate));
    }
    buffer->uploaded_ = true;
    return 0;
}

// Uploads and queues in order of arrival. A buffer that fails is dropped and ends the run, while
// those behind it stay pending for the next call.
int32_t AudioQueue::submitPendingLocked() {
    reapLocked();
    while (!pending_.empty()) {
        Buffer* buffer = pending_.front();
        int32_t result = uploadLocked(buffer);
        if (result != 0) {
            pending_.pop_front();
            return result;
        }
        ALuint name = buffer->alBuffer_;
        alSourceQueueBuffers(source_, 1, &name);
        // onSource_ mirrors OpenAL's own queue, oldest first; reapLocked depends on the two orders
        // matching.
        onSource_.push_back(buffer);
        pending_.pop_front();
    }
    return 0;
}

// OpenAL finishes buffers in queue order, so each one unqueued is the front of onSource_. With
// three queued and two processed, the first two move to played_ and the third stays.
void AudioQueue::reapLocked() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !onSource_.empty(); --processed) {
        ALuint name = 0;
        alSourceUnqueueBuffers(source_, 1, &name);
        played_.push_back(onSource_.front());
        onSource_.pop_front();
    }
}

void AudioQueue::detachAllLocked() {
    // The stop must come first: OpenAL rejects clearing AL_BUFFER on a playing or paused source.
    // Clearing it then releases the whole queue at once.
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    onSource_.clear();
    pending_.clear();
    played_.clear();
}

// Finished buffers are moved off first, so a started queue that has run dry answers false even
// before its callbacks have run.
bool AudioQueue::runningLocked() {
    reapLocked();
    return started_ && !paused_ && !onSource_.empty();
}

void AudioQueue::collectPlayed(std::vector<Played>& played) {
    std::lock_guard<std::mutex> guard(lock_);
    reapLocked();
    for (Buffer* buffer : played_) {
        played.push_back({this, buffer});
    }
    // Emptied so that each playing of a buffer is reported once.
    played_.clear();
}

// Never returns. The pause between passes means a callback can trail the end of its buffer by 2 ms
// or more.
void AudioQueue::audioThreadLoop() {
    for (;;) {
        runCallbacksNow();
        std::this_thread::sleep_for(AUDIO_PASS_INTERVAL);
    }
}

}  // namespace platform
