// Nothing a player can press lies under a softkey: on every menu that draws
// softkeys, in process on the headless back end with the game's own bundle
// and a music folder whose playlist holds three songs, no other control's
// touch area (a clickable or selectable widget of the screen, the envelope
// of a scrolling list that holds such rows, a touch button the game draws
// over the screen) overlaps a softkey's. The jukebox is looked at in each
// state its player shows (stopped, playing, paused, and stopped again), both
// from the main menu and from the pause menu of a ride, with its buttons
// pressed where they are drawn; a press on a softkey reaches the softkey
// first, so a button under one could never be pressed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "MusicFolder.h"
#include "core/tables/Tables.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "platform/MusicLibrary.h"
#include "platform/UserDefaults.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

constexpr int32_t OVERLAP_MENUS_TABLE = 459;
constexpr int32_t OVERLAP_LEFT_SOFTKEY = 1;  // menus table columns
constexpr int32_t OVERLAP_RIGHT_SOFTKEY = 2;
constexpr int32_t OVERLAP_WT_SOFTKEY_AREA = 12;
constexpr int32_t OVERLAP_BUTTON = 64;           // a touch button's side
constexpr int32_t OVERLAP_RIDE_ENLARGEMENT = 8;  // the ride's buttons take touches around them
constexpr int32_t OVERLAP_ACTION_JUKEBOX = 55;
constexpr int32_t OVERLAP_ACTION_JUKEBOX_PAUSING = 54;
// Jukebox buttons (rows of table 465).
constexpr int32_t OVERLAP_PLAY = 0;
constexpr int32_t OVERLAP_PREVIOUS = 2;
constexpr int32_t OVERLAP_NEXT = 3;
constexpr int32_t OVERLAP_PAUSE = 4;
constexpr int32_t OVERLAP_STOP = 5;

// A touch area on the landscape game screen, right and bottom exclusive.
struct TouchArea {
    int32_t left, top, right, bottom;
    std::string what;
};

bool overlapping(const TouchArea& a, const TouchArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string describeArea(const TouchArea& a) {
    return a.what + " [" + std::to_string(a.left) + " " + std::to_string(a.top) + " " +
           std::to_string(a.right) + " " + std::to_string(a.bottom) + "]";
}

bool takesTouches(const WidgetRef& w) {
    constexpr int32_t CLICKABLE = gui::Widget::FLAG_CLICKABLE | gui::Widget::FLAG_ENABLED;
    constexpr int32_t SELECTABLE = gui::Widget::FLAG_SELECTABLE | gui::Widget::FLAG_ENABLED;
    const int32_t flags = w->getFlags();
    return (flags & CLICKABLE) == CLICKABLE || (flags & SELECTABLE) == SELECTABLE;
}

bool holdsControls(const WidgetRef& w) {
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        if (takesTouches(w->getChild(i)) || holdsControls(w->getChild(i))) {
            return true;
        }
    }
    return false;
}

TouchArea areaOf(const JavaPtr<core::Rect>& r, const std::string& what) {
    return {r->left, r->top, r->right, r->bottom, what};
}

// The screen's controls outside its softkey area: a widget that takes
// touches, or a scrolling list of them, whose rows reach at most as far as
// its visible area at any scroll position.
void collectWidgetControls(const WidgetRef& w, std::vector<TouchArea>& out) {
    if (w->getWidgetType() == OVERLAP_WT_SOFTKEY_AREA) {
        return;
    }
    const std::string what = "widget of type " + std::to_string(w->getWidgetType()) + " click " +
                             std::to_string(w->getClickAction() & 0x3FF);
    if (w->isScrollable() && w->getVisibleArea() != nullptr) {
        if (holdsControls(w)) {
            out.push_back(areaOf(w->getVisibleArea(), "list of " + what));
        }
        return;
    }
    if (takesTouches(w)) {
        out.push_back(areaOf(w->getBounds(), what));
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        collectWidgetControls(w->getChild(i), out);
    }
}

// The touch buttons the game draws over the current screen, as it places
// them and hit-tests them: the jukebox's on its two screens, the ride's
// while a ride runs.
void collectTouchButtons(Game3d& game, std::vector<TouchArea>& out) {
    const int32_t menu = game.getCurrentMenu();
    std::vector<std::pair<int32_t, int32_t>> layouts;  // table, enlargement
    if ((menu == Game3d::MENU_JUKEBOX || menu == Game3d::MENU_JUKEBOX_PAUSED) &&
        nativewrappers::iphone::IPhoneNativeWrapper::isPlaylistFunctionalityAvailable()) {
        layouts.push_back({Game3d::TOUCH_LAYOUT_JUKEBOX, 0});
    }
    if (game.getState() == Game3d::STATE_RIDE || game.getState() == Game3d::STATE_RIDE_STEPPED) {
        layouts.push_back({Game3d::TOUCH_LAYOUT_RIDE, OVERLAP_RIDE_ENLARGEMENT});
    }
    for (const auto& [table, grow] : layouts) {
        const Game3d::Ints cells = core::tables::Tables::getInts(table);
        const int32_t mode = game.getTouchscreenUIMode();
        for (int32_t row = 0; cells != nullptr && row < cells->length / 9; ++row) {
            if (!game.isTouchButtonLive(cells, row, mode)) {
                continue;
            }
            int32_t x = 0, y = 0;
            game.placeTouchButton(cells, row, x, y);
            out.push_back(
                {x - grow, y - grow, x + OVERLAP_BUTTON + grow, y + OVERLAP_BUTTON + grow,
                 "touch button " + std::to_string(row) + " of table " + std::to_string(table)});
        }
    }
}

// Every overlap of a softkey with another control on the shown screen, a
// line each (a screen that draws no softkey says so).
std::string softkeyOverlaps(Walk& w) {
    std::string found;
    const WidgetRef root = w.game()->getGuiRoot();
    if (root == nullptr) {
        return "no screen\n";
    }
    const WidgetRef area = root->findByWidgetType(OVERLAP_WT_SOFTKEY_AREA);
    std::vector<TouchArea> keys, controls;
    for (int32_t i = 0; area != nullptr && i < area->getNumChildren(); ++i) {
        const WidgetRef key = area->getChild(i);
        if (key->isVisible() && takesTouches(key)) {
            keys.push_back(
                areaOf(key->getBounds(),
                       "softkey click " + std::to_string(key->getClickAction() & 0x3FF)));
        }
    }
    if (keys.empty()) {
        return "no softkey drawn\n";
    }
    collectWidgetControls(root, controls);
    collectTouchButtons(*w.game(), controls);
    for (const TouchArea& key : keys) {
        for (const TouchArea& control : controls) {
            if (overlapping(key, control)) {
                found += describeArea(control) + " overlaps " + describeArea(key) + "\n";
            }
        }
    }
    return found;
}

int32_t overlapSoftkeyRow(int32_t menu, int32_t column) {
    return core::RM::getValue(OVERLAP_MENUS_TABLE, menu, column);
}

std::pair<int32_t, int32_t> overlapButtonCentre(Game3d& game, int32_t button) {
    int32_t x = 0, y = 0;
    game.placeTouchButton(core::tables::Tables::getInts(Game3d::TOUCH_LAYOUT_JUKEBOX), button, x,
                          y);
    return {x + OVERLAP_BUTTON / 2, y + OVERLAP_BUTTON / 2};
}

// The jukebox in each state of its player, its buttons pressed where they
// are drawn: stopped, playing (then the next song and the previous one),
// paused, stopped. Answers the overlaps found, each under the menu and the
// state; `states` counts the states looked at.
std::string jukeboxOverlaps(Walk& w, int& states) {
    std::string found;
    auto look = [&](const char* state) {
        const std::string here = softkeyOverlaps(w);
        if (!here.empty()) {
            found += "menu " + std::to_string(w.menu()) + ", " + state + ":\n" + here;
        }
        ++states;
    };
    Game3d& game = *w.game();
    const int32_t menu = w.menu();
    look("stopped");
    const std::pair<int32_t, const char*> presses[] = {
        {OVERLAP_PLAY, "playing"},
        {OVERLAP_NEXT, "playing the next song"},
        {OVERLAP_PREVIOUS, "playing the first again"},
        {OVERLAP_PAUSE, "paused"},
        {OVERLAP_STOP, "stopped again"}};
    for (const auto& [button, state] : presses) {
        EXPECT_TRUE(game.isJukeboxButtonVisible(button)) << state;
        const auto [x, y] = overlapButtonCentre(game, button);
        if (!w.tapAt(x, y, Walk::SETTLE_FRAMES) || w.menu() != menu) {
            ADD_FAILURE() << "the press for " << state << " left the jukebox";
            return found;
        }
        look(state);
    }
    return found;
}

TEST(SoftkeyOverlap, NoControlOverlapsASoftkeyOnAnyMenuInAnyState) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    vxtest::MusicFolder folder;
    std::vector<int64_t> songs;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        // Long enough to be still playing when the walk looks.
        ASSERT_TRUE(folder.addSong(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30.0, 440, name));
        songs.push_back(int64_t(platform::MusicLibrary::persistentIdOf(name)));
    }
    ASSERT_TRUE(platform::UserDefaults(folder.defaultsFile()).setIntegers("playlist_items", songs));
    musicFolderIs = folder.music();
    std::string found;
    std::set<int32_t> withSoftkeys, looked;
    int menuStates = 0, rideStates = 0;
    Walk walk;
    EXPECT_EQ(
        walk.run(
            dirs,
            [&](Walk& w) {
                if (!w.passSplash()) {
                    return;
                }
                // Every menu whose screen draws softkeys, pushed from the
                // main menu; the jukebox through its entry there.
                for (int32_t m = 0; m < core::RM::getHeight(OVERLAP_MENUS_TABLE); ++m) {
                    const bool keys = overlapSoftkeyRow(m, OVERLAP_LEFT_SOFTKEY) >= 0 ||
                                      overlapSoftkeyRow(m, OVERLAP_RIGHT_SOFTKEY) >= 0;
                    if (!keys || m == Game3d::MENU_RIDE) {
                        continue;  // the ride's tree draws none
                    }
                    withSoftkeys.insert(m);
                    if (m == Game3d::MENU_JUKEBOX) {
                        continue;  // from a ride's pause menu, below
                    }
                    SCOPED_TRACE("menu " + std::to_string(m));
                    if (m == Game3d::MENU_JUKEBOX_PAUSED) {
                        if (!w.tapClick(actionWord(OVERLAP_ACTION_JUKEBOX), m, "jukebox")) {
                            return;
                        }
                        found += jukeboxOverlaps(w, menuStates);
                    } else {
                        if (!w.onLoopThread([&] { w.game()->pushMenu(m); }) || !w.waitMenu(m)) {
                            return;
                        }
                        const std::string here = softkeyOverlaps(w);
                        found += here.empty() ? "" : "menu " + std::to_string(m) + ":\n" + here;
                    }
                    looked.insert(m);
                    if (!w.onLoopThread([&] { w.game()->changeMenu(Game3d::MENU_MAIN, 0); }) ||
                        !w.waitMenu(Game3d::MENU_MAIN)) {
                        return;
                    }
                }
                // The jukebox from a ride's pause menu.
                if (!w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
                    !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage") ||
                    !w.tapClick(actionWord(25), Game3d::MENU_CHARACTER_SELECTION, "mission") ||
                    !w.tapClick(actionWord(41), 14, "ride it") ||
                    !w.startRideLeaningBack(w.byClick(actionWord(24))) ||
                    !w.tapClick(actionWord(30), Game3d::MENU_PAUSE, "pause") ||
                    !w.tapClick(actionWord(OVERLAP_ACTION_JUKEBOX_PAUSING), Game3d::MENU_JUKEBOX,
                                "jukebox in the ride")) {
                    return;
                }
                SCOPED_TRACE("the jukebox in a ride");
                EXPECT_EQ(w.game()->getState(), Game3d::STATE_PAUSED);
                found += jukeboxOverlaps(w, rideStates);
                looked.insert(Game3d::MENU_JUKEBOX);
            }),
        0);
    musicFolderIs.clear();
    EXPECT_EQ(found, "");
    EXPECT_EQ(menuStates, 6);
    EXPECT_EQ(rideStates, 6);
    EXPECT_EQ(looked, withSoftkeys) << "every menu that draws softkeys";
    EXPECT_EQ(withSoftkeys.count(Game3d::MENU_JUKEBOX), 1u);
}

}  // namespace
