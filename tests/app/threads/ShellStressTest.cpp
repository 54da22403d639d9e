// The whole shell run fifty times over, with touches arriving while the
// service thread is still making the MIDlet and its canvas current, and the
// life cycle changing under the game loop. Meant for ThreadSanitizer: every
// hand-over between the UI, service and game threads is exercised each run.
#include <gtest/gtest.h>

#include <string>

#include "../ShellHarness.h"

using namespace shelltest;

namespace {

constexpr int RUNS = 50;

std::string stressScript() {
    std::string script;
    // Time holds still during the first start: all of these arrive during it.
    for (int i = 0; i < 20; ++i) {
        std::string at = std::to_string(10 + i) + " " + std::to_string(20 + i);
        script += "0 touch down " + at + "\n0 touch move " + at + "\n0 touch up " + at + "\n";
    }
    script += "0 resign\n0 active\n";
    script += "100 touch down 7 8\n110 resign\n120 active\n130 touch down 9 9\n140 touch up 9 9\n";
    script += "200 terminate\n";
    return script;
}

TEST(ShellStress, RunsEndCleanlyWithTouchesDuringStartUp) {
    const std::string script = stressScript();
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE(run);
        ShellDirs dirs;
        Scenario scenario;
        ShellRun shell;
        shell.script = script;
        ASSERT_EQ(shell.run(scenario, dirs), 0);
        EXPECT_EQ(scenario.gamesCreated.load(), 1);
        EXPECT_EQ(scenario.journal.count("destroy"), 1);
        EXPECT_EQ(scenario.journal.count("loop ended"), 1);
        EXPECT_EQ(scenario.midletsAlive.load(), 0);
        EXPECT_LE(scenario.journal.count("show"), 1);
        // After the start, the held touch is released before the pause, and
        // the next touch arrives whole. (The events at time 0 may come before
        // or after the first start ended: a pause then may or may not reach
        // the game, as on the phone.)
        std::vector<std::string> late =
            scenario.journal.only({"P 7", "R 7", "P 9", "R 9", "pause"});
        auto first = std::find(late.begin(), late.end(), "P 7 8");
        late.erase(late.begin(), first);
        EXPECT_EQ(late, (std::vector<std::string>{"P 7 8", "R 7 8", "pause", "P 9 9", "R 9 9"}));
    }
}

}  // namespace
