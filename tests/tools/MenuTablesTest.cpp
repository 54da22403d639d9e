// respack's menu tables: one menu source compiled into the menus, items,
// softkeys, visual options and definition tables the menu layer reads (back
// through core::RM), words written by name, and each validation rule
// refusing a bad source with a message that names the file and the place.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../menu/MenuFixture.h"
#include "core/ActionHandler.h"
#include "kinds/MenuWords.h"
#include "kinds/MenusKind.h"

namespace {

using core::ActionHandler;
using nlohmann::json;
using tools::respack::BuildError;
using tools::respack::Manifest;
using tools::respack::PackBuilder;
using tools::respack::SourceContext;
using namespace vx::test;

TEST(MenuTables, ASourceCompilesToTheTablesTheMenuReads) {
    MenuSourceDir dir;
    loadMenuSet(dir, menuSetMenus(), menuSetManifest());
    using core::RM;
    const int32_t definitions[] = {
        MENUS_ID, MENU_ITEMS_ID, MENU_SOFTKEYS_ID, MENU_TYPES_ID, MENU_TREES_ID, -1, -1, -1};
    // The list has eight entries; the three after the five table ids must read -1, which stands
    // for a table that is not given.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(RM::getValue(MENU_DEFS_ID, i), definitions[i]) << "entry " << i;
    }
    // The sizes are asserted, not just expected: the checks below read fixed rows and columns,
    // which would mean nothing in a table of another shape.
    ASSERT_EQ(RM::getWidth(MENUS_ID), 7);
    ASSERT_EQ(RM::getHeight(MENUS_ID), 4);
    const int32_t menu0[] = {
        0, 0, 1, ActionHandler::createAction(1, 0), ActionHandler::createAction(1, 1), -1, 0};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(RM::getValue(MENUS_ID, 0, c), menu0[c]) << "column " << c;
    }
    EXPECT_EQ(RM::getValue(MENUS_ID, 1, 1), -1) << "no left softkey";
    // Column 6 holds the menu's flags as a number: 1 for remember here, 4 for hold-loading in menu
    // 3, and 0 for menu 0 above.
    EXPECT_EQ(RM::getValue(MENUS_ID, 1, 6), 1) << "remember";
    EXPECT_EQ(RM::getValue(MENUS_ID, 3, 6), 4) << "hold-loading";

    // Items in source order, each naming its menu.
    ASSERT_EQ(RM::getWidth(MENU_ITEMS_ID), 9);
    ASSERT_EQ(RM::getHeight(MENU_ITEMS_ID), 8);
    // Column 5 is the click action. Action 17 is push, so the first item opens menu 1; the last
    // item's cell is the bare code 18, as pop takes no parameter.
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 0, 5), ActionHandler::createAction(17, 1));
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 1, 0), 3) << "the label's node";
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 1, 6), 1) << "always enabled";
    // Column 8 is the number of the menu that owns the item: row 4 belongs to menu 1 and row 7,
    // the last, to menu 2.
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 4, 8), 1);
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 7, 8), 2);
    EXPECT_EQ(RM::getValue(MENU_ITEMS_ID, 7, 5), 18) << "pop";

    const int32_t ok[] = {1, -1, 2, 9};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(RM::getValue(MENU_SOFTKEYS_ID, 1, c), ok[c]) << "column " << c;
    }
    const int32_t sound[] = {4, 3, 0, -1, -1, 0, 1, 12};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(RM::getValue(MENU_VISUAL_ID, 0, c), sound[c]) << "column " << c;
    }
}

TEST(MenuTables, WordsAreCompiledFromNamesAndParameters) {
    using tools::respack::MenuWords;
    // A word keeps its code in the low ten bits and its parameter above them: push 15 is 17 + 15 *
    // 1024 = 15377.
    EXPECT_EQ(MenuWords::action("push 15", "w", "f").word, 17 | 15 << 10);
    // The expected value multiplies because shifting a negative number left is undefined before
    // C++20. -2 * 1024 is -2048, its low ten bits are clear, and setting 6 in them gives -2042.
    EXPECT_EQ(MenuWords::action("pressKeys -2", "w", "f").word, 6 | -2 * 1024);
    EXPECT_EQ(MenuWords::action("none", "w", "f").word, 0);
    EXPECT_EQ(MenuWords::action(-1, "w", "f").word, -1);
    EXPECT_EQ(MenuWords::condition("packLoaded", "w", "f").word, 4);
    // A number is taken as a finished word. This one is above the int32 range, so it is written as
    // a 64-bit literal and must keep its 32 bits, which read as -2147482623.
    EXPECT_EQ(MenuWords::condition(0x80000401LL, "w", "f").word, static_cast<int32_t>(0x80000401u));
    // push takes exactly one integer: none, two, or a letter is refused. A JSON boolean is refused
    // as well, and not read as the number 1.
    EXPECT_THROW(MenuWords::action("push", "w", "f"), BuildError);
    EXPECT_THROW(MenuWords::action("push 1 2", "w", "f"), BuildError);
    EXPECT_THROW(MenuWords::action("push x", "w", "f"), BuildError);
    EXPECT_THROW(MenuWords::action(true, "w", "f"), BuildError);
}

// Runs one build of the menu set after damage has changed it, and returns the refusal's text, or
// "accepted" if the build went through. The set is made afresh on each call, so one case cannot
// affect the next.
std::string menuRefusal(const std::function<void(json& menus, json& manifest)>& damage) {
    MenuSourceDir dir;
    json menus = menuSetMenus();
    json manifest = menuSetManifest();
    // This must come before the writes: the build reads the menus from disk, so a later change to
    // them would go unnoticed. The manifest is handed over in memory.
    damage(menus, manifest);
    dir.write("types.json", menuSetTypes());
    dir.write("trees.json", menuSetTrees());
    dir.write("menus.json", menus);
    // Only a BuildError counts as a refusal; an exception of another type leaves the function and
    // fails the test.
    try {
        PackBuilder::build(Manifest::parse(manifest, SourceContext{dir.path}));
    } catch (const BuildError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(MenuTables, EachRuleRefusesABadSource) {
    // Each case makes one fault in a good menu set; message is a part of the refusal's text that
    // singles out the rule and, in most cases, the place.
    struct Case {
        const char* name;
        std::function<void(json&, json&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"more than 128 menus",
         [](json& m, json&) {
             // The set already has menus 0 to 3, so these fill the numbers up to 127 and then add
             // 128, the first one out of range. Root 0 is a valid node, which leaves the number as
             // the only fault.
             for (int n = 4; n <= 128; ++n) {
                 m["menus"].push_back({{"number", n}, {"root", 0}});
             }
         },
         "menu 128: menu numbers are 0 to 127"},
        {"a number twice", [](json& m, json&) { m["menus"][1]["number"] = 0; },
         "menu 0: the number is used twice"},
        {"a softkey name twice", [](json& m, json&) { m["softkeys"][1]["name"] = "back"; },
         "softkey \"back\": the name is used twice"},
        {"an unknown softkey", [](json& m, json&) { m["menus"][0]["left"] = "help"; },
         "menu 0: \"left\": no softkey is named \"help\""},
        {"a root outside the tree", [](json& m, json&) { m["menus"][2]["root"] = 40; },
         "menu 2: \"root\": node 40 is not a row"},
        {"an item node outside the tree",
         [](json& m, json&) { m["menus"][1]["items"][2]["node"] = -1; },
         "menu 1: item 2: \"node\": node -1 is not a row"},
        {"a push to no menu",
         [](json& m, json&) { m["menus"][0]["items"][0]["on-click"] = "push 9"; },
         "menu 0: item 0: \"on-click\": \"push\": menu 9 does not exist"},
        {"a change to no menu", [](json& m, json&) { m["softkeys"][0]["action"] = "change 4"; },
         "menu 4 does not exist"},
        {"timer 2", [](json& m, json&) { m["menus"][0]["enter"] = "startTimer 2"; },
         "timers are 0 or 1"},
        {"condition on timer 3",
         [](json& m, json&) { m["menus"][1]["items"][0]["visible-if"] = "timerElapsed 3"; },
         "timers are 0 or 1"},
        {"option 8",
         [](json& m, json&) { m["menus"][1]["items"][0]["on-click"] = "toggleOption 8"; },
         "options are 0 to 7"},
        {"loading a missing resource",
         [](json& m, json&) { m["menus"][1]["items"][0]["on-click"] = "load 400"; },
         "resource 400 does not exist"},
        {"unloading a missing resource",
         [](json& m, json&) { m["menus"][1]["items"][0]["on-click"] = "unload 5"; },
         "resource 5 does not exist"},
        {"an enter action that pushes", [](json& m, json&) { m["menus"][1]["enter"] = "push 0"; },
         "menu 1: \"enter\": \"push\" changes menus"},
        {"an exit action that pops", [](json& m, json&) { m["menus"][2]["exit"] = "pop"; },
         "\"exit\": \"pop\" changes menus"},
        {"an exit action that changes, as a number",
         [](json& m, json&) { m["menus"][2]["exit"] = 16 | 1 << 10; }, "changes menus"},
        {"an unknown action name", [](json& m, json&) { m["menus"][0]["enter"] = "jump 1"; },
         "\"jump\" is not one of"},
        {"a trick book without an enter action",
         [](json& m, json&) { m["menus"][1]["custom"] = 326; },
         "menu 1: a trick book (\"custom\": 326) enters with \"trickBook\" (42)"},
        {"a trick book entered by another action",
         [](json& m, json&) {
             // Both fields are set, so the menu does have an enter action and is refused for its
             // kind; the case before leaves the enter action as it was.
             m["menus"][2]["custom"] = 326;
             m["menus"][2]["enter"] = "startIntro";
         },
         "enters with \"trickBook\""},
        {"an unknown flag", [](json& m, json&) { m["menus"][0]["flags"] = {"sticky"}; },
         "is not one of remember"},
        {"an unknown field", [](json& m, json&) { m["menus"][0]["colour"] = 3; },
         "unknown field \"colour\""},
        {"variable text 16", [](json& m, json&) { m["visual-options"][0]["var-text"] = 16; },
         "\"var-text\" is -1 or a variable text 0 to 15"},
        {"option 9 shown", [](json& m, json&) { m["visual-options"][0]["option"] = 9; },
         "\"option\" is 0 to 7"},
        {"a definition list without its menus table",
         [](json&, json& manifest) { manifest["resources"].erase(2); }, "must all exist"},
        {"two tables at one id",
         [](json&, json& manifest) { manifest["resources"][3]["id"] = MENUS_ID; }, "300"},
    };
    // The same custom value with the right enter action must build, which shows that the refusals
    // above come from the enter action and not from 326 itself.
    EXPECT_EQ(menuRefusal([](json& m, json&) {
                  m["menus"][1]["custom"] = 326;
                  m["menus"][1]["enter"] = "trickBook";
              }),
              "accepted");
    for (const Case& c : cases) {
        std::string message = menuRefusal(c.damage);
        // A bad source that builds fails here too, because "accepted" contains none of the
        // expected texts.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // Two resources with one id are a fault of the manifest, not of the menu source, so that
        // message need not name menus.json.
        if (std::string(c.name) != "two tables at one id") {
            EXPECT_NE(message.find("menus.json"), std::string::npos) << c.name << ": " << message;
        }
    }
}

// The game's tables the words refer to: 3 stages, 2 achievements, 4
// statistics.
void addGameWordTables(json& manifest) {
    // The cells are all zero because only the number of rows counts here: it sets the highest
    // parameter allowed, so three stages allow 0 to 2.
    auto table = [](int id, const char* name, int rows) {
        return json{{"id", id},
                    {"name", name},
                    {"type", "int"},
                    {"width", 2},
                    {"values", std::vector<int>(static_cast<size_t>(rows) * 2, 0)}};
    };
    manifest["resources"].push_back(table(454, "stages", 3));
    manifest["resources"].push_back(table(457, "achievements", 2));
    manifest["resources"].push_back(table(456, "statistics", 4));
}

// Parameters are tested at both sides of their limits. Missions, tricks and jukebox buttons have
// fixed ranges, stages, achievements and statistics are limited by the rows of their tables, and
// cameFrom by the menus in the source.
TEST(MenuTables, GameActionAndConditionParametersMustNameRowsOfTheGamesTables) {
    struct Case {
        const char* field;
        json word;
        const char* message;  // null: accepted
    };
    // Words given as numbers are taken apart and checked like named ones: 25 | 7 << 10 is 7193,
    // that is action 25 with parameter 7, and is refused with the same text as "startMission 7".
    const Case cases[] = {
        {"on-click", "startMission 6", nullptr},
        {"on-click", "startMission 7", "missions are 0 to 6"},
        {"on-click", 25 | 7 << 10, "missions are 0 to 6"},
        {"visible-if", "missionAvailable -1", "missions are 0 to 6"},
        {"enabled-if", "missionMedalled 9", "missions are 0 to 6"},
        {"on-click", "stageIntro 2", nullptr},
        {"on-click", "stageIntro 3", "stage 3 is not a row of the stage table (0 to 2)"},
        {"visible-if", "stageAvailable 5", "stage 5 is not a row"},
        {"visible-if", 22 | 3 << 10, "stage 3 is not a row"},
        {"on-activate", "showTrick 19", nullptr},
        {"on-activate", "showTrick 20", "tricks are 0 to 19"},
        {"on-click", "achievement 1", nullptr},
        {"on-click", "achievement 2", "achievement 2 is not a row"},
        {"on-click", "jukeboxButton 5", nullptr},
        {"on-click", "jukeboxButton 6", "jukebox buttons are 0 to 5"},
        {"visible-if", "jukeboxButtonShown 6", "jukebox buttons are 0 to 5"},
        {"visible-if", "statisticReached 3 2047", nullptr},
        {"visible-if", "statisticReached 4 1", "statistic 4 is not a row"},
        {"visible-if", 16 | 2000 << 10, "statistic 2000 is not a row"},
        {"visible-if", "cameFrom 2", nullptr},
        {"visible-if", "cameFrom 9", "menu 9 does not exist"},
    };
    for (const Case& c : cases) {
        // Every word goes into the first item of menu 1, under the field its case names, so a
        // refusal has one known place to report.
        std::string message = menuRefusal([&](json& m, json& manifest) {
            addGameWordTables(manifest);
            m["menus"][1]["items"][0][c.field] = c.word;
        });
        // The null test has to come first, since find must not be given a null pointer.
        if (c.message == nullptr) {
            EXPECT_EQ(message, "accepted") << c.word;
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.word << ": " << message;
            EXPECT_NE(message.find("menu 1: item 0"), std::string::npos) << message;
        }
    }
    // Without the game's tables a word that needs one names the missing table.
    std::string missing = menuRefusal(
        [](json& m, json&) { m["menus"][1]["items"][0]["on-click"] = "achievement 0"; });
    // Row 0 would be valid in the two-row table used above, so only the absence of the table can
    // cause this refusal.
    EXPECT_NE(missing.find("no achievement table (resource 457)"), std::string::npos) << missing;
}

}  // namespace
