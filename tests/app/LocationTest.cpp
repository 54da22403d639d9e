// Location fixes through the whole shell on the headless clock: with updates
// started, a fix fed to the platform's location manager at the launch reaches
// xyzApp, locationFeedback and, by a pass of the service loop, a provider's
// listener before the game's first frame; a fix out of range is logged and
// the run goes on; once the provider is no longer used, the last use of the
// mechanism stops the manager on the UI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ShellHarness.h"
#include "javax/microedition/location/Location.h"
#include "javax/microedition/location/LocationListener.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/location/QualifiedCoordinates.h"
#include "platform/Log.h"

namespace {

using namespace shelltest;
namespace jml = javax::microedition::location;
using jml::LocationProvider;

// What the listener saw, and a wait for its first real fix.
struct FixWatch {
    std::mutex lock;
    std::condition_variable changed;
    bool seen = false;
    double latitude = 0;
    std::string text;

    bool waitForFix(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [this] { return seen; });
    }
};

FixWatch* fixWatch = nullptr;
JavaPtr<LocationProvider> shellProvider;  // the application's reference

// At its first valid fix, notes it and drops the application's reference.
class ShellFixListener : public java::lang::Object, public virtual jml::LocationListener {
  public:
    VX_CLASS_ID("vaultrix.test.ShellFixListener")
    void* castAsTypeID(int32_t id) override {
        return id == LocationListener::getClassTypeID() ? static_cast<LocationListener*>(this)
                                                        : Object::castAsTypeID(id);
    }
    void locationUpdated(const JavaPtr<LocationProvider>&,
                         const JavaPtr<jml::Location>& location) override {
        if (!location->isValid()) {
            return;  // before the fix: nothing known yet
        }
        shellProvider = nullptr;
        JavaPtr<java::lang::String> text = location->getExtraInfo(
            JavaPtr<java::lang::String>(new java::lang::String("text/plain")));
        std::lock_guard<std::mutex> guard(fixWatch->lock);
        fixWatch->seen = true;
        fixWatch->latitude = location->getQualifiedCoordinates()->getLatitude();
        fixWatch->text = text == nullptr ? "<null>" : text->val();
        fixWatch->changed.notify_all();
    }
};

platform::Location shellFix(double latitude, double longitude, const char* description) {
    platform::Location fix;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.horizontalAccuracy = 10;
    fix.altitude = 35;
    fix.verticalAccuracy = 15;
    fix.description = description;
    return fix;
}

TEST(LocationShell, AFixReachesAProviderAndTheLastUseStopsTheManager) {
    std::vector<std::string> logged;
    std::mutex logLock;
    platform::Log::setSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        logged.push_back(line);
    });
    FixWatch watch;
    fixWatch = &watch;
    LocationProvider::resetForTesting();
    shellProvider = LocationProvider::addProviderForTesting(jnew<ShellFixListener>(), -1, -1, -1);

    ShellDirs dirs;
    Scenario scenario;
    // The demo's loop thread after its first frame: the fix fed at the
    // launch has reached the listener by then.
    bool seenByFirstFrame = false;
    scenario.loopBody = [&watch, &seenByFirstFrame, body = scenario.loopBody] {
        {
            std::lock_guard<std::mutex> guard(watch.lock);
            seenByFirstFrame = watch.seen;
        }
        body();
    };
    ShellRun run;
    run.terminateAfterScript = false;
    std::thread watcher;
    bool fixArrived = false;
    bool managerStopped = false;
    run.afterLaunch = [&](platform::Application& app) {
        platform::LocationManager& manager = app.locationManager();
        manager.startUpdating();
        manager.feed(shellFix(10, 180.0, "refused"));
        manager.feed(shellFix(48.8566, 2.3522, "a test fix"));
        watcher = std::thread([&app, &manager, &watch, &fixArrived, &managerStopped] {
            fixArrived = watch.waitForFix(std::chrono::seconds(10));
            // The stop is posted to the UI thread at a later pass: look there
            // until it ran (bounded).
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (fixArrived && !managerStopped && std::chrono::steady_clock::now() < bound) {
                app.mainQueue().postAndWait(
                    [&manager, &managerStopped] { managerStopped = !manager.updating(); });
            }
            app.requestTermination();
        });
    };
    // The watcher may still be inside requestTermination: it ends before the
    // application does.
    run.beforeTerminate = [&watcher](platform::Application&) {
        if (watcher.joinable()) {
            watcher.join();
        }
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    platform::Log::setSink(nullptr);
    fixWatch = nullptr;

    EXPECT_TRUE(fixArrived);
    EXPECT_TRUE(seenByFirstFrame);
    EXPECT_EQ(watch.latitude, 48.8566);
    EXPECT_EQ(watch.text, "a test fix");
    EXPECT_TRUE(managerStopped);
    EXPECT_EQ(LocationProvider::getLocationMechanismUsageCount(), 0);
    EXPECT_EQ(LocationProvider::getAllLocationProviders()->length, 0);
    int dropped = 0;
    for (const std::string& line : logged) {
        dropped +=
            line.find("dropped") != std::string::npos && line.find("180") != std::string::npos ? 1
                                                                                               : 0;
    }
    EXPECT_EQ(dropped, 1);
    LocationProvider::resetForTesting();
}

}  // namespace
