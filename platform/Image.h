// A decoded bundle image, immutable once made; shared between views by
// std::shared_ptr. Pixels are 32-bit words with bytes R, G, B, A in memory
// (0xAABBGGRR read as a little-endian word), rows top first. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image {
  public:
    Image(int width, int height, std::vector<uint32_t> pixels);

    // The PNG `name` in `bundleDir` (as the caller's bundle directory gives it).
    // A missing or corrupt file answers null and logs why, as a missing named
    // image does on the phone.
    static std::shared_ptr<const Image> named(const std::string& bundleDir,
                                              const std::string& name);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    uint32_t pixel(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

  private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

}  // namespace platform
