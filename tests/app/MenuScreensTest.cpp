// A picture of every main screen of the menus and of the ride's (a stage,
// selection, briefing, ride, pause, the result of a ride left to finish, the
// first screen of each award it earns, the after-ride menu, the next
// mission's intro), taken by the program itself: a walk by touch (in
// process, with a music folder of generated clips, for a player whose stores
// make mission 0's finish earn a bike and a rider) writes its steps and a
// dump line per screen as a headless script, and `vaultrix --headless
// --script` plays it twice from the same stores. Each screen's laid-out tree
// is checked against its committed golden (tests/app/golden/screens; set
// VX_UPDATE_SCREEN_GOLDENS=1 to rewrite them after a deliberate change) and
// for the softkeys' sides, the pictures are probed (the title band's blue,
// the softkeys' arrows, the pressed row in font 2's yellow), no two screens
// look the same, and the two runs give the same files byte for byte. Every
// text widget reads against the pixels around its glyphs at a contrast
// ratio of at least 4.5:1, whatever the scene behind it; the greyed font
// of a locked row, drawn at half the contrast of the row font on purpose,
// at least 2.5:1. To keep the pictures, name a folder in VX_MENU_SCREENS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "MusicFolder.h"
#include "PngReader.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

constexpr uint32_t SCREENS_HEADER_RGB = 0x2A4470;  // the title band below its sheen
constexpr uint32_t SCREENS_PANEL_RGB = 0x14203A;   // the splash panel
constexpr int32_t SCREENS_MENU_INTRO = 23;
constexpr int32_t SCREENS_ACTION_CONTINUE = 46;
constexpr int32_t SCREENS_ACTION_NEXT = 29;
constexpr int32_t SCREENS_ACTION_MAIN_MENU = 33;
constexpr int32_t SCREENS_ACTION_PAUSE = 30;

// The walk and the probes serve only a build that makes the program.
#ifdef VX_VAULTRIX
// A text widget as drawn: its rectangle on the screen (scene pixels, moved
// by the scrolling of its lists), its font's colour and alpha (the greyed
// font is drawn translucent), and whether the font greys it on purpose.
struct TextSpot {
    int32_t left, top, right, bottom;
    uint32_t rgb;
    uint32_t alpha;
    bool greyed;
    std::string what;
};

struct ScreenShot {
    std::string name;
    int32_t menu;
    std::string layout;
    std::vector<TextSpot> texts;
};

std::string readScreensFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The screens' pixel in scene coordinates: the 480 x 320 scene is shown
// turned into the 320 x 480 picture, scene (x, y) at picture (319 - y, x).
uint32_t screensPixel(const std::vector<int32_t>& argb, int x, int y) {
    return uint32_t(argb[size_t(x) * 320 + size_t(319 - y)]) & 0xFFFFFF;
}

bool screensNear(uint32_t got, uint32_t want, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        if (a - b > tolerance || b - a > tolerance) {
            return false;
        }
    }
    return true;
}

bool isYellow(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 160 && (rgb & 0xFF) < 90;
}

bool isWhite(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 220 && (rgb >> 8 & 0xFF) > 220 && (rgb & 0xFF) > 220;
}

constexpr int32_t SCREENS_FONT_TABLE = 288;
constexpr int32_t SCREENS_FONT_COLOUR = 5;
constexpr int32_t SCREENS_FONT_GREYED = 3;

// Pixels of a dark bar over the showcase's sky in the bike's region, above
// its lowest point (where a shadow on the ground could lie): pixels that
// are their row's sky darkened (each channel the sky's times one factor
// under 0.75), as a blob shadow standing in the air draws them, in a body
// at least three pixels thick. Tyres, seats and boots are near grey, not
// the sky's blue darkened.
int darkBarPixels(const std::vector<int32_t>& argb, std::string& where) {
    constexpr int SKY_TOLERANCE = 12;
    std::vector<uint32_t> sky(320);
    for (int y = 0; y < 320; ++y) {
        std::vector<int> channel[3];
        for (int x = 0; x < 480; ++x) {
            for (int k = 0; k < 3; ++k) {
                channel[k].push_back(int(screensPixel(argb, x, y) >> (8 * k) & 0xFF));
            }
        }
        uint32_t rgb = 0;
        for (int k = 0; k < 3; ++k) {
            std::nth_element(channel[k].begin(), channel[k].begin() + 240, channel[k].end());
            rgb |= uint32_t(channel[k][240]) << (8 * k);
        }
        sky[size_t(y)] = rgb;
    }
    // The bike: what is not sky in the middle of the screen.
    int left = 480, right = -1, top = 320, lowest = -1;
    for (int y = 50; y < 262; ++y) {
        for (int x = 100; x < 380; ++x) {
            if (!screensNear(screensPixel(argb, x, y), sky[size_t(y)], SKY_TOLERANCE)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), lowest = std::max(lowest, y);
            }
        }
    }
    // Marked: the row's sky darkened; counted: a marked pixel whose eight
    // neighbours are marked too (the body of a bar, not the soft edge where
    // a tyre meets the sky).
    auto darkenedSky = [&](int x, int y) {
        const uint32_t got = screensPixel(argb, x, y), ground = sky[size_t(y)];
        double low = 2, high = 0;
        for (int k = 0; k < 3; ++k) {
            const double ratio = double(got >> (8 * k) & 0xFF) /
                                 double(std::max<uint32_t>(ground >> (8 * k) & 0xFF, 1));
            low = std::min(low, ratio), high = std::max(high, ratio);
        }
        return high < 0.75 && high - low < 0.08;
    };
    int dark = 0;
    for (int y = std::max(top, 1); y < lowest - 4; ++y) {
        for (int x = std::max(left, 1); x <= std::min(right, 478); ++x) {
            bool body = true;
            for (int dy = -1; dy <= 1 && body; ++dy) {
                for (int dx = -1; dx <= 1 && body; ++dx) {
                    body = darkenedSky(x + dx, y + dy);
                }
            }
            dark += body ? 1 : 0;
        }
    }
    where = "bike [" + std::to_string(left) + " " + std::to_string(top) + " " +
            std::to_string(right) + " " + std::to_string(lowest) + "]";
    return dark;
}

// A widget's drawn rectangle: its bounds moved by the scrolling of the
// lists it lies in (dx, dy) and cut by their visible areas (clip).
struct SpotPlace {
    int32_t dx, dy;
    int32_t left, top, right, bottom;
};

void collectTextSpots(const WidgetRef& w, SpotPlace at, std::vector<TextSpot>& out) {
    if (!w->isVisible()) {
        return;
    }
    auto b = w->getBounds();
    // A widget with an image (a softkey) shows the image, not its text; the
    // ride's pause button lies under the touch layout's, whose picture
    // covers its text.
    const bool covered =
        w->getImage() >= 0 || (w->getClickAction() & 0x3FF) == SCREENS_ACTION_PAUSE;
    if (w->getText() >= 0 && w->getFont() >= 0 && !covered) {
        const uint32_t argb =
            uint32_t(core::RM::getValue(SCREENS_FONT_TABLE, w->getFont(), SCREENS_FONT_COLOUR));
        out.push_back(
            {std::max(b->left + at.dx, at.left), std::max(b->top + at.dy, at.top),
             std::min(b->right + at.dx, at.right), std::min(b->bottom + at.dy, at.bottom),
             argb & 0xFFFFFF, argb >> 24, w->getFont() == SCREENS_FONT_GREYED,
             "text " + std::to_string(w->getText()) + " font " + std::to_string(w->getFont())});
    }
    auto area = w->getVisibleArea();
    if (w->isScrollable() && area != nullptr) {
        at.left = std::max(at.left, area->left + at.dx);
        at.top = std::max(at.top, area->top + at.dy);
        at.right = std::min(at.right, area->right + at.dx);
        at.bottom = std::min(at.bottom, area->bottom + at.dy);
        at.dx += w->getScrollPositionX();
        at.dy += w->getScrollPositionY() + gui::Widget::getScrollIndicatorUpHeight();
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        collectTextSpots(w->getChild(i), at, out);
    }
}

std::vector<TextSpot> textSpotsOf(Walk& w) {
    std::vector<TextSpot> out;
    auto root = w.game()->getGuiRoot();
    if (root != nullptr) {
        collectTextSpots(root, SpotPlace{0, 0, 0, 0, 480, 320}, out);
    }
    return out;
}

// The places a scrolling list comes to rest: its target y at whole row
// pitches from the top, the last clamped to the list's end. At each, every
// row it shows must be whole (a trick book entry's name, class and hint are
// read together, never a hint beside another entry's name). Answers the rows
// cut by the visible area, one line each, and places that show no row.
std::string rowsCutAtRest(const WidgetRef& list) {
    std::string cut;
    const auto visible = list->getVisibleArea();
    const int32_t up = gui::Widget::getScrollIndicatorUpHeight();
    const int32_t down = gui::Widget::getScrollIndicatorDownHeight();
    const int32_t pitch = list->getMinChildHeight() + list->getSpacingY();
    const int32_t lowest = down + up + visible->getHeight() - list->getBounds()->getHeight();
    for (int32_t k = 0; pitch > 0; ++k) {
        const int32_t y = std::max(lowest, -k * pitch);
        int32_t shown = 0;
        for (int32_t i = 0; i < list->getNumChildren(); ++i) {
            const auto b = list->getChild(i)->getBounds();
            const int32_t top = b->top + y + up, bottom = b->bottom + y + up;
            if (bottom <= visible->top || top >= visible->bottom) {
                continue;
            }
            ++shown;
            if (top < visible->top || bottom > visible->bottom) {
                cut += "at " + std::to_string(y) + " row " + std::to_string(i) + " [" +
                       std::to_string(top) + " " + std::to_string(bottom) + "] cut by [" +
                       std::to_string(visible->top) + " " + std::to_string(visible->bottom) + "]\n";
            }
        }
        if (shown == 0) {
            cut += "at " + std::to_string(y) + " no row shows\n";
        }
        if (y <= lowest) {
            break;
        }
    }
    return cut;
}

// The colour of a text's glyph cores as drawn: its font's colour, or with a
// translucent font that colour over the ground, the median of each channel
// in the text's rectangle (most of a line of text is the ground between its
// strokes).
uint32_t glyphCoreColour(const std::vector<int32_t>& argb, const TextSpot& t) {
    if (t.alpha >= 255) {
        return t.rgb;
    }
    uint32_t core = 0;
    for (int shift : {0, 8, 16}) {
        std::vector<int> channel;
        for (int y = std::max(t.top, 0); y < std::min(t.bottom, 320); ++y) {
            for (int x = std::max(t.left, 0); x < std::min(t.right, 480); ++x) {
                channel.push_back(int(screensPixel(argb, x, y) >> shift & 0xFF));
            }
        }
        if (channel.empty()) {
            return t.rgb;
        }
        std::nth_element(channel.begin(), channel.begin() + long(channel.size() / 2),
                         channel.end());
        const int ground = channel[channel.size() / 2];
        const int font = int(t.rgb >> shift & 0xFF);
        core |= uint32_t((font * int(t.alpha) + ground * (255 - int(t.alpha))) / 255) << shift;
    }
    return core;
}

// WCAG 2.x relative luminance of an sRGB colour.
double relativeLuminance(uint32_t rgb) {
    double sum = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126};  // blue, green, red
    for (int k = 0; k < 3; ++k) {
        const double c = double(rgb >> (8 * k) & 0xFF) / 255.0;
        sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The contrast of a text widget on the picture: its glyph pixels are those
// in its rectangle drawn in its glyphs' core colour; the pixels around them are
// the others within two pixels of a glyph pixel (the strokes' soft edges
// and what the eye reads them against). Answers the ratio of the glyphs' luminance to the median of
// the surrounding pixels', or 0 when no glyph shows.
double textContrast(const std::vector<int32_t>& argb, const TextSpot& t, int& glyphs) {
    constexpr int TOLERANCE = 8;
    const int left = std::max(t.left, 0), right = std::min(t.right, 480);
    const int top = std::max(t.top, 0), bottom = std::min(t.bottom, 320);
    glyphs = 0;
    if (left >= right || top >= bottom) {
        return 0;
    }
    const uint32_t core = glyphCoreColour(argb, t);
    const int w = right - left + 4, h = bottom - top + 4;
    std::vector<char> glyph(size_t(w * h), 0);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (screensNear(screensPixel(argb, x, y), core, TOLERANCE)) {
                glyph[size_t((y - top + 2) * w + x - left + 2)] = 1;
                ++glyphs;
            }
        }
    }
    std::vector<double> around;
    for (int y = std::max(top - 2, 0); y < std::min(bottom + 2, 320); ++y) {
        for (int x = std::max(left - 2, 0); x < std::min(right + 2, 480); ++x) {
            const int gx = x - left + 2, gy = y - top + 2;
            if (glyph[size_t(gy * w + gx)] != 0) {
                continue;
            }
            bool touches = false;
            for (int dy = -2; dy <= 2 && !touches; ++dy) {
                for (int dx = -2; dx <= 2 && !touches; ++dx) {
                    const int nx = gx + dx, ny = gy + dy;
                    touches =
                        nx >= 0 && ny >= 0 && nx < w && ny < h && glyph[size_t(ny * w + nx)] != 0;
                }
            }
            if (touches) {
                around.push_back(relativeLuminance(screensPixel(argb, x, y)));
            }
        }
    }
    if (glyphs == 0 || around.empty()) {
        return 0;
    }
    std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
    const double text = relativeLuminance(core), ground = around[around.size() / 2];
    return (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
}

// The contrast of a text drawn faded, whose glyphs match no colour of its
// own: the brightest of the pixels in its rectangle (its strokes' cores)
// against their median.
double fadedContrast(const std::vector<int32_t>& argb, const TextSpot& t) {
    std::vector<double> lum;
    for (int y = std::max(t.top, 0); y < std::min(t.bottom, 320); ++y) {
        for (int x = std::max(t.left, 0); x < std::min(t.right, 480); ++x) {
            lum.push_back(relativeLuminance(screensPixel(argb, x, y)));
        }
    }
    if (lum.empty()) {
        return 0;
    }
    std::sort(lum.begin(), lum.end());
    const double text = lum.back(), ground = lum[lum.size() / 2];
    return (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
}

// The in-process walk: every main screen, with its layout.
std::vector<ScreenShot> walkTheScreens(const ShellDirs& dirs, const std::filesystem::path& shots,
                                       std::string& script, std::string& pressedRow,
                                       std::vector<int32_t>& awards) {
    std::vector<ScreenShot> taken;
    Walk walk;
    auto take = [&](Walk& w, const std::string& name) {
        w.dump(shots / (name + ".png"));
        taken.push_back({name, w.menu(), w.describe(), textSpotsOf(w)});
        if (w.menu() == 13 || w.menu() == 25) {
            const WidgetRef list = w.game()->getGuiRoot()->findFirst(gui::Widget::FLAG_SCROLLABLE);
            ASSERT_NE(list, nullptr) << name;
            EXPECT_EQ(rowsCutAtRest(list), "") << name;
        }
    };
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!w.waitSplash()) {
                         return;
                     }
                     take(w, "splash");
                     if (!w.tapClick(actionWord(ACTION_ACKNOWLEDGE), Game3d::MENU_MAIN, "splash")) {
                         return;
                     }
                     take(w, "main");
                     const std::pair<int32_t, const char*> screens[] = {
                         {actionWord(ACTION_PUSH, 15), "stages"},
                         {actionWord(ACTION_PUSH, 25), "trick-book"},
                         {actionWord(ACTION_PUSH, 4), "statistics"},
                         {actionWord(ACTION_PUSH, 6), "achievements"},
                         {actionWord(ACTION_PUSH, 5), "about"},
                         {actionWord(ACTION_PUSH, 20), "help"},
                         {actionWord(55), "jukebox"},
                     };
                     for (auto [click, name] : screens) {
                         const WidgetRef entry = w.byClick(click);
                         const int32_t menu = (click & 0x3FF) == 55 ? 29 : click >> 10;
                         if (!w.tap(entry, menu, name)) {
                             return;
                         }
                         take(w, name);
                         if (!w.back(Game3d::MENU_MAIN)) {
                             return;
                         }
                     }
                     // The options with a row held down: it is the selection.
                     if (!w.tapClick(actionWord(ACTION_PUSH, 2), 2, "options")) {
                         return;
                     }
                     take(w, "options");
                     const WidgetRef reset = w.byClick(actionWord(ACTION_PUSH, 7));
                     if (!w.press(reset)) {
                         return;
                     }
                     take(w, "options-pressed");
                     pressedRow = w.describe();
                     w.release();
                     if (!w.waitMenu(7)) {
                         return;
                     }
                     take(w, "reset");
                     w.back(2);
                     if (!w.back(Game3d::MENU_MAIN)) {
                         return;
                     }
                     // The ride's screens: a stage, the selection, briefing,
                     // ride, pause.
                     if (!w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
                         !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage")) {
                         return;
                     }
                     take(w, "stage");
                     if (!w.tapClick(actionWord(25), 8, "mission")) {
                         return;
                     }
                     take(w, "selection");
                     if (!w.tapClick(actionWord(41), 14, "ride it")) {
                         return;
                     }
                     take(w, "briefing");
                     if (!w.startRideLeaningBack(w.byClick(actionWord(24))) ||
                         !w.leanDownTheStartRun()) {
                         return;
                     }
                     take(w, "ride");
                     if (!w.tapClick(actionWord(30), Game3d::MENU_PAUSE, "pause")) {
                         return;
                     }
                     take(w, "pause");
                     // Resumed, the ride runs to its finish untouched; the
                     // result, the first screen of each award it earns, the
                     // after-ride menu, and the next mission's intro.
                     if (!w.tapClick(actionWord(31), Game3d::MENU_RIDE, "resume")) {
                         return;
                     }
                     if (!w.rideToResult()) {
                         return;
                     }
                     take(w, "result");
                     for (int32_t at = Walk::MENU_RESULT, shown = at;
                          at != Game3d::MENU_MISSION_OVER_BASE;) {
                         at = w.tapOn(w.byClick(actionWord(SCREENS_ACTION_CONTINUE)));
                         if (at < 0) {
                             return;
                         }
                         if (at != shown && at != Game3d::MENU_MISSION_OVER_BASE) {
                             take(w, "award-" + std::to_string(at));
                             awards.push_back(at);
                         }
                         shown = at;
                     }
                     take(w, "after-ride");
                     if (!w.tapClick(actionWord(SCREENS_ACTION_NEXT),
                                     Game3d::MENU_CHARACTER_SELECTION, "next") ||
                         !w.tapClick(actionWord(41), SCREENS_MENU_INTRO, "ride the next")) {
                         return;
                     }
                     take(w, "intro");
                 }),
        0);
    script = walk.script();
    return taken;
}

// A player one ride short of a new bike and a new rider: mission 3's medal
// opens mission 4 (whose bike is still locked) and the reward points stand one
// below the first rider's, so that mission 0's finish earns both. Answers a
// copy of the stores, for the program's runs to start from.
std::filesystem::path prepareScreensPlayer(const ShellDirs& dirs) {
    constexpr int32_t MEDAL_SLOT = 1, REWARD_POINTS = 1, FIRST_RIDER_POINTS = 251;
    Walk prep;
    EXPECT_EQ(prep.run(dirs,
                       [](Walk& w) {
                           if (!w.waitSplash()) {
                               return;
                           }
                           auto g = w.game();
                           g->setMissionRecord(3, MEDAL_SLOT, 1);
                           g->setStatistic(REWARD_POINTS, FIRST_RIDER_POINTS - 1);
                           g->saveHighscore();
                           g->saveProgress();
                       }),
              0);
    const std::filesystem::path stores = dirs.documents() / "prepared";
    std::filesystem::create_directories(stores);
    for (const auto& entry : std::filesystem::directory_iterator(dirs.documents())) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), stores / entry.path().filename());
        }
    }
    return stores;
}

#endif  // VX_VAULTRIX

TEST(MenuScreens, EveryMainScreenByTheWalksScriptMatchesItsLayoutAndProbes) {
#ifndef VX_VAULTRIX
    GTEST_SKIP() << "this build makes no program";
#else
    ShellDirs dirs;
    copyGameBundle(dirs);
    vxtest::MusicFolder folder;
    ASSERT_TRUE(folder.addSong("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5, 440, "Tone"));
    musicFolderIs = folder.music();
    const std::filesystem::path inProcess = dirs.documents() / "in-process";
    std::filesystem::create_directories(inProcess);
    const std::filesystem::path stores = prepareScreensPlayer(dirs);
    std::string script, pressedRow;
    std::vector<int32_t> awards;
    const std::vector<ScreenShot> shots =
        walkTheScreens(dirs, inProcess, script, pressedRow, awards);
    musicFolderIs.clear();
    // An achievement, the bike and the rider, in the order they are announced.
    EXPECT_EQ(awards, (std::vector<int32_t>{12, 9, 10}));
    ASSERT_EQ(shots.size(), 23u) << script;

    // The layouts against their goldens.
    for (const ScreenShot& s : shots) {
        expectScreenGolden(s.name, s.menu, s.layout);
    }

    // Every screen keeps the softkeys' sides: back and leave in the right
    // slot (drawn bottom left), whatever leads on in the left one.
    for (const ScreenShot& s : shots) {
        std::istringstream lines(s.layout);
        for (std::string line; std::getline(lines, line);) {
            const size_t type = line.find("type 1");
            const size_t click = line.find(" click ");
            if (type == std::string::npos || click == std::string::npos ||
                (line.compare(type, 8, "type 14 ") != 0 &&
                 line.compare(type, 8, "type 15 ") != 0)) {
                continue;
            }
            const int action = std::atoi(line.c_str() + click + 7);
            const bool leaves = action == ACTION_POP || action == SCREENS_ACTION_MAIN_MENU;
            EXPECT_EQ(leaves, line.compare(type, 8, "type 15 ") == 0) << s.name << ": " << line;
        }
    }

    // The program plays the walk's script twice.
    const char* keep = std::getenv("VX_MENU_SCREENS");
    const std::filesystem::path work =
        keep != nullptr ? std::filesystem::path(keep) : dirs.documents() / "program";
    std::map<std::string, std::vector<std::string> > files;  // name: bytes of run 1, run 2
    for (const char* run : {"one", "two"}) {
        const std::filesystem::path out = work / run;
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out / "documents");
        std::filesystem::copy(stores, out / "documents");
        std::string played = script;
        for (size_t at = played.find(inProcess.string()); at != std::string::npos;
             at = played.find(inProcess.string(), at)) {
            played.replace(at, inProcess.string().size(), out.string());
        }
        std::ofstream(out / "walk.txt") << played;
        const std::string command = std::string(VX_VAULTRIX) + " --headless --script " +
                                    (out / "walk.txt").string() + " --bundle " + VX_BUNDLE_DIR +
                                    " --documents " + (out / "documents").string() + " --music " +
                                    folder.music() + " > " + (out / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readScreensFile(out / "log.txt");
        for (const ScreenShot& s : shots) {
            files[s.name].push_back(readScreensFile(out / (s.name + ".png")));
        }
    }
    for (const ScreenShot& s : shots) {
        const auto& both = files[s.name];
        ASSERT_FALSE(both[0].empty()) << s.name;
        EXPECT_TRUE(both[0] == both[1]) << s.name << " differs between the two runs";
        EXPECT_TRUE(both[0] == readScreensFile(inProcess / (s.name + ".png")))
            << s.name << ": the program's picture is not the walk's";
        for (const ScreenShot& t : shots) {
            if (&t != &s) {
                EXPECT_FALSE(both[0] == files[t.name][0]) << s.name << " looks like " << t.name;
            }
        }
    }

    // Probes of the program's pictures.
    auto picture = [&](const std::string& name) {
        int w = 0, h = 0;
        std::vector<int32_t> argb;
        EXPECT_TRUE(vxtest::readPng((work / "one" / (name + ".png")).string(), w, h, argb));
        EXPECT_EQ(w * h, 320 * 480);
        return argb;
    };
    EXPECT_TRUE(screensNear(screensPixel(picture("splash"), 2, 160), SCREENS_PANEL_RGB, 2));
    EXPECT_TRUE(screensNear(screensPixel(picture("main"), 2, 40), SCREENS_HEADER_RGB, 2));
    // The title band on both sides, below its sheen; the back softkey's
    // arrow white at its middle, bottom left; the on softkey's, bottom right.
    const struct {
        const char* name;
        bool back, on;
    } banded[] = {
        {"stages", true, false},  {"statistics", true, false}, {"achievements", true, false},
        {"about", true, false},   {"help", true, false},       {"jukebox", true, false},
        {"options", true, false}, {"reset", true, false},      {"briefing", true, true},
        {"stage", true, false},   {"result", false, true},     {"award-12", false, true},
        {"award-9", false, true}, {"award-10", false, true},   {"after-ride", false, false},
        {"intro", false, true},
    };
    for (const auto& b : banded) {
        const auto argb = picture(b.name);
        EXPECT_TRUE(screensNear(screensPixel(argb, 2, 26), SCREENS_HEADER_RGB, 2)) << b.name;
        EXPECT_TRUE(screensNear(screensPixel(argb, 477, 26), SCREENS_HEADER_RGB, 2)) << b.name;
        EXPECT_TRUE(!b.back || isWhite(screensPixel(argb, 40, 292))) << b.name;
        EXPECT_TRUE(!b.on || isWhite(screensPixel(argb, 438, 292))) << b.name;
    }
    // The pause menu's title band (it has no softkey: its rows lead on).
    const auto pause = picture("pause");
    EXPECT_TRUE(screensNear(screensPixel(pause, 2, 26), SCREENS_HEADER_RGB, 2));
    EXPECT_TRUE(screensNear(screensPixel(pause, 477, 26), SCREENS_HEADER_RGB, 2));
    // The pressed row's label is in the selected row's font: yellow.
    const auto pressed = picture("options-pressed");
    bool yellow = false;
    for (int y = 36; y < 200 && !yellow; ++y) {
        for (int x = 80; x < 400 && !yellow; ++x) {
            yellow = isYellow(screensPixel(pressed, x, y));
        }
    }
    EXPECT_TRUE(yellow) << pressedRow;
    bool yellowBefore = false;
    const auto options = picture("options");
    for (int y = 36; y < 200 && !yellowBefore; ++y) {
        for (int x = 80; x < 400 && !yellowBefore; ++x) {
            yellowBefore = isYellow(screensPixel(options, x, y));
        }
    }
    EXPECT_FALSE(yellowBefore) << "no row is selected before the press";

    // No dark bar crosses the showcase's bike.
    for (const char* name : {"selection", "trick-book"}) {
        std::string where;
        EXPECT_LT(darkBarPixels(picture(name), where), 20) << name << ": " << where;
    }

    // Every text reads against what lies around its glyphs.
    std::string unreadable;
    for (const ScreenShot& s : shots) {
        const auto argb = picture(s.name);
        for (const TextSpot& t : s.texts) {
            int glyphs = 0;
            const double ratio = textContrast(argb, t, glyphs);
            // A text whose rectangle shows (a line at least 16 x 10) and
            // none of whose glyphs shows in its font's colour is drawn faded,
            // as a centred list fades its rows away from its centre: the
            // message gives its brightest pixels against the others.
            const bool shows = t.right - t.left >= 16 && t.bottom - t.top >= 10;
            if ((shows && glyphs < 4) || (glyphs >= 4 && ratio < (t.greyed ? 2.5 : 4.5))) {
                unreadable += s.name + ": " + t.what + " at [" + std::to_string(t.left) + " " +
                              std::to_string(t.top) + " " + std::to_string(t.right) + " " +
                              std::to_string(t.bottom) + "] reads at " +
                              std::to_string(glyphs >= 4 ? ratio : fadedContrast(argb, t)) +
                              ":1 (" + std::to_string(glyphs) + " glyph pixels)\n";
            }
        }
    }
    EXPECT_TRUE(unreadable.empty()) << unreadable;
#endif
}

}  // namespace
