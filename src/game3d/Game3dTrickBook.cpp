// The trick book (menus 13 and 25): its list of tricks and the demo behind
// it, a rider on a bike that plays the chosen trick's animation in slow
// motion, over and over. enterTrickBook (action 42) builds the demo's bike
// and rider as one-element showcases without renderer scenes (they draw
// themselves through doDrawBikeRiderRelatedMenus); createTrickBookMenu fills
// the menu's list; tickTrickBookDemo runs once a frame while the book shows.
// Positions are physics units; the slow-motion rate and the accumulator are
// fixed point with 10 fraction bits. Game loop thread only.
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "gui/Widget.h"

namespace game3d {

namespace trickbook {

using core::tables::Tables;

// Entries of the menu definition list.
constexpr int32_t BOOK_DEF_WIDGET_TYPES = 3;
constexpr int32_t BOOK_DEF_WIDGET_TREES = 4;
// The row's layout and its name's spacing and alignment (top, left).
constexpr int32_t BOOK_ROW_LAYOUT = 6;
constexpr int32_t BOOK_NAME_SPACING_X = 8;
constexpr int32_t BOOK_NAME_ALIGNMENT = 20;
// The picture's height over its width, of 1024: 1638 / 1024 = 1.6.
constexpr int32_t BOOK_IMAGE_ASPECT = 1638;

// A row of `table` (0 when it has none): the bike model of the demo.
int32_t bookRowOrFirst(int32_t table, int32_t row) {
    return row < Tables::getHeight(table) ? row : 0;
}

int32_t classText(int32_t trickClass) {
    switch (trickClass) {
        case 2:
            return Game3d::TEXT_TRICK_CLASS_2;
        case 3:
            return Game3d::TEXT_TRICK_CLASS_3;
        default:
            return Game3d::TEXT_TRICK_CLASS_OTHER;
    }
}

}  // namespace trickbook

using namespace trickbook;

Game3d::ShowcaseRef Game3d::newShowcase(int32_t definition, int32_t model,
                                        const JavaPtr<render3d::IRenderer>& withRenderer) {
    return jnew<verletphysics3d::VerletSystemRenderExtension3d>(
        definition, withRenderer, 0, PHYSICS_DEFINITIONS, definition, model);
}

void Game3d::enterTrickBook() {
    for (int32_t light = 0; light < 2; ++light) {
        if (courseLights[light] >= 0) {
            renderer->disableLight(courseLights[light]);
        }
        courseLights[light] = renderer->setLight(LIGHTS_TABLE, SHOWCASE_LIGHT_FIRST + light);
    }
    const int32_t bikeRow = bookRowOrFirst(BIKE_TABLE, TRICK_BOOK_BIKE);
    ShowcaseRef bike =
        newShowcase(DEFINITION_BIKE, Tables::getValue(BIKE_TABLE, bikeRow, BIKE_MODEL), nullptr);
    bike->move(0, 0, 0);
    ShowcaseRef rider = newShowcase(DEFINITION_RIDER,
                                    Tables::getValue(CHARACTER_TABLE, 0, CHARACTER_MODEL), nullptr);
    rider->setActive(true);
    bikeShowcases = Showcases(new JArray<ShowcaseRef>(1));
    (*bikeShowcases)[0] = bike;
    bikeShowcaseIds = Ints(new JArray<int32_t>(1));
    (*bikeShowcaseIds)[0] = bikeRow;
    characterShowcases = Showcases(new JArray<ShowcaseRef>(1));
    (*characterShowcases)[0] = rider;
    characterShowcaseIds = Ints(new JArray<int32_t>(1));
    (*characterShowcaseIds)[0] = 0;
    cameraPosition->set(0, 0, SHOWCASE_CAMERA_Z);
}

// Lists the unlocked tricks (filter < 0) or the tricks of the filter's bits.
// The entry becomes the first listed trick (0 when none is listed), so the
// demo never shows a trick the book does not offer.
void Game3d::createTrickBookMenu(int32_t, const WidgetRef& root, int32_t table, int32_t filter) {
    const int32_t typeTable = Tables::getValue(menuDefinitions, BOOK_DEF_WIDGET_TYPES);
    const int32_t treeTable = Tables::getValue(menuDefinitions, BOOK_DEF_WIDGET_TREES);
    const int32_t h = viewport->getHeight();
    const int32_t rows =
        Tables::getHeight(table) < TRICK_COUNT ? Tables::getHeight(table) : TRICK_COUNT;
    int32_t count = 0;
    int32_t first = -1;
    for (int32_t t = 0; t < rows; ++t) {
        const bool listed = filter < 0 ? isTrickUnlocked(t) : ((filter >> t) & 1) != 0;
        if (!listed) {
            continue;
        }
        WidgetRef row = jnew<gui::Widget>();
        row->initWidget(typeTable, treeTable, NODE_TRICK_ROW);
        row->setListItem(false);
        row->setSelectable(true);
        row->setActivateAction(createAction(ACTION_TRICK_BOOK_ENTRY, t));
        row->setLayout(BOOK_ROW_LAYOUT);
        const int32_t children = row->getNumChildren();
        if (children > 0) {
            WidgetRef name = row->getChild(0);
            name->setSpacing(BOOK_NAME_SPACING_X, 0);
            name->setText(Tables::getValue(table, t, TRICK_NAME));
            name->setAlignment(BOOK_NAME_ALIGNMENT);
        }
        if (children > 1) {
            row->getChild(1)->setText(classText(Tables::getValue(table, t, TRICK_CLASS)));
        }
        if (children > 2) {
            WidgetRef image = row->getChild(2);
            image->setImage(Tables::getValue(table, t, TRICK_IMAGE));
            image->setColor(TRICK_IMAGE_COLOUR);
            image->setFixedSize(h, h * 1024 / BOOK_IMAGE_ASPECT);
        }
        count = addWidget(root, row, count);
        if (first < 0) {
            first = t;
        }
    }
    executeAction(createAction(ACTION_TRICK_BOOK_ENTRY, first < 0 ? 0 : first));
}

void Game3d::updateTrickbookInfo(int32_t trick) {
    trickBookEntry = trick;
}

// Does nothing before enterTrickBook has built the demo (a menu 13 or 25
// entered some other way).
void Game3d::tickTrickBookDemo() {
    if (bikeShowcases == nullptr || bikeShowcases->length == 0 || characterShowcases == nullptr ||
        characterShowcases->length == 0) {
        return;
    }
    ShowcaseRef bike = (*bikeShowcases)[0];
    ShowcaseRef rider = (*characterShowcases)[0];
    PointRef position = core::Point3D::getLocal();
    bike->getPosition(position);
    JavaPtr<core::Matrix33> orientation = bike->getOrientation();
    if (rider->hasAnimationFinished() >= 0 || !rider->isAnimated()) {
        const int32_t entry = trickBookEntry >= 0 && trickBookEntry < Tables::getHeight(TRICK_TABLE)
                                  ? trickBookEntry
                                  : 0;
        rider->startAnimation(Tables::getValue(TRICK_TABLE, entry, TRICK_ANIMATION));
        rider->setAnimationOrigin(position, orientation);
        rider->tick();
    }
    rider->setAnimationOrigin(position, orientation);
    trickBookRate = TRICK_BOOK_RATE;
    timeAccumulator += trickBookRate;
    if (timeAccumulator >= CLOCK_ONE) {
        pendingTicks = timeAccumulator >> 10;
        timeAccumulator &= CLOCK_FRACTION_MASK;
        trickBookRate = TRICK_BOOK_RATE_AFTER_STEP;
    }
    while (pendingTicks > 0) {
        --pendingTicks;
        handleBulletTime(CLOCK_ONE);
        ++trickBookSteps;
        rider->tick();
    }
    handleBulletTime(timeAccumulator);
    PointRef zero = core::Point3D::getLocal(0, 0, 0);
    bike->getScreenCenter(position);
    tickCamera(position, zero, false, CAMERA_MODE_TRICK_BOOK, false);
    core::Point3D::freeLocal(zero);
    core::Point3D::freeLocal(position);
}

}  // namespace game3d
