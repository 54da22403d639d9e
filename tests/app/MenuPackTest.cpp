// A menu game over a resource pack cut short, through the whole shell: the
// loading action stops at the damage, the game ends without using half a
// pack, and the launch fails with exit status 1 and the reason on standard
// error.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Manifest.h"
#include "PackBuilder.h"
#include "ShellHarness.h"
#include "game/Game.h"
#include "menu/Menu.h"

namespace {

using namespace shelltest;

std::atomic<int> cachedResourceCalls{0};

// Shows its loading screen: one loading step a frame.
class LoadingMenuGame : public menu::Menu {
  public:
    VX_CLASS(LoadingMenuGame, Menu, "vaultrix.test.LoadingMenuGame")
    void tick() override { executeAction(createAction(ACTION_LOAD_STEP, 0)); }
    void initializeCachedResources() override { cachedResourceCalls.fetch_add(1); }
    LoadingMenuGame* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
};

void writeCutPack(const std::filesystem::path& bundleDir) {
    nlohmann::json resources = nlohmann::json::array();
    for (int id = 0; id < 40; ++id) {
        resources.push_back({{"id", id},
                             {"name", "cell" + std::to_string(id)},
                             {"type", "int"},
                             {"width", 1},
                             {"values", {id}}});
    }
    auto bundle = tools::respack::PackBuilder::build(
        tools::respack::Manifest::parse({{"resources", resources}}, {}));
    std::vector<uint8_t> main = bundle.at("res.bin");
    main.resize(main.size() / 2);
    std::ofstream(bundleDir / "res.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(main.data()),
               static_cast<std::streamsize>(main.size()));
}

TEST(MenuPack, ACutPackEndsTheHeadlessRunWithStatusOneAndTheReason) {
    cachedResourceCalls = 0;
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> {
        JavaPtr<LoadingMenuGame> g = jnew<LoadingMenuGame>();
        g->VELMinvokeconstructor();
        return JavaPtr<core::MainThread>(g);
    });
    ShellDirs dirs;
    writeCutPack(dirs.bundle());
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "20000 terminate\n";
    testing::internal::CaptureStderr();
    int status = run.run(scenario, dirs);
    std::string err = testing::internal::GetCapturedStderr();
    game::Game::setFactory(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("the resource pack cannot be loaded"), std::string::npos) << err;
    EXPECT_EQ(cachedResourceCalls.load(), 0);
}

}  // namespace
