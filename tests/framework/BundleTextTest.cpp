// A line of text from the pixel-image bundle (string table 287, font table 288 and
// its bitmap font) drawn through a MIDP20Graphics into a mutable lcdui image:
// glyph pixels show the font colour, the rest keeps the background. The
// picture is left as a PNG in the temporary directory to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "PngWriter.h"
#include "TextFixture.h"
#include "java/lang/Class.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"

namespace {

using namespace vxtest;
using core::graphics::BitmapFont;
using javax::microedition::lcdui::Image;

constexpr int TEXT = 17;  // "Ride the Sky 42!"
constexpr int FONT = 0;
constexpr int W = 200;
constexpr int H = 32;
constexpr int X0 = 6;
constexpr int Y0 = 8;
constexpr int32_t BACKGROUND = static_cast<int32_t>(0xFF102040u);

TEST(BundleText, DrawsALineInTheBitmapFont) {
    setUpFramework();
    java::lang::Class::setResourceOpener(nullptr);
    java::lang::Class::setBundleDirectory(VX_PIXEL_BUNDLE_DIR);
    RM::dropAll();
    while (RM::load()) {
    }
    ASSERT_FALSE(RM::loadFailed());
    Text::setLocale(0);
    Text::setFontDefinition(Text::FONT_TABLE);
    ASSERT_EQ(cstr(Text::t(TEXT)), "Ride the Sky 42!");
    ASSERT_TRUE(BitmapFont::hasData(FONT));

    JavaPtr<Image> image = Image::createImage(W, H);
    auto target = image->getGraphics();
    target->setColor(BACKGROUND & 0xFFFFFF);
    target->fillRect(0, 0, W, H);
    auto g = jnew<core::graphics::MIDP20Graphics>();
    g->setGraphics(target);
    g->setFont(FONT);
    g->drawString(TEXT, X0, Y0, 20);

    JavaPtr<JArray<int32_t>> argb(new JArray<int32_t>(W * H));
    image->getRGB(argb, 0, W, 0, 0, W, H);
    std::vector<int32_t> pixels(argb->data, argb->data + W * H);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * W + x)]; };
    std::filesystem::path png = std::filesystem::temp_directory_path() / "vaultrix-bundle-text.png";
    EXPECT_TRUE(writePng(png.string(), W, H, pixels));
    std::printf("picture: %s\n", png.c_str());

    // Probe each glyph at a fully covered pixel of its piece: the font colour.
    JavaPtr<JArray<signed char>> data = RM::getBytes(RM::getValue(Text::FONT_TABLE, FONT, 0));
    int glyphImage = RM::getValue(Text::FONT_TABLE, FONT, 1);
    JavaPtr<JArray<int32_t>> sheet = RM::getInts(glyphImage);
    int sheetWidth = RM::getWidth(glyphImage);
    int n = (static_cast<unsigned char>(data->data[8]) << 8) |
            static_cast<unsigned char>(data->data[9]);
    auto u8 = [&](int at) { return static_cast<unsigned char>(data->data[at]); };
    int baseline = data->data[4];
    int colour = Text::getFontColor(FONT);
    Text::StringRef s = Text::t(TEXT);
    int x = X0;
    int probes = 0;
    for (int i = 0; i < s->length(); ++i) {
        int id = BitmapFont::charID(n, data, s->charAt(i));
        if (id >= 0) {
            int record = 12 + 4 * n + (u8(12 + 2 * n + 2 * id) << 8 | u8(13 + 2 * n + 2 * id));
            const signed char* piece = data->data + record + 2;
            int sx = u8(record + 2), sy = u8(record + 3), w = u8(record + 6), h = u8(record + 7);
            int px = x + piece[2];
            int py = Y0 + baseline - piece[3] - h;
            // The most covered pixel of the piece (the brightest of the most
            // opaque: the glyphs' dark rim is opaque too): the font colour
            // where the coverage is full, blended (not the background)
            // elsewhere.
            int best = -1, bestKey = -1;
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    const int32_t p = (*sheet)[(sy + r) * sheetWidth + sx + c];
                    const int alpha = p >> 24 & 0xFF;
                    const int key = alpha << 8 | (p >> 8 & 0xFF);
                    if (key > bestKey) {
                        bestKey = key;
                        best = r * w + c;
                    }
                }
            }
            ASSERT_GT(bestKey >> 8, 0) << "character " << i;
            int32_t shown = at(px + best % w, py + best / w);
            if (bestKey == 0xFFFF) {
                EXPECT_EQ(shown, colour) << "character " << i;
                ++probes;
            } else {
                EXPECT_NE(shown, BACKGROUND) << "character " << i;
            }
        }
        x += Text::getCharWidth(s->charAt(i), FONT) + data->data[7];
    }
    EXPECT_GE(probes, 6);
    // Above the line, below it and right of the text: the background.
    int width = Text::getStringWidth(TEXT, FONT);
    EXPECT_EQ(x - X0, width);
    for (int px = 0; px < W; px += 7) {
        EXPECT_EQ(at(px, Y0 - 2), BACKGROUND) << px;
        EXPECT_EQ(at(px, Y0 + Text::getFontHeight(FONT) + 1), BACKGROUND) << px;
    }
    for (int py = 0; py < H; ++py) {
        EXPECT_EQ(at(X0 + width + 2, py), BACKGROUND) << py;
    }
}

}  // namespace
