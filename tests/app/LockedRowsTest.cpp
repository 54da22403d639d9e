// Locked rows read as locked, in process on the headless back end with the
// game's own bundle (the MenuWalk helper), for a new player: on the stage
// list The Dunes and The Canyon are locked beside The Quarry, on The
// Quarry's list the trick school is locked beside the qualifier. A locked
// row's label is in the disabled font, drawn at about half the contrast of
// the open row's against what both lie on (the stage list's bar, the scene
// behind the mission list): the mean lightness difference (CIE L*) of the
// pixels the label changes, from the presented picture.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "MenuWalk.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

constexpr int32_t LOCKED_START_MISSION = 25;
constexpr int32_t LOCKED_MENU_STAGES = 15;
constexpr int32_t LOCKED_MENU_QUARRY = 16;
constexpr int32_t LOCKED_FONT_OPEN = 1;
constexpr int32_t LOCKED_FONT_DISABLED = 3;
// A pixel differing from the ground by more than this in a channel is ink.
constexpr int LOCKED_INK_STEP = 6;

struct LockedCase {
    int32_t menu;
    const char* name;
    int32_t open;                 // click action of the open row
    std::vector<int32_t> locked;  // and of the locked ones beside it
};

double lockedLightness(uint32_t rgb) {
    double y = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126};  // blue, green, red
    for (int k = 0; k < 3; ++k) {
        const double c = double(rgb >> (8 * k) & 0xFF) / 255.0;
        y += weights[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
}

int lockedChannelStep(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    }
    return most;
}

// A row as drawn: its ground (the colour most of its rectangle shows) and
// the contrast of its label against it (mean |L* - L* of the ground| over
// the pixels that differ from the ground).
struct LockedRowLook {
    uint32_t ground = 0;
    double contrast = 0;
    int ink = 0;
};

LockedRowLook lockedLookOf(const Walk& w, const std::vector<uint32_t>& frame,
                           const WidgetRef& row) {
    const auto b = row->getBounds();
    // Moved as drawn, by the scrolling of the list it lies in.
    const auto [cx, cy] = w.gamePointOf(row);
    const int32_t dx = cx - (b->left + b->right) / 2, dy = cy - (b->top + b->bottom) / 2;
    std::map<uint32_t, int> counts;
    for (int32_t y = b->top + dy; y < b->bottom + dy; ++y) {
        for (int32_t x = b->left + dx; x < b->right + dx; ++x) {
            ++counts[gamePixel(frame, x, y)];
        }
    }
    LockedRowLook look;
    int most = 0;
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            look.ground = rgb;
        }
    }
    const double ground = lockedLightness(look.ground);
    double sum = 0;
    for (const auto& [rgb, n] : counts) {
        if (lockedChannelStep(rgb, look.ground) > LOCKED_INK_STEP) {
            sum += std::abs(lockedLightness(rgb) - ground) * n;
            look.ink += n;
        }
    }
    look.contrast = look.ink == 0 ? 0 : sum / look.ink;
    return look;
}

TEST(LockedRows, ALockedStageOrMissionReadsAtHalfTheContrastOfAnOpenOne) {
    const LockedCase cases[] = {
        {LOCKED_MENU_STAGES,
         "stages",
         actionWord(ACTION_PUSH, 16),
         {actionWord(ACTION_PUSH, 17), actionWord(ACTION_PUSH, 18)}},
        {LOCKED_MENU_QUARRY,
         "The Quarry",
         actionWord(LOCKED_START_MISSION, 0),
         {actionWord(LOCKED_START_MISSION, 1)}},
    };
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    int looked = 0;
    std::string figures;  // locked against open, each locked row
    EXPECT_EQ(walk.run(dirs,
                       [&](Walk& w) {
                           if (!w.passSplash()) {
                               return;
                           }
                           int32_t via = actionWord(ACTION_PUSH, LOCKED_MENU_STAGES);
                           for (const LockedCase& c : cases) {
                               SCOPED_TRACE(c.name);
                               if (!w.tapClick(via, c.menu, c.name)) {
                                   return;
                               }
                               via = c.open;
                               const std::vector<uint32_t> frame = w.lastFrame();
                               const WidgetRef open = w.byClick(c.open);
                               ASSERT_NE(open, nullptr);
                               ASSERT_TRUE(open->isEnabled());
                               EXPECT_EQ(open->findByType(gui::Widget::TYPE_TEXT)->getFont(),
                                         LOCKED_FONT_OPEN);
                               const LockedRowLook openLook = lockedLookOf(w, frame, open);
                               ASSERT_GT(openLook.ink, 100) << "the open row's label shows";
                               for (int32_t action : c.locked) {
                                   const WidgetRef locked = w.byClick(action);
                                   ASSERT_NE(locked, nullptr);
                                   EXPECT_FALSE(locked->isEnabled());
                                   EXPECT_EQ(locked->findByType(gui::Widget::TYPE_TEXT)->getFont(),
                                             LOCKED_FONT_DISABLED);
                                   const LockedRowLook look = lockedLookOf(w, frame, locked);
                                   // The same ground, so that the two compare.
                                   EXPECT_LE(lockedChannelStep(look.ground, openLook.ground), 4);
                                   const double half = look.contrast / openLook.contrast;
                                   EXPECT_GT(half, 0.4)
                                       << look.contrast << " against " << openLook.contrast;
                                   EXPECT_LT(half, 0.6)
                                       << look.contrast << " against " << openLook.contrast;
                                   figures += std::string(c.name) + " " +
                                              std::to_string(look.contrast) + " / " +
                                              std::to_string(openLook.contrast) + "; ";
                               }
                               ++looked;
                           }
                       }),
              0);
    EXPECT_EQ(looked, int(std::size(cases)));
    RecordProperty("contrast", figures);
}

}  // namespace
