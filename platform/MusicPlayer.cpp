/*
 * Plays a queue of music files through one audio output, decoding ahead of what is heard. Buffers
 * circulate: fillAndStart takes them from free_, fills them from decoder_ and records them in
 * inFlight_, and onBufferPlayed returns them and refills. decodeIndex_ is the item being decoded
 * and current_ the item heard; they differ while the tail of one song plays and the next is
 * already being decoded. Methods that move or halt playback take control_ before state_, while the
 * callback takes state_ alone. Repositioning calls silenceOutput first, then moveTo.
 */
#include "platform/MusicPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace platform {

namespace {

constexpr uint32_t FRAME_BYTES = MusicDecoder::OUTPUT_CHANNELS * sizeof(int16_t);

// In linear PCM a packet is one frame, so both byte sizes are FRAME_BYTES: 2 channels of 2 bytes,
// 4 in all.
AudioClip::Format streamFormat() {
    AudioClip::Format format;
    format.sampleRate = MusicDecoder::OUTPUT_RATE;
    format.formatId = AudioClip::FORMAT_LINEAR_PCM;
    format.formatFlags = AudioClip::FLAG_SIGNED_INTEGER | AudioClip::FLAG_PACKED;
    format.bytesPerPacket = FRAME_BYTES;
    format.framesPerPacket = 1;
    format.bytesPerFrame = FRAME_BYTES;
    format.channelsPerFrame = MusicDecoder::OUTPUT_CHANNELS;
    format.bitsPerChannel = 16;
    return format;
}

// Rounds rather than truncates, because a frame count that went through position()'s division may
// come back a hair below the whole number.
int64_t framesAt(double seconds) {
    return int64_t(std::llround(seconds * MusicDecoder::OUTPUT_RATE));
}

}  // namespace

MusicPlayer::~MusicPlayer() {
    releaseOutput();
}

MusicPlayer& MusicPlayer::applicationMusicPlayer() {
    static MusicPlayer* player = new MusicPlayer();  // lives as long as the audio thread
    return *player;
}

void MusicPlayer::setRepeatMode(int mode) {
    std::lock_guard<std::mutex> guard(state_);
    // Takes effect when advanceDecoder next runs past the last item; nothing already decoded
    // changes.
    repeat_ = mode;
}

int MusicPlayer::repeatMode() const {
    std::lock_guard<std::mutex> guard(state_);
    return repeat_;
}

void MusicPlayer::setQueue(std::vector<MusicLibrary::Item> items) {
    std::lock_guard<std::mutex> control(control_);
    // Must come before the swap: buffers in flight carry indexes into the old items_, and
    // onBufferPlayed would apply them to the new queue. It locks state_ itself, so that lock
    // cannot be held yet.
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    items_ = std::move(items);
    // Set before moveTo, which would start the new queue at once if the state were still PLAYING.
    state_value_ = STOPPED;
    moveTo(items_.empty() ? std::nullopt : std::optional<size_t>(0), 0);
}

std::vector<MusicLibrary::Item> MusicPlayer::queue() const {
    std::lock_guard<std::mutex> guard(state_);
    return items_;
}

std::optional<MusicLibrary::Item> MusicPlayer::nowPlayingItem() const {
    std::lock_guard<std::mutex> guard(state_);
    if (!current_) {
        return std::nullopt;
    }
    return items_[*current_];
}

void MusicPlayer::setNowPlayingItem(const MusicLibrary::Item& item) {
    std::lock_guard<std::mutex> control(control_);
    std::optional<size_t> index;
    {
        std::lock_guard<std::mutex> guard(state_);
        // Items compare by path, so the first entry with that path is chosen, and an unknown item
        // leaves playback undisturbed. The index stays good after state_ is released, because
        // setQueue needs control_ as well.
        auto found = std::find(items_.begin(), items_.end(), item);
        if (found == items_.end()) {
            return;
        }
        index = size_t(found - items_.begin());
    }
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    moveTo(index, 0);
}

double MusicPlayer::currentPlaybackTime() const {
    std::lock_guard<std::mutex> guard(state_);
    // The oldest buffer in flight is the one being heard, so the time advances in steps of one
    // buffer and not with the decoder, which is further on.
    if (!inFlight_.empty()) {
        return double(inFlight_.front().startFrame) / MusicDecoder::OUTPUT_RATE;
    }
    return startTime_;
}

void MusicPlayer::setCurrentPlaybackTime(double seconds) {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    moveTo(current_, std::max(0.0, seconds));
}

int MusicPlayer::playbackState() const {
    std::lock_guard<std::mutex> guard(state_);
    return state_value_;
}

void MusicPlayer::play() {
    std::lock_guard<std::mutex> control(control_);
    std::lock_guard<std::mutex> guard(state_);
    if (items_.empty() || state_value_ == PLAYING) {
        return;
    }
    if (!current_) {
        // Nothing is current after the queue has played out, so play begins again at the first
        // item. The state is not yet PLAYING here, so moveTo only opens the decoder.
        moveTo(0, 0);
    }
    state_value_ = PLAYING;
    // After a pause the buffers are still in flight; this tops them up and starts the output again
    // where it halted.
    fillAndStart();
}

void MusicPlayer::pause() {
    std::lock_guard<std::mutex> control(control_);
    std::lock_guard<std::mutex> guard(state_);
    if (state_value_ != PLAYING) {
        return;
    }
    state_value_ = PAUSED;
    if (output_ != nullptr) {
        output_->pause();
    }
}

void MusicPlayer::stop() {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    // As in setQueue, the state changes first so that moveTo rewinds the current item without
    // refilling buffers.
    state_value_ = STOPPED;
    moveTo(current_, 0);
}

void MusicPlayer::skipToNextItem() {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    std::optional<size_t> next;
    if (current_ && *current_ + 1 < items_.size()) {
        next = *current_ + 1;
    }
    moveTo(next, 0);
}

void MusicPlayer::skipToPreviousItem() {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    std::optional<size_t> previous;
    if (current_ && *current_ > 0) {
        previous = *current_ - 1;
    }
    moveTo(previous, 0);
}

void MusicPlayer::skipToBeginning() {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    std::lock_guard<std::mutex> guard(state_);
    if (items_.empty()) {
        return;
    }
    moveTo(current_ ? current_ : std::optional<size_t>(0), 0);
}

void MusicPlayer::releaseOutput() {
    std::lock_guard<std::mutex> control(control_);
    silenceOutput();
    AudioQueue* output = nullptr;
    {
        std::lock_guard<std::mutex> guard(state_);
        state_value_ = STOPPED;
        moveTo(current_, 0);
        output = output_;
        output_ = nullptr;
        // Lets a later play try to open an output again after an earlier failure.
        outputFailed_ = false;
        // These buffers were allocated by the output about to be disposed of, so none may be kept
        // for the next one.
        free_.clear();
    }
    if (output != nullptr) {
        // Done without state_, which a callback still running needs in order to finish.
        AudioQueue::dispose(output, true);  // waits out a running callback
    }
}

void MusicPlayer::bufferPlayed(void* self, AudioQueue*, AudioQueue::Buffer* buffer) {
    static_cast<MusicPlayer*>(self)->onBufferPlayed(buffer);
}

void MusicPlayer::onBufferPlayed(AudioQueue::Buffer* buffer) {
    std::lock_guard<std::mutex> guard(state_);
    auto played = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [buffer](const InFlight& f) { return f.buffer == buffer; });
    if (played == inFlight_.end()) {
        return;  // from before a stop: nothing of ours any more
    }
    // Buffers come back in play order: this one and any before it are done.
    for (auto it = inFlight_.begin(); it != played + 1; ++it) {
        free_.push_back(it->buffer);
    }
    inFlight_.erase(inFlight_.begin(), played + 1);
    // Refilling comes before the checks below, so an empty inFlight_ there means that no more
    // sound could be queued.
    if (state_value_ == PLAYING && !ended_) {
        fillAndStart();
    }
    if (!inFlight_.empty()) {
        // The item heard changes here, not when the decoder moves on: with buffers of items 0, 0,
        // 1 in flight, current_ becomes 1 once both buffers of item 0 are back.
        current_ = inFlight_.front().index;
    } else if (ended_) {
        // The end of the queue (or nothing decodes): the player stops.
        state_value_ = STOPPED;
        current_.reset();
        startTime_ = 0;
        ended_ = false;
    } else if (decodeIndex_) {
        // Nothing is in flight but a song is still open, as when the last buffer returns during a
        // pause; the decoder's position is then the time to resume from.
        current_ = decodeIndex_;
        startTime_ = decoder_.position();
    }
}

// Control thread, control lock held, state lock not held: stops the output
// (which waits for a running callback) and takes every buffer back.
void MusicPlayer::silenceOutput() {
    AudioQueue* output = nullptr;
    {
        std::lock_guard<std::mutex> guard(state_);
        output = output_;
        if (!inFlight_.empty()) {
            // The time heard now stays the item's time.
            startTime_ = double(inFlight_.front().startFrame) / MusicDecoder::OUTPUT_RATE;
        }
    }
    // state_ is free during the stop: the callback being waited for may need it, and holding it
    // would leave each side waiting for the other.
    if (output != nullptr) {
        output->stop(true);
    }
    std::lock_guard<std::mutex> guard(state_);
    for (const InFlight& f : inFlight_) {
        free_.push_back(f.buffer);
    }
    inFlight_.clear();
}

// Runs with state_ held. If the item does not open, decodeIndex_ stays empty and fillAndStart
// looks for the next one that decodes.
void MusicPlayer::moveTo(std::optional<size_t> index, double seconds) {
    current_ = index;
    ended_ = false;
    startTime_ = index ? seconds : 0;
    decoder_.close();
    decodeIndex_.reset();
    if (index && openDecoderAt(*index) && seconds > 0) {
        decoder_.seek(seconds);
        // Read back because the seek may land elsewhere: asking for 500 s in a 200 s song gives
        // 200.
        startTime_ = decoder_.position();
    }
    if (state_value_ == PLAYING && index) {
        fillAndStart();
    }
}

// Keeps decodeIndex_ in step with decoder_: it has a value just when that item is open.
bool MusicPlayer::openDecoderAt(size_t index) {
    if (index >= items_.size() || !decoder_.open(items_[index].path)) {
        decodeIndex_.reset();
        return false;
    }
    decodeIndex_ = index;
    return true;
}

// After the decoder's item: the next entry that decodes (wrapping with
// REPEAT_ALL), at most one pass over the queue; false (nothing open) when the
// queue ends or nothing decodes.
bool MusicPlayer::advanceDecoder() {
    // After a failed open the pass starts at the item heard, else after the
    // decoder's item.
    size_t candidate = decodeIndex_ ? *decodeIndex_ + 1 : current_.value_or(0);
    decoder_.close();
    decodeIndex_.reset();
    // Counting tries ends the loop even when REPEAT_ALL wraps and nothing decodes. With three
    // items and the decoder on 2, it tries 0, 1 and then 2 again, so a queue of one song can
    // repeat itself.
    for (size_t tried = 0; tried < items_.size(); ++tried, ++candidate) {
        if (candidate >= items_.size()) {
            if (repeat_ != REPEAT_ALL) {
                return false;
            }
            candidate = 0;
        }
        if (openDecoderAt(candidate)) {
            return true;
        }
        Log::write("MusicPlayer: cannot decode %s, skipped",
                   items_[candidate].relativePath.c_str());
    }
    return false;
}

void MusicPlayer::fillAndStart() {
    if (!current_ || ended_ || !ensureOutput()) {
        return;
    }
    if (!decodeIndex_ && inFlight_.empty()) {
        // Nothing open (the item did not decode): go on with the next that does.
        if (!advanceDecoder()) {
            Log::write("MusicPlayer: nothing in the queue decodes; stopped");
            state_value_ = STOPPED;
            current_.reset();
            startTime_ = 0;
            return;
        }
        current_ = decodeIndex_;
        startTime_ = 0;
    }
    bool queued = false;
    while (!free_.empty() && decodeIndex_) {
        // Only looked at here; it leaves free_ once the output has accepted it, so a refused
        // buffer is not lost.
        AudioQueue::Buffer* buffer = free_.back();
        size_t frames = decoder_.read(static_cast<int16_t*>(buffer->audioData), BUFFER_FRAMES);
        if (frames == 0) {
            // The song ended: on with the next, or the queue ends once the
            // buffers in flight are heard.
            ended_ = !advanceDecoder();
            // The buffer is still on free_, so the next round fills it from the new song. If there
            // is none, decodeIndex_ is empty and the loop ends.
            continue;
        }
        // The position already includes this read, so its length is taken off: after two reads of
        // 1000 frames the second buffer starts at 2000 - 1000 = 1000.
        int64_t start = framesAt(decoder_.position()) - int64_t(frames);
        buffer->audioDataByteSize = uint32_t(frames * FRAME_BYTES);
        if (output_->enqueueBuffer(buffer) != 0) {
            break;  // not taken: silence until the next play
        }
        free_.pop_back();
        inFlight_.push_back({buffer, *decodeIndex_, start});
        queued = true;
    }
    // Buffers left over from a pause need the start too, even when nothing new was queued.
    if (queued || !inFlight_.empty()) {
        output_->start();
    }
}

bool MusicPlayer::ensureOutput() {
    if (output_ != nullptr) {
        return true;
    }
    // Remembers the failure so that each fill does not try, and log, again.
    if (outputFailed_) {
        return false;
    }
    if (AudioQueue::newOutput(streamFormat(), &MusicPlayer::bufferPlayed, this, &output_) != 0) {
        Log::write("MusicPlayer: no audio output; the music stays silent");
        outputFailed_ = true;
        output_ = nullptr;
        return false;
    }
    output_->setIndependentOfSession(true);  // the system's player, not the game's sound
    for (int i = 0; i < BUFFER_COUNT; ++i) {
        AudioQueue::Buffer* buffer = nullptr;
        // A failed allocation just leaves fewer buffers in circulation; the output is still used.
        if (output_->allocateBufferWithPacketDescriptions(BUFFER_FRAMES * FRAME_BYTES, 0,
                                                          &buffer) == 0) {
            free_.push_back(buffer);
        }
    }
    return true;
}

}  // namespace platform
