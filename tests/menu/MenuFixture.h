// Shared set-up of the menu tests: a small menu set written as respack
// sources, built into a bundle served from memory and loaded through
// core::RM, and a menu that records the actions it runs, the items it
// creates and the screens it builds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../framework/TextFixture.h"
#include "Manifest.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "core/RM.h"
#include "gui/Widget.h"
#include "menu/Menu.h"

namespace vx::test {

using nlohmann::json;

// Ids of the menu set's tables.
constexpr int32_t MENU_TYPES_ID = 291;
constexpr int32_t MENU_TREES_ID = 292;
constexpr int32_t MENUS_ID = 300;
constexpr int32_t MENU_ITEMS_ID = 301;
constexpr int32_t MENU_SOFTKEYS_ID = 302;
constexpr int32_t MENU_VISUAL_ID = 462;
constexpr int32_t MENU_DEFS_ID = 470;
// Widget type rows of the menu set, in source order.
constexpr int32_t MENU_TYPE_SOFTKEYS = 1;
constexpr int32_t MENU_TYPE_SOFTKEY = 2;

// Owns a temporary directory for one test's source files: the constructor creates it and the
// destructor deletes it with everything in it. Copying is deleted because a second owner would
// remove the directory while the first still used it. The random number in the name keeps tests
// that run at the same time apart.
class MenuSourceDir {
  public:
    MenuSourceDir() {
        path = std::filesystem::temp_directory_path() /
               ("menu-sources-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
    }
    ~MenuSourceDir() { std::filesystem::remove_all(path); }
    MenuSourceDir(const MenuSourceDir&) = delete;
    MenuSourceDir& operator=(const MenuSourceDir&) = delete;
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before a build reads it. An existing file of that name is replaced.
    void write(const std::string& name, const json& j) const {
        std::ofstream(path / name, std::ios::binary) << j.dump(1);
    }
    std::filesystem::path path;
};

// The order of these rows is fixed by the constants above: "softkeys" must stay at row 1 and
// "softkey" at row 2, counted from 0, or RecordingMenu looks for the wrong widget types. Only
// "item" is selectable, which is how itemCreated tells items from labels.
inline json menuSetTypes() {
    json fixed = {{"fixed-size", {100, 20}}};
    return {{"types",
             {{{"name", "screen"}, {"layout", "vflow"}},
              {{"name", "softkeys"}, {"layout", "hflow"}},
              {{"name", "softkey"}, {"fixed-size", {40, 16}}},
              {{"name", "item"},
               {"fixed-size", {100, 20}},
               {"selectable", true},
               {"rememberable", true}},
              {{"name", "label"}, {"fixed-size", {100, 20}}}}}};
}

// Nested children take rows too: the softkey area under the screen is row 1, so the second entry
// of "trees" is row 2. Adding a child here shifts the "node" numbers that menuSetMenus uses.
inline json menuSetTrees() {
    return {{"types", "types"},
            {"trees",
             {{{"type", "screen"}, {"children", {{{"type", "softkeys"}}}}},
              {{"type", "item"}},
              {{"type", "label"}}}}};
}

// Tree rows: 0 screen, 1 its softkey area, 2 an item, 3 a label.
inline json menuSetMenus() {
    // Plain entries without an "on-click", reused by menus 0 and 1; entries that need a click
    // action are written out in place.
    json item = {{"node", 2}};
    json label = {{"node", 3}};
    return {{"types", "types"},
            {"trees", "trees"},
            {"softkeys",
             {{{"name", "back"}, {"text", 1}, {"action", "pop"}},
              {{"name", "ok"}, {"text", 2}, {"action", "selectItem"}}}},
            {"menus",
             {{{"number", 0},
               {"root", 0},
               {"left", "back"},
               {"right", "ok"},
               {"enter", "startTimer 0"},
               {"exit", "startTimer 1"},
               {"items", {{{"node", 2}, {"on-click", "push 1"}}, label, item, item}}},
              {{"number", 1},
               {"root", 0},
               {"right", "ok"},
               {"enter", "cheatOn 1"},
               {"exit", "cheatOff 1"},
               {"flags", {"remember"}},
               {"items", {item, label, item}}},
              {{"number", 2},
               {"root", 0},
               {"left", "back"},
               {"enter", "cheatOn 2"},
               {"exit", "cheatOff 2"},
               {"items", {{{"node", 2}, {"on-click", "pop"}}}}},
              {{"number", 3}, {"root", 0}, {"flags", {"hold-loading"}}}}},
            {"visual-options", {{{"option", 4}, {"var-text", 3}, {"action", "sound"}}}}};
}

// Five of the entries read the same menus.json and differ in their type. The names "types" and
// "trees" must stay as they are, since the sources refer to each other by them.
inline json menuSetManifest() {
    auto entry = [](int id, const char* name, const char* type, const char* file) {
        return json{{"id", id}, {"name", name}, {"type", type}, {"file", file}};
    };
    return {{"resources",
             {entry(MENU_TYPES_ID, "types", "widget-types", "types.json"),
              entry(MENU_TREES_ID, "trees", "widget-tree", "trees.json"),
              entry(MENUS_ID, "menus", "menus", "menus.json"),
              entry(MENU_ITEMS_ID, "items", "menu-items", "menus.json"),
              entry(MENU_SOFTKEYS_ID, "softkeys", "menu-softkeys", "menus.json"),
              entry(MENU_VISUAL_ID, "visual", "menu-visual-options", "menus.json"),
              entry(MENU_DEFS_ID, "definitions", "menu-definitions", "menus.json")}}};
}

// Builds the sources in dir into a bundle and loads it through core::RM.
inline void loadMenuBundle(const MenuSourceDir& dir, const json& manifest) {
    using tools::respack::Manifest;
    using tools::respack::PackBuilder;
    using tools::respack::SourceContext;
    // File names in the manifest are taken relative to dir, so the sources must be written before
    // this line.
    auto bundle = PackBuilder::build(Manifest::parse(manifest, SourceContext{dir.path}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    // load() is called until it reports nothing left to do. The cap of 1000 turns a load that
    // never ends into a failed assertion below instead of a hanging test.
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
    ASSERT_TRUE(core::RM::isLoaded());
}

// Writes the menu set's widget types and trees with these menus into dir and
// loads the bundle the manifest builds of them.
inline void loadMenuSet(const MenuSourceDir& dir, const json& menus, const json& manifest) {
    dir.write("types.json", menuSetTypes());
    dir.write("trees.json", menuSetTrees());
    dir.write("menus.json", menus);
    loadMenuBundle(dir, manifest);
}

// Records what the menu does, as short lines.
class RecordingMenu : public menu::Menu {
  public:
    VX_CLASS(RecordingMenu, Menu, "vaultrix.test.RecordingMenu")

    RecordingMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    // The line is logged before the base class runs the action, so anything logged while it runs,
    // such as a menu being built, comes after it. An action word of 0 leaves no line but is still
    // passed on.
    void executeAction(int32_t action) override {
        if (action != 0) {
            log.push_back("action " + std::to_string(getAction(action)) + " " +
                          std::to_string(getActionParam(action)));
        }
        Menu::executeAction(action);
    }
    WidgetRef getSoftkeyArea(const WidgetRef& screen) override {
        return screen == nullptr ? nullptr : screen->findByWidgetType(MENU_TYPE_SOFTKEYS);
    }
    int32_t getSoftkeyWidgetType(int32_t) override { return MENU_TYPE_SOFTKEY; }
    void itemCreated(const WidgetRef& w) override {
        log.push_back(w->isSelectable() ? "item " + std::to_string(w->getMenuItemID()) : "label");
    }
    void onMenuCreated(const WidgetRef&, int32_t menu) override {
        log.push_back("built " + std::to_string(menu));
    }
    // Only counts the calls; the base class version is not run.
    void initializeCachedResources() override { ++cachedResourcesInitialised; }
    void stop() override {
        ++stops;
        Menu::stop();
    }
    void setOrientation(int32_t o) { setScreenOrientation(o); }
    // Hands over the lines logged so far and leaves the log empty, so the next call returns only
    // what happened in between.
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    int cachedResourcesInitialised = 0;
    int stops = 0;
};

class MenuSetTest : public ::testing::Test {
  protected:
    // The bundle is loaded before the menu exists, because the definitions and visual options are
    // given to the menu as ids of tables in that bundle.
    void SetUp() override {
        vxtest::setUpFramework();
        // The scroll indicators are static state of Widget and outlive a test, so they are cleared
        // both here and in TearDown.
        gui::Widget::resetScrollIndicators();
        loadMenuSet(dir, menuSetMenus(), menuSetManifest());
        menu = jnew<RecordingMenu>();
        menu->VELMinvokeconstructor();
        menu->setMenuDefinitions(MENU_DEFS_ID);
        menu->setVisualOptions(MENU_VISUAL_ID);
        menu->setViewPort(0, 0, 240, 320);
    }
    void TearDown() override { gui::Widget::resetScrollIndicators(); }

    // Declared before the menu so that it is destroyed after it: members go in reverse order.
    MenuSourceDir dir;
    JavaPtr<RecordingMenu> menu;
};

}  // namespace vx::test
