// Command: a MIDP command (label, type, priority) added to displayables. The
// display layer compares commands by identity only; the soft-key layout of
// forms reads the getters.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Command : public java::lang::Object {
  public:
    static constexpr int32_t SCREEN = 1;
    static constexpr int32_t BACK = 2;
    static constexpr int32_t CANCEL = 3;
    static constexpr int32_t OK = 4;
    static constexpr int32_t HELP = 5;
    static constexpr int32_t STOP = 6;
    static constexpr int32_t EXIT = 7;
    static constexpr int32_t ITEM = 8;

    Command() noexcept = default;
    ~Command() override;

    VX_CLASS(Command, Object, "javax.microedition.lcdui.Command")

    virtual int32_t getCommandType();
    virtual JavaPtr<java::lang::String> getLabel();
    // The long label, or the label when none was given.
    virtual JavaPtr<java::lang::String> getLongLabel();
    virtual int32_t getPriority();

    Command* VELMinvokeconstructor(const JavaPtr<java::lang::String>& label, int32_t type,
                                   int32_t priority);
    Command* VELMinvokeconstructor(const JavaPtr<java::lang::String>& shortLabel,
                                   const JavaPtr<java::lang::String>& longLabel, int32_t type,
                                   int32_t priority);

    JavaPtr<java::lang::String> label;
    JavaPtr<java::lang::String> longLabel;
    int32_t commandType = 0;
    int32_t priority = 0;
};

}  // namespace javax::microedition::lcdui
