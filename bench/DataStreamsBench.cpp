// Writing and reading 4096 big-endian ints through the data streams over the
// array streams (one virtual call per byte, growth in place every 100 bytes),
// beside a plain std::vector encoder and decoder in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/ByteArrayOutputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/DataOutputStream.h"

namespace {

// Shared by all four benchmarks, so each pass handles the same 16384 bytes and the stream times
// can be set against the vector times.
constexpr int INTS = 4096;

void BM_DataOutputStreamWriteInt(benchmark::State& state) {
    for (auto _ : state) {
        // A new sink each iteration starts empty, so the cost of growing it is timed every time.
        auto sink = jnew<java::io::ByteArrayOutputStream>();
        auto out = jnew<java::io::DataOutputStream>(JavaPtr<java::io::OutputStream>(sink));
        for (int i = 0; i < INTS; ++i) {
            // The unsigned factor makes the product wrap modulo 2^32 instead of overflowing an
            // int: i = 2 gives 0x3C6EF362.
            out->writeInt(i * 2654435761u);
        }
        benchmark::DoNotOptimize(sink->size());
    }
}
BENCHMARK(BM_DataOutputStreamWriteInt);

void BM_VectorWriteIntBaseline(benchmark::State& state) {
    for (auto _ : state) {
        // No reserve here, so the baseline pays for its own growth too.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < INTS; ++i) {
            uint32_t v = i * 2654435761u;
            bytes.push_back(static_cast<uint8_t>(v >> 24));
            bytes.push_back(static_cast<uint8_t>(v >> 16));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            bytes.push_back(static_cast<uint8_t>(v));
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_VectorWriteIntBaseline);

JavaPtr<JArray<signed char>> encoded() {
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(INTS * 4));
    // The cast keeps the low byte: i = 5 gives 155, stored as -101.
    for (int i = 0; i < INTS * 4; ++i) {
        (*bytes)[i] = static_cast<signed char>(i * 31);
    }
    return bytes;
}

void BM_DataInputStreamReadInt(benchmark::State& state) {
    auto bytes = encoded();
    for (auto _ : state) {
        // The array is reused but the stream is not: the loop below reads it through to its end.
        auto in = jnew<java::io::DataInputStream>(
            JavaPtr<java::io::InputStream>(jnew<java::io::ByteArrayInputStream>(bytes)));
        int32_t sum = 0;
        for (int i = 0; i < INTS; ++i) {
            sum += in->readInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DataInputStreamReadInt);

void BM_VectorReadIntBaseline(benchmark::State& state) {
    auto bytes = encoded();
    // Copied before timing starts; the conversion to uint8_t turns -101 back into 155, so no sign
    // bits spread into the shifts below.
    std::vector<uint8_t> plain(bytes->data, bytes->data + bytes->length);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < INTS; ++i) {
            const uint8_t* p = plain.data() + 4 * i;
            // Widening before the shift keeps a high byte of 128 or more out of int's sign bit.
            // The first four bytes 0, 31, 62, 93 give 0x001F3E5D.
            sum += static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 |
                                        uint32_t{p[2]} << 8 | p[3]);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VectorReadIntBaseline);

}  // namespace
