/*
 * Finds the Form behind this canvas, offers an automatically highlighted item the traversal, and
 * scrolls to it. The rectangle made by m_defaultVisRect_inout is handed to the item's traverse and
 * then to ensureHighlightedItemVisible, so both work on the same four numbers.
 */
#include "javax/microedition/lcdui/FormCanvas.h"

#include "javax/microedition/lcdui/Form.h"
#include "javax/microedition/lcdui/Item.h"

namespace javax::microedition::lcdui {

FormCanvas::~FormCanvas() = default;

JavaPtr<Form> FormCanvas::getForm() {
    if (parentDisplayable == nullptr) {
        return nullptr;
    }
    return JavaPtr<Form>(
        static_cast<Form*>(parentDisplayable->castAsTypeID(Form::getClassTypeID())));
}

JavaPtr<JArray<int32_t>> FormCanvas::m_defaultVisRect_inout(const JavaPtr<Item>&) {
    JavaPtr<JArray<int32_t>> visRect(new JArray<int32_t>(4));
    JavaPtr<Form> form = getForm();
    if (form != nullptr && form->highlightedItem != nullptr) {
        (*visRect)[2] = form->highlightedItem->layoutWidth;
        (*visRect)[3] = form->highlightedItem->layoutHeight;
    }
    return visRect;
}

void FormCanvas::itemAutoHighlighted(const JavaPtr<Item>& item) {
    highlightCentre = item->x + item->width / 2;
    JavaPtr<Form> form = getForm();
    if (form == nullptr) {
        return;
    }
    JavaPtr<JArray<int32_t>> visRect = m_defaultVisRect_inout(item);
    const bool traverses = item->traverse(0, form->getWidth(), form->getHeight(), visRect);
    // Set before scrolling, because ensureHighlightedItemVisible uses the rectangle only while an
    // item is traversing.
    traversingItem = traverses ? item : nullptr;
    ensureHighlightedItemVisible(visRect);
}

void FormCanvas::ensureHighlightedItemVisible(const JavaPtr<JArray<int32_t>>& visRect) {
    JavaPtr<Form> form = getForm();
    if (form == nullptr || !verticalScrollbarVisibleFlag || form->highlightedItem == nullptr) {
        return;
    }
    Item& hl = *form->highlightedItem;
    // The content area between the title and the soft keys or keyboard, not
    // the whole screen.
    const int32_t viewHeight = (*viewport)[3] - (*viewport)[1];
    int32_t top = hl.y;
    // Without traversal the extent stays 0 and only the item's top edge is brought into view.
    int32_t extent = 0;
    if (traversingItem != nullptr && visRect != nullptr) {
        JArray<int32_t>& rect = *visRect;
        extent = rect[3];
        if (hl.layoutHeight < rect[1]) {
            rect[1] = hl.layoutHeight;
            extent = 0;
        }
        if (rect[1] < 0) {
            rect[1] = 0;
            extent = 0;
        }
        // Cuts the part to the item's height: with a layout height of 60, a top of 50 and an
        // extent of 30, the extent becomes 10.
        if (rect[1] + extent > hl.layoutHeight) {
            extent = hl.layoutHeight - rect[1];
        }
        if (extent > viewHeight) {
            extent = viewHeight;
        }
        top = hl.y + hl.contentOffset + rect[1];
    }
    const int32_t bottom = top + extent;
    if (bottom > verticalScrollPos + viewHeight) {
        setVerticalScrollPos(bottom);
    }
    // Tested after the bottom edge, so where both tests hold the top edge sets the final position.
    if (top < verticalScrollPos) {
        setVerticalScrollPos(top);
    }
}

}  // namespace javax::microedition::lcdui
