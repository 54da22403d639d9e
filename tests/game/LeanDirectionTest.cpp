// Which way each input that leans turns the bike: on flat ground, at full
// throttle, through the game object's own input paths (the canvas's LEFT and
// RIGHT keys, the ride's touch buttons of table 463, tilt under tilt
// control, the phone's arrow keys through the bundle's key map, as the
// window's arrows press them) and its own terrain contact, for every bike
// row. Leaning back lifts the front wheel, leaning forward lowers it; an
// arrow leans exactly as its touch button does, with tilt control on or off.
// The pitches are printed as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "BikeFixtures.h"
#include "DemoRide.h"
#include "core/GCanvas.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/HeightMapInts.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Hooks.h"

namespace vx::test {
namespace {

using core::tables::Tables;
using game3d::Game3d;

// A ride game whose keys are the canvas's own, with a platform canvas that
// answers the phone's game actions, and tilt control on unless switched off.
class LeanRideGame : public Game3d {
  public:
    VX_CLASS(LeanRideGame, Game3d, "vaultrix.test.LeanRideGame")
    LeanRideGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        canvas = jnew<javax::microedition::lcdui::Canvas>();
        return this;
    }
    void changeMenu(int32_t, int32_t) override {}
    void pushMenu(int32_t) override {}
    void popMenu() override {}
    void setMenuCaller(int32_t, int32_t) override {}
    void playSound(int32_t) override {}
    int32_t getOption(int32_t o) override {
        if (o == OPTION_BIKE) {
            return bikeRow;
        }
        return o == OPTION_TILT ? tiltControl : 0;
    }
    // One frame's key snapshot and one physics tick, as the loop runs them.
    void rideTick() {
        updateInput();
        handleTrickInput();
        handlePhysicsInput();
        tickBikes();
        prepareBikesForRendering();
    }
    int32_t bikeRow = 0;
    int32_t tiltControl = 1;
};

// How an input is held: canvas key bits pressed (a key, or a touch button's
// press action of table 463), a phone key held on the canvas, or a tilt
// reading.
struct LeanInput {
    const char* name;
    int32_t canvasKeys;     // key bits held on the canvas
    int32_t buttonRow;      // a touch button of table 463 held, or -1
    int32_t tilt;           // the tilt reading (axis 0) held
    int32_t direction;      // -1 back: the front must rise; +1 forward: it must drop
    int32_t phoneKey = -1;  // a key of the phone's key-code table held, or -1
};
// The phone's arrow keys in its key-code table (the window's arrows).
constexpr int32_t LEAN_PHONE_LEFT = 16;
constexpr int32_t LEAN_PHONE_RIGHT = 17;
constexpr int32_t LEAN_PHONE_UP = 18;
constexpr int32_t LEAN_PHONE_DOWN = 19;
int32_t leanKeyCode(int32_t phoneKey) {
    return javax::microedition::lcdui::Hooks::standardKeypressID(phoneKey);
}
constexpr int32_t LEAN_TOUCH_TABLE = 463;
constexpr int32_t LEAN_LEFT_KEY = 0x8;   // the LEFT key's bit of MASK_LEFT
constexpr int32_t LEAN_RIGHT_KEY = 0x2;  // the RIGHT key's bit of MASK_RIGHT
// A full tilt: the desktop's arrow key (0.5 g) reads +-2048 and more.
constexpr int32_t LEAN_TILT_BACK = -2048;
constexpr int32_t LEAN_TILT_FORWARD = 2048;
constexpr LeanInput LEAN_INPUTS[] = {
    {"LEFT key", LEAN_LEFT_KEY, -1, 0, -1},   {"RIGHT key", LEAN_RIGHT_KEY, -1, 0, 1},
    {"lean back button", 0, 0, 0, -1},        {"lean forward button", 0, 1, 0, 1},
    {"tilt back", 0, -1, LEAN_TILT_BACK, -1}, {"tilt forward", 0, -1, LEAN_TILT_FORWARD, 1},
};
constexpr LeanInput LEAN_NONE = {"no input", 0, -1, 0, 0};
// Samples after 0.25, 0.5 and 1 s of the input (25 ticks a second), after a
// run-up of one second at full throttle.
constexpr int32_t LEAN_SAMPLES[] = {6, 12, 25};
constexpr int32_t LEAN_RUN_UP = 25;
// In the air: the bike and rider lifted this high (4 m) at the end of the
// run-up; the first two samples fall before the landing.
constexpr int32_t LEAN_AIR_LIFT = 65536;
// A flat profile under the whole ride (physics units).
constexpr int32_t LEAN_FLAT_PROFILE = 399;
constexpr int32_t LEAN_FLAT_START = 65536;

class LeanDirection : public BundleWorld {
  protected:
    LeanDirection() : BundleWorld("lean") {}
    void SetUp() override {
        BundleWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game = jnew<LeanRideGame>();
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        store.putInts(LEAN_FLAT_PROFILE, 2, {-1048576, 0, 33554432, 0});
        installKeyMap();
    }

    // The bundle's key map in the resource manager's slot, which the canvas
    // reads as the game's resource (the slots before it filled, as this
    // world's resource manager starts empty).
    void installKeyMap() {
        const int32_t keyMap = core::GCanvas::KEY_MAP;
        JavaPtr<java::lang::Object> filler(new JArray<int32_t>(1));
        while (core::RM::addResource(filler, core::RM::TYPE_INTS, 1, 1) < keyMap - 1) {
        }
        ASSERT_EQ(core::RM::addResource(Tables::getInts(keyMap), core::RM::TYPE_INTS,
                                        core::GCanvas::KEY_MAP_WIDTH, Tables::getHeight(keyMap)),
                  keyMap);
    }

    // The bike's pitch in degrees, front up positive.
    double pitch() {
        const core::Matrix33& o = *game->player->bike->getOrientation();
        return std::atan2(double(o.axisX->y), double(o.axisX->x)) * 180.0 / M_PI;
    }

    void holdTilt(int32_t tilt) {
        JavaPtr<JArray<int32_t>> axes(new JArray<int32_t>(3));
        (*axes)[0] = tilt;
        game->handleAcceleration(axes);
    }

    // Rides bike row `bike` on flat ground, the input held after the run-up
    // (from where the run-up ends, or lifted into the air); the pitch at each
    // sample.
    std::vector<double> ride(int32_t bike, const LeanInput& in, bool airborne = false,
                             int32_t* frontLiftTick = nullptr) {
        game->bikeRow = bike;
        game->initGame(Game3d::RIDE_INTERACTIVE, 0);  // a free bike
        game->changeState(Game3d::STATE_RIDE);
        JavaPtr<game::HeightMapInts> flat = jnew<game::HeightMapInts>(true);
        flat->setHeight(LEAN_FLAT_PROFILE, 1024, 0, 0);
        game->heightMap = flat;
        game->trackMinX = -32768;
        game->trackMaxX = 1000000;
        game->finishLineX = INT32_MAX;
        game->player->respawnAt(LEAN_FLAT_START, game->heightMap);
        const int32_t press =
            in.buttonRow >= 0 ? Tables::getValue(LEAN_TOUCH_TABLE, in.buttonRow, 1) : 0;
        std::vector<double> pitches;
        holdTilt(0);
        for (int32_t t = 0; t < LEAN_RUN_UP + LEAN_SAMPLES[2]; ++t) {
            if (t == LEAN_RUN_UP) {
                if (airborne) {
                    game->player->bike->move(0, LEAN_AIR_LIFT, 0);
                    game->player->rider->move(0, LEAN_AIR_LIFT, 0);
                }
                game->simulateVKeyPressTouch(in.canvasKeys);
                if (in.phoneKey >= 0) {
                    game->keyPressed(leanKeyCode(in.phoneKey));
                }
                if (press != 0) {
                    game->executeAction(press);
                }
                holdTilt(in.tilt);
            }
            game->rideTick();
            if (frontLiftTick != nullptr && *frontLiftTick < 0 && t >= LEAN_RUN_UP &&
                !game->player->isFrontGrounded()) {
                *frontLiftTick = t + 1 - LEAN_RUN_UP;
            }
            for (int32_t sample : LEAN_SAMPLES) {
                if (t + 1 == LEAN_RUN_UP + sample) {
                    pitches.push_back(pitch());
                }
            }
        }
        if (!airborne) {
            EXPECT_FALSE(game->player->isCrashed());  // a lean held a second is no fall
        }
        game->simulateVKeyReleaseTouch(in.canvasKeys);
        if (in.phoneKey >= 0) {
            game->keyReleased(leanKeyCode(in.phoneKey));
        }
        if (press != 0) {
            game->executeAction(Tables::getValue(LEAN_TOUCH_TABLE, in.buttonRow, 2));
        }
        game->updateInput();
        return pitches;
    }

    JavaPtr<LeanRideGame> game;
};

TEST_F(LeanDirection, LeaningBackRaisesTheFrontAndForwardLowersItByEveryInput) {
    const int32_t bikes = Tables::getHeight(game3d::Bike::BIKES);
    ASSERT_GT(bikes, 0);
    std::printf("pitch in degrees after 0.25 / 0.5 / 1 s of the input\n");
    auto print = [](int32_t bike, const char* start, const char* name,
                    const std::vector<double>& p) {
        std::printf("bike %d, %s, %-20s %+6.1f %+6.1f %+6.1f\n", bike, start, name, p[0], p[1],
                    p[2]);
    };
    for (int32_t bike = 0; bike < bikes; ++bike) {
        // On the ground a lean back lifts the front within half a second,
        // and a lean forward keeps it down; in the air each turns the bike
        // its own way against the same jump without input.
        const std::vector<double> ground = ride(bike, LEAN_NONE);
        const std::vector<double> air = ride(bike, LEAN_NONE, true);
        print(bike, "ground", LEAN_NONE.name, ground);
        print(bike, "air   ", LEAN_NONE.name, air);
        for (const LeanInput& in : LEAN_INPUTS) {
            SCOPED_TRACE(std::string("bike ") + std::to_string(bike) + ", " + in.name);
            const std::vector<double> onGround = ride(bike, in);
            const std::vector<double> inAir = ride(bike, in, true);
            print(bike, "ground", in.name, onGround);
            print(bike, "air   ", in.name, inAir);
            if (in.direction < 0) {
                EXPECT_GT(onGround[1], ground[1] + 0.5);
                EXPECT_GT(inAir[1], air[1] + 1.0);
            } else {
                EXPECT_LE(onGround[1], ground[1]);
                EXPECT_LT(inAir[1], air[1] - 1.0);
            }
        }
    }
}

// The codes of the phone's arrows (what the window's arrows press) reach the
// canvas as their own direction alone, through the bundle's key map in every
// orientation, and come up again on release; up, which nothing takes, sets
// nothing.
TEST_F(LeanDirection, ThePhonesArrowsPressTheirDirectionsThroughTheKeyMap) {
    const struct {
        int32_t phoneKey;
        bool up, down, left, right;
    } cases[] = {
        {LEAN_PHONE_LEFT, false, false, true, false},
        {LEAN_PHONE_RIGHT, false, false, false, true},
        {LEAN_PHONE_UP, false, false, false, false},
        {LEAN_PHONE_DOWN, false, true, false, false},
    };
    for (int32_t orientation = 0; orientation < 4; ++orientation) {
        game->setScreenOrientation(orientation);
        for (const auto& c : cases) {
            SCOPED_TRACE("key " + std::to_string(c.phoneKey) + ", orientation " +
                         std::to_string(orientation));
            game->keyPressed(leanKeyCode(c.phoneKey));
            game->updateInput();
            EXPECT_EQ(game->isUP(), c.up);
            EXPECT_EQ(game->isDOWN(), c.down);
            EXPECT_EQ(game->isLEFT(), c.left);
            EXPECT_EQ(game->isRIGHT(), c.right);
            const int32_t held = game->getKeyStates();
            game->updateInput();
            EXPECT_EQ(game->getKeyStates(), held) << "held until let go";
            game->keyReleased(leanKeyCode(c.phoneKey));
            game->updateInput();
            game->updateInput();
            EXPECT_EQ(game->getKeyStates(), 0);
        }
    }
}

// Held on flat ground at full speed, the left arrow lifts the front wheel
// within a second and the right arrow keeps it down, on every bike row with
// tilt control on and off; each leans exactly as its touch button does.
TEST_F(LeanDirection, TheArrowsLeanAsTheTouchButtonsWithTiltOnOrOff) {
    const int32_t bikes = Tables::getHeight(game3d::Bike::BIKES);
    ASSERT_GT(bikes, 0);
    const LeanInput left = {"left arrow", 0, -1, 0, -1, LEAN_PHONE_LEFT};
    const LeanInput right = {"right arrow", 0, -1, 0, 1, LEAN_PHONE_RIGHT};
    const LeanInput backButton = LEAN_INPUTS[2];
    const LeanInput forwardButton = LEAN_INPUTS[3];
    std::printf("pitch in degrees after 0.25 / 0.5 / 1 s; front wheel up after (ticks)\n");
    for (int32_t tilt : {1, 0}) {
        game->tiltControl = tilt;
        for (int32_t bike = 0; bike < bikes; ++bike) {
            SCOPED_TRACE("bike " + std::to_string(bike) + (tilt ? ", tilt on" : ", tilt off"));
            int32_t noneLift = -1, leftLift = -1, rightLift = -1;
            const std::vector<double> none = ride(bike, LEAN_NONE, false, &noneLift);
            const std::vector<double> back = ride(bike, left, false, &leftLift);
            const std::vector<double> forward = ride(bike, right, false, &rightLift);
            for (const auto& [name, p, lift] :
                 {std::tuple{"no input", none, noneLift}, std::tuple{"left arrow", back, leftLift},
                  std::tuple{"right arrow", forward, rightLift}}) {
                std::printf("tilt %-3s bike %d  %-12s %+6.1f %+6.1f %+6.1f  %d\n",
                            tilt ? "on" : "off", bike, name, p[0], p[1], p[2], lift);
            }
            EXPECT_EQ(back, ride(bike, backButton)) << "the left arrow leans as the button";
            EXPECT_EQ(forward, ride(bike, forwardButton)) << "the right arrow as its button";
            EXPECT_GE(leftLift, 0) << "the front wheel never left the ground";
            EXPECT_LE(leftLift, LEAN_SAMPLES[2]);
            EXPECT_GT(back[2], none[2] + 1.0) << "the front up after a second";
            EXPECT_LE(forward[2], none[2]) << "the right arrow keeps the front down";
            EXPECT_LT(rightLift, 0) << "nor does the right arrow lift it";
        }
    }
}

}  // namespace
}  // namespace vx::test
