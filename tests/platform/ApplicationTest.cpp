// The headless application: life-cycle events, scripted touches, tilt and
// audio interruptions, timers and animations, all on the virtual clock. A
// recording delegate notes each call with the clock's time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/AudioSession.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/ImageView.h"
#include "platform/Log.h"
#include "platform/Window.h"

using namespace platform;

namespace {

// Runs the application from small text scripts and compares the list of delegate calls, each with
// the time at which it arrived. A script is parsed into options, the application runs it to the
// end, and a launch hook sets up views, timers or sensors before the first event. On the virtual
// clock the times are exact, so whole lists can be compared; the real-time test can only check
// lower bounds. The last test composes a screen directly, without running the application.
HeadlessScript script(const char* text) {
    std::string error;
    auto parsed = HeadlessScript::parse(text, error);
    EXPECT_TRUE(parsed) << error;
    // After a parse error the test is already marked as failed; an empty script lets it go on
    // without reading an empty optional.
    return parsed ? *parsed : HeadlessScript();
}

// One object serves as application, touch and accelerometer delegate, so calls from different
// sources land in a single list and their relative order can be checked.
class Recorder : public ApplicationDelegate, public TouchDelegate, public AccelerometerDelegate {
  public:
    std::vector<std::string> calls;
    std::function<void(Application&)> onLaunch;
    // Set at launch. note reads the clock through it, so nothing may be noted before then.
    Application* app = nullptr;

    void note(const std::string& what) {
        calls.push_back(std::to_string(app->clock().nowMillis()) + " " + what);
    }
    void applicationDidFinishLaunching(Application& application) override {
        // Must come before the first note, which uses the pointer.
        app = &application;
        // Noted ahead of the hook, so whatever the hook causes at once appears after "launch".
        note("launch");
        if (onLaunch) {
            onLaunch(application);
        }
    }
    void applicationWillResignActive(Application&) override { note("resign"); }
    void applicationDidBecomeActive(Application&) override { note("active"); }
    void applicationWillTerminate(Application&) override { note("terminate"); }

    void touchBegan(View&, Point at) override { note("began " + point(at)); }
    void touchMoved(View&, Point at) override { note("moved " + point(at)); }
    void touchEnded(View&, Point at) override { note("ended " + point(at)); }
    void touchCancelled(View&, Point at) override { note("cancelled " + point(at)); }
    void accelerometerDidAccelerate(const Acceleration& a) override {
        char text[64];
        std::snprintf(text, sizeof text, "tilt %.2f %.2f %.2f", a.x, a.y, a.z);
        note(text);
    }

    static std::string point(Point p) {
        char text[32];
        // %g leaves out trailing zeros: 10 prints as "10" and 5.5 as "5.5".
        std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
        return text;
    }
};

using Calls = std::vector<std::string>;

// The application is gone when this returns. What a test wants to inspect must be in the recorder
// or in its own variables.
int runHeadless(const char* text, Recorder& recorder) {
    Application::Options options;
    options.script = script(text);
    Application application(options);
    return application.run(recorder);
}

}  // namespace

TEST(Application, LifeCycleFollowsTheScriptAndIgnoresRepeats) {
    Recorder recorder;
    int status = runHeadless(
        "100 active\n"  // already active after launch: nothing
        "200 resign\n"
        "250 resign\n"  // already inactive: nothing
        "300 active\n"
        "400 terminate\n"
        "500 resign\n",  // after termination: nothing
        recorder);
    EXPECT_EQ(status, 0);
    // Becoming active at time 0 is part of launching and needs no script line, which is why the
    // script's own "active" at 100 changes nothing.
    EXPECT_EQ(recorder.calls,
              (Calls{"0 launch", "0 active", "200 resign", "300 active", "400 terminate"}));
}

TEST(Application, ScriptWithoutTerminateEndsAfterItsLastEvent) {
    Recorder recorder;
    EXPECT_EQ(runHeadless("700 resign\n", recorder), 0);
    // The added terminate carries the time of the last event, 700, so a script without one cannot
    // run on forever.
    EXPECT_EQ(recorder.calls, (Calls{"0 launch", "0 active", "700 resign", "700 terminate"}));
}

TEST(Application, EventsAndTimersRunInTimeOrderOnTheVirtualClock) {
    Recorder recorder;
    recorder.onLaunch = [&](Application& app) {
        MainQueue& queue = app.mainQueue();
        queue.postAfter(250, [&] { recorder.note("timer 250"); });
        queue.postAfter(100, [&] { recorder.note("timer 100"); });
        MainQueue::TimerId cancelled = queue.postAfter(150, [&] { recorder.note("timer 150"); });
        EXPECT_TRUE(queue.cancel(cancelled));
        // The first cancel removed the timer, so a second one finds nothing and answers false.
        EXPECT_FALSE(queue.cancel(cancelled));
        queue.post([&] { recorder.note("posted"); });
    };
    runHeadless("100 resign\n300 terminate\n", recorder);
    // A scripted event goes before a timer of the same time.
    EXPECT_EQ(recorder.calls, (Calls{"0 launch", "0 active", "0 posted", "100 resign",
                                     "100 timer 100", "250 timer 250", "300 terminate"}));
}

TEST(Application, TouchesGoToTheTopmostInteractiveViewInItsCoordinates) {
    Recorder recorder;
    // Held outside the hook, so the windows live on after the hook returns.
    std::shared_ptr<Window> main;
    std::shared_ptr<Window> splash;
    recorder.onLaunch = [&](Application& app) {
        main = std::make_shared<Window>(app);
        auto glView = std::make_shared<View>(app.mainQueue(), Rect{0, 0, 320, 480});
        glView->setTouchDelegate(&recorder);
        main->addSubview(glView);
        // Added after the full-screen view and therefore above it, which gives it touches in the
        // area they share.
        auto button = std::make_shared<View>(app.mainQueue(), Rect{100, 200, 50, 50});
        button->setTouchDelegate(&recorder);
        main->addSubview(button);
        main->makeKeyAndVisible();
        // A splash window above: its image view takes no touches.
        splash = std::make_shared<Window>(app, Window::LEVEL_SPLASH);
        splash->addSubview(
            std::make_shared<ImageView>(app.mainQueue(), Rect{0, 0, 320, 480}, nullptr));
        splash->makeKeyAndVisible();
    };
    runHeadless(
        "10 touch down 110 210\n"  // on the button: its own coordinates
        "20 touch move 300 400\n"  // stays with the button
        "30 touch up 301 401\n"
        "40 touch move 5 5\n"       // no touch held: dropped
        "50 touch down 5.5 6.25\n"  // on the GL view
        "60 resign\n"               // a held touch is cancelled before resigning
        "70 touch up 5 5\n",        // already ended: dropped
        recorder);
    // The button's corner is at (100,200), so 110,210 becomes 10,10. The move to 300,400 lies
    // outside the button but is still reported to it, as 200,200: the view where a touch began
    // keeps it until it ends.
    EXPECT_EQ(recorder.calls, (Calls{"0 launch", "0 active", "10 began 10,10", "20 moved 200,200",
                                     "30 ended 201,201", "50 began 5.5,6.25",
                                     "60 cancelled 5.5,6.25", "60 resign", "70 terminate"}));
}

TEST(Application, FadeAndSlideEndOnTheClockWithTheirCompletionOnce) {
    Recorder recorder;
    std::shared_ptr<View> view;
    std::vector<std::string> samples;
    recorder.onLaunch = [&](Application& app) {
        MainQueue& queue = app.mainQueue();
        view = std::make_shared<View>(queue, Rect{0, 0, 320, 480});
        // Both animations start at 500, so the slide is due to end at 900 and the fade at 1000.
        queue.postAfter(500, [&] {
            view->animateOpacity(0.0f, 500, [&](bool finished) {
                recorder.note(std::string("faded ") + (finished ? "finished" : "stopped"));
            });
            view->animateTranslation({-320, 0}, 400, [&](bool finished) {
                recorder.note(std::string("slid ") + (finished ? "finished" : "stopped"));
            });
        });
        for (int at : {500, 700, 750, 900, 1000, 1100}) {
            // The time is captured by value, because the loop variable is gone when the timer
            // fires. The sample at 500 is posted after the block that starts the animations and so
            // reads their starting values.
            queue.postAfter(at, [&, at] {
                char text[64];
                std::snprintf(text, sizeof text, "%d: %.2f %.0f", at, view->opacity(),
                              view->translation().x);
                samples.push_back(text);
            });
        }
        // A second fade replaces a first one, which then stops unfinished.
        auto other = std::make_shared<View>(queue, Rect{0, 0, 10, 10});
        other->animateOpacity(0.5f, 100, [&](bool finished) {
            recorder.note(std::string("first ") + (finished ? "finished" : "stopped"));
        });
        // The completion holds a reference to the view, which keeps it alive after the hook
        // returns so that its fade can finish.
        other->animateOpacity(0.0f, 100, [&, other](bool finished) {
            recorder.note(std::string("second ") + (finished ? "finished" : "stopped"));
        });
    };
    runHeadless("1200 terminate\n", recorder);
    // At 700 the fade has done 200 of 500 ms, giving opacity 0.60, and the slide 200 of 400,
    // giving -160. After their ends the values stay where they are.
    EXPECT_EQ(samples,
              (std::vector<std::string>{"500: 1.00 0", "700: 0.60 -160", "750: 0.50 -200",
                                        "900: 0.20 -320", "1000: 0.00 -320", "1100: 0.00 -320"}));
    // Replacing the first fade calls its completion at once, during launch, which is why "first
    // stopped" comes before "active".
    EXPECT_EQ(recorder.calls,
              (Calls{"0 launch", "0 first stopped", "0 active", "100 second finished",
                     "900 slid finished", "1000 faded finished", "1200 terminate"}));
}

TEST(Application, ScriptedTiltAndAudioInterruptionsArriveAtTheirTime) {
    Recorder recorder;
    recorder.onLaunch = [&](Application& app) {
        // The interval is in seconds: 0.02 is a sample every 20 ms.
        app.accelerometer().setUpdateInterval(0.02);
        app.accelerometer().setDelegate(&recorder);
        // The audio session is static, so state from an earlier user is cleared before this one
        // registers.
        AudioSession::reset();
        AudioSession::setMainQueue(&app.mainQueue());
        AudioSession::initialize(
            [](void* self, uint32_t state) {
                // The callback is a plain function without captures, so the recorder travels as a
                // void pointer. With several base classes it must be cast back to the very type
                // that was passed in.
                static_cast<Recorder*>(self)->note(state == AudioSession::BEGIN_INTERRUPTION
                                                       ? "interruption begins"
                                                       : "interruption ends");
            },
            &recorder);
    };
    runHeadless(
        "30 tilt 0.2 -0.1 -0.97\n45 audio-interrupt begin\n55 audio-interrupt end\n"
        "70 terminate\n",
        recorder);
    // The application has been destroyed by now, and the session must not keep a pointer to its
    // queue.
    AudioSession::reset();
    // The scripted tilt is a sample of its own; the regular ones keep their
    // 20 ms spacing.
    EXPECT_EQ(recorder.calls,
              (Calls{"0 launch", "0 active", "20 tilt 0.00 0.00 -1.00", "30 tilt 0.20 -0.10 -0.97",
                     "40 tilt 0.20 -0.10 -0.97", "45 interruption begins", "55 interruption ends",
                     "60 tilt 0.20 -0.10 -0.97", "70 terminate"}));
}

TEST(Application, TiltZFollowsFromXAndY) {
    struct Case {
        double x, y, z;
    };
    // z is minus the root of 1 - x² - y², making a vector of length 1: for 0.6 and 0 that is -0.8.
    // For 1 and 1 the sum exceeds 1, and z becomes 0 instead of the root of a negative number.
    const Case cases[] = {
        {0, 0, -1}, {0.6, 0, -0.8}, {0.6, 0.8, 0}, {1, 1, 0}, {-0.3, 0.4, -std::sqrt(0.75)}};
    for (const Case& c : cases) {
        Acceleration a = Accelerometer::fromTilt(c.x, c.y);
        EXPECT_DOUBLE_EQ(a.x, c.x);
        EXPECT_DOUBLE_EQ(a.y, c.y);
        EXPECT_NEAR(a.z, c.z, 1e-12) << c.x << " " << c.y;
    }
}

TEST(Application, FailedLaunchTerminatesAndAnswersOne) {
    Recorder recorder;
    recorder.onLaunch = [](Application& app) { app.failLaunch("GL framebuffer incomplete"); };
    EXPECT_EQ(runHeadless("100 resign\n", recorder), 1);
    // After a failed launch the delegate is never told it is active, and the scripted resign is
    // not delivered; terminate still comes, at time 0.
    EXPECT_EQ(recorder.calls, (Calls{"0 launch", "0 terminate"}));
}

// A scripted dump writes the last frame; one that cannot (no frame yet, an
// unwritable path, a FIFO or a symbolic link in the way) ends the run with
// status 1 and one message naming the line, and leaves what was there alone.
TEST(Application, DumpWritesTheLastFrameOrEndsTheRunWithTheReason) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "vx-dump-test";
    // A FIFO left by an interrupted run would make mkfifo fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    const std::string fifo = (dir / "fifo").string();
    const std::string link = (dir / "link.png").string();
    const std::string linked = (dir / "linked.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the link is made.
    std::ofstream(linked) << "keep me";
    fs::create_symlink(linked, link);
    struct Case {
        std::string target;
        // The frame is presented at 150, so a dump at 100 finds none and a dump at 200 has one.
        int dumpAt;
        int status;
        // Compared as a prefix. The case with the missing directory ends at the colon, because the
        // reason after it comes from the system.
        std::string message;  // empty: nothing logged
    };
    const Case cases[] = {
        {path, 200, 0, ""},
        {path, 100, 1, "script line 1: dump " + path + ": no frame has been presented yet"},
        {path + "-missing/x.png", 200, 1, "script line 1: dump " + path + "-missing/x.png: "},
        {fifo, 200, 1, "script line 1: dump " + fifo + ": " + fifo + ": is not a regular file"},
        {link, 200, 1, "script line 1: dump " + link + ": " + link + ": is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Removes the picture of the previous case, so the check below cannot pass on an old file.
        fs::remove(path);
        Recorder recorder;
        recorder.onLaunch = [&](Application& app) {
            app.mainQueue().postAfter(150, [&app] {
                std::vector<uint32_t> frame(FrameSink::PIXELS, 0xFF0000FFu);
                app.frameSink().presentFrame(frame.data());
            });
        };
        std::string text = std::to_string(c.dumpAt) + " dump " + c.target + "\n300 terminate\n";
        std::vector<std::string> logged;
        Log::setSink([&](const std::string& line) { logged.push_back(line); });
        int status = runHeadless(text.c_str(), recorder);
        // The sink refers to the local list, so it is taken out before the list goes out of scope.
        Log::setSink(nullptr);
        EXPECT_EQ(status, c.status);
        if (c.message.empty()) {
            EXPECT_TRUE(logged.empty());
            EXPECT_TRUE(fs::is_regular_file(path));
        } else {
            ASSERT_EQ(logged.size(), 1u);
            // rfind with position 0 tests only the start of the string, so 0 means the line begins
            // with the message.
            EXPECT_EQ(logged[0].rfind(c.message, 0), 0u) << logged[0];
            // The terminate scripted for 300 must not be reached, since the failed dump ends the
            // run earlier.
            EXPECT_NE(recorder.calls.back(), "300 terminate") << "ended at the dump";
        }
    }
    // Opening the FIFO or replacing the link would also count as damage, so their types are
    // checked as well as the linked file's text.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream kept(linked);
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep me");
    // No dump, whether it succeeded or failed, may leave a temporary file in the target directory.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    fs::remove_all(dir);
}

TEST(Application, RealtimeRunDeliversEventsNoEarlierThanTheirTime) {
    Recorder recorder;
    std::vector<int64_t> seenAt;
    Application::Options options;
    options.script = script("20 resign\n40 active\n60 terminate\n");
    options.realtime = true;
    Application application(options);
    EXPECT_FALSE(application.clock().isVirtual());
    EXPECT_EQ(application.run(recorder), 0);
    ASSERT_EQ(recorder.calls.size(), 5u);
    const int64_t due[] = {0, 0, 20, 40, 60};
    for (size_t i = 0; i < recorder.calls.size(); ++i) {
        // stoll reads the leading time and stops at the space. A real clock may deliver late but
        // not early, so only the lower bound is checked.
        EXPECT_GE(std::stoll(recorder.calls[i]), due[i]) << recorder.calls[i];
    }
    EXPECT_NE(recorder.calls[2].find("resign"), std::string::npos);
    EXPECT_NE(recorder.calls[4].find("terminate"), std::string::npos);
}

TEST(Application, ScreenShowsWindowsAboveTheFrameWithTheirOpacityAndOffset) {
    Application::Options options;
    Application app(options);
    MainQueue& queue = app.mainQueue();
    // A single red pixel, stretched over the whole view. Pixels hold alpha in the top byte, then
    // blue, green and red.
    auto red = std::make_shared<const Image>(1, 1, std::vector<uint32_t>{0xFF0000FFu});
    auto splash = std::make_shared<Window>(app, Window::LEVEL_SPLASH);
    auto image = std::make_shared<ImageView>(queue, Rect{0, 0, 320, 480}, red);
    splash->addSubview(image);
    splash->makeKeyAndVisible();
    auto main = std::make_shared<Window>(app);  // shown later, still below the splash
    main->makeKeyAndVisible();
    // Windows are kept in order of level, not of showing, and the last one is drawn on top.
    ASSERT_EQ(app.windows().back(), splash);

    std::vector<uint32_t> frame(FrameSink::PIXELS, 0xFFFF0000u);  // blue
    std::vector<uint32_t> screen(FrameSink::PIXELS);
    app.composeScreen(frame.data(), screen.data());
    EXPECT_EQ(screen[0], 0xFF0000FFu);
    image->setOpacity(0.5f);
    app.composeScreen(frame.data(), screen.data());
    // Half of 255 is 127.5, rounded to 128 or 0x80 in both red and blue. The index is row 100
    // times the width of 320, plus column 100.
    EXPECT_EQ(screen[100 * 320 + 100], 0xFF800080u);  // half red over blue (rounded)
    image->setOpacity(1.0f);
    image->setTranslation({-160, 0});  // half slid out to the left
    app.composeScreen(frame.data(), screen.data());
    // Moved left by 160, the 320 wide image ends at column 159; from column 160 the frame shows.
    EXPECT_EQ(screen[10 * 320 + 159], 0xFF0000FFu);
    EXPECT_EQ(screen[10 * 320 + 160], 0xFFFF0000u);
    splash->close();
    app.composeScreen(frame.data(), screen.data());
    // Once the splash is closed only the main window is left, and as it has no views the frame
    // shows through it.
    EXPECT_EQ(screen[0], 0xFFFF0000u);
}
