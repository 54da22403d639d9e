// Fonts, text drawing and the bitmap font reader, with fonts made by the
// fixture writer. The build's own font name is empty: nothing loads, text draws
// nothing and every character measures 10.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapFontWriter.h"
#include "LcduiSurface.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/BitmapFontSystem.h"
#include "javax/microedition/lcdui/Font.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace {

using java::lang::String;
using javax::microedition::lcdui::BitmapFontSystem;
using javax::microedition::lcdui::Font;
using javax::microedition::lcdui::Graphics;
using vxtest::BitmapFontLayout;
using vxtest::LcduiSurface;
using Picture = std::vector<std::string>;

JavaPtr<String> str(const char* text) {
    return JavaPtr<String>(new String(text));
}

// JArray is indexed by int32_t, hence the casts. An empty vector gives an array of length 0, which
// the truncation test uses as its first input.
JavaPtr<JArray<signed char>> bytesOf(const std::vector<signed char>& v) {
    JavaPtr<JArray<signed char>> a(new JArray<signed char>(static_cast<int32_t>(v.size())));
    for (size_t i = 0; i < v.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = v[i];
    }
    return a;
}

// Parses into a local Tables that is thrown away. The font in use is not touched, so this can be
// called before a load without affecting it.
bool parses(const BitmapFontLayout& layout) {
    BitmapFontSystem::Tables t;
    return BitmapFontSystem::parse(bytesOf(vxtest::writeBitmapFont(layout)), t);
}

class FontTest : public ::testing::Test {
  protected:
    // The loaded font is static state that outlives a test, and a later load does not replace it.
    // Resetting on both sides keeps fonts from leaking in from earlier tests or out to later ones.
    void SetUp() override { BitmapFontSystem::resetForTests(); }
    void TearDown() override { BitmapFontSystem::resetForTests(); }

    // The result tells something about the layout only while no font is loaded: with one in place,
    // load answers true without reading its input.
    static bool loadLayout(const BitmapFontLayout& layout) {
        return BitmapFontSystem::load(bytesOf(vxtest::writeBitmapFont(layout)));
    }
};

TEST_F(FontTest, AttributesAreFaceStyleAndSize) {
    JavaPtr<Font> f = Font::getFont(Font::FACE_PROPORTIONAL,
                                    Font::STYLE_BOLD | Font::STYLE_UNDERLINED, Font::SIZE_LARGE);
    // Literals are used so that the constants are pinned as well: bold 1 and underlined 4 combine
    // to 5, leaving the italic bit clear.
    EXPECT_EQ(f->getFace(), 64);
    EXPECT_EQ(f->getStyle(), 5);
    EXPECT_EQ(f->getSize(), 16);
    EXPECT_TRUE(f->isBold());
    EXPECT_TRUE(f->isUnderlined());
    EXPECT_FALSE(f->isItalic());
    EXPECT_FALSE(f->isPlain());
    EXPECT_EQ(f->getBaselinePosition(), 0);
    EXPECT_TRUE(Font::getDefaultFont()->isPlain());
}

TEST_F(FontTest, WithoutTheBuiltInFontTextMeasuresTenAndDrawsNothing) {
    EXPECT_FALSE(BitmapFontSystem::init());
    EXPECT_FALSE(BitmapFontSystem::init(""));
    EXPECT_FALSE(BitmapFontSystem::isInitialised());
    JavaPtr<Font> f = Font::getDefaultFont();
    // -1 is the height reported while no font is loaded; later tests use it as the sign that a
    // refused load left nothing behind.
    EXPECT_EQ(f->getHeight(), -1);
    // Three characters at 10 each, with no extra pixel between them.
    EXPECT_EQ(f->stringWidth(str("abc")), 30);
    EXPECT_EQ(f->stringWidth(str("")), 0);
    EXPECT_EQ(f->charWidth('x'), 10);
    // The arguments are offset and length, not start and end: "cde" is three characters.
    EXPECT_EQ(f->substringWidth(str("abcdef"), 2, 3), 30);

    LcduiSurface s(40, 10);
    s.g->drawString(str("abc"), 0, 0, Graphics::TOP | Graphics::LEFT);
    s.g->drawChar('a', 5, 5, 0);
    // A picture is one string per row, with '.' for an untouched pixel and '#' for ink, so this is
    // ten rows of forty blanks.
    EXPECT_EQ(s.picture(), Picture(10, std::string(40, '.')));
}

TEST_F(FontTest, ALoadedFontDrawsItsGlyphs) {
    ASSERT_TRUE(loadLayout(vxtest::twoGlyphFont()));
    JavaPtr<Font> f = Font::getDefaultFont();
    EXPECT_EQ(f->getHeight(), 4);
    // Glyph width + 1 each, the space 2 + 1, a missing character 10.
    EXPECT_EQ(f->stringWidth(str("AB A")), 14);
    // Both sums are 14 by different routes: 4 + 3 + 3 + 4 above, and 4 + 10 here, because the 10
    // of a missing character already is its full measure.
    EXPECT_EQ(f->stringWidth(str("A?")), 14);

    LcduiSurface s(16, 6);
    // The pen goes from 1 to 5 after A, to 8 after B and to 11 after the space, so the second A
    // covers columns 11 to 13.
    s.g->drawString(str("AB A"), 1, 1, Graphics::TOP | Graphics::LEFT);
    // B sits one row down (its box starts a row below its cell's top).
    EXPECT_EQ(s.picture(), (Picture{
                               "................",
                               "..#.........#...",
                               ".#.#.##....#.#..",
                               ".###.#.....###..",
                               ".#.#.##....#.#..",
                               "................",
                           }));

    // A missing character moves the pen by 11, though it measures 10.
    s.clear();
    // The A therefore starts at column 11 and its top pixel, in the middle of three columns, lands
    // at 12. Advancing by the measured 10 would put it at 11.
    s.g->drawString(str("?A"), 0, 0, 0);
    EXPECT_EQ(s.picture()[0], "............#...");
}

TEST_F(FontTest, TextAnchorsAndClipping) {
    ASSERT_TRUE(loadLayout(vxtest::twoGlyphFont()));
    struct Case {
        int anchor;
        int topInkX, topInkY;  // where A's top pixel lands
    };
    // A advances 4 and the font is 4 high. The top pixel sits one column right of the pen: for
    // RIGHT the pen is at 6 and the ink at 7. Without a vertical anchor y stays 5, and BASELINE
    // leaves it at 5 too because the baseline position is 0.
    const Case cases[] = {
        {Graphics::RIGHT | Graphics::BOTTOM, 7, 1},      // pen at 10 - 4, top 5 - 4
        {Graphics::HCENTER | Graphics::RIGHT, 9, 5},     // HCENTER wins: 10 - 2
        {Graphics::VCENTER | Graphics::BOTTOM, 11, -1},  // both: 5 - 2 - 4
        {Graphics::BASELINE | Graphics::LEFT, 11, 5},
    };
    for (const Case& c : cases) {
        // A new surface for each case, so ink from an earlier anchor cannot satisfy a later check.
        LcduiSurface s(16, 10);
        s.g->drawString(str("A"), 10, 5, c.anchor);
        Picture p = s.picture();
        // A top row of -1 is off the surface and cannot be indexed. Row 0 then shows A's second
        // row, whose left leg is one column left of the top pixel, at 10.
        if (c.topInkY >= 0) {
            EXPECT_EQ(p[c.topInkY][c.topInkX], '#') << c.anchor;
            // The blank to the left tells the top row from A's third row, which is inked in all
            // three columns.
            EXPECT_EQ(p[c.topInkY][c.topInkX - 1], '.') << c.anchor;
        } else {
            EXPECT_EQ(p[0][c.topInkX - 1], '#') << c.anchor;  // second row of A
        }
    }
    // Cut at the clip's right edge: columns 1 and 2 only.
    LcduiSurface s(6, 6);
    s.g->setClip(0, 0, 3, 6);
    // Anchor 0 places text as TOP | LEFT does. The A covers columns 1 to 3, and the clip, 3 wide
    // from 0, ends after column 2, so the right leg is lost.
    s.g->drawString(str("A"), 1, 1, 0);
    EXPECT_EQ(s.picture(), (Picture{
                               "......",
                               "..#...",
                               ".#....",
                               ".##...",
                               ".#....",
                               "......",
                           }));
}

TEST_F(FontTest, OutOfRangeOrNullTextMeasuresZeroAndDrawsNothing) {
    ASSERT_TRUE(loadLayout(vxtest::twoGlyphFont()));
    JavaPtr<Font> f = Font::getDefaultFont();
    JavaPtr<String> ab = str("AB");
    JavaPtr<JArray<unsigned short>> chars(new JArray<unsigned short>(2));
    (*chars)[0] = 'A';
    (*chars)[1] = 'B';
    // Two valid ranges first, B alone (3) and A with B (4 + 3), so the zeros below come from the
    // ranges and not from the text.
    EXPECT_EQ(f->substringWidth(ab, 1, 1), 3);
    EXPECT_EQ(f->charsWidth(chars, 0, 2), 7);
    EXPECT_EQ(f->substringWidth(ab, 1, 2), 0);
    EXPECT_EQ(f->substringWidth(ab, -1, 1), 0);
    // An offset beyond the end is refused even with length 0.
    EXPECT_EQ(f->substringWidth(ab, 3, 0), 0);
    EXPECT_EQ(f->substringWidth(nullptr, 0, 1), 0);
    EXPECT_EQ(f->stringWidth(nullptr), 0);
    EXPECT_EQ(f->charsWidth(chars, 2, 1), 0);
    // Offset plus length overflows a signed 32-bit sum here. A plain check of offset + length
    // against the array length could wrap to a negative value and let the range through.
    EXPECT_EQ(f->charsWidth(chars, 0x7FFFFFFF, 2), 0);
    EXPECT_EQ(f->charsWidth(nullptr, 0, 1), 0);

    LcduiSurface s(20, 6);
    s.g->drawSubstring(ab, 1, 5, 0, 0, 0);
    // Offset and length add up to 0, which lies inside the string, so the negative offset has to
    // be refused on its own account.
    s.g->drawSubstring(ab, -2, 2, 0, 0, 0);
    s.g->drawSubstring(nullptr, 0, 1, 0, 0, 0);
    s.g->drawString(nullptr, 0, 0, 0);
    // The same overflow as in charsWidth, this time through the length: 1 + 0x7FFFFFFF.
    s.g->drawChars(chars, 1, 0x7FFFFFFF, 0, 0, 0);
    s.g->drawChars(nullptr, 0, 1, 0, 0, 0);
    s.g->drawChars(chars, 0, 0, 0, 0, 0);
    // One look at the surface covers all the draw calls above; a failure does not say which of
    // them drew.
    EXPECT_EQ(s.picture(), Picture(6, std::string(20, '.')));
}

TEST_F(FontTest, RunsSpaceWidthAndADuplicateSpaceCode) {
    // Run byte 0x3F writes sixteen pixels of value 3, 0x00 one pixel of 0.
    BitmapFontLayout f;
    f.imageWidth = 17;
    f.imageHeight = 1;
    f.columns = 2;
    f.rows = 1;
    // Boxes are x, y, width, height. Both start at sheet column 0, which is inked, and that
    // matters for the space check at the end of this test.
    f.boxes = {{0, 0, 17, 1}, {0, 0, 1, 1}};
    f.runs = {0x3F, 0x00};
    f.numCodes = 2;
    f.spaceField = 0x0102;  // 0x02 + 0x01
    f.codes = {'X', ' '};
    std::vector<signed char> bytes = vxtest::writeBitmapFont(f);
    BitmapFontSystem::Tables t;
    ASSERT_TRUE(BitmapFontSystem::parse(bytesOf(bytes), t));
    // The leftmost pixel is bit 0: sixteen inked pixels fill bits 0 to 15, and the blank
    // seventeenth leaves bit 16 clear.
    EXPECT_EQ((*t.packedPixelData)[0], 0xFFFF);
    // Glyphs 0 and 1 come from the file; the space made from the space field is added after them
    // as glyph 2.
    EXPECT_EQ((*t.charWidths)[2], 3);
    // Two entries for code 32: the added space (glyph 2) comes first and wins.
    EXPECT_EQ(t.charToIndex->length, 3);
    // An entry holds the glyph index in the upper 16 bits and the character code in the lower 16.
    // Both entries for code 32 stand before the one for X, though the file lists X first.
    EXPECT_EQ((*t.charToIndex)[0], 2 << 16 | 32);
    EXPECT_EQ((*t.charToIndex)[1], 1 << 16 | 32);
    EXPECT_EQ(BitmapFontSystem::glyphIndexOf(t, ' '), 2);

    ASSERT_TRUE(BitmapFontSystem::load(bytesOf(bytes)));
    // The added space is 3 wide plus the usual 1; the file's own space glyph, 1 wide, would give
    // 2.
    EXPECT_EQ(Font::getDefaultFont()->stringWidth(str(" ")), 4);
    LcduiSurface s(20, 1);
    // The file's own space glyph is an inked pixel, so choosing it over the added one would leave
    // a mark here.
    s.g->drawString(str(" "), 0, 0, 0);
    EXPECT_EQ(s.picture()[0], std::string(20, '.'));
}

TEST_F(FontTest, MalformedFontsAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each changes the
        // layout it is given in place.
        void (*spoil)(BitmapFontLayout&);
    };
    // The space field is the sum of two signed bytes: 0x0021 gives 33, one over the limit of 32,
    // and 0xFF00 gives -1.
    const Case cases[] = {
        {"rows 0", [](BitmapFontLayout& f) { f.rows = 0; }},
        {"columns 0", [](BitmapFontLayout& f) { f.columns = 0; }},
        {"negative columns", [](BitmapFontLayout& f) { f.columns = -2; }},
        {"negative sheet width", [](BitmapFontLayout& f) { f.imageWidth = -8; }},
        {"numCodes above the glyph count",
         [](BitmapFontLayout& f) {
             f.numCodes = 3;
             // The extra code matches numCodes, so the data is not short and the refusal has to
             // come from having three codes for two glyphs.
             f.codes.push_back('C');
         }},
        {"negative numCodes", [](BitmapFontLayout& f) { f.numCodes = -1; }},
        {"box right of the sheet",
         [](BitmapFontLayout& f) {
             // 6 + 3 = 9 reaches one past the sheet width of 8.
             f.boxes[1] = {6, 1, 3, 3};
         }},
        {"box left of the sheet",
         [](BitmapFontLayout& f) {
             // The right edge, -1 + 3 = 2, is inside the sheet, so only a check of the left edge
             // catches this.
             f.boxes[0] = {-1, 0, 3, 4};
         }},
        {"glyph taller than the font",
         [](BitmapFontLayout& f) {
             // One column by two rows still makes two cells. Only the font height changes, from 4
             // to 4 / 2 = 2, while A's box stays 4 high.
             f.columns = 1;
             f.rows = 2;  // font height 2
         }},
        {"glyph wider than 32",
         [](BitmapFontLayout& f) {
             f.imageWidth = 40;
             // 40 x 4 = 160 pixels, so the runs fill the wider sheet and the box of 33 fits inside
             // it. That leaves the limit of 32 as the reason for refusal.
             f.runs = vxtest::encodeRuns(std::vector<uint8_t>(160, 1));
             f.boxes[0] = {0, 0, 33, 4};
         }},
        {"space wider than 32", [](BitmapFontLayout& f) { f.spaceField = 0x0021; }},
        {"negative space width", [](BitmapFontLayout& f) { f.spaceField = 0xFF00; }},
        {"sheet runs cut short", [](BitmapFontLayout& f) { f.runs.resize(2); }},
        {"codes cut short", [](BitmapFontLayout& f) { f.codes.resize(1); }},
    };
    // The unspoiled layout must parse, or the refusals below would prove nothing about the spoiled
    // parts.
    ASSERT_TRUE(parses(vxtest::twoGlyphFont()));
    for (const Case& c : cases) {
        BitmapFontLayout layout = vxtest::twoGlyphFont();
        c.spoil(layout);
        EXPECT_FALSE(parses(layout)) << c.what;
        // No reset is needed between cases because each load has to fail. If one were accepted,
        // its font would stay and the cases after it would fail as well.
        EXPECT_FALSE(loadLayout(layout)) << c.what;
        EXPECT_FALSE(BitmapFontSystem::isInitialised()) << c.what;
        EXPECT_EQ(Font::getDefaultFont()->getHeight(), -1) << c.what;
    }
}

TEST_F(FontTest, EveryTruncationIsRefused) {
    std::vector<signed char> bytes = vxtest::writeBitmapFont(vxtest::twoGlyphFont());
    // Each proper prefix is tried, from no bytes up to one short of the whole; the full length is
    // left out because it is valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
        BitmapFontSystem::Tables t;
        EXPECT_FALSE(BitmapFontSystem::parse(
            bytesOf(std::vector<signed char>(bytes.begin(), bytes.begin() + n)), t))
            << n;
    }
}

TEST_F(FontTest, ALastRunPastTheSheetStopsAtItsEnd) {
    BitmapFontLayout layout = vxtest::twoGlyphFont();
    layout.runs = {0x1F, 0x1E, 0x1F};  // 16 + 15 + 16 pixels for a 32-pixel sheet
    // Runs that overshoot are accepted, unlike runs that end early: 31 pixels are written by the
    // first two, and only one pixel of the third fits.
    ASSERT_TRUE(loadLayout(layout));
    // B's box is fully inked now: three rows of two bits.
    const BitmapFontSystem::Tables* t = BitmapFontSystem::tables();
    ASSERT_NE(t, nullptr);
    // The index is glyph * font height + row. Two inked pixels give 0x3.
    EXPECT_EQ((*t->packedPixelData)[1 * 4 + 0], 0x3);
    EXPECT_EQ((*t->packedPixelData)[1 * 4 + 2], 0x3);
    // B's box has three rows in a font 4 high. The packed rows start at the top of the box, so the
    // unused one is the last.
    EXPECT_EQ((*t->packedPixelData)[1 * 4 + 3], 0);
}

// init reads the resource "/" + name from the bundle; a missing or empty
// resource leaves everything as it was.
TEST_F(FontTest, InitLoadsANamedResourceFromTheBundle) {
    // The process id keeps test processes running side by side out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vx-font-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<signed char> bytes = vxtest::writeBitmapFont(vxtest::twoGlyphFont());
    // The stream is a temporary, destroyed at the end of the statement, so the file is closed and
    // complete before init reads it.
    std::ofstream(dir / "testfont", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Opening the stream is what creates the file; nothing is written, so it exists with length 0.
    std::ofstream(dir / "emptyfont", std::ios::binary).flush();
    java::lang::Class::setBundleDirectory(dir.c_str());

    // The failing names come first: once a font is loaded, init answers true without reading, and
    // these checks would lose their meaning.
    EXPECT_FALSE(BitmapFontSystem::init("nosuchfont"));
    EXPECT_FALSE(BitmapFontSystem::init("emptyfont"));
    EXPECT_EQ(Font::getDefaultFont()->getHeight(), -1);
    EXPECT_TRUE(BitmapFontSystem::init("testfont"));
    EXPECT_EQ(Font::getDefaultFont()->getHeight(), 4);
    EXPECT_EQ(Font::getDefaultFont()->stringWidth(str("AB")), 7);

    // The bundle directory is shared by later tests, so it is cleared before the files go. The
    // EXPECT checks above do not return on failure, so this cleanup still runs after one.
    java::lang::Class::setBundleDirectory(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(FontTest, ALoadedFontStaysAndALaterLoadReadsNothing) {
    ASSERT_TRUE(loadLayout(vxtest::twoGlyphFont()));
    // Three zero bytes are no font, so the true from load can only mean that the present font was
    // kept.
    JavaPtr<JArray<signed char>> junk(new JArray<signed char>(3));
    EXPECT_TRUE(BitmapFontSystem::load(junk));
    EXPECT_TRUE(BitmapFontSystem::init());
    EXPECT_EQ(Font::getDefaultFont()->getHeight(), 4);
}

}  // namespace
