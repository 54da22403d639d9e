/*
 * Gives the life-cycle calls empty defaults and answers property and URL requests through two
 * replaceable function pointers. Release stores pair with acquire loads, so a thread that sees a
 * hook or the quit flag also sees what was written before it was set.
 */
#include "javax/microedition/midlet/MIDlet.h"

#include "java/lang/String.h"

namespace javax::microedition::midlet {

MIDlet::~MIDlet() = default;

int32_t MIDlet::checkPermission(const JavaPtr<java::lang::String>&) {
    return -1;
}

void MIDlet::destroyApp(bool) {}

JavaPtr<java::lang::String> MIDlet::getAppProperty(const JavaPtr<java::lang::String>& key) {
    // Loaded once into a local, so the pointer tested for null is the one called.
    AppPropertyLookup lookup = appPropertyLookup.load(std::memory_order_acquire);
    if (key == nullptr || lookup == nullptr) {
        return nullptr;
    }
    return lookup(key);
}

void MIDlet::notifyDestroyed() {
    quitInvoked.store(true, std::memory_order_release);
}

void MIDlet::notifyPaused() {}

void MIDlet::pauseApp() {}

bool MIDlet::platformRequest(const JavaPtr<java::lang::String>& url) {
    PlatformRequestHandler handler = platformRequestHandler.load(std::memory_order_acquire);
    // The null test must come before length(), which would dereference url.
    if (url == nullptr || url->length() == 0 || handler == nullptr) {
        return false;
    }
    return handler(url->val());
}

void MIDlet::resumeRequest() {}

void MIDlet::startApp() {}

void MIDlet::setAppPropertyLookup(AppPropertyLookup lookup) {
    appPropertyLookup.store(lookup, std::memory_order_release);
}

void MIDlet::setPlatformRequestHandler(PlatformRequestHandler handler) {
    platformRequestHandler.store(handler, std::memory_order_release);
}

}  // namespace javax::microedition::midlet
