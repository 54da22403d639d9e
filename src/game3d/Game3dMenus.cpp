// game3d::Game3d, its menu screens: the hooks through which the game fills
// the menu layer's screens (where items go, the softkey area, the row
// highlight, the default options), the custom lists (missions, statistics,
// achievements, the intro text, the trick book filter), the music jukebox
// badges and buttons, the link between the sound switch and the device's
// playlist, and the values of the trick-gesture overlay. Loop thread only.
// A screen that lacks a widget a step looks for skips that step.
#include <climits>
#include <cstdint>

#include "core/RM.h"
#include "core/ShellBridge.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "java/lang/String.h"
#include "localization/Text.h"

namespace game3d {

namespace menuscreens {

using core::tables::Tables;

// Widget types of the game's screens.
constexpr int32_t WT_PANEL = 1;
// These numbers are widget types of the game's menu definitions: initFromType and the
// findByWidgetType searches take them as they stand, so a change here has to go together with the
// definition tables.
constexpr int32_t WT_INTRO_TITLE = 5;
constexpr int32_t WT_HEADER_ROW_A = 6;
constexpr int32_t WT_JUKEBOX_HOST = 7;
constexpr int32_t WT_JUKEBOX_BADGE = 8;
constexpr int32_t WT_HEADER_ROW_B = 9;
constexpr int32_t WT_HEADER = 10;
constexpr int32_t WT_HEADER_FALLBACK = 11;
constexpr int32_t WT_SOFTKEY_AREA = 12;
constexpr int32_t WT_TEXT_BOX = 13;
constexpr int32_t WT_LEFT_SOFTKEY = 14;
constexpr int32_t WT_RIGHT_SOFTKEY = 15;
constexpr int32_t WT_INTRO_TEXT = 16;
constexpr int32_t WT_JUKEBOX_FRAME = 20;
constexpr int32_t WT_MISSION_LIST = 22;
constexpr int32_t WT_LIST_ROW_A = 24;
constexpr int32_t WT_MISSION_ROW = 25;
constexpr int32_t WT_LIST_ROW_B = 26;
constexpr int32_t WT_LIST_ROW_C = 27;
constexpr int32_t WT_TILES = 38;
constexpr int32_t WT_TILE = 39;
constexpr int32_t WT_TEXT_BOX_ITEM = 45;
constexpr int32_t WT_GRID_ITEM = 49;
constexpr int32_t WT_GRID = 51;
// Widget ids of tiles that keep their own look.
constexpr int32_t TILE_PLAIN_A = 31;
constexpr int32_t TILE_PLAIN_B = 32;
constexpr int32_t TILE_COLOUR = 0x7FFF0000;  // ARGB: half-transparent red
// Row highlight: spacing in pixels and fonts.
constexpr int32_t ROW_SPACING_ACTIVE = 12;
constexpr int32_t ROW_SPACING_INACTIVE = 6;
constexpr int32_t FONT_ACTIVE = 2;
constexpr int32_t FONT_INACTIVE = 1;
constexpr int32_t FONT_DISABLED = 3;
// Widget tree node of a label and value row, and the children's spacing.
constexpr int32_t NODE_LABEL_VALUE = 30;
constexpr int32_t LABEL_SPACING = 8;
// Tables and their columns.
constexpr int32_t MEDALS = 289;
constexpr int32_t MEDAL_IMAGE = 1;
constexpr int32_t INTRO = 327;
constexpr int32_t MISSION_KIND = 0;
constexpr int32_t MISSION_FLAG = 5;
// Upper bound for a mission taken from a click action, which createMissionsMenu checks before it
// reads the tables: 0 to 6 pass.
constexpr int32_t MISSION_COUNT = 7;
// LABEL and VALUE_TEXT are the same columns in the statistics and achievements tables; the columns
// after them differ. Column 5, for one, holds flags for a statistic but the progress condition for
// an achievement.
constexpr int32_t LABEL = 0;
constexpr int32_t STAT_FORMAT = 2;
constexpr int32_t VALUE_TEXT = 3;
constexpr int32_t STAT_FLAGS = 5;
// A bit tested within the STAT_FLAGS column, not a column number like its neighbours.
constexpr int32_t STAT_HIDDEN = 1;
constexpr int32_t ACH_SHOWS_PROGRESS = 4;
constexpr int32_t ACH_PROGRESS = 5;
constexpr int32_t ACH_DONE = 6;
// Statistic display formats.
constexpr int32_t FORMAT_DISTANCE = 6;
constexpr int32_t FORMAT_TIME = 7;
constexpr int32_t FORMAT_PERCENT = 8;
// A distance statistic counts units of 1380/1024 of the shown unit.
constexpr int64_t DISTANCE_SCALE = 1380;
// Texts.
constexpr int32_t TEXT_VERSION = 0;
constexpr int32_t TEXT_ACHIEVED = 132;
constexpr int32_t TEXT_NOT_ACHIEVED = 133;
constexpr int32_t TEXT_INTRO_TITLE = 345;
// A mission row's kind: a timed qualification run (with tricks to show), a
// timed show run, a score run (with tricks to show). Our one score run that
// asks for no trick is the trick school, and its row's text is its name.
constexpr int32_t TEXT_QUALIFIER_ROW = 43;
constexpr int32_t TEXT_QUALIFIER_TRICKS_ROW = 41;
constexpr int32_t TEXT_SHOW_RACE_ROW = 44;
constexpr int32_t TEXT_SCORE_RUN_ROW = 45;
constexpr int32_t TEXT_SCORE_RUN_TRICKS_ROW = 42;
// Menus, actions, conditions and sounds.
constexpr int32_t MENU_LOADING = 5;
constexpr int32_t LOADING_BACKGROUND = 13;
constexpr int32_t ACTION_JUKEBOX_PAUSING = 54;
constexpr int32_t ACTION_JUKEBOX = 55;
constexpr int32_t ACTION_START_MISSION = 25;
constexpr int32_t ACTION_ACHIEVEMENT = 52;
constexpr int32_t CONDITION_STATISTIC = 16;
constexpr int32_t MAX_JUKEBOX_HOSTS = 4;
constexpr int32_t SOUND_MENU_FROM_MAIN = 1;
constexpr int32_t SOUND_MENU = 4;
// With 10 fraction bits this is alpha 47, the same ceiling drawGestureOverlay clamps to through
// OVERLAY_MAX_ALPHA. Change the two together, or the fade-out starts above or below the alpha that
// was on screen.
constexpr int32_t OVERLAY_END = 47 << 10;  // fixed point
constexpr int32_t OVERLAY_FRAMES = 15;
// 48128 / 15 rounds down to 3208, so fifteen steps reach 48120, just short of the end (alpha 46).
// The sixteenth passes it and the clamp in drawGestureOverlay holds the alpha at 47.
constexpr int32_t OVERLAY_STEP = OVERLAY_END / OVERLAY_FRAMES;

// The shown distance of a distance statistic, limited to an int.
int32_t shownDistance(int32_t value) {
    // The product needs 64 bits, as it leaves an int from a value of 1556148 on. Example: 1000
    // gives 1380000 >> 10 = 1347, rounded down.
    const int64_t scaled = (int64_t{value} * DISTANCE_SCALE) >> 10;
    // After the shift the result can still be about a third larger than the input, so it is
    // limited here instead of wrapping to the other sign.
    return scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : int32_t(scaled);
}

JavaPtr<java::lang::String> statisticText(int32_t format, int32_t value) {
    using localization::Text;
    // A format without a case of its own is shown as a plain integer.
    switch (format) {
        case FORMAT_TIME:
            return Text::formatAsTime(value);
        case FORMAT_PERCENT:
            return Text::formatAsPercentage(value);
        case FORMAT_DISTANCE:
            return Text::formatAsDistance(shownDistance(value));
        default:
            return java::lang::String::valueOf(value);
    }
}

// The first child of w, or null when it has none.
Game3d::WidgetRef firstChildOf(const Game3d::WidgetRef& w) {
    // Accepts null, so a caller can pass on the result of a search and test once at the end.
    return w != nullptr && w->getNumChildren() > 0 ? w->getChild(0) : nullptr;
}

// Child i of a label and value row gets spacing and text, when it exists.
void setRowCell(const Game3d::WidgetRef& row, int32_t i, int32_t text) {
    // A row with fewer cells is left as it is; the row itself must not be null.
    if (row->getNumChildren() <= i) {
        return;
    }
    Game3d::WidgetRef cell = row->getChild(i);
    cell->setSpacing(LABEL_SPACING, 0);
    cell->setText(text);
}

}  // namespace menuscreens

using namespace menuscreens;

// ---- hooks of the menu layer

int32_t Game3d::getSoftkeyWidgetType(int32_t index) {
    // Index 1 is the right softkey and any other index gives the left one.
    return index == 1 ? WT_RIGHT_SOFTKEY : WT_LEFT_SOFTKEY;
}

Game3d::WidgetRef Game3d::getSoftkeyArea(const WidgetRef& screen) {
    return screen->findFirst(WT_SOFTKEY_AREA, -1);
}

// Chooses the parent for a new widget by its type. When the type has no case, or the screen has no
// such container, the widget goes on the screen itself; the result is null only if the screen is
// null.
Game3d::WidgetRef Game3d::getContainerFor(const WidgetRef& screen, const WidgetRef& widget) {
    if (screen == nullptr || widget == nullptr) {
        return screen;
    }
    WidgetRef container;
    switch (widget->getWidgetType()) {
        case WT_INTRO_TITLE:
        case WT_HEADER_ROW_A:
        case WT_HEADER_ROW_B:
            container = screen->findByWidgetType(WT_HEADER);
            if (container == nullptr) {
                container = screen->findByWidgetType(WT_HEADER_FALLBACK);
            }
            break;
        case WT_INTRO_TEXT:
        case WT_TEXT_BOX_ITEM:
            container = screen->findByWidgetType(WT_TEXT_BOX);
            break;
        case WT_LIST_ROW_A:
        case WT_MISSION_ROW:
        case WT_LIST_ROW_B:
            container = screen->findByWidgetType(WT_MISSION_LIST);
            break;
        case WT_TILE:
            container = screen->findByWidgetType(WT_TILES);
            break;
        case WT_GRID_ITEM:
            container = screen->findByWidgetType(WT_GRID);
            break;
        default:
            break;
    }
    return container != nullptr ? container : screen;
}

bool Game3d::isRMSAccessAllowed() {
    return true;
}

void Game3d::itemCreated(const WidgetRef& widget) {
    Menu::itemCreated(widget);
    // A new item starts in the inactive look, which also gives disabled rows their font before
    // anything has been pressed.
    setItemBorder(widget, false);
}

void Game3d::itemDeactivated(const WidgetRef& widget) {
    Menu::itemDeactivated(widget);
    setItemBorder(widget, false);
}

void Game3d::itemActivated(const WidgetRef& widget) {
    Menu::itemActivated(widget);
    setItemBorder(widget, true);
}

void Game3d::handleSoftkeyInput() {
    Menu::handleSoftkeyInput();
}

// Screens change without a transition until the menus proper run.
void Game3d::drawTransition(const GraphicsRef& g, int32_t kind) {
    // The states are compared by order, so the place of a new state among the constants decides
    // whether its screens get a transition.
    Menu::drawTransition(g, state < STATE_MENUS ? 0 : kind);
}

void Game3d::languageChanged() {
    Menu::languageChanged();
    // The version text is filled from the MIDlet-Version property again on each language change,
    // after the menu layer has handled the change.
    localization::Text::prepareVarText(
        TEXT_VERSION, readJad(StringRef(new java::lang::String("MIDlet-Version"))));
    if (state == STATE_PAUSED) {
        prepareMissionStart(mission);
    }
}

// The game's own values are written only when defaults are asked for; otherwise the options stay
// as the menu layer left them.
void Game3d::setInitialOptions(bool setDefaults) {
    Menu::setInitialOptions(setDefaults);
    if (!setDefaults) {
        return;
    }
    options[OPTION_BIKE] = 0;
    options[OPTION_CHARACTER] = 0;
    options[OPTION_GHOST] = 1;
    options[OPTION_TILT] = 1;
    options[OPTION_SOUND] = 1;
}

// Styles an item by its widget type for the three item hooks: created and deactivated pass false,
// activated passes true. Types without a case keep their look.
void Game3d::setItemBorder(const WidgetRef& widget, bool active) {
    switch (widget->getWidgetType()) {
        case WT_LIST_ROW_A:
        case WT_LIST_ROW_B:
        case WT_LIST_ROW_C: {
            WidgetRef label = firstChildOf(widget);
            // A row without a child has nothing to restyle, and the refresh below is skipped as
            // well.
            if (label == nullptr) {
                return;
            }
            label->setSpacing(active ? ROW_SPACING_ACTIVE : ROW_SPACING_INACTIVE,
                              label->getSpacingY());
            // Active is tested before enabled, so a disabled row still gets the active font while
            // it is the active one; it returns to the disabled font on deactivation.
            label->setFont(active                ? FONT_ACTIVE
                           : widget->isEnabled() ? FONT_INACTIVE
                                                 : FONT_DISABLED);
            // The new spacing and font can change the label's size, so a refresh is requested
            // after both are set. Mission rows and tiles do not ask for one.
            executeAction(createAction(ACTION_REFRESH, 0));
            break;
        }
        case WT_MISSION_ROW: {
            // A mission row is not restyled when pressed, but a locked one
            // reads as locked: its label in the disabled font, as the other
            // lists show theirs (the same glyphs, so the layout stands).
            WidgetRef label = widget->findByType(gui::Widget::TYPE_TEXT);
            if (label != nullptr) {
                label->setFont(widget->isEnabled() ? FONT_INACTIVE : FONT_DISABLED);
            }
            break;
        }
        case WT_TILE:
            if (widget->getWidgetID() != TILE_PLAIN_A && widget->getWidgetID() != TILE_PLAIN_B) {
                // The colour is set in both cases; the fill is what switches the highlight on and
                // off.
                widget->setColor(TILE_COLOUR);
                widget->setFill(active);
            }
            break;
        default:
            break;
    }
}

// Adjusts a screen that the menu layer has built: jukebox buttons if the device has a playlist, a
// header as wide as the view, and the images or sizes of the loading and splash screens. The base
// call comes first, and every widget searched for here is tested for null before use.
void Game3d::onMenuCreated(const WidgetRef& screen, int32_t menu) {
    Menu::onMenuCreated(screen, menu);
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable()) {
        addJukeboxButtons(screen, menu);
    }
    const int32_t viewWidth = viewport->getWidth();
    WidgetRef header = screen->findByWidgetType(WT_HEADER);
    // A negative image number means the header has no image, so it is ruled out before the width
    // is looked up. A header image at least as wide as the view keeps its size.
    if (header != nullptr && header->getImage() >= 0 &&
        core::RM::getWidth(header->getImage()) < viewWidth) {
        header->setFixedSize(viewWidth, -1);
    }
    if (menu == MENU_LOADING) {
        screen->setImage(LOADING_BACKGROUND);
    }
    if (menu == MENU_SPLASH_PORTRAIT || menu == MENU_SPLASH_LANDSCAPE) {
        WidgetRef panel = screen->findByWidgetType(WT_PANEL);
        if (panel != nullptr) {
            panel->setFixedSize(viewWidth, viewport->getHeight());
        }
    }
}

// Gives each suitable host widget a badge and a click action. The badge and its host share one
// action, so a press on either does the same. A screen without hosts uses its header row instead,
// if it has one.
void Game3d::addJukeboxButtons(const WidgetRef& screen, int32_t menu) {
    const int32_t typeTable = Tables::getValue(menuDefinitions, DEF_WIDGET_TYPES);
    // Each call builds a new badge, because every host needs a child widget of its own. The
    // explicit constructor call comes before initFromType, in the same order as in
    // newLabelValueRow.
    auto badge = [&](int32_t action) {
        WidgetRef b = jnew<gui::Widget>();
        b->VELMinvokeconstructor();
        b->initFromType(typeTable, WT_JUKEBOX_BADGE);
        b->setClickAction(action);
        return b;
    };
    gui::Widget::WidgetArray hosts(new JArray<WidgetRef>(MAX_JUKEBOX_HOSTS));
    const int32_t found = screen->findWidgetsByWidgetType(WT_JUKEBOX_HOST, hosts, 0);
    // This branch is taken only when no host was found at all. Hosts that the loop below rejects
    // do not lead back to the header row.
    if (found == 0) {
        WidgetRef row = screen->findByWidgetType(WT_HEADER_ROW_B);
        if (row != nullptr) {
            const int32_t action = createAction(ACTION_JUKEBOX, 0);
            row->setClickAction(action);
            row->addChild(badge(action));
        }
        return;
    }
    // The ride menu has its own action, so that opening the jukebox there can be told apart from
    // opening it in the other menus.
    const int32_t action =
        createAction(menu == MENU_RIDE ? ACTION_JUKEBOX_PAUSING : ACTION_JUKEBOX, 0);
    for (int32_t i = 0; i < found; ++i) {
        WidgetRef host = (*hosts)[i];
        WidgetRef parent = host->getParent();
        WidgetRef grandparent = parent != nullptr ? parent->getParent() : nullptr;
        // A host counts only if its grandparent is a jukebox frame or a header; the null tests
        // cover hosts too close to the top of the tree. Other hosts get neither badge nor action.
        if (grandparent == nullptr || (grandparent->getWidgetType() != WT_JUKEBOX_FRAME &&
                                       grandparent->getWidgetType() != WT_HEADER)) {
            continue;
        }
        host->addChild(badge(action));
        host->setClickAction(action);
    }
}

// Returns a mask with a single bit, not a trick number: the lowest of the newly unlocked tricks,
// or 0 when there are none.
int32_t Game3d::newTrickFilter() const {
    const uint32_t mask = static_cast<uint32_t>(newlyUnlockedTricks);
    // Adding 1 to the inverted mask gives its two's complement, and the AND keeps the lowest set
    // bit: 12 (binary 1100) gives 4. The unsigned type keeps this well defined for every bit, the
    // top one included.
    return static_cast<int32_t>(mask & (~mask + 1));
}

// The custom value is the number of the table a screen is built from, and it picks the builder; a
// table without a case leaves the screen unchanged.
void Game3d::createCustomMenu(const WidgetRef& screen, int32_t menu, int32_t custom) {
    switch (custom) {
        case TABLE_STATISTICS:
            createStatisticsMenu(screen, TABLE_STATISTICS);
            break;
        case TABLE_ACHIEVEMENTS:
            createAchievementsMenu(screen, TABLE_ACHIEVEMENTS);
            break;
        case TRICK_TABLE:
            // The plain trick book is narrowed to one new trick, and its filter is 0 when nothing
            // is new. The other trick book menus pass -1, a mask with every bit set.
            createTrickBookMenu(menu, screen, TRICK_TABLE,
                                menu == MENU_TRICK_BOOK ? newTrickFilter() : -1);
            break;
        case INTRO:
            createIntroMenu(screen);
            break;
        case TABLE_MISSIONS:
            createMissionsMenu(screen);
            break;
        case TABLE_STAGES:
            createLocationAwardMenu(screen);
            break;
        default:
            break;
    }
}

// ---- the custom lists

void Game3d::createIntroMenu(const WidgetRef& screen) {
    WidgetRef title = screen->findByWidgetType(WT_INTRO_TITLE);
    if (title != nullptr) {
        title->setText(TEXT_INTRO_TITLE);
    }
    WidgetRef text = screen->findByWidgetType(WT_INTRO_TEXT);
    if (text != nullptr) {
        // The text number is read once, while the screen is built, so introTextId has to be set
        // before the intro menu is created.
        text->setText(introTextId);
    }
}

// Completes rows the menu layer has already put in the list and adds none: each mission row gets
// its medal image and, if it has no text yet, a label chosen from the mission table.
void Game3d::createMissionsMenu(const WidgetRef& screen) {
    WidgetRef list = screen->findByWidgetType(WT_MISSION_LIST);
    if (list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->getNumChildren(); ++i) {
        WidgetRef row = list->getChild(i);
        const int32_t click = row->getClickAction();
        const int32_t m = getActionParam(click);
        // The list may hold rows that do something else. The action and the range are both checked
        // because m is used below as a row of the mission table.
        if (getAction(click) != ACTION_START_MISSION || m < 0 || m >= MISSION_COUNT) {
            continue;
        }
        WidgetRef medal = row->findByType(gui::Widget::TYPE_IMAGE);
        if (medal != nullptr) {
            if (medal->getParent() != nullptr) {
                medal->getParent()->setLayout(gui::Widget::LAYOUT_HFLOW);
            }
            // The medal a mission has earned is used as a row of the medal table, which supplies
            // the image number.
            medal->setImage(core::RM::getValue(MEDALS, getMissionMedal(m), MEDAL_IMAGE));
        }
        WidgetRef label = row->findByType(gui::Widget::TYPE_TEXT);
        // A text number of 0 or more means the row brought its own label, which is kept; only a
        // negative one is filled in here.
        if (label == nullptr || label->getText() >= 0) {
            continue;
        }
        const int32_t kind = core::RM::getValue(TABLE_MISSIONS, m, MISSION_KIND);
        const bool tricks = core::RM::getValue(TABLE_MISSIONS, m, MISSION_TRICKS) != 0;
        const bool flagged = core::RM::getValue(TABLE_MISSIONS, m, MISSION_FLAG) != 0;
        // Kind 1 is a race against the clock, 2 a score run; the jumps' rows
        // carry their own texts.
        if (kind == 1) {
            // The flag outranks the tricks: a flagged mission gets text 44 even if it lists
            // tricks. Without the flag, tricks give 41 and no tricks 43.
            label->setText(flagged  ? TEXT_SHOW_RACE_ROW
                           : tricks ? TEXT_QUALIFIER_TRICKS_ROW
                                    : TEXT_QUALIFIER_ROW);
        } else if (kind == 2) {
            label->setText(tricks ? TEXT_SCORE_RUN_TRICKS_ROW : TEXT_SCORE_RUN_ROW);
        }
    }
}

// Builds a row from the label and value node of the widget trees. The cells come without their
// texts; the callers fill cell 0 with the label and cell 1 with the value.
Game3d::WidgetRef Game3d::newLabelValueRow() {
    WidgetRef row = jnew<gui::Widget>();
    row->VELMinvokeconstructor();
    row->initWidget(Tables::getValue(menuDefinitions, DEF_WIDGET_TYPES),
                    Tables::getValue(menuDefinitions, DEF_WIDGET_TREES), NODE_LABEL_VALUE);
    return row;
}

// Lists the statistics that are not hidden. Values are formatted while the screen is built, so a
// statistic that changes later shows its new value only when its text is written again.
void Game3d::createStatisticsMenu(const WidgetRef& screen, int32_t table) {
    int32_t count = 0;
    for (int32_t r = 0; r < core::RM::getHeight(table); ++r) {
        if ((core::RM::getValue(table, r, STAT_FLAGS) & STAT_HIDDEN) != 0) {
            continue;
        }
        const int32_t valueText = core::RM::getValue(table, r, VALUE_TEXT);
        // A cell holds a text number, not a string, so the formatted value is stored under the
        // text number of this table row. Two rows sharing a number would both show the later
        // value.
        localization::Text::setString(valueText,
                                      statisticText(core::RM::getValue(table, r, STAT_FORMAT),
                                                    core::RM::getValue(table, r, STAT_VALUE)));
        WidgetRef row = newLabelValueRow();
        setRowCell(row, 0, core::RM::getValue(table, r, LABEL));
        setRowCell(row, 1, valueText);
        // The count returned by addWidget goes into the next call. Hidden rows leave the loop
        // earlier and so do not advance it.
        count = addWidget(screen, row, count);
    }
}

void Game3d::createAchievementsMenu(const WidgetRef& screen, int32_t table) {
    using localization::Text;
    int32_t count = 0;
    for (int32_t r = 0; r < core::RM::getHeight(table); ++r) {
        WidgetRef row = newLabelValueRow();
        // The action carries the table row, so a click still finds its achievement whatever
        // position the widget has on the screen.
        row->setClickAction(createAction(ACTION_ACHIEVEMENT, r));
        const int32_t valueText = core::RM::getValue(table, r, VALUE_TEXT);
        const int32_t progress = core::RM::getValue(table, r, ACH_PROGRESS);
        // The cases are tested in order: a finished achievement reads as achieved even if it has
        // progress to show, and one without progress to show reads as not achieved.
        if (core::RM::getValue(table, r, ACH_DONE) != 0) {
            Text::setString(valueText, TEXT_ACHIEVED);
        } else if (core::RM::getValue(table, r, ACH_SHOWS_PROGRESS) == 0) {
            Text::setString(valueText, TEXT_NOT_ACHIEVED);
        } else if (getCondition(progress) == CONDITION_STATISTIC) {
            // For a statistic condition, parameter 0 is the row in the statistics table and
            // parameter 1 the target. With a row past the table's end, or another kind of
            // condition, the value text keeps the string it had.
            const int32_t statistic = getConditionParam0(progress);
            if (statistic < core::RM::getHeight(TABLE_STATISTICS)) {
                Text::setString(valueText,
                                Text::formatAsXoutofY(
                                    core::RM::getValue(TABLE_STATISTICS, statistic, STAT_VALUE),
                                    getConditionParam1(progress)));
            }
        }
        setRowCell(row, 0, core::RM::getValue(table, r, LABEL));
        setRowCell(row, 1, valueText);
        count = addWidget(screen, row, count);
    }
}

// ---- sound and the device's playlist

void Game3d::setSoundEnabled(bool on) {
    using core::ShellBridge;
    Menu::setSoundEnabled(on);
    // The old position is saved before it is overwritten, because only a real change from on to
    // off may record what the playlist was doing.
    const bool wasOn = soundSwitchOn;
    soundSwitchOn = on;
    bool gameMusic = on;
    if (ShellBridge::callIsPlaylistFunctionalityAvailable()) {
        if (!on && wasOn) {
            // Has to be read before the stop below. Without the wasOn test, a second switch-off
            // would find the list already stopped and forget that the music should come back.
            musicWasPlaying = playlistIsPlaying();
            ShellBridge::callIfSet(ShellBridge::playlistStop);
        } else if (on && musicWasPlaying) {
            // The memory is used up here, so the playlist is restarted once for each time the
            // switch stopped it.
            musicWasPlaying = false;
            ShellBridge::callIfSet(ShellBridge::playlistStart);
            // The player's own music is back, so the game's menu music must not start over it.
            gameMusic = false;
        }
    }
    // Reached with gameMusic true on every call with on set that did not restart the playlist,
    // even if the sound was on before. Nothing is played up to and including the splash state.
    if (gameMusic && state > STATE_SPLASH) {
        playSound(getMenuCaller(getCurrentMenu()) == MENU_MAIN ? SOUND_MENU_FROM_MAIN : SOUND_MENU);
    }
}

// The button numbers are those of onJukeboxButtonPressed: 0 play, 1 open, 2 previous, 3 next, 4
// pause, 5 stop. Pause shows while playing and stop while paused; play shows whenever nothing is
// playing, so also in a pause.
bool Game3d::isJukeboxButtonVisible(int32_t button) {
    using core::ShellBridge;
    const bool playing = playlistIsPlaying();
    const bool paused = playlistIsPaused();
    switch (button) {
        case 0:
            // The count hook may be unset and is tested before the call; without it, or with an
            // empty playlist, there is no play button.
            return !playing && ShellBridge::playlistItemCount != nullptr &&
                   ShellBridge::playlistItemCount() > 0;
        case 1:
            return true;
        case 2:
            // Besides a list that is playing or paused, this needs the shell to report an entry in
            // that direction.
            return (paused || playing) && ShellBridge::askIfSet(ShellBridge::playlistHasPrev);
        case 3:
            return (paused || playing) && ShellBridge::askIfSet(ShellBridge::playlistHasNext);
        case 4:
            return playing;
        case 5:
            return paused;
        default:
            return false;
    }
}

// Play switches the game's sound on first, so that the game's own music
// does not start over the player's.
void Game3d::onJukeboxButtonPressed(int32_t button) {
    using core::ShellBridge;
    switch (button) {
        case 0:
            // The option is toggled only when it is off, as toggling it when on would switch the
            // sound off.
            if (getOption(OPTION_SOUND) == 0) {
                toggleOption(OPTION_SOUND);
            }
            // Stays between the switch and the playlist's start: it silences game sound that is
            // already running, or that switching on has just begun, before the player's music sets
            // in.
            stopSound();
            ShellBridge::callIfSet(ShellBridge::playlistStart);
            break;
        case 1:
            ShellBridge::callIfSet(ShellBridge::playlistOpen);
            break;
        case 2:
            ShellBridge::callIfSet(ShellBridge::playlistPrev);
            break;
        case 3:
            ShellBridge::callIfSet(ShellBridge::playlistNext);
            break;
        case 4:
            ShellBridge::callIfSet(ShellBridge::playlistPause);
            break;
        case 5:
            ShellBridge::callIfSet(ShellBridge::playlistStop);
            break;
        default:
            break;
    }
}

// ---- the trick-gesture overlay

void Game3d::startGestureOverlay(int32_t first, int32_t second) {
    // Starts the fade-in from alpha 0, even if an overlay is still showing. From here
    // drawGestureOverlay moves the progress by one step per draw, so the speed follows the frame
    // rate. With a negative second image the steps run but nothing is drawn.
    gestureProgress = 0;
    gestureFirst = first;
    gestureSecond = second;
    gestureStep = OVERLAY_STEP;
}

void Game3d::stopGestureOverlay() {
    // A step of 0 means no overlay and a negative one a fade-out under way; starting again would
    // throw the alpha back to full.
    if (gestureStep <= 0) {
        return;
    }
    gestureFirst = -1;
    // The progress keeps growing while the overlay is open, so it is set back to the end value;
    // otherwise the alpha would stay at 47 for as long as the overshoot lasted. A stop during the
    // fade-in therefore goes through full alpha.
    gestureProgress = OVERLAY_END;
    // Counting down from 48128 by 3208 leaves 8 after fifteen draws; the sixteenth makes the
    // progress negative, and drawGestureOverlay then sets the step to 0. The second image is kept,
    // as it is still drawn during the fade.
    gestureStep = -OVERLAY_STEP;
}

}  // namespace game3d
