#include "nativewrappers/iphone/ShellMain.h"

#include <cstdio>
#include <string>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/MainThread.h"
#include "java/io/AppPaths.h"
#include "java/lang/System.h"
#include "nativewrappers/iphone/CommandLine.h"
#include "nativewrappers/iphone/xyzApp.h"
#include "platform/Application.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Paths.h"

namespace {

int refuse(const std::string& message) {
    std::fprintf(stderr, "vaultrix: %s\n", message.c_str());
    return 1;
}

// Prints how the run went: `what` and the loop's frame statistics. The loop
// counts a frame when it ends; `framesUnderWay` is 1 when called from inside
// one (a frame being presented).
void reportRun(const char* what, uint64_t count, int32_t framesUnderWay) {
    JavaPtr<core::MainThread> loop = core::MainThread::getInstance();
    if (loop == nullptr) {
        std::printf("vaultrix: %llu %s\n", (unsigned long long)count, what);
    } else {
        std::printf("vaultrix: %llu %s, %d loop frames, %d ms a frame, %d FPS\n",
                    (unsigned long long)count, what, loop->getTicks() + framesUnderWay,
                    loop->getFrameTime(), loop->getFPS());
    }
    std::fflush(stdout);
}

// --frames counts presented frames; until the first one is presented (a game
// that draws nothing) it counts the game loop's frames: a check on the UI
// thread every frame period ends the run once the loop has run `limit`
// frames and still no frame was presented.
void endAfterLoopFrames(platform::Application& application, uint64_t limit) {
    auto check = std::make_shared<std::function<void()>>();
    *check = [&application, limit, weak = std::weak_ptr<std::function<void()>>(check)] {
        platform::HeadlessFrameSink* sink = application.headlessFrameSink();
        if (sink != nullptr && sink->frameCount() > 0) {
            return;  // presented frames count from now on
        }
        JavaPtr<core::MainThread> loop = core::MainThread::getInstance();
        if (loop != nullptr && static_cast<uint64_t>(loop->getTicks()) >= limit) {
            reportRun("loop frames, none presented", limit, 0);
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

// Ends the run at the limit-th presented frame (on the presenting thread);
// frames presented while the run ends are not dumped.
void endAfterPresentedFrames(platform::Application& application, platform::HeadlessFrameSink& sink,
                             uint64_t limit, const std::string& dump) {
    if (!dump.empty()) {
        sink.dumpEveryFrameTo(dump, limit);
    }
    sink.setFrameCallback([&application, limit](uint64_t count) {
        if (count == limit) {
            reportRun("frames presented", count, 1);
            application.requestTermination();
        }
    });
}

}  // namespace

int runApplication(const CommandLine& line) {
    platform::Paths::Options where;
    where.bundle = line.bundle.empty() ? nullptr : line.bundle.c_str();
    where.documents = line.documents.empty() ? nullptr : line.documents.c_str();
    platform::Paths paths;
    std::string error;
    if (!platform::Paths::resolve(where, paths, error)) {
        return refuse(error);
    }
    setAppPaths(paths.bundle().c_str(), paths.documents().c_str());
    java::lang::System::System_staticInit();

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
        options.realtime = line.realtime;
        options.terminateAfterScript = line.frames == 0;
    } else {
        if (!platform::Application::displayAvailable()) {
            return refuse("no display to open a window on (run with --headless)");
        }
        options.backend = platform::Application::BackendKind::Desktop;
    }

    platform::Application application(std::move(options));
    if (platform::HeadlessFrameSink* sink = application.headlessFrameSink()) {
        if (line.frames != 0) {
            uint64_t limit = static_cast<uint64_t>(line.frames);
            endAfterPresentedFrames(application, *sink, limit, line.dump);
            endAfterLoopFrames(application, limit);
        } else if (!line.dump.empty()) {
            sink->dumpEveryFrameTo(line.dump);
        }
    }
    xyzApp delegate;
    return application.run(delegate);
}
