// Item: one element of a Form. Holds its layout size and position (pixels,
// set by the form's layout), its commands and default command, and a plain
// pointer to its form: the form's items array counts the item, the item does
// not count the form, so the two do not keep each other alive. The form
// clears that pointer when it dies, so an item that outlives its form has
// none. Constructing, painting and input of items are not part of this
// runtime; traverse and traverseOut are the hooks the form's highlighting
// calls.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::lcdui {

class Command;
class Form;

class Item : public java::lang::Object {
  public:
    using CommandArray = JArray<JavaPtr<Command>>;

    Item() noexcept = default;
    ~Item() override;

    VX_CLASS(Item, Object, "javax.microedition.lcdui.Item")

    // Internal traversal in direction (0 when the item is highlighted
    // automatically) inside a viewport of the given size; visRect (x, y,
    // width, height relative to the item's content) may be narrowed to the
    // part to keep visible. True when the item takes the traversal; an item
    // without internal traversal answers false.
    virtual bool traverse(int32_t direction, int32_t viewportWidth, int32_t viewportHeight,
                          const JavaPtr<JArray<int32_t>>& visRect);
    // The highlight leaves the item.
    virtual void traverseOut();

    // An item whose content measures layoutWidth x layoutHeight pixels, with
    // an empty command array.
    Item* VELMinvokeconstructor(int32_t layoutWidth, int32_t layoutHeight);

    // The form holding this item, or null when it has none (or it died).
    JavaPtr<Form> getContainingForm();
    // Adds c to the item's commands (the displayable's array rules).
    void addCommand(const JavaPtr<Command>& c);
    // Removes c, leaving its slot empty.
    void removeCommand(const JavaPtr<Command>& c);

    int32_t layoutWidth = 0;
    int32_t layoutHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t contentOffset = 0;  // added to y where the content starts
    JavaPtr<CommandArray> itemCommands;
    JavaPtr<Command> defaultCommand;
    Form* containingForm = nullptr;  // no count; cleared by the form's destructor
};

}  // namespace javax::microedition::lcdui
