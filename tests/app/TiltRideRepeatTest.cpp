// A scripted ride with tilt and gestures, played twice by the program: the
// same frames byte for byte. A walk by touch (in process, the MenuWalk helper)
// finds the way from the splash to mission 0's ride and writes it as a
// headless script; the ride's part of the script tilts the device forwards
// and back and draws strokes (trick gestures) over the ride. `vaultrix
// --headless --script --dump` plays it twice, and once more without the
// tilts, which must show other frames: the tilt reached the ride (it acts on
// nothing else). To keep the frames, name a folder in VX_TILT_RIDE_FRAMES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

#ifdef VX_VAULTRIX

constexpr int32_t TILT_RIDE_PICK_MISSION = 25;
constexpr int32_t TILT_RIDE_RIDE_SELECTED = 41;
constexpr int32_t TILT_RIDE_START = 24;
constexpr int32_t TILT_RIDE_MENU_SELECTION = 8;
constexpr int32_t TILT_RIDE_MENU_BRIEFING = 14;

// The walk's script from the launch to mission 0's ride, without its closing
// terminate; rideAtMs is the headless time the ride has settled at.
std::string tiltRideWalk(const ShellDirs& dirs, int64_t& rideAtMs) {
    Walk walk;
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (w.passSplash() && w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") &&
                         w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage 0") &&
                         w.tapClick(actionWord(TILT_RIDE_PICK_MISSION, 0), TILT_RIDE_MENU_SELECTION,
                                    "mission 0") &&
                         w.tapClick(actionWord(TILT_RIDE_RIDE_SELECTED), TILT_RIDE_MENU_BRIEFING,
                                    "ride it") &&
                         w.tapClick(actionWord(TILT_RIDE_START), Game3d::MENU_RIDE, "start")) {
                         rideAtMs = w.nowMs();
                     }
                 }),
        0);
    std::string script = walk.script();
    // The walk's own end: its last line.
    const size_t last = script.rfind('\n', script.size() - 2);
    EXPECT_NE(script.find(" terminate", last), std::string::npos) << script;
    return script.substr(0, last + 1);
}

// The ride's inputs from `at` on: a tilt forwards, a stroke upwards, a tilt
// backwards, a stroke across, level again, then the end. Tilts are off the
// accelerometer's 20 ms grid and the 48 ms frames on purpose.
std::string tiltRideInputs(int64_t at, bool withTilt) {
    std::ostringstream s;
    auto line = [&](int64_t dt, const std::string& what) { s << at + dt << " " << what << "\n"; };
    auto tilt = [&](int64_t dt, const char* g) {
        if (withTilt) {
            line(dt, std::string("tilt ") + g);
        }
    };
    auto stroke = [&](int64_t dt, int x0, int y0, int x1, int y1) {
        const int steps = 6;
        line(dt, "touch down " + std::to_string(x0) + " " + std::to_string(y0));
        for (int i = 1; i <= steps; ++i) {
            line(dt + 48 * i, "touch move " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
                                  std::to_string(y0 + (y1 - y0) * i / steps));
        }
        line(dt + 48 * (steps + 1), "touch up " + std::to_string(x1) + " " + std::to_string(y1));
    };
    tilt(213, "0 0.45 -0.89");
    stroke(1101, 200, 240, 100, 240);
    tilt(1777, "0 -0.45 -0.89");
    stroke(2503, 160, 170, 160, 310);
    tilt(3331, "0.1 0.2 -0.97");
    line(4200, "terminate");
    return s.str();
}

// Plays the script with the program on a fresh documents folder, every frame
// dumped into out; answers the frames' bytes in order.
std::vector<std::string> tiltRidePlay(const std::filesystem::path& out, const std::string& script) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out / "frames");
    std::filesystem::create_directories(out / "documents");
    std::ofstream(out / "ride.txt") << script;
    const std::string command =
        std::string(VX_VAULTRIX) + " --headless --script " + (out / "ride.txt").string() +
        " --dump " + (out / "frames").string() + " --bundle " + VX_BUNDLE_DIR + " --documents " +
        (out / "documents").string() + " > " + (out / "log.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(out / "frames")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> frames;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        frames.push_back(bytes.str());
    }
    return frames;
}

#endif  // VX_VAULTRIX

TEST(TiltRide, AScriptedRideWithTiltAndGesturesRepeatsFrameForFrame) {
#ifndef VX_VAULTRIX
    GTEST_SKIP() << "this build makes no program";
#else
    ShellDirs dirs;
    copyGameBundle(dirs);
    int64_t rideAtMs = -1;
    const std::string walk = tiltRideWalk(dirs, rideAtMs);
    ASSERT_GT(rideAtMs, 0) << "the walk reached no ride";

    const char* keep = std::getenv("VX_TILT_RIDE_FRAMES");
    const std::filesystem::path work =
        keep != nullptr ? std::filesystem::path(keep) : dirs.documents() / "program";
    const std::string script = walk + tiltRideInputs(rideAtMs, true);
    const std::vector<std::string> one = tiltRidePlay(work / "one", script);
    const std::vector<std::string> two = tiltRidePlay(work / "two", script);
    const std::vector<std::string> level =
        tiltRidePlay(work / "level", walk + tiltRideInputs(rideAtMs, false));

    // The ride's 4.2 s of 48 ms frames at least, after the walk's.
    ASSERT_GT(one.size(), size_t(4200 / 48)) << script;
    ASSERT_EQ(one.size(), two.size());
    for (size_t n = 0; n < one.size(); ++n) {
        ASSERT_TRUE(one[n] == two[n]) << "frame " << n + 1 << " differs between the two runs";
    }
    ASSERT_EQ(level.size(), one.size());
    size_t firstTilted = 0;
    while (firstTilted < one.size() && one[firstTilted] == level[firstTilted]) {
        ++firstTilted;
    }
    EXPECT_LT(firstTilted, one.size()) << "the tilt changed no frame";
#endif
}

}  // namespace
