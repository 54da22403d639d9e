// TouchScreenAreaManager: the registry of touch-screen areas, each owned by a
// TouchScreenAreaListener and named by a string, and the area being pressed.
// One instance, created on first use and kept for the whole process. The
// screen layout drops all areas of a canvas before laying it out again.
// Registering areas, hit-testing and notifying listeners are not part of this
// runtime; the registry keeps three parallel arrays and the pressed state.
// Called on the thread that changes the screen; no lock is taken.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class TouchScreenArea;
class TouchScreenAreaListener;

class TouchScreenAreaManager {
  public:
    using AreaArray = JArray<JavaPtr<TouchScreenArea>>;
    using ListenerArray = JArray<JavaPtr<TouchScreenAreaListener>>;
    using NameArray = JArray<JavaPtr<java::lang::String>>;

    // Three empty arrays; everything else cleared.
    TouchScreenAreaManager();

    // Removes every area of listener (same object), keeping the others in
    // order. Creates the instance when there is none.
    static void unregisterAllAreas(const JavaPtr<TouchScreenAreaListener>& listener);

    // Drops the pressed state when the pressed area's name or its listener is
    // no longer registered. A null name matches nothing.
    void m_areaChangeMade();

    // The instance, or null before first use.
    static TouchScreenAreaManager* getInstance();
    // The instance, created when there is none.
    static TouchScreenAreaManager& instance();
    // Appends an area for listener under name (tests).
    void registerAreaForTests(const JavaPtr<TouchScreenArea>& area,
                              const JavaPtr<TouchScreenAreaListener>& listener,
                              const JavaPtr<java::lang::String>& name);
    // Marks the area of that name and listener as pressed (tests).
    void setPressedForTests(const JavaPtr<java::lang::String>& name,
                            const JavaPtr<TouchScreenAreaListener>& listener);
    // Forgets the instance (tests only; nothing may use it meanwhile).
    static void resetForTests();

    JavaPtr<AreaArray> areas;
    JavaPtr<ListenerArray> listeners;  // parallel to areas
    JavaPtr<NameArray> names;          // parallel to areas
    int32_t count = 0;                 // registered areas, the arrays' length
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    bool pressed = false;
    JavaPtr<java::lang::String> pressedName;
    JavaPtr<java::lang::Object> pressedExtra;  // kept with the pressed state
    JavaPtr<TouchScreenAreaListener> pressedListener;
};

}  // namespace javax::microedition::lcdui
