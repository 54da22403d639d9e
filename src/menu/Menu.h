// menu::Menu: the data-driven menu layer of the game object (its chain is
// MainThread -> ActionHandler -> GCanvas -> Menu -> the game). Every screen is
// a row of the menus table; changing to a menu runs the old menu's exit
// action and the new one's enter action, then builds the screen's gui::Widget
// tree from the widget tree, items and softkeys tables. The menu stack is kept
// as one caller per menu number (signed bytes, -1 none): push records the
// caller, pop goes back to it. The tables are named by the menu definition
// list (setMenuDefinitions) and read through core::tables::Tables.
//
// Actions 1 to 23 and conditions 4 and 5 are this layer's (executeAction,
// evaluateCondition); others go to core::GCanvas. Action 8 loads the
// resource pack a step per frame.
//
// Bad data: menu numbers outside the menus table are ignored by the setters
// and answer -1 from the getters, a pop without a caller stays put, and a
// menu change nested more than MAX_NESTED_CHANGES deep inside enter and exit
// actions is dropped; each is logged on standard error.
//
// Threads: everything runs on the game loop thread; before the loop starts,
// the starting thread may enter the first menu. With assertions on, the
// stack operations check this.
#pragma once

#include <atomic>
#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/GCanvas.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "gui/Widget.h"
#include "menu/MenuFeatures.h"

namespace java::lang {
class String;
}  // namespace java::lang

namespace menu {

class Menu : public core::GCanvas, public virtual MenuFeatures {
  public:
    using WidgetRef = JavaPtr<gui::Widget>;
    using GraphicsRef = JavaPtr<core::graphics::IQZGraphics>;
    using StringRef = JavaPtr<java::lang::String>;
    using Bytes = JavaPtr<JArray<signed char>>;

    // The sub-pack loaded at start-up, before the main pack: the font table,
    // the fonts and what the first screens (the splash) draw.
    static constexpr int FIRST_SCREENS_PACK = 0;
    // Entries of the menu definition list.
    static constexpr int32_t DEF_MENUS = 0;
    static constexpr int32_t DEF_ITEMS = 1;
    static constexpr int32_t DEF_SOFTKEYS = 2;
    static constexpr int32_t DEF_WIDGET_TYPES = 3;
    static constexpr int32_t DEF_WIDGET_TREES = 4;
    static constexpr int32_t DEF_SCROLL_UP = 6;
    static constexpr int32_t DEF_SCROLL_DOWN = 7;

    // Columns of the menus table.
    static constexpr int32_t MENU_ROOT = 0;
    static constexpr int32_t MENU_LEFT_SOFTKEY = 1;
    static constexpr int32_t MENU_RIGHT_SOFTKEY = 2;
    static constexpr int32_t MENU_ENTER_ACTION = 3;
    static constexpr int32_t MENU_EXIT_ACTION = 4;
    static constexpr int32_t MENU_CUSTOM = 5;
    static constexpr int32_t MENU_FLAGS = 6;
    // Menu flags.
    static constexpr int32_t FLAG_REMEMBER_SELECTION = 1;
    static constexpr int32_t FLAG_SELECTION_FOLLOWS_SCROLL = 2;
    static constexpr int32_t FLAG_HOLD_LOADING = 4;

    // Columns of the items table.
    static constexpr int32_t ITEM_NODE = 0;
    static constexpr int32_t ITEM_IMAGE = 1;
    static constexpr int32_t ITEM_TEXT = 2;
    static constexpr int32_t ITEM_ACTIVATE = 3;
    static constexpr int32_t ITEM_DEACTIVATE = 4;
    static constexpr int32_t ITEM_CLICK = 5;
    static constexpr int32_t ITEM_ENABLED_IF = 6;
    static constexpr int32_t ITEM_VISIBLE_IF = 7;
    static constexpr int32_t ITEM_MENU = 8;

    // Columns of the softkeys table.
    static constexpr int32_t SOFTKEY_IMAGE = 1;
    static constexpr int32_t SOFTKEY_TEXT = 2;
    static constexpr int32_t SOFTKEY_ACTION = 3;

    // Actions of this layer.
    static constexpr int32_t ACTION_START_TIMER = 1;
    static constexpr int32_t ACTION_LOAD_STEP = 8;
    static constexpr int32_t ACTION_SELECT_ITEM = 9;
    static constexpr int32_t ACTION_QUIT = 10;
    static constexpr int32_t ACTION_NOTHING = 11;
    static constexpr int32_t ACTION_SOUND = 12;
    static constexpr int32_t ACTION_APPLY_ORIENTATION = 13;
    static constexpr int32_t ACTION_SOUND_OPTION = 14;
    static constexpr int32_t ACTION_NOTHING_TOO = 15;
    static constexpr int32_t ACTION_CHANGE_MENU = 16;
    static constexpr int32_t ACTION_PUSH_MENU = 17;
    static constexpr int32_t ACTION_POP_MENU = 18;
    static constexpr int32_t ACTION_LOAD_RESOURCE = 19;
    static constexpr int32_t ACTION_UNLOAD_RESOURCE = 20;
    static constexpr int32_t ACTION_SAVE_OPTIONS = 21;
    static constexpr int32_t ACTION_REFRESH = 22;
    static constexpr int32_t ACTION_TOGGLE_OPTION = 23;
    // Conditions of this layer.
    static constexpr int32_t CONDITION_PACK_LOADED = 4;
    static constexpr int32_t CONDITION_NO_LANGUAGE = 5;

    // Timer lengths of action 1, in milliseconds.
    static constexpr int32_t TIMER_0_MS = 1500;
    static constexpr int32_t TIMER_1_MS = 6000;
    // Resource loads per frame of action 8.
    static constexpr int32_t LOADS_PER_FRAME = 100;
    // Menu changes nested inside enter and exit actions beyond this are
    // dropped: data that leads back to the same change would recurse for ever.
    static constexpr int32_t MAX_NESTED_CHANGES = 4;
    // The layout rectangle keeps this many pixels free under the screen.
    static constexpr int32_t LAYOUT_BOTTOM_MARGIN = 8;
    static constexpr int32_t OPTION_COUNT = 8;
    static constexpr int32_t OPTION_SOUND = 4;
    static constexpr int32_t OPTION_ORIENTATION = 7;
    // Softkey anchors by logical orientation (lcdui anchor bits).
    static constexpr int32_t ANCHOR_BOTTOM_LEFT = 32 | 4;
    static constexpr int32_t ANCHOR_BOTTOM_RIGHT = 32 | 8;
    static constexpr int32_t ANCHOR_TOP_LEFT = 16 | 4;
    static constexpr int32_t ANCHOR_TOP_RIGHT = 16 | 8;
    static constexpr int32_t ANCHOR_BOTTOM = 32;
    // Columns of the visual options table.
    static constexpr int32_t VISUAL_OPTION = 0;
    static constexpr int32_t VISUAL_TEXT = 1;
    static constexpr int32_t VISUAL_FIRST_TEXT = 3;
    static constexpr int32_t VISUAL_SECOND_TEXT = 4;
    static constexpr int32_t VISUAL_FIRST_VALUE = 5;
    static constexpr int32_t VISUAL_SECOND_VALUE = 6;
    static constexpr int32_t VISUAL_ACTION = 7;
    // Softkey bits of consumeSoftkey.
    static constexpr int32_t SOFTKEY_LEFT_BIT = 0x20000;
    static constexpr int32_t SOFTKEY_RIGHT_BIT = 0x40000;
    // Touch event types.
    static constexpr int32_t TOUCH_PRESS = 1;
    static constexpr int32_t TOUCH_DRAG = 2;
    static constexpr int32_t TOUCH_RELEASE = 3;
    // A drag further than this many pixels from the press scrolls.
    static constexpr int32_t DRAG_THRESHOLD = 5;
    // Kinds of drawTransition; a fade lasts 11 frames.
    static constexpr int32_t TRANSITION_SLIDE = 1;
    static constexpr int32_t TRANSITION_FADE = 2;
    static constexpr int32_t TRANSITION_BOTH = 3;

    Menu() noexcept = default;
    ~Menu() override;

    VX_CLASS_ID("menu.Menu")
    void* castAsTypeID(int32_t id) override;

    // Constructor body: the viewport, the layout rectangle, the press point.
    Menu* VELMinvokeconstructor();

    // ---- new operations, in slot order
    // Hooks with empty or null answers here; the game places its widgets.
    virtual WidgetRef getSoftkeyArea(const WidgetRef& root);
    virtual WidgetRef getContainerFor(const WidgetRef& root, const WidgetRef& widget);
    virtual int32_t getSoftkeyWidgetType(int32_t index);
    virtual bool isRMSAccessAllowed();
    virtual void setOptionsStoreIndex(int32_t store);
    // Viewport in pixels; the layout rectangle is its top part.
    virtual void setViewPort(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void languageChanged();
    virtual void setMenuDefinitions(int32_t listId);
    virtual void setTextMapping(int32_t tableId);
    virtual void setVisualOptions(int32_t tableId);
    virtual void setMenuHidded(bool hidden);
    virtual void drawDialog(const GraphicsRef& g, int32_t menu);
    virtual WidgetRef getSelection();
    virtual void drawSelection(const GraphicsRef& g, const WidgetRef& widget);
    virtual void drawTransition(const GraphicsRef& g, int32_t kind);
    virtual void deactivateCurrentSelection();
    virtual void itemCreated(const WidgetRef& widget);
    virtual void itemDeactivated(const WidgetRef& widget);
    virtual void itemActivated(const WidgetRef& widget);
    virtual void handleClickAction(const WidgetRef& widget);
    virtual void handleInput();
    virtual void handleSoftkeyInput();
    virtual void toggleOption(int32_t option);
    virtual void setMenuInitialSelection(int32_t menu, int32_t itemId);
    virtual int32_t getMenuInitialSelection(int32_t menu);
    // Makes menu current with no screen and no actions run.
    virtual void pushHiddenMenu(int32_t menu);
    virtual void pushMenu(int32_t menu);
    // False for a menu outside the menus table.
    virtual bool isMenuFlagSet(int32_t menu, int32_t flag);
    virtual void popMenu();
    virtual void popHiddenMenu();
    virtual int32_t getCurrentMenu();
    virtual int32_t getPreviousMenu();
    virtual WidgetRef getGuiRoot();
    // Fixed point, 0 to FM::ONE.
    virtual int32_t getMenuTransitionTime();
    virtual void setMenuCaller(int32_t menu, int32_t caller);
    virtual int32_t getMenuCaller(int32_t menu);
    // direction 0 enters without transition, 1 forward, -1 back.
    virtual void changeMenu(int32_t menu, int32_t direction);
    virtual int32_t getSoftkeyAreaHeight();
    // Returns the next menu item id.
    virtual int32_t addWidget(const WidgetRef& root, const WidgetRef& widget, int32_t count);
    virtual void onMenuCreated(const WidgetRef& root, int32_t menu);
    virtual void createCustomMenu(const WidgetRef& root, int32_t menu, int32_t custom);
    virtual WidgetRef allocateWidget(int32_t a, int32_t b, int32_t c, int32_t d);
    virtual WidgetRef findWidget(int32_t widgetType);
    virtual void setInitialOptions(bool setDefaults);
    // 0 for an index outside 0 to 7 or before the options exist.
    virtual int32_t getOption(int32_t option);
    virtual void setOption(int32_t option, int32_t value);
    virtual void updateVisualOptions();
    virtual void initRMS();
    virtual void loadRMS();
    virtual int32_t getLanguage();
    virtual void setLanguage(int32_t language);
    virtual void loadJadParams();
    virtual StringRef readJad(const StringRef& key);
    virtual int32_t readJadInt(const StringRef& key, int32_t fallback);
    virtual void saveStore(int32_t store, const Bytes& data);
    virtual void saveStore(int32_t store, const Ints& data);
    virtual void refreshDialog();
    virtual void drawLoadingBar(const GraphicsRef& g);
    virtual void itemSelected(const WidgetRef& widget);
    virtual void handleInteractiveDialogInput();
    virtual void handleInfoDialogInput(const WidgetRef& dialog);
    virtual WidgetRef getPrevGuiElement(const WidgetRef& widget);
    virtual WidgetRef getNextGuiElement(const WidgetRef& widget);
    virtual void rememberSelectedItem();
    virtual void createMenuItems(const WidgetRef& root, int32_t typeTable, int32_t treeTable,
                                 int32_t menusTable, int32_t menu);
    virtual WidgetRef createWidget(int32_t typeTable, int32_t treeTable, int32_t itemsTable,
                                   int32_t row);
    virtual void createSoftkeys(const WidgetRef& root, int32_t typeTable, int32_t menusTable,
                                int32_t menu);
    virtual WidgetRef createSoftkeyWidget(int32_t typeTable, int32_t row, int32_t index);
    virtual void adaptSoftkeyAnchors(const WidgetRef& root);
    virtual void setCanvasCommands(int32_t left, int32_t right);
    // Anchor bits of softkey 0 (left) or 1 (right) in the logical orientation.
    virtual int32_t getSoftkeyAnchor(int32_t index);
    virtual void detectLanguage();

    // ---- inherited operations
    void onTimerElapsed(int32_t timer) override;
    void onGameloopStart() override;
    void onExitGame() override;
    void executeAction(int32_t action) override;
    bool evaluateCondition(int32_t condition) override;
    void initialize() override;
    void tick() override;
    void draw(const GraphicsRef& g) override;
    void screenSizeChanged(int32_t width, int32_t height) override;
    bool handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) override;

    // State for the drawing and input code and for tests.
    bool isLoadPending() const { return loadPending != 0; }
    int32_t getTransitionDirection() const { return transitionDirection; }
    JavaPtr<core::Rect> getLayoutRect() const { return layoutRect; }
    WidgetRef getSoftkeyWidget(int32_t index) const {
        return index == 0 ? leftSoftkeyWidget : rightSoftkeyWidget;
    }
    int32_t getSoftkeyRow(int32_t index) const { return index == 0 ? leftSoftkey : rightSoftkey; }
    Ints getOptions() const { return options; }
    // Descriptor value 0 (the upper-cased name) or 1 (the version); null
    // before loadJadParams.
    StringRef getJadValue(int32_t i) const {
        return jadValues == nullptr || i < 0 || i > 1 ? nullptr : (*jadValues)[i];
    }

  protected:
    // One step of action 8.
    void loadStep();
    // While the first screens come up: when a bundle file did not read
    // (core::RM::firstFileFailure), the launch ends once with its name and why
    // and the loop stops; true once that happened.
    bool failLaunchOnFileFailure();
    // The first screens are up: later file failures are only logged.
    void endStartupFileWatch() { startupFilesWatched = false; }
    // A cell of the menus table, or fallback for a menu outside it.
    int32_t menuCell(int32_t menu, int32_t column, int32_t fallback);
    bool isMenuNumber(int32_t menu);
    // Creates the caller and initial-selection arrays once (all -1).
    void ensureStackArrays();
    // Stack operations belong to the loop thread once it runs.
    void checkLoopThread();
    void buildScreen(int32_t menu);
    void logStack(const char* what, int32_t menu);
    // Orientations 0 to 3 go to the canvas; others are logged and ignored.
    void applyOrientation(int32_t orientation);
    void drawOldScreen(const GraphicsRef& g);
    void reportSaveError(int32_t store);

    JavaPtr<JArray<StringRef>> jadValues;
    int32_t menuDefinitions = -1;
    JavaPtr<core::Rect> viewport;
    JavaPtr<core::Rect> layoutRect;
    int32_t transitionTime = 0;
    int32_t transitionDirection = 0;
    JavaPtr<core::Point> pressPoint;
    Bytes menuCallers;
    Bytes initialSelections;
    signed char loadPending = 0;
    int32_t visualOptions = -1;
    int32_t previousMenu = -1;
    // Written by the loop thread only; atomic so that another thread (the
    // desktop window's UI thread) may ask which menu is current.
    std::atomic<int32_t> currentMenu{-1};
    WidgetRef root;
    WidgetRef transitionRoot;
    WidgetRef selection;
    WidgetRef dragWidget;
    // The selectable widget the current press landed on (null: none).
    WidgetRef pressedWidget;
    int32_t leftSoftkey = -1;
    int32_t rightSoftkey = -1;
    WidgetRef leftSoftkeyWidget;
    WidgetRef rightSoftkeyWidget;
    int32_t softkeyAreaHeight = 0;
    int32_t textMapping = 0;
    int32_t optionsStore = 0;
    Ints options;
    bool menuHidden = false;
    bool initialised = false;
    int32_t language = -1;
    // Menu changes running inside enter and exit actions right now.
    int32_t changeDepth = 0;
    // The scroll indicators are installed by the first menu change.
    bool indicatorsInstalled = false;
    // A failed pack is reported once.
    bool loadFailureReported = false;
    // Bit i: a failed save of store i is logged; set again once it saves.
    uint32_t saveFailuresLogged = 0;
    bool startupFilesWatched = true;
};

}  // namespace menu
