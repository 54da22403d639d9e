/*
 * Checks the size, then converts and writes the picture one row at a time through libpng, closing
 * the file on every path that opened it.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdio>

namespace vxtest {

bool writePng(const std::string& path, int width, int height, const std::vector<int32_t>& argb) {
    // Extra pixels are accepted and ignored; too few are refused, since the loop below would read
    // past the end.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error in the calls below by jumping back here, where setjmp then returns
    // non-zero.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = static_cast<uint32_t>(argb[static_cast<size_t>(y * width + x)]);
            png_byte* out = &row[static_cast<size_t>(x) * 4];
            // From ARGB word to RGBA bytes: 0xFF102030 becomes 10 20 30 FF.
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
            out[3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk only now, so closing decides the result.
    return std::fclose(file) == 0;
}

}  // namespace vxtest
