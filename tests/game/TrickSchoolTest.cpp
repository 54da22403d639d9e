// The trick school ridden as a player learns it: the bike rides the school's
// kicker and, a chosen time after it leaves the lip, the trick's gesture is
// drawn as a finger draws it, through the game's own touch handler (the
// canvas's hook): one sample every 1/60 s, applied at the start of the 48 ms
// frame it falls in, while the game runs its frames on its own clock (slow
// motion while a stroke is drawn and while a trick plays), as the window
// runs them. The game all but stops while a stroke is drawn, so what counts
// is when the stroke begins: a learner reacts to the bike leaving the kicker
// 0.3 to 0.6 s later (up to 13 frames, about 15 ticks). Every trick the
// school teaches a new player, begun that late and drawn at a natural pace,
// plays to its end in the air, before the finish line, and lands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BundleFolder.h"
#include "DemoRide.h"
#include "GestureShapes.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/Gesture.h"
#include "game3d/Game3d.h"

namespace vx::test {
namespace {

using core::tables::Tables;
using game3d::Game3d;
using SchoolBike = game3d::Bike;

constexpr int32_t SCHOOL_MISSION = 1;
constexpr int32_t SCHOOL_FRAME_MS = 48;
constexpr int32_t SCHOOL_SAMPLES_PER_SECOND = 60;
constexpr int32_t SCHOOL_FRAME_LIMIT = 600;
// A landing counts once the bike has ridden on this long without a crash.
constexpr int32_t SCHOOL_FRAMES_AFTER_LANDING = 25;
// A lean on the approach is held down the start run for this many ticks.
constexpr int32_t SCHOOL_LEAN_TICKS = 40;
// The landscape screen the touches arrive on.
constexpr int32_t SCHOOL_SCREEN_W = 480;
constexpr int32_t SCHOOL_SCREEN_H = 320;

// The shape (a polyline in screen pixels) of trick t's gesture as its hint
// shows it.
std::vector<std::array<int32_t, 2>> schoolShapeOf(int32_t trick) {
    if (trick < 0) {
        return {};
    }
    return vxtest::gestureShapeOf(
        Tables::getValue(Game3d::TRICK_TABLE, trick, SchoolBike::TRICK_GESTURE));
}

// A touch of a stroke: its time in ms from the press, type and point.
struct SchoolTouch {
    int32_t ms;
    int32_t type;
    int32_t x;
    int32_t y;
};

// The shape drawn at an even speed over ms milliseconds in the middle of the
// screen: the press, a drag sample every 1/60 s, the release.
std::vector<SchoolTouch> schoolStroke(const std::vector<std::array<int32_t, 2>>& shape,
                                      int32_t ms) {
    if (shape.size() < 2) {
        return {};
    }
    std::vector<double> lengths{0};
    for (size_t k = 1; k < shape.size(); ++k) {
        lengths.push_back(lengths.back() +
                          std::hypot(shape[k][0] - shape[k - 1][0], shape[k][1] - shape[k - 1][1]));
    }
    const int32_t dx = SCHOOL_SCREEN_W / 2 - 128;
    const int32_t dy = SCHOOL_SCREEN_H / 2 - 120;
    auto at = [&](double along) {
        size_t k = 1;
        while (k + 1 < shape.size() && lengths[k] < along) {
            ++k;
        }
        const double span = lengths[k] - lengths[k - 1];
        const double f = span > 0 ? (along - lengths[k - 1]) / span : 1;
        return std::array<int32_t, 2>{
            dx + static_cast<int32_t>(shape[k - 1][0] + f * (shape[k][0] - shape[k - 1][0])),
            dy + static_cast<int32_t>(shape[k - 1][1] + f * (shape[k][1] - shape[k - 1][1]))};
    };
    std::vector<SchoolTouch> touches{{0, Game3d::TOUCH_PRESS, dx + shape[0][0], dy + shape[0][1]}};
    const int32_t samples = ms * SCHOOL_SAMPLES_PER_SECOND / 1000;
    for (int32_t s = 1; s <= samples; ++s) {
        const auto p = at(lengths.back() * s / samples);
        touches.push_back({s * 1000 / SCHOOL_SAMPLES_PER_SECOND, Game3d::TOUCH_DRAG, p[0], p[1]});
    }
    touches.push_back({ms, Game3d::TOUCH_RELEASE, touches.back().x, touches.back().y});
    return touches;
}

// How a drawn trick went.
struct SchoolOutcome {
    bool tookOff = false;
    bool played = false;  // the trick played on the rider
    bool crashed = false;
    bool landed = false;  // both wheels down after the trick, and no crash after
    // The first wheel came down short of the finish line, where a trick
    // still counts (crossing the line ends a trick in the air at once).
    bool touchedBeforeLine = false;
    int32_t touchTicks = 0;  // from take-off to the first wheel down
    int32_t touchTime = -1;  // the trick's normalised time then (1024: over)
};

// The demo rider's game on a chosen bike.
class SchoolGame : public DemoRideGame {
  public:
    VX_CLASS(SchoolGame, DemoRideGame, "vaultrix.test.SchoolGame")
    SchoolGame* VELMinvokeconstructor() {
        DemoRideGame::VELMinvokeconstructor();
        return this;
    }
    int32_t getOption(int32_t option) override { return option == OPTION_BIKE ? bikeRow : 0; }
    int32_t bikeRow = 0;
};

class TrickSchool : public BundleWorld {
  protected:
    TrickSchool() : BundleWorld("school") {}
    void SetUp() override {
        BundleWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game = jnew<SchoolGame>();
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        // The recogniser with the bundle's templates, as the game's start
        // makes it.
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        ASSERT_FALSE(core::RM::loadFailed());
        game->gesture = jnew<game::Gesture>(Game3d::TRICK_COUNT);
        for (int32_t t = 0; t < Game3d::TRICK_COUNT; ++t) {
            game->gesture->setGesture(
                t, Tables::getValue(Game3d::TRICK_TABLE, t, SchoolBike::TRICK_GESTURE));
            ASSERT_NE((*game->gesture->templates)[t], nullptr) << "trick " << t;
        }
    }
    void TearDown() override {
        BundleWorld::TearDown();
        core::RM::dropAll();
    }

    void startSchool() {
        game->setViewPort(0, 0, SCHOOL_SCREEN_W, SCHOOL_SCREEN_H);
        game->initGame(Game3d::RIDE_INTERACTIVE, SCHOOL_MISSION);
        game->changeState(Game3d::STATE_RIDE);
    }

    // One frame of the game with the approach's keys.
    void frame(int32_t approachKeys) {
        game->keys = game->player->getTimeTicks() < SCHOOL_LEAN_TICKS ? approachKeys : 0;
        game->tickGame();
    }

    // The frame in which the bike leaves the kicker: the first frame
    // without ground contact of the flight in which it first has big air
    // (-1: none).
    int32_t takeOffFrame(int32_t approachKeys) {
        startSchool();
        int32_t airborneSince = -1;
        for (int32_t f = 0; f < SCHOOL_FRAME_LIMIT; ++f) {
            frame(approachKeys);
            SchoolBike& p = *game->player;
            const bool airborne = !p.isRearGrounded() && !p.isFrontGrounded();
            airborneSince = !airborne ? -1 : airborneSince < 0 ? f : airborneSince;
            if (p.hasBigAir()) {
                return airborneSince;
            }
        }
        return -1;
    }

    // The release of a stroke recognised as trick, as the touch handler
    // ends one: the trick asked for while it may be, the entry closed.
    void releaseAsRecognised(int32_t trick) {
        SchoolBike& p = *game->player;
        if (game->gesture->isTracking()) {
            game->gesture->match();
            if (p.isTrickInputPossible()) {
                p.handleTrickInputAnalog(trick);
            }
        }
        p.resetTrickInput();
    }

    // Rides the school from its start (keys held down the start run),
    // draws trick's gesture over strokeMs, pressed delayMs after the bike
    // left the kicker, and follows the ride until it has landed or crashed.
    // With byRow the stroke's release asks for the trick as a recognised
    // stroke does, whatever the recogniser makes of the shape.
    SchoolOutcome ride(int32_t trick, int32_t delayMs, int32_t strokeMs, int32_t approachKeys = 0,
                       bool byRow = false) {
        SchoolOutcome out;
        const int32_t takeOff = takeOffFrame(approachKeys);
        if (takeOff < 0) {
            return out;
        }
        out.tookOff = true;
        startSchool();
        const std::vector<SchoolTouch> stroke = schoolStroke(schoolShapeOf(trick), strokeMs);
        const int32_t pressMs = takeOff * SCHOOL_FRAME_MS + delayMs;
        size_t next = 0;
        int32_t takeOffTick = 0;
        int32_t landedAt = -1;
        for (int32_t f = 0; f < SCHOOL_FRAME_LIMIT; ++f) {
            SchoolBike& p = *game->player;
            // A frame applies the touches that came before it starts.
            for (; next < stroke.size() && pressMs + stroke[next].ms <= f * SCHOOL_FRAME_MS;
                 ++next) {
                if (byRow && stroke[next].type == Game3d::TOUCH_RELEASE) {
                    releaseAsRecognised(trick);
                } else {
                    game->handleTouchscreenEvent(stroke[next].type, stroke[next].x, stroke[next].y);
                }
            }
            if (f == takeOff) {
                takeOffTick = p.getTimeTicks();
            }
            frame(approachKeys);
            out.played |= trick >= 0 && p.getActiveTrick() == trick;
            if (f > takeOff && out.touchTicks == 0 && (p.isRearGrounded() || p.isFrontGrounded())) {
                out.touchTicks = p.getTimeTicks() - takeOffTick;
                out.touchTime = p.isTrickActive() ? p.rider->getAnimationTimeNormalized() : 1024;
                out.touchedBeforeLine = !p.finishLineCrossed;
            }
            if (p.isCrashed()) {
                out.crashed = true;
                return out;
            }
            if (landedAt < 0 && f > takeOff && next == stroke.size() && p.isGrounded() &&
                !p.isTrickActive()) {
                landedAt = f;
            }
            if (landedAt >= 0 && f - landedAt >= SCHOOL_FRAMES_AFTER_LANDING) {
                out.landed = true;
                return out;
            }
        }
        return out;
    }

    JavaPtr<SchoolGame> game;
};

// The school's tricks for a new player: the tutorial's lent tricks and the
// unlocked ones a new progress starts with.
int32_t schoolTricks() {
    const int32_t tutorial =
        Tables::getValue(Game3d::MISSION_TABLE, SCHOOL_MISSION, Game3d::MISSION_TUTORIAL);
    const int32_t lent = tutorial >= 0 ? Tables::getValue(Game3d::TUTORIAL_TABLE, tutorial, 1) : 0;
    return lent | Game3d::DEFAULT_TRICKS;
}

// The learner's reaction: the stroke begun 0.3, 0.45 and 0.6 s after the
// bike left the kicker. The last is 12.5 frames at the window's pace, about
// 15 ticks of the flight gone before the game slows for the stroke.
constexpr int32_t SCHOOL_REACTIONS_MS[] = {300, 450, 600};
// A natural pace: a stroke drawn in 0.4 to 0.8 s.
constexpr int32_t SCHOOL_STROKES_MS[] = {400, 600, 800};

// Every trick the school teaches a new player, on every bike a new player
// has, begun as late as a learner reacts and drawn at a natural pace, and
// asked for at its release as a recognised stroke asks, plays on the rider
// and lands: it has played to its end before a wheel comes down, and that
// wheel comes down short of the finish line. The ride without a trick lands
// as well.
TEST_F(TrickSchool, EveryTaughtTrickLandsAfterALearnersReaction) {
    const int32_t mask = schoolTricks();
    for (int32_t bikeRow = 0; bikeRow < 4; ++bikeRow) {
        if (((Game3d::DEFAULT_BIKES >> bikeRow) & 1) == 0) {
            continue;
        }
        game->bikeRow = bikeRow;
        const SchoolOutcome plain = ride(-1, 0, 0);
        EXPECT_TRUE(plain.tookOff && plain.landed) << "bike " << bikeRow << " without a trick";
        for (int32_t t = 0; t < Game3d::TRICK_COUNT; ++t) {
            if (((mask >> t) & 1) == 0) {
                continue;
            }
            for (int32_t reaction : SCHOOL_REACTIONS_MS) {
                for (int32_t stroke : SCHOOL_STROKES_MS) {
                    SCOPED_TRACE("bike " + std::to_string(bikeRow) + ", trick " +
                                 std::to_string(t) + ", begun " + std::to_string(reaction) +
                                 " ms after take-off, drawn in " + std::to_string(stroke) + " ms");
                    const SchoolOutcome o = ride(t, reaction, stroke, 0, true);
                    ASSERT_TRUE(o.tookOff);
                    EXPECT_TRUE(o.played);
                    EXPECT_FALSE(o.crashed);
                    EXPECT_TRUE(o.landed);
                    EXPECT_TRUE(o.touchedBeforeLine);
                    EXPECT_GE(o.touchTime, SchoolBike::TRICK_LANDING_TIME)
                        << "the trick has (all but) ended at the first touch";
                }
            }
        }
    }
}

// End to end: the school's first trick drawn in its own shape through the
// touch handler, recogniser included, lands, begun promptly and begun as
// late as a learner reacts.
TEST_F(TrickSchool, TheFirstTrickDrawnThroughTheTouchHandlerLands) {
    for (const auto& [reaction, stroke] : {std::pair{300, 400}, std::pair{600, 800}}) {
        SCOPED_TRACE("begun " + std::to_string(reaction) + " ms after take-off");
        const SchoolOutcome o = ride(0, reaction, stroke);
        EXPECT_TRUE(o.played) << "recognised";
        EXPECT_FALSE(o.crashed);
        EXPECT_TRUE(o.landed);
        EXPECT_TRUE(o.touchedBeforeLine);
    }
}

// The table of the notes, printed by hand: per bike row and approach (no
// keys, or lean back down the start run), the ride without a trick (its
// ticks from take-off to the first wheel down) and each taught trick drawn
// through the touch handler at each reaction (0.3, 0.45, 0.6 s) at 0.4, 0.6
// and 0.8 s a stroke: L landed, C crashed, F first touch past the finish
// line, - not recognised, n no take-off.
TEST_F(TrickSchool, DISABLED_PrintOutcomes) {
    const int32_t mask = schoolTricks();
    for (int32_t bikeRow = 0; bikeRow < 4; ++bikeRow) {
        for (int32_t keys : {0, DEMO_BACK}) {
            game->bikeRow = bikeRow;
            const SchoolOutcome plain = ride(-1, 0, 0, keys);
            std::printf("bike %d keys %d: no trick %s, first touch after %d ticks%s |", bikeRow,
                        keys,
                        plain.landed    ? "L"
                        : plain.crashed ? "C"
                                        : "?",
                        plain.touchTicks, plain.touchedBeforeLine ? "" : " past the line");
            for (int32_t t = 0; t < Game3d::TRICK_COUNT; ++t) {
                if (((mask >> t) & 1) == 0) {
                    continue;
                }
                std::printf(" %d:", t);
                for (int32_t reaction : SCHOOL_REACTIONS_MS) {
                    for (int32_t stroke : SCHOOL_STROKES_MS) {
                        const SchoolOutcome o = ride(t, reaction, stroke, keys);
                        std::printf("%s", !o.tookOff             ? "n"
                                          : !o.played            ? "-"
                                          : o.crashed            ? "C"
                                          : !o.touchedBeforeLine ? "F"
                                          : o.landed             ? "L"
                                                                 : "?");
                    }
                }
            }
            std::printf("\n");
        }
    }
}

}  // namespace
}  // namespace vx::test
