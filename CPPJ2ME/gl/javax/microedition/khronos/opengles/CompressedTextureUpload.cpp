/*
 * Takes a glCompressedTexImage2D request and turns it into GL uploads, unpacking texture files and
 * decoding formats on the way. upload() works out how many bytes may be read, then picks one of
 * three paths: a PVR file is walked level by level, S3TC data (a raw level or a DDS file) is
 * decoded to RGBA, and the rest is handed on as it came. The three paths reach GL through a Calls
 * table, which is the built-in one unless setCalls has put another in its place. The built-in
 * table decodes PVRTC in software when the GPU lacks the format. The outcome is kept per thread,
 * so lastResult() answers for the calling thread's latest upload.
 */
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/Log.h"
#include "platform/PvrtcDecoder.h"

namespace javax::microedition::khronos::opengles {

namespace {

using Result = CompressedTextureUpload::Result;

// The four PVRTC values are consecutive, and isPvrtc tests just the two ends of the run.
constexpr int32_t PVRTC_RGB_4BPP = 0x8C00;
constexpr int32_t PVRTC_RGB_2BPP = 0x8C01;
constexpr int32_t PVRTC_RGBA_4BPP = 0x8C02;
constexpr int32_t PVRTC_RGBA_2BPP = 0x8C03;
constexpr int32_t DXT1_RGB = 0x83F0;
constexpr int32_t DXT3_RGBA = 0x83F2;
constexpr int32_t DXT5_RGBA = 0x83F3;

// The codes are ASCII characters with the first one in the lowest byte, as little32 reads them:
// the file bytes 44 58 54 31 ("DXT1") give 0x31545844.
constexpr uint32_t FOURCC_DXT1 = 0x31545844;
constexpr uint32_t FOURCC_DXT2 = 0x32545844;
constexpr uint32_t FOURCC_DXT3 = 0x33545844;
constexpr uint32_t FOURCC_DXT4 = 0x34545844;
constexpr uint32_t FOURCC_DXT5 = 0x35545844;

constexpr uint32_t DDS_UNCOMPRESSED_RGB = 0x40;  // pixel-format flag

bool isPvrtc(int32_t format) {
    return format >= PVRTC_RGB_4BPP && format <= PVRTC_RGBA_2BPP;
}

bool isS3tc(int32_t format) {
    // The range also takes in 0x83F1, which has no constant here; uploadS3tc decodes it as DXT1.
    return format >= DXT1_RGB && format <= DXT5_RGBA;
}

int pvrtcBitsPerPixel(int32_t format) {
    // Expects a format that passed isPvrtc; a value outside that range would count as 4 bits.
    return format == PVRTC_RGB_2BPP || format == PVRTC_RGBA_2BPP ? 2 : 4;
}

uint32_t little32(const uint8_t* p) {
    // Built byte by byte, so p needs no alignment and the host's byte order does not matter. The
    // widening to uint32_t comes before the shift because a byte of 128 or more shifted by 24
    // would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t little16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// The attribute makes the compiler check the arguments against the format: parameter 2 is the
// format and the values start at parameter 3.
void logTo(CompressedTextureUpload::Calls& calls, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void logTo(CompressedTextureUpload::Calls& calls, const char* format, ...) {
    char line[256];
    std::va_list args;
    va_start(args, format);
    // A longer message is cut to 255 characters and still ends in a zero.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    calls.log(line);
}

// Bytes between the starts of two rows of rowBytes under GL's unpack alignment.
int64_t strideOf(int64_t rowBytes, int32_t alignment) {
    // A value that is no GL alignment, such as the 0 getInteger returns when GL writes nothing,
    // counts as 4, GL's default. With 4, a row of 10 bytes takes (10 + 3) / 4 * 4 = 12.
    int64_t align = alignment == 1 || alignment == 2 || alignment == 8 ? alignment : 4;
    return (rowBytes + align - 1) / align * align;
}

// The bytes GL reads for width x height pixels of pixelBytes each.
int64_t readBytes(int32_t width, int32_t height, int32_t pixelBytes, int32_t alignment) {
    int64_t row = int64_t(width) * pixelBytes;
    // The last row carries no padding. Two rows of 3 RGB pixels under alignment 4 are 12 + 9 = 21
    // bytes, not 24.
    return strideOf(row, alignment) * (height - 1) + row;
}

int32_t halve(int32_t side) {
    // A side stops at 1 while the other goes on shrinking: 8 x 2 is followed by 4 x 1, 2 x 1 and 1
    // x 1.
    return std::max(1, side >> 1);
}

// Uncompressed PVR pixel types and their GL upload.
struct PixelType {
    // Passed to GL as both the internal format and the pixel format, which OpenGL ES 1 requires to
    // be the same.
    int32_t format;
    int32_t type;
    int32_t bytes;  // per pixel
};

// Returns false for a type without a GL counterpart and leaves out as it was.
bool uncompressedPvrType(int32_t pixelType, PixelType& out) {
    switch (pixelType) {
        case 0x10:
            out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
            return true;
        case 0x11:
            out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2};
            return true;
        case 0x12:
            out = {GL_RGBA, GL_UNSIGNED_BYTE, 4};
            return true;
        case 0x13:
            out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
            return true;
        case 0x15:
            out = {GL_RGB, GL_UNSIGNED_BYTE, 3};
            return true;
        case 0x16:
            out = {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
            return true;
        case 0x17:
            out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2};
            return true;
        default:
            return false;
    }
}

// Gives 0 for a type that is not PVRTC; uploadPvr takes that 0 as the sign to try the uncompressed
// types.
int pvrtcTypeBitsPerPixel(int32_t pixelType) {
    switch (pixelType) {
        case 0x0C:
        case 0x0D:
        case 0x18:
            return 2;
        case 0x0E:
        case 0x0F:
        case 0x19:
            return 4;
        default:
            return 0;
    }
}

// The real table: GL itself, with a software PVRTC decoder standing in for
// GPUs without the format.
class GLCalls : public CompressedTextureUpload::Calls {
  public:
    void compressedTexImage2D(int32_t target, int32_t level, int32_t internalformat, int32_t width,
                              int32_t height, int32_t border, int32_t imageSize,
                              const void* data) override {
        // The format is tested first, so the extension string is looked up only once a PVRTC level
        // turns up.
        if (isPvrtc(internalformat) && !hasPvrtc()) {
            decodePvrtc(target, level, internalformat, width, height, border, imageSize,
                        static_cast<const uint8_t*>(data));
            return;
        }
        glCompressedTexImage2D(target, level, internalformat, width, height, border, imageSize,
                               data);
    }

    void texImage2D(int32_t target, int32_t level, int32_t internalformat, int32_t width,
                    int32_t height, int32_t border, int32_t format, int32_t type,
                    const void* pixels) override {
        glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    }

    int32_t getInteger(int32_t pname) override {
        // GL leaves the variable alone when it rejects the query, so the caller then gets 0
        // instead of an undefined value.
        GLint value = 0;
        glGetIntegerv(pname, &value);
        return value;
    }

    // The message goes in as an argument, so a percent sign in it is not taken for a format
    // directive.
    void log(const char* message) override { platform::Log::write("%s", message); }

  private:
    // Decided once, from the extension string of the first context seen.
    bool hasPvrtc() {
        int known = pvrtc.load(std::memory_order_acquire);
        if (known >= 0) {
            return known == 1;
        }
        const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // The answer is not stored here, so a later call with a context can still find the
        // extension.
        if (all == nullptr) {
            return false;  // no current context: GL would do nothing either
        }
        const char* name = "GL_IMG_texture_compression_pvrtc";
        size_t length = std::strlen(name);
        bool found = false;
        // Looks for the name as a whole word. A longer name such as
        // GL_IMG_texture_compression_pvrtc2 contains it too, but is followed by '2' and not by a
        // space or the end, so the search moves on.
        for (const char* at = std::strstr(all, name); at != nullptr && !found;
             at = std::strstr(at + 1, name)) {
            found = (at == all || at[-1] == ' ') && (at[length] == '\0' || at[length] == ' ');
        }
        pvrtc.store(found ? 1 : 0, std::memory_order_release);
        return found;
    }

    void decodePvrtc(int32_t target, int32_t level, int32_t internalformat, int32_t width,
                     int32_t height, int32_t border, int32_t imageSize, const uint8_t* data) {
        if (data == nullptr) {
            // No data only allocates the level.
            glTexImage2D(target, level, GL_RGBA, width, height, border, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            return;
        }
        int bpp = pvrtcBitsPerPixel(internalformat);
        int64_t expected = platform::PvrtcDecoder::levelBytes(width, height, bpp);
        // The size must match exactly, because the decoder reads a whole level from data. A
        // negative expected size means there is no valid level of these sides.
        if (expected < 0 || imageSize != expected) {
            logTo(*this,
                  "PVRTC level %d of %d x %d skipped: imageSize %d, the level holds %lld bytes",
                  level, width, height, imageSize, static_cast<long long>(expected));
            return;
        }
        int32_t maxSide = getInteger(GL_MAX_TEXTURE_SIZE);
        // Checked before the buffer is sized, so the sides multiplied below are ones GL could
        // take.
        if (width > maxSide || height > maxSide) {
            logTo(*this, "PVRTC level %d of %d x %d skipped: GL takes sides up to %d", level, width,
                  height, maxSide);
            return;
        }
        size_t tight = size_t(width) * 4;
        // GL will read the decoded rows by its own unpack alignment. Rows are multiples of 4
        // bytes, so only alignment 8 can leave gaps: width 1 has tight 4 and stride 8.
        size_t stride = size_t(strideOf(int64_t(tight), getInteger(GL_UNPACK_ALIGNMENT)));
        // Allocation without exceptions: a lack of memory costs this level and a log line, and
        // nothing is thrown at the caller.
        std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[stride * size_t(height)]);
        if (!pixels) {
            logTo(*this, "PVRTC level %d of %d x %d skipped: out of memory", level, width, height);
            return;
        }
        if (!platform::PvrtcDecoder::decode(data, size_t(imageSize), width, height, bpp,
                                            pixels.get())) {
            logTo(*this, "PVRTC level %d of %d x %d skipped: sides must be powers of two", level,
                  width, height);
            return;
        }
        bool opaque = internalformat == PVRTC_RGB_4BPP || internalformat == PVRTC_RGB_2BPP;
        // Rows were decoded tightly; spread them out from the bottom up when
        // GL's alignment wants gaps.
        for (int32_t y = height - 1; y >= 0; --y) {
            uint8_t* row = pixels.get() + size_t(y) * stride;
            // Going upwards would overwrite rows not yet moved: with tight 4 and stride 8, row 1
            // lands on bytes 8 to 11, where row 2 still lies. A row's old and new places can
            // overlap when rows are wide, hence memmove.
            if (stride != tight) {
                std::memmove(row, pixels.get() + size_t(y) * tight, tight);
            }
            for (int32_t x = 0; opaque && x < width; ++x) {
                row[x * 4 + 3] = 0xFF;  // RGB formats have no alpha
            }
        }
        glTexImage2D(target, level, GL_RGBA, width, height, border, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.get());
    }

    std::atomic<int> pvrtc{-1};  // -1 not yet known
};

GLCalls realTable;
// Null stands for realTable.
std::atomic<CompressedTextureUpload::Calls*> table{nullptr};
thread_local Result last;

// The caller's request and how much of its data may be read.
struct Request {
    int32_t target, level, internalformat, width, height, border, imageSize;
    const uint8_t* data;
    // The upload paths that parse data check their reads against this and not against imageSize,
    // which is merely the caller's claim.
    int64_t available;  // min(imageSize, bytes in the array), never below 0
};

bool sidesFit(CompressedTextureUpload::Calls& calls, const char* what, int32_t width,
              int32_t height) {
    if (width <= 0 || height <= 0) {
        logTo(calls, "%s of %d x %d refused: sides must be positive", what, width, height);
        return false;
    }
    // If GL reports 0, each size is refused. Passing this test also bounds the sides for the size
    // arithmetic that follows in the callers.
    int32_t maxSide = calls.getInteger(GL_MAX_TEXTURE_SIZE);
    if (width > maxSide || height > maxSide) {
        logTo(calls, "%s of %d x %d refused: GL takes sides up to %d", what, width, height,
              maxSide);
        return false;
    }
    return true;
}

// Uploads the levels of a PVR file from r.level on. The sides come from the file's header, not
// from the caller. The chain ends at 1 x 1 or where the data runs out; the header's mipMapCount is
// not consulted.
Result uploadPvr(CompressedTextureUpload::Calls& calls, const Request& r) {
    Result result;
    CompressedTextureUpload::PvrHeader header;
    // The return value can be ignored: upload() comes here only after checking the same length and
    // tag.
    CompressedTextureUpload::readPvrHeader(r.data, r.available, header);
    PixelType pixels{};
    bool compressed = header.bitsPerPixel != 0;
    if (!compressed && !uncompressedPvrType(header.pixelType, pixels)) {
        logTo(calls, "PVR pixel type 0x%x is not supported: nothing uploaded",
              static_cast<unsigned>(header.pixelType));
        return result;
    }
    if (r.available <= CompressedTextureUpload::PVR_HEADER_BYTES ||
        !sidesFit(calls, "PVR file", header.width, header.height)) {
        return result;
    }
    // Unpack alignment applies to plain pixel rows, so GL is not asked about it for compressed
    // levels.
    int32_t alignment = compressed ? 1 : calls.getInteger(GL_UNPACK_ALIGNMENT);
    int64_t offset = CompressedTextureUpload::PVR_HEADER_BYTES;
    int32_t width = header.width;
    int32_t height = header.height;
    for (int32_t lvl = r.level; offset < r.available; ++lvl) {
        int64_t size = compressed
                           ? platform::PvrtcDecoder::levelBytes(width, height, header.bitsPerPixel)
                           : int64_t(width) * height * pixels.bytes;
        int64_t read = compressed ? size : readBytes(width, height, pixels.bytes, alignment);
        // size is the step to the next level and read is what GL will touch, which can be more: 3
        // x 2 RGB pixels under alignment 4 have size 18 and read 21. Testing the larger keeps GL
        // inside the array. It also keeps size within int32_t, as available never exceeds
        // imageSize.
        if (std::max(size, read) > r.available - offset) {
            logTo(calls, "PVR level %d of %d x %d needs %lld bytes, %lld are left: the chain ends",
                  lvl, width, height, static_cast<long long>(std::max(size, read)),
                  static_cast<long long>(r.available - offset));
            break;
        }
        if (compressed) {
            calls.compressedTexImage2D(r.target, lvl, r.internalformat, width, height, r.border,
                                       int32_t(size), r.data + offset);
        } else {
            calls.texImage2D(r.target, lvl, pixels.format, width, height, 0, pixels.format,
                             pixels.type, r.data + offset);
        }
        // Counts the levels sent and keeps the sides of the latest: a full chain from 4 x 2 ends
        // as 3 levels with 1 x 1.
        result = {result.levels + 1, width, height};
        offset += size;
        if (width == 1 && height == 1) {
            break;
        }
        width = halve(width);
        height = halve(height);
    }
    return result;
}

// Turns colour that was multiplied by alpha back into plain colour, in place.
void unpremultiply(uint8_t* rgba, int32_t width, int32_t height, int64_t rowBytes) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = rgba + y * rowBytes;
        for (int32_t x = 0; x < width; ++x, p += 4) {
            // Nothing can be recovered at alpha 0, and the division below would be by zero.
            if (p[3] == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // Colour 64 at alpha 128 becomes 64 * 255 / 128 = 127. A colour above its alpha
                // would pass 255 and wrap in the byte, so it is capped.
                p[c] = uint8_t(std::min(255, p[c] * 255 / p[3]));
            }
        }
    }
}

// Decodes S3TC to RGBA and uploads it as plain pixels, so GL needs no S3TC support. Raw blocks are
// one level with the caller's sides and a code derived from internalformat; a DDS file replaces
// sides, code and level count with its own.
Result uploadS3tc(CompressedTextureUpload::Calls& calls, const Request& r) {
    Result result;
    int32_t width = r.width;
    int32_t height = r.height;
    int64_t levelCount = 1;
    int64_t offset = 0;
    uint32_t fourCC = r.internalformat == DXT3_RGBA   ? FOURCC_DXT3
                      : r.internalformat == DXT5_RGBA ? FOURCC_DXT5
                                                      : FOURCC_DXT1;
    // The length test comes first because the header fields below are read without further checks.
    bool dds = r.available >= CompressedTextureUpload::DDS_HEADER_BYTES &&
               little32(r.data) == CompressedTextureUpload::DDS_MAGIC;
    if (dds) {
        // Height comes before width in the file. A value above the int32_t range turns negative
        // and is refused by sidesFit.
        height = int32_t(little32(r.data + 12));
        width = int32_t(little32(r.data + 16));
        levelCount = int64_t(little32(r.data + 28));  // unsigned: 1 x 1 ends a long count
        if ((little32(r.data + 80) & DDS_UNCOMPRESSED_RGB) != 0 || levelCount < 1) {
            return result;
        }
        fourCC = little32(r.data + 84);
        // The magic's 4 bytes plus the header size stored in the file: 4 + 124 = 128. The sum is
        // made in 64 bits, so a huge stored size cannot wrap and is caught by the range test in
        // the loop.
        offset = 4 + int64_t(little32(r.data + 4));
        // A 1 x 1 level serves as a probe: dxtLevelBytes returns -1 for it only when the code is
        // unknown.
        if (CompressedTextureUpload::dxtLevelBytes(fourCC, 1, 1) < 0) {
            logTo(calls, "DDS FourCC 0x%08x is not a DXT code: nothing uploaded", fourCC);
            return result;
        }
    }
    if (!sidesFit(calls, dds ? "DDS file" : "DXT level", width, height)) {
        return result;
    }
    int32_t alignment = calls.getInteger(GL_UNPACK_ALIGNMENT);
    for (int64_t k = 0; k < levelCount; ++k) {
        int64_t bytes = CompressedTextureUpload::dxtLevelBytes(fourCC, width, height);
        if (offset > r.available || bytes > r.available - offset) {
            logTo(calls,
                  "DXT level %lld of %d x %d needs %lld bytes, %lld are left: the chain ends",
                  static_cast<long long>(k), width, height, static_cast<long long>(bytes),
                  static_cast<long long>(std::max<int64_t>(r.available - offset, 0)));
            // Levels already uploaded stay and remain counted in the result.
            break;
        }
        // The decoder writes rows at the distance GL will read them, so no spreading pass is
        // needed as in decodePvrtc.
        int64_t rowBytes = strideOf(int64_t(width) * 4, alignment);
        std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(rowBytes * height)]);
        // A level that gets no memory is logged and left out of the count, but the loop goes on,
        // as the smaller levels may still fit.
        if (pixels) {
            CompressedTextureUpload::decodeDxt(r.data + offset, fourCC, width, height, pixels.get(),
                                               rowBytes);
            // These two codes store colour already multiplied by alpha; undoing it gives GL the
            // same kind of colour as the other codes do.
            if (fourCC == FOURCC_DXT2 || fourCC == FOURCC_DXT4) {
                unpremultiply(pixels.get(), width, height, rowBytes);
            }
            calls.texImage2D(r.target, r.level + int32_t(k), GL_RGBA, width, height, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, pixels.get());
            result = {result.levels + 1, width, height};
        } else {
            logTo(calls, "DXT level %lld of %d x %d skipped: out of memory",
                  static_cast<long long>(k), width, height);
        }
        offset += bytes;
        if (width == 1 && height == 1) {
            break;
        }
        width = halve(width);
        height = halve(height);
    }
    return result;
}

// Hands the request on unchanged once the array is known to hold imageSize bytes. Null data passes
// too, since GL then only allocates the level.
Result forward(CompressedTextureUpload::Calls& calls, const Request& r, int64_t bytesInArray) {
    if (bytesInArray < 0) {
        logTo(calls, "glCompressedTexImage2D skipped: the data starts outside its array");
        return {};
    }
    if (r.data != nullptr && r.imageSize > bytesInArray) {
        logTo(calls,
              "glCompressedTexImage2D skipped: needs %d bytes, the array holds %lld from the start",
              r.imageSize, static_cast<long long>(bytesInArray));
        return {};
    }
    calls.compressedTexImage2D(r.target, r.level, r.internalformat, r.width, r.height, r.border,
                               r.imageSize, r.data);
    // Says that the call was made; GL's error state is not read.
    return {1, r.width, r.height};
}

// The 16 pixels of one colour block (S3TC layout) as bytes R, G, B, A; alpha
// 255 for DXT1's opaque entries, 0 where the block's own alpha goes.
void decodeColourBlock(const uint8_t* block, bool dxt1, uint8_t (&out)[16][4]) {
    uint32_t c0 = little16(block);
    uint32_t c1 = little16(block + 2);
    int palette[4][4];
    // Endpoints widen by shifting and then setting the low bits: 0x30703 on
    // the word 0x00BBGGRR.
    for (int e = 0; e < 2; ++e) {
        uint32_t c = e == 0 ? c0 : c1;
        palette[e][0] = int(((c >> 11) & 31) << 3) | 3;
        palette[e][1] = int(((c >> 5) & 63) << 2) | 7;
        palette[e][2] = int((c & 31) << 3) | 3;
    }
    // In DXT1 the order of the two endpoints selects the mode; the other codes have four colours
    // whatever the order. For channel values 251 and 3, four colours add 168 and 85, while the
    // other mode adds the mean 127 and a black entry.
    bool fourColours = !dxt1 || c0 > c1;
    for (int ch = 0; ch < 3; ++ch) {
        int p0 = palette[0][ch];
        int p1 = palette[1][ch];
        if (fourColours) {
            palette[2][ch] = (2 * p0 + p1) / 3;
            palette[3][ch] = (p0 + 2 * p1) / 3;
        } else {
            palette[2][ch] = (p0 + p1) >> 1;
            palette[3][ch] = 0;
        }
    }
    int alpha = dxt1 ? 255 : 0;
    palette[0][3] = palette[1][3] = palette[2][3] = alpha;
    // In the three-colour mode of DXT1, index 3 is transparent black.
    palette[3][3] = fourColours ? alpha : 0;
    uint32_t indices = little32(block + 4);
    for (int i = 0; i < 16; ++i) {
        // Two bits per pixel with pixel 0 lowest: a low byte of 0xE4 gives pixels 0 to 3 the
        // entries 0, 1, 2 and 3.
        const int* p = palette[(indices >> (2 * i)) & 3];
        for (int ch = 0; ch < 4; ++ch) {
            out[i][ch] = uint8_t(p[ch]);
        }
    }
}

void decodeExplicitAlpha(const uint8_t* block, uint8_t (&out)[16][4]) {
    for (int i = 0; i < 16; ++i) {
        // Two pixels share a byte, the even one in the low half. Multiplying by 17 spreads 0 to 15
        // over 0 to 255 exactly: 8 becomes 136 and 15 becomes 255.
        int a = (block[i >> 1] >> (4 * (i & 1))) & 15;
        out[i][3] = uint8_t(a * 17);
    }
}

void decodeInterpolatedAlpha(const uint8_t* block, uint8_t (&out)[16][4]) {
    int a0 = block[0];
    int a1 = block[1];
    int ramp[8] = {a0, a1};
    // The order of the endpoints selects the ramp. 70 and 0 give six steps between them: 60, 50,
    // 40, 30, 20, 10. 0 and 50 give four, 10, 20, 30, 40, and then fixed entries 0 and 255. Equal
    // endpoints take the second form.
    if (a1 < a0) {
        for (int k = 1; k <= 6; ++k) {
            ramp[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        }
    } else {
        for (int k = 1; k <= 4; ++k) {
            ramp[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        }
        ramp[6] = 0;
        ramp[7] = 255;
    }
    // The 16 indices of 3 bits fill 48 bits and cross byte borders (pixel 2 uses bits 6 to 8), so
    // the six bytes are joined into one number first.
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k) {
        bits |= uint64_t(block[2 + k]) << (8 * k);
    }
    for (int i = 0; i < 16; ++i) {
        out[i][3] = uint8_t(ramp[(bits >> (3 * i)) & 7]);
    }
}

}  // namespace

CompressedTextureUpload::Calls& CompressedTextureUpload::calls() {
    Calls* replaced = table.load(std::memory_order_acquire);
    return replaced != nullptr ? *replaced : realTable;
}

// The table is not owned: it must outlive the uploads that use it. Null brings the built-in table
// back.
void CompressedTextureUpload::setCalls(Calls* calls) {
    table.store(calls, std::memory_order_release);
}

CompressedTextureUpload::Result CompressedTextureUpload::lastResult() {
    return last;
}

CompressedTextureUpload::Result CompressedTextureUpload::upload(
    int32_t target, int32_t level, int32_t internalformat, int32_t width, int32_t height,
    int32_t border, int32_t imageSize, const uint8_t* data, int64_t bytesInArray) {
    // Fetched once, so a setCalls during the upload does not split one request between two tables.
    Calls& gl = calls();
    // With imageSize 128 and 100 bytes left in the array, 100 may be read. A start outside the
    // array, given as a negative bytesInArray, leaves 0.
    int64_t available =
        data == nullptr ? 0 : std::max<int64_t>(0, std::min<int64_t>(bytesInArray, imageSize));
    Request r{target, level, internalformat, width, height, border, imageSize, data, available};
    // The length tests must stay ahead of little32, which reads bytes 44 to 47.
    if (data != nullptr && isPvrtc(internalformat) && imageSize >= PVR_HEADER_BYTES &&
        r.available >= PVR_HEADER_BYTES && little32(data + 44) == PVR_TAG) {
        last = uploadPvr(gl, r);
    } else if (data != nullptr && isS3tc(internalformat)) {
        last = uploadS3tc(gl, r);
    } else {
        // Also takes null data and PVRTC data without a PVR tag, which is a bare level.
        last = forward(gl, r, bytesInArray);
    }
    return last;
}

// Fills header and returns true, or returns false and leaves header untouched when the data is
// null, too short or lacks the tag.
bool CompressedTextureUpload::readPvrHeader(const uint8_t* data, int64_t size, PvrHeader& header) {
    if (data == nullptr || size < PVR_HEADER_BYTES || little32(data + 44) != PVR_TAG) {
        return false;
    }
    header.height = int32_t(little32(data + 4));
    header.width = int32_t(little32(data + 8));
    header.mipMapCount = int32_t(little32(data + 12));
    // The pixel type is the low byte of this word; the bits above it are dropped.
    header.pixelType = int32_t(little32(data + 16) & 0xFF);
    header.bitCount = int32_t(little32(data + 24));
    header.alphaMask = int32_t(little32(data + 40));
    header.bitsPerPixel = pvrtcTypeBitsPerPixel(header.pixelType);
    if (header.bitsPerPixel == 4) {
        // The pixel type alone does not tell RGB from RGBA here; a nonzero alpha mask does.
        header.pvrtcFormat = header.alphaMask != 0 ? PVRTC_RGBA_4BPP : PVRTC_RGB_4BPP;
    } else if (header.bitsPerPixel == 2) {
        header.pvrtcFormat = header.alphaMask != 0 ? PVRTC_RGBA_2BPP : PVRTC_RGB_2BPP;
    } else {
        header.pvrtcFormat = 0;
    }
    return true;
}

int64_t CompressedTextureUpload::dxtLevelBytes(uint32_t fourCC, int32_t width, int32_t height) {
    int64_t blockBytes;
    switch (fourCC) {
        case FOURCC_DXT1:
            blockBytes = 8;
            break;
        case FOURCC_DXT2:
        case FOURCC_DXT3:
        case FOURCC_DXT4:
        case FOURCC_DXT5:
            blockBytes = 16;
            break;
        default:
            return -1;
    }
    if (width < 1 || height < 1) {
        return -1;
    }
    // Partly filled 4 x 4 blocks count whole: 5 x 3 in DXT5 is 2 * 1 * 16 = 32 bytes. Widening
    // before adding 3 keeps the largest int32_t side from overflowing.
    return (int64_t(width) + 3) / 4 * ((int64_t(height) + 3) / 4) * blockBytes;
}

// Checks no bounds: blocks must hold dxtLevelBytes() bytes, and rgba must have room for height
// rows set rowBytes apart. A code other than DXT1, DXT2 and DXT3 is read as having interpolated
// alpha.
void CompressedTextureUpload::decodeDxt(const uint8_t* blocks, uint32_t fourCC, int32_t width,
                                        int32_t height, uint8_t* rgba, int64_t rowBytes) {
    bool dxt1 = fourCC == FOURCC_DXT1;
    bool explicitAlpha = fourCC == FOURCC_DXT2 || fourCC == FOURCC_DXT3;
    int64_t blockBytes = dxt1 ? 8 : 16;
    const uint8_t* block = blocks;
    for (int32_t by = 0; by < height; by += 4) {
        for (int32_t bx = 0; bx < width; bx += 4, block += blockBytes) {
            uint8_t pixels[16][4];
            // The 16-byte blocks hold alpha in their first half and colour in the second. Colour
            // is decoded first because it writes the alpha channel too, and the alpha step then
            // replaces it.
            decodeColourBlock(dxt1 ? block : block + 8, dxt1, pixels);
            if (explicitAlpha) {
                decodeExplicitAlpha(block, pixels);
            } else if (!dxt1) {
                decodeInterpolatedAlpha(block, pixels);
            }
            // Pixels beyond the level's edge are decoded but not written.
            for (int i = 0; i < 16; ++i) {
                // Pixels run row by row within a block: pixel 6 is column 2 of row 1.
                int32_t x = bx + (i & 3);
                int32_t y = by + (i >> 2);
                if (x < width && y < height) {
                    std::memcpy(rgba + y * rowBytes + int64_t(x) * 4, pixels[i], 4);
                }
            }
        }
    }
}

}  // namespace javax::microedition::khronos::opengles
