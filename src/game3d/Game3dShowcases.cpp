// The screens the game object draws itself under the menu's widgets: the
// bike and character selection (menu 8) and the trick book (menus 13 and
// 25) draw their showcases in 3D, the selection adds its arrows in 2D.
// Coordinates are screen pixels of the view rectangle; showcases are in
// physics units and turned into render units as they draw. Game loop thread,
// inside the frame's draw.
#include "core/Matrix33.h"
#include "core/math/FM.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"

namespace game3d {

namespace showcases {

// Menus 8, 9, 10, 13 and 25: one bit each.
constexpr int32_t SHOWCASE_MENUS = 0x2002700;
constexpr int32_t LAST_GAME_DRAWN_MENU = 25;
constexpr int32_t CENTRED = 3;  // horizontal and vertical centre
// The achievement screen: its description (a text variable, shown in font
// 4), the picture's lift per extra line (render units), and its sway: at
// most 16 angle units either way, one swing per 6 * 1024 ms.
constexpr int32_t AWARD_DESCRIPTION_TEXT = 357;
constexpr int32_t AWARD_LIFT_PER_LINE = 130;
constexpr int32_t AWARD_SWAY = 16;
constexpr int32_t AWARD_SWAY_MS_PER_UNIT = 6;

int32_t showcaseCount(const Game3d::Showcases& s) {
    return s == nullptr ? 0 : s->length;
}

void drawShowcases(const Game3d::Showcases& s, const JavaPtr<render3d::IRenderer>& renderer) {
    for (int32_t i = 0; i < showcaseCount(s); ++i) {
        if ((*s)[i] != nullptr) {
            (*s)[i]->draw(renderer);
        }
    }
}

}  // namespace showcases

using namespace showcases;

bool Game3d::drawMenus(const GraphicsRef& g) {
    const int32_t menu = getCurrentMenu();
    if (menu < 0 || menu > LAST_GAME_DRAWN_MENU) {
        return false;
    }
    if (((SHOWCASE_MENUS >> menu) & 1) != 0) {
        return doDrawBikeRiderRelatedMenus(g, menu);
    }
    if (menu == MENU_ACHIEVEMENT_AWARDED) {
        drawAchievementAwarded(g);
        return true;
    }
    return false;
}

// The arrows take the shown indexes, not options 0 and 1: those are table
// rows, and with bikes 1 and 3 unlocked row 1 is the first bike shown.
void Game3d::lightShowcases() {
    for (int32_t light = 0; light < 2; ++light) {
        if (courseLights[light] >= 0) {
            renderer->disableLight(courseLights[light]);
        }
        courseLights[light] = renderer->setLight(LIGHTS_TABLE, SHOWCASE_LIGHT_FIRST + light);
    }
    renderer->setBackground(BACKGROUND_TABLE, BACKGROUND_SHOWCASE_ROW);
}

bool Game3d::doDrawBikeRiderRelatedMenus(const GraphicsRef& g, int32_t menu) {
    lightShowcases();
    renderer->begin(g, BEGIN_CLEAR);
    if (menu == MENU_CHARACTER_SELECTION) {
        renderer->begin2D(g);
        drawCharacterBikeSelectionArrowsTouch(g, showcaseCount(bikeShowcases),
                                              showcaseCount(characterShowcases), selectedBike,
                                              selectedCharacter);
        renderer->end2D();
        renderer->begin(g, BEGIN_KEEP);
    }
    setCameraPositionTarget();
    drawShowcases(bikeShowcases, renderer);
    drawShowcases(characterShowcases, renderer);
    renderer->flush();
    return true;
}

// countA and selA: the bikes (the row a quarter up from the bottom);
// countB and selB: the characters (a quarter down from the top). Arrow 113
// at the left quarter while a later showcase exists, 214 at the right
// quarter while an earlier one does.
void Game3d::drawCharacterBikeSelectionArrowsTouch(const GraphicsRef& g, int32_t countA,
                                                   int32_t countB, int32_t selA, int32_t selB) {
    const int32_t previous = g->setColor(SELECTION_ARROW_COLOUR);
    const int32_t width = viewport->getWidth();
    const int32_t height = viewport->getHeight();
    const int32_t leftX = viewport->left + width / 4;
    const int32_t rightX = viewport->left + width / 4 + width / 2;
    const int32_t rows[2][3] = {{countB, selB, viewport->top + height / 4},
                                {countA, selA, viewport->bottom - height / 4}};
    for (const auto& row : rows) {
        const int32_t count = row[0];
        const int32_t selected = row[1];
        if (count <= 1) {
            continue;
        }
        if (selected < count - 1) {
            g->drawImageAligned(IMAGE_ARROW_NEXT, leftX, row[2], CENTRED);
        }
        if (selected > 0) {
            g->drawImageAligned(IMAGE_ARROW_PREVIOUS, rightX, row[2], CENTRED);
        }
    }
    g->setColor(previous);
}

// The achievement's picture (an object of the object table) stands on a
// cleared showcase, raised above a description of several lines, and sways
// about the vertical axis with the wall clock. Nothing stands there while no
// achievement is on show.
void Game3d::drawAchievementAwarded(const GraphicsRef& g) {
    if (renderer == nullptr) {
        return;
    }
    lightShowcases();
    renderer->begin(g, BEGIN_CLEAR);
    setCameraPositionTarget();
    if (awardPicture >= 0) {
        const int32_t angle = static_cast<int32_t>(getUpTimeMillis() / AWARD_SWAY_MS_PER_UNIT);
        JavaPtr<core::Matrix33> sway = core::Matrix33::getLocal();
        sway->setRotationY((core::math::FM::sin(angle) * AWARD_SWAY) >> 10);
        PointRef position = core::Point3D::getLocal();
        position->set(0, awardPictureLift(), 0);
        renderer->drawObject(awardPicture, sway, position);
        core::Point3D::freeLocal(position);
        core::Matrix33::freeLocal(sway);
    }
    renderer->flush();
}

// The description's lines as its widget broke them in its font (one when
// it was not broken).
int32_t Game3d::awardPictureLift() {
    const JavaPtr<JArray<short>> breaks = localization::Text::getLineBreaks(AWARD_DESCRIPTION_TEXT);
    const int32_t lines = breaks == nullptr || breaks->length == 0 ? 1 : (*breaks)[0];
    return lines > 1 ? (lines - 1) * AWARD_LIFT_PER_LINE : 0;
}

}  // namespace game3d
