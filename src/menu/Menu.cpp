/*
 * Runs menu screens that are described by tables: one list resource names the tables of menus,
 * items, widget trees and softkeys, and packed action codes tie their rows to behaviour. A menu
 * change runs the exit action of the menu being left, drops the references into its widget tree,
 * runs the enter action of the next menu and builds a new tree. Key, touch and draw code then work
 * on that tree through the shared root and selection. Pushing and popping keep a caller number per
 * menu, with an optional transition that still draws the old tree. The options array is read from
 * its store when the game loop starts, and loading is cut into steps that an action drives from
 * the screens.
 */
#include "menu/Menu.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "core/RM.h"
#include "core/ShellBridge.h"
#include "core/Vantlet.h"
#include "core/graphics/IQZGraphics.h"
#include "core/tables/Tables.h"
#include "java/lang/Integer.h"
#include "java/lang/String.h"
#include "javax/microedition/rms/RecordStore.h"
#include "localization/Text.h"
#include "platform/Log.h"

namespace menu {

namespace {

using core::tables::Tables;

// Counts the menu changes running, for the nesting limit.
class ChangeDepth {
  public:
    // Counting in a constructor and destructor keeps the depth right on each way out of
    // changeMenu, including the early return for a menu outside the table.
    explicit ChangeDepth(int32_t& depth) : depth(depth) { ++depth; }
    ~ChangeDepth() { --depth; }
    // A copy would count down a second time for a single count up.
    ChangeDepth(const ChangeDepth&) = delete;
    ChangeDepth& operator=(const ChangeDepth&) = delete;

  private:
    // Refers to the menu's own counter, which has to outlive this object.
    int32_t& depth;
};

// Signed bytes hold menu numbers and item ids; -1 is none.
constexpr int32_t BYTE_MAX = 127;

}  // namespace

Menu::~Menu() = default;

// The cast to the asked type happens before the type is lost in void*, because the addresses of
// the base parts may differ. The caller must cast the result back to exactly the type whose id it
// passed.
void* Menu::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<Menu*>(this);
    }
    if (id == MenuFeatures::getClassTypeID()) {
        return static_cast<MenuFeatures*>(this);
    }
    return GCanvas::castAsTypeID(id);
}

// The viewport, layout rectangle and press point are used without null checks by setViewPort and
// the touch code, so this has to run before either of them.
Menu* Menu::VELMinvokeconstructor() {
    GCanvas::VELMinvokeconstructor();
    viewport = jnew<core::Rect>();
    layoutRect = jnew<core::Rect>();
    pressPoint = jnew<core::Point>();
    return this;
}

// ---- hooks with empty answers

Menu::WidgetRef Menu::getSoftkeyArea(const WidgetRef&) {
    // Without an area the softkey widgets are created but join no tree, so root does not draw
    // them. Their keys still work, since handleSoftkeyInput goes by the table rows.
    return nullptr;
}

Menu::WidgetRef Menu::getContainerFor(const WidgetRef&, const WidgetRef&) {
    return nullptr;
}

int32_t Menu::getSoftkeyWidgetType(int32_t) {
    return 0;
}

// While an override answers false, onGameloopStart leaves the options unread and asks again on its
// next call; initialize then sets the language by itself.
bool Menu::isRMSAccessAllowed() {
    return true;
}

// Called once the widget is in the tree and its conditions have been evaluated.
void Menu::itemCreated(const WidgetRef&) {}
void Menu::drawSelection(const GraphicsRef&, const WidgetRef&) {}
void Menu::drawLoadingBar(const GraphicsRef&) {}
void Menu::setCanvasCommands(int32_t, int32_t) {}
void Menu::initRMS() {}
// Runs after the items from the table and before createCustomMenu, the softkeys and the layout, so
// widgets added here are still laid out with the screen.
void Menu::onMenuCreated(const WidgetRef&, int32_t) {}
void Menu::createCustomMenu(const WidgetRef&, int32_t, int32_t) {}
void Menu::onTimerElapsed(int32_t) {}

// ---- set-up

void Menu::setOptionsStoreIndex(int32_t store) {
    optionsStore = store;
}

// The list holds the ids of other tables, picked by the DEF_ columns. The caller and selection
// arrays keep the size of the menus table they were first made for, which is why their accessors
// check the array length as well as the menu number.
void Menu::setMenuDefinitions(int32_t listId) {
    menuDefinitions = listId;
}

void Menu::setTextMapping(int32_t tableId) {
    textMapping = tableId;
}

// A negative id means no table: toggleOption then falls back to the values 0 and 1, and
// updateVisualOptions does nothing.
void Menu::setVisualOptions(int32_t tableId) {
    visualOptions = tableId;
}

// Suspends tick and draw without touching the screen, so root and selection are still there when
// the menu is shown again.
void Menu::setMenuHidded(bool hidden) {
    menuHidden = hidden;
}

// The viewport keeps the full height; widgets are laid out in layoutRect, which leaves the margin
// free at the bottom.
void Menu::setViewPort(int32_t x, int32_t y, int32_t w, int32_t h) {
    viewport->set(x, y, w, h);
    layoutRect->set(x, y, w, h - LAYOUT_BOTTOM_MARGIN);
    if (root != nullptr) {
        // The anchors depend on the screen orientation, so they are brought up to date before the
        // layout runs again.
        adaptSoftkeyAnchors(root);
        root->validate(layoutRect, JavaPtr<core::ActionHandler>(this));
    }
}

void Menu::screenSizeChanged(int32_t width, int32_t height) {
    setViewPort(0, 0, width, height);
}

// Lays the existing tree out again without rebuilding it, so selection and softkeys survive. Does
// nothing while no screen is built.
void Menu::refreshDialog() {
    if (root != nullptr) {
        root->validate(layoutRect, JavaPtr<core::ActionHandler>(this));
    }
}

// ---- the menu stack

bool Menu::isMenuNumber(int32_t menu) {
    // The upper bound comes from the signed bytes that store menu numbers. With a table of 12
    // rows, 0 to 11 are accepted, and -1 and 12 are not.
    if (menu < 0 || menu > BYTE_MAX) {
        return false;
    }
    return menu < Tables::getHeight(Tables::getValue(menuDefinitions, DEF_MENUS));
}

// The fallback stands in for a menu outside the table; for a valid menu the cell is returned as it
// is, even when negative.
int32_t Menu::menuCell(int32_t menu, int32_t column, int32_t fallback) {
    if (!isMenuNumber(menu)) {
        return fallback;
    }
    return Tables::getValue(Tables::getValue(menuDefinitions, DEF_MENUS), menu, column);
}

// Made on first use, when the menus table can tell the number of rows. Later calls return at once
// and keep the stored callers.
void Menu::ensureStackArrays() {
    if (menuCallers != nullptr) {
        return;
    }
    int32_t rows = Tables::getHeight(Tables::getValue(menuDefinitions, DEF_MENUS));
    // At most 128 entries, as 127 is the highest number a signed byte holds; a negative height
    // gives empty arrays.
    rows = rows < 0 ? 0 : (rows > BYTE_MAX + 1 ? BYTE_MAX + 1 : rows);
    menuCallers = Bytes(new JArray<signed char>(rows));
    initialSelections = Bytes(new JArray<signed char>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        // Menu 0 and item 0 are real numbers, so "none" has to be written explicitly.
        menuCallers[i] = -1;
        initialSelections[i] = -1;
    }
}

// An assert: in builds with NDEBUG defined this checks nothing.
void Menu::checkLoopThread() {
    assert(isOnLoopThread() && "menu stack operation off the game loop thread");
}

void Menu::logStack(const char* what, int32_t menu) {
    platform::Log::write("Menu: %s %d (current %d); ignored", what, menu, currentMenu.load());
}

// A menu has a single caller slot, so pushing it again from elsewhere replaces the earlier caller.
// This is a table of links, not a stack that could hold the same menu twice.
void Menu::setMenuCaller(int32_t menu, int32_t caller) {
    checkLoopThread();
    ensureStackArrays();
    if (!isMenuNumber(menu) || menu >= menuCallers->length) {
        logStack("no caller can be set for menu", menu);
        return;
    }
    // A caller outside the table, such as -1 when nothing is current, is stored as -1, and popMenu
    // then refuses to leave the menu.
    menuCallers[menu] = static_cast<signed char>(isMenuNumber(caller) ? caller : -1);
}

// Reading does not create the arrays; before the first write the answer is -1.
int32_t Menu::getMenuCaller(int32_t menu) {
    if (menuCallers == nullptr || !isMenuNumber(menu) || menu >= menuCallers->length) {
        return -1;
    }
    return menuCallers[menu];
}

// itemId is the number addWidget gave the widget, or -1 to forget it, and must fit a signed byte.
// A menu outside the table is skipped without a message.
void Menu::setMenuInitialSelection(int32_t menu, int32_t itemId) {
    checkLoopThread();
    ensureStackArrays();
    if (!isMenuNumber(menu) || menu >= initialSelections->length) {
        return;
    }
    initialSelections[menu] = static_cast<signed char>(itemId);
}

int32_t Menu::getMenuInitialSelection(int32_t menu) {
    if (initialSelections == nullptr || !isMenuNumber(menu) || menu >= initialSelections->length) {
        return -1;
    }
    return initialSelections[menu];
}

// Has to run before a menu change, which clears the selection and moves currentMenu on. A
// selection that is not rememberable leaves the stored value as it was.
void Menu::rememberSelectedItem() {
    if (selection != nullptr && selection->isRememberable()) {
        setMenuInitialSelection(currentMenu, selection->getMenuItemID());
    }
}

// A menu outside the table has no flags, because the fallback cell is 0.
bool Menu::isMenuFlagSet(int32_t menu, int32_t flag) {
    return (menuCell(menu, MENU_FLAGS, 0) & flag) != 0;
}

// Records the way back and the selection while the old menu is still current, then changes with
// direction 1. Pushing the current menu is ignored: it would become its own caller and a pop could
// not leave it.
void Menu::pushMenu(int32_t menu) {
    checkLoopThread();
    if (menu == currentMenu) {
        return;
    }
    // A number outside the table is logged here, and changeMenu then ends with no menu current.
    setMenuCaller(menu, currentMenu);
    rememberSelectedItem();
    changeMenu(menu, 1);
}

// Returns to the recorded caller with direction -1. If menu 2 pushed menu 5, the slot of 5 holds
// 2, so a pop in 5 changes to 2; the slot itself is not cleared.
void Menu::popMenu() {
    checkLoopThread();
    int32_t caller = getMenuCaller(currentMenu);
    if (caller < 0) {
        logStack("pop without a caller from menu", currentMenu);
        return;
    }
    if (isMenuFlagSet(currentMenu, FLAG_REMEMBER_SELECTION)) {
        rememberSelectedItem();
    } else {
        // Without the flag the stored selection is dropped, so getMenuInitialSelection gives -1
        // the next time this menu opens.
        setMenuInitialSelection(currentMenu, -1);
    }
    changeMenu(caller, -1);
}

// Makes a menu current without its enter action, the old menu's exit action or a new screen. With
// root null, input and drawing find nothing to work on, although currentMenu is set.
void Menu::pushHiddenMenu(int32_t menu) {
    checkLoopThread();
    if (menu == currentMenu) {
        return;
    }
    // currentMenu is assigned directly below, so a bad number must be refused before anything has
    // changed.
    if (!isMenuNumber(menu)) {
        logStack("hidden push of menu", menu);
        return;
    }
    setMenuCaller(menu, currentMenu);
    rememberSelectedItem();
    currentMenu = menu;
    root = nullptr;
}

// Leaves the current menu with its exit action and makes the caller current, but neither runs the
// caller's enter action nor builds its screen.
void Menu::popHiddenMenu() {
    checkLoopThread();
    if (isMenuFlagSet(currentMenu, FLAG_REMEMBER_SELECTION)) {
        // With no menu current this step has no effect, since setMenuInitialSelection ignores
        // numbers outside the table.
        rememberSelectedItem();
    } else {
        setMenuInitialSelection(currentMenu, -1);
    }
    if (!isMenuNumber(currentMenu)) {
        // Nothing is current: there is nothing to leave.
        return;
    }
    executeAction(menuCell(currentMenu, MENU_EXIT_ACTION, 0));
    // Without a caller this becomes -1, and tick and draw then do nothing.
    currentMenu = getMenuCaller(currentMenu);
    root = nullptr;
}

int32_t Menu::getCurrentMenu() {
    return currentMenu;
}

int32_t Menu::getPreviousMenu() {
    return previousMenu;
}

Menu::WidgetRef Menu::getGuiRoot() {
    return root;
}

Menu::WidgetRef Menu::getSelection() {
    return selection;
}

int32_t Menu::getMenuTransitionTime() {
    return transitionTime;
}

// Height of the softkey area of the last screen built, or 0 when there is no such area or it is
// not anchored at the bottom.
int32_t Menu::getSoftkeyAreaHeight() {
    return softkeyAreaHeight;
}

// Direction 1 or -1 starts a transition from the old screen, 0 switches at once. The caller slots
// are left alone: pushMenu sets them beforehand.
void Menu::changeMenu(int32_t menu, int32_t direction) {
    checkLoopThread();
    // Enter and exit actions can change menus themselves, so two menus leading to each other would
    // recurse without end. The test is "greater than", so one change more than the limit can be
    // running at a time.
    if (changeDepth > MAX_NESTED_CHANGES) {
        logStack("menu change nested too deep, to menu", menu);
        return;
    }
    ChangeDepth depth(changeDepth);
    // The first change, also when a push made the caller array before it.
    if (!indicatorsInstalled) {
        indicatorsInstalled = true;
        // A static call, so the two indicator images hold for widgets in general and need setting
        // once.
        gui::Widget::setScrollIndicators(Tables::getValue(menuDefinitions, DEF_SCROLL_UP),
                                         Tables::getValue(menuDefinitions, DEF_SCROLL_DOWN));
        ensureStackArrays();
    }
    // Runs while root, selection and currentMenu still belong to the menu being left, so its exit
    // action can use them.
    if (isMenuNumber(currentMenu)) {
        executeAction(menuCell(currentMenu, MENU_EXIT_ACTION, 0));
    }
    transitionDirection = direction;
    if (direction != 0) {
        // Keeps the old tree for drawOldScreen; it must be taken before root is cleared below.
        transitionRoot = root;
        transitionTime = 0;
    }
    // These point into the old tree or its softkey rows. Left in place, the next key or drag would
    // act on widgets that are no longer shown.
    dragWidget = nullptr;
    root = nullptr;
    selection = nullptr;
    leftSoftkeyWidget = nullptr;
    rightSoftkeyWidget = nullptr;
    leftSoftkey = -1;
    rightSoftkey = -1;
    previousMenu = currentMenu;
    if (!isMenuNumber(menu)) {
        // -1 is the regular way to close the menus and is not logged.
        if (menu != -1) {
            logStack("change to a menu outside the menus table:", menu);
        }
        currentMenu = -1;
        // No screen draws a transition, so none may stay pending: it would
        // hold the loading steps back for ever.
        transitionDirection = 0;
        transitionRoot = nullptr;
        return;
    }
    // Set before the enter action, so flags and pushes in that action refer to the new menu. root
    // is still null then, so a refresh action does nothing.
    currentMenu = menu;
    executeAction(menuCell(menu, MENU_ENTER_ACTION, 0));
    buildScreen(menu);
}

// The steps depend on each other: items and softkeys join the tree, the anchors are set, the
// layout runs, and after that the bounds can be read. menu has to be a valid number.
void Menu::buildScreen(int32_t menu) {
    int32_t menusTable = Tables::getValue(menuDefinitions, DEF_MENUS);
    int32_t typeTable = Tables::getValue(menuDefinitions, DEF_WIDGET_TYPES);
    int32_t treeTable = Tables::getValue(menuDefinitions, DEF_WIDGET_TREES);
    // The four -1 tell an override of allocateWidget that the widget comes from no item row.
    WidgetRef screen = allocateWidget(-1, -1, -1, -1);
    // Published before the items are made, so that findWidget works from the hooks called while
    // building.
    root = screen;
    screen->initWidget(typeTable, treeTable, menuCell(menu, MENU_ROOT, -1));
    createMenuItems(screen, typeTable, treeTable, menusTable, menu);
    createSoftkeys(screen, typeTable, menusTable, menu);
    adaptSoftkeyAnchors(screen);
    screen->validate(layoutRect, JavaPtr<core::ActionHandler>(this));
    // Measured after validate, because the area gets its bounds from the layout.
    softkeyAreaHeight = 0;
    WidgetRef area = getSoftkeyArea(screen);
    if (area != nullptr && (area->getAnchor() & ANCHOR_BOTTOM) != 0) {
        softkeyAreaHeight = area->getBounds()->getHeight();
    }
    // Drops presses left over from the old screen, so that one press does not act on both.
    consumeSoftkeys();
    consumeAnyKey();
}

// ---- screen building

Menu::WidgetRef Menu::allocateWidget(int32_t, int32_t, int32_t, int32_t) {
    // The arguments are for overrides that choose a widget class by row; here they make no
    // difference.
    WidgetRef w = jnew<gui::Widget>();
    w->VELMinvokeconstructor();
    return w;
}

Menu::WidgetRef Menu::findWidget(int32_t widgetType) {
    return root == nullptr ? nullptr : root->findByWidgetType(widgetType);
}

// Builds the widget subtree of the row's node, then lays the row's own actions, conditions, text
// and image over it.
Menu::WidgetRef Menu::createWidget(int32_t typeTable, int32_t treeTable, int32_t itemsTable,
                                   int32_t row) {
    WidgetRef w = allocateWidget(typeTable, treeTable, itemsTable, row);
    w->initWidget(typeTable, treeTable, Tables::getValue(itemsTable, row, ITEM_NODE));
    w->setClickAction(Tables::getValue(itemsTable, row, ITEM_CLICK));
    w->setActivateAction(Tables::getValue(itemsTable, row, ITEM_ACTIVATE));
    w->setDeactivateAction(Tables::getValue(itemsTable, row, ITEM_DEACTIVATE));
    w->setEnabledCondition(Tables::getValue(itemsTable, row, ITEM_ENABLED_IF));
    w->setVisibleCondition(Tables::getValue(itemsTable, row, ITEM_VISIBLE_IF));
    int32_t text = Tables::getValue(itemsTable, row, ITEM_TEXT);
    // A negative cell, here and for the image, keeps what the widget tree brought; 0 is a valid
    // id.
    if (text >= 0) {
        w->setTextRecursive(text);
    }
    int32_t image = Tables::getValue(itemsTable, row, ITEM_IMAGE);
    if (image >= 0) {
        w->setImageRecursive(image);
    }
    return w;
}

// Numbers the selectable widgets in the order they are added and returns the next free number.
// Selectable, label, selectable, starting at 0, gives the ids 0 and 1 and returns 2; the label
// takes none.
int32_t Menu::addWidget(const WidgetRef& screen, const WidgetRef& widget, int32_t count) {
    if (widget->isSelectable()) {
        widget->setMenuItemID(count);
        ++count;
    }
    WidgetRef container = getContainerFor(screen, widget);
    // A screen without its own placement takes the item at its root.
    (container != nullptr ? container : screen)->addChild(widget);
    // Evaluated after the widget has joined the tree and before itemCreated, so the hook sees the
    // resulting state.
    widget->handleConditions(JavaPtr<core::ActionHandler>(this));
    itemCreated(widget);
    return count;
}

// Goes through the whole item table and picks the rows of this menu, so row order decides both the
// order of the widgets and their item ids.
void Menu::createMenuItems(const WidgetRef& screen, int32_t typeTable, int32_t treeTable, int32_t,
                           int32_t menu) {
    int32_t itemsTable = Tables::getValue(menuDefinitions, DEF_ITEMS);
    int32_t rows = Tables::getHeight(itemsTable);
    int32_t count = 0;
    for (int32_t row = 0; row < rows; ++row) {
        if (Tables::getValue(itemsTable, row, ITEM_MENU) == menu) {
            count = addWidget(screen, createWidget(typeTable, treeTable, itemsTable, row), count);
        }
    }
    int32_t custom = menuCell(menu, MENU_CUSTOM, -1);
    onMenuCreated(screen, menu);
    if (custom >= 0) {
        createCustomMenu(screen, menu, custom);
    }
    // The two hooks may have added widgets that did not go through addWidget, so the conditions
    // are evaluated again for the whole tree.
    screen->handleConditions(JavaPtr<core::ActionHandler>(this));
}

// Keeps the rows as well as the widgets: keys go by the row, touches by the widget.
void Menu::createSoftkeys(const WidgetRef& screen, int32_t typeTable, int32_t, int32_t menu) {
    leftSoftkey = menuCell(menu, MENU_LEFT_SOFTKEY, -1);
    rightSoftkey = menuCell(menu, MENU_RIGHT_SOFTKEY, -1);
    leftSoftkeyWidget = createSoftkeyWidget(typeTable, leftSoftkey, 0);
    rightSoftkeyWidget = createSoftkeyWidget(typeTable, rightSoftkey, 1);
    WidgetRef area = getSoftkeyArea(screen);
    if (area != nullptr) {
        if (leftSoftkeyWidget != nullptr) {
            area->addChild(leftSoftkeyWidget);
        }
        if (rightSoftkeyWidget != nullptr) {
            area->addChild(rightSoftkeyWidget);
        }
    }
}

// Gives null for a menu without this softkey. The widget carries the same action as the key, so
// tapping it and pressing the key do the same.
Menu::WidgetRef Menu::createSoftkeyWidget(int32_t typeTable, int32_t row, int32_t index) {
    if (row < 0) {
        return nullptr;
    }
    int32_t softkeys = Tables::getValue(menuDefinitions, DEF_SOFTKEYS);
    WidgetRef w = allocateWidget(-1, -1, -1, -1);
    w->initFromType(typeTable, getSoftkeyWidgetType(index));
    w->setText(Tables::getValue(softkeys, row, SOFTKEY_TEXT));
    w->setImage(Tables::getValue(softkeys, row, SOFTKEY_IMAGE));
    w->setClickAction(Tables::getValue(softkeys, row, SOFTKEY_ACTION));
    return w;
}

// A lone softkey pulls the area to its own corner. With both softkeys, or neither, the area keeps
// the anchor bits the two corners share: bottom left and bottom right leave the bottom edge.
void Menu::adaptSoftkeyAnchors(const WidgetRef& screen) {
    if (leftSoftkeyWidget != nullptr) {
        leftSoftkeyWidget->setAnchor(getSoftkeyAnchor(0));
    }
    if (rightSoftkeyWidget != nullptr) {
        rightSoftkeyWidget->setAnchor(getSoftkeyAnchor(1));
    }
    WidgetRef area = getSoftkeyArea(screen);
    if (area == nullptr) {
        return;
    }
    if (leftSoftkeyWidget != nullptr && rightSoftkeyWidget == nullptr) {
        area->setAnchor(leftSoftkeyWidget->getAnchor());
    } else if (rightSoftkeyWidget != nullptr && leftSoftkeyWidget == nullptr) {
        area->setAnchor(rightSoftkeyWidget->getAnchor());
    } else {
        area->setAnchor(getSoftkeyAnchor(0) & getSoftkeyAnchor(1));
    }
}

// Index 0 is the left softkey and 1 the right. Orientation 0 and unlisted values take the default,
// and orientation 3 stacks both on the right side.
int32_t Menu::getSoftkeyAnchor(int32_t index) {
    switch (getLogicalScreenOrientation()) {
        case 1:
            return index == 0 ? ANCHOR_BOTTOM_RIGHT : ANCHOR_BOTTOM_LEFT;
        case 2:
            return index == 0 ? ANCHOR_TOP_RIGHT : ANCHOR_TOP_LEFT;
        case 3:
            return index == 0 ? ANCHOR_BOTTOM_RIGHT : ANCHOR_TOP_RIGHT;
        default:
            return index == 0 ? ANCHOR_BOTTOM_LEFT : ANCHOR_BOTTOM_RIGHT;
    }
}

// ---- selection

void Menu::itemActivated(const WidgetRef& widget) {
    // A widget that is null or disabled leaves the current selection untouched. The old
    // selection's deactivate action runs first, then the new activate action, and selection moves
    // last, so both actions still see the old one. Activating the selected widget again runs both
    // of its actions.
    if (widget == nullptr || !widget->isEnabled()) {
        return;
    }
    if (selection != nullptr) {
        itemDeactivated(selection);
    }
    executeAction(widget->getActivateAction());
    selection = widget;
}

// Runs the action without clearing selection; use deactivateCurrentSelection to end a selection.
void Menu::itemDeactivated(const WidgetRef& widget) {
    if (widget != nullptr) {
        executeAction(widget->getDeactivateAction());
    }
}

void Menu::deactivateCurrentSelection() {
    if (selection != nullptr) {
        itemDeactivated(selection);
        selection = nullptr;
    }
}

void Menu::itemSelected(const WidgetRef& widget) {
    // The null check is needed: the select action and the fire key of an info dialog pass
    // selection even when nothing is selected.
    if (widget != nullptr && widget->isEnabled()) {
        handleClickAction(widget);
    }
}

void Menu::handleClickAction(const WidgetRef& widget) {
    executeAction(widget->getClickAction());
}

// Skips siblings that are not both selectable and enabled. On null the dialog input keeps the
// current selection.
Menu::WidgetRef Menu::getPrevGuiElement(const WidgetRef& widget) {
    return widget->getPrevSibling(gui::Widget::FLAG_SELECTABLE | gui::Widget::FLAG_ENABLED);
}

Menu::WidgetRef Menu::getNextGuiElement(const WidgetRef& widget) {
    return widget->getNextSibling(gui::Widget::FLAG_SELECTABLE | gui::Widget::FLAG_ENABLED);
}

// ---- options and stores

void Menu::setInitialOptions(bool) {
    // Leaves an existing array alone, so loadRMS sets options to null first when it wants fresh
    // defaults.
    if (options == nullptr) {
        options = Ints(new JArray<int32_t>(OPTION_COUNT));
    }
}

int32_t Menu::getOption(int32_t option) {
    if (options == nullptr || option < 0 || option >= options->length) {
        platform::Log::write("menu: option %d read before the options exist or outside them",
                             static_cast<int>(option));
        return 0;
    }
    return options[option];
}

// Changes the array and marks the store dirty, without writing it; the save action or the end of
// the game does that. Setting the value already held leaves the store unmarked.
void Menu::setOption(int32_t option, int32_t value) {
    if (options == nullptr || option < 0 || option >= options->length) {
        platform::Log::write("menu: option %d written before the options exist or outside them",
                             static_cast<int>(option));
        return;
    }
    if (options[option] == value) {
        return;
    }
    core::RM::setStoreDirty(optionsStore);
    options[option] = value;
}

// getRMSError takes no store number, so it has to be asked directly after the save, before other
// store work replaces the result.
void Menu::saveStore(int32_t store, const Bytes& data) {
    core::RM::setRMS(store, data);
    core::RM::saveStore(store);
    reportSaveError(store);
}

void Menu::saveStore(int32_t store, const Ints& data) {
    core::RM::setRMS(store, data);
    core::RM::saveStore(store);
    reportSaveError(store);
}

void Menu::reportSaveError(int32_t store) {
    // The store stays dirty after a failed write, so a later save retries;
    // the failure is logged once until the store saves again, and not at all
    // when the documents folder cannot be written (said once already).
    const uint32_t bit = store >= 0 && store < 32 ? 1u << store : 0;
    // Store 3 uses bit 8 of the mask. A store outside 0 to 31 has bit 0, so its failures cannot be
    // remembered and are not limited to one message.
    const int32_t error = core::RM::getRMSError();
    if (error == 0) {
        // A successful save makes the next failure worth a message again.
        saveFailuresLogged &= ~bit;
        return;
    }
    if ((saveFailuresLogged & bit) != 0 ||
        javax::microedition::rms::RecordStore::lastChangeFailure().said) {
        return;
    }
    saveFailuresLogged |= bit;
    platform::Log::write("menu: saving store %d failed (error %d); it stays dirty",
                         static_cast<int>(store), static_cast<int>(error));
}

int32_t Menu::getLanguage() {
    return language;
}

void Menu::setLanguage(int32_t lang) {
    language = lang;
    // Until loadRMS has finished the language is kept in the field alone, so detecting it at start
    // does not mark the options store dirty.
    if (initialised) {
        setOption(6, lang);
    }
}

void Menu::onExitGame() {
    // options is still null when the game ends before the record was read; then there is nothing
    // to write.
    if (options != nullptr) {
        saveStore(optionsStore, options);
    }
    GCanvas::onExitGame();
}

// ---- options

void Menu::toggleOption(int32_t option) {
    // Switches between two values and then runs the option's action with the new one. By default
    // these are 1 and 0; a row of the visual options table can name others. With 3 and 7, 3
    // becomes 7, 7 becomes 3, and a stray 5 becomes 7.
    int32_t current = getOption(option);
    int32_t a = 1;
    int32_t b = 0;
    int32_t actionType = 0;
    int32_t row = visualOptions >= 0 ? core::RM::getLink(visualOptions, VISUAL_OPTION, option) : -1;
    if (row >= 0) {
        a = core::RM::getValue(visualOptions, row, VISUAL_FIRST_VALUE);
        b = core::RM::getValue(visualOptions, row, VISUAL_SECOND_VALUE);
        actionType = core::RM::getValue(visualOptions, row, VISUAL_ACTION);
    }
    // A value that is neither of the two becomes the second.
    int32_t value = current != b ? b : a;
    setOption(option, value);
    // True when both table values equal the current one: the toggle changed nothing, so the action
    // is skipped.
    bool unchanged = current == b && a == b;
    if (!unchanged) {
        executeAction(core::ActionHandler::createAction(actionType, value));
    }
    // Comes last, so the option texts show the value just stored.
    updateVisualOptions();
}

void Menu::updateVisualOptions() {
    // Before the table is loaded there are no rows to read; a later call catches up.
    if (visualOptions < 0 || !core::RM::isLoaded(visualOptions)) {
        return;
    }
    for (int32_t row = 0; row < Tables::getHeight(visualOptions); ++row) {
        int32_t text = core::RM::getValue(visualOptions, row, VISUAL_TEXT);
        // This option has no text of its own to fill.
        if (text < 0) {
            continue;
        }
        const int32_t option = core::RM::getValue(visualOptions, row, VISUAL_OPTION);
        int32_t value = getOption(option);
        // A new options array holds orientation 0, which keeps the upright
        // start (see loadRMS): it shows as 1, not as the text's bare template.
        if (option == OPTION_ORIENTATION && value == 0) {
            value = 1;
        }
        // The chosen value text goes into the template and replaces the text with the same id. A
        // value that matches neither column leaves the previous text in place.
        if (value == core::RM::getValue(visualOptions, row, VISUAL_FIRST_VALUE)) {
            localization::Text::prepareVarText(
                text, core::RM::getValue(visualOptions, row, VISUAL_FIRST_TEXT));
        } else if (value == core::RM::getValue(visualOptions, row, VISUAL_SECOND_VALUE)) {
            localization::Text::prepareVarText(
                text, core::RM::getValue(visualOptions, row, VISUAL_SECOND_TEXT));
        }
    }
}

// Reads the options, falling back to defaults, and then applies language, sound and orientation
// from them. It runs before initialised is set, so languageChanged does not fill the option texts
// yet.
void Menu::loadRMS() {
    initRMS();
    options = core::RM::getRMSInts(optionsStore);
    int32_t error = core::RM::getRMSError();
    // With error 1 the array is not used, even when one was returned.
    if (options != nullptr && error != 1) {
        // Options are addressed by index, so a record of another length cannot be used. It is
        // deleted, and the dirty mark makes the defaults count as unsaved.
        if (options->length != OPTION_COUNT) {
            platform::Log::write("menu: options record of %d ints replaced by defaults",
                                 static_cast<int>(options->length));
            core::RM::deleteRecordStore(optionsStore);
            // setInitialOptions creates an array only when there is none.
            options = nullptr;
            setInitialOptions(true);
            core::RM::setStoreDirty(optionsStore);
        }
    } else {
        options = nullptr;
        setInitialOptions(true);
    }
    detectLanguage();
    setSoundEnabled(getOption(OPTION_SOUND) != 0);
    // The canvas starts upright (1); a stored orientation is applied here as
    // action 13 does, 0 (a new options array) keeps the start.
    int32_t orientation = getOption(OPTION_ORIENTATION);
    if (orientation != 0) {
        applyOrientation(orientation);
    }
}

void Menu::applyOrientation(int32_t orientation) {
    // A stored value the screen has no rotation for would keep the screen
    // size but turn touches wrongly: keep the orientation as it is.
    if (orientation < 0 || orientation > 3) {
        platform::Log::write("menu: orientation %d ignored", static_cast<int>(orientation));
        return;
    }
    setScreenOrientation(orientation);
}

// Settles on locale 0. The strings are read before languageChanged lays the screen out again with
// them.
void Menu::detectLanguage() {
    setLanguage(0);
    localization::Text::setLocale(0);
    languageChanged();
}

void Menu::languageChanged() {
    // Filling the option texts reads the options, which may not exist earlier; getOption would log
    // a message for each row.
    if (initialised) {
        updateVisualOptions();
    }
    // The new texts can have other widths, so the layout runs after they are in place.
    executeAction(core::ActionHandler::createAction(ACTION_REFRESH, 0));
}

namespace {

// The runtime joins a missing string as "null".
JavaPtr<java::lang::String> joinedText(const JavaPtr<java::lang::String>& s) {
    return s != nullptr ? s : JavaPtr<java::lang::String>(new java::lang::String("null"));
}

JavaPtr<java::lang::String> jadKey(const char* key) {
    return JavaPtr<java::lang::String>(new java::lang::String(key));
}

}  // namespace

void Menu::loadJadParams() {
    // Slot 0 holds the name in capitals, slot 1 the version. Both are non-null, because a missing
    // property is replaced before toUpperCase is called on it.
    jadValues = JavaPtr<JArray<StringRef>>(new JArray<StringRef>(2));
    // A missing name joins as "null", so the stores take the prefix of "NULL".
    (*jadValues)[0] = joinedText(readJad(jadKey("MIDlet-Name")))->toUpperCase();
    (*jadValues)[1] = joinedText(readJad(jadKey("MIDlet-Version")));
}

// Gives the property without surrounding blanks, or null when it is missing.
Menu::StringRef Menu::readJad(const StringRef& key) {
    JavaPtr<javax::microedition::midlet::MIDlet> midlet = getVantlet();
    if (midlet == nullptr) {
        // Before start (and in tests) the properties are still there: they
        // come from a hook every MIDlet shares.
        midlet = jnew<javax::microedition::midlet::MIDlet>();
        midlet->VELMinvokeconstructor();
    }
    StringRef value = midlet->getAppProperty(key);
    return value == nullptr ? nullptr : value->trim();
}

// The fallback covers a missing key. A value that is present goes to parseInt even when it is not
// a number.
int32_t Menu::readJadInt(const StringRef& key, int32_t fallback) {
    StringRef value = readJad(key);
    if (value == nullptr) {
        return fallback;
    }
    return java::lang::Integer::parseInt(value, 10);
}

// ---- input

void Menu::handleSoftkeyInput() {
    // Left wins when both softkeys are pressed. The row is taken before its action runs, since
    // that action may change the menu and with it both rows.
    int32_t row = -1;
    if (consumeSoftkey(SOFTKEY_LEFT_BIT)) {
        row = leftSoftkey;
    } else if (consumeSoftkey(SOFTKEY_RIGHT_BIT)) {
        row = rightSoftkey;
    }
    if (row >= 0) {
        int32_t softkeys = Tables::getValue(menuDefinitions, DEF_SOFTKEYS);
        executeAction(core::RM::getValue(softkeys, row, SOFTKEY_ACTION));
    }
    // Also discards a softkey press that was not used, so it cannot fire later on another screen.
    consumeSoftkeys();
}

void Menu::handleInput() {
    if (root == nullptr) {
        return;
    }
    // The first scrollable widget decides how keys are read. Without one, fire clicks the
    // selection and the direction keys are not consumed here.
    WidgetRef dialog = root->findFirst(gui::Widget::FLAG_SCROLLABLE);
    if (dialog == nullptr) {
        if (selection != nullptr && consumeFIRE()) {
            itemSelected(selection);
        }
    } else {
        // In these menus the row that is most in view becomes the selection, so scrolling alone
        // moves it.
        if (isMenuFlagSet(currentMenu, FLAG_SELECTION_FOLLOWS_SCROLL)) {
            WidgetRef shown = dialog->getMaxVisibleChild();
            if (shown != nullptr && shown != selection) {
                if (selection != nullptr) {
                    itemDeactivated(selection);
                }
                itemActivated(shown);
            }
        }
        // A list with something to select moves the selection; one without is text to page
        // through.
        if (dialog->findFirst(gui::Widget::FLAG_SELECTABLE) != nullptr) {
            handleInteractiveDialogInput();
        } else {
            handleInfoDialogInput(dialog);
        }
    }
    // Runs last. If an action above opened another menu, buildScreen has already dropped the
    // pending softkeys, so the new menu does not receive this press.
    handleSoftkeyInput();
}

void Menu::handleInteractiveDialogInput() {
    if (selection == nullptr) {
        return;
    }
    // One key is handled per call, up and down before fire. At the end of the list the key is used
    // up and the selection stays.
    if (consumeUP()) {
        if (WidgetRef w = getPrevGuiElement(selection); w != nullptr) {
            itemActivated(w);
        }
    } else if (consumeDOWN()) {
        if (WidgetRef w = getNextGuiElement(selection); w != nullptr) {
            itemActivated(w);
        }
    } else if (consumeLEFT() || consumeRIGHT()) {
        // swallowed: a dialog has no sideways motion
    } else if (consumeFIRE()) {
        itemSelected(selection);
    }
}

// Pages through the text instead of moving a selection; fire clicks the selection if there is one.
void Menu::handleInfoDialogInput(const WidgetRef& dialog) {
    if (consumeUP()) {
        dialog->pageUp();
    } else if (consumeDOWN()) {
        dialog->pageDown();
    } else if (consumeLEFT() || consumeRIGHT()) {
        // swallowed
    } else if (consumeFIRE()) {
        itemSelected(selection);
    }
}

bool Menu::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    // The canvas goes first, and a touch it handles does not reach the menu.
    if (GCanvas::handleTouchscreenEvent(type, x, y)) {
        return true;
    }
    if (root == nullptr) {
        return false;
    }
    constexpr int32_t SELECTABLE = gui::Widget::FLAG_SELECTABLE | gui::Widget::FLAG_ENABLED;
    constexpr int32_t CLICKABLE = gui::Widget::FLAG_CLICKABLE | gui::Widget::FLAG_ENABLED;
    switch (type) {
        case TOUCH_PRESS: {
            // Kept for two later tests: whether a drag has begun and whether the release still
            // counts as a tap.
            pressPoint->set(x, y);
            WidgetRef w = root->pick(x, y, SELECTABLE);
            pressedWidget = w;
            if (w == nullptr) {
                return false;
            }
            // A press selects; the click waits for the release, so the finger can still turn the
            // touch into a drag.
            itemActivated(w);
            return true;
        }
        case TOUCH_DRAG: {
            // Once started, a drag keeps its widget even when the finger leaves it.
            if (dragWidget != nullptr) {
                dragWidget->setScrollPosition(0, y);
                return true;
            }
            WidgetRef w = root->pick(x, y, gui::Widget::FLAG_SCROLLABLE);
            // Vertical distance alone starts a drag, and it must exceed the threshold: with a
            // threshold of 8, a move of 8 is still a tap and 9 scrolls.
            int32_t moved = y - pressPoint->y;
            if (w == nullptr || (moved <= DRAG_THRESHOLD && moved >= -DRAG_THRESHOLD)) {
                return false;
            }
            dragWidget = w;
            dragWidget->startScrolling(0, y);
            return true;
        }
        case TOUCH_RELEASE: {
            // A tap (no drag) on the selection clicks it even when a list
            // that centres its selection has moved the row from under the
            // finger since the press.
            const bool tapped = pressedWidget != nullptr && pressedWidget == selection &&
                                std::abs(x - pressPoint->x) <= DRAG_THRESHOLD &&
                                std::abs(y - pressPoint->y) <= DRAG_THRESHOLD;
            // Cleared after tapped was worked out from it and the press point.
            pressedWidget = nullptr;
            pressPoint->set(0, 0);
            // The end of a drag clicks nothing, even when the finger is lifted over the selected
            // row.
            if (dragWidget != nullptr) {
                dragWidget->stopScrolling();
                dragWidget = nullptr;
                deactivateCurrentSelection();
                return true;
            }
            WidgetRef w = root->pick(x, y, SELECTABLE);
            // The selected row is no longer under the finger, so whatever is there now must not
            // get the click.
            if (tapped && w != selection) {
                itemSelected(selection);
                // If the click changed the menu, selection is already null and this does nothing.
                deactivateCurrentSelection();
                return true;
            }
            if (w != nullptr) {
                // Lifting the finger over a widget other than the selection clicks neither of
                // them; the selection just ends.
                if (w == selection) {
                    itemSelected(w);
                }
                deactivateCurrentSelection();
                return true;
            }
            // Widgets that can be clicked but not selected, so the press left no mark on them; the
            // release alone clicks them.
            w = root->pick(x, y, CLICKABLE);
            if (w != nullptr) {
                itemSelected(w);
            }
            deactivateCurrentSelection();
            return w != nullptr;
        }
        default:
            return false;
    }
}

// ---- drawing

void Menu::drawDialog(const GraphicsRef& g, int32_t) {
    // The transition's fade is the screens' own: what the game draws after
    // them (the ride's HUD over a screen fading in) keeps the alpha it had.
    const int32_t alpha = g->getAlpha();
    // Paired with popTranslation below, which undoes the shift a sliding transition leaves for the
    // new screen.
    g->pushTranslation();
    // Draws the old screen and leaves alpha and translation set for the new one, so it has to come
    // before root is drawn.
    drawTransition(g, TRANSITION_FADE);
    if (root != nullptr) {
        // The conditions are evaluated in each drawn frame; the layout runs again when
        // handleConditions reports true.
        if (root->handleConditions(JavaPtr<core::ActionHandler>(this))) {
            root->validate(layoutRect, JavaPtr<core::ActionHandler>(this));
        }
        WidgetRef dialog = root->findFirst(gui::Widget::FLAG_SCROLLABLE);
        if (selection != nullptr && dialog != nullptr) {
            // Scrolls before drawing, so the selection is in view in this same frame.
            dialog->ensureVisible(selection);
        }
        if (selection != nullptr) {
            // Drawn before the tree, so it lies behind the widgets.
            drawSelection(g, selection);
        }
        root->draw(g);
    }
    g->popTranslation();
    g->setAlpha(alpha);
    // Comes after position and alpha are restored, so the bar neither slides nor fades with the
    // screens.
    drawLoadingBar(g);
}

void Menu::drawOldScreen(const GraphicsRef& g) {
    // A transition out of a hidden push has no old screen: only the new one
    // shows.
    if (transitionRoot == nullptr) {
        return;
    }
    if (WidgetRef softkeys = getSoftkeyArea(transitionRoot); softkeys != nullptr) {
        // Just the new screen's softkeys show during a transition. The area is not made visible
        // again, as the old tree is dropped when the transition ends.
        softkeys->setVisible(false);
    }
    transitionRoot->draw(g);
}

// Draws one frame of the transition and advances it. transitionTime runs from 0 to 1024, and
// reaching 1024 ends the transition and lets go of the old tree.
void Menu::drawTransition(const GraphicsRef& g, int32_t kind) {
    if (transitionDirection == 0) {
        return;
    }
    constexpr int32_t ONE = 1024;
    constexpr int32_t HALF = 512;
    const int32_t p = transitionTime;
    const int32_t d = transitionDirection;
    const int32_t w = layoutRect->getWidth();
    bool slide = kind == TRANSITION_SLIDE || kind == TRANSITION_BOTH;
    bool fade = kind == TRANSITION_FADE || kind == TRANSITION_BOTH;
    if (!slide && !fade) {
        // No transition to show: it is over at once, or the loading it holds
        // back would wait for ever.
        transitionDirection = 0;
        transitionRoot = nullptr;
        return;
    }
    int32_t oldAlpha = 0;
    int32_t newAlpha = 0;
    if (fade) {
        int32_t c = p < 0 ? 0 : (p > ONE ? ONE : p);
        if (p < HALF) {
            // The first half fades the old screen out, the second fades the new one in. At 0 the
            // old alpha is 1023 >> 2 = 255, at 510 it is 3 >> 2 = 0; at 612 the new alpha is 50 +
            // 1 = 51 and at 1020 it is 254 + 1 = 255.
            oldAlpha = (ONE - 2 * c - 1) >> 2;
        } else {
            newAlpha = ((c - HALF) >> 1) + 1;
        }
    }
    if (slide) {
        // Shifts by the share of the width already covered. With width 240, time 512 and direction
        // 1 the old screen stands at -120; direction -1 puts it at 120.
        g->translate(-static_cast<int32_t>((static_cast<int64_t>(w) * p * d) >> 10), 0);
    }
    if (fade) {
        g->setAlpha(oldAlpha);
    }
    drawOldScreen(g);
    if (slide) {
        // Adds to the shift above, so the new screen sits exactly one width from the old: at -120
        // + 240 = 120 in that example.
        g->translate(d * w, 0);
    }
    if (fade) {
        g->setAlpha(newAlpha);
    }
    // A slide covers half of the remaining way per frame: 0, 513, 769, 897 and so on. The added 1
    // is needed at the end, where (1024 - 1023) / 2 is 0 and the time would stand still. A fade,
    // alone or with a slide, goes in steps of 102 and so takes 11 frames.
    transitionTime = kind == TRANSITION_SLIDE ? p + (ONE - p) / 2 + 1 : p + ONE / 10;
    if (transitionTime >= ONE) {
        transitionDirection = 0;
        transitionRoot = nullptr;
    }
}

// Before the main pack loads: the bootstrap pack holds what the first
// screens need (the font table and its fonts), so it comes in at once.
void Menu::initialize() {
    GCanvas::initialize();
    core::RM::preloadPack(FIRST_SCREENS_PACK);
    // Without its texts and fonts no screen can show: the launch ends here.
    if (failLaunchOnFileFailure()) {
        return;
    }
    loadJadParams();
    // loadRMS detects the language too, but it does not run while store access is refused, so it
    // is done here. The pack must be in by now, as this reads the string table.
    if (!isRMSAccessAllowed()) {
        detectLanguage();
    }
    localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
}

// Tells the caller whether the launch has ended. The failure is reported and the game stopped
// once; later calls just answer true. Failures count while startupFilesWatched is set.
bool Menu::failLaunchOnFileFailure() {
    if (loadFailureReported) {
        return true;
    }
    const std::string& failure = core::RM::firstFileFailure();
    if (!startupFilesWatched || failure.empty()) {
        return false;
    }
    loadFailureReported = true;
    core::ShellBridge::callPackFailed(failure.c_str());
    stop();
    return true;
}

void Menu::onGameloopStart() {
    GCanvas::onGameloopStart();
    // Loads the options once. The flag is set after loadRMS, because setLanguage and
    // languageChanged behave differently while loading.
    if (!initialised && isRMSAccessAllowed()) {
        loadRMS();
        initialised = true;
    }
}

void Menu::tick() {
    if (currentMenu >= 0 && !menuHidden) {
        handleInput();
    }
}

void Menu::draw(const GraphicsRef& g) {
    if (currentMenu >= 0 && !menuHidden) {
        drawDialog(g, currentMenu);
    }
}

// ---- actions and conditions

void Menu::executeAction(int32_t action) {
    // An action packs its kind and a parameter into one int, the reverse of createAction.
    const int32_t param = getActionParam(action);
    switch (getAction(action)) {
        case ACTION_START_TIMER:
            // Parameter 0 selects the first duration; other parameters name their own timer but
            // share the second duration.
            timerStart(param, param == 0 ? TIMER_0_MS : TIMER_1_MS);
            return;
        case ACTION_LOAD_STEP:
            loadStep();
            return;
        case ACTION_SELECT_ITEM:
            itemSelected(selection);
            return;
        case ACTION_QUIT:
            stop();
            return;
        case ACTION_NOTHING:
        case ACTION_NOTHING_TOO:
            return;
        case ACTION_SOUND:
            // Switches the sound without storing the choice; ACTION_SOUND_OPTION below does both.
            setSoundEnabled(param != 0);
            return;
        case ACTION_APPLY_ORIENTATION:
            applyOrientation(getOption(OPTION_ORIENTATION));
            return;
        case ACTION_SOUND_OPTION:
            setOption(OPTION_SOUND, param);
            setSoundEnabled(param != 0);
            return;
        case ACTION_CHANGE_MENU:
            // Switches without a transition and records no caller, unlike the push action.
            changeMenu(param, 0);
            return;
        case ACTION_PUSH_MENU:
            pushMenu(param);
            return;
        case ACTION_POP_MENU:
            popMenu();
            return;
        case ACTION_LOAD_RESOURCE:
            core::RM::load(param);
            return;
        case ACTION_UNLOAD_RESOURCE:
            core::RM::unload(param);
            return;
        case ACTION_SAVE_OPTIONS:
            // Nothing to save before the options exist.
            if (options != nullptr) {
                saveStore(optionsStore, options);
            }
            return;
        case ACTION_REFRESH:
            refreshDialog();
            return;
        case ACTION_TOGGLE_OPTION:
            toggleOption(param);
            return;
        default:
            // Kinds unknown here go on to the canvas with the packed value whole, so it can unpack
            // the parameter itself.
            GCanvas::executeAction(action);
            return;
    }
}

bool Menu::evaluateCondition(int32_t condition) {
    switch (getCondition(condition)) {
        case CONDITION_PACK_LOADED:
            // loadPending stays 1 from the arming call until the last step, so screens waiting on
            // this do not go on while loading still runs.
            return loadPending == 0 && core::RM::isLoaded();
        case CONDITION_NO_LANGUAGE:
            // A negative language means that none has been chosen.
            return getLanguage() < 0;
        default:
            return GCanvas::evaluateCondition(condition);
    }
}

// Called by the load action, repeatedly until the pack is in. Calls that find a transition running
// or the hold flag set return without loading, so the work does not disturb the animation.
void Menu::loadStep() {
    if (loadPending == 0) {
        // The first call only arms, so the loading screen shows before work.
        loadPending = 1;
        return;
    }
    if (isMenuFlagSet(currentMenu, FLAG_HOLD_LOADING) || transitionDirection != 0) {
        return;
    }
    // Limits the work of one call so that frames keep coming; the rest waits for the next call.
    for (int32_t i = 0; i < LOADS_PER_FRAME; ++i) {
        bool more = core::RM::load();
        // Goes to 0 when loading ends, whether it succeeded or failed.
        loadPending = more ? 1 : 0;
        if (more) {
            continue;
        }
        // load() also returns false after a failure, so this must be checked before anything is
        // set up from the loaded resources.
        if (core::RM::loadFailed()) {
            // Half a pack cannot run the game: end it and say why.
            failLaunchOnFileFailure();
            return;
        }
        // Reached on the call whose last step completes the pack without a failure.
        initializeCachedResources();
        return;
    }
}

}  // namespace menu
