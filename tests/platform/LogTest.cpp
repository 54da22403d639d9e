// platform::Log: lines on standard error carry the program's name, a sink
// receives the bare message instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

namespace {

// Captures standard error around static logger calls and compares the whole text, newlines
// included. The program name and the sink belong to the process, not to one test, so each test
// puts vaultrix back: the first line written here already relies on that name.
TEST(Log, StandardErrorLinesStartWithTheProgramsName) {
    testing::internal::CaptureStderr();
    platform::Log::write("RM: %d resources", 3);
    platform::Log::setProgram("respack");
    platform::Log::write("error: %s", "no such file");
    platform::Log::setProgram("vaultrix");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vaultrix: RM: 3 resources\nrespack: error: no such file\n");
}

TEST(Log, ASinkReceivesTheBareMessageAndNothingReachesStandardError) {
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    testing::internal::CaptureStderr();
    platform::Log::setProgram("splashgen");
    platform::Log::write("cannot write %s", "out.png");
    platform::Log::setProgram("vaultrix");
    // Taken down before the vector its lambda refers to goes out of scope.
    platform::Log::setSink(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lines, std::vector<std::string>{"cannot write out.png"});
}

}  // namespace
