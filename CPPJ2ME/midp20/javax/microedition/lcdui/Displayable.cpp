/*
 * Keeps the state that a screen and its internal canvas share, and has the canvas lay itself out
 * again when the title, ticker or commands change. Each change is stored first and reLayout called
 * after it, because the internal canvas reads the values back from this object. The static command
 * helpers work on whatever array they are given, so the internal canvas can use the same search
 * for item commands.
 */
#include "javax/microedition/lcdui/Displayable.h"

#include <algorithm>
#include <utility>

#include "StaticHolder.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Command.h"
#include "javax/microedition/lcdui/CommandListener.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Ticker.h"

namespace javax::microedition::lcdui {

namespace {

struct LockStatics {
    std::mutex lock;
};
StaticHolder<LockStatics> lockStatics;

// Going through Smart gives pointers of different static types, such as a listener interface and a
// displayable, one address to compare. Two nulls count as the same object.
bool sameObject(const java::lang::Smart* a, const java::lang::Smart* b) {
    return a == b;
}

}  // namespace

std::mutex& Displayable::stateLock() {
    return lockStatics.create().lock;
}

// The array must exist from the start: the static addCommand answers false for a null array, so
// nothing could be added.
Displayable::Displayable() : myCommands(new CommandArray(0)) {}

Displayable::~Displayable() {
    // The internal canvas of a screen points back here without a count.
    JavaPtr<DisplayableCoreCanvas> core = myCorrespondingCanvas;
    // Someone else may still hold the canvas; without this call its next reLayout would read the
    // title and commands of a dead parent.
    if (core != nullptr) {
        core->notifyParentDestroyed();
    }
}

void Displayable::addCommand(const JavaPtr<Command>& c) {
    if (addCommand(myCommands, c)) {
        reLayout();
    }
}

void Displayable::removeCommand(const JavaPtr<Command>& c) {
    if (removeCommand(myCommands, c)) {
        reLayout();
    }
}

int32_t Displayable::getWidth() {
    return Display::screenWidth.load(std::memory_order_relaxed);
}

int32_t Displayable::getHeight() {
    return Display::screenHeight.load(std::memory_order_relaxed);
}

JavaPtr<Ticker> Displayable::getTicker() {
    return myTicker;
}

JavaPtr<java::lang::String> Displayable::getTitle() {
    return myTitle;
}

void Displayable::setTicker(const JavaPtr<Ticker>& ticker) {
    myTicker = ticker;
    reLayout();
}

void Displayable::setTitle(const JavaPtr<java::lang::String>& title) {
    myTitle = title;
    reLayout();
}

void Displayable::sizeChanged(int32_t, int32_t) {}

bool Displayable::isShown() {
    if (isInterrupted.load(std::memory_order_acquire)) {
        return false;
    }
    JavaPtr<Canvas> mine = getCorrespondingCanvas();
    JavaPtr<Canvas> current = Display::getMyDisplayableCanvas();
    return sameObject(mine.getSmart(), current.getSmart());
}

void Displayable::setCommandListener(const JavaPtr<CommandListener>& l) {
    // A counted pointer to itself would keep the count from reaching zero, so the object could not
    // be freed.
    commandListenerIsSelf = sameObject(l.getSmart(), this);
    myCommandListener = commandListenerIsSelf ? nullptr : l;
}

JavaPtr<CommandListener> Displayable::getCommandListener() {
    if (commandListenerIsSelf) {
        // Displayable has no CommandListener base of its own, so the pointer leaves as an Object
        // and is converted to the interface a subclass adds.
        return JavaPtr<java::lang::Object>(this);
    }
    return myCommandListener;
}

void Displayable::setCorrespondingCanvas(Canvas* c) {
    correspondingCanvasIsSelf = c != nullptr && sameObject(c, this);
    myCorrespondingCanvas = correspondingCanvasIsSelf ? nullptr : JavaPtr<Canvas>(c);
}

JavaPtr<Canvas> Displayable::getCorrespondingCanvas() {
    if (correspondingCanvasIsSelf) {
        return JavaPtr<java::lang::Object>(this);
    }
    return myCorrespondingCanvas;
}

void Displayable::reLayout() {
    // Only the internal canvas of a screen lays anything out; plain canvases
    // have nothing to do.
    JavaPtr<DisplayableCoreCanvas> core = myCorrespondingCanvas;
    if (core != nullptr) {
        core->reLayout();
    }
}

JavaPtr<Graphics> Displayable::getGraphicsRef() {
    // The result is copied before the guard is released, so its count is taken before another
    // thread can replace the field.
    std::lock_guard<std::mutex> guard(stateLock());
    return myGraphics;
}

void Displayable::setGraphicsRef(const JavaPtr<Graphics>& g) {
    // Declared outside the locked block so that the old graphics is released after the unlock. Its
    // destruction may run other code, and the mutex is not recursive.
    JavaPtr<Graphics> old;
    {
        std::lock_guard<std::mutex> guard(stateLock());
        old = std::move(myGraphics);
        myGraphics = g;
    }
}

int32_t Displayable::findCommandIndex(const JavaPtr<CommandArray>& commands,
                                      const JavaPtr<Command>& c, int32_t* freeSlot) {
    // Set before the early return, so a null or empty array also reports no free slot.
    if (freeSlot != nullptr) {
        *freeSlot = -1;
    }
    int32_t found = -1;
    if (commands == nullptr || commands->length <= 0) {
        return -1;
    }
    // The scan runs to the end even after a match. For {A, null, B, null}, looking for B gives
    // index 2 and free slot 3.
    for (int32_t i = 0; i < commands->length; ++i) {
        const JavaPtr<Command>& slot = (*commands)[i];
        if (slot == nullptr) {
            if (freeSlot != nullptr) {
                *freeSlot = i;
            }
        } else if (slot == c) {
            found = i;
        }
    }
    return found;
}

bool Displayable::addCommand(const JavaPtr<CommandArray>& commands, const JavaPtr<Command>& c) {
    if (c == nullptr) {
        throw java::lang::NullPointerException();
    }
    if (commands == nullptr) {
        return false;
    }
    int32_t freeSlot = -1;
    if (findCommandIndex(commands, c, &freeSlot) >= 0) {
        return false;
    }
    // Adding C to {A, null, B} gives {A, C, B}; adding D after that finds no hole and grows the
    // array to 4.
    if (freeSlot >= 0) {
        (*commands)[freeSlot] = c;
        return true;
    }
    const int32_t length = std::max(commands->length, 0);
    commands->resize(length + 1);
    (*commands)[length] = c;
    return true;
}

// The other commands keep their indexes, and readers of the array must expect null slots.
bool Displayable::removeCommand(const JavaPtr<CommandArray>& commands, const JavaPtr<Command>& c) {
    const int32_t index = c == nullptr ? -1 : findCommandIndex(commands, c, nullptr);
    if (index < 0) {
        return false;
    }
    (*commands)[index] = nullptr;
    return true;
}

}  // namespace javax::microedition::lcdui
