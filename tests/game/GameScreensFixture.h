// Shared set-up of the game's menu screen, jukebox and action tests: a small
// bundle (widget types at the game's numbers, tree node 30, one menu, and
// small stage, mission, statistics, achievement and medal tables) loaded
// through core::RM with a text table, and a game whose menu stack, state
// changes, sounds and the operations of later work only record their calls.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../menu/MenuFixture.h"
#include "core/RM.h"
#include "core/ShellBridge.h"
#include "game3d/Game3d.h"
#include "gui/Widget.h"
#include "localization/Text.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

// Widget type rows at the game's numbers 0 to 51, then an image (52) and a
// text (53) for the insides of rows.
constexpr int32_t SCREENS_TYPE_IMAGE = 52;
constexpr int32_t SCREENS_TYPE_TEXT = 53;
constexpr int32_t SCREENS_TEXT_COUNT = 500;

inline json screensTypes() {
    json types = json::array();
    for (int32_t r = 0; r < SCREENS_TYPE_IMAGE; ++r) {
        types.push_back({{"name", "w" + std::to_string(r)}, {"row", r}, {"kind", "container"}});
    }
    types.push_back({{"name", "img"}, {"row", SCREENS_TYPE_IMAGE}, {"kind", "image"}});
    types.push_back({{"name", "txt"}, {"row", SCREENS_TYPE_TEXT}, {"kind", "text"}});
    types[24]["selectable"] = true;
    types[30]["selectable"] = true;
    return {{"types", types}};
}

// Node 0 a screen, node 30 a label and value row (type 30, selectable),
// nodes 31 to 33 tiles (widget type 39) whose widget ids are their rows.
inline json screensTrees() {
    json row = {{"id", 30}, {"type", "w30"}};
    row["children"] = {{{"type", "txt"}}, {{"type", "txt"}}};
    json trees = {{{"type", "w0"}}, row};
    for (int32_t node : {31, 32, 33}) {
        trees.push_back({{"id", node}, {"type", "w39"}});
    }
    // Row 31 is also the trick row's number: it has three children.
    trees[2]["children"] = {{{"type", "txt"}}, {{"type", "txt"}}, {{"type", "txt"}}};
    return {{"types", "types"}, {"trees", trees}};
}

inline json screensMenus() {
    return {{"types", "types"}, {"trees", "trees"}, {"menus", {{{"number", 0}, {"root", 0}}}}};
}

inline json intTable(int id, const char* name, int width, const std::vector<int32_t>& cells) {
    return {{"id", id}, {"name", name}, {"type", "int"}, {"width", width}, {"values", cells}};
}

// Missions 0 to 6 (18 columns): kind in 0, flag in 5, tutorial in 6 (-1:
// none), trick mask in 9, intro text 60 + m in 17. Mission 0 is a tutorial.
inline std::vector<int32_t> screensMissions() {
    struct M {
        int32_t kind, flag, tutorial, tricks;
    };
    const M rows[] = {{1, 0, 0, 0},  {1, 0, -1, 0}, {1, 0, -1, 6}, {1, 1, -1, 0},
                      {2, 0, -1, 0}, {2, 0, -1, 8}, {3, 0, -1, 0}};
    std::vector<int32_t> cells;
    for (const M& m : rows) {
        std::vector<int32_t> row(18, 0);
        row[0] = m.kind;
        row[5] = m.flag;
        row[6] = m.tutorial;
        row[9] = m.tricks;
        row[16] = 60 + static_cast<int32_t>(cells.size() / 18);  // intro text
        row[17] = 80 + static_cast<int32_t>(cells.size() / 18);  // success text
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return cells;
}

// Statistics (label, -, format, value text, value, flags): the value texts
// are 400 + row.
inline std::vector<int32_t> screensStatistics() {
    return {
        300, 0, 7, 400, 65000, 0,  // time
        301, 0, 8, 401, 75,    1,  // hidden
        302, 0, 8, 402, 75,    0,  // percentage
        303, 0, 6, 403, 1000,  0,  // distance
        304, 0, 0, 404, 12345, 0,  // decimal
    };
}

// Achievements (label, -, -, value text, shows progress, progress word,
// achieved): the value texts are 420 + row.
inline std::vector<int32_t> screensAchievements() {
    const int32_t reached = 16 | (2 << 10) | (100 << 21);  // statistic 2 of 100
    const int32_t otherType = 27 | (5 << 10);
    return {
        310, 0, 0, 420, 1, reached,   1,  // achieved
        311, 0, 0, 421, 0, reached,   0,  // no progress shown
        312, 0, 0, 422, 1, reached,   0,  // 75 of 100
        313, 0, 0, 423, 1, otherType, 0,  // unchanged
    };
}

inline json screensManifest() {
    json manifest = menuSetManifest();
    json& r = manifest["resources"];
    r.push_back(intTable(454, "stages", 2, {0, 250, 0, 251, 0, 252}));
    r.push_back(intTable(455, "missions", 18, screensMissions()));
    r.push_back(intTable(456, "statistics", 6, screensStatistics()));
    r.push_back(intTable(457, "achievements", 7, screensAchievements()));
    r.push_back(intTable(288, "wide", 600, std::vector<int32_t>(600, 0)));
    r.push_back(intTable(289, "medals", 3, {0, 90, 0, 0, 91, 0, 0, 92, 0, 0, 93, 0}));
    return manifest;
}

// What the shell's playlist answers, and what the game asked of it.
struct ScreensShell {
    bool available = false;
    bool playing = false;
    bool paused = false;
    bool hasPrev = false;
    bool hasNext = false;
    int items = 0;
    std::vector<std::string> calls;
};

inline ScreensShell& screensShell() {
    static ScreensShell shell;
    return shell;
}

inline void installScreensShell() {
    using core::ShellBridge;
    screensShell() = ScreensShell{};
    ShellBridge::isPlaylistFunctionalityAvailable = [] { return screensShell().available; };
    ShellBridge::playlistIsPlaying = [] { return screensShell().playing; };
    ShellBridge::playlistIsPaused = [] { return screensShell().paused; };
    ShellBridge::playlistHasPrev = [] { return screensShell().hasPrev; };
    ShellBridge::playlistHasNext = [] { return screensShell().hasNext; };
    ShellBridge::playlistItemCount = [] { return screensShell().items; };
    ShellBridge::openAppStore = [] { screensShell().calls.push_back("openAppStore"); };
    ShellBridge::playlistOpen = [] { screensShell().calls.push_back("playlistOpen"); };
    ShellBridge::playlistStart = [] {
        screensShell().calls.push_back("playlistStart");
        screensShell().playing = true;
    };
    ShellBridge::playlistStop = [] {
        screensShell().calls.push_back("playlistStop");
        screensShell().playing = false;
    };
    ShellBridge::playlistPause = [] { screensShell().calls.push_back("playlistPause"); };
    ShellBridge::playlistPrev = [] { screensShell().calls.push_back("playlistPrev"); };
    ShellBridge::playlistNext = [] { screensShell().calls.push_back("playlistNext"); };
}

inline void releaseScreensShell() {
    using core::ShellBridge;
    ShellBridge::isPlaylistFunctionalityAvailable = nullptr;
    ShellBridge::playlistIsPlaying = nullptr;
    ShellBridge::playlistIsPaused = nullptr;
    ShellBridge::playlistHasPrev = nullptr;
    ShellBridge::playlistHasNext = nullptr;
    ShellBridge::playlistItemCount = nullptr;
    ShellBridge::openAppStore = nullptr;
    ShellBridge::playlistOpen = nullptr;
    ShellBridge::playlistStart = nullptr;
    ShellBridge::playlistStop = nullptr;
    ShellBridge::playlistPause = nullptr;
    ShellBridge::playlistPrev = nullptr;
    ShellBridge::playlistNext = nullptr;
}

// The game with its menu stack, states, sounds and the operations of later
// work replaced by records; the menus it is on are set by the test.
class ScreensGame : public game3d::Game3d {
  public:
    VX_CLASS(ScreensGame, Game3d, "vaultrix.test.ScreensGame")
    ScreensGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    void note(const std::string& s) { log.push_back(s); }
    void note(const std::string& s, int32_t a) { note(s + " " + std::to_string(a)); }
    void note(const std::string& s, int32_t a, int32_t b) {
        note(s + " " + std::to_string(a) + " " + std::to_string(b));
    }

    void pushMenu(int32_t m) override { note("pushMenu", m); }
    void popMenu() override { note("popMenu"); }
    void changeMenu(int32_t m, int32_t d) override { note("changeMenu", m, d); }
    int32_t getCurrentMenu() override { return current; }
    int32_t getPreviousMenu() override { return previous; }
    int32_t getMenuCaller(int32_t) override { return caller; }
    void changeState(int32_t s) override { note("changeState", s); }
    void refreshDialog() override { note("refresh"); }
    void stopSound() override { note("stopSound"); }
    void forceStopSound() override { note("forceStopSound"); }
    void playSound(int32_t id) override { note("playSound", id); }
    void toggleOption(int32_t o) override {
        note("toggleOption", o);
        Game3d::toggleOption(o);
    }
    bool isCheatActive(int32_t n) override { return n == cheat; }

    void prepareMissionStart(int32_t m) override {
        note("prepareMissionStart", m);
        selectedMission = m;
    }
    void initGame(int32_t mode, int32_t m) override { note("initGame", mode, m); }
    bool isCharacterOrBikeSelectable() override { return selectable; }
    bool checkIntroText() override {
        note("checkIntroText");
        return hasIntroText;
    }
    void updateStats(int32_t row, int32_t v) override { note("updateStats", row, v); }
    void updateMissionInfo(int32_t slot, int32_t d) override { note("updateMissionInfo", slot, d); }
    void startNextMission() override { note("startNextMission"); }
    void startIntro() override { note("startIntro"); }
    void enterCharacterSelection() override { note("enterCharacterSelection"); }
    void enterTrickBook() override { note("enterTrickBook"); }
    void updateTrickbookInfo(int32_t t) override { note("updateTrickbookInfo", t); }
    void loadProgress() override { note("loadProgress"); }
    void loadHighscore() override { note("loadHighscore"); }
    void checkAward() override { note("checkAward"); }
    void enterSkinAwarded() override { note("enterSkinAwarded"); }
    void enterBikeAwarded() override { note("enterBikeAwarded"); }
    void enterLocationAwarded() override { note("enterLocationAwarded"); }
    void enterAchievementAwarded() override { note("enterAchievementAwarded"); }
    void achievementClicked(int32_t a) override { note("achievementClicked", a); }
    void onJukeboxButtonPressed(int32_t b) override {
        note("jukebox", b);
        Game3d::onJukeboxButtonPressed(b);
    }
    void setGameFinished(int32_t r) override { note("setGameFinished", r); }
    void createTrickBookMenu(int32_t m, const WidgetRef&, int32_t table, int32_t filter) override {
        note("trickBook " + std::to_string(m) + " " + std::to_string(table), filter);
    }
    void createLocationAwardMenu(const WidgetRef&) override { note("locationAwards"); }

    Bytes getReplay(int32_t m) override { return m == rideMission ? ride : nullptr; }
    Bytes getGhost(int32_t m) override { return m == rideMission ? ride : nullptr; }
    Bytes getDemo(int32_t m) override { return m == rideMission ? ride : nullptr; }
    bool isStageAvailable(int32_t s) override { return s == 2; }
    bool isMissionAvailable(int32_t m) override { return m == 3; }
    bool hasStageQualification(int32_t s) override { return s == 1; }
    bool hasAllRegularMedals(int32_t medal) override { return medal <= 2; }
    int32_t getStageMedal(int32_t s) override { return stageMedals.count(s) ? stageMedals[s] : 0; }
    int32_t getMissionMedal(int32_t m) override { return m == 2 ? 3 : m == 4 ? 1 : 0; }
    int32_t getNextMission(int32_t m, int32_t stage) override {
        return m == 1 && stage == 0 ? 2 : -1;
    }

    // A load step pending, or none (condition 4 then holds: the bundle is in).
    void armLoader() { loadPending = 1; }
    void finishLoader() { loadPending = 0; }
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    int32_t current = 3;
    int32_t previous = 3;
    int32_t caller = 3;
    int32_t cheat = -1;
    bool selectable = false;
    bool hasIntroText = false;
    int32_t rideMission = -1;
    Bytes ride = Bytes(new JArray<signed char>(1));
    std::map<int32_t, int32_t> stageMedals;
};

class GameScreensBase : public ::testing::Test {
  protected:
    void SetUp() override {
        vxtest::setUpFramework();
        gui::Widget::resetScrollIndicators();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        dir.write("types.json", screensTypes());
        dir.write("trees.json", screensTrees());
        dir.write("menus.json", screensMenus());
        loadMenuBundle(dir, screensManifest());
        std::vector<std::string> texts;
        for (int32_t i = 16; i < SCREENS_TEXT_COUNT; ++i) {
            texts.push_back("text" + std::to_string(i));
        }
        testsupport::MemoryBundle::files()["r287.bin"] =
            vxtest::ownByteFile(vxtest::stringTable(vxtest::withTemplates(texts)));
        localization::Text::setLocale(0);
        freshGame();
    }
    // A new game and shell, as a table row starts.
    void freshGame() {
        installScreensShell();
        game = jnew<ScreensGame>();
        game->setViewPort(0, 0, 480, 320);
        game->setInitialOptions(true);
    }
    void TearDown() override {
        releaseScreensShell();
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        gui::Widget::resetScrollIndicators();
    }

    // A widget of the game's widget type t (a row of the test's type table).
    static game3d::Game3d::WidgetRef widgetOfType(int32_t t) {
        auto w = jnew<gui::Widget>();
        w->VELMinvokeconstructor();
        w->initFromType(MENU_TYPES_ID, t);
        return w;
    }
    static game3d::Game3d::WidgetRef withChildren(
        const game3d::Game3d::WidgetRef& w, const std::vector<game3d::Game3d::WidgetRef>& kids) {
        for (const auto& k : kids) {
            w->addChild(k);
        }
        return w;
    }
    // The subtree of tree node `node`.
    static game3d::Game3d::WidgetRef widgetOfNode(int32_t node) {
        auto w = jnew<gui::Widget>();
        w->VELMinvokeconstructor();
        w->initWidget(MENU_TYPES_ID, MENU_TREES_ID, node);
        return w;
    }
    static std::string textOf(int32_t id) { return vxtest::cstr(localization::Text::t(id)); }

    MenuSourceDir dir;
    JavaPtr<ScreensGame> game;
};

}  // namespace vx::test
