/*
 * Gives form items their default behaviour: they decline traversal, and their command changes go
 * to Displayable's shared array code, applied to the item's own array.
 */
#include "javax/microedition/lcdui/Item.h"

#include "javax/microedition/lcdui/Command.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Form.h"

namespace javax::microedition::lcdui {

Item::~Item() = default;

bool Item::traverse(int32_t, int32_t, int32_t, const JavaPtr<JArray<int32_t>>&) {
    return false;
}

void Item::traverseOut() {}

Item* Item::VELMinvokeconstructor(int32_t contentWidth, int32_t contentHeight) {
    Object::VELMinvokeconstructor();
    layoutWidth = contentWidth;
    layoutHeight = contentHeight;
    width = contentWidth;
    // Length 0 rather than null, so the first addCommand already passes an array on.
    itemCommands = JavaPtr<CommandArray>(new CommandArray(0));
    return this;
}

JavaPtr<Form> Item::getContainingForm() {
    // Wraps the plain pointer in a counted one, so the caller holds a reference to the form.
    return JavaPtr<Form>(containingForm);
}

void Item::addCommand(const JavaPtr<Command>& c) {
    Displayable::addCommand(itemCommands, c);
}

void Item::removeCommand(const JavaPtr<Command>& c) {
    Displayable::removeCommand(itemCommands, c);
}

}  // namespace javax::microedition::lcdui
