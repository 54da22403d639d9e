// The jukebox against the frame budget. Hook 2 (the playlist's set-up: the
// library scan, the stored list, the player's queue) holds the game loop while
// it runs: over a generated library of 2,000 songs it is measured beside a
// bare walk of the same folder in the same run (goal: under 10 frames, 480
// ms). The music player's streaming decode of 48 ms of an Ogg Vorbis and of an
// MP3 song is measured beside a memcpy of the 48 ms it produces (goal: at
// most 1/20 of the 48 ms, share_of_48ms <= 0.05).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "MusicFolder.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "platform/MusicDecoder.h"
#include "platform/MusicLibrary.h"
#include "platform/UserDefaults.h"

namespace {

using nativewrappers::iphone::IPhoneNativeWrapper;

constexpr int LIBRARY_SONGS = 2000;
constexpr int STORED_SONGS = 32;
constexpr double FRAME_S = 0.048;
// Whole frames in 48 ms, the fraction cut off: a rate of 44,100 would give 2116.8, so 2116. The
// sample buffers below are twice this long, one value for each of two channels.
constexpr size_t BUFFER_FRAMES = size_t(platform::MusicDecoder::OUTPUT_RATE * FRAME_S);

// Made on the first call and kept until the process ends. That call writes the 2,000 songs, scans
// them and stores the list, so callers take the folder before they start their clock.
vxtest::MusicFolder& library() {
    static vxtest::MusicFolder* folder = [] {
        auto* made = new vxtest::MusicFolder();
        for (int i = 0; i < LIBRARY_SONGS; ++i) {
            // A hundred songs to a folder, so 20 folders: song 250 becomes artist2/song250, and
            // its even number makes it a WAV.
            std::string name = "artist" + std::to_string(i / 100) + "/song" + std::to_string(i);
            made->addSong(
                name + (i % 2 == 0 ? ".wav" : ".flac"),
                i % 2 == 0 ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                0.05, 440, "Song number " + std::to_string(i));
        }
        platform::MusicLibrary scanned(made->music());
        std::vector<int64_t> ids;
        for (int i = 0; i < STORED_SONGS; ++i) {
            // Every 61st item, so the stored songs are spread over the scan. The last index is 31
            // * 61 = 1891, so the scan has to return at least 1,892 items.
            ids.push_back(int64_t(scanned.items()[size_t(i) * 61].persistentId));
        }
        platform::UserDefaults(platform::UserDefaults::defaultPath())
            .setIntegers(IPhoneNativeWrapper::PLAYLIST_KEY, ids);
        return made;
    }();
    return *folder;
}

// Seconds for one walk, left here for BM_PlaylistInitializeHook. It stays 0 when a filter leaves
// the walk out, and the ratio is then reported as 0.
double walkSeconds = 0;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_BareDirectoryWalk(benchmark::State& state) {
    std::string folder = library().music();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        benchmark::DoNotOptimize(files);
    }
    // The library may call this function several times with growing iteration counts; the last
    // call's mean is the one that stays.
    walkSeconds = seconds(start) / double(state.iterations());
}
BENCHMARK(BM_BareDirectoryWalk)->Unit(benchmark::kMillisecond);

void BM_PlaylistInitializeHook(benchmark::State& state) {
    musicFolderIs = library().music();
    mediaAccessSupported.store(true);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        playlistInitializeHooked();
        state.PauseTiming();
        // Has to come before cleanup(): the count shows that the hook restored the 32 ids that
        // library() stored.
        if (IPhoneNativeWrapper::playlistCount() != STORED_SONGS) {
            state.SkipWithError("the stored list did not come back");
        }
        IPhoneNativeWrapper::cleanup();
        state.ResumeTiming();
    }
    double each = seconds(start) / double(state.iterations());
    state.counters["time_vs_walk"] = walkSeconds > 0 ? each / walkSeconds : 0;
    // 240 ms for a call would be 5 frames.
    state.counters["frames_of_48ms"] = each / FRAME_S;
}
BENCHMARK(BM_PlaylistInitializeHook)->Unit(benchmark::kMillisecond);

double memcpySeconds = 0;

void BM_OutputMemcpy(benchmark::State& state) {
    std::vector<int16_t> from(BUFFER_FRAMES * 2, 7), to(BUFFER_FRAMES * 2);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(int16_t));
        benchmark::ClobberMemory();
    }
    memcpySeconds = seconds(start) / double(state.iterations());
}
BENCHMARK(BM_OutputMemcpy);

// Both formats share one song folder. The library may call this more than once for a benchmark, so
// the ten-second song is encoded only if its file is not there yet, and before the clock starts.
void streamDecode(benchmark::State& state, const char* name, int format) {
    static vxtest::MusicFolder songs;
    std::string path = songs.music() + "/" + name;
    if (!std::filesystem::exists(path) &&
        !songs.addSong(name, format, 10.0, 440, "", platform::MusicDecoder::OUTPUT_RATE, 2)) {
        state.SkipWithError("libsndfile cannot write the song");
        return;
    }
    platform::MusicDecoder decoder;
    if (!decoder.open(path)) {
        state.SkipWithError("the song does not open");
        return;
    }
    std::vector<int16_t> out(BUFFER_FRAMES * 2);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A short read means the song has ended, after about 208 full buffers (10 s / 48 ms).
        // Rewinding lets the loop run for any number of iterations; the seek is part of the
        // measured time.
        if (decoder.read(out.data(), BUFFER_FRAMES) < BUFFER_FRAMES) {
            decoder.seek(0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    double each = seconds(start) / double(state.iterations());
    state.counters["time_vs_memcpy"] = memcpySeconds > 0 ? each / memcpySeconds : 0;
    // The goal of 0.05 is 2.4 ms of decoding for each 48 ms of sound.
    state.counters["share_of_48ms"] = each / FRAME_S;
}

void BM_StreamDecodeOgg48ms(benchmark::State& state) {
    streamDecode(state, "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}
BENCHMARK(BM_StreamDecodeOgg48ms)->Unit(benchmark::kMicrosecond);

void BM_StreamDecodeMp348ms(benchmark::State& state) {
    // Needs a libsndfile built with MP3 encoding; without it addSong fails and the benchmark is
    // skipped with an error.
    streamDecode(state, "song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}
BENCHMARK(BM_StreamDecodeMp348ms)->Unit(benchmark::kMicrosecond);

}  // namespace
