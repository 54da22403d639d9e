/*
 * Converts PNG files into texture and image resources. readPng yields tightly packed 8-bit RGBA,
 * which build pads to power-of-two sides, halves into mipmap levels when asked, and writes in the
 * chosen pixel format; \"pvrtc4\" leaves that path early and goes through PvrWriter. Entries of
 * type \"image\" go to image2D, which picks raw pixels or an rgba8888 texture by a setting of the
 * source. The pixel helpers rely on rgba holding exactly width x height x 4 bytes.
 */
#include "kinds/TextureKind.h"

#include <png.h>

#include <algorithm>
#include <map>

#include "PvrWriter.h"

namespace tools::respack {

namespace {

// OpenGL enum values, stored in the texture body by build as 16-bit words.
constexpr int GL_UNSIGNED_BYTE_ = 0x1401;
constexpr int GL_RGB_ = 0x1907;
constexpr int GL_RGBA_ = 0x1908;
constexpr int GL_UNSIGNED_SHORT_4444 = 0x8033;
constexpr int GL_UNSIGNED_SHORT_565 = 0x8363;
constexpr int GL_PALETTE4_RGBA8 = 0x8B91;
constexpr int GL_PALETTE8_RGBA8 = 0x8B96;

bool powerOfTwo(int v) {
    // v & (v - 1) clears the lowest set bit, which leaves 0 when there was only one. Zero would
    // pass that test, hence v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}

// A power of two is kept: 100 gives 128, and 128 stays 128.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Round to the nearest of (1 << bits) levels.
int quantise(uint8_t c, int bits) {
    // Adding 127, about half of 255, rounds to nearest, and 255 still reaches the top level. At 4
    // bits, 200 becomes (3000 + 127) / 255 = 12.
    const int top = (1 << bits) - 1;
    return (c * top + 127) / 255;
}

void appendLittle16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}

// Packs a length below 2^31 into two shorts with the top bit of the first one set: 0x12345 becomes
// 0x8001, 0x2345. Larger lengths would lose their high bits.
void appendLongLength(std::vector<uint8_t>& out, int64_t length) {
    appendShort(out, static_cast<int>(0x8000 | ((length >> 16) & 0x7fff)));
    appendShort(out, static_cast<int>(length & 0xffff));
}

// image placed top-left in a texture of side w x h; the rest transparent,
// or with extendEdges the image's last column and row repeated, so that a
// filtered sample at the image's edge never mixes in padding.
TextureKind::Image padded(const TextureKind::Image& image, int w, int h, bool extendEdges) {
    // Neither w nor h may be less than the image's own side, as whole image rows are copied in.
    // The zero fill is what makes the padding transparent.
    TextureKind::Image out{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
    for (int y = 0; y < h; ++y) {
        if (y >= image.height && !extendEdges) {
            break;
        }
        // Clamping y repeats the last image row for the rows below it; without extendEdges the
        // loop has already ended there.
        const uint8_t* row = &image.rgba[size_t(std::min(y, image.height - 1)) * image.width * 4];
        std::copy_n(row, image.width * 4, &out.rgba[size_t(y) * w * 4]);
        for (int x = image.width; extendEdges && x < w; ++x) {
            std::copy_n(row + (image.width - 1) * 4, 4, &out.rgba[(size_t(y) * w + x) * 4]);
        }
    }
    return out;
}

void appendPixels(std::vector<uint8_t>& out, const TextureKind::Image& level,
                  const std::string& format) {
    for (size_t i = 0; i < level.rgba.size(); i += 4) {
        const uint8_t* p = &level.rgba[i];
        if (format == "rgba8888") {
            out.insert(out.end(), p, p + 4);
        } else if (format == "rgba4444") {
            // Red takes the top bits. Opaque red is 0xF00F here, stored as 0F F0, and 0xF800 in
            // rgb565, stored as 00 F8; rgb565 drops alpha.
            appendLittle16(out, quantise(p[0], 4) << 12 | quantise(p[1], 4) << 8 |
                                    quantise(p[2], 4) << 4 | quantise(p[3], 4));
        } else {
            appendLittle16(out,
                           quantise(p[0], 5) << 11 | quantise(p[1], 6) << 5 | quantise(p[2], 5));
        }
    }
}

// Red is the highest byte, so writing the key from its top byte down gives the palette entry as R,
// G, B, A.
uint32_t rgbaAt(const TextureKind::Image& image, size_t texel) {
    const uint8_t* p = &image.rgba[texel * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Palette, then each level's indices.
std::vector<uint8_t> palettedBody(const std::vector<TextureKind::Image>& levels, bool four,
                                  const std::string& who) {
    const size_t entries = four ? 16 : 256;
    // One palette serves all the levels, so blended colours made by halving count towards its
    // limit too. The sorted map gives the same image the same indices on each run.
    std::map<uint32_t, int> palette;
    for (const auto& level : levels) {
        for (size_t t = 0; t < size_t(level.width) * level.height; ++t) {
            palette.emplace(rgbaAt(level, t), 0);
        }
    }
    if (palette.size() > entries) {
        throw BuildError(who + ": " + std::to_string(palette.size()) +
                         " colours; the palette holds " + std::to_string(entries));
    }
    std::vector<uint8_t> out;
    int index = 0;
    // Slots are numbered only after all colours are known, in the same order as the entries are
    // written, so index and palette position agree.
    for (auto& [colour, slot] : palette) {
        slot = index++;
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(uint8_t(colour >> shift));
        }
    }
    // Fills unused entries with zeros so that the indices start at a fixed offset: 64 bytes for 16
    // entries, 1024 for 256.
    out.resize(entries * 4, 0);
    for (const auto& level : levels) {
        const size_t texels = size_t(level.width) * level.height;
        if (!four) {
            for (size_t t = 0; t < texels; ++t) {
                out.push_back(uint8_t(palette.at(rgbaAt(level, t))));
            }
            continue;
        }
        // Two texels share a byte, the first in the high half: indices 3 and 10 give 0x3A. A 1 x 1
        // level has no second texel and leaves the low half 0.
        for (size_t t = 0; t < texels; t += 2) {
            const int high = palette.at(rgbaAt(level, t));
            const int low = t + 1 < texels ? palette.at(rgbaAt(level, t + 1)) : 0;
            out.push_back(uint8_t(high << 4 | low));
        }
    }
    return out;
}

}  // namespace

bool TextureKind::serves(const std::string& typeWord) const {
    return typeWord == "texture" || typeWord == "image";
}

// Reads with libpng's simplified API: the begin call fills in the size from the header, and the
// finish call decodes the pixels.
TextureKind::Image TextureKind::readPng(const std::vector<uint8_t>& png, const std::string& who) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        throw BuildError(who + ": not a PNG: " + image.message);
    }
    // Set between the two calls, this has libpng convert grey, palette or 16-bit files to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = int(image.width);
    out.height = int(image.height);
    if (out.width < 1 || out.height < 1 || out.width > 4096 || out.height > 4096) {
        // The begin call allocated state that the finish call would release; leaving in between
        // has to free it.
        png_image_free(&image);
        throw BuildError(who + ": PNG sides must be from 1 to 4096");
    }
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        throw BuildError(who + ": PNG: " + image.message);
    }
    return out;
}

// Averages each 2 x 2 block, channel by channel. A side of 1 stays 1 and is sampled once, so 4 x 1
// becomes 2 x 1. Larger sides should be even, which build ensures by halving only power-of-two
// levels.
TextureKind::Image TextureKind::halve(const Image& image) {
    Image out{std::max(1, image.width / 2), std::max(1, image.height / 2), {}};
    out.rgba.resize(size_t(out.width) * out.height * 4);
    const int sx = image.width > 1 ? 2 : 1;
    const int sy = image.height > 1 ? 2 : 1;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < sy; ++dy) {
                    for (int dx = 0; dx < sx; ++dx) {
                        sum +=
                            image.rgba[(size_t(y * sy + dy) * image.width + x * sx + dx) * 4 + c];
                    }
                }
                // Adding n / 2 rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4 is 11.
                const int n = sx * sy;
                out.rgba[(size_t(y) * out.width + x) * 4 + c] = uint8_t((sum + n / 2) / n);
            }
        }
    }
    return out;
}

Encoded TextureKind::build(const Image& image, const std::string& format, bool mipmap,
                           const std::string& who, bool extendEdges) {
    Encoded out;
    // This format returns before any padding or mipmap work, so the image must already have the
    // right shape, and mipmap and extendEdges have no effect.
    if (format == "pvrtc4") {
        if (image.width != image.height || !powerOfTwo(image.width)) {
            throw BuildError(who + ": PVRTC needs a square power-of-two image");
        }
        std::vector<uint8_t> file =
            PvrWriter::write(image.rgba, image.width, PvrWriter::PVRTC_4BPP);
        out.elementType = TYPE_FRAMED_BLOB;
        // The extra 4 bytes account for the two 16-bit sides that follow the length.
        appendLongLength(out.header, int64_t(file.size()) + 4);
        appendShort(out.header, image.width);
        appendShort(out.header, image.height);
        out.body = std::move(file);
        return out;
    }
    struct Format {
        const char* word;
        uint8_t type;
        int glFormat, glType, bytesPerPixel;
    };
    static const Format FORMATS[] = {
        {"rgba8888", TYPE_BLOB, GL_RGBA_, GL_UNSIGNED_BYTE_, 4},
        {"rgba4444", TYPE_BLOB, GL_RGBA_, GL_UNSIGNED_SHORT_4444, 2},
        {"rgb565", TYPE_TEXTURE_565, GL_RGB_, GL_UNSIGNED_SHORT_565, 2},
        {"palette8", TYPE_TEXTURE_PALETTED, GL_PALETTE8_RGBA8, 0, 1},
        {"palette4", TYPE_TEXTURE_PALETTED, GL_PALETTE4_RGBA8, 0, 1},
    };
    const Format* f = nullptr;
    for (const Format& candidate : FORMATS) {
        if (format == candidate.word) {
            f = &candidate;
        }
    }
    if (f == nullptr) {
        throw BuildError(who + ": \"format\" \"" + format +
                         "\" is none of rgba8888, rgba4444, rgb565, palette8, palette4, pvrtc4");
    }
    // Power-of-two sides need no padding, so halving does not blend padding into the smaller
    // levels.
    if (mipmap && (!powerOfTwo(image.width) || !powerOfTwo(image.height))) {
        throw BuildError(who + ": a mipmapped texture needs power-of-two sides, not " +
                         std::to_string(image.width) + " x " + std::to_string(image.height));
    }
    std::vector<Image> levels = {
        padded(image, nextPowerOfTwo(image.width), nextPowerOfTwo(image.height), extendEdges)};
    // Halves until both sides are 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1, four levels in
    // all.
    while (mipmap && (levels.back().width > 1 || levels.back().height > 1)) {
        levels.push_back(halve(levels.back()));
    }
    std::vector<uint8_t>& body = out.body;
    // Both sizes are stored, the image's own and the padded one: 100 x 60 gives 100, 60, 128, 64.
    // The paletted formats have 0 as their GL type.
    for (int v : {image.width, image.height, levels[0].width, levels[0].height, int(levels.size()),
                  f->glFormat, f->glType, f->bytesPerPixel}) {
        appendShort(body, v);
    }
    if (f->type == TYPE_TEXTURE_PALETTED) {
        std::vector<uint8_t> block = palettedBody(levels, f->glFormat == GL_PALETTE4_RGBA8, who);
        body.insert(body.end(), block.begin(), block.end());
    } else {
        for (const Image& level : levels) {
            appendPixels(body, level, format);
        }
    }
    if (int64_t(body.size()) > Limits::MAX_BODY_BYTES) {
        throw BuildError(who + ": texture larger than the loader accepts");
    }
    out.elementType = f->type;
    appendLongLength(out.header, int64_t(body.size()));
    return out;
}

// The pixel form keeps the image's own size and needs no padding. The texture form repeats the
// edge texels into its padding.
Encoded TextureKind::image2D(const Image& image, bool asPixels, const std::string& who) {
    if (!asPixels) {
        return build(image, "rgba8888", false, who, true);
    }
    Encoded out;
    out.elementType = TYPE_INTS;
    appendShort(out.header, image.width);
    appendShort(out.header, image.height);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        // Alpha moves to the top byte, so opaque red is 0xFFFF0000.
        appendInt(out.body, int32_t(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 |
                                    uint32_t(p[1]) << 8 | p[2]));
    }
    return out;
}

Encoded TextureKind::encode(const nlohmann::json& entry, const SourceContext& source,
                            const std::string& who) const {
    if (!entry.contains("file") || !entry.at("file").is_string()) {
        throw BuildError(who + ": a texture needs \"file\", a PNG");
    }
    Image image = readPng(source.readFile(entry.at("file").get<std::string>(), who), who);
    if (entry.at("type").get<std::string>() == "image") {
        // Refused rather than ignored, because image2D chooses the form itself.
        if (entry.contains("format") || entry.contains("mipmap")) {
            throw BuildError(who + ": an image takes no \"format\" or \"mipmap\"");
        }
        return image2D(image, source.imagesAsPixels, who);
    }
    return build(image, entry.value("format", std::string("rgba8888")),
                 entry.value("mipmap", false), who);
}

}  // namespace tools::respack
