// tools::respack::TextureKind: "texture" entries, a PNG ("file", read with
// libpng as RGBA8, rows top first) turned into one of the renderer's texture
// resources, chosen by "format":
//   "rgba8888", "rgba4444" -> element type 18; "rgb565" -> 19;
//   "palette8", "palette4" (GL_PALETTE8/4_RGBA8_OES) -> 20;
//   "pvrtc4" -> 21, a PVR (version 2) file framed by the image size.
// Types 18 to 20 hold the renderer's 16-byte big-endian header (image width
// and height, texture width and height, levels, GL format, GL type, bytes per
// pixel) and then the levels, 16-bit pixels little-endian; paletted data is
// the 16- or 256-entry RGBA palette and then each level's indices (4-bit:
// the first texel in the high nibble). "mipmap": true writes the full chain
// down to 1 x 1 (2 x 2 box filter) and needs power-of-two sides; a texture
// without mipmaps may have any size and is padded to power-of-two texture
// sides (the image size stays in the header). PVRTC is always square,
// power-of-two and mipmapped. A paletted image with more colours (over all
// its levels) than its palette holds is refused.
// "image" entries are 2D images (a PNG in "file", nothing else): an rgba8888
// texture without mipmaps for the GL renderer (padded with its edges, so a
// stretched image keeps its border), or, in a bundle built for the
// lcdui graphics (SourceContext::imagesAsPixels), an int table of
// 0xAARRGGBB pixels with the image's width and height.
#pragma once

#include "kinds/Kind.h"

namespace tools::respack {

class TextureKind : public Kind {
  public:
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    bool serves(const std::string& typeWord) const override;
    Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                   const std::string& who) const override;

    // Decodes a PNG to RGBA8; BuildError when it is not one.
    static Image readPng(const std::vector<uint8_t>& png, const std::string& who);
    // The resource for image in format (mipmapped or not); the padding up to
    // power-of-two sides is transparent, or with extendEdges repeats the
    // image's last column and row.
    static Encoded build(const Image& image, const std::string& format, bool mipmap,
                         const std::string& who, bool extendEdges = false);
    // A 2D image in the form the bundle draws it with (see above).
    static Encoded image2D(const Image& image, bool asPixels, const std::string& who);
    // The next level of a chain: each side halved (never below 1), 2 x 2 box.
    static Image halve(const Image& image);
};

}  // namespace tools::respack
