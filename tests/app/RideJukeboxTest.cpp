// The jukebox opened from a ride's own music badge (top left of the ride's
// screen) pauses the ride as its pause button does: back from the jukebox
// leads to the pause menu, and Resume there goes on from where the ride
// stopped. Played by script in process with the game's own bundle, empty
// saves and a music folder: the demo of scripts/play-demo.script, with the
// badge, back and Resume tapped in the player's own ride in the air after its
// trick, and after the demo's ride in its replay watched from "What next?".
// Each ride stands still from the badge to Resume (its clock and its bike),
// goes on from there at the pace the unpaused ride went, and crosses the
// finish line at the time the demo's unpaused ride took. The jukebox comes
// straight over the ride: the pause menu under it shows in no frame until
// back, which shows it (seen in the frames' title band, where the two
// screens' headers have their titles).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "MusicFolder.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"

namespace {

using game3d::Game3d;

constexpr int32_t RIDE_JUKEBOX_MENU_RESULT = 30;
// Taps in portrait view points: the ride's music badge, the jukebox's back
// softkey and the pause menu's Resume; the Replay row of "What next?".
constexpr const char* RIDE_JUKEBOX_TAPS[] = {"304 16", "30 40", "270 240"};
constexpr const char* RIDE_JUKEBOX_REPLAY = "248 240";
// A tap lasts 96 ms; the taps of one pause are 2 s apart.
constexpr int RIDE_JUKEBOX_TAP_MS = 96;
constexpr int RIDE_JUKEBOX_TAP_GAP_MS = 2000;
// Frames the resumed ride may differ by from the unpaused one in reaching
// its finish (where in its frame the ride stopped).
constexpr std::ptrdiff_t RIDE_JUKEBOX_PACE_FRAMES = 2;

// The band of the landscape screen (480 x 320 game pixels) where the menus'
// header bar shows a screen's title, in rows; the pause menu's "Paused" and
// the jukebox's "Jukebox" both lie in it (tests/app/golden/screens/pause.txt).
constexpr int32_t RIDE_JUKEBOX_SCREEN_WIDTH = 480;
constexpr int32_t RIDE_JUKEBOX_SCREEN_HEIGHT = 320;
constexpr int32_t RIDE_JUKEBOX_TITLE_TOP = 2;
constexpr int32_t RIDE_JUKEBOX_TITLE_BOTTOM = 38;
// Titles are drawn in white: ink has every channel at least this.
constexpr uint32_t RIDE_JUKEBOX_INK = 0xC0;
// The pause menu's title shown by back, where the jukebox's has no ink, is
// at least this many pixels (it is about 290).
constexpr size_t RIDE_JUKEBOX_PAUSE_TITLE_MIN_INK = 200;
// A frame without the pause menu may have ink on as much of that as the
// ride's own picture happens to put there: less than a quarter of it.
constexpr size_t RIDE_JUKEBOX_TRACE_PARTS = 4;

// One presented frame as the checks need it.
struct RideJukeboxFrame {
    int32_t state;
    int32_t menu;
    const game3d::Bike* bike;
    int32_t ticks;  // the ride's clock
    bool watched;
    bool finished;               // over the finish line
    std::vector<bool> titleInk;  // the title band, row by row
};
using RideJukeboxFrames = std::vector<RideJukeboxFrame>;
constexpr size_t RIDE_JUKEBOX_NONE = size_t(-1);

std::string tapLines(int64_t at, const char* where) {
    const std::string p = std::string(" ") + where + "\n";
    return std::to_string(at) + " touch down" + p + std::to_string(at + RIDE_JUKEBOX_TAP_MS) +
           " touch up" + p;
}

// The badge, back and Resume from `at` on.
std::string badgeBackResume(int64_t at) {
    std::string lines;
    for (const char* where : RIDE_JUKEBOX_TAPS) {
        lines += tapLines(at, where);
        at += RIDE_JUKEBOX_TAP_GAP_MS;
    }
    return lines;
}

// The demo's script up to the line that starts with `stop`.
std::string demoScriptUpTo(const char* stop) {
    std::ifstream in(VX_PLAY_DEMO_SCRIPT, std::ios::binary);
    std::string line, script;
    while (std::getline(in, line) && line.rfind(stop, 0) != 0) {
        script += line + "\n";
    }
    return script;
}

// The title band of a presented frame: which of its pixels are ink.
std::vector<bool> titleInkOf(const std::vector<uint32_t>& frame) {
    std::vector<bool> ink;
    if (frame.size() < size_t(RIDE_JUKEBOX_SCREEN_WIDTH) * RIDE_JUKEBOX_SCREEN_HEIGHT) {
        return ink;
    }
    for (int32_t y = RIDE_JUKEBOX_TITLE_TOP; y < RIDE_JUKEBOX_TITLE_BOTTOM; ++y) {
        for (int32_t x = 0; x < RIDE_JUKEBOX_SCREEN_WIDTH; ++x) {
            const uint32_t p = menuwalk::gamePixel(frame, x, y);
            ink.push_back((p >> 16 & 0xFF) >= RIDE_JUKEBOX_INK &&
                          (p >> 8 & 0xFF) >= RIDE_JUKEBOX_INK && (p & 0xFF) >= RIDE_JUKEBOX_INK);
        }
    }
    return ink;
}

// Runs the game on the script; answers every presented frame.
RideJukeboxFrames playRideJukebox(const std::string& script) {
    shelltest::ShellDirs dirs;
    menuwalk::copyGameBundle(dirs);
    menuwalk::startAsANewProcess();
    std::mutex lock;
    RideJukeboxFrames frames;
    shelltest::Scenario scenario;
    shelltest::ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    run.afterLaunch = [&](platform::Application& app) {
        platform::HeadlessFrameSink* sink = app.headlessFrameSink();
        sink->setFrameCallback([&, sink](uint64_t) {
            auto game = JavaPtr<Game3d>(core::Vantlet::getMainThread());
            if (game == nullptr) {
                return;
            }
            const Game3d::BikeRef bike = game->getPlayer();
            std::lock_guard<std::mutex> guard(lock);
            frames.push_back({game->getState(), game->getCurrentMenu(), bike.get(),
                              bike == nullptr ? -1 : bike->getTimeTicks(), !game->isInterActive(),
                              bike != nullptr && bike->finishLineCrossed,
                              titleInkOf(sink->lastFrame())});
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    gui::Widget::resetScrollIndicators();
    std::lock_guard<std::mutex> guard(lock);
    return frames;
}

// The first frame from `from` on that shows what `is` asks for.
template <typename Test>
size_t firstFrame(const RideJukeboxFrames& frames, size_t from, Test is) {
    for (size_t i = from; i < frames.size(); ++i) {
        if (is(frames[i])) {
            return i;
        }
    }
    return RIDE_JUKEBOX_NONE;
}

// The frame where the ride shown at `from` crosses the finish line, as long
// as it is that ride: the same bike, its clock never going back.
size_t finishOf(const RideJukeboxFrames& frames, size_t from) {
    for (size_t i = from; i < frames.size(); ++i) {
        const RideJukeboxFrame& f = frames[i];
        if (f.bike != frames[from].bike || f.watched != frames[from].watched ||
            f.ticks < frames[i == from ? from : i - 1].ticks) {
            return RIDE_JUKEBOX_NONE;
        }
        if (f.finished) {
            return i;
        }
    }
    return RIDE_JUKEBOX_NONE;
}

// From the badge (frame `paused`, the first of the jukebox) until back, no
// frame shows the pause menu that lies under the jukebox, the jukebox's fade
// in over the ride among them; back then shows it. The pause menu shows by
// its title's ink where the jukebox's title has none.
void expectThePauseMenuShownOnlyByBack(const RideJukeboxFrames& frames, size_t paused) {
    const size_t back = firstFrame(
        frames, paused, [](const RideJukeboxFrame& f) { return f.menu != Game3d::MENU_JUKEBOX; });
    ASSERT_NE(back, RIDE_JUKEBOX_NONE);
    const size_t resumed = firstFrame(
        frames, back, [](const RideJukeboxFrame& f) { return f.menu != Game3d::MENU_PAUSE; });
    ASSERT_NE(resumed, RIDE_JUKEBOX_NONE);
    // Both screens have settled by the frame before the next tap acts.
    const std::vector<bool>& jukebox = frames[back - 1].titleInk;
    const std::vector<bool>& pause = frames[resumed - 1].titleInk;
    ASSERT_EQ(jukebox.size(), pause.size());
    std::vector<size_t> pauseTitle;
    for (size_t i = 0; i < pause.size(); ++i) {
        if (pause[i] && !jukebox[i]) {
            pauseTitle.push_back(i);
        }
    }
    ASSERT_GE(pauseTitle.size(), RIDE_JUKEBOX_PAUSE_TITLE_MIN_INK)
        << "back from the jukebox shows the pause menu's title";
    for (size_t f = paused; f < back; ++f) {
        const std::vector<bool>& ink = frames[f].titleInk;
        const size_t shown = std::count_if(pauseTitle.begin(), pauseTitle.end(),
                                           [&](size_t i) { return i < ink.size() && ink[i]; });
        EXPECT_LT(shown * RIDE_JUKEBOX_TRACE_PARTS, pauseTitle.size())
            << "frame " << f - paused + 1 << " of the jukebox shows the pause menu: " << shown
            << " of the " << pauseTitle.size() << " pixels of its title";
    }
}

// The demo's unpaused ride: where it starts and where it finishes.
struct UnpausedRide {
    size_t start = RIDE_JUKEBOX_NONE;
    size_t finish = RIDE_JUKEBOX_NONE;
};

// The ride watched or not whose jukebox `frames` open first: the jukebox and
// then the pause menu (drawn only from back on), the ride standing still all
// along; after Resume it goes on from the clock it stopped at, at the
// unpaused ride's pace (when given) and to its finish at the unpaused ride's
// time.
void expectPausedByTheBadgeAndResumed(const RideJukeboxFrames& frames, bool watched,
                                      const RideJukeboxFrames& unpausedFrames,
                                      const UnpausedRide& unpaused, bool samePace) {
    const size_t paused = firstFrame(frames, 0, [&](const RideJukeboxFrame& f) {
        return f.menu == Game3d::MENU_JUKEBOX && f.watched == watched && f.bike != nullptr;
    });
    ASSERT_NE(paused, RIDE_JUKEBOX_NONE) << "the ride's badge opens the jukebox";
    const RideJukeboxFrame stopped = frames[paused];
    EXPECT_TRUE(watched || stopped.state == Game3d::STATE_PAUSED) << "the ride is paused";
    const size_t resumed = firstFrame(
        frames, paused, [](const RideJukeboxFrame& f) { return f.menu == Game3d::MENU_RIDE; });
    std::vector<int32_t> menus;
    size_t moved = RIDE_JUKEBOX_NONE;
    for (size_t i = paused; i < std::min(resumed, frames.size()); ++i) {
        if (menus.empty() || menus.back() != frames[i].menu) {
            menus.push_back(frames[i].menu);
        }
        const bool held = frames[i].bike == stopped.bike && frames[i].ticks == stopped.ticks;
        moved = held || moved != RIDE_JUKEBOX_NONE ? moved : i;
    }
    if (moved != RIDE_JUKEBOX_NONE) {
        ADD_FAILURE() << "the ride stands still until Resume: " << stopped.ticks
                      << " ticks on frame " << paused << ", " << frames[moved].ticks << " on frame "
                      << moved << (frames[moved].bike == stopped.bike ? "" : " of another ride");
    }
    EXPECT_EQ(menus, (std::vector<int32_t>{Game3d::MENU_JUKEBOX, Game3d::MENU_PAUSE}))
        << "back from the jukebox leads to the pause menu";
    expectThePauseMenuShownOnlyByBack(frames, paused);
    ASSERT_NE(resumed, RIDE_JUKEBOX_NONE) << "Resume on the pause menu goes back to the ride";
    const size_t movesOn = firstFrame(
        frames, resumed, [&](const RideJukeboxFrame& f) { return f.ticks != stopped.ticks; });
    ASSERT_NE(movesOn, RIDE_JUKEBOX_NONE) << "the ride goes on";
    EXPECT_EQ(frames[movesOn].bike, stopped.bike);
    EXPECT_LE(frames[movesOn].ticks, stopped.ticks + 2) << "from where it stopped";
    const size_t finish = finishOf(frames, resumed);
    ASSERT_NE(finish, RIDE_JUKEBOX_NONE) << "the ride reaches its finish";
    EXPECT_EQ(frames[finish].ticks, unpausedFrames[unpaused.finish].ticks)
        << "at the time the unpaused ride took";
    if (samePace) {
        const size_t same = firstFrame(unpausedFrames, unpaused.start,
                                       [&](const auto& f) { return f.ticks > stopped.ticks; });
        ASSERT_NE(same, RIDE_JUKEBOX_NONE);
        EXPECT_NEAR(std::ptrdiff_t(finish - movesOn), std::ptrdiff_t(unpaused.finish - same),
                    RIDE_JUKEBOX_PACE_FRAMES)
            << "frames from where it went on to its finish, as the unpaused ride took";
    }
}

TEST(RideJukebox, BackFromTheRidesJukeboxLeadsToThePauseMenuAndResumeGoesOnFromWhereItStopped) {
    vxtest::MusicFolder folder;  // the ride's badge needs a music library
    ASSERT_TRUE(folder.addSong("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0, 440, "Tone"));
    musicFolderIs = folder.music();

    // The demo's ride unpaused, then its replay paused with the badge.
    const RideJukeboxFrames replay =
        playRideJukebox(demoScriptUpTo("# What next?") + tapLines(36000, RIDE_JUKEBOX_REPLAY) +
                        badgeBackResume(38000) + "56000 terminate\n");
    UnpausedRide demo;
    demo.start = firstFrame(replay, 0, [](const RideJukeboxFrame& f) {
        return !f.watched && f.state == Game3d::STATE_RIDE;
    });
    ASSERT_NE(demo.start, RIDE_JUKEBOX_NONE) << "the demo's ride starts";
    demo.finish = finishOf(replay, demo.start);
    ASSERT_NE(demo.finish, RIDE_JUKEBOX_NONE) << "and finishes";
    {
        SCOPED_TRACE("a watched replay");
        expectPausedByTheBadgeAndResumed(replay, true, replay, demo, false);
    }

    // The player's own ride, paused with the badge in the air after its
    // trick, where a touch that is not a button's would slow the ride down.
    const RideJukeboxFrames own = playRideJukebox(demoScriptUpTo("# The result") +
                                                  badgeBackResume(17500) + "46000 terminate\n");
    {
        SCOPED_TRACE("the player's ride");
        expectPausedByTheBadgeAndResumed(own, false, replay, demo, true);
    }
    EXPECT_NE(
        firstFrame(own, 0,
                   [](const RideJukeboxFrame& f) { return f.menu == RIDE_JUKEBOX_MENU_RESULT; }),
        RIDE_JUKEBOX_NONE)
        << "the player's ride comes to its result";
    musicFolderIs.clear();
}

}  // namespace
