// The result screen after rides of the first mission that end in other ways
// than at the finish, played by headless scripts in process with the game's
// own bundle from empty saves: the path of scripts/play-demo.script to the
// ride's start, then a crash on the run-in (the window's left arrow held:
// the bike goes over backwards), over the bars (the right arrow held), on
// landing (the demo's lean down the start run and before the kicker, then
// the right arrow held in the air), or a pause and Quit. Every frame of the
// result screen is read: whenever it shows "Needed for a medal:", the figure
// or the tricks it needs show under it. A crash's result says that the ride
// crashed, and a ride quit from its pause shows no result.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"

namespace {

using game3d::Game3d;

constexpr int32_t CRASH_MENU_RESULT = 30;
constexpr int32_t CRASH_TEXT_NEEDED = 1152;  // "Needed for a medal:"
constexpr int32_t CRASH_TEXT_MISSING = 9;    // what it needs
constexpr int32_t CRASH_TEXT_MESSAGE = 115;  // the result's message
constexpr int32_t CRASH_TEXT_CRASHED = 116;  // "You crashed: no medal this time."
constexpr int32_t CRASH_WATCHED_UNTIL_MS = 32000;

struct CrashCase {
    const char* name;
    const char* events;  // after the briefing's start, about 13.5 s in
    bool crashes;        // else quit from the pause menu
};

const CrashCase CRASH_CASES[] = {
    {"a crash on the run-in", "14000 key down left\n16000 key up left\n", true},
    {"over the bars", "14000 key down right\n17000 key up right\n", true},
    {"on landing",
     "14500 touch down 28 112\n14800 touch up 28 112\n15300 touch down 28 52\n"
     "15500 touch up 28 52\n16300 key down right\n17500 key up right\n",
     true},
    // The pause button (top right), then Quit (the pause menu's last row).
    {"quit from pause",
     "15000 touch down 280 440\n15096 touch up 280 440\n"
     "16500 touch down 182 240\n16596 touch up 182 240\n",
     false},
};

// The demo's path up to the briefing's start: its lines before the ride's.
std::string crashPathToTheRide() {
    std::ifstream in(VX_PLAY_DEMO_SCRIPT, std::ios::binary);
    std::string line, path;
    while (std::getline(in, line) && line.rfind("# The ride", 0) != 0) {
        path += line + "\n";
    }
    return path;
}

std::string crashJavaText(const JavaPtr<java::lang::String>& s) {
    return s == nullptr || s->val() == nullptr ? std::string() : std::string(s->val());
}

bool crashBlank(const std::string& s) {
    return s.find_first_not_of(" \n\t") == std::string::npos;
}

// What the result screens of one run showed.
struct ResultsSeen {
    int frames = 0;         // frames of the result screen
    int crashedFrames = 0;  // of them, saying the ride crashed
    int neededFrames = 0;   // of them, showing "Needed for a medal:"
    std::string faults;     // the first "Needed for a medal:" without what it needs
    bool mainMenu = false;  // the main menu came after the ride
};

// The first widget of the tree that shows text `text`.
WidgetRef crashWidgetWithText(const WidgetRef& w, int32_t text) {
    if (w->getText() == text) {
        return w;
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        if (WidgetRef found = crashWidgetWithText(w->getChild(i), text)) {
            return found;
        }
    }
    return nullptr;
}

// Loop thread, after a presented frame: the result screen as it was drawn.
void readResultScreen(Game3d& game, ResultsSeen& seen) {
    const int32_t menu = game.getCurrentMenu();
    seen.mainMenu = seen.mainMenu || (seen.frames == 0 && menu == Game3d::MENU_MAIN &&
                                      game.getState() == Game3d::STATE_MENUS);
    const WidgetRef root = game.getGuiRoot();
    if (menu != CRASH_MENU_RESULT || root == nullptr) {
        return;
    }
    ++seen.frames;
    const WidgetRef needed = crashWidgetWithText(root, CRASH_TEXT_NEEDED);
    const WidgetRef missing = crashWidgetWithText(root, CRASH_TEXT_MISSING);
    const WidgetRef message = crashWidgetWithText(root, CRASH_TEXT_MESSAGE);
    const std::string crashedText = crashJavaText(localization::Text::t(CRASH_TEXT_CRASHED));
    if (message != nullptr && message->isVisible() &&
        crashJavaText(localization::Text::t(CRASH_TEXT_MESSAGE)) == crashedText) {
        ++seen.crashedFrames;
    }
    if (needed == nullptr || !needed->isVisible()) {
        return;
    }
    ++seen.neededFrames;
    const std::string what = crashJavaText(localization::Text::t(CRASH_TEXT_MISSING));
    if (seen.faults.empty() && (missing == nullptr || !missing->isVisible() || crashBlank(what))) {
        seen.faults = "frame " + std::to_string(seen.frames) + " of the result: \"" +
                      crashJavaText(localization::Text::t(CRASH_TEXT_NEEDED)) + "\" over \"" +
                      what + "\"";
    }
}

ResultsSeen playCrashCase(const CrashCase& c) {
    shelltest::ShellDirs dirs;
    menuwalk::copyGameBundle(dirs);
    menuwalk::startAsANewProcess();

    std::mutex lock;
    ResultsSeen seen;
    shelltest::Scenario scenario;
    shelltest::ShellRun run;
    run.ownMIDlet = true;
    run.script =
        crashPathToTheRide() + c.events + std::to_string(CRASH_WATCHED_UNTIL_MS) + " terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
            auto game = JavaPtr<Game3d>(core::Vantlet::getMainThread());
            if (game != nullptr) {
                std::lock_guard<std::mutex> guard(lock);
                readResultScreen(*game, seen);
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0) << c.name;
    gui::Widget::resetScrollIndicators();
    std::lock_guard<std::mutex> guard(lock);
    return seen;
}

TEST(CrashResult, NoResultShowsNeededForAMedalWithoutWhatItNeedsHoweverTheRideEnded) {
    for (const CrashCase& c : CRASH_CASES) {
        SCOPED_TRACE(c.name);
        const ResultsSeen seen = playCrashCase(c);
        EXPECT_EQ(seen.faults, "");
        if (c.crashes) {
            EXPECT_GT(seen.frames, 0) << "a result screen";
            EXPECT_EQ(seen.crashedFrames, seen.frames) << "it says the ride crashed";
        } else {
            EXPECT_EQ(seen.frames, 0) << "no result screen";
            EXPECT_TRUE(seen.mainMenu);
        }
    }
}

}  // namespace
