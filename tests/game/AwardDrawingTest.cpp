// The award screens' own drawing and content: the achievement's picture on
// its showcase (lights, clear, camera, the swaying object raised over a long
// description), the stage picture on the location screen's widget, and the
// debug box's four edges.
#include <string>
#include <vector>

#include "JavaStrings.h"
#include "RideViewFixture.h"
#include "core/Matrix33.h"
#include "core/Rect.h"
#include "core/tables/Tables.h"
#include "gui/Widget.h"
#include "localization/Text.h"

namespace vx::test {
namespace {

using game3d::Game3d;

constexpr int32_t AWARD_OBJECT = 7;
constexpr int32_t STAGE_IMAGE = 389;

class AwardDrawingGame : public ViewGame {
  public:
    VX_CLASS(AwardDrawingGame, ViewGame, "vaultrix.test.AwardDrawingGame")
    AwardDrawingGame* VELMinvokeconstructor() {
        ViewGame::VELMinvokeconstructor();
        return this;
    }
    int64_t getUpTimeMillis() override { return upTime; }
    int32_t getCurrentMenu() override { return menu; }
    int64_t upTime = 0;
    int32_t menu = -1;
};

class AwardDrawing : public RideViewFixture {
  protected:
    void SetUp() override {
        RideViewFixture::SetUp();
        awards = jnew<AwardDrawingGame>();
        awards->renderer = probe;
        awards->setViewPort(0, 0, 480, 320);
        std::vector<std::string> texts;
        for (int32_t i = 16; i < 400; ++i) {
            texts.push_back("text" + std::to_string(i));
        }
        testsupport::MemoryBundle::files()["r287.bin"] =
            vxtest::ownByteFile(vxtest::stringTable(vxtest::withTemplates(texts)));
        localization::Text::setLocale(0);
        // Stage 1: two texts and its picture, an image of 24 x 16.
        store.putInts(Game3d::TABLE_STAGES, 4, {0, 330, 350, 440, 0, 331, 351, STAGE_IMAGE});
        store.putInts(STAGE_IMAGE, 24, std::vector<int32_t>(24 * 16, 0));
        store.putInts(Game3d::TABLE_ACHIEVEMENTS, 9, {200, 201, 202, 0, 0, 1, 0, AWARD_OBJECT, 1});
    }
    void describe(const char* s) {
        localization::Text::setString(357, JavaPtr<java::lang::String>(new java::lang::String(s)));
        localization::Text::breakLine(357, 4, 1000);
    }
    std::vector<std::string> draws() {
        std::vector<std::string> out;
        for (const std::string& c : probe->calls) {
            if (c.rfind("draw ", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    JavaPtr<AwardDrawingGame> awards;
};

TEST_F(AwardDrawing, TheAchievementStandsOnAClearedLitShowcaseAndFlushes) {
    awards->awardedAchievements = 1;
    awards->enterAchievementAwarded();
    ASSERT_EQ(awards->awardPicture, AWARD_OBJECT);
    describe("one line");
    probe->take();
    probe->calls.clear();
    awards->drawAchievementAwarded(graphics);
    EXPECT_EQ(probe->take(), (std::vector<std::string>{"light 329 3", "light 329 4"}));
    // At 0 ms the sway is 0: upright, at the origin, then the flush.
    EXPECT_EQ(draws(), std::vector<std::string>{"draw 7 at 0 0 0"});
    ASSERT_FALSE(probe->calls.empty());
    EXPECT_EQ(probe->calls.back(), "flush");
    // A second frame swaps the showcase lights rather than piling them up.
    awards->drawAchievementAwarded(graphics);
    EXPECT_EQ(probe->take(),
              (std::vector<std::string>{"off 4", "light 329 3", "off 5", "light 329 4"}));
}

// The bundle's own achievements: each one's picture is an object the
// showcase draws, one with a mesh (not a 2D image's id).
TEST_F(AwardDrawing, EveryAchievementOfTheBundleDrawsItsObject) {
    ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
    describe("one line");
    const int32_t objects = core::tables::Tables::getHeight(330);
    for (int32_t row = 0; row < core::tables::Tables::getHeight(Game3d::TABLE_ACHIEVEMENTS);
         ++row) {
        awards->awardedAchievements = 1 << row;
        awards->enterAchievementAwarded();
        const int32_t picture = awards->awardPicture;
        ASSERT_GE(picture, 0) << row;
        ASSERT_LT(picture, objects) << row;
        EXPECT_GT(core::tables::Tables::getValue(330, picture, 5), 0) << "its mesh, " << row;
        probe->calls.clear();
        awards->drawAchievementAwarded(graphics);
        EXPECT_EQ(draws(),
                  std::vector<std::string>{"draw " + std::to_string(picture) + " at 0 0 0"})
            << row;
    }
}

TEST_F(AwardDrawing, ThePictureRisesOverALongDescriptionAndSwaysWithTheClock) {
    awards->awardPicture = AWARD_OBJECT;
    struct Case {
        const char* description;
        int64_t ms;
        int32_t height;
        int32_t sway;  // angle units about the vertical axis
    };
    // Quarter and three-quarter turns of ms / 6 give the full sway of 16.
    const Case cases[] = {{"one line", 6 * 256, 0, 16},
                          {"one\ntwo", 6 * 768, 130, -16},
                          {"one\ntwo\nthree", 6 * 1024, 260, 0}};
    for (const Case& c : cases) {
        describe(c.description);
        awards->upTime = c.ms;
        probe->calls.clear();
        awards->drawAchievementAwarded(graphics);
        std::string expected = "draw 7 at 0 " + std::to_string(c.height) + " 0";
        if (c.sway != 0) {
            JavaPtr<core::Matrix33> m = jnew<core::Matrix33>();
            m->setRotationY(c.sway);
            expected += " x " + testsupport::RecordingBackEnd::text(*m->axisX);
        }
        EXPECT_EQ(draws(), std::vector<std::string>{expected}) << c.description;
    }
}

TEST_F(AwardDrawing, NoAchievementOnShowDrawsAnEmptyShowcase) {
    // A stage screen's picture is an image, not an object: not drawn here.
    awards->awardedStages = 1 << 1;
    awards->enterLocationAwarded();
    awards->awardedAchievements = 0;
    awards->enterAchievementAwarded();
    probe->calls.clear();
    awards->drawAchievementAwarded(graphics);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(probe->calls.back(), "flush");
}

TEST_F(AwardDrawing, TheBikeAndCharacterScreensDrawTheAwardAloneOnItsRow) {
    // What the selection left: a bike showcase of its own.
    awards->bikeShowcases = Game3d::Showcases(new JArray<Game3d::ShowcaseRef>(1));
    (*awards->bikeShowcases)[0] =
        awards->newShowcase(0, core::tables::Tables::getValue(353, 0, 1), probe);
    awards->awardedBikes = 1 << 1;
    awards->enterBikeAwarded();
    ASSERT_NE(awards->awardModel, nullptr);
    ASSERT_NE(awards->bikeShowcases, nullptr);
    ASSERT_EQ(awards->bikeShowcases->length, 1);
    EXPECT_EQ(Game3d::SystemRef((*awards->bikeShowcases)[0]), awards->awardModel);
    EXPECT_EQ((*awards->bikeShowcaseIds)[0], 1);
    EXPECT_EQ(awards->characterShowcases, nullptr);
    awards->menu = Game3d::MENU_BIKE_AWARDED;
    probe->calls.clear();
    EXPECT_TRUE(awards->drawMenus(graphics));
    const std::vector<std::string> bikeDraws = draws();
    EXPECT_FALSE(bikeDraws.empty());

    awards->awardedCharacters = 1;
    awards->enterSkinAwarded();
    ASSERT_NE(awards->characterShowcases, nullptr);
    EXPECT_EQ(Game3d::SystemRef((*awards->characterShowcases)[0]), awards->awardModel);
    EXPECT_EQ(awards->bikeShowcases, nullptr);
    awards->menu = Game3d::MENU_SKIN_AWARDED;
    probe->calls.clear();
    EXPECT_TRUE(awards->drawMenus(graphics));
    EXPECT_FALSE(draws().empty());
    EXPECT_NE(draws(), bikeDraws);
}

// The award camera follows the model in world units (physics units / 32),
// as every camera does: the look-at point keeps its offset from the model
// however far the model stands from the origin (in physics units it would
// run 32 times as far and leave the model out of the picture).
TEST_F(AwardDrawing, TheBikeAndCharacterCamerasFollowTheModelInWorldUnits) {
    for (bool bike : {true, false}) {
        if (bike) {
            awards->awardedBikes = 1 << 1;
            awards->enterBikeAwarded();
        } else {
            awards->awardedCharacters = 1;
            awards->enterSkinAwarded();
        }
        ASSERT_NE(awards->awardModel, nullptr) << bike;
        auto tick = [&] { bike ? awards->tickBikeAwarded() : awards->tickSkinAwarded(); };
        // The look-at point's offset from the model's world position.
        auto offsetX = [&] {
            tick();
            JavaPtr<core::Point3D> world = jnew<core::Point3D>();
            awards->awardModel->getPosition(world);
            return awards->cameraLookAtTarget->x - (world->x >> 5);
        };
        const int32_t before = offsetX();
        awards->awardModel->move(3200, 0, 0);
        EXPECT_EQ(offsetX(), before) << (bike ? "bike" : "rider");
    }
}

TEST_F(AwardDrawing, TheLocationScreenShowsTheStagePictureAtItsOwnSize) {
    auto screen = [] {
        JavaPtr<gui::Widget> w = jnew<gui::Widget>();
        w->VELMinvokeconstructor();
        return w;
    };
    awards->awardedStages = 1 << 1;
    awards->enterLocationAwarded();
    JavaPtr<gui::Widget> root = screen();
    awards->createLocationAwardMenu(root);
    EXPECT_EQ(root->getImage(), STAGE_IMAGE);
    EXPECT_EQ(root->getFixedWidth(), 24);
    EXPECT_EQ(root->getFixedHeight(), 16);

    // After an achievement screen, a location screen with no stage to show
    // must not take the achievement's object id for an image.
    awards->awardedAchievements = 1;
    awards->enterAchievementAwarded();
    awards->awardedStages = 0;
    awards->enterLocationAwarded();
    root = screen();
    const int32_t imageBefore = root->getImage();
    awards->createLocationAwardMenu(root);
    EXPECT_EQ(root->getImage(), imageBefore);
    EXPECT_EQ(root->getFixedWidth(), 0);
    awards->createLocationAwardMenu(nullptr);
}

TEST_F(AwardDrawing, TheDebugBoxDrawsItsFourEdgesInTheCoursePlane) {
    JavaPtr<core::Rect> box = jnew<core::Rect>();
    box->left = -10;
    box->top = 20;
    box->right = 30;
    box->bottom = -40;
    probe->calls.clear();
    awards->drawDebugBox(box, static_cast<int32_t>(0xFF00FF00));
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{
                  "line -10 20 0 / 30 20 0 ff00ff00", "line 30 20 0 / 30 -40 0 ff00ff00",
                  "line 30 -40 0 / -10 -40 0 ff00ff00", "line -10 -40 0 / -10 20 0 ff00ff00"}));
    probe->calls.clear();
    awards->drawDebugBox(nullptr, 0);
    EXPECT_TRUE(probe->calls.empty());
}

}  // namespace
}  // namespace vx::test
