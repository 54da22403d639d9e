// The screens the game object draws itself under the menu's widgets: the
// bike and character selection (menu 8) and the trick book (menus 13 and
// 25) draw their showcases in 3D, the selection adds its arrows in 2D.
// Coordinates are screen pixels of the view rectangle; showcases are in
// physics units and turned into render units as they draw. Game loop thread,
// inside the frame's draw.
#include "game3d/Game3d.h"

namespace game3d {

namespace showcases {

// Menus 8, 9, 10, 13 and 25: one bit each.
constexpr int32_t SHOWCASE_MENUS = 0x2002700;
constexpr int32_t LAST_GAME_DRAWN_MENU = 25;
constexpr int32_t CENTRED = 3;  // horizontal and vertical centre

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
bool Game3d::doDrawBikeRiderRelatedMenus(const GraphicsRef& g, int32_t menu) {
    for (int32_t light = 0; light < 2; ++light) {
        if (courseLights[light] >= 0) {
            renderer->disableLight(courseLights[light]);
        }
        courseLights[light] = renderer->setLight(LIGHTS_TABLE, SHOWCASE_LIGHT_FIRST + light);
    }
    renderer->setBackground(BACKGROUND_TABLE, BACKGROUND_SHOWCASE_ROW);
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

}  // namespace game3d
