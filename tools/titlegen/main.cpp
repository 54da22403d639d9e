// titlegen: draws the game's title image, content/textures/title.png, from
// the game's own font (the TrueType file of bitmap font 0, DejaVu Sans, here
// in its bold cut at a large size): the word "VAULTRIX" in a sunset gradient
// with a dark outline and a soft drop shadow, on a transparent field. Pure
// rasterising and arithmetic, no randomness or dates, so a run again gives
// the same bytes with the same FreeType. The output is committed; run it
// again after a change here:
//   titlegen FONT.ttf content/textures/title.png
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Png.h"

namespace {

constexpr int WIDTH = 256;
constexpr int HEIGHT = 64;
constexpr int PIXEL_SIZE = 44;
constexpr const char* TITLE = "VAULTRIX";
constexpr int OUTLINE = 2;    // pixels of dark rim around the letters
constexpr int SHADOW_DX = 2;  // drop shadow offset
constexpr int SHADOW_DY = 3;

struct Coverage {
    std::vector<int> alpha = std::vector<int>(size_t(WIDTH) * HEIGHT, 0);
    int& at(int x, int y) { return alpha[size_t(y) * WIDTH + x]; }
    int get(int x, int y) const {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
            return 0;
        }
        return alpha[size_t(y) * WIDTH + x];
    }
};

// The letters' coverage (0 to 255), centred in the field.
bool rasterise(const char* fontPath, Coverage& out) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "titlegen: cannot open the font %s\n", fontPath);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE);
    int advance = 0;
    for (const char* c = TITLE; *c != 0; ++c) {
        FT_Load_Char(face, FT_ULong(*c), FT_LOAD_DEFAULT);
        advance += int(face->glyph->advance.x >> 6);
    }
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(face->size->metrics.descender >> 6);
    int penX = (WIDTH - advance) / 2;
    const int baseline = (HEIGHT + ascender + descender) / 2;
    for (const char* c = TITLE; *c != 0; ++c) {
        FT_Load_Char(face, FT_ULong(*c), FT_LOAD_RENDER);
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = penX + g->bitmap_left + int(col);
                const int y = baseline - g->bitmap_top + int(row);
                if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) {
                    const int a = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                    out.at(x, y) = std::max(out.at(x, y), a);
                }
            }
        }
        penX += int(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

// The largest coverage within a disc of radius r around (x, y).
int grown(const Coverage& c, int x, int y, int r) {
    int best = 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy <= r * r) {
                best = std::max(best, c.get(x + dx, y + dy));
            }
        }
    }
    return best;
}

// "Over" of a colour with coverage a (0..255) onto an RGBA pixel.
void over(uint8_t* p, int r, int g, int b, int a) {
    const int outA = a + p[3] * (255 - a) / 255;
    if (outA == 0) {
        return;
    }
    auto channel = [&](int src, int dst) {
        return uint8_t((src * a + dst * p[3] * (255 - a) / 255) / outA);
    };
    p[0] = channel(r, p[0]);
    p[1] = channel(g, p[1]);
    p[2] = channel(b, p[2]);
    p[3] = uint8_t(outA);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: titlegen FONT.ttf OUT.png\n");
        return 2;
    }
    Coverage letters;
    if (!rasterise(argv[1], letters)) {
        return 1;
    }
    std::vector<uint8_t> rgba(size_t(WIDTH) * HEIGHT * 4, 0);
    for (int y = 0; y < HEIGHT; ++y) {
        // Sunset gradient from gold at the top to deep orange at the bottom.
        const double t = double(y) / (HEIGHT - 1);
        const int r = int(std::lround(255 - 20 * t));
        const int g = int(std::lround(214 - 120 * t));
        const int b = int(std::lround(92 - 70 * t));
        for (int x = 0; x < WIDTH; ++x) {
            uint8_t* p = &rgba[(size_t(y) * WIDTH + x) * 4];
            over(p, 0, 0, 0, grown(letters, x - SHADOW_DX, y - SHADOW_DY, OUTLINE) / 2);
            over(p, 40, 16, 8, grown(letters, x, y, OUTLINE));
            over(p, r, g, b, letters.get(x, y));
        }
    }
    std::string error;
    if (!platform::Png::write(argv[2], WIDTH, HEIGHT, rgba.data(), error)) {
        std::fprintf(stderr, "titlegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
