/*
 * Keeps a form's item list and highlight, and the process-wide list of pinned forms. Highlighting
 * an item first un-highlights the previous one, then hands the new item's commands to the
 * FormCanvas, which may start traversal and scroll. tidyUp decides by reference counts which
 * pinned forms are still in use, so each extra counted reference taken on a form or an item inside
 * this code must be matched in the expected counts.
 */
#include "javax/microedition/lcdui/Form.h"

#include <utility>

#include "StaticHolder.h"
#include "javax/microedition/lcdui/FormCanvas.h"
#include "javax/microedition/lcdui/Item.h"

namespace javax::microedition::lcdui {

namespace {

struct FormStatics {
    JavaPtr<Form::FormArray> m_pinnedForms;
};
StaticHolder<FormStatics> formStatics;

// Counted references a pinned form has when only the pinned list and the
// visit hold it.
constexpr int32_t PINNED_AND_VISIT = 2;

// Reports whether an item of the form has more counted references than the array, this loop, the
// highlight and the canvas's traversal explain. An item that is both highlighted and traversed is
// expected to have 4, so a count of 5 means an outside holder.
bool referencedFromOutside(Form& form, FormCanvas* canvas) {
    if (form.items == nullptr) {
        return false;
    }
    Form::ItemArray& items = *form.items;
    for (int32_t i = 0; i < items.length; ++i) {
        // The visit's one counted reference; the items array holds the other.
        JavaPtr<Item> item = items[i];
        if (item == nullptr) {
            continue;
        }
        int32_t expected = PINNED_AND_VISIT;
        if (item == form.highlightedItem) {
            ++expected;
        }
        if (canvas != nullptr && item == canvas->traversingItem) {
            ++expected;
        }
        if (item.getSmart()->getRefCount() > expected) {
            return true;
        }
    }
    return false;
}

}  // namespace

Form::~Form() {
    if (items != nullptr) {
        for (int32_t i = 0; i < items->length; ++i) {
            Item* item = (*items)[i].get();
            // An item may point to another form by now; only a pointer to this form is cleared.
            if (item != nullptr && item->containingForm == this) {
                item->containingForm = nullptr;
            }
        }
    }
}

Form* Form::VELMinvokeconstructor(const JavaPtr<FormCanvas>& canvas) {
    Object::VELMinvokeconstructor();
    items = JavaPtr<ItemArray>(new ItemArray(0));
    JavaPtr<FormCanvas> shownBy =
        canvas != nullptr ? canvas : JavaPtr<FormCanvas>(new FormCanvas());
    // The local reference keeps a newly made canvas alive until the form has taken it as its
    // corresponding canvas.
    shownBy->VELMinvokeconstructor(this);
    setCorrespondingCanvas(shownBy.get());
    return this;
}

JavaPtr<FormCanvas> Form::getFormCanvas() {
    return JavaPtr<FormCanvas>(myCorrespondingCanvas);
}

void Form::appendItem(const JavaPtr<Item>& item) {
    const int32_t length = items->length;
    items->resize(length + 1);
    (*items)[length] = item;
    item->containingForm = this;
}

int32_t Form::m_indexForItem(const JavaPtr<Item>& item) {
    if (items == nullptr || item == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < items->length; ++i) {
        if ((*items)[i] == item) {
            return i;
        }
    }
    return -1;
}

void Form::m_highlightItem(int32_t index, int32_t flag) {
    if (highlightLocked || items == nullptr || index < 0 || index >= items->length) {
        return;
    }
    JavaPtr<Item> item = (*items)[index];
    if (item == nullptr) {
        return;
    }
    if (highlightedItem != nullptr) {
        // Must come before the new commands are set, because un-highlighting sets the canvas's
        // item commands to null. If the highlighted item is no longer in the array, both lookups
        // give -1 and it is still un-highlighted.
        m_unhighlightItem(m_indexForItem(highlightedItem));
    }
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (canvas != nullptr) {
        canvas->setFormItemCommands(item->itemCommands, item->defaultCommand);
    }
    // Set before itemAutoHighlighted, which reads the form's highlighted item for the default
    // rectangle and for scrolling.
    highlightedItem = item;
    if (canvas != nullptr) {
        if (flag == 0) {
            canvas->itemAutoHighlighted(item);
        }
        canvas->setNeedsRepaint();
    }
}

bool Form::m_unhighlightItem(int32_t index) {
    if (highlightedItem == nullptr || m_indexForItem(highlightedItem) != index) {
        return false;
    }
    JavaPtr<FormCanvas> canvas = getFormCanvas();
    if (canvas != nullptr) {
        canvas->setFormItemCommands(nullptr, nullptr);
    }
    // The reference leaves highlightedItem before traverseOut runs, and the local one keeps the
    // item alive during that call.
    JavaPtr<Item> leaving = std::move(highlightedItem);
    leaving->traverseOut();
    return true;
}

void Form::pin(const JavaPtr<Form>& form) {
    FormStatics& s = formStatics.create();
    if (s.m_pinnedForms == nullptr) {
        s.m_pinnedForms = JavaPtr<FormArray>(new FormArray(0));
    }
    const int32_t length = s.m_pinnedForms->length;
    s.m_pinnedForms->resize(length + 1);
    (*s.m_pinnedForms)[length] = form;
}

JavaPtr<Form::FormArray> Form::getPinnedForms() {
    return formStatics.create().m_pinnedForms;
}

void Form::tidyUp() {
    FormStatics& s = formStatics.create();
    if (s.m_pinnedForms == nullptr) {
        return;
    }
    // Holding the old list keeps the dropped forms alive until return, after the new list has been
    // stored.
    JavaPtr<FormArray> pinned = s.m_pinnedForms;
    JavaPtr<FormArray> kept(new FormArray(0));
    for (int32_t i = 0; i < pinned->length; ++i) {
        // The visit's one counted reference; the pinned list holds the other.
        JavaPtr<Form> form = (*pinned)[i];
        if (form == nullptr) {
            continue;
        }
        // The local copy of the list adds no count to the forms themselves.
        bool keep = form.getSmart()->getRefCount() > PINNED_AND_VISIT;
        if (!keep) {
            JavaPtr<FormCanvas> canvas = form->getFormCanvas();
            keep = referencedFromOutside(*form, canvas.get());
        }
        if (keep) {
            const int32_t length = kept->length;
            kept->resize(length + 1);
            (*kept)[length] = form;
        }
    }
    // An empty result becomes null, which getPinnedForms reports as no pinned forms.
    s.m_pinnedForms = kept->length > 0 ? kept : nullptr;
}

}  // namespace javax::microedition::lcdui
