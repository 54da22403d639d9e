// Shared set-up of the mission and award tests: a small bundle loaded
// through core::RM with seven missions of every goal kind chained by medal
// conditions, the statistics (25 rows with their kinds), 14 achievements,
// the medal values, trick, bike and stage names, and menus 0 to 31 whose
// award screens 9 to 12 run the game's award actions as they are built.
// Texts 16 to 499 read "textN". The game records sounds, the banner alpha
// and the calls that would start a ride; the clock of getSecondsPlayed and
// the cheats are the test's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menu/MenuFixture.h"
#include "core/RM.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "gui/Widget.h"
#include "localization/Text.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {

constexpr int32_t MISSIONS_FIXTURE_COLUMNS = 18;
constexpr int32_t MISSIONS_FIXTURE_TEXTS = 500;
constexpr int32_t MISSIONS_ALWAYS = 1;  // condition type 1: true

// Condition 31: mission `m` has a medal.
constexpr int32_t missionsAfterMedalIn(int32_t m) {
    return 31 | (m << 10);
}

// Goal, stage, qualification (column 5 = 0), bike, tricks, thresholds gold,
// silver, bronze, availability and the success text.
inline std::vector<int32_t> missionsFixtureTable() {
    struct Row {
        int32_t goal, stage, show, bike, tricks, gold, silver, bronze, available, success;
    };
    const Row rows[] = {
        {1, 0, 0, -1, 0, 600, 800, 1000, MISSIONS_ALWAYS, -1},
        {2, 1, 1, 1, 0x6, 5000, 3000, 1000, missionsAfterMedalIn(0), 77},
        {3, 2, 1, 3, 0, 3072, 2048, 1024, missionsAfterMedalIn(1), -1},
        {4, 9, 1, -1, 0, 3072, 2048, 1024, missionsAfterMedalIn(2), -1},
        {2, 10, 1, -1, 0, 5000, 3000, 1000, missionsAfterMedalIn(3), -1},
        {2, 3, 0, -1, 0, 5000, 3000, 1000, missionsAfterMedalIn(4), -1},
        {1, 4, 0, -1, 0, 600, 800, 1000, missionsAfterMedalIn(5), -1},
    };
    std::vector<int32_t> cells;
    for (const Row& r : rows) {
        std::vector<int32_t> row(MISSIONS_FIXTURE_COLUMNS, 0);
        row[0] = r.goal;
        row[1] = -1;  // no level
        row[2] = -1;  // no start table
        row[3] = r.stage;
        row[4] = 5;
        row[5] = r.show;
        row[6] = -1;  // no tutorial
        row[7] = r.bike;
        row[8] = -1;
        row[9] = r.tricks;
        row[10] = r.gold;
        row[11] = r.silver;
        row[12] = r.bronze;
        row[14] = r.available;
        row[15] = -1;
        row[17] = r.success;
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return cells;
}

// 25 statistics (label, kind, -, -, value): the jumps keep their maximum,
// the settled score its latest value, the rest add.
inline std::vector<int32_t> missionsStatistics() {
    std::vector<int32_t> cells;
    for (int32_t r = 0; r < 25; ++r) {
        const int32_t kind = (r >= 17 && r <= 19) || r == 21 ? 3 : r == 20 ? 4 : 0;
        cells.insert(cells.end(), {300 + r, kind, 0, 0, 0});
    }
    return cells;
}

// 14 achievements (name, description, second description, -, -, condition,
// earned, picture, description shown): never earned, conditions false.
inline std::vector<int32_t> missionsAchievements() {
    std::vector<int32_t> cells;
    for (int32_t r = 0; r < 14; ++r) {
        cells.insert(cells.end(), {230 + r, 250 + r, 270 + r, 0, 0, 0, 0, 420 + r, r % 2});
    }
    return cells;
}

inline json missionsIntTable(int id, const char* name, int width,
                             const std::vector<int32_t>& cells) {
    return {{"id", id}, {"name", name}, {"type", "int"}, {"width", width}, {"values", cells}};
}

inline json missionsManifest() {
    json manifest = menuSetManifest();
    json& r = manifest["resources"];
    r.push_back(
        missionsIntTable(455, "missions", MISSIONS_FIXTURE_COLUMNS, missionsFixtureTable()));
    r.push_back(missionsIntTable(456, "statistics", 5, missionsStatistics()));
    r.push_back(missionsIntTable(457, "achievements", 9, missionsAchievements()));
    r.push_back(missionsIntTable(289, "medals", 3, {0, 90, 0, 0, 91, 10, 0, 92, 25, 0, 93, 50}));
    std::vector<int32_t> tricks;
    for (int32_t t = 0; t < 20; ++t) {
        tricks.push_back(200 + t);
    }
    r.push_back(missionsIntTable(326, "tricks", 1, tricks));
    r.push_back(missionsIntTable(353, "bikes", 2, {180, -1, 181, -1, 182, -1, 183, -1}));
    r.push_back(missionsIntTable(354, "characters", 1, {-1, -1, -1, -1}));
    std::vector<int32_t> stages;
    for (int32_t s = 0; s < 11; ++s) {
        stages.insert(stages.end(), {0, 330 + s, s % 2 == 1 ? -1 : 350 + s, 440 + s});
    }
    r.push_back(missionsIntTable(454, "stages", 4, stages));
    return manifest;
}

// A bike whose results the test sets.
class ResultBike : public game3d::Bike {
  public:
    VX_CLASS(ResultBike, Bike, "vaultrix.test.ResultBike")
    int32_t getTimeTicks() override { return time; }
    int32_t getScore() override { return score; }
    int32_t getFarthestJump() override { return farthest; }
    int32_t getHighestJump() override { return highest; }
    IntArray getTrickList() override { return tricks; }

    int32_t time = 0;
    int32_t score = 0;
    int32_t farthest = 0;
    int32_t highest = 0;
    IntArray tricks = IntArray(new JArray<int32_t>(20));
};

class MissionGame : public game3d::Game3d {
  public:
    VX_CLASS(MissionGame, Game3d, "vaultrix.test.MissionGame")
    MissionGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    bool isCheatActive(int32_t n) override { return ((cheats >> n) & 1) != 0; }
    int32_t getSecondsPlayed() override { return seconds; }
    void setFontAlpha(int32_t alpha, int32_t font) override {
        alphas.push_back(alpha);
        fonts.push_back(font);
    }
    void playSound(int32_t id) override { sounds.push_back(id); }
    void stopSound() override {}
    void initGame(int32_t mode, int32_t m) override {
        calls.push_back("initGame " + std::to_string(mode) + " " + std::to_string(m));
    }
    bool checkIntroText() override { return false; }
    void setMenuCaller(int32_t menu, int32_t caller) override {
        calls.push_back("caller " + std::to_string(menu) + " " + std::to_string(caller));
        Game3d::setMenuCaller(menu, caller);
    }

    int32_t cheats = 0;
    int32_t seconds = 40;
    std::vector<int32_t> alphas;
    std::vector<int32_t> fonts;
    std::vector<int32_t> sounds;
    std::vector<std::string> calls;
};

class MissionsBase : public ::testing::Test {
  protected:
    void SetUp() override {
        vxtest::setUpFramework();
        gui::Widget::resetScrollIndicators();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        loadMenuSet(dir, missionsMenuSet(), missionsManifest());
        std::vector<std::string> texts;
        for (int32_t i = 16; i < MISSIONS_FIXTURE_TEXTS; ++i) {
            texts.push_back("text" + std::to_string(i));
        }
        testsupport::MemoryBundle::files()["r287.bin"] =
            vxtest::ownByteFile(vxtest::stringTable(vxtest::withTemplates(texts)));
        localization::Text::setLocale(0);
        game = jnew<MissionGame>();
        game->setViewPort(0, 0, 480, 320);
        game->setInitialOptions(true);
        game->missionBests = game3d::Game3d::Ints(new JArray<int32_t>(7 * 7));
        bike = jnew<ResultBike>();
    }
    void TearDown() override {
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        gui::Widget::resetScrollIndicators();
    }

    // Menus 0 to 31 on the menu set's screen; 9 to 12 run the award
    // screens' actions (bike 48, character 47, stage 49, achievement 50).
    static json missionsMenuSet() {
        json menus = menuSetMenus();
        json list = json::array();
        for (int32_t n = 0; n < 32; ++n) {
            json m = {{"number", n}, {"root", 0}};
            const int32_t enter = n == 9 ? 48 : n == 10 ? 47 : n == 11 ? 49 : n == 12 ? 50 : 0;
            if (enter != 0) {
                m["enter"] = enter;
            }
            list.push_back(m);
        }
        menus["menus"] = list;
        return menus;
    }

    // The ride of mission m judged as the finish line or a finishing crash
    // does (forcedMedal -1 or 0) or a menu action (1 to 3).
    void judge(int32_t m, int32_t forcedMedal) {
        game->rideMission = m;
        game->mission = m;
        game->missionGoal = cell(m, 0);
        game->successTextId = cell(m, 17);
        game->missionTricks = cell(m, 9);
        game->evaluateMissionSuccess(forcedMedal, bike);
    }
    static int32_t cell(int32_t m, int32_t column) { return core::RM::getValue(455, m, column); }
    static int32_t statistic(int32_t row) { return core::RM::getValue(456, row, 4); }
    static void setStatistic(int32_t row, int32_t v) { core::RM::setValue(456, row, 4, v); }
    static int32_t earned(int32_t row) { return core::RM::getValue(457, row, 6); }
    static void setAchievement(int32_t row, int32_t condition, int32_t earnedAt) {
        core::RM::setValue(457, row, 5, condition);
        core::RM::setValue(457, row, 6, earnedAt);
    }
    static std::string textOf(int32_t id) { return vxtest::cstr(localization::Text::t(id)); }

    MenuSourceDir dir;
    JavaPtr<MissionGame> game;
    JavaPtr<ResultBike> bike;
};

}  // namespace vx::test
