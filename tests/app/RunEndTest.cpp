// How a whole headless run of the program ends (runApplication, as main calls
// it, in a child process of its own): SIGTERM mid-run ends it in order, with
// its statistics line and no half-written frame left behind; --dump makes its
// folder, and a frame that cannot be written ends the run with one message.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ShellHarness.h"
#include "StandInGame.h"
#include "game/Game.h"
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

// A folder the parent and the child of a death test share: the child re-runs
// the test body and finds the parent's folder in the environment.
class SharedFolder {
  public:
    SharedFolder() {
        if (std::getenv(VARIABLE) == nullptr) {
            std::string pattern = (fs::temp_directory_path() / "vx-run-end-XXXXXX").string();
            setenv(VARIABLE, mkdtemp(pattern.data()), 1);
            owner_ = true;
        }
        root_ = std::getenv(VARIABLE);
    }
    ~SharedFolder() {
        if (owner_) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
            unsetenv(VARIABLE);
        }
    }
    const fs::path& root() const { return root_; }

  private:
    static constexpr const char* VARIABLE = "VX_RUN_END_TEST_DIR";
    fs::path root_;
    bool owner_ = false;
};

// The program's headless run in this (child) process with the stand-in game,
// its standard output joined to standard error where the death test reads.
[[noreturn]] void runProgram(CommandLine line) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // The stand-in game: it presents frames without a bundle.
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<game::StandInGame>(); });
    shelltest::ShellDirs dirs;
    line.headless = true;
    line.bundle = dirs.bundle().string();
    line.documents = dirs.documents().string();
    std::exit(runApplication(line));
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RunEndDeathTest, SigtermMidRunPrintsTheStatisticsAndLeavesNoPartialFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder shared;
    const fs::path frames = shared.root() / "frames";
    EXPECT_EXIT(
        {
            fs::create_directories(frames);
            signalWhenRenamedInto(frames, "frame-00003.png", SIGTERM).detach();
            CommandLine line;
            line.frames = CommandLine::MAX_FRAMES;
            line.dump = frames.string();
            runProgram(line);
        },
        ::testing::ExitedWithCode(0),
        "SIGTERM: ending the run(.|\n)*vaultrix: [0-9]+ frames presented, [0-9]+ loop frames, 48 "
        "ms a frame");
    std::vector<std::string> written = filesIn(frames);
    EXPECT_GE(written.size(), 3u);
    for (const std::string& name : written) {
        EXPECT_EQ(fs::path(name).extension(), ".png") << name;
    }
}

TEST(RunEndDeathTest, DumpMakesAMissingFolderAndWritesEveryFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedFolder shared;
    const fs::path frames = shared.root() / "not" / "yet";
    EXPECT_EXIT(
        {
            CommandLine line;
            line.frames = 4;
            line.dump = frames.string();
            runProgram(line);
        },
        ::testing::ExitedWithCode(0), "vaultrix: 4 frames presented");
    EXPECT_EQ(filesIn(frames), (std::vector<std::string>{"frame-00001.png", "frame-00002.png",
                                                         "frame-00003.png", "frame-00004.png"}));
}

// Each way a frame cannot be written ends the run at once, with status 1 and
// one message, and nothing half-written.
TEST(RunEndDeathTest, FramesThatCannotBeWrittenEndTheRunWithOneMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;  // answers the --dump folder
        const char* message;
    };
    const Case cases[] = {
        {"a folder under a file",
         [](const fs::path& root) {
             std::ofstream(root / "file") << "in the way";
             return root / "file" / "frames";
         },
         "vaultrix: --dump: cannot create .*/file/frames: Not a directory"},
        {"a frame's name taken by a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "frames" / "frame-00002.png");
             return root / "frames";
         },
         "cannot write frame 2: .*/frames/frame-00002.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFolder shared;
        const fs::path frames = c.prepare(shared.root());
        EXPECT_EXIT(
            {
                CommandLine line;
                line.frames = 5;
                line.dump = frames.string();
                runProgram(line);
            },
            ::testing::ExitedWithCode(1), c.message);
        if (fs::is_directory(frames)) {
            // Frame 1, and the folder in the way: nothing else, no .tmp.
            EXPECT_EQ(filesIn(frames),
                      (std::vector<std::string>{"frame-00001.png", "frame-00002.png"}));
        }
    }
}

}  // namespace
