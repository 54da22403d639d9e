// The ride HUD on a recording graphics: the score texts, the crash flash and
// its shake, the gesture overlay's alpha, the 8 score labels, and the two
// trick-hint layouts, with the mended faults (no slot -1, labels that keep
// their own text, landings that always fly, the shake undone, no arc on an
// empty view).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "JavaStrings.h"
#include "RideViewFixture.h"
#include "core/tables/Tables.h"
#include "localization/Text.h"

namespace vx::test {
namespace {

using game3d::Game3d;

constexpr int32_t ICON_CELL = 32;
constexpr int32_t FIRST_ICON = 216;
// The label of the time goal's result (text 37).
constexpr int32_t TIME_LABEL = 37;

// Also writes the text a drawString shows ("text 301 500 X3").
class HudGraphics : public RecordingGraphics {
  public:
    VX_CLASS_ID("vx.test.HudGraphics")
    HudGraphics* VELMinvokeconstructor() {
        RecordingGraphics::VELMinvokeconstructor();
        return this;
    }
    void drawString(int32_t id, int32_t x, int32_t y, int32_t anchor) override {
        calls.push_back("text " + std::to_string(id) + " " + text(localization::Text::t(id)));
        RecordingGraphics::drawString(id, x, y, anchor);
    }
};

class HudGame : public ViewGame {
  public:
    VX_CLASS(HudGame, ViewGame, "vaultrix.test.HudGame")
    HudGame* VELMinvokeconstructor() {
        ViewGame::VELMinvokeconstructor();
        options = Ints(new JArray<int32_t>(8));
        return this;
    }
    void updateStats(int32_t row, int32_t value) override {
        stats.push_back(std::to_string(row) + " " + std::to_string(value));
    }
    int32_t getCurrentMenu() override { return menu; }
    int32_t getMenuTransitionTime() override { return transition; }
    std::vector<std::string> stats;
    int32_t menu = -1;
    int32_t transition = 0;
};

class Hud : public RideViewFixture {
  protected:
    void SetUp() override {
        RideViewFixture::SetUp();
        hud = jnew<HudGame>();
        hud->renderer = probe;
        hud->player = bike;
        hud->state = Game3d::STATE_RIDE;
        hud->missionGoal = 2;
        hud->setViewPort(0, 0, 480, 320);
        hud->resetFloatingScores();
        // The trick icon cell's size, as the image's size reads.
        store.putInts(94, ICON_CELL, std::vector<int32_t>(ICON_CELL * ICON_CELL, 0));
        store.putInts(463, 9, {});
        g = jnew<HudGraphics>();
        // Texts 16 to 399, so that the variables 30 and 301 exist.
        std::vector<std::string> texts;
        for (int32_t i = 16; i < 400; ++i) {
            texts.push_back("text" + std::to_string(i));
        }
        testsupport::MemoryBundle::files()["r287.bin"] =
            vxtest::ownByteFile(vxtest::stringTable(vxtest::withTemplates(texts)));
        localization::Text::setLocale(0);
    }
    std::string var(int32_t id) { return text(localization::Text::t(id)); }
    // The lines starting with prefix.
    std::vector<std::string> lines(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : g->calls) {
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    int32_t flying() {
        int32_t n = 0;
        for (int32_t t : hud->floaterTimer) {
            n += t > 0 ? 1 : 0;
        }
        return n;
    }
    JavaPtr<HudGame> hud;
    JavaPtr<HudGraphics> g;
};

TEST_F(Hud, ScoreTextsArePaddedAndCarryTheirMultiplier) {
    struct Case {
        int32_t value, multiplier;
        bool padded;
        const char* text;
    };
    const Case cases[] = {{1234, 0, true, "00001234"},       {0, 0, true, "00000000"},
                          {123456789, 0, true, "123456789"}, {500, 1, false, "500"},
                          {500, 3, false, "500 X3"},         {500, 12, false, "500 X12"}};
    for (const Case& c : cases) {
        hud->setScoreString(c.value, c.multiplier, 301, c.padded);
        EXPECT_EQ(var(301), c.text);
    }
    bike->score = 1234;
    hud->drawHud(g);
    EXPECT_EQ(var(30), "00001234");
}

TEST_F(Hud, TheCrashFlashFadesOverThirtyTwoFramesAndItsShakeIsUndone) {
    bike->state = game3d::Bike::STATE_CRASHED;
    hud->crashFlash = 255;
    for (int32_t frame = 0; frame < 33; ++frame) {
        const int32_t flash = hud->crashFlash;
        g->clear();
        hud->drawHud(g);
        const auto regions = lines("drawImageRegion 169");
        if (frame == 32) {
            EXPECT_TRUE(regions.empty());
            break;
        }
        ASSERT_EQ(regions.size(), 1u) << frame;
        EXPECT_EQ(regions[0], "drawImageRegion 169, 0, 0, 0, 0, 480, 320");
        EXPECT_EQ(flash, 255 - 8 * frame);
        EXPECT_NE(std::find(g->calls.begin(), g->calls.end(), "setAlpha " + std::to_string(flash)),
                  g->calls.end());
        const auto shakes = lines("translate ");
        ASSERT_EQ(shakes.size(), 1u);
        int dx = 0, dy = 0;
        ASSERT_EQ(std::sscanf(shakes[0].c_str(), "translate %d, %d", &dx, &dy), 2);
        EXPECT_LE(std::abs(dx), (flash * 5) >> 8);
        EXPECT_LE(std::abs(dy), (flash * 5) >> 8);
        // Nothing of the shake is left for the menus, buttons and touches.
        EXPECT_EQ(g->getTranslation()->x, 0);
        EXPECT_EQ(g->getTranslation()->y, 0);
        EXPECT_EQ(g->getAlpha(), 255);
    }
    EXPECT_LE(hud->crashFlash, 0);
    // The rider up again: the flash stops at once.
    hud->crashFlash = 200;
    bike->state = game3d::Bike::STATE_RIDING;
    g->clear();
    hud->drawHud(g);
    EXPECT_EQ(hud->crashFlash, 0);
    EXPECT_TRUE(lines("drawImageRegion 169").empty());
}

TEST_F(Hud, TheGestureOverlayNeverPassesAlphaFortySeven) {
    hud->startGestureOverlay(3, 240);
    int32_t highest = 0;
    for (int32_t frame = 0; frame < 100; ++frame) {
        g->clear();
        hud->drawHud(g);
        // The colour set for the picture is the last one before it.
        std::string colour;
        for (const std::string& c : g->calls) {
            if (c.rfind("setColor ", 0) == 0) {
                colour = c.substr(9);
            } else if (c.rfind("drawImageRegion 240", 0) == 0) {
                highest = std::max<int32_t>(highest, std::stoul(colour, nullptr, 16) >> 24);
            }
        }
    }
    EXPECT_EQ(highest, 47);
    hud->stopGestureOverlay();
    int32_t frames = 0;
    while (hud->gestureStep != 0 && frames < 100) {
        hud->drawHud(g);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
}

// A watched ride (a replay, a ghost's or the demo) shows the watched bike's
// own running score or result each frame, as a ride does, and nothing of it
// reaches the statistics.
TEST_F(Hud, AWatchedRideShowsItsOwnRunningScoreAndResult) {
    struct Watch {
        bool demo;
        int32_t state;
    } watches[] = {{false, Game3d::STATE_RIDE_STEPPED},
                   {true, Game3d::STATE_RIDE_STEPPED},
                   {false, Game3d::STATE_RIDE}};
    for (const Watch& w : watches) {
        SCOPED_TRACE(w.demo ? "demo" : "replay");
        hud->ownReplayMode = !w.demo;
        hud->demoReplayMode = w.demo;
        hud->state = w.state;
        hud->missionGoal = 2;
        bike->score = 1160;
        hud->drawHud(g);
        EXPECT_EQ(var(30), "00001160");
        bike->score = 1500;
        bike->floatingScore = 300;
        hud->drawHud(g);
        EXPECT_EQ(var(30), "00001500");
        EXPECT_TRUE(hud->stats.empty());
        hud->missionGoal = 1;  // time
        bike->rideTime = 100;
        hud->drawHud(g);
        const std::string early = var(30);
        bike->rideTime = 250;
        hud->drawHud(g);
        EXPECT_NE(var(30), early);
        EXPECT_NE(var(30).find(text(localization::Text::t(TIME_LABEL))), std::string::npos)
            << var(30);
        bike->floatingScore = 0;
    }
}

TEST_F(Hud, AFloatingScoreFliesWithItsOwnTextAndANinthLabelGetsNoSlot) {
    // A settled 400 x 2, with no transition seen: it still flies.
    bike->floatingScore = 400;
    bike->floatingMultiplier = 2;
    bike->lastSettledScore = 800;
    hud->drawHud(g);
    EXPECT_EQ(flying(), 1);
    EXPECT_EQ(hud->stats, std::vector<std::string>{"20 800"});
    EXPECT_EQ(bike->getFloatingScore(), 0);
    // A pending 50 rewrites text 301 each frame; the flying label stays.
    bike->pendingScore = 50;
    g->clear();
    hud->drawHud(g);
    EXPECT_EQ(lines("text 301"), (std::vector<std::string>{"text 301 50", "text 301 400 X2"}));
    // The label flies 15 frames in all, then its slot is free.
    for (int32_t frame = 2; frame < 15; ++frame) {
        hud->drawHud(g);
    }
    EXPECT_EQ(flying(), 0);

    // Eight labels flying: a ninth is neither attached nor flown, and no
    // slot outside the eight is written.
    bike->pendingScore = 0;
    for (int32_t& t : hud->floaterTimer) {
        t = 10;
    }
    hud->attachedFloater = -1;
    bike->floatingScore = 300;
    hud->stats.clear();
    hud->drawHud(g);
    EXPECT_EQ(hud->attachedFloater, -1);
    for (int32_t t : hud->floaterTimer) {
        EXPECT_EQ(t, 9);
    }
    EXPECT_EQ(bike->getFloatingScore(), 0);
}

TEST_F(Hud, TrickHintsShowOnlyWhereTheMissionAndTheTrickInputAskForThem) {
    // No required tricks and no trick input: no icons at all.
    hud->drawHud(g);
    EXPECT_TRUE(lines("drawImage").empty());
    // Tricks 0 and 2 required, trick 2 done: a column at the left, centred.
    hud->missionTricks = 0b101;
    (*bike->getTrickList())[2] = 1;
    g->clear();
    hud->drawHud(g);
    EXPECT_EQ(lines("drawImage"),
              (std::vector<std::string>{"drawImage 216, 24, 128", "drawImage 218, 24, 160",
                                        "drawImage 6, 24, 160"}));
    EXPECT_NE(std::find(g->calls.begin(), g->calls.end(), "setAlpha 127"), g->calls.end());
    EXPECT_EQ(g->getAlpha(), 255);
    // The arc: only while trick input is open, one icon per unlocked trick
    // below 16, the done ones faded.
    hud->missionTricks = 0;
    hud->unlockedTricks = 0x30D;
    bike->trickInputWindow = 5;
    g->clear();
    hud->drawHud(g);
    const auto arc = lines("drawImageAligned");
    ASSERT_EQ(arc.size(), 5u);  // tricks 0, 2, 3, 8 and 9
    EXPECT_EQ(arc[0].rfind("drawImageAligned 216, ", 0), 0u);
    EXPECT_EQ(arc[1].rfind("drawImageAligned 218, ", 0), 0u);
    EXPECT_NE(std::find(g->calls.begin(), g->calls.end(), "setAlpha 47"), g->calls.end());
    // A goal other than score: no arc.
    hud->missionGoal = 1;
    g->clear();
    hud->drawHud(g);
    EXPECT_TRUE(lines("drawImageAligned").empty());
}

TEST_F(Hud, NoArcAndNoFaultOnAnEmptyView) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{320, 0}, std::pair{0, 320}}) {
        hud->setViewPort(0, 0, w, h);
        g->clear();
        hud->drawTrickHintsTouchscreen(g, bike->getTrickList());
        EXPECT_TRUE(lines("drawImageAligned").empty()) << w << " x " << h;
    }
}

TEST_F(Hud, TheFontAlphaReplacesOnlyTheColoursTopByte) {
    store.putInts(288, 6,
                  {0, 0, 0, 0, 0, static_cast<int32_t>(0xFF123456), 0, 0, 0, 0, 0,
                   static_cast<int32_t>(0xFFABCDEF)});
    hud->setFontAlpha(0x40, 1);
    EXPECT_EQ(static_cast<uint32_t>(core::tables::Tables::getValue(288, 1, 5)), 0x40ABCDEFu);
    EXPECT_EQ(static_cast<uint32_t>(core::tables::Tables::getValue(288, 0, 5)), 0xFF123456u);
    hud->setFontAlpha(0x40, 7);  // no such row: nothing written
}

TEST_F(Hud, TheUnderlayDarkensOnlyItsMenusOnceTheirTransitionRuns) {
    struct Case {
        int32_t menu, transition;
        bool dark;
    };
    const Case cases[] = {{28, 100, true},  {29, 1024, true},  {14, 5, true},    {28, 0, false},
                          {3, 1024, false}, {25, 1024, false}, {-1, 1024, false}};
    for (const Case& c : cases) {
        hud->menu = c.menu;
        hud->transition = c.transition;
        g->clear();
        hud->updateTextUnderlay(g);
        EXPECT_EQ(lines("fillRect"), c.dark ? std::vector<std::string>{"fillRect 0, 0, 480, 320"}
                                            : std::vector<std::string>{})
            << c.menu << " " << c.transition;
        EXPECT_EQ(g->getColor(), -1);
    }
}

TEST_F(Hud, SelectionArrowsShowWhereThereIsMoreToChoose) {
    // Three bikes, the first chosen; one character: only the bikes' next arrow.
    hud->drawCharacterBikeSelectionArrowsTouch(g, 3, 1, 0, 0);
    EXPECT_EQ(lines("drawImageAligned"),
              std::vector<std::string>{"drawImageAligned 113, 120, 240, 3"});
    // Two characters, the last chosen; two bikes, the first: each row's own.
    g->clear();
    hud->drawCharacterBikeSelectionArrowsTouch(g, 2, 2, 0, 1);
    EXPECT_EQ(lines("drawImageAligned"),
              (std::vector<std::string>{"drawImageAligned 214, 360, 80, 3",
                                        "drawImageAligned 113, 120, 240, 3"}));
    EXPECT_EQ(g->getColor(), -1);
}

}  // namespace
}  // namespace vx::test
