// Form: a screen of Items, drawn by its FormCanvas (its corresponding canvas).
// The form counts its items and its canvas; items and the canvas point back
// without a count. Forms handed out on behalf of their items are pinned in
// m_pinnedForms; tidyUp (run by the display whenever it switches the current
// displayable) releases those that neither the application nor an item holder
// refers to any more. Called on the thread that changes the screen; no lock is
// taken.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/lcdui/Screen.h"

namespace javax::microedition::lcdui {

class FormCanvas;
class Item;

class Form : public Screen {
  public:
    using ItemArray = JArray<JavaPtr<Item>>;
    using FormArray = JArray<JavaPtr<Form>>;

    Form() = default;
    // Clears the back pointer of every item still pointing here.
    ~Form() override;

    VX_CLASS(Form, Screen, "javax.microedition.lcdui.Form")

    // An empty form shown by canvas, which becomes its corresponding canvas;
    // canvas is a FormCanvas (or subclass) not yet constructed, whose
    // constructor body runs here; null makes a new FormCanvas.
    Form* VELMinvokeconstructor(const JavaPtr<FormCanvas>& canvas = nullptr);

    // The index of item (same object) in the items, or -1.
    int32_t m_indexForItem(const JavaPtr<Item>& item);
    // Highlights items[index]; flag 0 marks an automatic highlight. Nothing
    // while the highlight is locked or when index is outside the items.
    void m_highlightItem(int32_t index, int32_t flag);
    // Un-highlights the item at index when it is the highlighted one: true
    // then; false, changing nothing, otherwise.
    bool m_unhighlightItem(int32_t index);

    // Releases the pinned forms that nobody else references.
    static void tidyUp();
    // Keeps form alive on behalf of its items until a tidyUp finds it unused.
    static void pin(const JavaPtr<Form>& form);
    // The pinned forms, or null when there is none.
    static JavaPtr<FormArray> getPinnedForms();

    // Appends item, which must belong to no form, and points it here.
    void appendItem(const JavaPtr<Item>& item);
    // The corresponding canvas as a FormCanvas, or null.
    JavaPtr<FormCanvas> getFormCanvas();

    JavaPtr<ItemArray> items;
    JavaPtr<Item> highlightedItem;
    bool highlightLocked = false;
};

}  // namespace javax::microedition::lcdui
