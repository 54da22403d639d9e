/*
 * Creates a unique temporary folder, redirects XDG_CONFIG_HOME into it, and undoes both on
 * destruction, while addSong fills it with sine tones. The variable belongs to the whole process,
 * so overlapping objects must be destroyed in reverse order of creation to restore it.
 */
#include "MusicFolder.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vxtest {

MusicFolder::MusicFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-music-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a modifiable string.
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "music");
    std::filesystem::create_directories(root_ / "config");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        hadConfig_ = true;
        oldConfig_ = old;
    }
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
}

MusicFolder::~MusicFolder() {
    if (hadConfig_) {
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

bool MusicFolder::addSong(const std::string& relative, int format, double seconds, double hz,
                          const std::string& title, int sampleRate, int channels) {
    std::filesystem::path path = root_ / "music" / relative;
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    if (!title.empty()) {
        sf_set_string(file, SF_STR_TITLE, title.c_str());
    }
    auto frames = sf_count_t(std::lround(seconds * sampleRate));
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        auto v = float(0.25 * std::sin(2.0 * M_PI * hz * double(i) / sampleRate));
        for (int c = 0; c < channels; ++c) {
            // Samples are interleaved, with the same value in every channel: in stereo, frame 3
            // fills indices 6 and 7.
            samples[size_t(i) * size_t(channels) + size_t(c)] = v;
        }
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return true;
}

}  // namespace vxtest
