/*
 * Takes requests meant for the host system and keeps a text line for each accepted one in calls_.
 * Most go through record, which logs the line and passes it to remember; the idle timer goes to
 * remember directly. Opening a URL and switching the idle timer can also act outside this class,
 * through a spawned shell and a callback. The mutex guards calls_ and idleTimerDisabled_.
 */
#include "platform/Services.h"

#include <utility>

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>

#include "platform/Log.h"

extern char** environ;

namespace platform {

namespace {

bool isSchemeChar(char c) {
    // The cast matters: isalnum is undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool isUrlChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
        return true;
    }
    // strchr also matches the string's terminating zero, so a zero character is ruled out
    // separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Starts xdg-open through a shell that leaves it running in the background,
// so the caller waits only for that shell. The URL is an argument, never
// part of the command text.
void launchOpener(const std::string& url) {
    // The argument after the command becomes $0 and the URL $1; quoted, it stays one word even
    // with ; or & in it.
    const char* argv[] = {"/bin/sh", "-c",        "xdg-open \"$1\" >/dev/null 2>&1 &",
                          "sh",      url.c_str(), nullptr};
    pid_t child;
    // posix_spawn returns the error number itself, so errno is not consulted.
    int failed =
        posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    if (failed != 0) {
        Log::write("openURL: cannot start xdg-open (%s)", std::strerror(failed));
        return;
    }
    int status;
    waitpid(child, &status, 0);
}

}  // namespace

Services::Services(bool opensUrls) : opensUrls_(opensUrls) {}

// Needs a scheme that starts with a letter, a colon and at least one character after it: "a:b"
// passes, while "a:" and "1a:b" fail.
bool Services::isValidUrl(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(text[i])) {
            return false;
        }
    }
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (!isUrlChar(text[i])) {
            return false;
        }
        // The length is tested before the digits are read, so a text ending in "%4" is refused
        // without reading past its end.
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
            return false;
        }
    }
    return true;
}

bool Services::openURL(std::string_view url) {
    if (!isValidUrl(url)) {
        Log::write("openURL: not a URL, nothing opened");
        return false;
    }
    std::string text(url);
    record("openURL " + text);
    // With opening switched off the call is still recorded and returns true: the result means the
    // URL was accepted, not that it was opened.
    if (opensUrls_) {
        launchOpener(text);
    }
    return true;
}

void Services::setIdleTimerDisabled(bool disabled) {
    {
        // The lock ends with this block because remember takes the same mutex, which is not
        // recursive. The callback also runs unlocked, so it may call back into this object.
        std::lock_guard<std::mutex> lock(mutex_);
        idleTimerDisabled_ = disabled;
    }
    // A ride switches it on every start and end: recorded, not logged.
    remember(std::string("idleTimerDisabled ") + (disabled ? "1" : "0"));
    if (idleSwitch_) {
        idleSwitch_(disabled);
    }
}

void Services::setIdleTimerSwitch(std::function<void(bool disabled)> idleSwitch) {
    idleSwitch_ = std::move(idleSwitch);
}

bool Services::idleTimerDisabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return idleTimerDisabled_;
}

void Services::setStatusBarHidden(bool hidden) {
    record(std::string("statusBarHidden ") + (hidden ? "1" : "0"));
}

void Services::setStatusBarOrientation(int orientation) {
    record("statusBarOrientation " + std::to_string(orientation));
}

void Services::playSystemSound(int soundId) {
    record("systemSound " + std::to_string(soundId));
}

void Services::vibrate() {
    record("vibrate");
}

std::vector<std::string> Services::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void Services::record(std::string call) {
    // Logged first, since the move below gives the text away.
    Log::write("service: %s", call.c_str());
    remember(std::move(call));
}

void Services::remember(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

}  // namespace platform
