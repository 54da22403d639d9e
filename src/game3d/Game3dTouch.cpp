// game3d::Game3d, its touch buttons: the routing of a touch event (menus,
// then the ride's buttons and gestures, the selection screen, the jukebox),
// the layout tables of 9 ints a row (mode mask, press action, release action,
// condition, placement flags, image, grid column, grid row, pressed state),
// their placement on the 72-pixel grid of the view, the hit test with the
// pressed state kept in column 8 of the table's own storage, and their
// drawing. Coordinates are screen pixels. Loop thread only: touch events are
// applied at the start of a frame.
//
// A pressed button whose key the release would free is never left held: a
// release anywhere frees it, and so does the button ceasing to be live (the
// mode changes or its condition turns false) before any release arrives.
#include <cstdint>
#include <vector>

#include "core/ShellBridge.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"

namespace game3d {

namespace touchbuttons {

using core::tables::Tables;

// Columns of a layout row.
constexpr int32_t ROW_INTS = 9;
constexpr int32_t COL_MODES = 0;
constexpr int32_t COL_PRESS = 1;
constexpr int32_t COL_RELEASE = 2;
constexpr int32_t COL_CONDITION = 3;
constexpr int32_t COL_FLAGS = 4;
constexpr int32_t COL_IMAGE = 5;
constexpr int32_t COL_GRID_X = 6;
constexpr int32_t COL_GRID_Y = 7;
constexpr int32_t COL_PRESSED = 8;
// Placement flags.
constexpr int32_t PLACE_CENTRED_X = 1;
constexpr int32_t PLACE_CENTRED_Y = 2;
constexpr int32_t PLACE_FROM_RIGHT = 8;
constexpr int32_t PLACE_FROM_BOTTOM = 32;
// The grid and the buttons, pixels.
constexpr int32_t GRID = 72;
constexpr int32_t GRID_MARGIN = 8;
constexpr int32_t BUTTON = 64;
constexpr int32_t RIDE_ENLARGEMENT = 8;
// Drawn under a pressed button.
constexpr int32_t IMAGE_PRESSED = 64;
// The steering keys and the texts of their names.
constexpr int32_t STEERING_KEYS[] = {32, 64, 128, 256};
constexpr int32_t STEERING_KEY_FIRST_TEXT = 295;

int32_t touchRowCount(const Game3d::Ints& cells) {
    return cells == nullptr ? 0 : cells->length / ROW_INTS;
}

}  // namespace touchbuttons

using namespace touchbuttons;

// ---- routing

bool Game3d::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    if (Menu::handleTouchscreenEvent(type, x, y)) {
        return true;
    }
    if (state == STATE_RIDE || state == STATE_RIDE_STEPPED) {
        return handleTouchscreenEventsIngame(type, x, y);
    }
    const int32_t menu = getCurrentMenu();
    if (menu == MENU_CHARACTER_SELECTION) {
        return handleTouchscreenEventsCharacterBikeSelection(type, x, y);
    }
    if (core::ShellBridge::callIsPlaylistFunctionalityAvailable() &&
        (menu == MENU_JUKEBOX || menu == MENU_JUKEBOX_PAUSED)) {
        checkTouchscreenUIButtons(TOUCH_LAYOUT_JUKEBOX, type, x, y, false);
    }
    return false;
}

// ---- placement

void Game3d::placeTouchButton(const Ints& cells, int32_t row, int32_t& x, int32_t& y) {
    const int32_t base = row * ROW_INTS;
    const int32_t flags = (*cells)[base + COL_FLAGS];
    const int32_t gx = (*cells)[base + COL_GRID_X] * GRID + GRID_MARGIN;
    const int32_t gy = (*cells)[base + COL_GRID_Y] * GRID + GRID_MARGIN;
    const int32_t width = viewport->right - viewport->left;
    const int32_t height = viewport->bottom - viewport->top;
    if ((flags & PLACE_CENTRED_X) != 0) {
        x = viewport->left - BUTTON / 2 + gx + (width % BUTTON) / 2;
    } else if ((flags & PLACE_FROM_RIGHT) != 0) {
        x = viewport->right - gx - BUTTON;
    } else {
        x = gx;
    }
    if ((flags & PLACE_CENTRED_Y) != 0) {
        y = viewport->top - BUTTON / 2 + gy + (height % BUTTON) / 2;
    } else if ((flags & PLACE_FROM_BOTTOM) != 0) {
        y = viewport->bottom - gy - BUTTON;
    } else {
        y = gy;
    }
}

bool Game3d::isTouchButtonLive(const Ints& cells, int32_t row, int32_t mode) {
    const int32_t base = row * ROW_INTS;
    return ((*cells)[base + COL_MODES] & mode) != 0 &&
           evaluateCondition((*cells)[base + COL_CONDITION]);
}

// Marks the row released; its release action runs when always is set or
// when it frees keys.
void Game3d::releaseTouchButton(const Ints& cells, int32_t row, bool always) {
    const int32_t base = row * ROW_INTS;
    (*cells)[base + COL_PRESSED] = 0;
    const int32_t action = (*cells)[base + COL_RELEASE];
    if (action != 0 && (always || getAction(action) == ACTION_RELEASE_KEYS)) {
        executeAction(action);
    }
}

// ---- hit test

int32_t Game3d::checkTouchscreenUIButtons(int32_t table, int32_t type, int32_t px, int32_t py,
                                          bool enlarge) {
    const Ints cells = core::tables::Tables::getInts(table);
    const int32_t rows = touchRowCount(cells);
    const int32_t mode = getTouchscreenUIMode();
    const int32_t grow = enlarge ? RIDE_ENLARGEMENT : 0;
    // Which buttons are live is settled before any of them acts: a button
    // that a press brings up (pause, in play's place) must not take that
    // same press too.
    std::vector<bool> live(static_cast<size_t>(rows > 0 ? rows : 0));
    for (int32_t row = 0; row < rows; ++row) {
        live[static_cast<size_t>(row)] = isTouchButtonLive(cells, row, mode);
    }
    bool taken = false;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t base = row * ROW_INTS;
        const bool pressed = (*cells)[base + COL_PRESSED] != 0;
        if (!live[static_cast<size_t>(row)]) {
            if (pressed) {
                releaseTouchButton(cells, row, false);
            }
            continue;
        }
        int32_t x = 0, y = 0;
        placeTouchButton(cells, row, x, y);
        const bool hit =
            px >= x - grow && px < x + BUTTON + grow && py >= y - grow && py < y + BUTTON + grow;
        if (hit && type == TOUCH_PRESS) {
            const int32_t action = (*cells)[base + COL_PRESS];
            if (action != 0) {
                executeAction(action);
            }
            (*cells)[base + COL_PRESSED] = 1;
            taken = true;
        } else if (pressed && type == TOUCH_DRAG) {
            taken = taken || hit;
        } else if (pressed && type == TOUCH_RELEASE) {
            releaseTouchButton(cells, row, hit);
            taken = taken || hit;
        }
    }
    return taken ? 1 : 0;
}

// Once a frame: buttons that stopped being live lose their keys at once, not
// at the next touch.
void Game3d::releaseLostTouchButtons(int32_t table) {
    const Ints cells = core::tables::Tables::getInts(table);
    const int32_t rows = touchRowCount(cells);
    const int32_t mode = getTouchscreenUIMode();
    for (int32_t row = 0; row < rows; ++row) {
        if ((*cells)[row * ROW_INTS + COL_PRESSED] != 0 && !isTouchButtonLive(cells, row, mode)) {
            releaseTouchButton(cells, row, false);
        }
    }
}

// ---- drawing and state

void Game3d::drawTouchscreenUI(int32_t table, const GraphicsRef& g) {
    const Ints cells = core::tables::Tables::getInts(table);
    const int32_t rows = touchRowCount(cells);
    const int32_t mode = getTouchscreenUIMode();
    for (int32_t row = 0; row < rows; ++row) {
        if (!isTouchButtonLive(cells, row, mode)) {
            continue;
        }
        int32_t x = 0, y = 0;
        placeTouchButton(cells, row, x, y);
        if ((*cells)[row * ROW_INTS + COL_PRESSED] != 0) {
            g->drawImage(IMAGE_PRESSED, x, y);
        }
        g->drawImage((*cells)[row * ROW_INTS + COL_IMAGE], x, y);
    }
}

void Game3d::resetTouchscreenUI(int32_t table) {
    const Ints cells = core::tables::Tables::getInts(table);
    const int32_t rows = touchRowCount(cells);
    for (int32_t row = 0; row < rows; ++row) {
        (*cells)[row * ROW_INTS + COL_PRESSED] = 0;
    }
}

int32_t Game3d::getTouchscreenUIMode() {
    if (state != STATE_RIDE && state != STATE_RIDE_STEPPED) {
        return TOUCH_MODE_OTHER;
    }
    if (!isInterActive()) {
        return TOUCH_MODE_WATCHING;
    }
    if (rideFinishLineCrossed || rideFinished) {
        return TOUCH_MODE_JUDGED;
    }
    return getOption(OPTION_TILT) != 0 ? TOUCH_MODE_TILT : TOUCH_MODE_BUTTONS;
}

Game3d::StringRef Game3d::getSteeringKeyName(int32_t key) {
    for (int32_t i = 0; i < 4; ++i) {
        if (STEERING_KEYS[i] == key) {
            return localization::Text::t(STEERING_KEY_FIRST_TEXT + i);
        }
    }
    return nullptr;
}

}  // namespace game3d
