// game3d::Game3d: the award screens after a ride. checkAward pushes one
// screen for the lowest bit of the first non-empty award mask (achievements,
// tricks, bikes, characters, stages), and the screen's enter action (47 to
// 50) shows that same bit; the bit is removed only once the screen is up, so
// every bit gets its own screen. The next checkAward (the screen's button)
// shows the next one; with all masks empty it leaves. Game loop thread only.
#include "core/Matrix33.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "gui/Widget.h"
#include "localization/Text.h"
#include "verletphysics3d/VerletSystemRenderExtension3d.h"

namespace game3d {

namespace awardscreens {

using core::tables::Tables;

constexpr int32_t MENU_AWARD_ACHIEVEMENT = 12;
constexpr int32_t MENU_AWARD_TRICK = 13;
constexpr int32_t MENU_AWARD_BIKE = 9;
constexpr int32_t MENU_AWARD_CHARACTER = 10;
constexpr int32_t MENU_AWARD_STAGE = 11;
// Camera modes of the award screens.
constexpr int32_t CAMERA_AWARD_BIKE = 18;
constexpr int32_t CAMERA_AWARD_CHARACTER = 19;
constexpr int32_t CAMERA_AWARD_ACHIEVEMENT = 20;
// Achievement columns.
constexpr int32_t AWARD_NAME = 0;
constexpr int32_t AWARD_DESCRIPTION = 1;
constexpr int32_t AWARD_DESCRIPTION_2 = 2;
constexpr int32_t AWARD_PICTURE = 7;
constexpr int32_t AWARD_DESCRIPTION_SHOWN = 8;
// Stage columns.
constexpr int32_t STAGE_FIRST_TEXT = 1;
constexpr int32_t STAGE_SECOND_TEXT = 2;
constexpr int32_t STAGE_PICTURE = 3;
// Text variables and texts of the screens.
constexpr int32_t TEXT_AWARD_TITLE = 14;
constexpr int32_t TEXT_AWARDED_BIKE_NAME = 348;
constexpr int32_t TEXT_AWARDED_RIDER_NAME = 349;
constexpr int32_t TEXT_LOCATION_FIRST = 355;
constexpr int32_t TEXT_LOCATION_SECOND = 356;
constexpr int32_t TEXT_ACHIEVEMENT_DESCRIPTION = 357;
constexpr int32_t TEXT_NEW_LOCATION = 354;
constexpr int32_t TEXT_DESCRIPTION_HIDDEN = 225;
// The widget type that shows an achievement's text, the refresh action.
constexpr int32_t WIDGET_AWARD_TEXT = 5;
// Showcase view points: a bike or rider model, an achievement picture.
constexpr int32_t MODEL_VIEW_Z = 20000;
constexpr int32_t PICTURE_VIEW_Z = -312;

}  // namespace awardscreens

using namespace awardscreens;

void Game3d::checkAward() {
    struct Queue {
        int32_t* mask;
        int32_t menu;
    };
    const Queue queue[] = {{&awardedAchievements, MENU_AWARD_ACHIEVEMENT},
                           {&awardedTricks, MENU_AWARD_TRICK},
                           {&awardedBikes, MENU_AWARD_BIKE},
                           {&awardedCharacters, MENU_AWARD_CHARACTER},
                           {&awardedStages, MENU_AWARD_STAGE}};
    for (const Queue& q : queue) {
        if (*q.mask == 0) {
            continue;
        }
        popHiddenMenu();
        // The screen's set-up reads the lowest bit: remove it after.
        pushMenu(q.menu);
        *q.mask &= *q.mask - 1;
        stopSound();
        playDrumRoll();
        return;
    }
    popMenu();
}

// A showcase model of the Verlet table's row `handle` with its meshes, in a
// scene of its own; none without a renderer or the definitions. The award
// screens draw the showcase rows, so the model stands alone on its row (the
// bike's or the character's) and what a selection or the trick book left
// there goes.
void Game3d::showAwardModel(int32_t handle, int32_t meshTable) {
    awardModel = nullptr;
    bikeShowcases = nullptr;
    bikeShowcaseIds = nullptr;
    characterShowcases = nullptr;
    characterShowcaseIds = nullptr;
    if (renderer == nullptr || Tables::getHeight(Bike::DEFINITIONS) <= handle) {
        return;
    }
    ShowcaseRef model = jnew<verletphysics3d::VerletSystemRenderExtension3d>(
        handle, renderer, 1, Bike::DEFINITIONS, handle, meshTable);
    awardModel = model;
    Showcases alone(new JArray<ShowcaseRef>(1));
    (*alone)[0] = model;
    Ints row(new JArray<int32_t>(1));
    (*row)[0] = awardOnShow;
    if (handle == Bike::HANDLE_BIKE) {
        bikeShowcases = alone;
        bikeShowcaseIds = row;
    } else {
        characterShowcases = alone;
        characterShowcaseIds = row;
    }
}

void Game3d::enterBikeAwarded() {
    awardOnShow = core::math::FM::getFirstOne(awardedBikes);
    if (awardOnShow < 0) {
        return;
    }
    showAwardModel(Bike::HANDLE_BIKE,
                   Tables::getValue(Bike::BIKES, awardOnShow, Bike::BIKE_MESHES));
    showcaseViewPoint->set(0, 0, MODEL_VIEW_Z);
    localization::Text::setString(TEXT_AWARDED_BIKE_NAME,
                                  Tables::getValue(Bike::BIKES, awardOnShow, 0));
}

void Game3d::enterSkinAwarded() {
    awardOnShow = core::math::FM::getFirstOne(awardedCharacters);
    if (awardOnShow < 0) {
        return;
    }
    showAwardModel(Bike::HANDLE_RIDER,
                   Tables::getValue(Bike::CHARACTERS, awardOnShow, Bike::CHARACTER_MESHES));
    showcaseViewPoint->set(0, 0, MODEL_VIEW_Z);
    const int32_t name = Tables::getValue(Bike::CHARACTERS, awardOnShow, CHARACTER_NAME);
    if (name >= 0) {
        localization::Text::setString(TEXT_AWARDED_RIDER_NAME, name);
    }
}

void Game3d::enterAchievementAwarded() {
    awardOnShow = core::math::FM::getFirstOne(awardedAchievements);
    if (awardOnShow < 0) {
        awardPicture = -1;  // no stale picture of another screen
        return;
    }
    auto cell = [this](int32_t column) {
        return Tables::getValue(TABLE_ACHIEVEMENTS, awardOnShow, column);
    };
    awardModel = nullptr;
    awardPicture = cell(AWARD_PICTURE);
    localization::Text::prepareVarText(TEXT_AWARD_TITLE, cell(AWARD_NAME), cell(AWARD_DESCRIPTION));
    localization::Text::setString(TEXT_ACHIEVEMENT_DESCRIPTION, cell(AWARD_DESCRIPTION_2));
    showcaseViewPoint->set(0, 0, PICTURE_VIEW_Z);
}

void Game3d::enterLocationAwarded() {
    awardOnShow = core::math::FM::getFirstOne(awardedStages);
    if (awardOnShow < 0) {
        awardPicture = -1;  // no stale picture of another screen
        return;
    }
    // A column the stages table lacks is absent (-1): read past its row's
    // end, a cell would be the next row's index or name, or 0 (text 0, the
    // version; image 0) after the last row.
    auto cell = [this](int32_t column) {
        return column < Tables::getWidth(TABLE_STAGES)
                   ? Tables::getValue(TABLE_STAGES, awardOnShow, column)
                   : -1;
    };
    if (cell(STAGE_SECOND_TEXT) < 0) {
        localization::Text::setString(TEXT_LOCATION_FIRST, TEXT_NEW_LOCATION);
        localization::Text::setString(TEXT_LOCATION_SECOND, cell(STAGE_FIRST_TEXT));
    } else {
        localization::Text::setString(TEXT_LOCATION_FIRST, cell(STAGE_FIRST_TEXT));
        localization::Text::setString(TEXT_LOCATION_SECOND, cell(STAGE_SECOND_TEXT));
    }
    awardPicture = cell(STAGE_PICTURE);
}

// Menu 11's content: the stage's picture on the screen's widget, which
// takes the picture's size. Nothing while no stage is on show (the picture
// left by an achievement screen is an object, not an image).
void Game3d::createLocationAwardMenu(const WidgetRef& root) {
    if (root == nullptr || awardOnShow < 0 || awardPicture < 0) {
        return;
    }
    root->setFixedSize(Tables::getWidth(awardPicture), Tables::getHeight(awardPicture));
    root->setImage(awardPicture);
}

// The model turns about the vertical axis with the wall clock (ms / 10 in
// FM angle units) and the camera follows its world position (physics units
// / 32, what every camera takes) in the screen's mode.
void Game3d::tickAwardModel(int32_t cameraMode, bool turn) {
    PointRef position = core::Point3D::getLocal();
    if (awardModel != nullptr) {
        if (turn) {
            JavaPtr<core::Matrix33> spinning = core::Matrix33::getLocal();
            spinning->setRotationY(static_cast<int32_t>(getUpTimeMillis() / 10));
            awardModel->setOrientation(spinning);
            core::Matrix33::freeLocal(spinning);
        }
        awardModel->getScreenPosition(position);
    }
    tickCamera(position, position, false, cameraMode, false);
    core::Point3D::freeLocal(position);
}

void Game3d::tickBikeAwarded() {
    tickAwardModel(CAMERA_AWARD_BIKE, true);
}

void Game3d::tickSkinAwarded() {
    tickAwardModel(CAMERA_AWARD_CHARACTER, true);
}

void Game3d::tickAchievementAwarded() {
    tickAwardModel(CAMERA_AWARD_ACHIEVEMENT, false);
}

void Game3d::achievementClicked(int32_t a) {
    auto cell = [a](int32_t column) { return Tables::getValue(TABLE_ACHIEVEMENTS, a, column); };
    localization::Text::prepareVarText(
        TEXT_AWARD_TITLE, cell(AWARD_NAME),
        cell(AWARD_DESCRIPTION_SHOWN) == 1 ? cell(AWARD_DESCRIPTION) : TEXT_DESCRIPTION_HIDDEN);
    if (WidgetRef text = findWidget(WIDGET_AWARD_TEXT)) {
        text->setText(TEXT_AWARD_TITLE);
    }
    executeAction(createAction(ACTION_REFRESH, 0));
}

}  // namespace game3d
