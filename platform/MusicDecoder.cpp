/*
 * Decodes a music file through libsndfile into 16-bit stereo frames at the output rate. open
 * checks the format and resets the position; read pulls blocks through refill into stereo_, then
 * copies or interpolates from there while at_ advances in source frames. outputFrames_ counts
 * separately, in output frames, and is what position reports, so seek has to set it anew.
 */
#include "platform/MusicDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Source frames read from the file at a time.
constexpr size_t READ_FRAMES = 4096;

}  // namespace

MusicDecoder::~MusicDecoder() {
    close();
}

bool MusicDecoder::open(const std::string& path) {
    close();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    // Later divisions by the rate and the indexing by channel count need both to be at least 1.
    // The upper limit keeps the step per output frame to about 17.4 source frames (768000 /
    // 44100).
    if (info.channels < 1 || info.samplerate < 1 || info.samplerate > 768000) {
        sf_close(file);
        return false;
    }
    file_ = file;
    sourceRate_ = info.samplerate;
    sourceChannels_ = info.channels;
    sourceFrames_ = info.frames;
    ended_ = false;
    at_ = 0;
    stereo_.clear();
    outputFrames_ = 0;
    return true;
}

void MusicDecoder::close() {
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    stereo_.clear();
    ended_ = true;
}

double MusicDecoder::duration() const {
    return sourceRate_ > 0 ? double(sourceFrames_) / sourceRate_ : 0.0;
}

// Appends the next block of the file to stereo_; false at the end.
bool MusicDecoder::refill() {
    if (file_ == nullptr || ended_) {
        return false;
    }
    raw_.resize(READ_FRAMES * size_t(sourceChannels_));
    sf_count_t got = sf_readf_short(file_, raw_.data(), sf_count_t(READ_FRAMES));
    // A short block is still used; only a read that yields no frames marks the end.
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    size_t frames = size_t(got);
    size_t old = stereo_.size();
    stereo_.resize(old + frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t* in = &raw_[i * size_t(sourceChannels_)];
        stereo_[old + 2 * i] = in[0];
        stereo_[old + 2 * i + 1] = sourceChannels_ >= 2 ? in[1] : in[0];
    }
    return true;
}

size_t MusicDecoder::read(int16_t* out, size_t frames) {
    if (file_ == nullptr) {
        return 0;
    }
    // Source frames per output frame: 22050 Hz gives 0.5, so between source frames holding 100 and
    // 200 the output in the middle is 150.
    const double step = double(sourceRate_) / OUTPUT_RATE;
    size_t written = 0;
    while (written < frames) {
        size_t held = stereo_.size() / 2;
        size_t first = size_t(at_);
        // Interpolation needs the frame after `first` too, unless at the end.
        if (first + 1 >= held && refill()) {
            continue;
        }
        if (first >= held) {
            break;
        }
        // At equal rates at_ starts at 0 and grows by whole counts, so it never has a fraction and
        // frames can be copied in bulk.
        if (sourceRate_ == OUTPUT_RATE) {
            size_t n = std::min(frames - written, held - first);
            std::copy_n(&stereo_[first * 2], n * 2, out + written * 2);
            written += n;
            at_ += double(n);
        } else {
            double t = at_ - double(first);
            // On the last frame of the song next equals first, which repeats that frame instead of
            // reading past the buffer.
            size_t next = std::min(first + 1, held - 1);
            for (int c = 0; c < 2; ++c) {
                double a = stereo_[first * 2 + size_t(c)];
                double b = stereo_[next * 2 + size_t(c)];
                out[written * 2 + size_t(c)] = int16_t(std::lround(a + (b - a) * t));
            }
            ++written;
            at_ += step;
        }
        // Drop what is used up, keeping the frame under the read position.
        size_t used = size_t(at_);
        if (used > READ_FRAMES) {
            stereo_.erase(stereo_.begin(), stereo_.begin() + long(used * 2));
            at_ -= double(used);
        }
    }
    outputFrames_ += int64_t(written);
    return written;
}

bool MusicDecoder::seek(double seconds) {
    if (file_ == nullptr) {
        return false;
    }
    seconds = std::max(0.0, seconds);
    stereo_.clear();
    at_ = 0;
    // Cleared so that a song already read to its end can be read again.
    ended_ = false;
    sf_count_t target = sf_count_t(std::llround(seconds * sourceRate_));
    if (sourceFrames_ > 0) {
        target = std::min<sf_count_t>(target, sourceFrames_);
    }
    bool ok = sf_seek(file_, target, SEEK_SET) >= 0;
    if (!ok) {
        ended_ = true;
        target = sourceFrames_;
    }
    // For 1.5 s at 22050 Hz the target is frame 33075, stored as 66150 output frames, which
    // position reports as 1.5 s.
    outputFrames_ = int64_t(std::llround(double(target) * OUTPUT_RATE / sourceRate_));
    return ok;
}

}  // namespace platform
