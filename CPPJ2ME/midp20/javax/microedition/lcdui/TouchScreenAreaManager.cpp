/*
 * Keeps touch areas in three arrays that share one index, so entry i of each describes the same
 * area and any change has to touch all three and count. Removing a listener's areas builds fresh
 * arrays and then lets m_areaChangeMade() check the pressed state against them. The single
 * instance sits in an atomic pointer and is made on demand; the arrays themselves have no such
 * protection.
 */
#include "javax/microedition/lcdui/TouchScreenAreaManager.h"

#include <atomic>

#include "java/lang/String.h"
#include "javax/microedition/lcdui/TouchScreenArea.h"
#include "javax/microedition/lcdui/TouchScreenAreaListener.h"

namespace javax::microedition::lcdui {

namespace {

std::atomic<TouchScreenAreaManager*> m_instance{nullptr};

// A null never matches, not even another null, so a pressed state without a name is dropped at the
// next check.
bool sameName(const JavaPtr<java::lang::String>& a, const JavaPtr<java::lang::String>& b) {
    return a != nullptr && b != nullptr && a->equals(b);
}

// The old length is read before the resize because it is also the index of the new last element.
template <class E>
void appendTo(JavaPtr<JArray<E>>& array, const E& value) {
    const int32_t length = array->length;
    array->resize(length + 1);
    (*array)[length] = value;
}

}  // namespace

TouchScreenAreaManager::TouchScreenAreaManager()
    : areas(new AreaArray(0)), listeners(new ListenerArray(0)), names(new NameArray(0)) {}

TouchScreenAreaManager* TouchScreenAreaManager::getInstance() {
    return m_instance.load(std::memory_order_acquire);
}

TouchScreenAreaManager& TouchScreenAreaManager::instance() {
    TouchScreenAreaManager* current = getInstance();
    if (current == nullptr) {
        auto* made = new TouchScreenAreaManager();
        // If another thread stored its instance first, the exchange fails and loads that pointer
        // into current. The spare object is then deleted and the winner returned, so callers share
        // one registry.
        if (m_instance.compare_exchange_strong(current, made, std::memory_order_acq_rel)) {
            return *made;
        }
        delete made;
    }
    return *current;
}

void TouchScreenAreaManager::resetForTests() {
    delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
}

void TouchScreenAreaManager::unregisterAllAreas(const JavaPtr<TouchScreenAreaListener>& listener) {
    TouchScreenAreaManager& m = instance();
    if (m.count == 0) {
        return;
    }
    JavaPtr<AreaArray> keptAreas(new AreaArray(0));
    JavaPtr<ListenerArray> keptListeners(new ListenerArray(0));
    JavaPtr<NameArray> keptNames(new NameArray(0));
    for (int32_t i = 0; i < m.count; ++i) {
        // Listeners A, B, A with A removed leave only B, and count becomes 1.
        if ((*m.listeners)[i] == listener) {
            continue;
        }
        appendTo(keptAreas, (*m.areas)[i]);
        appendTo(keptListeners, (*m.listeners)[i]);
        appendTo(keptNames, (*m.names)[i]);
    }
    m.areas = keptAreas;
    m.listeners = keptListeners;
    m.names = keptNames;
    m.count = keptAreas->length;
    // This must follow the swap of arrays and count, since the check reads the members and would
    // otherwise still find the removed areas.
    m.m_areaChangeMade();
}

void TouchScreenAreaManager::m_areaChangeMade() {
    if (!pressed) {
        return;
    }
    bool namePresent = false;
    bool listenerPresent = false;
    for (int32_t i = 0; i < count; ++i) {
        namePresent = namePresent || sameName((*names)[i], pressedName);
        listenerPresent = listenerPresent || (*listeners)[i] == pressedListener;
    }
    if (!namePresent) {
        pressedName = nullptr;
        pressed = false;
    }
    if (!listenerPresent) {
        pressedListener = nullptr;
        pressed = false;
    }
}

void TouchScreenAreaManager::registerAreaForTests(const JavaPtr<TouchScreenArea>& area,
                                                  const JavaPtr<TouchScreenAreaListener>& listener,
                                                  const JavaPtr<java::lang::String>& name) {
    appendTo(areas, area);
    appendTo(listeners, listener);
    appendTo(names, name);
    count = areas->length;
}

void TouchScreenAreaManager::setPressedForTests(const JavaPtr<java::lang::String>& name,
                                                const JavaPtr<TouchScreenAreaListener>& listener) {
    pressed = true;
    pressedName = name;
    pressedListener = listener;
}

}  // namespace javax::microedition::lcdui
