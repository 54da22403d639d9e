/*
 * Computes where the parts of a high-level screen go and which commands sit on the soft keys or in
 * the menu. A layout gathers the commands of the parent and the highlighted item, sorts them,
 * takes one out for the back key and gives the rest to the left key or the menu. It then cuts the
 * title off the top and the other lines off the bottom, and what is left becomes the viewport.
 * VELMinvokeconstructor must run before any layout, since it creates the viewport and the fonts
 * that the layout uses without a null check.
 */
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"

#include <algorithm>
#include <utility>

#include "java/lang/String.h"
#include "javax/microedition/lcdui/Command.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Font.h"
#include "javax/microedition/lcdui/OnScreenKeyboard.h"
#include "javax/microedition/lcdui/Screen.h"
#include "javax/microedition/lcdui/Ticker.h"
#include "javax/microedition/lcdui/TouchScreenAreaListener.h"
#include "javax/microedition/lcdui/TouchScreenAreaManager.h"

namespace javax::microedition::lcdui {

namespace {

// The identity a canvas registers its touch areas under.
class CoreCanvasAreaListener : public java::lang::Object, public virtual TouchScreenAreaListener {
  public:
    // The listener interface is a virtual base and may lie at another address than the object, so
    // the cast has to happen before the pointer becomes void*.
    void* castAsTypeID(int32_t id) override {
        if (id == TouchScreenAreaListener::getClassTypeID()) {
            return static_cast<TouchScreenAreaListener*>(this);
        }
        return Object::castAsTypeID(id);
    }
};

// A null array gives false, so with no highlighted item no command counts as an item's.
bool contains(const JavaPtr<DisplayableCoreCanvas::CommandArray>& commands,
              const JavaPtr<Command>& c) {
    return Displayable::findCommandIndex(commands, c, nullptr) >= 0;
}

// c must not be null; mergedCommands has already dropped the empty slots.
bool isBackType(const JavaPtr<Command>& c) {
    const int32_t type = c->getCommandType();
    return type == Command::BACK || type == Command::CANCEL;
}

// The label a menu entry shows: the long one unless the screen is too narrow.
JavaPtr<java::lang::String> menuLabel(const JavaPtr<Command>& c, Font& font, int32_t screenWidth) {
    JavaPtr<java::lang::String> label = c->getLongLabel();
    if (label == nullptr) {
        label = c->getLabel();
    }
    // On a 320 pixel screen a long label of 316 pixels still fits with its padding of 4, while one
    // of 317 gives way to the short label.
    if (screenWidth < font.stringWidth(label) + DisplayableCoreCanvas::LINE_PADDING) {
        label = c->getLabel();
    }
    return label;
}

}  // namespace

DisplayableCoreCanvas::~DisplayableCoreCanvas() = default;

DisplayableCoreCanvas* DisplayableCoreCanvas::VELMinvokeconstructor(Displayable* parent) {
    Canvas::VELMinvokeconstructor();
    parentDisplayable = parent;
    viewport = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(4));
    menuCommands = JavaPtr<CommandArray>(new CommandArray(0));
    menuFont = Font::getDefaultFont();
    tickerFont = Font::getDefaultFont();
    titleFont = Font::getDefaultFont();
    softKeyFont = Font::getDefaultFont();
    touchAreaListener = JavaPtr<java::lang::Object>(new CoreCanvasAreaListener());
    return this;
}

void DisplayableCoreCanvas::setBusy(bool isBusy) {
    if (isBusy) {
        // The id is written before the release store of busy, so a thread that sees busy set also
        // sees whose paint it is. It need not be cleared afterwards, as it is read only while busy
        // is set.
        busyThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    busy.store(isBusy, std::memory_order_release);
}

void DisplayableCoreCanvas::waitForPaintOnOtherThread() {
    // A layout change made inside a paint must not wait for that paint.
    while (busy.load(std::memory_order_acquire) &&
           busyThread.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        std::this_thread::yield();
    }
}

void DisplayableCoreCanvas::reLayout() {
    waitForPaintOnOtherThread();
    laidOut = true;
    TouchScreenAreaManager::unregisterAllAreas(touchAreaListener);
    needsRepaint = true;

    const int32_t screenWidth = Display::screenWidth.load(std::memory_order_relaxed);
    const int32_t screenHeight = Display::screenHeight.load(std::memory_order_relaxed);
    // With the scrollbar showing, a 320 pixel screen leaves 305 for the content.
    const int32_t contentWidth =
        verticalScrollbarVisibleFlag ? screenWidth - SCROLLBAR_WIDTH : screenWidth;

    JavaPtr<java::lang::String> title;
    JavaPtr<Ticker> ticker;
    // A parent that is not a Screen, or is gone, gets no title or ticker line, and no height is
    // set aside for them.
    if (parentDisplayable != nullptr &&
        parentDisplayable->castAsTypeID(Screen::getClassTypeID()) != nullptr) {
        title = parentDisplayable->getTitle();
        ticker = parentDisplayable->getTicker();
    }

    // These are assigned below only when a command is found for them, so without the reset a
    // removed command would stay on its key.
    backCommand = nullptr;
    leftCommand = nullptr;
    menuNeeded = false;
    menuCommands = JavaPtr<CommandArray>(new CommandArray(0));
    std::vector<JavaPtr<Command>> commands = mergedCommands();
    // Sorting comes before the back command is taken, so that of several back or cancel commands
    // the one ranked first gets the key.
    sortByPriority(commands);
    takeBackCommand(commands);
    // One command left over goes straight on the left key, two or more need the menu. Back and OK
    // give two keys; Back, OK and Help give a back key and a menu of two.
    if (commands.size() < 2) {
        if (!commands.empty()) {
            leftCommand = commands.front();
        }
    } else {
        layOutMenu(commands, screenWidth);
    }

    const int32_t titleHeight = title != nullptr ? titleFont->getHeight() + LINE_PADDING : 0;
    // The bottom edge moves up past each line in turn: soft keys, ticker, keyboard. On a 320 x 480
    // screen with fonts 16 high, soft keys bring it to 460 and a ticker to 440; with a title line
    // of 20 the viewport is 0, 20, 320, 440.
    int32_t bottom = screenHeight;
    if (backCommand != nullptr || leftCommand != nullptr || menuNeeded) {
        bottom -= softKeyFont->getHeight() + LINE_PADDING;
    }
    if (ticker != nullptr) {
        bottom -= tickerFont->getHeight() + LINE_PADDING;
        tickerLineY = bottom;
        tickerTextWidth = tickerFont->stringWidth(ticker->getDrawableString());
    }
    if (OnScreenKeyboard::isShown()) {
        OnScreenKeyboard::setBottomY(bottom);
        bottom -= OnScreenKeyboard::getHeight();
    }

    JArray<int32_t>& view = *viewport;
    // sizeChanged is called only when an edge moved, and before the new edges are stored, so code
    // it runs still finds the old viewport. In the example above it receives 320 and 420.
    if (view[0] != 0 || view[1] != titleHeight || view[2] != contentWidth || view[3] != bottom) {
        sizeChanged(contentWidth, bottom - titleHeight);
    }
    view[0] = 0;
    view[1] = titleHeight;
    view[2] = contentWidth;
    view[3] = bottom;
    needsRepaint = true;
}

std::vector<JavaPtr<Command>> DisplayableCoreCanvas::mergedCommands() {
    std::vector<JavaPtr<Command>> merged;
    auto appendNonNull = [&merged](const JavaPtr<CommandArray>& from, bool skipPresent) {
        if (from == nullptr) {
            return;
        }
        for (int32_t i = 0; i < from->length; ++i) {
            const JavaPtr<Command>& c = (*from)[i];
            // removeCommand leaves empty slots behind, in item arrays too.
            if (c == nullptr) {
                continue;
            }
            if (skipPresent && std::find(merged.begin(), merged.end(), c) != merged.end()) {
                continue;
            }
            merged.push_back(c);
        }
    };
    // Replacement commands are taken as they stand, duplicates included, and the parent's and
    // item's commands are left out.
    if (replacementCommands != nullptr) {
        appendNonNull(replacementCommands, false);
        return merged;
    }
    if (parentDisplayable != nullptr) {
        appendNonNull(parentDisplayable->myCommands, false);
    }
    // A command that both the parent and the item hold is listed once, yet still ranks as an item
    // command, because the ordering looks it up in itemCommands.
    appendNonNull(itemCommands, true);
    return merged;
}

// Neighbours are swapped until a pass changes nothing. Priorities 3, 1, 2 become 1, 2, 3 in the
// first pass, and the second ends the loop.
void DisplayableCoreCanvas::sortByPriority(std::vector<JavaPtr<Command>>& commands) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 1; i < commands.size(); ++i) {
            if (!m_commandsAreInOrderOfPriority(commands[i - 1], commands[i])) {
                std::swap(commands[i - 1], commands[i]);
                swapped = true;
            }
        }
    }
}

// Only the first match is removed; a second back or cancel command stays in the list for the left
// key or the menu.
void DisplayableCoreCanvas::takeBackCommand(std::vector<JavaPtr<Command>>& commands) {
    auto back = std::find_if(commands.begin(), commands.end(), isBackType);
    if (back != commands.end()) {
        backCommand = *back;
        commands.erase(back);
    }
}

void DisplayableCoreCanvas::layOutMenu(const std::vector<JavaPtr<Command>>& commands,
                                       int32_t screenWidth) {
    menuNeeded = true;
    const auto count = static_cast<int32_t>(commands.size());
    menuCommands = JavaPtr<CommandArray>(new CommandArray(count));
    int32_t widest = -1;
    for (int32_t i = 0; i < count; ++i) {
        (*menuCommands)[i] = commands[static_cast<size_t>(i)];
        // Measured with the label the entry will show, so a long label that was given up does not
        // widen the menu.
        JavaPtr<java::lang::String> label =
            menuLabel(commands[static_cast<size_t>(i)], *menuFont, screenWidth);
        widest = std::max(widest, menuFont->stringWidth(label));
    }
    // Three entries in a font 16 high need 3 * 20 + 10 = 70 pixels.
    menuHeight = count * (menuFont->getHeight() + LINE_PADDING) + MENU_PADDING;
    menuWidth = widest + LINE_PADDING;
}

bool DisplayableCoreCanvas::m_commandsAreInOrderOfPriority(const JavaPtr<Command>& a,
                                                           const JavaPtr<Command>& b) {
    if (itemDefaultCommand != nullptr) {
        if (a == itemDefaultCommand) {
            return true;
        }
        if (b == itemDefaultCommand) {
            return false;
        }
    }
    const bool aIsItems = contains(itemCommands, a);
    const bool bIsItems = contains(itemCommands, b);
    // Ownership outweighs priority: an item command of priority 9 still goes before a screen
    // command of priority 1.
    if (aIsItems && !bIsItems) {
        return true;
    }
    if (bIsItems && !aIsItems) {
        return false;
    }
    // Equal priorities must count as in order. With a strict comparison sortByPriority would swap
    // such a pair back and forth without end.
    return a->getPriority() <= b->getPriority();
}

void DisplayableCoreCanvas::setFormItemCommands(const JavaPtr<CommandArray>& commands,
                                                const JavaPtr<Command>& defaultCommand) {
    // Both fields are stored before the layout, which reads them while merging and sorting.
    itemCommands = commands;
    itemDefaultCommand = defaultCommand;
    reLayout();
}

void DisplayableCoreCanvas::setNeedsRepaint() {
    needsRepaint = true;
}

int32_t DisplayableCoreCanvas::getVerticalScrollPos() {
    return verticalScrollPos;
}

bool DisplayableCoreCanvas::verticalScrollbarVisible() {
    return verticalScrollbarVisibleFlag;
}

void DisplayableCoreCanvas::setVerticalScrollPos(int32_t pos) {
    const JArray<int32_t>& view = *viewport;
    // Content 1000 high in a viewport from 20 to 440 can scroll to 1000 - 420 = 580, so a request
    // for 700 stores 580.
    const int32_t maxPos = contentHeight - (view[3] - view[1]);
    pos = std::max(pos, 0);
    verticalScrollPos = pos < maxPos ? pos : maxPos;
    needsRepaint = true;
    scrollChanged = true;
}

void DisplayableCoreCanvas::notifyParentDestroyed() {
    // Later layouts then show no title or ticker and use only the item's or the replacement
    // commands.
    parentDisplayable = nullptr;
}

}  // namespace javax::microedition::lcdui
