// The location manager gives fixes only while updating, each with the one
// before it since the start.
#include <gtest/gtest.h>

#include "platform/LocationManager.h"

using namespace platform;

namespace {

struct Recorder : LocationDelegate {
    std::vector<std::pair<double, double>> fixes;  // latitude, previous latitude (-1 none)
    void locationDidUpdate(const Location& fix, const Location* previous) override {
        fixes.push_back({fix.latitude, previous ? previous->latitude : -1});
    }
};

Location at(double latitude) {
    Location fix;
    fix.latitude = latitude;
    return fix;
}

}  // namespace

TEST(LocationManager, FixesArriveOnlyWhileUpdating) {
    Clock clock(Clock::Mode::Virtual);
    MainQueue queue(clock);  // made on this thread: it is the UI thread
    LocationManager manager(queue);
    Recorder recorder;
    manager.setDelegate(&recorder);
    manager.feed(at(1));  // not started
    manager.startUpdating();
    manager.feed(at(2));
    manager.feed(at(3));
    manager.stopUpdating();
    manager.feed(at(4));
    manager.startUpdating();  // a new start forgets the previous fix
    manager.feed(at(5));
    EXPECT_EQ(recorder.fixes, (std::vector<std::pair<double, double>>{{2, -1}, {3, 2}, {5, -1}}));
}
