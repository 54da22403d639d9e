// game3d::Game3d, its HUD: what is drawn over the 3D scene during a ride
// (the crash flash and shake, the running result or the score with its
// pending label and up to 8 flying labels, the trick hints in a column or an
// arc, the touch buttons, the gesture overlay) and the game's own drawing
// between menus (the darkened underlay, the selection arrows, the font alpha
// of the achievement banner). Coordinates are screen pixels of the view;
// floater points are fixed point pixels (10 fraction bits). Loop thread
// only, inside the frame's draw.
//
// A flying label keeps its own text: the pending label rewrites text 301
// every frame. A label flies when the bike has a floating score, which only
// a settle sets and the flight takes, so no landing is missed when a frame
// runs two physics ticks. The crash shake's translation is undone at the end
// of the HUD, so later frames and touches line up with what is drawn.
#include <algorithm>
#include <cstdint>

#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "java/lang/String.h"
#include "localization/Text.h"

namespace game3d {

namespace hudparts {

using core::tables::Tables;

constexpr int32_t GOAL_SCORE = 2;
constexpr int32_t TEXT_RESULT = 30;
constexpr int32_t TEXT_PENDING = 301;
constexpr int32_t IMAGE_CRASH_FLASH = 169;
constexpr int32_t IMAGE_TRICK_ICON = 94;
constexpr int32_t IMAGE_CHECK_MARK = 6;
constexpr int32_t TRICK_ICON = 3;
constexpr int32_t FONT_TABLE = 288;
constexpr int32_t FONT_COLOUR = 5;
constexpr int32_t CHEAT_GESTURE_READOUT = 11;
constexpr int32_t CHEAT_ALL_UNLOCKED = 1;
constexpr int32_t STAT_SETTLED_SCORE = 20;
constexpr int32_t TRANSITION_SCORE_CRASH = 16;
constexpr int32_t ANCHOR_CENTRE = 3;
constexpr int32_t ANCHOR_TOP_HCENTRE = 17;
constexpr int32_t SCORE_DIGITS = 8;
constexpr int32_t HINT_ALPHA = 127;
constexpr int32_t HINT_SHOWN_ALPHA = 47;
constexpr int32_t HINT_FLAGS = 4;
constexpr int32_t HINT_FROM_RIGHT = 8;
constexpr int32_t HINT_MARGIN = 8;
constexpr int32_t ARC_TRICKS = static_cast<int32_t>(0xFFF0FFFF);
constexpr int32_t ARC_SPLIT = 20;
constexpr int32_t CRASH_FLASH_STEP = 8;
constexpr int32_t OVERLAY_WIDTH = 327600 >> 10;
constexpr int32_t OVERLAY_HEIGHT = 200;
constexpr int32_t OVERLAY_MAX_ALPHA = 47;
constexpr int32_t UNDERLAY_COLOUR = 0x70000000;
constexpr int32_t MENU_UNDERLAY = 14;
constexpr int32_t WIDGET_ID_UNDERLAY = 15;

int32_t hudTrickIcon(int32_t trick) {
    return Tables::getValue(Game3d::TRICK_TABLE, trick, TRICK_ICON);
}

int32_t hudCount(const Game3d::Ints& counts, int32_t trick) {
    return counts != nullptr && trick < counts->length ? (*counts)[trick] : 0;
}

}  // namespace hudparts

using namespace hudparts;

// ---- the ride HUD

// One HUD serves every view: nothing to choose when the view changes.
void Game3d::chooseHud() {}

void Game3d::drawHud(const GraphicsRef& g) {
    const JavaPtr<core::Point> before = g->getTranslation();
    const int32_t beforeX = before != nullptr ? before->x : 0;
    const int32_t beforeY = before != nullptr ? before->y : 0;
    bool shook = false;
    if (isInterActive() && player != nullptr) {
        if (isCheatActive(CHEAT_GESTURE_READOUT)) {
            g->drawString(TEXT_GESTURE_DEBUG, viewport->left + viewport->getWidth() / 2,
                          viewport->top + viewport->getHeight() / 2, ANCHOR_CENTRE);
        }
        if (state == STATE_RIDE) {
            shook = drawCrashFlash(g);
            if (missionGoal == GOAL_SCORE) {
                drawScore(g);
            } else {
                setMissionResult(TEXT_RESULT, missionGoal, player);
            }
            const Ints counts = player->getTrickList();
            if (missionTricks != 0) {
                drawTrickHintsTouchscreen(g, counts, missionTricks, HINT_FLAGS, HINT_ALPHA);
            }
            if (missionGoal == GOAL_SCORE && player->isTrickInputActive()) {
                drawTrickHintsTouchscreen(g, counts);
            }
        }
    } else if (player != nullptr && (state == STATE_RIDE || state == STATE_RIDE_STEPPED)) {
        showRunningResult();
    }
    drawTouchscreenUI(TOUCH_LAYOUT_RIDE, g);
    drawGestureOverlay(g);
    if (shook) {
        g->setTranslation(beforeX, beforeY);
    }
}

// A watched ride (a replay, a ghost's or the demo) shows its own running
// score or result, as a ride does; nothing of it reaches the statistics.
void Game3d::showRunningResult() {
    if (player == nullptr) {
        return;
    }
    if (missionGoal == GOAL_SCORE) {
        setScoreString(player->getScore(), 0, TEXT_RESULT, true);
    } else {
        setMissionResult(TEXT_RESULT, missionGoal, player);
    }
}

// The red flash over the whole view and the shake that follows it; true when
// the drawing was translated.
bool Game3d::drawCrashFlash(const GraphicsRef& g) {
    if (!player->isCrashed()) {
        crashFlash = 0;
        return false;
    }
    if (crashFlash <= 0) {
        return false;
    }
    const int32_t alpha = g->getAlpha();
    g->setAlpha(crashFlash);
    g->setTranslation(0, 0);
    const int32_t width = viewport->getWidth();
    const int32_t height = viewport->getHeight();
    g->setClip(viewport->left, viewport->top, width, height);
    g->drawImageRegion(IMAGE_CRASH_FLASH, viewport->left, viewport->top, 0, 0, width, height);
    const int32_t shake = (crashFlash * 5) >> 8;
    const int32_t dx = core::math::FM::getRandom(-shake, shake + 1);
    const int32_t dy = core::math::FM::getRandom(-shake, shake + 1);
    g->translate(dx, dy);
    g->setAlpha(alpha);
    crashFlash -= CRASH_FLASH_STEP;
    return true;
}

void Game3d::drawGestureOverlay(const GraphicsRef& g) {
    if (gestureStep == 0) {
        return;
    }
    const int32_t alpha = core::math::FM::clamp(gestureProgress >> 10, 0, OVERLAY_MAX_ALPHA);
    const int32_t colour = g->setColor(alpha << 24 | 0xFFFFFF);
    if (gestureSecond >= 0) {
        g->drawImageRegion(gestureSecond,
                           viewport->left + (viewport->getWidth() - OVERLAY_WIDTH) / 2,
                           viewport->top + (viewport->getHeight() - OVERLAY_HEIGHT) / 2, 0, 0,
                           OVERLAY_WIDTH, OVERLAY_HEIGHT);
    }
    g->setColor(colour);
    gestureProgress += gestureStep;
    if (gestureProgress < 0) {
        gestureStep = 0;
    }
}

// ---- the score and its labels

void Game3d::setScoreString(int32_t value, int32_t multiplier, int32_t textVar, bool padded) {
    if (scoreBuffer == nullptr) {
        scoreBuffer = jnew<java::lang::StringBuffer>();
    }
    scoreBuffer->setLength(0);
    if (padded) {
        // Zero has one digit to show.
        for (int32_t digits = std::max(1, core::math::FM::getNumDigits(value));
             digits < SCORE_DIGITS; ++digits) {
            scoreBuffer->append(static_cast<unsigned short>(u'0'));
        }
    }
    scoreBuffer->append(value);
    if (multiplier >= 2) {
        scoreBuffer->append(static_cast<unsigned short>(u' '));
        scoreBuffer->append(static_cast<unsigned short>(u'X'));
        scoreBuffer->append(multiplier);
    }
    scoreText = scoreBuffer->toString();
    localization::Text::setString(textVar, scoreText);
}

void Game3d::drawScore(const GraphicsRef& g) {
    const BikeRef bike = player;
    setScoreString(bike->getScore(), 0, TEXT_RESULT, true);
    if (bike->getPendingScore() > 0) {
        setScoreString(bike->getPendingScore(), bike->getMultiplier(), TEXT_PENDING, false);
        if (floaterPoint == nullptr) {
            floaterPoint = jnew<core::Point3D>();
        }
        prepareScoreFloater(g, bike, floaterPoint, viewport);
        g->drawString(TEXT_PENDING, floaterPoint->x, floaterPoint->y, ANCHOR_TOP_HCENTRE);
    }
    if (bike->getFloatingScore() > 0) {
        int32_t endX = viewport->right;
        int32_t endY = viewport->top;
        if (rideWidget != nullptr) {
            const JavaPtr<core::Rect> bounds = rideWidget->getBounds();
            endX = bounds->right;
            endY = bounds->top;
        }
        flyFloatingScore(bike, endX, endY);
        updateStats(STAT_SETTLED_SCORE, bike->getLastSettledScore());
        bike->resetFloatingScore();
    }
    // A crash flies a floating score to the bottom, without the statistic; as
    // a settle's own label flies at once above, only a score floating from
    // elsewhere is left for it.
    if (bike->queryStateTransition(TRANSITION_SCORE_CRASH) && bike->getFloatingScore() > 0) {
        flyFloatingScore(bike, viewport->left + viewport->getWidth() / 2,
                         viewport->bottom + localization::Text::getFontHeight(g->getFont()));
        bike->resetFloatingScore();
    }
    for (int32_t slot = 0; slot < FLOATERS; ++slot) {
        if (floaterTimer[slot] <= 0) {
            continue;
        }
        const int32_t t = (floaterTimer[slot] << 10) / FLOATER_FRAMES;
        const int32_t x =
            floaterEndX[slot] +
            static_cast<int32_t>(
                (static_cast<int64_t>(floaterStartX[slot] - floaterEndX[slot]) * t) >> 10);
        const int32_t y =
            floaterEndY[slot] +
            static_cast<int32_t>(
                (static_cast<int64_t>(floaterStartY[slot] - floaterEndY[slot]) * t) >> 10);
        localization::Text::setString(TEXT_PENDING, floaterText[slot]);
        g->drawString(TEXT_PENDING, x >> 10, y >> 10, ANCHOR_TOP_RIGHT);
        if (--floaterTimer[slot] == 0) {
            floaterTimer[slot] = -1;
        }
    }
}

// The bike's floating score flies from the attached slot to (x, y), pixels.
// With all 8 slots flying there is none to attach: the label stays unflown.
void Game3d::flyFloatingScore(const BikeRef& bike, int32_t x, int32_t y) {
    if (attachedFloater < 0) {
        attachFloater(0, 0);
    }
    setScoreString(bike->getFloatingScore(), bike->getFloatingMultiplier(), TEXT_PENDING, false);
    if (attachedFloater < 0) {
        return;
    }
    floaterText[attachedFloater] = scoreText;
    floaterEndX[attachedFloater] = x << 10;
    floaterEndY[attachedFloater] = y << 10;
    floaterTimer[attachedFloater] = FLOATER_FRAMES;
    attachedFloater = -1;
}

// The first free slot starts at (x, y), fixed point pixels.
void Game3d::attachFloater(int32_t x, int32_t y) {
    for (int32_t slot = 0; slot < FLOATERS; ++slot) {
        if (floaterTimer[slot] == -1) {
            attachedFloater = slot;
            floaterTimer[slot] = 0;
            floaterStartX[slot] = x;
            floaterStartY[slot] = y;
            return;
        }
    }
}

void Game3d::prepareScoreFloater(const GraphicsRef& g, const BikeRef& bike, const PointRef& point,
                                 const JavaPtr<core::Rect>& view) {
    bike->getPendingScorePosition(point);
    if (renderer != nullptr) {
        renderer->projectVertex(point, point);
    }
    point->y -= 2 * (localization::Text::getFontHeight(g->getFont()) << 10);
    point->x = (point->x >> 10) + view->left;
    point->y = (point->y >> 10) + view->top;
    if (attachedFloater < 0) {
        attachFloater(point->x << 10, point->y << 10);
    }
}

void Game3d::resetFloatingScores() {
    for (int32_t slot = 0; slot < FLOATERS; ++slot) {
        floaterTimer[slot] = -1;
        floaterText[slot] = nullptr;
    }
    attachedFloater = -1;
}

// ---- trick hints

// The arc of the unlocked tricks while trick input is open; a trick done in
// this ride is faded.
void Game3d::drawTrickHintsTouchscreen(const GraphicsRef& g, const Ints& counts) {
    const int32_t width = viewport->getWidth();
    const int32_t height = viewport->getHeight();
    if (width <= 0 || height <= 0) {
        return;  // before the first viewport: no centre and no aspect
    }
    const int32_t tricks =
        (isCheatActive(CHEAT_ALL_UNLOCKED) ? static_cast<int32_t>(0xFFFFF) : unlockedTricks) &
        ARC_TRICKS;
    int32_t countA = 0, countB = 0;
    for (int32_t t = 0; t < TRICK_COUNT; ++t) {
        if (((tricks >> t) & 1) != 0) {
            ++(t < ARC_SPLIT ? countA : countB);
        }
    }
    if (countA == 0 && countB == 0) {
        return;
    }
    const int32_t iconWidth = core::tables::Tables::getWidth(IMAGE_TRICK_ICON);
    const int32_t radius = (std::min(width, height) - 2 * iconWidth - 64) / 2;
    const int32_t aspect = (width << 10) / height;
    const int32_t centreX = viewport->left + width / 2;
    const int32_t centreY = viewport->top + height / 2;
    const int32_t stepA = -512 / (countA + 1);
    const int32_t stepB = 512 / (countB + 1);
    int32_t angleA = 256 + stepA;
    int32_t angleB = 256 + stepB;
    const int32_t alpha = g->getAlpha();
    for (int32_t t = 0; t < TRICK_COUNT; ++t) {
        if (((tricks >> t) & 1) == 0) {
            continue;
        }
        int32_t& angle = t < ARC_SPLIT ? angleA : angleB;
        const int32_t x =
            centreX + ((aspect * ((radius * core::math::FM::cos(angle)) >> 10)) >> 10);
        const int32_t y = centreY + ((radius * core::math::FM::sin(angle)) >> 10);
        g->setAlpha(hudCount(counts, t) > 0 ? HINT_SHOWN_ALPHA : HINT_ALPHA);
        g->drawImageAligned(hudTrickIcon(t), x, y, ANCHOR_CENTRE);
        angle += t < ARC_SPLIT ? stepA : stepB;
    }
    g->setAlpha(alpha);
}

// A column of the tricks in mask, centred vertically, with a check mark on
// each trick done in this ride.
void Game3d::drawTrickHintsTouchscreen(const GraphicsRef& g, const Ints& counts, int32_t mask,
                                       int32_t flags, int32_t alpha) {
    const int32_t cellWidth = core::tables::Tables::getWidth(IMAGE_TRICK_ICON);
    const int32_t cellHeight = core::tables::Tables::getHeight(IMAGE_TRICK_ICON);
    const int32_t previous = g->getAlpha();
    g->setAlpha(alpha);
    int32_t x = cellWidth / 2 + HINT_MARGIN;
    if ((flags & HINT_FROM_RIGHT) != 0) {
        x = viewport->right - (cellWidth / 2 + HINT_MARGIN) - cellWidth;
    }
    int32_t y =
        viewport->top + (viewport->getHeight() - cellHeight * core::math::FM::countOnes(mask)) / 2;
    for (int32_t t = 0; t < TRICK_COUNT; ++t) {
        if (((mask >> t) & 1) == 0) {
            continue;
        }
        g->drawImage(hudTrickIcon(t), x, y);
        if (hudCount(counts, t) > 0) {
            g->drawImage(IMAGE_CHECK_MARK, x, y);
        }
        y += cellHeight;
    }
    g->setAlpha(previous);
}

void Game3d::setFontAlpha(int32_t alpha, int32_t font) {
    const Ints cells = core::tables::Tables::getInts(FONT_TABLE);
    const int32_t width = core::tables::Tables::getWidth(FONT_TABLE);
    const int32_t index = font * width + FONT_COLOUR;
    if (cells == nullptr || font < 0 || index >= cells->length) {
        return;
    }
    (*cells)[index] = ((*cells)[index] & 0xFFFFFF) | alpha << 24;
}

// ---- drawing between menus

void Game3d::updateTextUnderlay(const GraphicsRef& g) {
    const int32_t menu = getCurrentMenu();
    if (menu == MENU_TRICK_BOOK_TILED || getMenuTransitionTime() <= 0) {
        return;
    }
    const bool dark = menu == MENU_JUKEBOX || menu == MENU_JUKEBOX_PAUSED ||
                      menu == MENU_UNDERLAY ||
                      (root != nullptr && root->findByID(WIDGET_ID_UNDERLAY) != nullptr);
    if (!dark) {
        return;
    }
    const int32_t colour = g->setColor(UNDERLAY_COLOUR);
    g->fillRect(viewport->left, viewport->top, viewport->getWidth(), viewport->getHeight());
    g->setColor(colour);
}

}  // namespace game3d
