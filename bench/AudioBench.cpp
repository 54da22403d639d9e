// The audio path against its frame budget, on OpenAL Soft's loopback device.
// One 48 ms output buffer (stereo floats at 44.1 kHz) copied with memcpy is
// the baseline measured first in the same run; every other figure is given as
// time_vs_memcpy too. Per 48 ms of sound: mixing 13 playing sources, and
// decoding Ogg Vorbis and MP3 (goal together: at most 1/20 of the 48 ms,
// share_of_48ms <= 0.05). Per call: start() of a prefetched player, and
// Manager::tick over 16 idle players times the 48 service passes of a frame
// (goal for each: share_of_frame <= 0.005).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "AudioClips.h"
#include "java/lang/String.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/player_internalPF.h"
#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"

namespace {

using javax::microedition::media::Manager;
using javax::microedition::media::Player;
using javax::microedition::media::player_internalPF;

constexpr int RATE = 44100;
constexpr double FRAME_S = 0.048;
constexpr int FRAME_FRAMES = int(RATE * FRAME_S);  // 2116 stereo frames
constexpr int SERVICE_PASSES_PER_FRAME = 48;

double memcpySeconds = 0;

template <class F>
double secondsPerIteration(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
}

void report(benchmark::State& state, double seconds, double budgetSeconds, const char* share) {
    state.counters["time_vs_memcpy"] = memcpySeconds > 0 ? seconds / memcpySeconds : 0;
    state.counters[share] = seconds / budgetSeconds;
}

std::vector<uint8_t> tone(int format, double seconds) {
    vxtest::ToneShape tone;
    tone.format = format;
    tone.seconds = seconds;
    return vxtest::toneClip(tone);
}

void BM_OutputBufferMemcpy(benchmark::State& state) {
    platform::AudioSession::preferSilentDevice();  // no system back end is probed
    std::vector<float> from(size_t(FRAME_FRAMES) * 2, 0.25f);
    std::vector<float> to(from.size());
    memcpySeconds = secondsPerIteration(state, [&] {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_OutputBufferMemcpy);

void BM_Mix13Sources48ms(benchmark::State& state) {
    platform::AudioDevice::openLoopback(RATE);
    std::vector<uint8_t> clip = tone(vxtest::CLIP_WAV16, 3.0);
    std::vector<std::unique_ptr<player_internalPF>> players;
    for (int i = 0; i < 13; ++i) {
        players.push_back(std::make_unique<player_internalPF>());
        players.back()->setSoundData(clip.data(), int64_t(clip.size()));
        players.back()->playSoundData();
    }
    std::vector<float> out(size_t(FRAME_FRAMES) * 2);
    int rendered = 0;
    double seconds = secondsPerIteration(state, [&] {
        if (++rendered == 60) {  // 2.9 s: start the 3 s clips again
            state.PauseTiming();
            for (auto& p : players) {
                p->playSoundData();
            }
            rendered = 0;
            state.ResumeTiming();
        }
        platform::AudioDevice::renderLoopback(out.data(), FRAME_FRAMES);
        benchmark::DoNotOptimize(out.data());
    });
    report(state, seconds, FRAME_S, "share_of_48ms");
    players.clear();
    platform::AudioDevice::close();
}
BENCHMARK(BM_Mix13Sources48ms)->UseRealTime();

void decodeBench(benchmark::State& state, int format, uint32_t formatId) {
    constexpr int FRAMES_OF_SOUND = 20;  // 0.96 s
    std::vector<uint8_t> clip = tone(format, FRAME_S * FRAMES_OF_SOUND);
    double seconds = secondsPerIteration(state, [&] {
        platform::AudioClip::Pcm pcm;
        platform::AudioClip::decode(formatId, clip.data(), clip.size(), pcm);
        benchmark::DoNotOptimize(pcm.samples.data());
    });
    report(state, seconds / FRAMES_OF_SOUND, FRAME_S, "share_of_48ms");
}

void BM_DecodeOgg48ms(benchmark::State& state) {
    decodeBench(state, vxtest::CLIP_OGG, platform::AudioClip::FORMAT_VORBIS);
}
BENCHMARK(BM_DecodeOgg48ms);

void BM_DecodeMp3_48ms(benchmark::State& state) {
    decodeBench(state, vxtest::CLIP_MP3, platform::AudioClip::FORMAT_MPEG_LAYER_3);
}
BENCHMARK(BM_DecodeMp3_48ms);

void BM_StartPrefetchedPlayer(benchmark::State& state) {
    player_internalPF::install();  // what the program's start-up does
    platform::AudioDevice::openLoopback(RATE);
    JavaPtr<Player> player =
        Manager::createPlayer(vxtest::clipStream(tone(vxtest::CLIP_WAV16, 0.5)), nullptr);
    player->prefetch();
    player->start();  // the first start decodes and uploads
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        player->stop();
        Manager::tick();  // ends the stopped pass: prefetched, idle
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        player->start();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= double(state.iterations());
    report(state, seconds, FRAME_S, "share_of_frame");
    Manager::reset();
    platform::AudioDevice::close();
}
BENCHMARK(BM_StartPrefetchedPlayer)->UseRealTime();

void BM_Tick16IdlePlayersAFrame(benchmark::State& state) {
    player_internalPF::install();  // what the program's start-up does
    platform::AudioDevice::openLoopback(RATE);
    std::vector<uint8_t> clip = tone(vxtest::CLIP_WAV16, 0.1);
    std::vector<JavaPtr<Player>> players;
    for (int i = 0; i < 16; ++i) {
        players.push_back(Manager::createPlayer(vxtest::clipStream(clip), nullptr));
        players.back()->prefetch();
    }
    double seconds = secondsPerIteration(state, [] { Manager::tick(); });
    report(state, seconds * SERVICE_PASSES_PER_FRAME, FRAME_S, "share_of_frame");
    players.clear();
    Manager::reset();
    platform::AudioDevice::close();
}
BENCHMARK(BM_Tick16IdlePlayersAFrame);

}  // namespace
