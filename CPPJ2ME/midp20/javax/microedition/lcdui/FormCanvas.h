// FormCanvas: the internal canvas of a Form. Besides the screen layout of
// DisplayableCoreCanvas it keeps the item that accepts internal traversal and
// scrolls the highlighted item into view. Positions are pixels in the form's
// content (scroll position 0 = content top).
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"

namespace javax::microedition::lcdui {

class Form;
class Item;

class FormCanvas : public DisplayableCoreCanvas {
  public:
    FormCanvas() = default;
    ~FormCanvas() override;

    VX_CLASS(FormCanvas, DisplayableCoreCanvas, "javax.microedition.lcdui.FormCanvas")

    // The parent displayable as a Form, or null.
    JavaPtr<Form> getForm();
    // An item was highlighted automatically: offers it the traversal and
    // scrolls it into view.
    void itemAutoHighlighted(const JavaPtr<Item>& item);
    // Scrolls so that the highlighted item's visible part (visRect, relative
    // to its content; may be adjusted) lies inside the viewport. Only while
    // the vertical scrollbar is visible.
    void ensureHighlightedItemVisible(const JavaPtr<JArray<int32_t>>& visRect);
    // A new (0, 0, layout width, layout height) of the form's highlighted
    // item (zeros when there is none).
    JavaPtr<JArray<int32_t>> m_defaultVisRect_inout(const JavaPtr<Item>& item);

    JavaPtr<Item> traversingItem;
    int32_t highlightCentre = 0;
};

}  // namespace javax::microedition::lcdui
