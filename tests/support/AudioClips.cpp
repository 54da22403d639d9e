/*
 * Renders a sine tone into sample frames, lets libsndfile encode them to a file, and returns that
 * file's raw bytes. The other helpers build on those bytes: one asks for a tone of no length, the
 * others turn a byte vector into a Java array and a stream over it.
 */
#include "AudioClips.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "java/io/ByteArrayInputStream.h"

namespace vxtest {

namespace {

// The process id keeps concurrent test processes apart, and the atomic counter does the same for
// calls and threads within one process.
std::filesystem::path freshClipDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("vx-audio-clips-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<uint8_t> toneClip(const ToneShape& tone) {
    auto dir = freshClipDir();
    auto path = dir / "clip";
    SF_INFO info{};
    info.samplerate = tone.sampleRate;
    info.channels = tone.channels;
    info.format = tone.format;
    std::vector<uint8_t> bytes;
    if (SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info)) {
        // The defaults give 0.3 * 44100 = 13230 frames, which is 26460 floats in stereo; each
        // channel of a frame carries the same value.
        auto frames = sf_count_t(std::lround(tone.seconds * tone.sampleRate));
        std::vector<float> samples(size_t(frames) * size_t(tone.channels));
        for (sf_count_t i = 0; i < frames; ++i) {
            float v = float(tone.amplitude *
                            std::sin(2.0 * M_PI * tone.hz * double(i) / tone.sampleRate));
            for (int c = 0; c < tone.channels; ++c) {
                samples[size_t(i) * size_t(tone.channels) + size_t(c)] = v;
            }
        }
        sf_writef_float(file, samples.data(), frames);
        // Closing comes before reading because libsndfile completes the header and any buffered
        // audio only then.
        sf_close(file);
        bytes = readAll(path);
    }
    std::filesystem::remove_all(dir);
    return bytes;
}

std::vector<uint8_t> emptyWave() {
    ToneShape tone;
    tone.seconds = 0;
    return toneClip(tone);
}

JavaPtr<JArray<signed char>> javaBytes(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(int32_t(bytes.size())));
    // Bytes above 127 turn negative, as Java bytes do: 0xFF is stored as -1.
    for (size_t i = 0; i < bytes.size(); ++i) {
        (*array)[int32_t(i)] = static_cast<signed char>(bytes[i]);
    }
    return array;
}

JavaPtr<java::io::InputStream> clipStream(const std::vector<uint8_t>& bytes) {
    return jnew<java::io::ByteArrayInputStream>(javaBytes(bytes));
}

}  // namespace vxtest
