/*
 * Loads bitmap fonts from a table of resources, then measures and draws text from their raw bytes.
 * init validates each font once, which is what lets the later code follow its offsets without
 * further bounds checks; hasData and fontOf turn away rows that did not load. Measuring and
 * drawing both map characters to ids with charID and advance by widthOf, so drawn text takes up
 * its measured width. The loaded tables and the id cache are static state, so init has to run
 * before text can be measured or drawn.
 */
#include "core/graphics/BitmapFont.h"

#include <algorithm>
#include <cstdio>

#include "StaticHolder.h"
#include "core/RM.h"
#include "core/graphics/IQZGraphics.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "localization/Text.h"
#include "platform/Log.h"

namespace core::graphics {

using javax::microedition::lcdui::Graphics;

namespace {

// The arrays run in parallel, indexed by font row. A null entry in mFontData marks a row without
// usable bitmap data.
struct Statics {
    JavaPtr<JArray<int32_t>> mFontDefinitions;
    JavaPtr<JArray<BitmapFont::Bytes>> mFontData;
    JavaPtr<JArray<int32_t>> mImages;
    // Counts above 127 are stored as negative values here, so they have to be read back as
    // unsigned.
    JavaPtr<JArray<signed char>> mNumCharacterPerFont;
    JavaPtr<JArray<BitmapFont::Shorts>> mCharOffsets;
    BitmapFont::Shorts sStringIDCache;
    int32_t fonts = 0;  // rows of the loaded table
};
StaticHolder<Statics> statics;

// Resource bytes are signed; without the cast a byte of 0x80 or more would come out negative and
// spoil the value u16 builds. The bytes 0x01 and 0x80 give 384.
int32_t u8(const signed char* d, int32_t at) {
    return static_cast<unsigned char>(d[at]);
}
int32_t u16(const signed char* d, int32_t at) {
    return u8(d, at) << 8 | u8(d, at + 1);
}

// The metrics of one loaded font.
struct Font {
    // The pointers are borrowed from the static arrays, so a Font must not outlive the next init.
    const signed char* data;
    int32_t n;
    const short* offsets;
    int32_t image;
    int32_t colour;

    int32_t baseline() const { return data[4]; }
    int32_t lineHeight() const { return data[3] + data[4] + data[5]; }
    int32_t spaceWidth() const { return data[6]; }
    int32_t spacing() const { return data[7]; }
    int32_t advance(int32_t glyph) const { return data[offsets[glyph]]; }
};

// On false, out is left unset, so callers have to test the result before they use a field.
bool fontOf(int32_t font, Font& out) {
    if (!BitmapFont::hasData(font)) {
        return false;
    }
    Statics& s = statics.get();
    out.data = (*s.mFontData)[font]->data;
    // Undoes the signed storage: a count of 200 is held as -56 and becomes 200 again.
    out.n = static_cast<unsigned char>((*s.mNumCharacterPerFont)[font]);
    out.offsets = (*s.mCharOffsets)[font]->data;
    out.image = (*s.mImages)[font];
    out.colour = (*s.mFontDefinitions)[font * BitmapFont::FONT_ROW + 5];
    return true;
}

// Advance of one character id including the letter spacing.
int32_t widthOf(const Font& f, int32_t id) {
    if (id == BitmapFont::ID_NEWLINE) {
        return 0;
    }
    // Covers spaces and unknown characters alike, so the box drawn for an unknown character takes
    // up the width of a space.
    if (id < 0) {
        return f.spaceWidth() + f.spacing();
    }
    return f.advance(id) + f.spacing();
}

// The absolute record offsets of a validated font.
BitmapFont::Shorts recordOffsets(const BitmapFont::Bytes& data) {
    const signed char* d = data->data;
    int32_t n = u16(d, 8);
    BitmapFont::Shorts offsets(new JArray<short>(n));
    for (int32_t k = 0; k < n; ++k) {
        (*offsets)[k] = static_cast<short>(BitmapFont::HEADER_BYTES + 4 * n +
                                           u16(d, BitmapFont::HEADER_BYTES + 2 * n + 2 * k));
    }
    return offsets;
}

}  // namespace

void BitmapFont::BitmapFont_globalStaticCreate() {
    Statics& s = statics.create();
    if (s.sStringIDCache == nullptr) {
        s.sStringIDCache = new JArray<short>(ID_CACHE_SIZE);
    }
}

// The checks build on each other: the length is tested before the header is read, the table sizes
// before the codes and offsets, and each record's start before its piece count.
const char* BitmapFont::validate(const Bytes& data) {
    if (data == nullptr) {
        return "missing";
    }
    int32_t length = data->length;
    if (length < HEADER_BYTES) {
        return "shorter than its 12-byte header";
    }
    if (length > MAX_DATA_BYTES) {
        return "longer than 32767 bytes";
    }
    const signed char* d = data->data;
    // Read as signed, so a count of 0x8000 or more turns negative and is refused.
    int32_t n = static_cast<int16_t>(u16(d, 8));
    if (n < 0 || n > MAX_GLYPHS) {
        return "glyph count outside 0 to 255";
    }
    if (HEADER_BYTES + 4 * n > length) {
        return "code and offset tables run past the end";
    }
    for (int32_t k = 1; k < n; ++k) {
        // The order must be strict, because charID finds codes by binary search; equal neighbours
        // are refused too.
        if (u16(d, HEADER_BYTES + 2 * k) <= u16(d, HEADER_BYTES + 2 * (k - 1))) {
            return "character codes not in ascending order";
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        int32_t record = HEADER_BYTES + 4 * n + u16(d, HEADER_BYTES + 2 * n + 2 * k);
        if (record + 2 > length) {
            return "a glyph record starts past the end";
        }
        // The count byte is signed, which limits a glyph to 127 pieces.
        int32_t pieces = d[record + 1];
        if (pieces < 0) {
            return "a glyph has a negative piece count";
        }
        if (record + 2 + PIECE_BYTES * pieces > length) {
            return "a glyph's pieces run past the end";
        }
    }
    return nullptr;
}

void BitmapFont::init(int32_t table) {
    // Makes sure the static state exists before it is fetched below.
    BitmapFont_globalStaticCreate();
    Statics& s = statics.get();
    JavaPtr<JArray<int32_t>> cells = RM::getInts(table);
    int32_t rows = RM::getHeight(table);
    if (cells == nullptr) {
        rows = 0;
    } else if (static_cast<int64_t>(rows) * FONT_ROW > cells->length) {
        platform::Log::write("BitmapFont: font table %d holds fewer than %d rows of %d", table,
                             rows, FONT_ROW);
        // Keeps only the complete rows: 20 cells make 3 rows of 6, and the last 2 cells are
        // ignored.
        rows = cells->length / FONT_ROW;
    }
    // With the count at 0, hasData rejects all ids until the new arrays are filled and the count
    // is set at the end.
    s.fonts = 0;
    s.mFontDefinitions = cells;
    s.mFontData = new JArray<Bytes>(rows);
    s.mImages = new JArray<int32_t>(rows);
    s.mNumCharacterPerFont = new JArray<signed char>(rows);
    s.mCharOffsets = new JArray<Shorts>(rows);
    for (int32_t r = 0; r < rows; ++r) {
        int32_t dataId = (*cells)[r * FONT_ROW];
        if (dataId < 0) {
            // A skipped row keeps its place with null data, so the rows after it retain their font
            // ids.
            continue;
        }
        Bytes data = RM::getBytes(dataId);
        if (const char* why = validate(data)) {
            platform::Log::write("BitmapFont: font %d (data resource %d) refused: %s", r, dataId,
                                 why);
            continue;
        }
        (*s.mFontData)[r] = data;
        (*s.mImages)[r] = (*cells)[r * FONT_ROW + 1];
        (*s.mNumCharacterPerFont)[r] = static_cast<signed char>(u16(data->data, 8));
        (*s.mCharOffsets)[r] = recordOffsets(data);
    }
    s.fonts = rows;
}

// The gate that fontOf relies on: it works before any init, and it checks the row range before
// indexing.
bool BitmapFont::hasData(int32_t font) {
    if (!statics.exists()) {
        return false;
    }
    Statics& s = statics.get();
    return font >= 0 && font < s.fonts && (*s.mFontData)[font] != nullptr;
}

// Spaces and newlines are settled before the search, so a glyph listed under one of those codes is
// not used.
int32_t BitmapFont::charID(int32_t n, const Bytes& data, unsigned short c) {
    if (c == 32 || c == 147) {
        return ID_SPACE;
    }
    if (c == 10) {
        return ID_NEWLINE;
    }
    // Searches the half-open range [lo, hi). For the codes 65, 66, 70 and c = 70, mid 1 holds 66,
    // so lo becomes 2, where 70 is found. An empty font ends at once with ID_UNKNOWN.
    int32_t lo = 0;
    int32_t hi = n;
    while (lo < hi) {
        int32_t mid = (lo + hi) >> 1;
        int32_t code = u16(data->data, HEADER_BYTES + 2 * mid);
        if (code == c) {
            return mid;
        }
        if (code < c) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return ID_UNKNOWN;
}

int32_t BitmapFont::getHeight(int32_t font) {
    Font f;
    return fontOf(font, f) ? f.lineHeight() : 0;
}

int32_t BitmapFont::getCharWidth(int32_t font, unsigned short c) {
    Font f;
    if (!fontOf(font, f)) {
        return 0;
    }
    int32_t id = charID(f.n, statics->mFontData->data[font], c);
    if (id == ID_NEWLINE) {
        return 0;
    }
    // The bare width without letter spacing, unlike the string widths, which add the spacing after
    // each character except newlines.
    return id < 0 ? f.spaceWidth() : f.advance(id);
}

int32_t BitmapFont::getSubstringWidth(int32_t font, const StringRef& s, int32_t start,
                                      int32_t length) {
    if (s == nullptr) {
        return 0;
    }
    start = std::max(start, 0);
    // Added in 64 bits so that a large length cannot overflow before it is cut to the string. A
    // negative length gives an empty range and width 0, whereas drawSubString takes it as "to the
    // end".
    int64_t end = std::min<int64_t>(static_cast<int64_t>(start) + length, s->length());
    return getStringWidthInternal(font, s, start, static_cast<int32_t>(end), nullptr);
}

int32_t BitmapFont::getStringWidth(int32_t font, const StringRef& s) {
    return s == nullptr ? 0 : getSubstringWidth(font, s, 0, s->length());
}

// Passed ids count from start, so they must come from cacheStringIds with the same start. With
// null ids each character is looked up here. Newlines add nothing, so text on several lines is
// measured as one run.
int32_t BitmapFont::getStringWidthInternal(int32_t font, const StringRef& s, int32_t start,
                                           int32_t end, const Shorts& ids) {
    Font f;
    if (s == nullptr || !fontOf(font, f)) {
        return 0;
    }
    const Bytes& data = statics->mFontData->data[font];
    start = std::max(start, 0);
    end = std::min(end, s->length());
    int32_t width = 0;
    for (int32_t i = start; i < end; ++i) {
        int32_t id = ids != nullptr ? (*ids)[i - start] : charID(f.n, data, s->units[i]);
        width += widthOf(f, id);
    }
    return width;
}

// The returned array is the shared cache, which the next call overwrites. Null tells the caller to
// look up each character itself: this happens from 32 characters on, or when the range leaves the
// string.
BitmapFont::Shorts BitmapFont::cacheStringIds(int32_t n, const Bytes& data, const StringRef& s,
                                              int32_t start, int32_t end) {
    if (end - start >= ID_CACHE_SIZE || start < 0 || end > s->length()) {
        return nullptr;
    }
    Shorts& cache = statics->sStringIDCache;
    for (int32_t i = start; i < end; ++i) {
        (*cache)[i - start] = static_cast<short>(charID(n, data, s->units[i]));
    }
    return cache;
}

void BitmapFont::drawSubString(const JavaPtr<IQZGraphics>& g, int32_t font, int32_t text,
                               int32_t start, int32_t length, int32_t x, int32_t y,
                               int32_t anchor) {
    Font f;
    if (g == nullptr || !fontOf(font, f)) {
        return;
    }
    StringRef s = localization::Text::t(text);
    if (s == nullptr) {
        return;
    }
    const Bytes& data = statics->mFontData->data[font];
    // The former colour is kept for the restore at the end, so the steps in between must not
    // return early.
    int32_t previous = g->setColor(f.colour);
    int32_t l = s->length();
    start = std::max(start, 0);
    if (length < 0) {
        length = l - start;
    }
    int32_t end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(start) + length, l));
    Shorts ids = cacheStringIds(f.n, data, s, start, std::max(end, start));

    if (anchor != 0) {
        // The width is needed only for these two anchors; left-aligned text skips the measuring.
        // For a width of 41 and x 100, HCENTER starts at 80 and RIGHT at 59.
        if ((anchor & (Graphics::HCENTER | Graphics::RIGHT)) != 0) {
            int32_t width = getStringWidthInternal(font, s, start, end, ids);
            x -= (anchor & Graphics::HCENTER) != 0 ? width >> 1 : width;
        }
        if ((anchor & Graphics::BOTTOM) != 0) {
            y -= f.lineHeight();
        } else if ((anchor & Graphics::VCENTER) != 0) {
            y -= f.lineHeight() >> 1;
        }
    }

    // Each clipRect below starts again from the clip saved here, so one piece's clip does not cut
    // into the next.
    g->pushClip();
    for (int32_t i = start; i < end; ++i) {
        int32_t id = ids != nullptr ? (*ids)[i - start] : charID(f.n, data, s->units[i]);
        if (id == ID_NEWLINE) {
            // A newline neither draws nor moves y; text with line breaks is split beforehand by
            // AbstractGraphics::drawString.
            continue;
        }
        if (id == ID_UNKNOWN && g->clipRect(x, y, f.spaceWidth(), f.baseline())) {
            int32_t kept = g->getColor();
            g->setColor(UNKNOWN_FILL);
            g->fillRect(x, y, f.spaceWidth(), f.baseline());
            g->setColor(UNKNOWN_FRAME);
            // An lcdui drawRect covers one pixel more than the given width and height, so the 1 is
            // taken off to keep the frame on the edge of the filled box.
            g->drawRect(x, y, f.spaceWidth() - 1, f.baseline() - 1);
            g->setColor(kept);
        }
        // Spaces have a negative id and draw nothing; they only move x below.
        if (id >= 0) {
            // The pieces follow the record's advance and piece count bytes.
            const signed char* piece = f.data + f.offsets[id] + 2;
            int32_t pieces = f.data[f.offsets[id] + 1];
            for (int32_t k = 0; k < pieces; ++k, piece += PIECE_BYTES) {
                int32_t sx = u8(piece, 0);
                int32_t sy = u8(piece, 1);
                int32_t px = x + piece[2];
                int32_t h = u8(piece, 5);
                // The fourth piece byte lifts the piece's bottom edge above the baseline. With y
                // 10, baseline 12, a lift of 2 and height 9, py is 11 and the bottom edge is at
                // 20, 2 above the baseline at 22.
                int32_t py = y + f.baseline() - piece[3] - h;
                int32_t w = u8(piece, 4);
                if (g->clipRect(px, py, w, h)) {
                    // The whole glyph image is placed so that its point (sx, sy) lands on (px,
                    // py), and the clip lets only this piece through. With px 30 and sx 48 the
                    // image starts at x -18.
                    g->drawImage(f.image, px - sx, py - sy);
                }
            }
        }
        x += widthOf(f, id);
    }
    g->popClip();
    g->setColor(previous);
}

void BitmapFont::drawString(const JavaPtr<IQZGraphics>& g, int32_t font, int32_t text, int32_t x,
                            int32_t y, int32_t anchor) {
    // The length of -1 makes drawSubString run to the end of the text.
    drawSubString(g, font, text, 0, -1, x, y, anchor);
}

}  // namespace core::graphics
