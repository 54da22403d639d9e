// Streams one music file as 16-bit stereo PCM at OUTPUT_RATE frames per
// second, a block at a time: libsndfile opens the file (WAVE, AIFF, FLAC, Ogg
// Vorbis, and MP3 through its libmpg123 decoder); mono is doubled, channels
// past the second are dropped, other rates are resampled linearly. Position
// and seeking are in seconds of the song. One object per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace platform {

class MusicDecoder {
  public:
    static constexpr int OUTPUT_RATE = 44100;
    static constexpr int OUTPUT_CHANNELS = 2;

    MusicDecoder() = default;
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;
    ~MusicDecoder();

    // False (nothing open) for a file libsndfile cannot decode.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Writes up to `frames` interleaved stereo frames; 0 only at the end.
    size_t read(int16_t* out, size_t frames);
    // Goes to a time of the song (clamped to its start); false when the file
    // cannot seek there (the position is then the end).
    bool seek(double seconds);
    // Seconds of the song handed out so far, counted from its start.
    double position() const { return double(outputFrames_) / OUTPUT_RATE; }
    double duration() const;

  private:
    bool refill();

    sf_private_tag* file_ = nullptr;
    int sourceRate_ = 0;
    int sourceChannels_ = 0;
    int64_t sourceFrames_ = 0;
    std::vector<int16_t> raw_;     // one read of the file, its own channels
    std::vector<int16_t> stereo_;  // source frames not yet used, stereo
    double at_ = 0;                // read position in stereo_, in source frames
    bool ended_ = false;
    int64_t outputFrames_ = 0;
};

}  // namespace platform
