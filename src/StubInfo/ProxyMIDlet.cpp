#include "StubInfo/ProxyMIDlet.h"

#include "core/Vantlet.h"

namespace {

std::atomic<ProxyMIDlet::MIDletFactory> midletFactory{nullptr};

JavaPtr<ProxyMIDlet::MIDlet> createGameMIDlet() {
    return jnew<core::Vantlet>();
}

// Gives back the hand-taken count of a MIDlet no longer held.
void releaseMIDlet(ProxyMIDlet::MIDlet* midlet) {
    if (midlet != nullptr) {
        vx::detail::release(static_cast<java::lang::Smart*>(midlet));
    }
}

}  // namespace

ProxyMIDlet::~ProxyMIDlet() {
    releaseMIDlet(m_pMIDlet.exchange(nullptr, std::memory_order_acq_rel));
}

ProxyMIDlet* ProxyMIDlet::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    MIDletFactory factory = midletFactory.load(std::memory_order_acquire);
    JavaPtr<MIDlet> midlet = factory != nullptr ? factory() : createGameMIDlet();
    if (midlet != nullptr) {
        vx::detail::acquire(midlet.getSmart());
    }
    releaseMIDlet(m_pMIDlet.exchange(midlet.get(), std::memory_order_acq_rel));
    return this;
}

void ProxyMIDlet::startApp() {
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
    return JavaPtr<MIDlet>(m_pMIDlet.load(std::memory_order_acquire));
}
