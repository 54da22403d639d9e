/*
 * Decodes UTF-8 to code points and loads each one's glyph from a FreeType face the constructor
 * opens once. Measuring and drawing walk the same code points and sum advances in 1/64 pixel, so
 * fractions are not lost between glyphs. Each load overwrites the face's one glyph slot, so even
 * the const methods change shared state. With a null face_ both do nothing.
 */
#include "platform/SoftwareText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/PixelBlend.h"
#include "platform/QuarterTurn.h"

namespace platform {

namespace {

// The code points of UTF-8 text; invalid or cut sequences are skipped.
std::vector<uint32_t> codePointsOf(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many continuation bytes follow; a stray continuation
        // byte or one from 0xF8 up gives -1.
        int more = b < 0x80             ? 0
                   : (b & 0xE0) == 0xC0 ? 1
                   : (b & 0xF0) == 0xE0 ? 2
                   : (b & 0xF8) == 0xF0 ? 3
                                        : -1;
        // A sequence's last byte, at i + more, must lie inside the text. The added 1 lets a single
        // byte pass even at the very end.
        if (more < 0 || i + size_t(more) >= text.size() + (more == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        // Keeps the lead byte's 5, 4 or 3 payload bits for 1, 2 or 3 further bytes: C3 A9 gives 3,
        // then 3 << 6 | 0x29 = 0xE9.
        uint32_t c = more == 0 ? b : b & (0x3F >> more);
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            ok = ok && (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        if (ok) {
            out.push_back(c);
            i += size_t(more) + 1;
        } else {
            // Moves on by one byte only, so a valid character straight after a broken lead byte is
            // still found.
            ++i;
        }
    }
    return out;
}

}  // namespace

SoftwareText::SoftwareText(int pixelSize) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::write("SoftwareText: FreeType did not start; no text is drawn");
        return;
    }
    // Stored before the font is tried, so the destructor frees the library even when no face
    // loads.
    library_ = library;
    if (FT_New_Face(library, FONT_PATH, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        static bool told = false;
        if (!told) {
            told = true;
            Log::write("SoftwareText: cannot load %s; no text is drawn", FONT_PATH);
        }
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        return;
    }
    face_ = face;
}

SoftwareText::~SoftwareText() {
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in its
    // library.
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

int SoftwareText::width(std::string_view utf8) const {
    if (face_ == nullptr) {
        return 0;
    }
    long advance = 0;
    for (uint32_t c : codePointsOf(utf8)) {
        if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0) {
            advance += face_->glyph->advance.x;
        }
    }
    return int(advance >> 6);
}

void SoftwareText::draw(uint32_t* canvas, std::string_view utf8, float x, float baseline, Rect clip,
                        uint32_t colour, float alpha) const {
    if (face_ == nullptr) {
        return;
    }
    constexpr int W = QuarterTurn::VIEW_WIDTH;
    constexpr int H = QuarterTurn::VIEW_HEIGHT;
    // Rounds the clip inwards and limits it to the canvas, which keeps the writes below in bounds:
    // x 10.5 with width 10 leaves columns 11 to 19.
    int clipX0 = std::max(0, int(std::ceil(clip.x)));
    int clipY0 = std::max(0, int(std::ceil(clip.y)));
    int clipX1 = std::min(W, int(std::floor(clip.x + clip.width)));
    int clipY1 = std::min(H, int(std::floor(clip.y + clip.height)));
    float strength = float(colour >> 24) / 255.0f * alpha;
    long pen = std::lround(x * 64);
    int top = int(std::lround(baseline));
    for (uint32_t c : codePointsOf(utf8)) {
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0) {
            continue;
        }
        FT_GlyphSlot glyph = face_->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = int(pen >> 6) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, so baseline 100 and top 12 start at row 88.
        int row0 = top - glyph->bitmap_top;
        for (int r = 0; r < int(bitmap.rows); ++r) {
            int y = row0 + r;
            if (y < clipY0 || y >= clipY1) {
                continue;
            }
            for (int col = 0; col < int(bitmap.width); ++col) {
                int px = left + col;
                if (px < clipX0 || px >= clipX1) {
                    continue;
                }
                float a = float(bitmap.buffer[r * bitmap.pitch + col]) / 255.0f * strength;
                if (a <= 0) {
                    continue;
                }
                uint32_t& target = canvas[y * W + px];
                target = platform::blendOver(target, colour, a);
            }
        }
        pen += glyph->advance.x;
    }
}

}  // namespace platform
