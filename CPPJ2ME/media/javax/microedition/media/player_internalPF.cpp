/*
 * Plays one sound clip through either an audio queue or, in PCM mode, an OpenAL source.
 * setSoundData parses the clip, and the parser's callbacks create the output and fill it with the
 * packets; playSoundData then rewinds and starts it, while resumePlayback continues from where it
 * stands. Caller and audio thread share the atomic flags: bufferQueued says the queue holds the
 * current buffer, stopped that playback ended or was paused, inactive that an interruption made
 * the queue unusable. An audio session interruption pauses the sounds, and the next start of an
 * inactive player parses its clip again into a new queue.
 */
#include "javax/microedition/media/player_internalPF.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>

#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/PlayerImpl.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/Log.h"

namespace javax::microedition::media {

using platform::AudioClip;
using platform::AudioQueue;
using platform::AudioSession;

std::atomic<bool> player_internalPF::in_an_interrupt{false};
std::atomic<bool> player_internalPF::initialised_audio_session{false};
// Null selects plain alBufferData in uploadPcm.
void (*player_internalPF::alBufferDataStatic_proc)(int, int, const void*, int, int) = nullptr;

namespace {

// Volumes are percentages; the factor is the single-precision 0.01.
float gainOf(uint16_t level) {
    // Level 50 gives 0.5 and 100 gives 1.0. Callers filter out VOLUME_NOT_SET first, since it is a
    // marker and not a percentage.
    return float(level) * 0.01f;
}

AbstractPlatformPlayer* makePlatformPlayer() {
    return new player_internalPF();
}

}  // namespace

void player_internalPF::install() {
    PlayerImpl::setPlatformPlayerMaker(&makePlatformPlayer);
}

uint32_t audioSessionCategory(bool keepMp3sPlayingInBackground) {
    // Ambient sound mixes with audio from other applications; media playback silences it.
    return keepMp3sPlayingInBackground ? AudioSession::CATEGORY_AMBIENT_SOUND
                                       : AudioSession::CATEGORY_MEDIA_PLAYBACK;
}

player_internalPF::player_internalPF(bool queueModeOn) : queueMode(queueModeOn) {}

player_internalPF::~player_internalPF() {
    // The queue was created with this object as its callback data, so it must be disposed of
    // before the object goes away. Calling destroy twice is harmless because it resets each handle
    // it frees.
    destroy();
}

bool player_internalPF::setSoundData(void* clipData, int64_t clipLength) {
    // Only the pointer is kept, and resumePlayback parses the same memory again after an
    // interruption, so the clip has to stay valid until then. A null or empty clip also returns
    // true; on a new player the failure shows at the start, which finds neither queue nor source.
    data = clipData;
    length = clipLength;
    bufferQueued.store(false);
    busy.store(true);
    destroyed.store(false);
    // uploadPcm appends, so bytes left here would play ahead of the new clip.
    pcmHeld.clear();
    if (clipData != nullptr && clipLength > 0) {
        AudioClip clip(this, &audioFileStream_Properties, &audioFileStream_Packets);
        // The callbacks run inside this call: clip is a local object, and the flags set below
        // count on the parse being over.
        clip.parseBytes(clipData, size_t(clipLength));
    }
    busy.store(false);
    inactive.store(false);
    ready.store(false);
    return true;
}

void player_internalPF::audioFileStream_Properties(void* clientData, AudioClip& clip,
                                                   uint32_t propertyId) {
    auto* self = static_cast<player_internalPF*>(clientData);
    switch (propertyId) {
        case AudioClip::READY_TO_PRODUCE_PACKETS:
            self->onReady();
            break;
        case AudioClip::BYTE_COUNT:
            self->byteCount = clip.byteCount();
            break;
        case AudioClip::DATA_FORMAT:
            self->onDataFormat(clip.dataFormat());
            break;
        default:
            break;
    }
}

void player_internalPF::onReady() {
    if (queueMode) {
        // The queue is built from format, so the parser has to report DATA_FORMAT before
        // READY_TO_PRODUCE_PACKETS.
        int32_t result = AudioQueue::newOutput(format, &audioqueue_Callback, this, &queue);
        if (result != 0 && result != AudioQueue::NO_DEVICE) {
            platform::Log::write("audio queue not created (%d): the clip will not play",
                                 int(result));
        }
    }
    // The session is shared by the players and set up once. The flag is set only after initialize
    // succeeds, so after a failure the next clip tries again.
    if (!initialised_audio_session.load() &&
        AudioSession::initialize(&interruptionListenerCallback, nullptr) == 0) {
        uint32_t category = audioSessionCategory(
            javax::microedition::lcdui::DisplayModes::KEEP_MP3S_PLAYING_IN_BACKGROUND);
        AudioSession::setProperty(AudioSession::PROPERTY_AUDIO_CATEGORY, sizeof category,
                                  &category);
        AudioSession::setActive(true);
        initialised_audio_session.store(true);
    }
    ready.store(true);
}

void player_internalPF::onDataFormat(const AudioClip::Format& parsed) {
    format = parsed;
    // Compressed formats have no OpenAL equivalent here and leave alFormat as it was. For PCM, 16
    // bits with 2 channels selects AL_FORMAT_STEREO16, while 24 bits selects nothing; uploadPcm
    // makes no source while alFormat is -1.
    if (format.formatId != AudioClip::FORMAT_LINEAR_PCM) {
        return;
    }
    bool mono = format.channelsPerFrame == 1;
    bool stereo = format.channelsPerFrame == 2;
    if (format.bitsPerChannel == 8 && (mono || stereo)) {
        alFormat = mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    } else if (format.bitsPerChannel == 16 && (mono || stereo)) {
        alFormat = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    }
}

void player_internalPF::audioFileStream_Packets(void* clientData, uint32_t numberBytes,
                                                uint32_t numberPackets, const void* inputData,
                                                const AudioClip::PacketDescription* descs) {
    auto* self = static_cast<player_internalPF*>(clientData);
    if (self->queueMode) {
        self->gatherQueuePackets(numberBytes, numberPackets, inputData, descs);
    } else {
        self->uploadPcm(inputData, numberBytes);
    }
}

// Every packets call of a clip goes into one buffer (the last call alone would
// play only the clip's end). The first buffer is enqueued during the parse;
// a grown buffer replaces it and is enqueued at the next start.
void player_internalPF::gatherQueuePackets(uint32_t numberBytes, uint32_t numberPackets,
                                           const void* inputData,
                                           const AudioClip::PacketDescription* descs) {
    if (queue == nullptr) {
        return;  // no device or no source: nothing can hold the packets
    }
    uint32_t heldBytes = buffer != nullptr ? buffer->audioDataByteSize : 0;
    uint32_t heldPackets = buffer != nullptr ? buffer->packetDescriptionCount : 0;
    AudioQueue::Buffer* grown = nullptr;
    // Sized for old and new data together: 1000 bytes in 10 packets held plus 400 bytes in 4
    // packets asks for 1400 bytes and 14 descriptions. If this fails, the earlier buffer stays in
    // use.
    if (queue->allocateBufferWithPacketDescriptions(heldBytes + numberBytes,
                                                    heldPackets + numberPackets, &grown) != 0) {
        return;
    }
    auto* bytes = static_cast<uint8_t*>(grown->audioData);
    if (buffer != nullptr) {
        std::memcpy(bytes, buffer->audioData, heldBytes);
        std::copy_n(buffer->packetDescriptions, heldPackets, grown->packetDescriptions);
    }
    std::memcpy(bytes + heldBytes, inputData, numberBytes);
    grown->audioDataByteSize = heldBytes + numberBytes;
    if (descs != nullptr) {
        for (uint32_t i = 0; i < numberPackets; ++i) {
            AudioClip::PacketDescription d = descs[i];
            // Offsets arrive relative to this call's data. With 1000 bytes already held, a packet
            // at offset 0 now begins at 1000.
            d.startOffset += heldBytes;
            grown->packetDescriptions[heldPackets + i] = d;
        }
        grown->packetDescriptionCount = heldPackets + numberPackets;
    }
    if (buffer != nullptr) {
        queue->freeBuffer(buffer);
    }
    // Set before enqueue, which sends whatever this member points to.
    buffer = grown;
    if (!bufferQueued.load()) {
        if (!blocked()) {
            enqueue();
        }
    } else {
        stopped.store(true);  // the enqueued buffer was replaced: re-enqueue at start
    }
}

// PCM mode: the bytes held so far, in one OpenAL buffer on one source. A
// format OpenAL cannot take makes no source, so starts fail.
void player_internalPF::uploadPcm(const void* inputData, uint32_t numberBytes) {
    const auto* bytes = static_cast<const uint8_t*>(inputData);
    // Bytes are kept even when no upload is possible yet, since each upload sends the whole of
    // pcmHeld: calls of 100 and 50 bytes upload 100 and then 150.
    pcmHeld.insert(pcmHeld.end(), bytes, bytes + numberBytes);
    if (alFormat == -1 || !platform::AudioDevice::ensureOpen()) {
        return;
    }
    if (alSource == -1) {
        ALuint name = 0;
        // Clears any earlier error, so that the check below reports only on these two generate
        // calls.
        alGetError();
        alGenBuffers(1, &name);
        alBuffer = int(name);
        alGenSources(1, &name);
        if (alGetError() != AL_NO_ERROR) {
            ALuint b = ALuint(alBuffer);
            alDeleteBuffers(1, &b);
            alBuffer = -1;
            return;
        }
        alSource = int(name);
        // Position 0 relative to the listener keeps the sound from being panned or weakened by
        // distance.
        alSourcei(ALuint(alSource), AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(ALuint(alSource), AL_POSITION, 0, 0, 0);
    }
    // OpenAL does not accept new data for a buffer attached to a source, so it is detached, filled
    // and attached again.
    alSourcei(ALuint(alSource), AL_BUFFER, 0);
    ALsizei rate = ALsizei(format.sampleRate);
    if (alBufferDataStatic_proc != nullptr) {
        alBufferDataStatic_proc(alBuffer, alFormat, pcmHeld.data(), int(pcmHeld.size()), rate);
    } else {
        alBufferData(ALuint(alBuffer), alFormat, pcmHeld.data(), ALsizei(pcmHeld.size()), rate);
    }
    alSourcei(ALuint(alSource), AL_BUFFER, alBuffer);
}

// The queue has played the buffer out (or handed back one it no longer holds).
// Runs on the audio thread: only flags and the queue it is handed.
void player_internalPF::audioqueue_Callback(void* userData, AudioQueue* fromQueue,
                                            AudioQueue::Buffer* played) {
    auto* self = static_cast<player_internalPF*>(userData);
    if (self->bufferQueued.load()) {
        // The clip has ended. bufferQueued stays set, so playSoundData must clear it before the
        // same buffer can be enqueued again.
        self->stopped.store(true);
        return;
    }
    if (self->blocked()) {
        return;
    }
    // Replays what it was handed; a refusal leaves the clip finished.
    if (fromQueue->enqueueBuffer(played) == 0) {
        self->stopped.store(false);
        self->bufferQueued.store(true);
    } else {
        self->stopped.store(true);
    }
}

// '!act' (the session went inactive) drops the queue: the next start finds
// none and fails. Every other refusal fails too, so that an empty clip never
// reads as playing.
bool player_internalPF::enqueue() {
    int32_t result = queue->enqueueBuffer(buffer);
    if (result == AudioSession::NOT_ACTIVE) {
        // This sets queue to null, so after a false result callers must not use queue without
        // testing it.
        destroy();
        return false;
    }
    if (result != 0) {
        return false;
    }
    queue->flush();
    stopped.store(false);
    bufferQueued.store(true);
    return true;
}

bool player_internalPF::playSoundData() {
    // Also sets stopped, which leads queue mode into the enqueue below.
    seekToTime(0);
    if (queueMode && stopped.load()) {
        bufferQueued.store(false);
        // Only a refused enqueue ends the start here. With no queue, no buffer or a blocked
        // player, resumePlayback decides the result.
        if (!blocked() && queue != nullptr && buffer != nullptr && !enqueue()) {
            return false;
        }
    }
    return resumePlayback();
}

bool player_internalPF::resumePlayback() {
    // PCM players have no queue and go on to the source below. A queue player in an interruption
    // gets there too, finds no source and returns false.
    if (queue != nullptr && !in_an_interrupt.load()) {
        if (inactive.load()) {
            // The queue stopped at the interruption: parse into a fresh one.
            destroy();
            setSoundData(data, length);
            // Lets the newly parsed buffer pass through the enqueue below.
            bufferQueued.store(false);
            if (queue == nullptr) {
                return false;
            }
        }
        if (buffer == nullptr) {
            return false;  // nothing to play: the clip held no data
        }
        // After a plain pause bufferQueued is still set, so the queue continues where it paused
        // instead of receiving the buffer twice.
        if (!bufferQueued.load() && !blocked() && !enqueue()) {
            return false;
        }
        // Applied at each start because the level may have been set before this queue existed.
        uint16_t level = volume.load();
        if (level != VOLUME_NOT_SET) {
            queue->setParameter(AudioQueue::PARAM_VOLUME, gainOf(level));
        }
        int32_t result = queue->start();
        if (result == 0) {
            busy.store(true);
            stopped.store(false);
            return true;
        }
        platform::Log::write("audio queue did not start (%d)", int(result));
        // Later starts find no queue and fail until setSoundData builds another.
        destroy();
        return false;
    }
    if (alSource != -1) {
        uint16_t level = volume.load();
        if (level != VOLUME_NOT_SET) {
            alSourcef(ALuint(alSource), AL_GAIN, gainOf(level));
        }
        alSourcePlay(ALuint(alSource));
        busy.store(true);
        return true;
    }
    return false;
}

bool player_internalPF::pausePlayback() {
    if (queue == nullptr) {
        if (alSource != -1) {
            alSourcePause(ALuint(alSource));
            return true;
        }
        return false;
    }
    // An inactive queue is left alone and the pause still counts as done.
    if (!inactive.load()) {
        queue->pause();
        stopped.store(true);
    }
    return true;
}

bool player_internalPF::hasIncompletePlaybackTask() {
    if (!queueMode) {
        if (alSource != -1) {
            ALint state = AL_STOPPED;
            alGetSourcei(ALuint(alSource), AL_SOURCE_STATE, &state);
            // Only AL_STOPPED counts as finished, so a paused or rewound source still reads as
            // busy.
            busy.store(state != AL_STOPPED);
        }
        return busy.load();
    }
    // An inactive player counts as busy only while the interruption lasts:
    // afterwards its paused queue reads as finished, so its media player ends
    // and can be started again.
    if (in_an_interrupt.load()) {
        return true;
    }
    // Set by the callback at the clip's end and also by pausePlayback, so a paused queue reads as
    // finished too.
    if (stopped.load()) {
        busy.store(false);
        return false;
    }
    if (queue != nullptr) {
        uint32_t running = 0;
        uint32_t size = sizeof running;
        if (queue->getProperty(AudioQueue::PROPERTY_IS_RUNNING, &running, &size) == 0) {
            busy.store(running != 0);
            return running != 0;
        }
    }
    return busy.load();
}

int64_t player_internalPF::seekToTime(int64_t timeUs) {
    // Only a rewind to the start is supported; other times change nothing.
    if (timeUs != 0) {
        return 0;
    }
    if (queue != nullptr) {
        queue->stop(true);
    }
    // Cleared after the stop: if stopping hands the buffer back through the callback, a flag still
    // set makes the callback record the end, whereas a cleared one would let it enqueue the buffer
    // again.
    bufferQueued.store(false);
    stopped.store(true);
    if (alSource != -1) {
        alSourceRewind(ALuint(alSource));
    }
    return 0;
}

int64_t player_internalPF::getPlaybackPos() {
    return -1;
}

bool player_internalPF::setVolume(int32_t level) {
    // Keeps the low 16 bits, so 65586 is stored as 50. Without an output the level is just
    // remembered, and resumePlayback applies it.
    auto stored = uint16_t(level);
    volume.store(stored);
    if (stored == VOLUME_NOT_SET) {
        return true;
    }
    if (queue != nullptr && !blocked()) {
        queue->setParameter(AudioQueue::PARAM_VOLUME, gainOf(stored));
    }
    if (alSource != -1) {
        alSourcef(ALuint(alSource), AL_GAIN, gainOf(stored));
    }
    return true;
}

int32_t player_internalPF::getVolume() {
    return volume.load();
}

void player_internalPF::destroy() {
    // The data pointer and length survive this call, which is what lets resumePlayback destroy the
    // queue and then parse the clip again.
    if (queue != nullptr) {
        if (!inactive.load()) {
            queue->stop(true);
        }
        // Disposing frees the queue's buffers too.
        AudioQueue::dispose(queue, true);
        queue = nullptr;
        buffer = nullptr;
        bufferQueued.store(false);
    }
    // The source first: OpenAL keeps a buffer that a source still holds.
    if (alSource != -1) {
        ALuint name = ALuint(alSource);
        alDeleteSources(1, &name);
        alSource = -1;
    }
    if (alBuffer != -1) {
        ALuint name = ALuint(alBuffer);
        alDeleteBuffers(1, &name);
        alBuffer = -1;
    }
    busy.store(false);
    destroyed.store(true);
}

// Deletable once destroyed (its media player closed), so the manager frees
// closed players and their clips.
bool player_internalPF::canBeDeleted() {
    if (destroyed.load()) {
        return true;
    }
    if (queueMode) {
        return queue == nullptr && !inactive.load() && ready.load();
    }
    return alSource == -1;
}

void player_internalPF::interrupt() {
    // Pausing comes first because pausePlayback skips the queue once inactive is set.
    pausePlayback();
    markInactive();
}

void player_internalPF::interruptionListenerCallback(void*, uint32_t state) {
    if (state == AudioSession::BEGIN_INTERRUPTION) {
        // Set before the sounds are paused, so that from here on resumePlayback starts no queue
        // and queue players report an unfinished task.
        in_an_interrupt.store(true);
        Manager::pauseAllSounds();
        AudioSession::setActive(false);
    } else if (state == AudioSession::END_INTERRUPTION) {
        // The session becomes active before the flag clears; in the other order a start in between
        // could meet NOT_ACTIVE and lose its queue. Nothing is restarted here.
        AudioSession::setActive(true);
        in_an_interrupt.store(false);
    }
}

void player_internalPF::resetStatics() {
    // The next clip that becomes ready initializes the audio session again.
    in_an_interrupt.store(false);
    initialised_audio_session.store(false);
}

}  // namespace javax::microedition::media
