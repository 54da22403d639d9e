// The menu's start before the loop: the bootstrap pack of the built bundle
// comes in at once, so the bitmap font is usable before the main pack loads;
// the language is chosen here only by a menu that may not read its stores
// yet (otherwise loadRMS chooses it at the first frame).
#include <gtest/gtest.h>

#include "../framework/TextFixture.h"
#include "core/RM.h"
#include "core/graphics/BitmapFont.h"
#include "core/tables/Tables.h"
#include "java/lang/Class.h"
#include "menu/Menu.h"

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

}  // namespace
}  // namespace vx::test
