// javax::microedition::midlet::MIDlet: the base class of the application's
// MIDlet. Its life-cycle operations are empty for the application to
// override; notifyDestroyed ends the runtime's service loop through the static
// quitInvoked flag. The runtime knows nothing of the application, so
// getAppProperty and platformRequest answer through hooks filled at start-up:
// the application glue sets the property table, the shell the URL opener.
// Threads: quitInvoked is set on the game loop thread and read by the service
// and UI threads; the hooks are set before other threads run.
#pragma once

#include <atomic>
#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::midlet {

class MIDlet : public java::lang::Object {
  public:
    // The value of an application property, or null when the key is unknown.
    using AppPropertyLookup =
        JavaPtr<java::lang::String> (*)(const JavaPtr<java::lang::String>& key);
    // Hands a URL (8-bit text) to the platform; true once it was handed over.
    using PlatformRequestHandler = bool (*)(const char* url);

    MIDlet() noexcept = default;
    ~MIDlet() override;

    VX_CLASS(MIDlet, Object, "javax.microedition.midlet.MIDlet")

    // Grants nothing: -1 for every name.
    virtual int32_t checkPermission(const JavaPtr<java::lang::String>& permission);
    virtual void destroyApp(bool unconditional);
    // The application's property for key; null for an unknown or null key.
    virtual JavaPtr<java::lang::String> getAppProperty(const JavaPtr<java::lang::String>& key);
    // Reports the MIDlet destroyed: sets quitInvoked, which ends the service
    // loop. Calling it again changes nothing.
    virtual void notifyDestroyed();
    virtual void notifyPaused();
    virtual void pauseApp();
    // Asks the platform to open url. False for a null or empty text and while
    // no handler is set; otherwise the handler's answer.
    virtual bool platformRequest(const JavaPtr<java::lang::String>& url);
    virtual void resumeRequest();
    virtual void startApp();

    MIDlet* VELMinvokeconstructor() {
        Object::VELMinvokeconstructor();
        return this;
    }

    // Whether a MIDlet reported itself destroyed. Only ever goes from false
    // to true in a run.
    static bool isQuitInvoked() { return quitInvoked.load(std::memory_order_acquire); }
    // Forgets a past notifyDestroyed; for test harnesses that run several
    // life cycles in one process.
    static void clearQuitInvoked() { quitInvoked.store(false, std::memory_order_release); }

    // Replace the hooks; null restores the default (no properties, no URL
    // opener).
    static void setAppPropertyLookup(AppPropertyLookup lookup);
    static void setPlatformRequestHandler(PlatformRequestHandler handler);

    static inline std::atomic<bool> quitInvoked{false};

  private:
    static inline std::atomic<AppPropertyLookup> appPropertyLookup{nullptr};
    static inline std::atomic<PlatformRequestHandler> platformRequestHandler{nullptr};
};

static_assert(static_cast<uint32_t>(MIDlet::getClassTypeID()) == 0xc81f7c52u,
              "class id of javax.microedition.midlet.MIDlet");

}  // namespace javax::microedition::midlet
