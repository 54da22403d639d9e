// javax::microedition::khronos::opengles::CompressedTextureUpload: what
// GLImp::jglCompressedTexImage2D does with its data. Three paths:
//  - PVRTC formats (0x8C00..0x8C03) whose data is a whole PVR (version 2)
//    file: every mip level in the file is uploaded, PVRTC levels compressed,
//    uncompressed pixel types with glTexImage2D;
//  - S3TC formats (0x83F0..0x83F3), a DDS file or raw DXT blocks: decoded here
//    to RGBA8 and uploaded with glTexImage2D;
//  - anything else: forwarded to glCompressedTexImage2D unchanged.
// GL's own PVRTC support is a stand-in here: when the context lacks
// GL_IMG_texture_compression_pvrtc, a PVRTC level is decoded in software
// (platform::PvrtcDecoder) and uploaded as RGBA8 at the same level.
// Every length is checked against what the caller's data holds (imageSize
// and the bytes left in the array, whichever is less) before it is read; a
// level that does not fit ends the chain, sizes are computed in 64 bits and
// sides above GL_MAX_TEXTURE_SIZE are refused. Refusals are logged, never
// thrown. GL is reached through a table of calls that tests replace with a
// recorder. Game thread (the GL context's thread) only.
#pragma once

#include <cstdint>

namespace javax::microedition::khronos::opengles {

class CompressedTextureUpload {
  public:
    static constexpr int32_t PVR_HEADER_BYTES = 52;
    static constexpr uint32_t PVR_TAG = 0x21525650;    // the bytes P, V, R, ! read little-endian
    static constexpr int32_t DDS_HEADER_BYTES = 128;   // magic and header of a DDS file
    static constexpr uint32_t DDS_MAGIC = 0x20534444;  // D, D, S, space

    // The GL entry points this path calls. The real table forwards to GL
    // (with the PVRTC stand-in in compressedTexImage2D); tests put a
    // recorder in its place, the fuzz target a fake that reads every byte GL
    // would.
    class Calls {
      public:
        virtual ~Calls() = default;
        virtual void compressedTexImage2D(int32_t target, int32_t level, int32_t internalformat,
                                          int32_t width, int32_t height, int32_t border,
                                          int32_t imageSize, const void* data) = 0;
        virtual void texImage2D(int32_t target, int32_t level, int32_t internalformat,
                                int32_t width, int32_t height, int32_t border, int32_t format,
                                int32_t type, const void* pixels) = 0;
        // glGetIntegerv of one value (GL_MAX_TEXTURE_SIZE, GL_UNPACK_ALIGNMENT).
        virtual int32_t getInteger(int32_t pname) = 0;
        // One line of diagnostics, without a line end.
        virtual void log(const char* message) = 0;
    };

    // The table in use; setCalls(nullptr) restores the real one.
    static Calls& calls();
    static void setCalls(Calls* calls);

    // What one call handed to GL: the number of levels, and the size of the
    // last one. A mipmapped filter needs every level down to 1 x 1.
    struct Result {
        int32_t levels = 0;
        int32_t lastWidth = 0;
        int32_t lastHeight = 0;
        bool reachedOneByOne() const { return levels > 0 && lastWidth == 1 && lastHeight == 1; }
    };

    // The three paths. data is the caller's bytes (null: no data at all),
    // bytesInArray how many lie from data to the end of its array (-1 when
    // data lies outside it). Answers what was uploaded; the same answer is
    // kept for lastResult on the calling thread.
    static Result upload(int32_t target, int32_t level, int32_t internalformat, int32_t width,
                         int32_t height, int32_t border, int32_t imageSize, const uint8_t* data,
                         int64_t bytesInArray);
    // The Result of the calling thread's last upload (through the binding).
    static Result lastResult();

    // The fields of a PVR header a texture loader needs, read from the first
    // 52 bytes; false when size is below that or the tag is not P, V, R, !.
    struct PvrHeader {
        int32_t width = 0;
        int32_t height = 0;
        int32_t mipMapCount = 0;
        int32_t pixelType = 0;  // low byte of the flags
        int32_t bitCount = 0;
        int32_t alphaMask = 0;
        // PVRTC types: 2 or 4 (from the pixel type, not the bit count); 0 else.
        int32_t bitsPerPixel = 0;
        // The PVRTC internal format the type and alpha mask give (0x8C00 to
        // 0x8C03), or 0 for an uncompressed or unknown type.
        int32_t pvrtcFormat = 0;
    };
    static bool readPvrHeader(const uint8_t* data, int64_t size, PvrHeader& header);

    // Decodes one level of DXT blocks (fourCC one of DXT1..DXT5, as the
    // little-endian uint32 of its characters) into width x height pixels of
    // bytes R, G, B, A, rowBytes apart. blocks must hold dxtLevelBytes.
    static void decodeDxt(const uint8_t* blocks, uint32_t fourCC, int32_t width, int32_t height,
                          uint8_t* rgba, int64_t rowBytes);
    // Bytes of a level's blocks; -1 for an unknown FourCC or a side below 1.
    static int64_t dxtLevelBytes(uint32_t fourCC, int32_t width, int32_t height);

    CompressedTextureUpload() = delete;
};

}  // namespace javax::microedition::khronos::opengles
