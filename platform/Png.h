// PNG files through libpng: decoding of outside files (bundle images) into
// RGBA8, and writing of frames. Pixels are bytes R, G, B, A, rows top first.
// Decoding checks every size against a limit before it allocates and turns
// each libpng error into a message naming the file; nothing is half-applied.
// Thread-safe (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Png {
  public:
    static constexpr int MAX_SIDE = 4096;  // pixels; larger images are refused
    // Decoded pixels past this are refused before they are allocated: the
    // cap lcdui puts on an image.
    static constexpr uint64_t MAX_PIXEL_BYTES = uint64_t{64} << 20;

    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // width * height * 4 bytes
    };

    // name is used in error messages only.
    static std::optional<Pixels> decode(const uint8_t* data, size_t size, const std::string& name,
                                        std::string& error);
    // Only a regular file is read (see RegularFile).
    static std::optional<Pixels> read(const std::string& path, std::string& error);
    // Writes through a temporary file renamed into place, so a reader never
    // sees half a file.
    static bool write(const std::string& path, int width, int height, const uint8_t* rgba,
                      std::string& error);
};

}  // namespace platform
