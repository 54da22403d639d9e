// The menu's own actions and conditions: one table of words and what each
// does, words no layer answers doing nothing, and action 8 loading a pack of
// N resources a hundred a frame (armed by its first call, held by flag 4 and
// by a running transition, and ending the game over a damaged pack).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../framework/TextFixture.h"
#include "Manifest.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "TableStore.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/ShellBridge.h"
#include "gui/Widget.h"
#include "menu/Menu.h"

namespace {

using core::ActionHandler;
using menu::Menu;
using Lines = std::vector<std::string>;

// Records the operations the actions reach instead of running them.
class EffectMenu : public Menu {
  public:
    VX_CLASS(EffectMenu, Menu, "vaultrix.test.EffectMenu")
    EffectMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    void timerStart(int32_t timer, int32_t ms) override {
        note("timer " + std::to_string(timer) + " " + std::to_string(ms));
    }
    void stop() override { note("stop"); }
    void setSoundEnabled(bool on) override { note(on ? "sound on" : "sound off"); }
    void setScreenOrientation(int32_t o) override { note("orientation " + std::to_string(o)); }
    void itemSelected(const WidgetRef&) override { note("item selected"); }
    void changeMenu(int32_t m, int32_t d) override {
        if (realStack) {
            Menu::changeMenu(m, d);
            return;
        }
        note("change " + std::to_string(m) + " " + std::to_string(d));
    }
    void pushMenu(int32_t m) override { note("push " + std::to_string(m)); }
    void popMenu() override { note("pop"); }
    void refreshDialog() override { note("refresh"); }
    void toggleOption(int32_t i) override { note("toggle " + std::to_string(i)); }
    void saveStore(int32_t store, const Ints& data) override {
        note("save " + std::to_string(store) + " " + std::to_string(data->length));
    }
    void initializeCachedResources() override { note("cached resources"); }
    void note(const std::string& line) { effects.push_back(line); }
    std::vector<std::string> effects;
    bool realStack = false;  // changeMenu runs instead of being recorded
};

int32_t word(int32_t type, int32_t param = 0) {
    return ActionHandler::createAction(type, param);
}

class MenuActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vxtest::setUpFramework();
        gui::Widget::resetScrollIndicators();
        menu = jnew<EffectMenu>();
        menu->VELMinvokeconstructor();
    }
    JavaPtr<EffectMenu> menu;
};

TEST_F(MenuActionsTest, EachActionOfTheMenuDoesItsOneThing) {
    menu->setOptionsStoreIndex(3);
    struct Case {
        int32_t word;
        Lines effects;
    };
    const Case cases[] = {
        {word(0), {}},
        {-1, {}},  // type 1023
        {word(500, 7), {}},
        {word(11), {}},
        {word(15), {}},
        {word(1, 0), {"timer 0 1500"}},
        {word(1, 1), {"timer 1 6000"}},
        {word(9), {"item selected"}},
        {word(10), {"stop"}},
        {word(12, 1), {"sound on"}},
        {word(12, 0), {"sound off"}},
        {word(13), {"orientation 0"}},
        {word(16, 5), {"change 5 0"}},
        {word(17, 6), {"push 6"}},
        {word(18), {"pop"}},
        {word(21), {}},  // no options yet: nothing to save
        {word(22), {"refresh"}},
        {word(23, 3), {"toggle 3"}},
    };
    for (const Case& c : cases) {
        menu->effects.clear();
        menu->executeAction(c.word);
        EXPECT_EQ(menu->effects, c.effects) << "word " << c.word;
    }

    // With options: 13 applies option 7, 14 stores option 4, 21 saves all eight.
    menu->setInitialOptions(true);
    menu->setOption(Menu::OPTION_ORIENTATION, 3);
    const Case withOptions[] = {
        {word(13), {"orientation 3"}},
        {word(14, 1), {"sound on"}},
        {word(21), {"save 3 8"}},
    };
    for (const Case& c : withOptions) {
        menu->effects.clear();
        menu->executeAction(c.word);
        EXPECT_EQ(menu->effects, c.effects) << "word " << c.word;
    }
    EXPECT_EQ(menu->getOption(Menu::OPTION_SOUND), 1);

    // The canvas's numbers pass through: 3 and 4 switch a cheat.
    menu->executeAction(word(3, 5));
    EXPECT_TRUE(menu->isCheatActive(5));
    menu->executeAction(word(4, 5));
    EXPECT_FALSE(menu->isCheatActive(5));
}

TEST_F(MenuActionsTest, ConditionsOfTheMenuAndTheLayersBelow) {
    EXPECT_TRUE(menu->evaluateCondition(1));
    EXPECT_FALSE(menu->evaluateCondition(0));
    EXPECT_FALSE(menu->evaluateCondition(-1));
    EXPECT_FALSE(menu->evaluateCondition(700));
    EXPECT_TRUE(menu->evaluateCondition(5)) << "no language chosen";
    menu->setLanguage(0);
    EXPECT_FALSE(menu->evaluateCondition(5));
    EXPECT_FALSE(menu->evaluateCondition(4)) << "nothing loaded";
    menu->executeAction(word(3, 2));
    EXPECT_TRUE(menu->evaluateCondition(ActionHandler::createCondition(3, 2)));
}

// A pack of PACK_SIZE one-cell tables, and menu tables in memory: menu 0
// plain, menu 1 holding the loading back (flag 4).
constexpr int PACK_SIZE = 250;

std::map<std::string, std::vector<uint8_t>> buildPack() {
    nlohmann::json resources = nlohmann::json::array();
    for (int id = 0; id < PACK_SIZE; ++id) {
        resources.push_back({{"id", id},
                             {"name", "cell" + std::to_string(id)},
                             {"type", "int"},
                             {"width", 1},
                             {"values", {id}}});
    }
    auto bundle = tools::respack::PackBuilder::build(
        tools::respack::Manifest::parse({{"resources", resources}}, {}));
    return {bundle.begin(), bundle.end()};
}

int loadedCount() {
    int n = 0;
    for (int id = 0; id < PACK_SIZE; ++id) {
        n += core::RM::isLoaded(id) ? 1 : 0;
    }
    return n;
}

std::vector<std::string> packFailures;

class LoadingStepTest : public MenuActionsTest {
  protected:
    void SetUp() override {
        MenuActionsTest::SetUp();
        int32_t menus = store.addInts(7, {0, -1, -1, 0, 0, -1, 0,  //
                                          0, -1, -1, 0, 0, -1, Menu::FLAG_HOLD_LOADING});
        int32_t items = store.addInts(9, {});
        int32_t softkeys = store.addInts(4, {});
        std::vector<int32_t> type(gui::Widget::TYPE_COLUMNS, 0);
        type[gui::Widget::COL_TYPE] = gui::Widget::TYPE_CONTAINER;
        type[gui::Widget::COL_ENABLED_CONDITION] = 1;
        type[gui::Widget::COL_VISIBLE_CONDITION] = 1;
        int32_t types = store.addInts(gui::Widget::TYPE_COLUMNS, type);
        int32_t trees = store.addInts(5, {0, -1, -1, -1, 0});
        int32_t defs = store.addInts(8, {menus, items, softkeys, types, trees, -1, -1, -1});
        menu->setMenuDefinitions(defs);
        menu->realStack = true;
        menu->setViewPort(0, 0, 240, 320);
        pack = buildPack();
        testsupport::MemoryBundle::install(pack);
        packFailures.clear();
        core::ShellBridge::packFailed = [](const char* reason) { packFailures.push_back(reason); };
    }
    void TearDown() override { core::ShellBridge::packFailed = nullptr; }

    // One frame of the loading screen.
    void frame() { menu->executeAction(word(Menu::ACTION_LOAD_STEP)); }

    vx::test::TableStore store;
    std::map<std::string, std::vector<uint8_t>> pack;
};

TEST_F(LoadingStepTest, TheFirstCallArmsThenAHundredLoadsAFrameUntilThePackIsIn) {
    menu->changeMenu(0, 0);
    frame();
    EXPECT_EQ(loadedCount(), 0) << "the first frame only arms";
    EXPECT_TRUE(menu->isLoadPending());
    frame();
    // The first load opens the pack, each later one reads a resource.
    EXPECT_EQ(loadedCount(), Menu::LOADS_PER_FRAME - 1);
    int frames = 2;
    while (menu->effects.empty() && frames < 10) {
        EXPECT_FALSE(menu->evaluateCondition(Menu::CONDITION_PACK_LOADED)) << "frame " << frames;
        frame();
        ++frames;
    }
    EXPECT_EQ(menu->effects, (Lines{"cached resources"}));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(loadedCount(), PACK_SIZE);
    EXPECT_TRUE(menu->evaluateCondition(Menu::CONDITION_PACK_LOADED));
    EXPECT_TRUE(packFailures.empty());
}

TEST_F(LoadingStepTest, FlagFourAndARunningTransitionHoldTheLoading) {
    menu->changeMenu(1, 0);  // flag 4
    frame();
    frame();
    frame();
    EXPECT_EQ(loadedCount(), 0);
    menu->changeMenu(0, 1);  // a transition runs until it is drawn out
    frame();
    EXPECT_EQ(loadedCount(), 0);
    EXPECT_TRUE(menu->isLoadPending());
    menu->changeMenu(0, 0);
    frame();
    EXPECT_EQ(loadedCount(), Menu::LOADS_PER_FRAME - 1);
}

TEST_F(LoadingStepTest, AChangeToNoScreenLeavesNoTransitionToHoldTheLoading) {
    // Before the pack is in, the splash menu is not a row of the menus table
    // yet: nothing would ever draw a transition out.
    menu->changeMenu(99, 1);
    frame();
    frame();
    EXPECT_EQ(loadedCount(), Menu::LOADS_PER_FRAME - 1);
}

TEST_F(LoadingStepTest, ATransitionOfNoKindIsOverWhenDrawnAndHoldsNothing) {
    // Below the menus the game draws its transitions as kind 0: nothing to
    // show, so the first drawing ends it and the loading goes on.
    menu->changeMenu(0, 1);
    frame();
    frame();
    EXPECT_EQ(loadedCount(), 0);
    menu->drawTransition(nullptr, 0);
    frame();
    EXPECT_EQ(loadedCount(), Menu::LOADS_PER_FRAME - 1);
}

TEST_F(LoadingStepTest, ADamagedPackEndsTheGameWithoutTheCachedResources) {
    std::vector<uint8_t>& main = pack.at("res.bin");
    main.resize(main.size() / 2);
    testsupport::MemoryBundle::install(pack);
    menu->changeMenu(0, 0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("loading stopped"), std::string::npos) << err;
    EXPECT_EQ(menu->effects, (Lines{"stop"}));
    ASSERT_EQ(packFailures.size(), 1u);
    EXPECT_FALSE(packFailures[0].empty());
    EXPECT_FALSE(menu->evaluateCondition(Menu::CONDITION_PACK_LOADED));
}

TEST_F(LoadingStepTest, ResourceActionsReachTheResourceManager) {
    menu->changeMenu(0, 0);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_TRUE(core::RM::isLoaded(7));
    menu->executeAction(word(Menu::ACTION_UNLOAD_RESOURCE, 7));
    EXPECT_FALSE(core::RM::isLoaded(7));
    menu->executeAction(word(Menu::ACTION_LOAD_RESOURCE, 5000));
    menu->executeAction(word(Menu::ACTION_UNLOAD_RESOURCE, -3));
}

}  // namespace
