/*
 * Turns a packed font resource into lookup tables and publishes them for text drawing. init opens
 * and reads the resource and hands the bytes to load; load has parse check and decode them into a
 * local Tables, then moves that into the shared holder and sets m_initialised last. Readers go
 * through tables(), which tests that flag first, and look characters up with glyphIndexOf, whose
 * binary search relies on the order parse sorted the entries in. Once a font is loaded, further
 * init and load calls return true without reading anything.
 */
#include "javax/microedition/lcdui/BitmapFontSystem.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "StaticHolder.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/io/DataInputStream.h"
#include "java/io/InputStream.h"
#include "java/lang/Class.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"
#include "java/lang/Throwable.h"
#include "platform/Log.h"

namespace javax::microedition::lcdui {

namespace {

StaticHolder<BitmapFontSystem::Tables> published;

// Reads the resource through a data stream (big-endian values). Every read
// first checks that its bytes remain: a read past the end marks the cursor
// failed and answers 0; callers test ok() before trusting a value.
class Cursor {
  public:
    explicit Cursor(const JavaPtr<JArray<signed char>>& bytes) {
        JavaPtr<java::io::ByteArrayInputStream> source =
            jnew<java::io::ByteArrayInputStream>(bytes);
        in_ = jnew<java::io::DataInputStream>(JavaPtr<java::io::InputStream>(source));
    }

    bool ok() const { return ok_; }
    int64_t remaining() { return in_->available(); }

    int32_t u8() { return has(1) ? in_->readUnsignedByte() : 0; }
    int32_t u16() { return has(2) ? in_->readUnsignedShort() : 0; }
    int32_t s16() { return has(2) ? in_->readShort() : 0; }

  private:
    bool has(int32_t n) {
        // A failure sticks: once ok_ is false the stream is not consulted again, so parse can read
        // a group of fields and test ok() once after it.
        ok_ = ok_ && in_->available() >= n;
        return ok_;
    }

    JavaPtr<java::io::DataInputStream> in_;
    bool ok_ = true;
};

struct GlyphBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

JavaPtr<JArray<int32_t>> intArray(int64_t length) {
    return JavaPtr<JArray<int32_t>>(new JArray<int32_t>(static_cast<int32_t>(length)));
}

// The resource "/" + name, through the class of a fresh object.
JavaPtr<java::io::InputStream> openResource(const char* name) {
    using java::lang::String;
    JavaPtr<String> path = JavaPtr<String>(new String("/")) + JavaPtr<String>(new String(name));
    return JavaPtr<java::lang::Object>(new java::lang::Object())
        ->getClass()
        ->getResourceAsStream(path);
}

// Every byte the stream offers, or null when it offers none or ends early.
JavaPtr<JArray<signed char>> readWhole(const JavaPtr<java::io::InputStream>& in) {
    const int32_t size = in->available();
    if (size <= 0) {
        return nullptr;
    }
    JavaPtr<JArray<signed char>> bytes;
    try {
        bytes = JavaPtr<JArray<signed char>>(new JArray<signed char>(size));
    } catch (java::lang::OutOfMemoryError&) {
        return nullptr;
    }
    // A read may deliver less than was asked for, so the next one goes on from filled; a result of
    // 0 or less gives up, which also keeps the loop from spinning.
    for (int32_t filled = 0; filled < size;) {
        const int32_t n = in->read(bytes, filled, size - filled);
        if (n <= 0) {
            return nullptr;
        }
        filled += n;
    }
    return bytes;
}

}  // namespace

bool BitmapFontSystem::init() {
    return init(INTERNAL_BMP_FONT_RESNAME);
}

bool BitmapFontSystem::init(const char* name) {
    if (isInitialised()) {
        return true;
    }
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    // Nothing may escape into the service thread: a stream failure is a
    // font that did not load.
    try {
        JavaPtr<java::io::InputStream> in = openResource(name);
        if (in == nullptr) {
            return false;
        }
        JavaPtr<JArray<signed char>> bytes = readWhole(in);
        in->close();
        return load(bytes);
    } catch (java::lang::Throwable&) {
        platform::Log::write("BitmapFontSystem: font resource /%s unreadable", name);
        return false;
    }
}

bool BitmapFontSystem::load(const JavaPtr<JArray<signed char>>& bytes) {
    if (isInitialised()) {
        return true;
    }
    if (bytes == nullptr || bytes->length <= 0) {
        return false;
    }
    Tables loaded;
    const char* why = "";
    if (!parse(bytes, loaded, &why)) {
        platform::Log::write("BitmapFontSystem: font resource refused: %s", why);
        return false;
    }
    Tables& target = published.create();
    target = std::move(loaded);
    m_fontHeight.store(target.fontHeight, std::memory_order_relaxed);
    m_widestCharWidth.store(target.widestCharWidth, std::memory_order_relaxed);
    // This release store comes last and pairs with the acquire in isInitialised: a thread that
    // reads true also sees the tables and both metrics, though the metrics were stored relaxed.
    m_initialised.store(true, std::memory_order_release);
    return true;
}

bool BitmapFontSystem::parse(const JavaPtr<JArray<signed char>>& bytes, Tables& out,
                             const char** why) {
    auto refuse = [why](const char* field) {
        if (why != nullptr) {
            *why = field;
        }
        return false;
    };
    if (bytes == nullptr || bytes->length <= 0) {
        return refuse("no data");
    }
    Cursor in(bytes);
    in.u8();
    const int32_t imageWidth = in.s16();
    const int32_t imageHeight = in.s16();
    const int32_t columns = in.s16();
    const int32_t rows = in.s16();
    if (!in.ok()) {
        return refuse("header cut short");
    }
    if (imageWidth <= 0 || imageHeight <= 0) {
        return refuse("sheet size");
    }
    if (columns <= 0 || rows <= 0) {
        return refuse("columns or rows");
    }
    // Widened because 32767 x 32767 cells times 8 bytes passes the int32_t range. The test below
    // covers the four s16 of every box, so the box loop needs no ok() check, and a large claimed
    // count cannot size the vector.
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    if (cells * 8 > in.remaining()) {
        return refuse("glyph boxes cut short");
    }
    // Integer division drops leftover sheet rows: height 100 with 16 rows gives 6. More rows than
    // pixels gives 0, which is refused.
    const int32_t fontHeight = imageHeight / rows;
    if (fontHeight < 1) {
        return refuse("font height");
    }

    // One extra box: index numCodes carries the space width, and the space
    // glyph may sit one past the last record.
    std::vector<GlyphBox> boxes(static_cast<size_t>(cells) + 1);
    int32_t widest = -1;
    for (int64_t i = 0; i < cells; ++i) {
        GlyphBox& b = boxes[static_cast<size_t>(i)];
        b.x = in.s16();
        b.y = in.s16();
        b.width = in.s16();
        b.height = in.s16();
        // These bounds let the packing loop further down index the sheet without tests. Touching
        // the edge is allowed: x 24 with width 8 fits a sheet 32 wide.
        if (b.x < 0 || b.y < 0 || b.width < 0 || b.height < 0 || b.x + b.width > imageWidth ||
            b.y + b.height > imageHeight) {
            return refuse("glyph box outside the sheet");
        }
        if (b.width > MAX_GLYPH_WIDTH) {
            return refuse("glyph wider than 32");
        }
        // A taller glyph would run into the next glyph's rows in packedPixelData, as each glyph
        // owns exactly fontHeight entries.
        if (b.height > fontHeight) {
            return refuse("glyph taller than the font");
        }
        widest = std::max(widest, b.width);
    }

    in.u8();
    const int64_t sheetSize = static_cast<int64_t>(imageWidth) * imageHeight;
    // Every run byte gives at most 16 pixels: a sheet the data cannot fill is
    // refused before it is allocated.
    if (!in.ok() || sheetSize > in.remaining() * 16) {
        return refuse("sheet runs cut short");
    }
    std::vector<unsigned char> sheet(static_cast<size_t>(sheetSize));
    for (int64_t pos = 0; pos < sheetSize;) {
        const int32_t run = in.u8();
        if (!in.ok()) {
            return refuse("sheet runs cut short");
        }
        // A last run that passes the sheet's end stops there.
        const int64_t count = std::min<int64_t>((run & 0x0F) + 1, sheetSize - pos);
        std::fill_n(sheet.begin() + pos, count, static_cast<unsigned char>(run >> 4));
        pos += count;
    }

    const int32_t numCodes = in.s16();
    const int32_t spaceField = in.u16();
    // The high byte is sign-extended: field 0x0105 gives 5 + 1 = 6, and 0xFF05 gives 5 - 1 = 4.
    const int32_t spaceWidth = (spaceField & 0xFF) + static_cast<signed char>(spaceField >> 8);
    if (!in.ok()) {
        return refuse("character map cut short");
    }
    // Equality is allowed: with numCodes == cells the space takes the extra slot at the end of
    // charWidths; with fewer codes it replaces the width of the first box that has no code.
    if (numCodes < 0 || numCodes > cells) {
        return refuse("numCodes");
    }
    if (spaceWidth < 0 || spaceWidth > MAX_GLYPH_WIDTH) {
        return refuse("space width");
    }
    if (static_cast<int64_t>(numCodes + 1) * fontHeight > MAX_PACKED_ROWS) {
        return refuse("font too large");
    }
    if (in.remaining() < static_cast<int64_t>(numCodes) * 2) {
        return refuse("character codes cut short");
    }

    // Entries sorted by code; among equal codes the later one first, as an
    // insertion before the first equal entry leaves them. The space entry
    // (glyph numCodes) comes last, so it is found first for code 32.
    std::vector<std::pair<int32_t, int32_t>> entries;  // code, glyph index
    entries.reserve(static_cast<size_t>(numCodes) + 1);
    for (int32_t k = 0; k < numCodes; ++k) {
        entries.emplace_back(in.u16(), k);
    }
    entries.emplace_back(32, numCodes);
    // If code 65 appears at k = 3 and k = 9, glyph 9 sorts first and is the one glyphIndexOf
    // returns.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });

    Tables t;
    t.fontHeight = fontHeight;
    t.widestCharWidth = widest;
    t.charToIndex = intArray(numCodes + 1);
    // Glyph 3 for code 65 is stored as 3 x 65536 + 65 = 196673. numCodes is at most 32767, so the
    // shifted index stays within a positive int32_t.
    for (size_t i = 0; i < entries.size(); ++i) {
        (*t.charToIndex)[static_cast<int32_t>(i)] = entries[i].second << 16 | entries[i].first;
    }
    t.charWidths = intArray(cells + 1);
    for (int64_t j = 0; j < cells; ++j) {
        (*t.charWidths)[static_cast<int32_t>(j)] = boxes[static_cast<size_t>(j)].width;
    }
    (*t.charWidths)[numCodes] = spaceWidth;

    t.packedPixelData = intArray(static_cast<int64_t>(numCodes + 1) * fontHeight);
    // Only glyphs with a code are packed. The entries of glyph numCodes, the space, are not
    // written here, nor are the rows below a box shorter than the font.
    for (int32_t k = numCodes - 1; k >= 0; --k) {
        const GlyphBox& b = boxes[static_cast<size_t>(k)];
        for (int32_t r = 0; r < b.height; ++r) {
            // Unsigned so that column 31 can set the top bit; ink in columns 0 and 2 gives 1 + 4 =
            // 5. Any nonzero sheet value counts as ink, so its shade is lost.
            uint32_t bits = 0;
            const unsigned char* row =
                sheet.data() + static_cast<int64_t>(b.y + r) * imageWidth + b.x;
            for (int32_t j = 0; j < b.width; ++j) {
                if (row[j] != 0) {
                    bits |= 1u << j;
                }
            }
            (*t.packedPixelData)[k * fontHeight + r] = static_cast<int32_t>(bits);
        }
    }

    t.charYOffset = intArray(cells + 1);
    // j / columns is the cell's row on the sheet: with 16 columns and height 12, glyph 20 lies in
    // row 1, so a box y of 14 gives 14 - 12 = 2.
    for (int64_t j = cells; j >= 0; --j) {
        (*t.charYOffset)[static_cast<int32_t>(j)] =
            boxes[static_cast<size_t>(j)].y - fontHeight * static_cast<int32_t>(j / columns);
    }
    t.charPixels =
        JavaPtr<JArray<signed char>>(new JArray<signed char>(fontHeight * MAX_GLYPH_WIDTH));
    if (t.charToIndex->data == nullptr || t.charWidths->data == nullptr ||
        t.packedPixelData->data == nullptr || t.charYOffset->data == nullptr ||
        t.charPixels->data == nullptr) {
        return refuse("out of memory");
    }
    out = std::move(t);
    return true;
}

const BitmapFontSystem::Tables* BitmapFontSystem::tables() {
    return isInitialised() ? &published.get() : nullptr;
}

int32_t BitmapFontSystem::glyphIndexOf(const Tables& t, int32_t code) {
    const JArray<int32_t>& map = *t.charToIndex;
    int32_t lo = 0;
    int32_t hi = map.length - 1;
    // First entry whose code is not below the sought one.
    while (lo <= hi) {
        int32_t mid = (lo + hi) >> 1;
        if ((map[mid] & 0xFFFF) < code) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // lo equals map.length when every stored code is smaller, so the range is tested before the
    // entry is read. An absent code, or one above 0xFFFF, ends in -1.
    if (lo < map.length && (map[lo] & 0xFFFF) == code) {
        return static_cast<int32_t>(static_cast<uint32_t>(map[lo]) >> 16);
    }
    return -1;
}

void BitmapFontSystem::resetForTests() {
    // The flag drops first, so tables() answers null before the tables are emptied.
    m_initialised.store(false, std::memory_order_release);
    m_fontHeight.store(-1, std::memory_order_relaxed);
    m_widestCharWidth.store(-1, std::memory_order_relaxed);
    if (published.exists()) {
        published.get() = Tables();
    }
}

}  // namespace javax::microedition::lcdui
