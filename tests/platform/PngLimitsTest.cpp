// What Png reads only after checking it: a header whose size the file cannot
// hold, or past the image cap, is refused before the pixels are allocated
// (every allocation made while decoding is watched through operator new);
// a folder or a FIFO where a PNG should be is refused without blocking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Image.h"
#include "platform/Png.h"
#include "platform/Sanitizers.h"

namespace {

// The largest single allocation made on this thread while watching.
thread_local bool watchingAllocations = false;
thread_local size_t largestAllocation = 0;

void appendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(uint8_t(v >> shift));
        }
    };
    be32(uint32_t(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A well-formed PNG whose header claims width x height RGBA pixels but whose
// image data is a few bytes.
std::vector<uint8_t> claimingPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(uint8_t(v >> shift));
        }
    }
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    uint8_t raw[16] = {};
    uLongf packedSize = compressBound(sizeof raw);
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw, sizeof raw);
    packed.resize(packedSize);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

TEST(PngLimits, HeaderSizeIsCheckedBeforeThePixelsAreAllocated) {
    struct Case {
        uint32_t width, height;
        const char* reason;
    };
    const Case cases[] = {
        {4096, 4096, "image data too short for its size"},  // 64 MiB claimed in 69 bytes
        {2048, 2048, "image data too short for its size"},
        {4096, 4097, "Invalid IHDR data"},  // past the side limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> png = claimingPng(c.width, c.height);
        std::string error;
        largestAllocation = 0;
        watchingAllocations = true;
        auto pixels = platform::Png::decode(png.data(), png.size(), "claim.png", error);
        watchingAllocations = false;
        EXPECT_FALSE(pixels);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_LT(largestAllocation, size_t(1) << 20) << "bytes allocated before refusing";
        EXPECT_LT(png.size(), 80u);
    }
    // A small honest image still decodes.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0x7f);
    platform_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(platform::Png::write(dir.file("small.png"), 4, 4, rgba.data(), error)) << error;
    EXPECT_TRUE(platform::Png::read(dir.file("small.png"), error)) << error;
}

TEST(PngLimits, FolderOrFifoAsAnImageIsRefusedWithoutBlocking) {
    platform_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Default.png");
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    for (const char* name : {"Default.png", "fifo.png"}) {
        std::string error;
        EXPECT_FALSE(platform::Png::read(dir.file(name), error));
        EXPECT_EQ(error, dir.file(name) + ": is not a regular file");
        EXPECT_FALSE(platform::Image::named(dir.path().string(), name));
    }
}

}  // namespace

// Counts allocations while a test watches; otherwise the plain allocator.
// Under a sanitizer, whose runtime owns operator new, its allocation hook
// sees every size instead.
#if defined(VX_ASAN) || defined(VX_TSAN)
// Declared here: not every compiler installs the sanitizer headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void onWatchedMalloc(const volatile void*, size_t size) {
    if (watchingAllocations && size > largestAllocation) {
        largestAllocation = size;
    }
}
void onWatchedFree(const volatile void*) {}
[[maybe_unused]] const int pngHooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onWatchedMalloc, onWatchedFree);

}  // namespace
#else
// Every form of new and delete is replaced, so that each pair meets (malloc
// and free; GCC cannot see through that).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

void* watchedAllocation(size_t size) noexcept {
    if (watchingAllocations && size > largestAllocation) {
        largestAllocation = size;
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = watchedAllocation(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return watchedAllocation(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return watchedAllocation(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif
