// Alert: a screen shown before another displayable. The display keeps the
// displayable to return to; the alert records when it was last shown.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/lcdui/Displayable.h"

namespace javax::microedition::lcdui {

class Alert : public Displayable {
  public:
    Alert() = default;
    ~Alert() override;

    VX_CLASS(Alert, Displayable, "javax.microedition.lcdui.Alert")

    // Records the time of showing in shownAt.
    virtual void showNotify();

    JavaPtr<Displayable> nextDisplayable;
    int64_t shownAt = 0;  // milliseconds since 1970
};

}  // namespace javax::microedition::lcdui
