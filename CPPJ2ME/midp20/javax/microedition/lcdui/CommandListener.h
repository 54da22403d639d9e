// CommandListener: receives the commands of a displayable (virtual base Smart).
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::lcdui {

class Command;
class Displayable;

class CommandListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.lcdui.CommandListener")
    virtual void commandAction(const JavaPtr<Command>& c, const JavaPtr<Displayable>& d) = 0;
    ~CommandListener() override = default;
};

}  // namespace javax::microedition::lcdui
