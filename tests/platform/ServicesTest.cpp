// System services: only URLs open, every call is recorded.
#include <gtest/gtest.h>

#include "platform/Services.h"

using platform::Services;

// Checks what Services answers and what it records, without opening anything. A table covers the
// URL check alone; the other tests build a record-only instance, call it, and compare its state,
// its list of calls in order, and the values handed to the idle timer switch.
TEST(Services, UrlValidity) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"http://example.com/a?b=c#d", true},
        {"https://example.com/%20x", true},
        {"mailto:someone@example.com", true},
        {"itms-apps://store.example/app/id1", true},
        {"", false},
        {"example.com", false},  // no scheme
        {"http:", false},        // nothing after the scheme
        {"://x", false},
        {"1http://x", false},            // scheme must start with a letter
        {"http://exa mple.com", false},  // space
        {"http://x/%zz", false},         // bad escape
        {"http://x/%4", false},
        {"http://x/\"q\"", false},
        {"http://x/\xC3\xA9", false},  // not ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Services::isValidUrl(c.text), c.valid) << c.text;
    }
}

TEST(Services, OpenUrlAnswersTrueOnlyForUrlsAndCallsAreRecorded) {
    Services services(false);  // record only: tests open no browser
    EXPECT_FALSE(services.openURL("not a url"));
    EXPECT_FALSE(services.openURL(""));
    EXPECT_TRUE(services.openURL("https://example.com/full"));
    services.setIdleTimerDisabled(true);
    EXPECT_TRUE(services.idleTimerDisabled());
    services.setIdleTimerDisabled(false);
    EXPECT_FALSE(services.idleTimerDisabled());
    services.setStatusBarHidden(true);
    services.playSystemSound(4095);
    services.vibrate();
    // Comparing the whole list also shows what leaves no entry: of three openURL calls only the
    // accepted one appears, and reading idleTimerDisabled adds nothing. Flags are recorded as 1 or
    // 0.
    EXPECT_EQ(services.calls(),
              (std::vector<std::string>{"openURL https://example.com/full", "idleTimerDisabled 1",
                                        "idleTimerDisabled 0", "statusBarHidden 1",
                                        "systemSound 4095", "vibrate"}));
}

TEST(Services, TheIdleTimerThrowsItsSwitchOnceSet) {
    Services services(false);
    services.setIdleTimerDisabled(true);  // no switch yet: recorded only
    std::vector<bool> thrown;
    services.setIdleTimerSwitch([&](bool disabled) { thrown.push_back(disabled); });
    services.setIdleTimerDisabled(true);
    services.setIdleTimerDisabled(false);
    services.setIdleTimerSwitch(nullptr);
    services.setIdleTimerDisabled(true);
    // Four sets give two throws: the first came before there was a switch and is not replayed, the
    // last after it was cleared. The second set is thrown although the value was already true, so
    // the switch follows calls, not changes. The state follows the last set either way.
    EXPECT_EQ(thrown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(services.idleTimerDisabled());
}
