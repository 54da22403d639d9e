// tools::soundgen: the game's sound clips, synthesised from tones, noise and
// envelopes in integer arithmetic (seeded noise, no outside recordings), so
// the same build writes the same samples on every run. Effects are 16-bit
// PCM WAV, the music Ogg Vorbis, both mono at RATE Hz through libsndfile.
// The Ogg container carries a random stream serial, so only its decoded
// samples repeat; the WAV files repeat byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools::soundgen {

constexpr int RATE = 22050;

struct Clip {
    std::string file;  // name in the output directory (".wav" or ".ogg")
    std::vector<int16_t> samples;
};

// Every clip, in a fixed order.
std::vector<Clip> makeClips();
// Writes every clip into dir (created when missing); throws
// std::runtime_error naming the file that could not be written.
void writeClips(const std::filesystem::path& dir);

}  // namespace tools::soundgen
