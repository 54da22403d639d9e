// Small system services: URL validity and opening, the idle timer, the status
// bar, system sounds and vibration. Every call is recorded (tests read
// calls()) and, but the idle timer's, logged. Opening a URL hands it to xdg-open when opening is
// enabled (the desktop back end); headless runs only record it. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Services {
  public:
    explicit Services(bool opensUrls);

    // An absolute URL: a scheme (letter, then letters, digits, '+', '-', '.'),
    // ':', then at least one character, every character printable ASCII and
    // allowed in a URL, each '%' followed by two hex digits.
    static bool isValidUrl(std::string_view text);

    // False, opening nothing, for a text that is not a URL; otherwise asks the
    // system to open it and answers true (whatever the system then does).
    bool openURL(std::string_view url);
    // Records the idle timer; with a switch set (the desktop back end's
    // screen saver), also throws it.
    void setIdleTimerDisabled(bool disabled);
    bool idleTimerDisabled() const;
    // UI thread: what setIdleTimerDisabled throws besides recording (empty: nothing).
    void setIdleTimerSwitch(std::function<void(bool disabled)> idleSwitch);
    void setStatusBarHidden(bool hidden);
    // The side the status bar is drawn for (3: landscape, home button right).
    void setStatusBarOrientation(int orientation);
    void playSystemSound(int soundId);
    void vibrate();

    // "openURL <url>", "idleTimerDisabled 1", "statusBarHidden 1",
    // "statusBarOrientation 3",
    // "systemSound <id>", "vibrate", in call order.
    std::vector<std::string> calls() const;

  private:
    void record(std::string call);    // logged and remembered
    void remember(std::string call);  // remembered only

    const bool opensUrls_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    bool idleTimerDisabled_ = false;
    std::function<void(bool)> idleSwitch_;  // UI thread
};

}  // namespace platform
