// DisplayableCoreCanvas: the internal canvas that shows a high-level screen.
// It lays out the title line, the ticker line, the soft keys (the back command
// on the right, one command or the menu on the left), the command menu, the
// on-screen keyboard and the content viewport between them, orders commands
// and keeps the vertical scroll position. All sizes are screen pixels.
// The parent displayable is a plain pointer (the displayable counts this
// canvas, not the other way round), cleared by notifyParentDestroyed.
// Layout runs on the thread that changed the screen; it waits (yielding) while
// another thread paints (busy), never when that thread is itself the painter.
// Painting and input of these screens are not part of this runtime.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/lcdui/Canvas.h"

namespace javax::microedition::lcdui {

class Command;
class Font;
class TouchScreenAreaListener;

class DisplayableCoreCanvas : public Canvas {
  public:
    using CommandArray = JArray<JavaPtr<Command>>;

    // RGB colours of the screens (the values Display::getColor answers).
    static constexpr int32_t COLOR_BACKGROUND = 0xCCCCCC;
    static constexpr int32_t COLOR_FOREGROUND = 0x000000;
    static constexpr int32_t COLOR_HIGHLIGHTED_BACKGROUND = 0x0000CC;
    static constexpr int32_t COLOR_HIGHLIGHTED_FOREGROUND = 0xFFFFFF;
    static constexpr int32_t COLOR_BORDER = 0x666666;
    static constexpr int32_t COLOR_HIGHLIGHTED_BORDER = 0x0000FF;
    // Width taken off the content by a visible vertical scrollbar.
    static constexpr int32_t SCROLLBAR_WIDTH = 15;
    // Space around a line of text (title, ticker, soft key, menu entry).
    static constexpr int32_t LINE_PADDING = 4;
    static constexpr int32_t MENU_PADDING = 10;

    // Key codes of the game actions; nothing in this system assigns them.
    static inline std::atomic<int32_t> KEY_UP{0};
    static inline std::atomic<int32_t> KEY_DOWN{0};
    static inline std::atomic<int32_t> KEY_LEFT{0};
    static inline std::atomic<int32_t> KEY_RIGHT{0};
    static inline std::atomic<int32_t> KEY_FIRE{0};

    DisplayableCoreCanvas() = default;
    ~DisplayableCoreCanvas() override;

    VX_CLASS(DisplayableCoreCanvas, Canvas, "javax.microedition.lcdui.DisplayableCoreCanvas")

    // A canvas showing parent (not counted), with the default font for every
    // line, a zero viewport and its own touch-area listener.
    DisplayableCoreCanvas* VELMinvokeconstructor(Displayable* parent);

    // Recomputes the whole screen layout.
    virtual void reLayout();
    // Stores the highlighted item's commands and default command (either may
    // be null) and lays the screen out again.
    void setFormItemCommands(const JavaPtr<CommandArray>& commands,
                             const JavaPtr<Command>& defaultCommand);
    void setNeedsRepaint();
    int32_t getVerticalScrollPos();
    bool verticalScrollbarVisible();
    // Clamps pos to [0, content height - viewport height] (the upper bound
    // wins, so content shorter than the viewport stores a negative position).
    void setVerticalScrollPos(int32_t pos);
    // The parent displayable died.
    void notifyParentDestroyed();
    // True when a may stay before b: the item default command first, then
    // item commands, then ascending priority.
    bool m_commandsAreInOrderOfPriority(const JavaPtr<Command>& a, const JavaPtr<Command>& b);

    // Painting in progress on the calling thread (the painter sets it around
    // a paint); layout on other threads waits for it to clear.
    void setBusy(bool busy);

    JavaPtr<JArray<int32_t>> viewport;  // left, top, right, bottom
    bool verticalScrollbarVisibleFlag = false;
    int32_t verticalScrollPos = 0;
    int32_t contentHeight = 0;
    bool needsRepaint = false;
    std::atomic<bool> busy{false};
    JavaPtr<Font> menuFont;
    int32_t menuHeight = 0;
    int32_t menuWidth = 0;
    JavaPtr<CommandArray> menuCommands;
    int32_t tickerLineY = 0;
    int32_t tickerTextWidth = 0;
    JavaPtr<Font> tickerFont;
    JavaPtr<Font> titleFont;
    JavaPtr<Command> backCommand;  // right soft key
    JavaPtr<Command> leftCommand;  // left soft key
    bool menuNeeded = false;
    JavaPtr<Font> softKeyFont;
    JavaPtr<CommandArray> itemCommands;
    JavaPtr<Command> itemDefaultCommand;
    // When set, stands in for the displayable's and the item's commands.
    JavaPtr<CommandArray> replacementCommands;
    JavaPtr<TouchScreenAreaListener> touchAreaListener;
    bool laidOut = false;
    bool scrollChanged = false;
    Displayable* parentDisplayable = nullptr;  // no count

  private:
    void waitForPaintOnOtherThread();
    std::vector<JavaPtr<Command>> mergedCommands();
    void sortByPriority(std::vector<JavaPtr<Command>>& commands);
    void takeBackCommand(std::vector<JavaPtr<Command>>& commands);
    void layOutMenu(const std::vector<JavaPtr<Command>>& commands, int32_t screenWidth);

    std::atomic<std::thread::id> busyThread{};
};

}  // namespace javax::microedition::lcdui
