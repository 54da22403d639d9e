// LZ decompression of resource bodies against zlib's inflate on the same
// data: a mix of short and byte tables and ARGB images (about 1.3 MB).
// Rates are output bytes per second; the LZ cases read through the runtime's
// array stream, or through the bundle file lookup and a data stream as the
// resource manager does. The inflate cases run first; each LZ
// case reports vs_inflate, its rate over inflate's from the same source
// (memory or file) in this run. Our goal: at least 2.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "LzCompressor.h"
#include "core/LZ.h"
#include "java/io/AppPaths.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/DataInputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"

namespace {

// One set of bytes in several forms: raw is the expected output, lz and z are its compressed
// copies, and the two paths name files holding those same copies for the file cases.
struct Corpus {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> lz;
    std::vector<uint8_t> z;
    std::string lzFile;
    std::string zFile;
};

// Writes the low bytes of v, most significant first, and drops higher bits: 0x1234 with bytes = 2
// gives shifts 8 and 0, so 0x12 then 0x34.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// The name is fixed and "wb" truncates, so a later run overwrites the file instead of adding
// another.
std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Built once, on the first call. Each benchmark calls this before measure, which keeps the
// building and compressing out of the timed loop.
const Corpus& corpus() {
    static Corpus c = [] {
        Corpus made;
        // A fixed seed gives the same bytes on every run, so ratios and rates can be compared
        // between runs. Adding or moving a draw changes all the noise after it.
        std::mt19937 random(42);
        // Tables: rows of ids, flags, small counts and fixed-point values.
        for (int t = 0; t < 48; ++t) {
            for (int row = 0; row < 64; ++row) {
                appendBigEndian(made.raw, static_cast<uint32_t>(t * 100 + row), 2);
                // Every third row holds 0xffff, which reads as -1 in a signed short; row 1 holds
                // 2.
                appendBigEndian(made.raw, row % 3 == 0 ? 0xffff : static_cast<uint32_t>(row + 1),
                                2);
                appendBigEndian(made.raw, static_cast<uint32_t>((row * 1024) / 7), 2);
                for (int col = 0; col < 13; ++col) {
                    appendBigEndian(made.raw, static_cast<uint32_t>((col * 37 + t) % 16), 2);
                }
            }
        }
        // Byte tables.
        for (int i = 0; i < 64 * 1024; ++i) {
            // In each 24 bytes the first 12 follow a repeating count from 0 to 4 and the last 12
            // are random values from 0 to 3, mixing easy matches with poor ones.
            made.raw.push_back(static_cast<uint8_t>((i % 24 < 12) ? i % 5 : random() % 4));
        }
        // ARGB images: gradients, flat regions and a little noise.
        for (int image = 0; image < 4; ++image) {
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    // Splits the image into 32 by 32 tiles, shifted by the image number. In image
                    // 0 the tile at column 1, row 2 sums to 3 and is flat, while the one at column
                    // 1, row 1 sums to 2 and is a gradient.
                    bool flat = ((x / 32) + (y / 32) + image) % 3 == 0;
                    uint32_t r = flat ? 0x40 : static_cast<uint32_t>(x);
                    uint32_t g = flat ? 0x80 : static_cast<uint32_t>(y);
                    uint32_t b =
                        flat ? 0xc0 : static_cast<uint32_t>((x + y + (random() % 4)) & 0xff);
                    appendBigEndian(made.raw, 0xff000000u | r << 16 | g << 8 | b, 4);
                }
            }
        }
        // Rounds down to whole ints, as decodeInto sizes its arrays with n / 2 and n / 4. The
        // present parts, 98304 + 65536 + 1048576 = 1212416 bytes, already divide by 4, so nothing
        // is cut.
        made.raw.resize(made.raw.size() & ~size_t{3});
        made.lz = tools::respack::LzCompressor::compress(made.raw);
        // compressBound gives the worst case to allocate; compress2 then writes the real length
        // into zSize, and the second resize trims the buffer to it.
        uLongf zSize = compressBound(made.raw.size());
        made.z.resize(zSize);
        compress2(made.z.data(), &zSize, made.raw.data(), made.raw.size(), Z_BEST_COMPRESSION);
        made.z.resize(zSize);
        made.lzFile = writeTemp("vx-lzbench.lz", made.lz);
        made.zFile = writeTemp("vx-lzbench.z", made.z);
        return made;
    }();
    return c;
}

// Set by the inflate benchmarks and read by the LZ ones. They stay 0 if a filter leaves the
// inflate cases out, and vs_inflate is then reported as 0.
double inflateMemoryRate = 0;
double inflateFileRate = 0;

// Runs body per iteration and returns the output rate in bytes per second.
template <class F>
double measure(benchmark::State& state, size_t compressedSize, F&& body) {
    // Timed here besides the library's own timing, because the caller needs the rate at once, to
    // keep as the baseline or to divide by it.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Counts decompressed bytes, so codecs with different compression ratios are compared on the
    // same output.
    double bytes =
        static_cast<double>(corpus().raw.size()) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["ratio"] =
        static_cast<double>(corpus().raw.size()) / static_cast<double>(compressedSize);
    return bytes / seconds;
}

// Inflates in 16 KiB reads. The capacity must hold the entire output: each turn resets next_in,
// which is right only if inflate had room to use up the previous chunk.
void inflateStream(FILE* file, uint8_t* out, size_t capacity) {
    z_stream z{};
    inflateInit(&z);
    unsigned char in[16384];
    z.next_out = out;
    z.avail_out = static_cast<uInt>(capacity);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.avail_in = static_cast<uInt>(std::fread(in, 1, sizeof in, file));
        // The end of the file or a failed read ends the loop even when the stream's end was never
        // reached.
        if (z.avail_in == 0) {
            break;
        }
        z.next_in = in;
        status = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
}

void BM_InflateMemory(benchmark::State& state) {
    const Corpus& c = corpus();
    std::vector<uint8_t> out(c.raw.size());
    inflateMemoryRate = measure(state, c.z.size(), [&] {
        // uncompress takes the capacity in size and overwrites it with the length produced, so it
        // is set anew each time.
        uLongf size = out.size();
        uncompress(out.data(), &size, c.z.data(), c.z.size());
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_InflateFile(benchmark::State& state) {
    const Corpus& c = corpus();
    std::vector<uint8_t> out(c.raw.size());
    inflateFileRate = measure(state, c.z.size(), [&] {
        // Opening and closing are timed too, as the LZ file case also opens its stream in every
        // iteration.
        FILE* f = std::fopen(c.zFile.c_str(), "rb");
        inflateStream(f, out.data(), out.size());
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
    });
}

template <int TARGET>
void decodeInto(java::io::InputStream& in) {
    // TARGET is the element size in bytes, and 1212416 bytes become 606208 shorts or 303104 ints.
    // The output array is made on each call, so its allocation counts in the LZ time, while the
    // inflate cases reuse one buffer.
    const size_t n = corpus().raw.size();
    if constexpr (TARGET == 1) {
        auto out = core::LZ::decompressBytes(
            in, JavaPtr<JArray<signed char>>(new JArray<signed char>(static_cast<int32_t>(n))));
        benchmark::DoNotOptimize(out->data);
    } else if constexpr (TARGET == 2) {
        JArray<short> out(static_cast<int32_t>(n / 2));
        core::LZ::decompressShorts(in, out);
        benchmark::DoNotOptimize(out.data);
    } else {
        JArray<int> out(static_cast<int32_t>(n / 4));
        core::LZ::decompressInts(in, out);
        benchmark::DoNotOptimize(out.data);
    }
}

template <int TARGET>
void BM_LzMemory(benchmark::State& state) {
    const Corpus& c = corpus();
    JavaPtr<JArray<signed char>> compressed(
        new JArray<signed char>(static_cast<int32_t>(c.lz.size())));
    std::memcpy(compressed->data, c.lz.data(), c.lz.size());
    double rate = measure(state, c.lz.size(), [&] {
        // A new stream each time starts again at the first byte; the compressed array itself is
        // shared and was copied before timing.
        auto in = jnew<java::io::ByteArrayInputStream>(compressed);
        decodeInto<TARGET>(*in);
    });
    // Output rate over inflate's: 2 means twice as fast.
    state.counters["vs_inflate"] = inflateMemoryRate > 0 ? rate / inflateMemoryRate : 0;
}

template <int TARGET>
void BM_LzFile(benchmark::State& state) {
    const Corpus& c = corpus();
    std::string dir = std::filesystem::path(c.lzFile).parent_path().string();
    // Makes the temporary folder the bundle folder, so the lookup below finds the file by its name
    // with a leading slash. This must come before the first lookup.
    setAppPaths(dir.c_str(), dir.c_str());
    JavaPtr<java::lang::String> name(new java::lang::String(
        ("/" + std::filesystem::path(c.lzFile).filename().string()).c_str()));
    double rate = measure(state, c.lz.size(), [&] {
        // As the resource manager opens a bundle file.
        auto file = jnew<java::lang::Object>()->getClass()->getResourceAsStream(name);
        auto in = jnew<java::io::DataInputStream>(file);
        decodeInto<TARGET>(*in);
    });
    state.counters["vs_inflate"] = inflateFileRate > 0 ? rate / inflateFileRate : 0;
}

// Registration order is run order: the inflate baselines come first.
BENCHMARK(BM_InflateMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InflateFile)->Unit(benchmark::kMicrosecond);
// The template argument picks the element size in decodeInto, and Name replaces the template
// spelling in reports and filters.
BENCHMARK(BM_LzMemory<1>)->Name("LzMemory/bytes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzMemory<2>)->Name("LzMemory/shorts")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzMemory<4>)->Name("LzMemory/ints")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzFile<1>)->Name("LzFile/bytes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzFile<2>)->Name("LzFile/shorts")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzFile<4>)->Name("LzFile/ints")->Unit(benchmark::kMicrosecond);

}  // namespace
