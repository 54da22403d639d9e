// Compressed texture upload on Mesa (a real OpenGL ES 1.1 context without
// PVRTC): a 512 x 512 PVRTC 4 bpp PVR file with its mip chain through the
// binding (level walk, software decode, RGBA8 upload), beside a plain RGBA8
// upload of the same ten levels and the S3TC path (a DXT5 DDS file of the
// same size and chain), all in one run. Each reports ms_per_texture and
// time_vs_plain, its time over the plain upload's measured first. The goal
// for the PVRTC path is 12 ms, a quarter of the game's 48 ms frame.
// Wall-clock time with glFinish per texture: Mesa may work on threads of
// its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "JArray.h"
#include "java/nio/ByteBuffer.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "platform/GLSurface.h"
#include "platform/PvrtcDecoder.h"

namespace {

constexpr int SIDE = 512;

double plainSecondsPerTexture = 0;

struct BenchGL {
    std::unique_ptr<platform::GLSurface> surface;
    GLuint texture = 0;
    JavaPtr<javax::microedition::khronos::opengles::GLImp> gl;

    bool open(benchmark::State& state) {
        std::string error;
        surface = platform::GLSurface::create(error);
        if (!surface) {
            state.SkipWithError(error.c_str());
            return false;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        gl = jnew<javax::microedition::khronos::opengles::GLImp>();
        return true;
    }
    ~BenchGL() {
        if (surface) {
            glDeleteTextures(1, &texture);
        }
    }
};

void putLittle32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + k] = uint8_t(v >> (8 * k));
    }
}

std::vector<uint8_t> randomBytes(size_t n, std::mt19937& random) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

JavaPtr<java::nio::ByteBuffer> wrapBytes(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(int32_t(bytes.size())));
    std::memcpy(array->data, bytes.data(), bytes.size());
    return java::nio::ByteBuffer::wrap(array);
}

// A PVR file of random PVRTC 4 bpp levels, 512 x 512 down to 1 x 1.
std::vector<uint8_t> pvrtcFile() {
    std::mt19937 random(1);
    std::vector<uint8_t> file(52, 0);
    for (int s = SIDE; s >= 1; s /= 2) {
        auto level = randomBytes(size_t(platform::PvrtcDecoder::levelBytes(s, s, 4)), random);
        file.insert(file.end(), level.begin(), level.end());
    }
    putLittle32(file, 0, 52);
    putLittle32(file, 4, SIDE);
    putLittle32(file, 8, SIDE);
    putLittle32(file, 16, 0x19);
    putLittle32(file, 24, 4);
    putLittle32(file, 40, 1);
    putLittle32(file, 44, 0x21525650);
    putLittle32(file, 48, 1);
    return file;
}

// A DXT5 DDS file of random blocks with the whole chain.
std::vector<uint8_t> ddsFile() {
    std::mt19937 random(2);
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    putLittle32(file, 4, 124);
    putLittle32(file, 12, SIDE);
    putLittle32(file, 16, SIDE);
    putLittle32(file, 28, 10);
    putLittle32(file, 80, 4);
    std::memcpy(file.data() + 84, "DXT5", 4);
    for (int s = SIDE; s >= 1; s /= 2) {
        auto blocks = randomBytes(size_t((s + 3) / 4) * ((s + 3) / 4) * 16, random);
        file.insert(file.end(), blocks.begin(), blocks.end());
    }
    return file;
}

template <class F>
double secondsPerTexture(benchmark::State& state, F&& upload) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        upload();
        glFinish();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double perTexture = state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
    state.counters["ms_per_texture"] = perTexture * 1000.0;
    return perTexture;
}

void reportAgainstPlain(benchmark::State& state, double perTexture) {
    state.counters["time_vs_plain"] =
        plainSecondsPerTexture > 0 ? perTexture / plainSecondsPerTexture : 0;
}

void BM_PlainRgba8Upload(benchmark::State& state) {
    BenchGL gl;
    if (!gl.open(state)) {
        return;
    }
    std::mt19937 random(3);
    auto pixels = randomBytes(size_t(SIDE) * SIDE * 4, random);
    plainSecondsPerTexture = secondsPerTexture(state, [&] {
        for (int level = 0, s = SIDE; s >= 1; ++level, s /= 2) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
        }
    });
}
BENCHMARK(BM_PlainRgba8Upload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PvrtcFileDecodeAndUpload(benchmark::State& state) {
    BenchGL gl;
    if (!gl.open(state)) {
        return;
    }
    auto file = pvrtcFile();
    auto buffer = wrapBytes(file);
    double perTexture = secondsPerTexture(state, [&] {
        gl.gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, 0x8C02, SIDE, SIDE, 0,
                                       int32_t(file.size()), buffer);
    });
    reportAgainstPlain(state, perTexture);
}
BENCHMARK(BM_PvrtcFileDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_S3tcDdsDecodeAndUpload(benchmark::State& state) {
    BenchGL gl;
    if (!gl.open(state)) {
        return;
    }
    auto file = ddsFile();
    auto buffer = wrapBytes(file);
    double perTexture = secondsPerTexture(state, [&] {
        gl.gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, 0x83F3, SIDE, SIDE, 0,
                                       int32_t(file.size()), buffer);
    });
    reportAgainstPlain(state, perTexture);
}
BENCHMARK(BM_S3tcDdsDecodeAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
