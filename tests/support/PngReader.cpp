/*
 * Decodes a PNG with libpng's simplified API into a local buffer and hands it over only when the
 * whole image was read.
 */
#include "PngReader.h"

#include <png.h>

#include <cstring>

namespace vxtest {

bool readPng(const std::string& path, int& width, int& height, std::vector<int32_t>& argb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian host
    std::vector<int32_t> pixels(size_t(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, as the buffer was sized for.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    argb = std::move(pixels);
    return true;
}

}  // namespace vxtest
