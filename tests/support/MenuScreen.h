// Test helper: one menu screen over GL, for the menu's drawing tests, the
// headless menu run and the menu benchmark. buildMenuScreenBundle writes the
// sources (images as PNGs, a bitmap font rasterised from DejaVu Sans with its
// glyph sheet as a texture, texts, widget and menu tables) into a folder and
// builds them with respack. Menu 0 at 480 x 320: a filled header with a
// title, a striped scrolling list of MENU_SCREEN_ROWS rows with its scroll
// indicators, a ticker under the header, and two softkeys; menu 1: a red
// header and the first three rows. The bootstrap pack
// holds the font table, the font data and the renderer's two tables, so
// text and GL work before the main pack is loaded.
//
// MenuScreenGame is a small game on menu::Menu: at its first frame it makes
// the renderer and its OGLGraphics; it loads the main pack a step a frame,
// then enters menu 0 and draws it over GL every frame. Each action word it
// runs is kept (takeActions) and logged on standard error, and so is each
// touch it is handed (takeTouches). Loop thread, but
// takeActions and takeTouches, which any thread may call.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "menu/Menu.h"

namespace render3d::opengles {
class RendererGLES;
}  // namespace render3d::opengles

namespace vxtest {

constexpr int32_t MENU_SCREEN_ROWS = 12;
// Resource ids of the screen's bundle.
constexpr int32_t MENU_SCREEN_TYPES = 291;
constexpr int32_t MENU_SCREEN_TREES = 292;
constexpr int32_t MENU_SCREEN_MENUS = 300;
constexpr int32_t MENU_SCREEN_ITEMS = 301;
constexpr int32_t MENU_SCREEN_SOFTKEYS = 302;
constexpr int32_t MENU_SCREEN_DEFINITIONS = 470;
constexpr int32_t MENU_SCREEN_FONT_DATA = 310;
constexpr int32_t MENU_SCREEN_GLYPHS = 311;
constexpr int32_t MENU_SCREEN_UP = 312;
constexpr int32_t MENU_SCREEN_DOWN = 313;
// Widget type rows the game names.
constexpr int32_t MENU_SCREEN_TYPE_SOFTKEYS = 4;
constexpr int32_t MENU_SCREEN_TYPE_SOFTKEY_LEFT = 5;
constexpr int32_t MENU_SCREEN_TYPE_SOFTKEY_RIGHT = 6;
// Colours of the screen (ARGB).
constexpr int32_t MENU_SCREEN_BACKGROUND = int32_t(0xFF102030);
constexpr int32_t MENU_SCREEN_HEADER = int32_t(0xFF3060C0);
constexpr int32_t MENU_SCREEN_HEADER_B = int32_t(0xFFC03030);
// A click on row k (0, 1, ...) runs cheatOn k: action 3 with parameter k.
constexpr int32_t MENU_SCREEN_CLICK_ACTION = 3;

// Bundle files (name -> bytes) of the screen with rows list rows (at most
// 40); sources go into dir.
std::map<std::string, std::vector<uint8_t>> buildMenuScreenBundle(const std::filesystem::path& dir,
                                                                  int rows = MENU_SCREEN_ROWS);
// Writes the bundle files into dir (created when missing).
void writeMenuScreenBundle(const std::map<std::string, std::vector<uint8_t>>& files,
                           const std::filesystem::path& dir);

class MenuScreenGame : public menu::Menu {
  public:
    VX_CLASS(MenuScreenGame, Menu, "vaultrix.test.MenuScreenGame")
    MenuScreenGame() noexcept = default;
    ~MenuScreenGame() override;
    MenuScreenGame* VELMinvokeconstructor();

    // Action words run so far (action, parameter), emptied by the call.
    static std::vector<std::pair<int32_t, int32_t>> takeActions();
    // Touch events handed to the game so far (type, x, y), emptied by the
    // call.
    static std::vector<std::array<int32_t, 3>> takeTouches();
    // The name of the options store (the only store).
    static constexpr const char* OPTIONS_STORE = "MENUSCREEN_opt";

    // The frame's drawing between begin and end2D: the background, then the
    // menu over GL. Tests that read GL back call it on their own renderer.
    void drawFrame(render3d::opengles::RendererGLES& renderer, const GraphicsRef& g);

    void initialize() override;
    void tick() override;
    void draw(const GraphicsRef& g) override;
    void executeAction(int32_t action) override;
    WidgetRef getSoftkeyArea(const WidgetRef& root) override;
    // Items go into the list.
    WidgetRef getContainerFor(const WidgetRef& root, const WidgetRef& widget) override;
    int32_t getSoftkeyWidgetType(int32_t index) override;
    void initRMS() override;
    void setInitialOptions(bool defaults) override;
    void screenSizeChanged(int32_t width, int32_t height) override;
    bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) override;

  private:
    JavaPtr<render3d::opengles::RendererGLES> renderer;
    GraphicsRef glGraphics;
    bool started = false;
};

}  // namespace vxtest
