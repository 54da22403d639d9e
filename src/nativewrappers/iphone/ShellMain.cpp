#include "nativewrappers/iphone/ShellMain.h"

#include <cstdio>
#include <string>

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
        if (!line.dump.empty()) {
            sink->dumpEveryFrameTo(line.dump);
        }
        if (line.frames != 0) {
            uint64_t limit = static_cast<uint64_t>(line.frames);
            sink->setFrameCallback([&application, limit](uint64_t count) {
                if (count == limit) {
                    application.requestTermination();
                }
            });
        }
    }
    xyzApp delegate;
    return application.run(delegate);
}
