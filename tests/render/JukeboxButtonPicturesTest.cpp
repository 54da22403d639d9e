// The jukebox's touch buttons (table 465) as a player sees them: each row's
// picture drawn through the lcdui graphics from the pixel-image bundle, over
// the same opaque field. Six buttons draw six pictures that a player tells
// apart, none of them one of the ride's buttons (table 463); each is as
// large as the ride's buttons and they all stand on one row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "java/lang/Class.h"
#include "javax/microedition/lcdui/Image.h"

namespace {

using core::RM;

constexpr int32_t JUKEBOX_LAYOUT = 465;
constexpr int32_t RIDE_LAYOUT = 463;
// Columns of a touch layout row.
constexpr int32_t LAYOUT_PRESS = 1;
constexpr int32_t LAYOUT_FLAGS = 4;
constexpr int32_t LAYOUT_IMAGE = 5;
constexpr int32_t LAYOUT_GRID_ROW = 7;
constexpr int32_t BUTTON_SIDE = 64;
constexpr int32_t JUKEBOX_BUTTONS = 6;
constexpr int32_t FIELD = 0x203050;
// Two pictures a player tells apart differ in at least a sixteenth of their
// pixels.
constexpr int32_t DISTINCT_PIXELS = BUTTON_SIDE * BUTTON_SIDE / 16;

const char* const BUTTON_NAMES[JUKEBOX_BUTTONS] = {"play", "the playlist", "previous",
                                                   "next", "pause",        "stop"};

// The image drawn at the top left of a button-sized field, as ARGB pixels.
std::vector<int32_t> drawnPicture(int32_t image) {
    auto target = javax::microedition::lcdui::Image::createImage(BUTTON_SIDE, BUTTON_SIDE);
    auto g = jnew<core::graphics::MIDP20Graphics>();
    g->setGraphics(target->getGraphics());
    g->setColor(FIELD);
    g->fillRect(0, 0, BUTTON_SIDE, BUTTON_SIDE);
    g->drawImage(image, 0, 0);
    JavaPtr<JArray<int32_t>> argb(new JArray<int32_t>(BUTTON_SIDE * BUTTON_SIDE));
    target->getRGB(argb, 0, BUTTON_SIDE, 0, 0, BUTTON_SIDE, BUTTON_SIDE);
    return std::vector<int32_t>(argb->data, argb->data + BUTTON_SIDE * BUTTON_SIDE);
}

int32_t differingPixels(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

class JukeboxButtonPictures : public testing::Test {
  protected:
    void SetUp() override {
        vxtest::setUpFramework();
        java::lang::Class::setResourceOpener(nullptr);
        java::lang::Class::setBundleDirectory(VX_PIXEL_BUNDLE_DIR);
        RM::dropAll();
        while (RM::load()) {
        }
        ASSERT_FALSE(RM::loadFailed());
    }
    void TearDown() override {
        RM::dropAll();
        java::lang::Class::setBundleDirectory(nullptr);
    }
};

TEST_F(JukeboxButtonPictures, SixButtonsDrawSixPicturesOfTheirOwnInOneRow) {
    ASSERT_EQ(RM::getHeight(JUKEBOX_LAYOUT), JUKEBOX_BUTTONS);
    std::vector<std::vector<int32_t>> jukebox(JUKEBOX_BUTTONS);
    std::vector<std::string> names(JUKEBOX_BUTTONS);
    for (int32_t row = 0; row < JUKEBOX_BUTTONS; ++row) {
        // The button a row presses (action 56's parameter) names it.
        const int32_t button = RM::getValue(JUKEBOX_LAYOUT, row, LAYOUT_PRESS) >> 10;
        ASSERT_GE(button, 0);
        ASSERT_LT(button, JUKEBOX_BUTTONS);
        names[size_t(row)] = BUTTON_NAMES[button];
        const int32_t image = RM::getValue(JUKEBOX_LAYOUT, row, LAYOUT_IMAGE);
        EXPECT_EQ(RM::getWidth(image), BUTTON_SIDE) << names[size_t(row)];
        EXPECT_EQ(RM::getHeight(image), BUTTON_SIDE) << names[size_t(row)];
        EXPECT_EQ(RM::getValue(JUKEBOX_LAYOUT, row, LAYOUT_FLAGS),
                  RM::getValue(JUKEBOX_LAYOUT, 0, LAYOUT_FLAGS))
            << names[size_t(row)] << " is placed as the others";
        EXPECT_EQ(RM::getValue(JUKEBOX_LAYOUT, row, LAYOUT_GRID_ROW),
                  RM::getValue(JUKEBOX_LAYOUT, 0, LAYOUT_GRID_ROW))
            << names[size_t(row)] << " stands in the others' row";
        jukebox[size_t(row)] = drawnPicture(image);
    }
    for (int32_t a = 0; a < JUKEBOX_BUTTONS; ++a) {
        for (int32_t b = a + 1; b < JUKEBOX_BUTTONS; ++b) {
            EXPECT_GE(differingPixels(jukebox[size_t(a)], jukebox[size_t(b)]), DISTINCT_PIXELS)
                << names[size_t(a)] << " and " << names[size_t(b)] << " look alike";
        }
    }
    for (int32_t ride = 0; ride < RM::getHeight(RIDE_LAYOUT); ++ride) {
        const int32_t image = RM::getValue(RIDE_LAYOUT, ride, LAYOUT_IMAGE);
        EXPECT_EQ(RM::getWidth(image), BUTTON_SIDE) << "the ride's button " << ride;
        const std::vector<int32_t> ridePicture = drawnPicture(image);
        for (int32_t row = 0; row < JUKEBOX_BUTTONS; ++row) {
            EXPECT_GE(differingPixels(jukebox[size_t(row)], ridePicture), DISTINCT_PIXELS)
                << names[size_t(row)] << " looks like the ride's button " << ride;
        }
    }
}

}  // namespace
