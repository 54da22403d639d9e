// Tone clips for the audio tests and benchmarks, written by libsndfile (through
// a file in a fresh temp dir, removed again) in any format it writes: 16-bit
// WAV and AIFF, Ogg Vorbis, MP3. Amplitudes are fractions of full scale.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"

namespace java::io {
class InputStream;
}

namespace vxtest {

constexpr int CLIP_WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int CLIP_AIFF16 = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
constexpr int CLIP_OGG = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int CLIP_MP3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

struct ToneShape {
    int format = CLIP_WAV16;
    int channels = 2;
    double seconds = 0.3;
    double hz = 440.0;
    double amplitude = 0.25;
    int sampleRate = 44100;
};

// The clip's bytes; empty when libsndfile cannot write the format.
std::vector<uint8_t> toneClip(const ToneShape& tone);
// A WAVE file whose data chunk is empty.
std::vector<uint8_t> emptyWave();

JavaPtr<JArray<signed char>> javaBytes(const std::vector<uint8_t>& bytes);
// A ByteArrayInputStream over the bytes.
JavaPtr<java::io::InputStream> clipStream(const std::vector<uint8_t>& bytes);

}  // namespace vxtest
