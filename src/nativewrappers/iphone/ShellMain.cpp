#include "nativewrappers/iphone/ShellMain.h"

#include <cstdio>
#include <string>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/MainThread.h"
#include "java/io/AppPaths.h"
#include "java/lang/System.h"
#include "nativewrappers/iphone/CommandLine.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/xyzApp.h"
#include "platform/Application.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Log.h"
#include "platform/MusicLibrary.h"
#include "platform/Paths.h"

namespace {

int refuse(const std::string& message) {
    platform::Log::write("%s", message.c_str());
    return 1;
}

std::string counted(uint64_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// What a headless run prints when it ends: the frames presented, the game
// loop's frames, and the pace over the presented frames (from the first to
// the last, on the run's clock). Printed once, whatever ends the run.
class RunReport {
  public:
    explicit RunReport(platform::Clock& clock) : clock_(clock) {}

    // On the presenting thread, for each presented frame.
    void framePresented(uint64_t count) {
        std::lock_guard<std::mutex> guard(lock_);
        int64_t now = clock_.nowMillis();
        if (count == 1) {
            firstMs_ = now;
        }
        lastMs_ = now;
        frames_ = count;
    }

    // framesUnderWay: 1 when called from inside a loop frame (the loop
    // counts a frame when it ends).
    void print(int32_t framesUnderWay) {
        std::lock_guard<std::mutex> guard(lock_);
        if (printed_) {
            return;
        }
        printed_ = true;
        std::string line = "vaultrix: " + counted(frames_, "frame") + " presented";
        if (JavaPtr<core::MainThread> loop = core::MainThread::getInstance()) {
            line += ", " + counted(uint64_t(loop->getTicks() + framesUnderWay), "loop frame");
        }
        int64_t span = lastMs_ - firstMs_;
        if (frames_ >= 2 && span > 0) {
            uint64_t intervals = frames_ - 1;
            line += ", " + std::to_string((span + int64_t(intervals) / 2) / int64_t(intervals)) +
                    " ms a frame, " +
                    std::to_string((intervals * 1000 + uint64_t(span) / 2) / uint64_t(span)) +
                    " FPS";
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    void printLoopFramesOnly(uint64_t loopFrames) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!printed_) {
            printed_ = true;
            std::printf("vaultrix: %s, none presented\n",
                        counted(loopFrames, "loop frame").c_str());
            std::fflush(stdout);
        }
    }

  private:
    platform::Clock& clock_;
    std::mutex lock_;
    uint64_t frames_ = 0;
    int64_t firstMs_ = 0;
    int64_t lastMs_ = 0;
    bool printed_ = false;
};

// --frames counts presented frames; until the first one is presented (a game
// that draws nothing) it counts the game loop's frames: a check on the UI
// thread every frame period ends the run once the loop has run `limit`
// frames and still no frame was presented.
void endAfterLoopFrames(platform::Application& application, RunReport& report, uint64_t limit) {
    auto check = std::make_shared<std::function<void()>>();
    *check = [&application, &report, limit, weak = std::weak_ptr<std::function<void()>>(check)] {
        platform::HeadlessFrameSink* sink = application.headlessFrameSink();
        if (sink != nullptr && sink->frameCount() > 0) {
            return;  // presented frames count from now on
        }
        JavaPtr<core::MainThread> loop = core::MainThread::getInstance();
        if (loop != nullptr && static_cast<uint64_t>(loop->getTicks()) >= limit) {
            report.printLoopFramesOnly(limit);
            application.requestTermination();
            return;
        }
        if (auto again = weak.lock()) {
            application.mainQueue().postAfter(core::MainThread::FRAME_MS, *again);
        }
    };
    application.mainQueue().postAfter(core::MainThread::FRAME_MS, *check);
    // The check re-posts copies of itself; keep the original alive for the run.
    static std::shared_ptr<std::function<void()>> keeper;
    keeper = check;
}

// Notes every presented frame; with a limit, ends the run at the limit-th
// (on the presenting thread). Frames presented while the run ends are not
// dumped.
void followPresentedFrames(platform::Application& application, platform::HeadlessFrameSink& sink,
                           RunReport& report, uint64_t limit, const std::string& dump) {
    if (!dump.empty()) {
        sink.dumpEveryFrameTo(dump, limit == 0 ? UINT64_MAX : limit);
    }
    sink.setFrameCallback([&application, &sink, &report, limit](uint64_t count) {
        report.framePresented(count);
        if (std::optional<std::string> error = sink.dumpError()) {
            application.failRun(*error);
            return;
        }
        if (count == limit) {
            report.print(1);
            application.requestTermination();
        }
    });
}

}  // namespace

int runApplication(const CommandLine& line, const std::vector<std::string>& bundleSearch) {
    platform::Paths::Options where;
    where.bundle = line.bundle.empty() ? nullptr : line.bundle.c_str();
    where.documents = line.documents.empty() ? nullptr : line.documents.c_str();
    where.bundleSearch = bundleSearch;
    platform::Paths paths;
    std::string error;
    if (!platform::Paths::resolve(where, paths, error)) {
        return refuse(error);
    }
    setAppPaths(paths.bundle().c_str(), paths.documents().c_str());
    java::lang::System::System_staticInit();

    // The jukebox's folder: given, else the desktop's (a headless run has none).
    musicFolderIs = !line.music.empty() ? line.music
                    : line.headless     ? std::string()
                                        : platform::MusicLibrary::defaultFolder();

    platform::Application::Options options;
    if (line.headless) {
        options.backend = platform::Application::BackendKind::Headless;
        if (!line.script.empty()) {
            std::optional<platform::HeadlessScript> script =
                platform::HeadlessScript::load(line.script, error);
            if (!script) {
                return refuse(error);
            }
            options.script = std::move(*script);
        }
        if (!line.dump.empty() && !platform::Paths::makeDirectories(line.dump, 0755, error)) {
            return refuse("--dump: " + error);
        }
        options.realtime = line.realtime;
        options.terminateAfterScript = line.frames == 0;
    } else {
        if (!platform::Application::displayAvailable()) {
            return refuse("no display to open a window on (run with --headless)");
        }
        options.backend = platform::Application::BackendKind::Desktop;
    }

    platform::Application application(std::move(options));
    RunReport report(application.clock());
    platform::HeadlessFrameSink* sink = application.headlessFrameSink();
    if (sink != nullptr) {
        uint64_t limit = static_cast<uint64_t>(line.frames);
        followPresentedFrames(application, *sink, report, limit, line.dump);
        if (limit != 0) {
            endAfterLoopFrames(application, report, limit);
        }
    }
    xyzApp delegate;
    int status = application.run(delegate);
    // A launch that failed presented nothing: its reason is the one line.
    if (sink != nullptr && !application.launchFailed()) {
        report.print(0);
    }
    return status;
}
