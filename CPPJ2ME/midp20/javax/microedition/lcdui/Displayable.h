// Displayable: the base of every screen and canvas: size, title, ticker,
// commands, command listener and the canvas that shows it. A displayable never
// holds a counted reference to itself: where it is its own canvas or its own
// listener the field stays null and a flag says "self".
// myGraphics is handed over by the service thread and read by the UI and game
// threads: it is read and written only under stateLock(), which also guards the
// display's statics. Nothing is called out while the lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::lcdui {

class Canvas;
class Command;
class CommandListener;
class Graphics;
class Ticker;

class Displayable : public java::lang::Object {
  public:
    using CommandArray = JArray<JavaPtr<Command>>;

    // Every field null or false, but an empty command array.
    Displayable();
    ~Displayable() override;

    VX_CLASS(Displayable, Object, "javax.microedition.lcdui.Displayable")

    virtual void addCommand(const JavaPtr<Command>& c);
    virtual int32_t getHeight();
    virtual int32_t getWidth();
    virtual JavaPtr<Ticker> getTicker();
    virtual JavaPtr<java::lang::String> getTitle();
    // False while the application is interrupted; otherwise whether this
    // displayable's canvas is the current canvas (both null counts as equal).
    virtual bool isShown();
    virtual void removeCommand(const JavaPtr<Command>& c);
    virtual void setCommandListener(const JavaPtr<CommandListener>& l);
    virtual void setTicker(const JavaPtr<Ticker>& ticker);
    virtual void setTitle(const JavaPtr<java::lang::String>& title);
    virtual void sizeChanged(int32_t w, int32_t h);

    // The index of c in commands (the last match), or -1; *freeSlot (when
    // given) receives the last empty slot, or -1.
    static int32_t findCommandIndex(const JavaPtr<CommandArray>& commands,
                                    const JavaPtr<Command>& c, int32_t* freeSlot);
    // Adds c to commands, reusing the last empty slot or growing the array in
    // place by one; false when c is already there. NullPointerException for null.
    static bool addCommand(const JavaPtr<CommandArray>& commands, const JavaPtr<Command>& c);
    // Empties c's slot (the array keeps its length); false when c is absent.
    static bool removeCommand(const JavaPtr<CommandArray>& commands, const JavaPtr<Command>& c);

    void setCorrespondingCanvas(Canvas* c);
    // The canvas that shows this displayable (itself when it is its own).
    JavaPtr<Canvas> getCorrespondingCanvas();
    // The listener, this displayable itself when it listens to itself.
    JavaPtr<CommandListener> getCommandListener();
    // Lays the screen out again after a change (form screens only).
    void reLayout();

    // myGraphics under the lock.
    JavaPtr<Graphics> getGraphicsRef();
    void setGraphicsRef(const JavaPtr<Graphics>& g);

    // Guards myGraphics of every displayable and the display's statics.
    static std::mutex& stateLock();

    // Set while the application is inactive or ending (by the shell).
    static inline std::atomic<bool> isInterrupted{false};

    JavaPtr<Graphics> myGraphics;  // under stateLock()
    JavaPtr<java::lang::String> myTitle;
    JavaPtr<Ticker> myTicker;
    JavaPtr<CommandArray> myCommands;
    JavaPtr<CommandListener> myCommandListener;
    bool commandListenerIsSelf = false;
    JavaPtr<Canvas> myCorrespondingCanvas;
    bool correspondingCanvasIsSelf = false;
};

}  // namespace javax::microedition::lcdui
