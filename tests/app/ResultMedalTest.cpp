// The medal on the result screen, over the ride's scene: a ride of the first
// mission leaned down its start run and then left to run to its finish, by
// touch in process with the game's own bundle (a Bronze), and the result
// screen watched while its camera cuts from view to view and the rider rolls
// on behind the list, in one view right behind the medal and its label. In
// every frame the medal's picture shows as its source draws it (each opaque
// pixel of content/images/medal-*.png in place) and its label's glyphs show
// in their font's colour: nothing of the scene shows through or over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "PngReader.h"

namespace {

using namespace menuwalk;

constexpr int32_t MEDAL_FIRST_IMAGE = 364;  // bronze, silver, gold
constexpr int32_t MEDAL_FONT_TABLE = 288;
constexpr int32_t MEDAL_FONT_COLOUR = 5;
constexpr int MEDAL_WATCHED_FRAMES = 120;  // about 6 s: the camera's views and the roll-out
constexpr int MEDAL_LABEL_GLYPHS = 16;     // in the font's colour: "Silver" shows 29

// A frame's pixel at scene (x, y), as 0xRRGGBB: the 480 x 320 scene lies
// turned in the 320 x 480 portrait frame (0xAABBGGRR), scene (x, y) at
// (319 - y, x).
uint32_t medalScenePixel(const std::vector<uint32_t>& frame, int x, int y) {
    const uint32_t abgr = frame[size_t(x) * 320 + size_t(319 - y)];
    return (abgr & 0xFF) << 16 | (abgr & 0xFF00) | (abgr >> 16 & 0xFF);
}

bool medalNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

// A widget's rectangle as drawn: moved by the scrolling of its lists.
struct DrawnRect {
    int32_t left, top, right, bottom;
};

DrawnRect drawnRectOf(const WidgetRef& w) {
    auto b = w->getBounds();
    DrawnRect r{b->left, b->top, b->right, b->bottom};
    for (WidgetRef a = w->getParent(); a != nullptr; a = a->getParent()) {
        if (a->isScrollable() && a->getVisibleArea() != nullptr) {
            const int32_t dx = a->getScrollPositionX();
            const int32_t dy = a->getScrollPositionY() + gui::Widget::getScrollIndicatorUpHeight();
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
    }
    return r;
}

struct MedalPicture {
    int width = 0, height = 0;
    std::vector<int32_t> argb;
};

// The share of the picture's opaque pixels that the frame shows in place,
// at the best placement of the picture inside the widget's rectangle (its
// anchor and spacing place it there).
double shownShare(const std::vector<uint32_t>& frame, const MedalPicture& p, DrawnRect r) {
    constexpr int TOLERANCE = 12;  // the texture's colour depth
    double best = 0;
    for (int oy = r.top; oy + p.height <= r.bottom; ++oy) {
        for (int ox = r.left; ox + p.width <= r.right; ++ox) {
            int opaque = 0, shown = 0;
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const uint32_t argb = uint32_t(p.argb[size_t(y * p.width + x)]);
                    if (argb >> 24 != 0xFF) {
                        continue;
                    }
                    ++opaque;
                    shown += medalNear(medalScenePixel(frame, ox + x, oy + y), argb & 0xFFFFFF,
                                       TOLERANCE)
                                 ? 1
                                 : 0;
                }
            }
            best = std::max(best, opaque == 0 ? 0.0 : double(shown) / opaque);
        }
    }
    return best;
}

// The result's medal row that shows: its picture widget.
WidgetRef shownMedalOf(const WidgetRef& w) {
    if (w == nullptr || !w->isVisible()) {
        return nullptr;
    }
    const int32_t image = w->getImage();
    if (image >= MEDAL_FIRST_IMAGE && image < MEDAL_FIRST_IMAGE + 3) {
        return w;
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        if (WidgetRef found = shownMedalOf(w->getChild(i)); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

int glyphPixels(const std::vector<uint32_t>& frame, uint32_t rgb, DrawnRect r) {
    int glyphs = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, 320); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, 480); ++x) {
            glyphs += medalNear(medalScenePixel(frame, x, y), rgb, 8) ? 1 : 0;
        }
    }
    return glyphs;
}

TEST(ResultMedal, TheMedalAndItsLabelShowWhole) {
    const char* names[] = {"bronze", "silver", "gold"};
    MedalPicture pictures[3];
    for (int m = 0; m < 3; ++m) {
        const std::string file = std::string(VX_CONTENT_DIR) + "/images/medal-" + names[m] + ".png";
        ASSERT_TRUE(vxtest::readPng(file, pictures[m].width, pictures[m].height, pictures[m].argb))
            << file;
    }
    shelltest::ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    int32_t medal = -1;
    int watched = 0;
    std::string failures;
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!w.waitSplash() || !w.passSplash() ||
                         !w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
                         !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage") ||
                         !w.tapClick(actionWord(25), 8, "mission") ||
                         !w.tapClick(actionWord(41), 14, "ride it")) {
                         return;
                     }
                     if (!w.startRideLeaningBack(w.byClick(actionWord(24))) || !w.rideToResult()) {
                         return;
                     }
                     const WidgetRef image = shownMedalOf(w.game()->getGuiRoot());
                     if (image == nullptr) {
                         failures += "the result shows no medal\n";
                         return;
                     }
                     medal = image->getImage() - MEDAL_FIRST_IMAGE;
                     const WidgetRef label = image->getParent()->getChild(1);
                     const uint32_t rgb =
                         uint32_t(core::RM::getValue(MEDAL_FONT_TABLE, label->getFont(),
                                                     MEDAL_FONT_COLOUR)) &
                         0xFFFFFF;
                     for (int f = 0; f < MEDAL_WATCHED_FRAMES && w.frame(); ++f, ++watched) {
                         const std::vector<uint32_t> frame = w.lastFrame();
                         const double share =
                             shownShare(frame, pictures[medal], drawnRectOf(image));
                         const int glyphs = glyphPixels(frame, rgb, drawnRectOf(label));
                         if (share < 0.98 || glyphs < MEDAL_LABEL_GLYPHS) {
                             failures += "frame " + std::to_string(f) + ": " +
                                         std::to_string(int(share * 100)) +
                                         " % of the medal's picture, " + std::to_string(glyphs) +
                                         " glyph pixels of its label\n";
                         }
                     }
                 }),
        0);
    EXPECT_GE(medal, 0) << failures;
    EXPECT_EQ(watched, MEDAL_WATCHED_FRAMES);
    EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
