// The game's menus walked by touch alone, headless, with the game's own
// bundle: the splash confirmed by a tap, every entry of the main menu and
// back, a stage and its missions, each option toggled (its text changes; the
// options store keeps the values for the next launch, whose texts show
// them), the screen turned to orientation 3 with the taps still landing, a
// relaunch that comes up turned and is turned back, and the full game's
// store link. The walk's own script is kept for the screenshots. To look at
// the walk's screens, name a folder in VX_MENU_WALK_SHOTS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "MusicFolder.h"
#include "core/tables/Tables.h"
#include "platform/QuarterTurn.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;
using shelltest::ShellRun;

constexpr int32_t MENU_OPTIONS = 2;
constexpr int32_t MENU_STATISTICS = 4;
constexpr int32_t MENU_ABOUT = 5;
constexpr int32_t MENU_ACHIEVEMENTS = 6;
constexpr int32_t MENU_STAGE_0 = 16;
constexpr int32_t MENU_HELP = 20;
constexpr int32_t ACTION_QUIT = 10;
constexpr int32_t ACTION_STORE_PAGE = 61;
constexpr int32_t ACTION_JUKEBOX = 55;
constexpr int32_t WT_JUKEBOX_ROW = 9;
constexpr int32_t WT_JUKEBOX_BADGE = 8;
constexpr int32_t WT_BIG_LINE = 5;
constexpr int32_t WT_CENTRED_LIST = 22;
constexpr int32_t ACTION_ACHIEVEMENT = 52;
constexpr int32_t ACTION_SHOW_TRICK = 43;
constexpr int32_t TEXT_ACHIEVEMENT = 14;

// The row of a scrolled list drawn nearest the middle of its visible area.
WidgetRef centredRow(const WidgetRef& list) {
    const int32_t middle = list->getVisibleArea()->getCenterY();
    const int32_t shift = list->getScrollPositionY() + gui::Widget::getScrollIndicatorUpHeight();
    WidgetRef best;
    int32_t bestDistance = 0;
    for (int32_t i = 0; i < list->getNumChildren(); ++i) {
        const WidgetRef row = list->getChild(i);
        const int32_t d = std::abs(row->getBounds()->getCenterY() + shift - middle);
        if (best == nullptr || d < bestDistance) {
            best = row;
            bestDistance = d;
        }
    }
    return best;
}

// Option index, its state text (a var text), and its values after a toggle
// from the defaults.
struct OptionCase {
    int32_t option;
    int32_t varText;
    int32_t toggled;
    const char* text;
};
constexpr OptionCase OPTION_CASES[] = {
    {2, 1, 0, "Ghost rider: Off"},
    {3, 2, 0, "Tilt steering: Off"},
    {4, 4, 0, "Sound: Off"},
    {7, 5, 3, "Screen: Turned round"},
};

std::string walkText(int32_t id) {
    return javaText(localization::Text::t(id));
}

std::filesystem::path walkShots(const ShellDirs& dirs) {
    const char* env = std::getenv("VX_MENU_WALK_SHOTS");
    std::filesystem::path dir = env != nullptr ? env : dirs.documents() / "shots";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(MenuWalk, EveryMainMenuEntryAndBackTheOptionsAndTheStoreLinkByTouchAlone) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    const std::filesystem::path shots = walkShots(dirs);
    std::vector<std::string> optionTexts;
    int32_t turned = -1;
    int32_t chosenTrick = -1;
    bool exited = false;
    Walk walk;
    ShellRun run;
    const int status = walk.run(
        dirs,
        [&](Walk& w) {
            if (!w.passSplash()) {
                return;
            }
            w.dump(shots / "main.png");
            // Without a music folder the jukebox entry is hidden and has no badge.
            const WidgetRef jukebox = w.game()->getGuiRoot()->findByWidgetType(WT_JUKEBOX_ROW);
            ASSERT_NE(jukebox, nullptr);
            EXPECT_FALSE(jukebox->isVisible());
            EXPECT_EQ(w.game()->getGuiRoot()->findByWidgetType(WT_JUKEBOX_BADGE), nullptr);
            // Each entry that leads to a screen, and back.
            const std::pair<int32_t, const char*> entries[] = {
                {Game3d::MENU_STAGES, "play"},
                {Game3d::MENU_TRICK_BOOK_TILED, "trick book"},
                {MENU_OPTIONS, "options"},
                {MENU_STATISTICS, "statistics"},
                {MENU_ACHIEVEMENTS, "achievements"},
                {MENU_ABOUT, "about"},
                {MENU_HELP, "help"},
            };
            for (auto [menu, what] : entries) {
                if (!w.tapClick(actionWord(ACTION_PUSH, menu), menu, what)) {
                    return;
                }
                w.dump(shots / (std::to_string(menu) + ".png"));
                if (!w.back(Game3d::MENU_MAIN)) {
                    return;
                }
            }
            // Statistics and achievements: a drag scrolls the list; an
            // achievement tapped shows its text in the big line.
            for (int32_t menu : {MENU_STATISTICS, MENU_ACHIEVEMENTS}) {
                if (!w.tapClick(actionWord(ACTION_PUSH, menu), menu, "list screen")) {
                    return;
                }
                const WidgetRef list = w.game()->getGuiRoot()->findByWidgetType(WT_CENTRED_LIST);
                ASSERT_NE(list, nullptr);
                const int32_t before = list->getScrollPositionY();
                if (!w.drag(list, -60)) {
                    return;
                }
                // Neither list fits the screen (25 statistics, 14
                // achievements): the drag moved it up.
                EXPECT_LT(list->getScrollPositionY(), before) << "menu " << menu << "\n"
                                                              << w.describe();
                if (menu == MENU_ACHIEVEMENTS) {
                    const WidgetRef row = centredRow(list);
                    if (!w.tap(row, MENU_ACHIEVEMENTS, "an achievement")) {
                        return;
                    }
                    const WidgetRef big = w.game()->getGuiRoot()->findByWidgetType(WT_BIG_LINE);
                    ASSERT_NE(big, nullptr);
                    EXPECT_EQ(big->getText(), TEXT_ACHIEVEMENT);
                    EXPECT_FALSE(walkText(TEXT_ACHIEVEMENT).empty());
                    w.dump(shots / "achievement-tapped.png");
                }
                if (!w.back(Game3d::MENU_MAIN)) {
                    return;
                }
            }
            // The trick book: the row dragged to the middle is the demo's trick.
            if (!w.tapClick(actionWord(ACTION_PUSH, Game3d::MENU_TRICK_BOOK_TILED),
                            Game3d::MENU_TRICK_BOOK_TILED, "trick book")) {
                return;
            }
            {
                const WidgetRef list = w.game()->getGuiRoot()->findByWidgetType(WT_CENTRED_LIST);
                ASSERT_NE(list, nullptr);
                ASSERT_GE(list->getNumChildren(), 2) << w.describe();
                const int32_t first = w.game()->trickBookEntry;
                const int32_t pitch =
                    list->getChild(1)->getBounds()->top - list->getChild(0)->getBounds()->top;
                if (!w.drag(list, -pitch)) {
                    return;
                }
                chosenTrick = w.game()->trickBookEntry;
                EXPECT_NE(chosenTrick, first);
                EXPECT_EQ(actionWord(ACTION_SHOW_TRICK, chosenTrick),
                          centredRow(list)->getActivateAction());
                w.dump(shots / "trick-chosen.png");
            }
            if (!w.back(Game3d::MENU_MAIN)) {
                return;
            }
            // A stage and its missions: the stage's row is enabled exactly
            // while the stage is available (condition 17).
            if (!w.tapClick(actionWord(ACTION_PUSH, Game3d::MENU_STAGES), Game3d::MENU_STAGES,
                            "play")) {
                return;
            }
            const WidgetRef stageRow = w.byClick(actionWord(ACTION_PUSH, MENU_STAGE_0));
            ASSERT_NE(stageRow, nullptr);
            EXPECT_EQ(stageRow->isEnabled(), w.game()->isStageAvailable(0));
            if (stageRow->isEnabled()) {
                if (!w.tap(stageRow, MENU_STAGE_0, "stage 0")) {
                    return;
                }
                w.dump(shots / "stage-0.png");
                const WidgetRef mission = w.byClick(actionWord(25, 0));
                ASSERT_NE(mission, nullptr) << "mission 0's row";
                EXPECT_EQ(mission->isEnabled(), w.game()->isMissionAvailable(0));
                if (!w.back(Game3d::MENU_STAGES)) {
                    return;
                }
            } else {
                std::printf("stage 0 is not available yet: its missions are not walked\n");
            }
            if (!w.back(Game3d::MENU_MAIN)) {
                return;
            }
            // Each option toggled: its text changes.
            if (!w.tapClick(actionWord(ACTION_PUSH, MENU_OPTIONS), MENU_OPTIONS, "options")) {
                return;
            }
            // A new player's screen is upright (the stored 0 keeps the start).
            EXPECT_EQ(walkText(5), "Screen: Upright");
            for (const OptionCase& c : OPTION_CASES) {
                const std::string before = walkText(c.varText);
                if (!w.tapClick(actionWord(ACTION_TOGGLE_OPTION, c.option), MENU_OPTIONS,
                                "toggle")) {
                    return;
                }
                EXPECT_NE(walkText(c.varText), before) << "option " << c.option;
                optionTexts.push_back(walkText(c.varText));
            }
            w.dump(shots / "options-toggled.png");
            // Turned to 3 at once; the taps still land.
            turned = w.game()->getLogicalScreenOrientation();
            if (!w.back(Game3d::MENU_MAIN) ||
                !w.tapClick(actionWord(ACTION_PUSH, MENU_ABOUT), MENU_ABOUT, "about, turned") ||
                !w.back(Game3d::MENU_MAIN)) {
                return;
            }
            // The full game's store page, then the exit entry ends the game.
            if (!w.tapClick(actionWord(ACTION_STORE_PAGE), Game3d::MENU_MAIN, "full game")) {
                return;
            }
            const WidgetRef exit = w.byClick(actionWord(ACTION_QUIT));
            ASSERT_NE(exit, nullptr);
            const platform::Point p = w.viewPointOf(exit);
            (void)p;
            w.tap(exit, Game3d::MENU_MAIN, "exit");
            exited = w.ended() || w.frames(Walk::MAX_WAIT_FRAMES) == false;
        },
        &run);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exited) << "the exit entry ends the game";
    EXPECT_EQ(turned, 3);
    EXPECT_GT(chosenTrick, 0) << "a trick chosen in the trick book";
    std::vector<std::string> want;
    for (const OptionCase& c : OPTION_CASES) {
        want.push_back(c.text);
    }
    EXPECT_EQ(optionTexts, want);
    EXPECT_NE(
        std::find(run.servicesCalls.begin(), run.servicesCalls.end(),
                  std::string("openURL ") + nativewrappers::iphone::IPhoneNativeWrapper::STORE_URL),
        run.servicesCalls.end())
        << "the store link";
    // The walk passed every screen it meant to.
    for (int32_t m : {0, 3, 15, 25, 2, 4, 6, 5, 20}) {
        const auto& seen = walk.menusSeen();
        bool shown = std::find(seen.begin(), seen.end(), m) != seen.end() ||
                     (m == 0 && std::find(seen.begin(), seen.end(), 1) != seen.end());
        EXPECT_TRUE(shown) << "menu " << m;
    }

    // The next launch on the same documents: the stored options, their texts
    // and the turned screen; turned back to 1 it is upright again.
    std::vector<std::string> relaunchTexts;
    std::vector<int32_t> relaunchOptions;
    int32_t relaunchTurned = -1, turnedBack = -1;
    Walk again;
    EXPECT_EQ(
        again.run(
            dirs,
            [&](Walk& w) {
                if (!w.passSplash()) {
                    return;
                }
                relaunchTurned = w.game()->getLogicalScreenOrientation();
                if (!w.tapClick(actionWord(ACTION_PUSH, MENU_OPTIONS), MENU_OPTIONS, "options")) {
                    return;
                }
                for (const OptionCase& c : OPTION_CASES) {
                    relaunchTexts.push_back(walkText(c.varText));
                    relaunchOptions.push_back(w.game()->getOption(c.option));
                }
                if (w.tapClick(actionWord(ACTION_TOGGLE_OPTION, 7), MENU_OPTIONS, "turn back")) {
                    turnedBack = w.game()->getLogicalScreenOrientation();
                    EXPECT_EQ(walkText(5), "Screen: Upright");
                    w.back(Game3d::MENU_MAIN);
                }
            }),
        0);
    EXPECT_EQ(relaunchTurned, 3);
    EXPECT_EQ(relaunchTexts, want);
    EXPECT_EQ(relaunchOptions, (std::vector<int32_t>{0, 0, 0, 3}));
    EXPECT_EQ(turnedBack, 1);
}

// What the player sees of a row, through the window: for points across the
// row's middle (game points), the pixel of the window's picture (the frame
// turned by the window) at the window point that shows the view point a
// touch on that game point comes from. In the window a click there is turned
// back to the same view point, so it lands where the picture shows the row.
std::vector<uint32_t> rowAsShown(const Walk& w, const std::vector<uint32_t>& frame,
                                 const WidgetRef& row) {
    using platform::QuarterTurn;
    std::vector<uint32_t> window(size_t(QuarterTurn::WINDOW_WIDTH) * QuarterTurn::WINDOW_HEIGHT);
    QuarterTurn::turnFrame(frame.data(), window.data());
    const auto [cx, cy] = w.gamePointOf(row);
    std::vector<uint32_t> shown;
    for (int32_t dy = -6; dy <= 6; dy += 2) {
        for (int32_t dx = -100; dx <= 100; dx += 2) {
            // The view point under the centre of game pixel (x, y): halfway
            // between the points of its corners (x, y) and (x + 1, y + 1).
            const platform::Point corner = w.toView(cx + dx, cy + dy);
            const platform::Point opposite = w.toView(cx + dx + 1, cy + dy + 1);
            const platform::Point view = {(corner.x + opposite.x) / 2, (corner.y + opposite.y) / 2};
            const platform::Point at = QuarterTurn::toWindow(view);
            const int wx = std::clamp(int(at.x), 0, QuarterTurn::WINDOW_WIDTH - 1);
            const int wy = std::clamp(int(at.y), 0, QuarterTurn::WINDOW_HEIGHT - 1);
            const platform::Point back = QuarterTurn::toView({float(wx) + 0.5f, float(wy) + 0.5f});
            EXPECT_EQ(int(back.x), int(view.x));
            EXPECT_EQ(int(back.y), int(view.y));
            shown.push_back(window[size_t(wy) * QuarterTurn::WINDOW_WIDTH + size_t(wx)]);
        }
    }
    return shown;
}

// What a pixel of a row shows of its label: 2 a glyph's core (every channel
// bright), 1 its dark outline (every channel near black), 0 the row's
// translucent bar, whatever scene shows through it.
int rowInkOf(uint32_t pixel) {
    int low = 255, high = 0;
    for (int shift : {0, 8, 16}) {
        low = std::min(low, int(pixel >> shift & 0xFF));
        high = std::max(high, int(pixel >> shift & 0xFF));
    }
    return low >= 160 ? 2 : high <= 10 ? 1 : 0;
}

// Of two pictures of a row, the share (in percent) of the pixels that show
// the label's ink in either whose ink differs. The label is compared, not the
// bar: in another orientation the row may lie elsewhere on the screen (the
// softkeys dock at another edge), over another part of the scene behind it.
int32_t percentDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int32_t inked = 0, differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int inkA = rowInkOf(a[i]), inkB = rowInkOf(b[i]);
        inked += inkA != 0 || inkB != 0 ? 1 : 0;
        differing += inkA != inkB ? 1 : 0;
    }
    return inked == 0 ? 100 : int32_t(differing * 100 / inked);
}

// Every value of the screen option (a new player's 0, upright 1, turned 3),
// chosen while playing and at a relaunch: the options' rows are drawn where
// a touch on them lands, in the window as headless, and a tap on a row's
// centre picks that row.
TEST(MenuWalk, EveryScreenOrientationDrawsTheRowsWhereTheirTapsLand) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    constexpr int32_t OPTION_SCREEN = 7;
    const int32_t shownRows[] = {2, 3, 4};  // ghost, tilt, sound: texts that stay
    std::vector<std::vector<uint32_t>> upright;
    // Looks at the options screen in the orientation it is in: each row as
    // drawn against the upright picture (the first call takes it), then a
    // tap on the ghost row's centre toggles the ghost option, and another
    // toggles it back.
    auto lookAndTap = [&](Walk& w, int32_t orientation, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(w.game()->getLogicalScreenOrientation(), orientation);
        if (!w.frames(Walk::SETTLE_FRAMES)) {
            return false;
        }
        const std::vector<uint32_t> frame = w.lastFrame();
        for (size_t k = 0; k < std::size(shownRows); ++k) {
            const WidgetRef row = w.byClick(actionWord(ACTION_TOGGLE_OPTION, shownRows[k]));
            EXPECT_NE(row, nullptr);
            if (row == nullptr) {
                return false;
            }
            const std::vector<uint32_t> shown = rowAsShown(w, frame, row);
            if (upright.size() < std::size(shownRows)) {
                upright.push_back(shown);
            } else {
                EXPECT_LT(percentDiffering(shown, upright[k]), 2) << "option " << shownRows[k];
            }
        }
        for (const char* ghost : {"Ghost rider: Off", "Ghost rider: On"}) {
            if (!w.tapClick(actionWord(ACTION_TOGGLE_OPTION, 2), MENU_OPTIONS, "ghost row")) {
                return false;
            }
            EXPECT_EQ(walkText(1), ghost);
        }
        return true;
    };
    Walk walk;
    EXPECT_EQ(walk.run(dirs,
                       [&](Walk& w) {
                           if (!w.passSplash() ||
                               !w.tapClick(actionWord(ACTION_PUSH, MENU_OPTIONS), MENU_OPTIONS,
                                           "options") ||
                               !lookAndTap(w, 1, "a new player: upright") ||
                               !w.tapClick(actionWord(ACTION_TOGGLE_OPTION, OPTION_SCREEN),
                                           MENU_OPTIONS, "turn")) {
                               return;
                           }
                           lookAndTap(w, 3, "turned while playing");
                       }),
              0);
    ASSERT_EQ(upright.size(), std::size(shownRows));
    Walk again;
    EXPECT_EQ(again.run(dirs,
                        [&](Walk& w) {
                            if (!w.passSplash() ||
                                !w.tapClick(actionWord(ACTION_PUSH, MENU_OPTIONS), MENU_OPTIONS,
                                            "options") ||
                                !lookAndTap(w, 3, "turned at the relaunch") ||
                                !w.tapClick(actionWord(ACTION_TOGGLE_OPTION, OPTION_SCREEN),
                                            MENU_OPTIONS, "turn back")) {
                                return;
                            }
                            lookAndTap(w, 1, "upright again while playing");
                        }),
              0);
}

// The jukebox's touch buttons (rows of table 465 and their button numbers).
constexpr int32_t JUKEBOX_PLAY = 0;
constexpr int32_t JUKEBOX_EDIT = 1;
constexpr int32_t JUKEBOX_PREVIOUS = 2;
constexpr int32_t JUKEBOX_PAUSE = 4;
constexpr int32_t JUKEBOX_STOP = 5;
constexpr int32_t JUKEBOX_BUTTON_SIZE = 64;

std::pair<int32_t, int32_t> jukeboxButtonCentre(Game3d& game, int32_t row) {
    int32_t x = 0, y = 0;
    game.placeTouchButton(core::tables::Tables::getInts(Game3d::TOUCH_LAYOUT_JUKEBOX), row, x, y);
    return {x + JUKEBOX_BUTTON_SIZE / 2, y + JUKEBOX_BUTTON_SIZE / 2};
}

// With a music folder of generated clips the main menu's jukebox entry is
// shown with its badge, and a tap on it opens the jukebox: its library
// button opens the playlist editor, where a song is added; back in the
// jukebox, play plays it, pause pauses it, and the softkey leads back.
TEST(MenuWalk, TheJukeboxEntryWithAMusicFolder) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    vxtest::MusicFolder folder;
    // Long enough to be still playing when the walk looks.
    ASSERT_TRUE(folder.addSong("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 20.0, 440, "Tone"));
    musicFolderIs = folder.music();
    const std::filesystem::path shots = walkShots(dirs);
    bool badge = false, opened = false, edited = false, played = false, paused = false,
         back = false;
    Walk walk;
    EXPECT_EQ(walk.run(dirs,
                       [&](Walk& w) {
                           if (!w.passSplash()) {
                               return;
                           }
                           const WidgetRef row =
                               w.game()->getGuiRoot()->findByWidgetType(WT_JUKEBOX_ROW);
                           ASSERT_NE(row, nullptr);
                           EXPECT_TRUE(row->isVisible());
                           badge = row->findByWidgetType(WT_JUKEBOX_BADGE) != nullptr;
                           w.dump(shots / "main-jukebox.png");
                           opened = w.tapClick(actionWord(ACTION_JUKEBOX),
                                               Game3d::MENU_JUKEBOX_PAUSED, "jukebox");
                           if (!opened) {
                               return;
                           }
                           w.dump(shots / "29.png");
                           auto game = w.game();
                           // A new playlist is empty: no play button; the
                           // library's button always shows.
                           EXPECT_FALSE(game->isJukeboxButtonVisible(JUKEBOX_PLAY));
                           EXPECT_TRUE(game->isJukeboxButtonVisible(JUKEBOX_EDIT));
                           EXPECT_FALSE(game->isJukeboxButtonVisible(JUKEBOX_PREVIOUS));
                           // The library's button opens the editor, which
                           // holds the loop: its taps come from the UI thread
                           // (Add, the first song, the picker's Done, Done).
                           const auto [ex, ey] = jukeboxButtonCentre(*game, JUKEBOX_EDIT);
                           const platform::Point edit = w.toView(ex, ey);
                           using platform::TouchPhase;
                           w.touchLater(0, TouchPhase::Began, edit, "down");
                           w.touchLater(40, TouchPhase::Ended, edit, "up");
                           int64_t at = 1200;
                           for (platform::Point p :
                                {platform::Point{279, 22}, {100, 66}, {279, 22}, {41, 22}}) {
                               w.touchLater(at, TouchPhase::Began, p, "down");
                               w.touchLater(at + 40, TouchPhase::Ended, p, "up");
                               at += 300;
                           }
                           if (!w.frames(Walk::SETTLE_FRAMES) ||
                               w.menu() != Game3d::MENU_JUKEBOX_PAUSED) {
                               return;
                           }
                           edited = game->isJukeboxButtonVisible(JUKEBOX_PLAY);
                           // Play: the song plays; pause shows instead.
                           const auto [px, py] = jukeboxButtonCentre(*game, JUKEBOX_PLAY);
                           // (The player starts on the UI thread.)
                           if (!w.tapAt(px, py, Walk::SETTLE_FRAMES)) {
                               return;
                           }
                           played = !game->isJukeboxButtonVisible(JUKEBOX_PLAY) &&
                                    game->isJukeboxButtonVisible(JUKEBOX_PAUSE);
                           w.dump(shots / "29-playing.png");
                           // Pause: stop shows.
                           const auto [qx, qy] = jukeboxButtonCentre(*game, JUKEBOX_PAUSE);
                           if (!w.tapAt(qx, qy, Walk::SETTLE_FRAMES)) {
                               return;
                           }
                           paused = game->isJukeboxButtonVisible(JUKEBOX_STOP) &&
                                    !game->isJukeboxButtonVisible(JUKEBOX_PAUSE);
                           back = w.back(Game3d::MENU_MAIN);
                       }),
              0);
    musicFolderIs.clear();
    EXPECT_TRUE(badge);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(edited) << "the song added in the editor makes the play button show";
    EXPECT_TRUE(played);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(back);
}

}  // namespace
