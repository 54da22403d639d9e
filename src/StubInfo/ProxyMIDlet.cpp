/*
 * Creates the application's MIDlet, holds it in a static slot and forwards the life-cycle calls to
 * it.
 */
#include "StubInfo/ProxyMIDlet.h"

#include <atomic>

#include "core/Vantlet.h"

namespace {

std::atomic<ProxyMIDlet::MIDletFactory> midletFactory{nullptr};

JavaPtr<ProxyMIDlet::MIDlet> createGameMIDlet() {
    return jnew<core::Vantlet>();
}

}  // namespace

ProxyMIDlet::~ProxyMIDlet() {
    // The slot is static and outlives the proxy, so the MIDlet has to be let go explicitly.
    m_pMIDlet.hold(nullptr);
}

ProxyMIDlet* ProxyMIDlet::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    // The factory is read once, here: setting another later does not change the MIDlet already
    // made.
    MIDletFactory factory = midletFactory.load(std::memory_order_acquire);
    m_pMIDlet.hold(factory != nullptr ? factory() : createGameMIDlet());
    return this;
}

void ProxyMIDlet::startApp() {
    // Fetched once, so that the null test and the call use the same pointer even if the slot
    // changes in between.
    JavaPtr<MIDlet> midlet = getMIDlet();
    if (midlet != nullptr) {
        midlet->startApp();
    }
}

void ProxyMIDlet::pauseApp() {
    JavaPtr<MIDlet> midlet = getMIDlet();
    if (midlet != nullptr) {
        midlet->pauseApp();
    }
}

void ProxyMIDlet::destroyApp(bool unconditional) {
    JavaPtr<MIDlet> midlet = getMIDlet();
    if (midlet != nullptr) {
        midlet->destroyApp(unconditional);
    }
}

void ProxyMIDlet::setMIDletFactory(MIDletFactory factory) {
    midletFactory.store(factory, std::memory_order_release);
}

JavaPtr<ProxyMIDlet::MIDlet> ProxyMIDlet::getMIDlet() {
    return m_pMIDlet.get();
}
