#include "javax/microedition/lcdui/Alert.h"

#include <chrono>

namespace javax::microedition::lcdui {

Alert::~Alert() = default;

void Alert::showNotify() {
    shownAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
}

}  // namespace javax::microedition::lcdui
