// The bike and character selection (menu 8): the unlocked bikes in one row
// and the unlocked characters in another as live showcases, the chosen ones
// alone at rest and the whole row while a swipe moves it; a horizontal
// swipe in the lower half of the screen steps the bike, in the upper half
// the character, and the choice goes into options 0 and 1 at once. Also the
// unlock tests the screen (and action 25) read. The options always hold the
// bike and character the screen shows; a mission's own bike or character is
// shown alone and never written into the options, so the next free mission
// still offers the player's own choice.
// Positions are physics units; touches are screen pixels. Game loop thread
// only.
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "java/lang/System.h"
#include "localization/Text.h"

namespace game3d {

namespace selection {

using core::tables::Tables;

// Rows 0 to min(limit, rows of table) - 1 exist.
int32_t existingRows(int32_t table, int32_t limit) {
    const int32_t rows = Tables::getHeight(table);
    return rows < limit ? rows : limit;
}

int32_t clampIndex(int32_t i, int32_t count) {
    return i < 0 ? 0 : i >= count ? count - 1 : i;
}

int32_t selectionMissionCell(int32_t mission, int32_t column) {
    if (mission < 0 || mission >= Tables::getHeight(Game3d::MISSION_TABLE)) {
        return -1;
    }
    return Tables::getValue(Game3d::MISSION_TABLE, mission, column);
}

}  // namespace selection

using namespace selection;

// ---- unlocks

// A mission the table lacks fixes neither the bike nor the character.
bool Game3d::isCharacterOrBikeSelectable() {
    const int32_t bikes =
        selectionMissionCell(selectedMission, MISSION_BIKE) >= 0 ? 1 : getNumUnlockedBikes();
    const int32_t characters =
        selectionMissionCell(selectedMission, MISSION_CHARACTER) >= 0 ? 1 : getNumUnlockedSkins();
    return bikes != 1 || characters != 1;
}

// ---- the screen

int32_t Game3d::breathingTime(int64_t ms) {
    const int32_t angle = static_cast<int32_t>(ms & 0x7FFFFFFF);
    return (core::math::FM::sin(angle) + core::math::FM::ONE) / 60 + 64;
}

void Game3d::enterCharacterSelection() {
    selectedBike = 0;
    selectedCharacter = 0;
    // A change made on an earlier visit does not lock out the first swipe.
    bikeSwitchCountdown = 0;
    characterSwitchCountdown = 0;
    showAllCharacters = false;
    bikeDragOffset->set(0, 0, 0);
    characterDragOffset->set(0, 0, 0);
    missionBike = selectionMissionCell(selectedMission, MISSION_BIKE);
    missionCharacter = selectionMissionCell(selectedMission, MISSION_CHARACTER);
    const int32_t bikeRows = existingRows(BIKE_TABLE, MAX_BIKES);
    const int32_t characterRows = existingRows(CHARACTER_TABLE, MAX_CHARACTERS);
    if (missionBike >= bikeRows) {
        missionBike = -1;
    }
    if (missionCharacter >= characterRows) {
        missionCharacter = -1;
    }
    clearMissionInfo();

    // The rows shown: the mission's own, else the unlocked ones; a save
    // that unlocks none shows row 0, which the default masks unlock.
    int32_t bikeIds[MAX_BIKES];
    int32_t bikes = 0;
    for (int32_t b = 0; b < bikeRows; ++b) {
        if (missionBike < 0 ? isBikeUnlocked(b) : b == missionBike) {
            bikeIds[bikes++] = b;
        }
    }
    if (bikes == 0) {
        bikeIds[bikes++] = 0;
    }
    int32_t characterIds[MAX_CHARACTERS];
    int32_t characters = 0;
    for (int32_t c = 0; c < characterRows; ++c) {
        if (missionCharacter < 0 ? isCharacterUnlocked(c) : c == missionCharacter) {
            characterIds[characters++] = c;
        }
    }
    if (characters == 0) {
        characterIds[characters++] = 0;
    }
    bikeFixed = missionBike >= 0 || bikes < 2;

    bikeShowcases = Showcases(new JArray<ShowcaseRef>(bikes));
    bikeShowcaseIds = Ints(new JArray<int32_t>(bikes));
    for (int32_t i = 0; i < bikes; ++i) {
        ShowcaseRef s = newShowcase(DEFINITION_BIKE,
                                    Tables::getValue(BIKE_TABLE, bikeIds[i], BIKE_MODEL), renderer);
        s->move(i * SHOWCASE_STEP_X, 0, i * SHOWCASE_STEP_Z);
        (*bikeShowcases)[i] = s;
        (*bikeShowcaseIds)[i] = bikeIds[i];
        if (bikeIds[i] == getOption(OPTION_BIKE)) {
            selectedBike = i;
        }
    }
    characterShowcases = Showcases(new JArray<ShowcaseRef>(characters));
    characterShowcaseIds = Ints(new JArray<int32_t>(characters));
    for (int32_t j = 0; j < characters; ++j) {
        (*characterShowcases)[j] = newShowcase(
            DEFINITION_RIDER, Tables::getValue(CHARACTER_TABLE, characterIds[j], CHARACTER_MODEL),
            renderer);
        (*characterShowcaseIds)[j] = characterIds[j];
        if (characterIds[j] == getOption(OPTION_CHARACTER)) {
            selectedCharacter = j;
        }
    }
    storeShownChoice();
    localization::Text::setString(TEXT_BIKE_NAME, TEXT_CHOOSE_BIKE);
    showRiderName();
    cameraPosition->set(0, 0, SHOWCASE_CAMERA_Z);
}

// Options 0 and 1 = the rows shown, unless the mission chose them.
void Game3d::storeShownChoice() {
    if (missionBike < 0) {
        setOption(OPTION_BIKE, (*bikeShowcaseIds)[selectedBike]);
    }
    if (missionCharacter < 0) {
        setOption(OPTION_CHARACTER, (*characterShowcaseIds)[selectedCharacter]);
    }
}

bool Game3d::hasSelectionShowcases() const {
    return bikeShowcases != nullptr && bikeShowcases->length > 0 && characterShowcases != nullptr &&
           characterShowcases->length > 0 && selectedBike < bikeShowcases->length &&
           selectedCharacter < characterShowcases->length;
}

void Game3d::tickCharacterBikeSelection() {
    if (!hasSelectionShowcases()) {
        return;
    }
    ShowcaseRef bike = (*bikeShowcases)[selectedBike];
    JavaPtr<core::Matrix33> orientation = bike->getOrientation();
    PointRef bikePosition = core::Point3D::getLocal();
    bike->getPosition(bikePosition);
    PointRef target = core::Point3D::getLocal();
    PointRef origin = core::Point3D::getLocal();
    const int32_t pose = breathingTime(java::lang::System::currentTimeMillis());
    if (!showAllCharacters) {
        characterDragOffset->set(0, 0, 0);
    }
    // At rest the chosen bike stands alone; its neighbours show only while
    // a swipe moves between them (the drag, then the change's glide).
    const bool bikesMoving = bikeSwitchCountdown > 0 || bikeDragOffset->x != 0 ||
                             bikeDragOffset->y != 0 || bikeDragOffset->z != 0;
    for (int32_t i = 0; i < bikeShowcases->length; ++i) {
        (*bikeShowcases)[i]->setVisible(i == selectedBike || bikesMoving);
    }
    for (int32_t j = 0; j < characterShowcases->length; ++j) {
        ShowcaseRef c = (*characterShowcases)[j];
        c->setVisible(j == selectedCharacter || showAllCharacters);
        c->setActive(true);
        c->startAnimation(SELECTION_ANIMATION);
        c->setAnimationTime(pose);
        const int32_t k = j - selectedCharacter;
        target->set(bikePosition);
        target->add(k * SHOWCASE_STEP_X, 0, k * SHOWCASE_STEP_Z);
        target->add(characterDragOffset->x * SELECTION_DRAG_TO_WORLD,
                    characterDragOffset->y * SELECTION_DRAG_TO_WORLD,
                    characterDragOffset->z * SELECTION_DRAG_TO_WORLD);
        origin->set(c->getAnimationOrigin());
        origin->blend(target, SELECTION_BLEND);
        c->setAnimationOrigin(origin, orientation);
        c->tick();
    }
    if (bikeSwitchCountdown > 0) {
        --bikeSwitchCountdown;
    }
    if (characterSwitchCountdown > 0) {
        --characterSwitchCountdown;
    }
    bike->getScreenCenter(target);
    target->add(bikeDragOffset);
    PointRef zero = core::Point3D::getLocal(0, 0, 0);
    tickCamera(target, zero, false, CAMERA_MODE_SELECTION, false);
    core::Point3D::freeLocal(zero);
    core::Point3D::freeLocal(origin);
    core::Point3D::freeLocal(target);
    core::Point3D::freeLocal(bikePosition);
}

bool Game3d::handleTouchscreenEventsCharacterBikeSelection(int32_t type, int32_t x, int32_t y) {
    if (type == 1) {
        selectionTouchStart->set(x, y);
        return true;
    }
    if (bikeSwitchCountdown > 0 || characterSwitchCountdown > 0 || !hasSelectionShowcases()) {
        return false;
    }
    const int32_t dx = x - selectionTouchStart->x;
    const bool bikeRow = selectionTouchStart->y > viewport->top + viewport->getHeight() / 2;
    if (type == 2) {
        JavaPtr<core::Matrix33> camera = core::Matrix33::getLocal();
        renderer->getCameraOrientation(camera);
        PointRef v = core::Point3D::getLocal(camera->axisX);
        v->scale(dx * SELECTION_DRAG_SCALE >> 10);
        if (bikeRow) {
            bikeDragOffset->set(v);
        } else {
            v->negate();
            characterDragOffset->set(v);
            showAllCharacters = true;
        }
        core::Point3D::freeLocal(v);
        core::Matrix33::freeLocal(camera);
    } else if (type == 3) {
        showAllCharacters = false;
        if ((dx < 0 ? -dx : dx) > viewport->getWidth() / 7) {
            stepSelection(bikeRow, dx < 0 ? 1 : -1);
        }
        bikeDragOffset->set(0, 0, 0);
    }
    return false;
}

void Game3d::stepSelection(bool bike, int32_t step) {
    if (bike) {
        selectedBike = clampIndex(selectedBike + step, bikeShowcases->length);
        bikeSwitchCountdown = SELECTION_SWITCH_FRAMES;
        lastCameraMode = -1;
        storeShownChoice();
        const int32_t row = (*bikeShowcaseIds)[selectedBike];
        const int32_t name = Tables::getValue(BIKE_TABLE, row, BIKE_NAME);
        if (name >= 0) {
            localization::Text::setString(TEXT_BIKE_NAME, name);
        }
        executeAction(createAction(ACTION_REFRESH_LAYOUT, 0));
    } else {
        selectedCharacter = clampIndex(selectedCharacter + step, characterShowcases->length);
        characterSwitchCountdown = SELECTION_SWITCH_FRAMES;
        lastCameraMode = -1;
        storeShownChoice();
        showRiderName();
        // The rider's caption changed width: laid out again it stays centred.
        executeAction(createAction(ACTION_REFRESH_LAYOUT, 0));
        tickCharacterBikeSelection();
    }
}

// The rider's name has a caption of its own: text 118 keeps the bike's.
void Game3d::showRiderName() {
    const int32_t row = (*characterShowcaseIds)[selectedCharacter];
    const int32_t name = Tables::getValue(CHARACTER_TABLE, row, CHARACTER_NAME);
    if (name >= 0) {
        localization::Text::setString(TEXT_RIDER_NAME, name);
    } else {
        localization::Text::setString(TEXT_RIDER_NAME,
                                      jnew<java::lang::StringBuffer>()->toString());
    }
}

}  // namespace game3d
