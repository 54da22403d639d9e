// ProxyMIDlet: the runtime's handle on the application's MIDlet. The service
// thread creates exactly one (jnew<ProxyMIDlet>()) and keeps it; its
// constructor body creates the game's MIDlet (core::Vantlet, or what the
// MIDlet factory makes) and holds one count on it in m_pMIDlet. The
// life-cycle calls are forwarded unchanged: startApp from the service thread
// and, on becoming active, the UI thread; pauseApp and destroyApp(false) from
// the UI thread. Calls before a MIDlet exists do nothing.
#pragma once

#include "CountedSlot.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/midlet/MIDlet.h"

class ProxyMIDlet : public java::lang::Object {
  public:
    using MIDlet = javax::microedition::midlet::MIDlet;
    // Makes a fresh, fully constructed MIDlet.
    using MIDletFactory = JavaPtr<MIDlet> (*)();

    ProxyMIDlet() noexcept = default;
    // Gives back the count on the MIDlet; the last count deletes it.
    ~ProxyMIDlet() override;

    VX_CLASS(ProxyMIDlet, Object, "ProxyMIDlet")

    virtual void startApp();
    virtual void pauseApp();
    virtual void destroyApp(bool unconditional);

    // The constructor body: creates the MIDlet and takes its count.
    ProxyMIDlet* VELMinvokeconstructor();

    // Replaces what the constructor creates; null restores the game's MIDlet.
    // Set it before the service thread starts (a demo or test MIDlet).
    static void setMIDletFactory(MIDletFactory factory);
    // The MIDlet now held; null before the proxy was made and after it died.
    static JavaPtr<MIDlet> getMIDlet();

    // The MIDlet; its count is given back when the proxy dies.
    static inline CountedSlot<MIDlet> m_pMIDlet;
};
