/*
 * Loads a named PNG from a bundle directory and repacks its bytes as 32-bit pixels, logging a
 * failure and answering null.
 */
#include "platform/Image.h"

#include <cstring>

#include "platform/Log.h"
#include "platform/Png.h"

namespace platform {

Image::Image(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

std::shared_ptr<const Image> Image::named(const std::string& bundleDir, const std::string& name) {
    // Refuses ".." anywhere, even in "a..b.png", so a name cannot climb out of bundleDir;
    // "sub/a.png" passes.
    if (name.empty() || name.find("..") != std::string::npos) {
        Log::write("image '%s': not a bundle image name", name.c_str());
        return nullptr;
    }
    std::string error;
    std::optional<Png::Pixels> decoded = Png::read(bundleDir + "/" + name, error);
    if (!decoded) {
        Log::write("image %s", error.c_str());
        return nullptr;
    }
    std::vector<uint32_t> words(size_t(decoded->width) * decoded->height);
    // Copying bytes keeps the R, G, B, A memory order.
    std::memcpy(words.data(), decoded->rgba.data(), decoded->rgba.size());
    return std::make_shared<const Image>(decoded->width, decoded->height, std::move(words));
}

}  // namespace platform
