// The game's own widget tables from the built bundle (widget types 291, trees
// 292) through core::RM, with its texts and bitmap font: every tree builds
// without a log line and lays out inside the screen in both orientations.
#include <gtest/gtest.h>

#include "BundleFolder.h"
#include "WidgetFixture.h"
#include "core/tables/Tables.h"
#include "java/lang/Class.h"

namespace vx::test {
namespace {

constexpr int32_t TYPES = 291;
constexpr int32_t TREES = 292;

TEST(ContentWidgets, EveryTreeBuildsAndFitsTheScreen) {
    vxtest::setUpFramework();
    core::tables::Tables::install(nullptr);  // the game's resources
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    ASSERT_FALSE(core::RM::loadFailed());
    localization::Text::setLocale(0);
    localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
    ASSERT_EQ(core::RM::getWidth(TYPES), Widget::TYPE_COLUMNS);
    JavaPtr<ScriptedConditions> handler = jnew<ScriptedConditions>();

    int32_t trees = 0;
    for (int32_t row = 0; row < core::RM::getHeight(TREES); ++row) {
        // Roots: used rows with no parent (column 3).
        if (core::RM::getValue(TREES, row, 0) != row || core::RM::getValue(TREES, row, 3) != -1) {
            continue;
        }
        ++trees;
        for (auto [w, h] : {std::pair{480, 320}, std::pair{320, 480}}) {
            SCOPED_TRACE(::testing::Message() << "root row " << row << " at " << w << " x " << h);
            ::testing::internal::CaptureStderr();
            WidgetRef root = jnew<Widget>();
            root->VELMinvokeconstructor();
            root->initWidget(TYPES, TREES, row);
            root->setTextRecursive(18);  // "Play"
            JavaPtr<core::Rect> screen = jnew<core::Rect>();
            screen->set(0, 0, w, h);
            root->validate(screen, handler);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(root->getNumChildren(), core::RM::getNumChildren(TREES, row));
            EXPECT_TRUE(screen->contains(root->getBounds())) << edges(root->getBounds());
        }
    }
    EXPECT_GE(trees, 5);
    java::lang::Class::setBundleDirectory(nullptr);
    core::RM::dropAll();
}

}  // namespace
}  // namespace vx::test
