/*
 * Turns a font description into a packed glyph sheet and the metrics and records that point into
 * it. encode parses the JSON, and rasterise checks it, renders the characters through FreeType,
 * packs and paints the sheet and writes the data through FontData. The order matters: addOutline
 * changes a glyph's size and offsets, so it runs before pack, and pack sets the sheet positions
 * that both the painting and the records use. encode then keeps one half of the result, so both
 * entries of a font must read the same description for the records to match the sheet.
 */
#include "kinds/FontKind.h"

#include "kinds/FontData.h"
#include "kinds/TextureKind.h"

#include <algorithm>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tools::respack {

namespace {

// Pixels between glyphs on the sheet, so that no piece shows a neighbour.
constexpr int GAP = 1;

// Owns the FreeType handles, so that a BuildError thrown midway through rasterise still releases
// them. The face goes first, because closing the library destroys its faces and would leave the
// handle dangling.
struct Library {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (ft != nullptr) {
            FT_Done_FreeType(ft);
        }
    }
};

struct Glyph {
    uint32_t code = 0;
    // The halo's coverage (0-255) beside `coverage`, empty without an outline.
    std::vector<uint8_t> halo;
    int advance = 0;
    int left = 0;  // dx: pen to the bitmap's left edge
    int top = 0;   // bitmap top above the baseline
    int width = 0;
    int height = 0;
    // Position on the sheet, set by pack; it stays 0, 0 for a glyph without pixels.
    int sx = 0;
    int sy = 0;
    // Row by row, width * height bytes without padding.
    std::vector<uint8_t> coverage;
};

// Grows the glyph's bitmap by `outline` pixels on every side and computes
// its halo: twice the largest coverage within `outline` pixels (a disc,
// clamped to 255), so that a dark rim follows the glyph's shape at any size.
void addOutline(Glyph& g, int outline) {
    const int width = g.width + 2 * outline;
    const int height = g.height + 2 * outline;
    std::vector<uint8_t> grown(static_cast<size_t>(width * height), 0);
    for (int row = 0; row < g.height; ++row) {
        for (int col = 0; col < g.width; ++col) {
            grown[static_cast<size_t>((row + outline) * width + col + outline)] =
                g.coverage[static_cast<size_t>(row * g.width + col)];
        }
    }
    g.halo.assign(grown.size(), 0);
    // (outline + 1/2) squared is outline * outline + outline + 1/4, and the quarter makes no
    // difference to whole numbers. For an outline of 2 the reach is 6: the offset (2, 1) with 5 is
    // inside, the corner (2, 2) with 8 is not.
    const int reach = outline * outline + outline;  // a disc of radius outline + 1/2
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            uint8_t most = 0;
            for (int dy = -outline; dy <= outline; ++dy) {
                for (int dx = -outline; dx <= outline; ++dx) {
                    const int r = row + dy;
                    const int c = col + dx;
                    if (dx * dx + dy * dy <= reach && r >= 0 && r < height && c >= 0 && c < width) {
                        most = std::max(most, grown[static_cast<size_t>(r * width + c)]);
                    }
                }
            }
            // Twice the nearest coverage: the rim stays solid beside a
            // glyph's soft edge too.
            g.halo[static_cast<size_t>(row * width + col)] =
                static_cast<uint8_t>(std::min(255, 2 * most));
        }
    }
    g.coverage = std::move(grown);
    g.width = width;
    g.height = height;
    // The bitmap's corner moves out by the rim on both axes, so the glyph itself stays where it
    // was relative to the pen. The advance is left alone, so the rims of neighbouring glyphs may
    // overlap.
    g.left -= outline;
    g.top += outline;
}

// One pixel of the sheet: the glyph in the font's colour over its black halo.
// Drawn with source-alpha blending, alpha = halo and colour = colour *
// coverage / halo give the glyph at its coverage and black under the rest of
// the halo; tinting the colour keeps the rim black.
uint32_t outlinedPixel(const Glyph& g, size_t at, uint32_t colour, uint32_t alpha) {
    const uint32_t cover = g.coverage[at];
    if (g.halo.empty()) {
        return (cover * alpha / 255) << 24 | (colour & 0xffffff);
    }
    // The division below needs a halo no smaller than the coverage, or a channel could pass 255
    // and spill into the next one. With coverage 100 and halo 200, a channel of 255 becomes 127.
    const uint32_t halo = std::max<uint32_t>(g.halo[at], cover);
    if (halo == 0) {
        return 0;
    }
    uint32_t rgb = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        rgb |= ((colour >> shift & 0xff) * cover / halo) << shift;
    }
    return (halo * alpha / 255) << 24 | rgb;
}

// Checks the signed range, then returns the two's complement byte as 0 to 255: -3 becomes 253.
int signedByte(int v, const char* what, const std::string& who) {
    if (v < -128 || v > 127) {
        throw BuildError(who + ": " + what + " " + std::to_string(v) + " does not fit a byte");
    }
    return v & 0xff;
}

// Decodes the text into a set, which drops duplicates and yields the codes in the ascending order
// that FontDataLayout asks for.
std::set<uint32_t> characterCodes(const std::string& utf8, const std::string& who) {
    std::set<uint32_t> codes;
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t b = static_cast<uint8_t>(utf8[i]);
        // Counts the continuation bytes from the lead byte. Four-byte sequences and stray
        // continuation bytes get -1 and are refused, so a code has at most 16 bits; the length
        // test refuses a sequence cut off at the end of the text.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
            throw BuildError(who + ": \"characters\" must be UTF-8 of 16-bit characters");
        }
        // The mask keeps the lead byte's payload, five bits with one extra byte and four with two.
        // For C3 A9 that is 3, then 3 << 6 | 0x29 gives 233.
        uint32_t cp = extra == 0 ? b : b & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            cp = cp << 6 | (static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]) & 0x3f);
        }
        i += static_cast<size_t>(extra) + 1;
        if (cp != 10 && cp != 32 && cp != 147) {
            codes.insert(cp);
        }
    }
    return codes;
}

uint32_t parseColour(const nlohmann::json& d, const std::string& who) {
    if (!d.contains("colour") || !d.at("colour").is_string()) {
        throw BuildError(who + ": \"colour\" must be a string \"0xAARRGGBB\"");
    }
    std::string text = d.at("colour").get<std::string>();
    try {
        size_t used = 0;
        unsigned long v = std::stoul(text, &used, 16);
        // Comparing used with the length refuses trailing characters, and the upper bound matters
        // where unsigned long has 64 bits. What stoul throws on falls through to the same error
        // below.
        if (used == text.size() && v <= 0xffffffffUL) {
            return static_cast<uint32_t>(v);
        }
    } catch (const std::exception&) {
    }
    throw BuildError(who + ": \"colour\" \"" + text + "\" is not 0xAARRGGBB");
}

// Shelf packing into a sheet MAX_IMAGE_SIDE wide; returns the sheet height.
int pack(std::vector<Glyph>& glyphs, int& sheetWidth, const std::string& who) {
    int x = 0;
    int y = 0;
    int shelf = 0;
    sheetWidth = 0;
    for (Glyph& g : glyphs) {
        if (g.width == 0 || g.height == 0) {
            continue;
        }
        // Starts a new shelf below the tallest glyph of the current one. After a glyph 200 wide x
        // is 201, so one 60 wide would end at 261 and moves down. A glyph that fits the side
        // limits starts at 255 at most on either axis, so its source position fits a byte.
        if (x + g.width > FontKind::MAX_IMAGE_SIDE) {
            x = 0;
            y += shelf + GAP;
            shelf = 0;
        }
        g.sx = x;
        g.sy = y;
        x += g.width + GAP;
        shelf = std::max(shelf, g.height);
        sheetWidth = std::max(sheetWidth, g.sx + g.width);
    }
    int height = y + shelf;
    if (height > FontKind::MAX_IMAGE_SIDE) {
        throw BuildError(who + ": the glyphs need a sheet " + std::to_string(height) +
                         " pixels tall, more than 256");
    }
    return height;
}

}  // namespace

bool FontKind::serves(const std::string& typeWord) const {
    return typeWord == "font-data" || typeWord == "font-glyphs";
}

// Does the whole job for both resources: validates, renders, packs, paints, then builds the data.
// Glyph positions go into the records as pack left them.
RasterFont FontKind::rasterise(const nlohmann::json& d, const SourceContext& source,
                               const std::string& who) {
    static const std::set<std::string> FIELDS = {"ttf",        "pixelSize", "colour",
                                                 "characters", "spacing",   "outline"};
    if (!d.is_object()) {
        throw BuildError(who + ": a font description must be an object");
    }
    // Refusing unknown names stops a misspelt optional field from quietly taking its default.
    for (const auto& field : d.items()) {
        if (FIELDS.count(field.key()) == 0) {
            throw BuildError(who + ": unknown font field \"" + field.key() + "\"");
        }
    }
    if (!d.contains("ttf") || !d.at("ttf").is_string() || !d.contains("characters") ||
        !d.at("characters").is_string()) {
        throw BuildError(who + ": a font needs \"ttf\" and \"characters\"");
    }
    if (!d.contains("pixelSize") || !d.at("pixelSize").is_number_integer() ||
        d.at("pixelSize").get<int>() < 4 || d.at("pixelSize").get<int>() > 64) {
        throw BuildError(who + ": \"pixelSize\" must be an integer from 4 to 64");
    }
    int spacing = d.value("spacing", 0);
    if (d.contains("outline") &&
        (!d.at("outline").is_number_integer() || d.at("outline").get<int>() < 0 ||
         d.at("outline").get<int>() > MAX_OUTLINE)) {
        throw BuildError(who + ": \"outline\" must be an integer from 0 to " +
                         std::to_string(MAX_OUTLINE));
    }
    const int outline = d.value("outline", 0);
    uint32_t colour = parseColour(d, who);
    std::set<uint32_t> codes = characterCodes(d.at("characters").get<std::string>(), who);
    if (codes.size() > MAX_GLYPHS) {
        throw BuildError(who + ": " + std::to_string(codes.size()) +
                         " glyphs, more than a font holds (255)");
    }

    std::filesystem::path ttf = d.at("ttf").get<std::string>();
    if (ttf.is_relative()) {
        ttf = source.baseDir / ttf;
    }
    Library lib;
    // The face is opened only if the library started; lib cleans up whichever of the two
    // succeeded.
    if (FT_Init_FreeType(&lib.ft) != 0 || FT_New_Face(lib.ft, ttf.c_str(), 0, &lib.face) != 0) {
        throw BuildError(who + ": FreeType cannot open \"" + ttf.string() + "\"");
    }
    if (FT_Set_Pixel_Sizes(lib.face, 0, static_cast<FT_UInt>(d.at("pixelSize").get<int>())) != 0) {
        throw BuildError(who + ": FreeType cannot set the pixel size");
    }
    // FreeType gives these metrics in 1/64 pixel, so the shift leaves whole pixels. The descender
    // is negative below the baseline and is negated into a depth: -200 >> 6 is -4, stored as 4.
    int ascent = static_cast<int>(lib.face->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-(lib.face->size->metrics.descender >> 6));
    if (FT_Load_Char(lib.face, ' ', FT_LOAD_DEFAULT) != 0) {
        throw BuildError(who + ": the font has no space");
    }
    int spaceWidth = static_cast<int>(lib.face->glyph->advance.x >> 6);

    std::vector<Glyph> glyphs;
    for (uint32_t code : codes) {
        // Without this test FT_Load_Char would render the font's missing-glyph shape and report
        // success.
        if (FT_Get_Char_Index(lib.face, code) == 0) {
            throw BuildError(who + ": the font has no glyph for character " + std::to_string(code));
        }
        if (FT_Load_Char(lib.face, code, FT_LOAD_RENDER) != 0) {
            throw BuildError(who + ": FreeType cannot render character " + std::to_string(code));
        }
        // The face has one glyph slot, which the next load overwrites, so the metrics and pixels
        // are copied out here.
        const FT_GlyphSlot slot = lib.face->glyph;
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.height = static_cast<int>(slot->bitmap.rows);
        for (int row = 0; row < g.height; ++row) {
            // Rows are pitch bytes apart, which may be more than the width, so they are copied one
            // at a time to drop the padding.
            const uint8_t* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
            g.coverage.insert(g.coverage.end(), line, line + g.width);
        }
        if (outline > 0 && g.width > 0 && g.height > 0) {
            addOutline(g, outline);
        }
        glyphs.push_back(std::move(g));
    }

    RasterFont out;
    out.imageHeight = pack(glyphs, out.imageWidth, who);
    // A font in which no character has pixels still gets a valid image of 1 x 1.
    out.imageWidth = std::max(out.imageWidth, 1);
    out.imageHeight = std::max(out.imageHeight, 1);
    // Zero is fully transparent, which is what the gaps between glyphs keep.
    out.pixels.assign(static_cast<size_t>(out.imageWidth * out.imageHeight), 0);
    uint32_t alpha = colour >> 24;
    for (const Glyph& g : glyphs) {
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width; ++col) {
                const size_t at = static_cast<size_t>(row * g.width + col);
                out.pixels[static_cast<size_t>((g.sy + row) * out.imageWidth + g.sx + col)] =
                    outlinedPixel(g, at, colour, alpha);
            }
        }
    }

    // Metrics as the header holds them, and one piece a drawn glyph.
    FontDataLayout layout;
    // layout.above is not set and stays 0; the ascent goes into the baseline field.
    layout.baseline = signedByte(ascent, "ascent", who);
    layout.below = signedByte(descent, "descent", who);
    layout.spaceWidth = signedByte(spaceWidth, "space width", who);
    layout.spacing = signedByte(spacing, "spacing", who);
    for (const Glyph& g : glyphs) {
        // The cast loses nothing, as characterCodes yields no code above 0xffff.
        FontGlyph glyph{static_cast<uint16_t>(g.code), signedByte(g.advance, "advance", who), {}};
        // A glyph without pixels keeps its code and advance but gets no piece.
        if (g.width > 0 && g.height > 0) {
            if (g.width > 255 || g.height > 255) {
                throw BuildError(who + ": a glyph larger than 255 pixels");
            }
            // The vertical offset is the bitmap's bottom edge relative to the baseline, up being
            // positive. A glyph with top 7 and height 10 reaches 3 pixels below, so -3 is stored
            // as 253.
            glyph.pieces.push_back({g.sx, g.sy, signedByte(g.left, "glyph offset", who),
                                    signedByte(g.top - g.height, "glyph bottom", who), g.width,
                                    g.height});
        }
        layout.glyphs.push_back(std::move(glyph));
    }
    out.data = FontData::write(layout);
    // The limit keeps the length below 0x8000, so it fits the single length word that encode
    // writes.
    if (static_cast<int>(out.data.size()) > MAX_DATA_BYTES) {
        throw BuildError(who + ": font data of " + std::to_string(out.data.size()) +
                         " bytes, more than 32767");
    }
    return out;
}

Encoded FontKind::encode(const nlohmann::json& entry, const SourceContext& source,
                         const std::string& who) const {
    if (!entry.contains("file")) {
        throw BuildError(who + ": a font takes \"file\", its description");
    }
    std::vector<uint8_t> raw = source.readFile(entry.at("file").get<std::string>(), who);
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(raw.begin(), raw.end());
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
    RasterFont font = rasterise(description, source, who);
    Encoded out;
    if (entry.at("type").get<std::string>() == "font-data") {
        out.elementType = TYPE_BYTES;
        appendShort(out.header, static_cast<int>(font.data.size()));
        appendShort(out.header, 1);
        out.body = std::move(font.data);
        return out;
    }
    TextureKind::Image sheet{font.imageWidth, font.imageHeight, {}};
    sheet.rgba.reserve(font.pixels.size() * 4);
    for (uint32_t p : font.pixels) {
        // Reorders 0xAARRGGBB into red, green, blue, alpha bytes: 0x80ff4020 becomes ff, 40, 20,
        // 80.
        for (int shift : {16, 8, 0, 24}) {
            sheet.rgba.push_back(uint8_t(p >> shift));
        }
    }
    return TextureKind::image2D(sheet, source.imagesAsPixels, who);
}

}  // namespace tools::respack
