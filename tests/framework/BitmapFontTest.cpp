// core::graphics::BitmapFont: glyph pieces reach the graphics as one clip and
// one image draw each, unknown characters as a red box framed in yellow,
// widths are the sums of advances plus spacing (cached ids below 32
// characters, looked up from 32 on), and malformed font data is refused.
#include <gtest/gtest.h>

#include <memory>

#include "LcduiSurface.h"
#include "TextFixture.h"

namespace {

using namespace vxtest;
using core::graphics::BitmapFont;
using Calls = std::vector<std::string>;

constexpr int TEXT = 16;

struct FontTest : ::testing::Test {
    void SetUp() override {
        setUpFramework(withTemplates({"x"}));
        image = installThreeGlyphFont();
        g = jnew<RecordingGraphics>();
        surface = std::make_unique<LcduiSurface>(600, 100);
        g->setGraphics(surface->g);
        g->setFont(0);
    }
    Calls draw(const char* text, int x, int y, int anchor, int start = 0, int length = -1) {
        Text::setString(TEXT, jstr(text));
        g->calls.clear();
        g->drawSubString(TEXT, start, length, x, y, anchor);
        return g->calls;
    }
    std::string img(int x, int y) {
        return "image " + std::to_string(image) + " " + std::to_string(x) + " " +
               std::to_string(y) + " 20";
    }
    // Advance plus spacing of each character of the three-glyph font.
    static int expectedWidth(const std::string& s) {
        int w = 0;
        for (char c : s) {
            w += c == 'A' ? 6 : c == 'B' ? 7 : c == 'C' ? 4 : c == '\n' ? 0 : 5;
        }
        return w;
    }
    int image = 0;
    JavaPtr<RecordingGraphics> g;
    std::unique_ptr<LcduiSurface> surface;
};

TEST_F(FontTest, GlyphPiecesAreClippedAndDrawnOneByOne) {
    EXPECT_EQ(draw("ABC", 10, 20, 20),
              Calls({"colour FF20C040", "clip 10 20 4 8", img(10, 20),  // A
                     "clip 16 20 5 4", img(12, 20),                     // B, upper piece
                     "clip 17 24 4 4", img(13, 20),                     // B, lower piece
                     "clip 23 20 2 10", img(14, 20),                    // C, below the baseline
                     "colour FFFFFFFF"}));
    // The clip in force before the call is back.
    EXPECT_EQ(surface->g->getClipWidth(), 600);
}

TEST_F(FontTest, UnknownCharacterIsARedBoxFramedInYellow) {
    g->setColor(0x12345678);
    EXPECT_EQ(draw("?", 3, 4, 20),
              Calls({"colour FF20C040", "clip 3 4 4 8", "colour FFFF0000", "fill 3 4 4 8",
                     "colour FFFFFF00", "rect 3 4 3 7", "colour FF20C040", "colour 12345678"}));
    EXPECT_EQ(g->getColor(), 0x12345678);
}

TEST_F(FontTest, SpacesNewlinesAndSubstrings) {
    // Space and 147 advance by the space width; a newline adds and draws nothing.
    unsigned short units[] = {'A', ' ', 147, '\n', 'A'};
    Text::StringRef s(new java::lang::String(units, 5));
    EXPECT_EQ(BitmapFont::getStringWidth(0, s), 6 + 5 + 5 + 0 + 6);
    EXPECT_EQ(BitmapFont::getCharWidth(0, 'B'), 6);
    EXPECT_EQ(BitmapFont::getCharWidth(0, '\n'), 0);
    EXPECT_EQ(BitmapFont::getCharWidth(0, '?'), 4);
    EXPECT_EQ(draw("A\nA", 0, 0, 20), Calls({"colour FF20C040", "clip 0 0 4 8", img(0, 0),
                                             "clip 6 0 4 8", img(6, 0), "colour FFFFFFFF"}));
    // Start 2, length 100 of five characters: characters 2 to 4.
    Calls sub = draw("ABCAB", 0, 0, 20, 2, 100);
    EXPECT_EQ(sub[1], "clip 0 0 2 10");  // C first
    EXPECT_EQ(sub.size(), 1u + 2 * 4 + 1);
}

TEST_F(FontTest, WidthIsTheSumOfAdvancesWithAndWithoutTheIdCache) {
    const std::string pattern = "AB C?";
    for (int length : {31, 32, 45}) {
        std::string text;
        while (static_cast<int>(text.size()) < length) {
            text += pattern[text.size() % pattern.size()];
        }
        int width = expectedWidth(text);
        Text::setString(TEXT, jstr(text));
        EXPECT_EQ(Text::getStringWidthRaw(TEXT, 0), width) << length;
        // Anchored right, the first glyph starts one width left of x.
        Calls calls = draw(text.c_str(), 500, 0, 8 | 16);
        EXPECT_EQ(calls[1], "clip " + std::to_string(500 - width) + " 0 4 8") << length;
    }
}

TEST_F(FontTest, AnchorsMoveByWidthAndLineHeight) {
    // Width of "AB" is 13, line height 12.
    EXPECT_EQ(draw("AB", 100, 50, 1 | 2)[1], "clip 94 44 4 8");
    EXPECT_EQ(draw("AB", 100, 50, 8 | 32)[1], "clip 87 38 4 8");
    EXPECT_EQ(draw("AB", 100, 50, 0)[1], "clip 100 50 4 8");
    EXPECT_EQ(BitmapFont::getHeight(0), 12);
}

TEST_F(FontTest, MalformedFontDataIsRefused) {
    auto withGlyphs = [](int n) {
        FontDataLayout f = threeGlyphFont();
        f.glyphs.clear();
        for (int i = 0; i < n; ++i) {
            f.glyphs.push_back({static_cast<uint16_t>(0x100 + i), 4, {{0, 0, 0, 0, 1, 1}}});
        }
        return writeFontData(f);
    };
    std::vector<uint8_t> good = writeFontData(threeGlyphFont());
    std::vector<uint8_t> pieceCut(good.begin(), good.end() - 1);
    std::vector<uint8_t> badOffset = good;
    badOffset[12 + 2 * 3 + 5] = 200;  // 'C' record beyond the data
    std::vector<uint8_t> negativePieces = good;
    negativePieces[12 + 4 * 3 + 1] = 0xFF;
    std::vector<uint8_t> unsorted = good;
    unsorted[13] = 'Z';
    std::vector<uint8_t> huge = withGlyphs(200);
    huge.resize(40000, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool valid;
    } cases[] = {
        {"three glyphs", good, true},
        {"255 glyphs", withGlyphs(255), true},
        {"256 glyphs", withGlyphs(256), false},
        {"over 32767 bytes", huge, false},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 11), false},
        {"last piece cut", pieceCut, false},
        {"record offset beyond the data", badOffset, false},
        {"negative piece count", negativePieces, false},
        {"codes not sorted", unsorted, false},
    };
    for (const Case& c : cases) {
        int data = addBytes(c.data);
        int table = addInts({data, image, 0, 0, 0, FONT_COLOUR}, 6, 1);
        Text::setFontDefinition(table);
        EXPECT_EQ(BitmapFont::hasData(0), c.valid) << c.name;
        // A refused font is measured and drawn in the default font instead.
        EXPECT_EQ(Text::isNativeFont(0), !c.valid) << c.name;
    }
}

TEST_F(FontTest, FontIdBeyondTheTableDrawsInTheDefaultFont) {
    Text::setString(TEXT, jstr("ABC"));
    g->setFont(99);
    g->calls.clear();
    g->drawString(TEXT, 5, 5, 20);
    EXPECT_EQ(g->calls, Calls({"platform 16"}));
}

}  // namespace
