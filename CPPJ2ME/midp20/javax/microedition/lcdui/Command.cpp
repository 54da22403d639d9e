/*
 * Stores a command's labels, type and priority as given, without checking them, and hands them out
 * through the getters.
 */
#include "javax/microedition/lcdui/Command.h"

#include "java/lang/String.h"

namespace javax::microedition::lcdui {

Command::~Command() = default;

int32_t Command::getCommandType() {
    return commandType;
}

JavaPtr<java::lang::String> Command::getLabel() {
    return label;
}

JavaPtr<java::lang::String> Command::getLongLabel() {
    // The fallback happens at reading: longLabel itself stays null, so code that reads the field
    // directly must expect that.
    return longLabel != nullptr ? longLabel : label;
}

int32_t Command::getPriority() {
    return priority;
}

Command* Command::VELMinvokeconstructor(const JavaPtr<java::lang::String>& l, int32_t type,
                                        int32_t p) {
    // The null long text makes getLongLabel answer with the short label.
    return VELMinvokeconstructor(l, nullptr, type, p);
}

Command* Command::VELMinvokeconstructor(const JavaPtr<java::lang::String>& shortLabel,
                                        const JavaPtr<java::lang::String>& longText, int32_t type,
                                        int32_t p) {
    Object::VELMinvokeconstructor();
    label = shortLabel;
    longLabel = longText;
    commandType = type;
    priority = p;
    return this;
}

}  // namespace javax::microedition::lcdui
