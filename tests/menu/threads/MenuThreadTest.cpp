// The menu stack belongs to the game loop thread once the loop runs: with
// assertions on, a stack operation from another thread then stops the
// program; before the loop starts, the starting thread may set up menus.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "../../framework/TextFixture.h"
#include "menu/Menu.h"

namespace {

using menu::Menu;

// A loop that enters and then waits until it is let go; what the loop thread
// itself does to the stack runs in `onLoop`.
class HeldLoopMenu : public Menu {
  public:
    VX_CLASS(HeldLoopMenu, Menu, "vaultrix.test.HeldLoopMenu")
    HeldLoopMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    void onGameloopEntered() override {
        setMenuCaller(1, 0);  // the loop thread itself may
        entered.count_down();
        release.wait();
    }
    std::latch entered{1};
    std::latch release{1};
};

JavaPtr<HeldLoopMenu> makeHeldLoopMenu() {
    vxtest::setUpFramework();
    JavaPtr<HeldLoopMenu> m = jnew<HeldLoopMenu>();
    m->VELMinvokeconstructor();
    return m;
}

TEST(MenuThread, BeforeTheLoopStartsAnotherThreadMayUseTheStack) {
    JavaPtr<HeldLoopMenu> m = makeHeldLoopMenu();
    std::thread starter([&] {
        m->setMenuCaller(2, 0);
        m->changeMenu(-1, 0);
        m->pushHiddenMenu(-1);
    });
    starter.join();
    std::thread loop([&] { m->run(); });
    m->entered.wait();
    m->release.count_down();
    loop.join();
    EXPECT_TRUE(m->isOnLoopThread()) << "the loop has ended";
}

TEST(MenuThread, AStackOperationOffTheLoopThreadWhileTheLoopRunsStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            JavaPtr<HeldLoopMenu> m = makeHeldLoopMenu();
            std::thread loop([&] { m->run(); });
            m->entered.wait();
            m->changeMenu(0, 0);
            m->release.count_down();
            loop.join();
        },
        "game loop thread");
}

}  // namespace
