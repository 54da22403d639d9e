// Fuzz target: jglCompressedTexImage2D over PVR files, DDS files and raw DXT
// blocks, into a fake GL that reads every byte the real call would (and runs
// the software PVRTC decoder on PVRTC levels, as the GPU stand-in does).
// Input: byte 0 picks the format (bits 0-2: 0x8C00..0x8C03, 0x83F0..0x83F3),
// GL's unpack alignment (bit 3: 4, else 1) and its largest texture side (bit
// 4: 64, else 4096); bytes 1 and 2 are the caller's width and height (signed);
// byte 3 moves imageSize away from the data's length (bit 7: above, else
// below, by the low 7 bits); the rest is the data, in an array of exactly its
// size so that any read past it is caught.
#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "JArray.h"
#include "java/nio/ByteBuffer.h"
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "platform/PvrtcDecoder.h"

namespace {

using javax::microedition::khronos::opengles::CompressedTextureUpload;

constexpr int32_t FORMATS[8] = {0x8C00, 0x8C01, 0x8C02, 0x8C03, 0x83F0, 0x83F1, 0x83F2, 0x83F3};

class ReadingFakeGL : public CompressedTextureUpload::Calls {
  public:
    int32_t alignment = 1;
    int32_t maxSide = 4096;
    volatile uint32_t sink = 0;

    void compressedTexImage2D(int32_t, int32_t, int32_t internalformat, int32_t width,
                              int32_t height, int32_t, int32_t imageSize,
                              const void* data) override {
        if (data == nullptr || imageSize <= 0) {
            return;
        }
        read(data, imageSize);
        int bpp = internalformat == 0x8C01 || internalformat == 0x8C03 ? 2 : 4;
        if (internalformat >= 0x8C00 && internalformat <= 0x8C03 && width <= 256 && height <= 256 &&
            platform::PvrtcDecoder::levelBytes(width, height, bpp) == imageSize) {
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            platform::PvrtcDecoder::decode(static_cast<const uint8_t*>(data), size_t(imageSize),
                                           width, height, bpp, rgba.data());
        }
    }

    void texImage2D(int32_t, int32_t, int32_t, int32_t width, int32_t height, int32_t,
                    int32_t format, int32_t type, const void* pixels) override {
        int64_t pixelBytes = 0;
        switch (type) {
            case GL_UNSIGNED_BYTE:
                pixelBytes = format == GL_RGBA              ? 4
                             : format == GL_RGB             ? 3
                             : format == GL_LUMINANCE_ALPHA ? 2
                                                            : 1;
                break;
            default:
                pixelBytes = 2;
                break;
        }
        if (pixels == nullptr || width <= 0 || height <= 0) {
            std::abort();  // every upload of this path carries its pixels
        }
        int64_t row = int64_t(width) * pixelBytes;
        int64_t stride = (row + alignment - 1) / alignment * alignment;
        read(pixels, stride * (height - 1) + row);
    }

    int32_t getInteger(int32_t pname) override {
        return pname == GL_MAX_TEXTURE_SIZE ? maxSide : alignment;
    }

    void log(const char*) override {}

  private:
    void read(const void* data, int64_t bytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        uint32_t sum = 0;
        for (int64_t i = 0; i < bytes; ++i) {
            sum += p[i];
        }
        sink = sum;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) {
        return 0;
    }
    static ReadingFakeGL fake;
    fake.alignment = (data[0] & 8) ? 4 : 1;
    fake.maxSide = (data[0] & 16) ? 64 : 4096;
    int32_t format = FORMATS[data[0] & 7];
    int32_t width = int8_t(data[1]);
    int32_t height = int8_t(data[2]);
    int32_t length = int32_t(size - 4);
    int32_t shift = data[3] & 0x7F;
    int32_t imageSize = (data[3] & 0x80) ? length + shift : length - shift;

    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(length));
    if (length > 0) {
        std::memcpy(bytes->data, data + 4, size_t(length));
    }
    CompressedTextureUpload::setCalls(&fake);
    auto gl = jnew<javax::microedition::khronos::opengles::GLImp>();
    gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, imageSize,
                                java::nio::ByteBuffer::wrap(bytes));
    CompressedTextureUpload::setCalls(nullptr);
    return 0;
}
