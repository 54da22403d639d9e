// The menu's start before the loop: the bootstrap pack of the built bundle
// comes in at once, so the bitmap font is usable before the main pack loads;
// the language is chosen here only by a menu that may not read its stores
// yet (otherwise loadRMS chooses it at the first frame).
#include <gtest/gtest.h>

#include "../framework/TextFixture.h"
#include "MemoryBundle.h"
#include "MenuScreen.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "core/tables/Tables.h"
#include "gui/Widget.h"
#include "java/lang/Class.h"
#include "menu/Menu.h"

#include <unistd.h>
#include <filesystem>

namespace vx::test {
namespace {

class InitMenu : public menu::Menu {
  public:
    VX_CLASS(InitMenu, Menu, "vaultrix.test.InitMenu")
    InitMenu* VELMinvokeconstructor(bool storesReadable) {
        Menu::VELMinvokeconstructor();
        readable = storesReadable;
        return this;
    }
    bool isRMSAccessAllowed() override { return readable; }
    bool readable = true;
};

TEST(MenuInit, FontsComeFromTheBootstrapPackBeforeTheMainPack) {
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "stores readable" : "stores not readable yet");
        vxtest::setUpFramework();
        core::tables::Tables::install(nullptr);
        java::lang::Class::setResourceOpener(nullptr);
        java::lang::Class::setBundleDirectory(VX_BUNDLE_DIR);
        core::RM::dropAll();
        JavaPtr<InitMenu> m = jnew<InitMenu>(readable);
        m->initialize();
        EXPECT_FALSE(core::RM::isLoaded());
        const int32_t fontData = core::RM::getValue(localization::Text::FONT_TABLE, 0, 0);
        EXPECT_TRUE(core::RM::isLoaded(fontData));
        EXPECT_TRUE(core::graphics::BitmapFont::hasData(0));
        EXPECT_GT(localization::Text::getFontHeight(0), 0);
        EXPECT_EQ(m->getLanguage(), readable ? -1 : 0);
        EXPECT_EQ(m->getJadValue(0) != nullptr, true);
        java::lang::Class::setBundleDirectory(nullptr);
        core::RM::dropAll();
    }
}

// The caller array a push makes must not keep the first change from
// installing the indicators.
TEST(MenuInit, AFirstPushInstallsTheScrollIndicators) {
    vxtest::setUpFramework();
    gui::Widget::resetScrollIndicators();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vx-menu-init-" + std::to_string(::getpid()));
    testsupport::MemoryBundle::install(vxtest::buildMenuScreenBundle(dir));
    while (core::RM::load()) {
    }
    JavaPtr<InitMenu> m = jnew<InitMenu>(true);
    m->setMenuDefinitions(vxtest::MENU_SCREEN_DEFINITIONS);
    m->setViewPort(0, 0, 480, 320);
    m->pushMenu(0);
    EXPECT_EQ(gui::Widget::getScrollIndicatorUpImage(), vxtest::MENU_SCREEN_UP);
    EXPECT_EQ(gui::Widget::getScrollIndicatorDownImage(), vxtest::MENU_SCREEN_DOWN);
    EXPECT_EQ(gui::Widget::getScrollIndicatorDownHeight(), 12);
    gui::Widget::resetScrollIndicators();
    testsupport::MemoryBundle::install({});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx::test
