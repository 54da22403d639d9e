/*
 * Builds the resource bundle of a small two-menu screen and runs the game that shows it over GL.
 * The builder writes JSON and PNG sources into a folder, then has respack pack them from a
 * manifest made in memory. The tables refer to each other by plain numbers (text ids, type rows,
 * tree rows, resource ids), so their order and the constants must change together. In the game,
 * tick loads the main pack and enters menu 0, while draw makes the renderer on its first call.
 * Actions and touches are recorded in two lists under one lock, which the take functions empty.
 */
#include "MenuScreen.h"

#include <GLES/gl.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Manifest.h"
#include "PackBuilder.h"
#include "PngWriter.h"
#include "core/MainThread.h"
#include "core/RM.h"
#include "core/ShellBridge.h"
#include "java/lang/String.h"
#include "kinds/FontKind.h"
#include "render3d/opengles/RendererGLES.h"

namespace vxtest {

namespace {

using nlohmann::json;

// Row k has text id 30 + k, which keeps the rows clear of the fixed texts 20 to 23.
constexpr int32_t SCREEN_FIRST_ROW_TEXT = 30;
// Position of "list" in screenTypes, counted from 0; inserting a type before it changes this
// number.
constexpr int32_t SCREEN_LIST_TYPE = 7;
// The explicit id of the row node in screenTrees, which the items of screenMenus name as their
// node.
constexpr int32_t SCREEN_ITEM_NODE = 20;
// Screen A is six nodes (screen, header, title, ticker, softkeys, list) in rows 0 to 5, so screen
// B starts at 6. A node added to screen A moves this value.
constexpr int32_t SCREEN_B_ROOT = 6;
constexpr int32_t SCREEN_TEXT_TABLE = 287;
constexpr int32_t SCREEN_GL_STATES = 28;
constexpr int32_t SCREEN_MATERIALS = 328;

// Up (pointing up) or down indicator: a 24 x 12 yellow triangle.
std::vector<int32_t> indicatorPixels(bool up) {
    std::vector<int32_t> argb;
    for (int y = 0; y < 12; ++y) {
        // The down image is the up image read from the bottom: its y = 0 takes row 11, the widest.
        const int row = up ? y : 11 - y;
        for (int x = 0; x < 24; ++x) {
            // The span grows by one pixel on each side per row: row 0 covers x 11 to 12, row 11
            // covers x 0 to 23.
            const bool inside = x >= 11 - row && x <= 12 + row;
            // Pixels outside the triangle are 0, so their alpha is 0 too.
            argb.push_back(inside ? int32_t(0xFFFFD020) : 0);
        }
    }
    return argb;
}

// Used twice, for font.json and for rasterising the glyph sheet, so that both come from one
// description. The font file is named by an absolute path and has to exist on the machine.
json screenFont() {
    return {{"ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
            {"pixelSize", 14},
            {"colour", "0xFFFFFFFF"},
            {"characters",
             "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
             "abcdefghijklmnopqrstuvwxyz{|}~"}};
}

// Fixed texts first, then one per list row. The ids count from 0 and the labels from 1: k = 0
// gives id 30 and "Row 1", and with 12 rows the last is id 41, "Row 12".
json screenTexts(int rows) {
    json texts = json::array();
    texts.push_back({{"id", 20}, {"text", "Menu test"}});
    texts.push_back({{"id", 21}, {"text", "Back"}});
    texts.push_back({{"id", 22}, {"text", "Choose"}});
    texts.push_back(
        {{"id", 23},
         {"text", "A ticker that is far too long to fit: it runs to the left and wraps"}});
    for (int k = 0; k < rows; ++k) {
        texts.push_back(
            {{"id", SCREEN_FIRST_ROW_TEXT + k}, {"text", "Row " + std::to_string(k + 1)}});
    }
    return {{"texts", texts}};
}

// Rows 0 to 9 in this order; the game names 4, 5, 6 and 7.
json screenTypes() {
    // The title and the ticker name their text here; the softkeys and the row only declare that
    // they take one, and the menu tables supply it. Add a new type at the end, as header-alt is,
    // or the numbers of the types after it shift.
    return {{"types",
             {{{"name", "screen"}, {"kind", "container"}, {"layout", "maximize"}},
              {{"name", "header"},
               {"kind", "container"},
               {"layout", "vflow"},
               {"anchor", "top left"},
               {"fill", true},
               {"colour", "0xFF3060C0"},
               {"fixed-size", {480, 36}}},
              {{"name", "title"},
               {"kind", "text"},
               {"font", 0},
               {"text", 20},
               {"anchor", "top hcenter"},
               {"alignment", "top left"},
               {"spacing", {0, 10}}},
              {{"name", "ticker"},
               {"kind", "ticker"},
               {"font", 0},
               {"text", 23},
               {"anchor", "top left"},
               {"alignment", "top left"},
               {"spacing", {4, 2}},
               {"fixed-size", {240, 20}}},
              {{"name", "softkeys"},
               {"kind", "container"},
               {"layout", "in-place-minimize"},
               {"anchor", "bottom left"},
               {"fixed-size", {0, 40}}},
              {{"name", "softkey-left"},
               {"kind", "text"},
               {"font", 0},
               {"anchor", "bottom left"},
               {"alignment", "top left"},
               {"spacing", {6, 6}},
               {"takes", {"text"}}},
              {{"name", "softkey-right"},
               {"kind", "text"},
               {"font", 0},
               {"anchor", "bottom right"},
               {"alignment", "top left"},
               {"spacing", {6, 6}},
               {"takes", {"text"}}},
              {{"name", "list"},
               {"kind", "container"},
               {"layout", "vflow"},
               {"anchor", "top hcenter"},
               {"scrolling", "scroll"},
               {"colour", "0xFFFFFFFF"},
               {"spacing", {0, 12}}},
              {{"name", "row"},
               {"kind", "text"},
               {"font", 0},
               {"anchor", "hcenter"},
               {"alignment", "top left"},
               {"selectable", true},
               {"list-item", true},
               {"spacing", {8, 0}},
               {"fixed-size", {300, 0}},
               {"takes", {"text"}}},
              {{"name", "header-alt"},
               {"kind", "container"},
               {"layout", "vflow"},
               {"anchor", "top left"},
               {"fill", true},
               {"colour", "0xFFC03030"},
               {"fixed-size", {480, 36}}}}}};
}

// Screen A (menu 0) has rows 0 to 5, screen B (menu 1, its header red) 6 to
// 10; the list row is pinned.
json screenTrees() {
    json softkeysAndList = {{{"type", "softkeys"}}, {{"type", "list"}}};
    return {{"types", "types"},
            {"trees",
             {{{"id", SCREEN_ITEM_NODE}, {"type", "row"}},
              {{"type", "screen"},
               {"children",
                {{{"type", "header"}, {"children", {{{"type", "title"}}}}},
                 {{"type", "ticker"}},
                 {{"type", "softkeys"}},
                 {{"type", "list"}}}}},
              {{"type", "screen"},
               {"children",
                {{{"type", "header-alt"}, {"children", {{{"type", "title"}}}}},
                 {{"type", "softkeys"}},
                 {{"type", "list"}}}}}}}};
}

// Item k joins the row node, text 30 + k and the action cheatOn k, so item 2 shows "Row 3" and
// runs cheatOn 2. Menu 1 reuses items 0 to 2, so rows must be at least 3.
json screenMenus(int rows) {
    json items = json::array();
    for (int k = 0; k < rows; ++k) {
        items.push_back({{"node", SCREEN_ITEM_NODE},
                         {"text", SCREEN_FIRST_ROW_TEXT + k},
                         {"on-click", "cheatOn " + std::to_string(k)}});
    }
    return {{"types", "types"},
            {"trees", "trees"},
            {"scroll-up", "up"},
            {"scroll-down", "down"},
            {"softkeys",
             {{{"name", "back"}, {"text", 21}, {"action", "none"}},
              {{"name", "choose"}, {"text", 22}, {"action", "selectItem"}}}},
            {"menus",
             {{{"number", 0}, {"root", 0}, {"left", "back"}, {"right", "choose"}, {"items", items}},
              {{"number", 1},
               {"root", SCREEN_B_ROOT},
               {"left", "back"},
               {"items", {items[0], items[1], items[2]}}}}}};
}

// The renderer's GL states and its two 2D materials (images; rectangles and
// lines).
std::vector<int64_t> screenGLStates() {
    // Rows of three cells, matching the width the builder gives this table. The second cell is 1
    // just for the three arrays, which GL switches with glEnableClientState and not with glEnable.
    return {GL_LIGHTING,
            0,
            0,
            GL_DEPTH_TEST,
            0,
            0,
            GL_FOG,
            0,
            0,
            GL_BLEND,
            0,
            0,
            GL_CULL_FACE,
            0,
            0,
            GL_POLYGON_OFFSET_FILL,
            0,
            0,
            GL_VERTEX_ARRAY,
            1,
            0,
            GL_NORMAL_ARRAY,
            1,
            0,
            GL_COLOR_ARRAY,
            1,
            0};
}

std::vector<int64_t> screenMaterials() {
    std::vector<int64_t> cells;
    for (int colours : {0, 1}) {
        // One row of 19 cells per material, the width the builder declares. The two rows differ in
        // two cells, counted from 0: cell 11 is -2 for images and -1 for rectangles and lines, and
        // cell 17 is 0 and then 1.
        std::vector<int64_t> row = {GL_SMOOTH,
                                    0,
                                    0,
                                    0,
                                    GL_ALWAYS,
                                    1,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    0,
                                    0,
                                    0,
                                    colours == 0 ? -2 : -1,
                                    -1,
                                    0,
                                    0,
                                    GL_MODULATE,
                                    GL_MODULATE,
                                    colours,
                                    -1};
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return cells;
}

// Marks a manifest entry for subpack 0. An entry that is given no place goes into the main pack.
// The argument is a copy, so the caller's entry stays as it was.
json bootstrap(json entry) {
    entry["place"] = "subpack";
    entry["subpack"] = 0;
    return entry;
}

// Guards both lists below. They are shared by all games in the process, because the take functions
// are static and have no object to read from.
std::mutex screenActionsLock;
std::vector<std::pair<int32_t, int32_t>> screenActions;
std::vector<std::array<int32_t, 3>> screenTouches;

}  // namespace

// All sources must be on disk before the manifest is parsed and built, since its entries name them
// as files in dir.
std::map<std::string, std::vector<uint8_t>> buildMenuScreenBundle(const std::filesystem::path& dir,
                                                                  int rows) {
    std::filesystem::create_directories(dir);
    auto writeJson = [&](const char* name, const json& j) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(dir / name, std::ios::binary) << j.dump(1);
    };
    writeJson("font.json", screenFont());
    writeJson("texts.json", screenTexts(rows));
    writeJson("types.json", screenTypes());
    writeJson("trees.json", screenTrees());
    writeJson("menus.json", screenMenus(rows));
    writePng((dir / "up.png").string(), 24, 12, indicatorPixels(true));
    writePng((dir / "down.png").string(), 24, 12, indicatorPixels(false));
    // The glyph sheet as a texture: over GL the font's pieces are image regions.
    tools::respack::RasterFont font = tools::respack::FontKind::rasterise(
        screenFont(), tools::respack::SourceContext{dir}, "menu screen font");
    writePng((dir / "glyphs.png").string(), font.imageWidth, font.imageHeight,
             std::vector<int32_t>(font.pixels.begin(), font.pixels.end()));

    json r = json::array();
    // width is the number of cells in a row, so the number of values has to be a multiple of it:
    // 27 states at width 3 make 9 rows, 38 material cells at width 19 make 2.
    auto table = [&](int id, int width, const std::vector<int64_t>& values) {
        return json{{"id", id}, {"type", "int"}, {"width", width}, {"values", values}};
    };
    auto file = [&](int id, const char* name, const char* type, const char* source) {
        return json{{"id", id}, {"name", name}, {"type", type}, {"file", source}};
    };
    r.push_back(bootstrap(table(SCREEN_GL_STATES, 3, screenGLStates())));
    r.push_back(bootstrap(table(SCREEN_MATERIALS, 19, screenMaterials())));
    // A font table of one row, which ties the font data to its glyph sheet by their resource ids.
    // The widget types select it as font 0.
    r.push_back(bootstrap(
        table(288, 6, {MENU_SCREEN_FONT_DATA, MENU_SCREEN_GLYPHS, 0, 0, 0, int64_t(0xFFFFFFFF)})));
    r.push_back(bootstrap(file(MENU_SCREEN_FONT_DATA, "font", "font-data", "font.json")));
    // The glyph sheet and the texts are placed in files of their own, outside both the main pack
    // and the subpack.
    json glyphs = file(MENU_SCREEN_GLYPHS, "glyphs", "texture", "glyphs.png");
    glyphs["format"] = "rgba8888";
    glyphs["place"] = "file";
    r.push_back(glyphs);
    json texts = file(SCREEN_TEXT_TABLE, "texts", "strings", "texts.json");
    texts["place"] = "file";
    r.push_back(texts);
    // In the main pack: an image in its own file measures 0 x 0 until it is
    // loaded, and the indicators' heights are read when the first menu is
    // entered. (The renderer lets a texture's data go once uploaded: one
    // renderer for the run.)
    for (auto [id, name, source] : {std::tuple{MENU_SCREEN_UP, "up", "up.png"},
                                    std::tuple{MENU_SCREEN_DOWN, "down", "down.png"}}) {
        json image = file(id, name, "texture", source);
        image["format"] = "rgba8888";
        r.push_back(image);
    }
    r.push_back(file(MENU_SCREEN_TYPES, "types", "widget-types", "types.json"));
    r.push_back(file(MENU_SCREEN_TREES, "trees", "widget-tree", "trees.json"));
    // This resource and the next three read the same menus.json and differ in id and type, so a
    // change in screenMenus reaches all four.
    r.push_back(file(MENU_SCREEN_MENUS, "menus", "menus", "menus.json"));
    r.push_back(file(MENU_SCREEN_ITEMS, "items", "menu-items", "menus.json"));
    r.push_back(file(MENU_SCREEN_SOFTKEYS, "softkeys", "menu-softkeys", "menus.json"));
    r.push_back(file(MENU_SCREEN_DEFINITIONS, "definitions", "menu-definitions", "menus.json"));
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        json{{"resources", r}}, tools::respack::SourceContext{dir}));
    return {bundle.begin(), bundle.end()};
}

// A file of the same name is overwritten; other files already in dir stay.
void writeMenuScreenBundle(const std::map<std::string, std::vector<uint8_t>>& files,
                           const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : files) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
}

// ---- the game

MenuScreenGame::~MenuScreenGame() = default;

// Java-style construction, a separate call after the defaulted C++ constructor. It returns this so
// that creation can be chained.
MenuScreenGame* MenuScreenGame::VELMinvokeconstructor() {
    Menu::VELMinvokeconstructor();
    return this;
}

// Swapping under the lock empties the shared list in the same step, so no action is lost or handed
// out twice between two calls.
std::vector<std::pair<int32_t, int32_t>> MenuScreenGame::takeActions() {
    std::lock_guard<std::mutex> guard(screenActionsLock);
    std::vector<std::pair<int32_t, int32_t>> out;
    out.swap(screenActions);
    return out;
}

std::vector<std::array<int32_t, 3>> MenuScreenGame::takeTouches() {
    std::lock_guard<std::mutex> guard(screenActionsLock);
    std::vector<std::array<int32_t, 3>> out;
    out.swap(screenTouches);
    return out;
}

bool MenuScreenGame::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    {
        // The inner block releases the lock before the base class handles the touch. The mutex is
        // not recursive, and an action run during that call would lock it again in executeAction.
        std::lock_guard<std::mutex> guard(screenActionsLock);
        screenTouches.push_back({type, x, y});
    }
    return Menu::handleTouchscreenEvent(type, x, y);
}

void MenuScreenGame::initialize() {
    setScreenOrientation(1);
    Menu::initialize();
    // Only the resource id is handed over here; the main pack that holds the definitions is loaded
    // later, by tick.
    setMenuDefinitions(MENU_SCREEN_DEFINITIONS);
}

// Until the pack is loaded, each tick runs one load step and returns before the base class's tick.
// Menu 0 is pushed once, on the first tick that finds everything loaded, and Menu::tick follows in
// that same tick.
void MenuScreenGame::tick() {
    if (!core::RM::isLoaded()) {
        // This goes through executeAction, so takeActions reports the load steps as well as the
        // menu's own actions.
        executeAction(createAction(ACTION_LOAD_STEP, 0));
        return;
    }
    if (!started) {
        started = true;
        pushMenu(0);
    }
    Menu::tick();
}

// The first frame makes the renderer, whose OGLGraphics then stays the
// canvas's target: every later frame draws the menu over GL.
void MenuScreenGame::draw(const GraphicsRef& g) {
    if (renderer == nullptr) {
        renderer = JavaPtr<render3d::opengles::RendererGLES>(core::MainThread::createClass(
            JavaPtr<java::lang::String>(new java::lang::String("render3d.opengles.RendererGLES"))));
        renderer->setViewport(0, 0, getScreenWidth(), getScreenHeight());
        // The canvas g is used only in this first frame; later calls draw to glGraphics whatever
        // canvas they are given.
        glGraphics = renderer->getGraphics(g);
        setTargetGraphics(glGraphics);
        // Reached once, as the renderer is set from now on. This frame returns without drawing the
        // menu.
        core::ShellBridge::callStartupFinished();
        return;
    }
    drawFrame(*renderer, glGraphics);
    // The frame ends here and not in drawFrame, so a test that calls drawFrame itself can read the
    // pixels before it ends the frame.
    renderer->end(0);
}

void MenuScreenGame::drawFrame(render3d::opengles::RendererGLES& target, const GraphicsRef& g) {
    target.begin(g, 0);
    target.clearColorBuffer(MENU_SCREEN_BACKGROUND);
    target.begin2D(g);
    // The call names Menu because a plain draw(g) would enter the override above, which calls
    // drawFrame again without end.
    Menu::draw(g);
    target.end2D();
}

// A zero action word is not recorded but still reaches the base class. A click on the third row is
// recorded as (3, 2).
void MenuScreenGame::executeAction(int32_t action) {
    if (action != 0) {
        std::fprintf(stderr, "menu screen: action %d %d\n", static_cast<int>(getAction(action)),
                     static_cast<int>(getActionParam(action)));
        // The guard ends with this block, before Menu::executeAction, so an action that runs
        // another one does not lock the mutex twice.
        std::lock_guard<std::mutex> guard(screenActionsLock);
        screenActions.emplace_back(getAction(action), getActionParam(action));
    }
    Menu::executeAction(action);
}

MenuScreenGame::WidgetRef MenuScreenGame::getSoftkeyArea(const WidgetRef& screen) {
    return screen == nullptr ? nullptr : screen->findByWidgetType(MENU_SCREEN_TYPE_SOFTKEYS);
}

// The widget argument is ignored: whatever the item, the container is the screen's list, or null
// when there is no screen.
MenuScreenGame::WidgetRef MenuScreenGame::getContainerFor(const WidgetRef& screen,
                                                          const WidgetRef&) {
    return screen == nullptr ? nullptr : screen->findByWidgetType(SCREEN_LIST_TYPE);
}

// Index 0 is the left softkey; every other index gives the right one.
int32_t MenuScreenGame::getSoftkeyWidgetType(int32_t index) {
    return index == 0 ? MENU_SCREEN_TYPE_SOFTKEY_LEFT : MENU_SCREEN_TYPE_SOFTKEY_RIGHT;
}

// Opens a single store, so the options index is 0, its position in the names.
void MenuScreenGame::initRMS() {
    JavaPtr<core::RM::Names> names(new core::RM::Names(1));
    (*names)[0] = JavaPtr<java::lang::String>(new java::lang::String(OPTIONS_STORE));
    core::RM::initRMS(names);
    setOptionsStoreIndex(0);
}

void MenuScreenGame::setInitialOptions(bool defaults) {
    Menu::setInitialOptions(defaults);
    if (defaults) {
        // Set after the base class has filled in its defaults, which would otherwise replace it.
        // The value is the same orientation that initialize sets.
        options[OPTION_ORIENTATION] = 1;
    }
}

void MenuScreenGame::screenSizeChanged(int32_t width, int32_t height) {
    Menu::screenSizeChanged(width, height);
    // Before the first frame there is no renderer to tell; draw then reads the screen size itself
    // when it makes one.
    if (renderer != nullptr) {
        renderer->setViewport(0, 0, width, height);
    }
}

}  // namespace vxtest
