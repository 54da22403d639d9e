#include "SoundGen.h"

#include <sndfile.h>

#include <algorithm>
#include <stdexcept>

namespace tools::soundgen {

namespace {

constexpr int64_t FULL = 32767;

// Sine of a 32-bit phase, -32767..32767 (Bhaskara's rational approximation
// on each half wave, within 0.2 % of the true sine).
int32_t sine(uint32_t phase) {
    const int64_t half = int64_t(1) << 31;
    const bool negative = phase >= half;
    const int64_t p = int64_t(phase % uint32_t(half)) >> 16;  // 0 .. 32767
    const int64_t h = int64_t(1) << 15;
    const int64_t a = p * (h - p);
    const int64_t v = FULL * 16 * a / (5 * h * h - 4 * a);
    return int32_t(negative ? -v : v);
}

// Rising saw of a phase, -32768..32767.
int32_t saw(uint32_t phase) {
    return int32_t(phase >> 16) - 32768;
}

// Phase of a tone of hz (in thousandths) at sample n: exact for any length,
// so a loop of whole cycles joins without a step.
uint32_t phaseAt(int64_t n, int64_t milliHz) {
    const int64_t perSecond = int64_t(RATE) * 1000;
    return uint32_t((n * milliHz % perSecond) * (int64_t(1) << 32) / perSecond);
}

class Noise {
  public:
    explicit Noise(uint32_t seed) : state(seed == 0 ? 1 : seed) {}
    // -32768..32767.
    int32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int32_t(state >> 16) - 32768;
    }

  private:
    uint32_t state;
};

// One-pole low-pass, coefficient k / 256 of the new sample.
class LowPass {
  public:
    explicit LowPass(int32_t k) : k(k) {}
    int32_t next(int32_t x) {
        y += (x - y) * k / 256;
        return y;
    }

  private:
    int32_t k;
    int32_t y = 0;
};

// Linear attack then linear decay to 0 at length, 0..256.
int32_t envelope(int64_t n, int64_t attack, int64_t length) {
    if (n < attack) {
        return int32_t(256 * n / attack);
    }
    if (n >= length) {
        return 0;
    }
    return int32_t(256 * (length - n) / (length - attack));
}

int64_t samples(int64_t ms) {
    return ms * RATE / 1000;
}

std::vector<int16_t> toPcm(const std::vector<int32_t>& mix) {
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        out[i] = int16_t(std::clamp<int32_t>(mix[i], -32767, 32767));
    }
    return out;
}

std::vector<int16_t> silence() {
    return std::vector<int16_t>(size_t(samples(100)), 0);
}

// Engine: a low-passed saw at the firing rate with its octave and a little
// noise; one second, whole cycles, so it loops.
std::vector<int16_t> engine(int64_t milliHz, int32_t brightness, uint32_t seed) {
    std::vector<int32_t> mix(static_cast<size_t>(RATE));
    Noise noise(seed);
    LowPass filter(brightness);
    // The first second only settles the filter, so the kept one joins itself.
    for (int64_t n = 0; n < 2 * RATE; ++n) {
        int32_t raw =
            saw(phaseAt(n, milliHz)) / 2 + saw(phaseAt(n, 2 * milliHz)) / 4 + noise.next() / 16;
        int32_t value = filter.next(raw) * 3 / 4;
        if (n >= RATE) {
            mix[size_t(n - RATE)] = value;
        }
    }
    return toPcm(mix);
}

// Wind for the stunt loop: filtered noise swelling twice a second, at its
// quietest where the loop joins.
std::vector<int16_t> whoosh() {
    const int64_t length = 2 * RATE;
    std::vector<int32_t> mix(static_cast<size_t>(length));
    Noise noise(7);
    LowPass filter(24);
    for (int64_t n = 0; n < length; ++n) {
        int64_t swell = (FULL - sine(phaseAt(n, 1000) + 0x40000000u)) / 2;  // 0 at the joins
        mix[size_t(n)] = int32_t(int64_t(filter.next(noise.next())) * swell / FULL * 2);
    }
    return toPcm(mix);
}

// Landing: a falling thump and a short scrape of noise.
std::vector<int16_t> landing() {
    const int64_t length = samples(350);
    std::vector<int32_t> mix(static_cast<size_t>(length));
    Noise noise(3);
    LowPass filter(60);
    uint32_t phase = 0;
    for (int64_t n = 0; n < length; ++n) {
        phase += uint32_t((int64_t(1) << 32) * (120 - 70 * n / length) / RATE);
        int32_t thump = sine(phase) * envelope(n, samples(5), length) / 256;
        int32_t scrape = filter.next(noise.next()) * envelope(n, samples(2), samples(120)) / 256;
        mix[size_t(n)] = thump * 3 / 4 + scrape / 2;
    }
    return toPcm(mix);
}

// Crash: a loud burst of noise with a low rumble, decaying over 0.9 s.
std::vector<int16_t> crash() {
    const int64_t length = samples(900);
    std::vector<int32_t> mix(static_cast<size_t>(length));
    Noise noise(11);
    LowPass filter(140);
    for (int64_t n = 0; n < length; ++n) {
        int32_t env = envelope(n, samples(3), length);
        int32_t burst = filter.next(noise.next()) * env / 256;
        int32_t rumble = sine(phaseAt(n, 48000)) * env / 512;
        mix[size_t(n)] = burst * 3 / 4 + rumble;
    }
    return toPcm(mix);
}

// Slow motion: two low tones a fifth apart, slowly beating; two seconds of
// whole cycles.
std::vector<int16_t> drone() {
    const int64_t length = 2 * RATE;
    std::vector<int32_t> mix(static_cast<size_t>(length));
    for (int64_t n = 0; n < length; ++n) {
        int32_t a = sine(phaseAt(n, 55000));
        int32_t b = sine(phaseAt(n, 82500));
        int32_t c = sine(phaseAt(n, 83000));
        mix[size_t(n)] = a * 2 / 5 + b / 4 + c / 4;
    }
    return toPcm(mix);
}

// Trick stinger: a snare roll that speeds up into a bright chord; variant
// picks the chord and the roll's seed.
std::vector<int16_t> drumRoll(int variant) {
    static const int64_t CHORDS[5][3] = {{523250, 659250, 783990},
                                         {587330, 739990, 880000},
                                         {659250, 830610, 987770},
                                         {493880, 622250, 739990},
                                         {698460, 880000, 1046500}};
    const int64_t rollLength = samples(700);
    const int64_t length = rollLength + samples(500);
    std::vector<int32_t> mix(static_cast<size_t>(length));
    Noise noise(uint32_t(100 + variant));
    LowPass filter(200);
    int64_t hit = 0;
    int64_t gap = samples(90);
    for (int64_t n = 0; n < length; ++n) {
        int32_t value = 0;
        if (n < rollLength) {
            if (n - hit >= gap) {
                hit = n;
                gap = std::max<int64_t>(samples(25), gap * 7 / 8);
            }
            int32_t env = envelope(n - hit, samples(1), samples(45));
            value = filter.next(noise.next()) * env / 256 * (128 + 128 * n / rollLength) / 256;
        } else {
            int64_t m = n - rollLength;
            int32_t env = envelope(m, samples(4), length - rollLength);
            int32_t chord = 0;
            for (int64_t f : CHORDS[variant]) {
                chord += sine(phaseAt(m, f)) / 4;
            }
            value = chord * env / 256 + noise.next() * env / 256 / 8;
        }
        mix[size_t(n)] = value;
    }
    return toPcm(mix);
}

// Music: 16 bars at 120 beats a minute over a four-chord bass, a pentatonic
// tune in eighths and a hat on the off beats; eight seconds, loops on the bar.
std::vector<int16_t> music() {
    static const int64_t BASS[4] = {110000, 87310, 130810, 98000};  // A F C G
    static const int64_t SCALE[8] = {440000, 493880, 523250, 587330,
                                     659250, 783990, 880000, 987770};
    static const int TUNE[32] = {0, 2, 4, 5, 4, 2, 1, 0, 2, 4, 6, 4, 5, 4, 2, 1,
                                 4, 5, 6, 7, 6, 5, 4, 2, 1, 2, 4, 2, 1, 0, 1, 0};
    const int64_t eighth = RATE / 4;
    const int64_t length = 32 * eighth;
    std::vector<int32_t> mix(static_cast<size_t>(length));
    Noise noise(42);
    LowPass hatFilter(220);
    for (int64_t n = 0; n < length; ++n) {
        const int64_t step = n / eighth;
        const int64_t inStep = n % eighth;
        const int64_t bass = BASS[(step / 8) % 4];
        int32_t b =
            saw(phaseAt(n, bass)) / 6 * envelope(n % (2 * eighth), samples(8), 2 * eighth) / 256;
        int32_t t = (sine(phaseAt(n, SCALE[TUNE[step]])) / 4 +
                     sine(phaseAt(n, 2 * SCALE[TUNE[step]])) / 12) *
                    envelope(inStep, samples(10), eighth) / 256;
        int32_t h = step % 2 == 1 ? hatFilter.next(noise.next()) / 10 *
                                        envelope(inStep, samples(1), samples(40)) / 256
                                  : hatFilter.next(0);
        mix[size_t(n)] = b + t + h;
    }
    return toPcm(mix);
}

void writeClip(const std::filesystem::path& path, const std::vector<int16_t>& samples,
               bool vorbis) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = vorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    }
    if (vorbis) {
        double quality = 0.4;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    const sf_count_t written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    const bool ok = sf_close(file) == 0 && written == sf_count_t(samples.size());
    if (!ok) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

std::vector<Clip> makeClips() {
    std::vector<Clip> clips = {
        {"silence.wav", silence()},
        {"music.ogg", music()},
        {"whoosh.wav", whoosh()},
        {"crash.wav", crash()},
        {"landing.wav", landing()},
        {"engine-idle.wav", engine(25000, 40, 5)},
        {"engine-load.wav", engine(45000, 90, 6)},
        {"slowmo.wav", drone()},
    };
    for (int v = 0; v < 5; ++v) {
        clips.push_back({"roll-" + std::to_string(v + 1) + ".wav", drumRoll(v)});
    }
    return clips;
}

void writeClips(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    for (const Clip& clip : makeClips()) {
        writeClip(dir / clip.file, clip.samples, clip.file.ends_with(".ogg"));
    }
}

}  // namespace tools::soundgen
