// tools::respack::PvrtcEncoder: our own PVRTC 4 bpp encoder. Each block's
// colours A and B are the ends of its pixels' colour range along their main
// axis; then every pixel's modulation is chosen against the decoder's own
// upscaled A and B images (platform::PvrtcDecoder), so what the encoder
// measures is what the GPU stand-in will show. Blocks whose pixels are all
// opaque use the opaque colour layout, others the translucent one;
// punch-through is never used. Deterministic; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace tools::respack {

class PvrtcEncoder {
  public:
    // Encodes width x height RGBA8 pixels (bytes R, G, B, A, rows top first;
    // sides powers of two) into one level of PVRTC 4 bpp words. Levels below
    // 8 x 8 are stored as that minimum area, filled by repeating the image.
    // Throws BuildError for other sides.
    static std::vector<uint8_t> encode4bpp(const uint8_t* rgba, int width, int height);
};

}  // namespace tools::respack
