// How a whole headless run of the program ends (runApplication, as main calls
// it): SIGTERM mid-run ends it in order, with its statistics line and no
// half-written frame left behind.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ShellHarness.h"
#include "nativewrappers/iphone/CommandLine.h"
#include "nativewrappers/iphone/ShellMain.h"

namespace {

namespace fs = std::filesystem;

// Blocks until `name` is renamed into `directory` (a frame dump completes
// with a rename), then sends this process `signal`.
std::thread signalWhenRenamedInto(const fs::path& directory, const std::string& name, int signal) {
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, directory.c_str(), IN_MOVED_TO) < 0) {
        std::abort();
    }
    return std::thread([watch, name, signal] {
        alignas(inotify_event) char buffer[4096];
        for (bool seen = false; !seen;) {
            ssize_t got = read(watch, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                seen = seen || (event->len > 0 && name == event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        kill(getpid(), signal);
    });
}

TEST(RunEndDeathTest, SigtermMidRunPrintsTheStatisticsAndLeavesNoPartialFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this body: it finds the parent's folder in the
    // environment, so both look at the same frames.
    if (std::getenv("VX_SIGTERM_TEST_DIR") == nullptr) {
        std::string pattern = (fs::temp_directory_path() / "vx-sigterm-XXXXXX").string();
        setenv("VX_SIGTERM_TEST_DIR", mkdtemp(pattern.data()), 1);
    }
    const fs::path root = std::getenv("VX_SIGTERM_TEST_DIR");
    const fs::path frames = root / "frames";
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the statistics line, where the check reads
            shelltest::ShellDirs dirs;
            fs::create_directories(frames);
            std::thread signaller = signalWhenRenamedInto(frames, "frame-00003.png", SIGTERM);
            signaller.detach();
            CommandLine line;
            line.headless = true;
            line.frames = CommandLine::MAX_FRAMES;
            line.dump = frames.string();
            line.bundle = dirs.bundle().string();
            line.documents = dirs.documents().string();
            std::exit(runApplication(line));
        },
        ::testing::ExitedWithCode(0),
        "SIGTERM: ending the run(.|\n)*vaultrix: [0-9]+ frames presented, [0-9]+ loop frames, 48 "
        "ms a frame");
    int written = 0;
    for (const auto& entry : fs::directory_iterator(frames)) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
        written += entry.path().extension() == ".png";
    }
    EXPECT_GE(written, 3);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    unsetenv("VX_SIGTERM_TEST_DIR");
}

}  // namespace
