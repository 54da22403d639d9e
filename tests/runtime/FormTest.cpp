// Forms and the screen layout of their internal canvas: command order, soft
// keys and menu, the content viewport, scrolling, highlighting, the release of
// pinned forms and the display's calls into them. Heights and widths come from
// a small fixture font (height 4; 'A' measures 4 px, 'B' 3 px).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BitmapFontWriter.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "javax/microedition/lcdui/BitmapFontSystem.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Command.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayableCoreCanvas.h"
#include "javax/microedition/lcdui/Form.h"
#include "javax/microedition/lcdui/FormCanvas.h"
#include "javax/microedition/lcdui/Item.h"
#include "javax/microedition/lcdui/OnScreenKeyboard.h"
#include "javax/microedition/lcdui/Ticker.h"
#include "javax/microedition/lcdui/TouchScreenAreaManager.h"

namespace {

using java::lang::String;
using namespace javax::microedition::lcdui;
using CommandList = std::vector<JavaPtr<Command>>;

JavaPtr<String> formText(const char* text) {
    return JavaPtr<String>(new String(text));
}

// Without a long label the command gets a null String, not an empty one. The menu width test
// relies on that for commands whose short label has to count.
JavaPtr<Command> command(const char* label, int32_t type, int32_t priority,
                         const char* longLabel = nullptr) {
    return jnew<Command>(formText(label), longLabel != nullptr ? formText(longLabel) : nullptr,
                         type, priority);
}

// Null entries are copied as null slots, which is how the tests imitate an item whose command was
// removed.
JavaPtr<Item::CommandArray> commandArray(const CommandList& commands) {
    JavaPtr<Item::CommandArray> array(
        new Item::CommandArray(static_cast<int32_t>(commands.size())));
    for (size_t i = 0; i < commands.size(); ++i) {
        (*array)[static_cast<int32_t>(i)] = commands[i];
    }
    return array;
}

// Copies the menu into a vector so that whole menus compare in one check. menuCommands must not be
// null; a form without a menu has an array of length 0.
CommandList menuOf(FormCanvas& canvas) {
    CommandList out;
    for (int32_t i = 0; i < canvas.menuCommands->length; ++i) {
        out.push_back((*canvas.menuCommands)[i]);
    }
    return out;
}

// The values are the left, top, right and bottom edges, not a position and size: a title of 8
// gives {0, 8, 320, 480}, and the height is 480 - 8 = 472.
std::vector<int32_t> viewportOf(FormCanvas& canvas) {
    return {(*canvas.viewport)[0], (*canvas.viewport)[1], (*canvas.viewport)[2],
            (*canvas.viewport)[3]};
}

// Counts what the layout reports.
class SizeProbeCanvas : public FormCanvas {
  public:
    // Receives the width and height of the viewport, not its edges, and keeps each report in order
    // so that missing and surplus calls both show.
    void sizeChanged(int32_t w, int32_t h) override { sizes.push_back({w, h}); }
    std::vector<std::vector<int32_t>> sizes;
};

// An item that takes internal traversal and narrows the visible part to
// (0, visibleTop, width, visibleHeight) of its content.
class TraversingItem : public Item {
  public:
    // The answer goes back through the caller's own array. Only entries 1 and 3, top and height,
    // are overwritten; 0 and 2 stay as they were passed in.
    bool traverse(int32_t direction, int32_t, int32_t,
                  const JavaPtr<JArray<int32_t>>& visRect) override {
        directions.push_back(direction);
        (*visRect)[1] = visibleTop;
        (*visRect)[3] = visibleHeight;
        return takesTraversal;
    }
    void traverseOut() override { ++traversedOut; }
    bool takesTraversal = true;
    int32_t visibleTop = 0;
    int32_t visibleHeight = 0;
    std::vector<int32_t> directions;
    int traversedOut = 0;
};

// The position is set by hand, so a test decides where an item lies in the content whatever the
// order of appending.
JavaPtr<Item> itemAt(int32_t y, int32_t height) {
    JavaPtr<Item> item = jnew<Item>(100, height);
    item->y = y;
    return item;
}

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        display = Display::getDisplay();
        // The display is shared between tests; clearing what it shows drops its hold on a form
        // left by an earlier one.
        display->setCurrentNonLCDUI(nullptr);
        BitmapFontSystem::resetForTests();
        std::vector<signed char> bytes = vxtest::writeBitmapFont(vxtest::twoGlyphFont());
        JavaPtr<JArray<signed char>> font(
            new JArray<signed char>(static_cast<int32_t>(bytes.size())));
        for (size_t i = 0; i < bytes.size(); ++i) {
            (*font)[static_cast<int32_t>(i)] = bytes[i];
        }
        // The font has to be in place before the form is made, since the expected layout numbers
        // are built on its height of 4. A failed ASSERT here also keeps the test body from
        // running.
        ASSERT_TRUE(BitmapFontSystem::load(font));
        ASSERT_EQ(Font::getDefaultFont()->getHeight(), 4);
        OnScreenKeyboard::resetForTests();
        TouchScreenAreaManager::resetForTests();
        form = jnew<Form>();
        canvas = form->getFormCanvas();
    }
    void TearDown() override {
        // The order matters: display, canvas and form references go first, because tidyUp releases
        // only pinned forms that nobody outside still holds. Afterwards the static keyboard, touch
        // area and font state is reset.
        display->setCurrentNonLCDUI(nullptr);
        canvas = nullptr;
        form = nullptr;
        Form::tidyUp();
        OnScreenKeyboard::resetForTests();
        TouchScreenAreaManager::resetForTests();
        BitmapFontSystem::resetForTests();
    }

    JavaPtr<Display> display;
    JavaPtr<Form> form;
    JavaPtr<FormCanvas> canvas;
};

using FormLayoutTest = FormFixture;

TEST_F(FormLayoutTest, CommandsAreOrderedItemDefaultFirstThenItemsThenPriority) {
    JavaPtr<Command> s1 = command("s1", Command::SCREEN, 1);
    JavaPtr<Command> s2 = command("s2", Command::SCREEN, 2);
    JavaPtr<Command> s3 = command("s3", Command::SCREEN, 3);
    JavaPtr<Command> i1 = command("i1", Command::ITEM, 5);
    JavaPtr<Command> i2 = command("i2", Command::ITEM, 4);
    struct Case {
        const char* name;
        CommandList screen;
        CommandList item;  // null entries stand for slots emptied by removeCommand
        JavaPtr<Command> itemDefault;
        CommandList expectedMenu;
    };
    // Within a group the lower number comes first, so i2 (4) precedes i1 (5). The group outweighs
    // the number: both precede s1 (1). As the item's default, i1 moves ahead of i2.
    const std::vector<Case> cases = {
        {"priority among screen commands", {s3, s1, s2}, {}, nullptr, {s1, s2, s3}},
        {"item command before a screen command of lower priority", {s1}, {i1}, nullptr, {i1, s1}},
        {"item commands first whatever the order added",
         {s2, s1},
         {i1, i2},
         nullptr,
         {i2, i1, s1, s2}},
        {"item default command first of all", {s1}, {i2, i1}, i1, {i1, i2, s1}},
        {"emptied item slots are skipped", {s1}, {i1, nullptr}, nullptr, {i1, s1}},
        {"an item command also on the screen counts once", {s1, i1}, {i1}, nullptr, {i1, s1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, since commands added to the fixture's form would pile up from
        // case to case.
        JavaPtr<Form> f = jnew<Form>();
        for (const JavaPtr<Command>& cmd : c.screen) {
            f->addCommand(cmd);
        }
        JavaPtr<FormCanvas> fc = f->getFormCanvas();
        fc->setFormItemCommands(commandArray(c.item), c.itemDefault);
        // Each case leaves at least two different commands, and with two or more a menu is needed
        // instead of the left soft key.
        EXPECT_TRUE(fc->menuNeeded);
        EXPECT_EQ(menuOf(*fc), c.expectedMenu);
        // None of the cases has a BACK or CANCEL command, so nothing may be taken out of the list
        // for the right key.
        EXPECT_EQ(fc->backCommand, nullptr);
    }
}

TEST_F(FormLayoutTest, BackGoesRightOneCommandLeftTwoMakeAMenu) {
    JavaPtr<Command> ok = command("OK", Command::OK, 1);
    JavaPtr<Command> back = command("Back", Command::BACK, 1);
    form->addCommand(ok);
    form->addCommand(back);
    EXPECT_EQ(canvas->backCommand, back);
    EXPECT_EQ(canvas->leftCommand, ok);
    EXPECT_FALSE(canvas->menuNeeded);
    // With one command left over, the menu array is empty but present, so its length can be read
    // without a null check.
    EXPECT_EQ(canvas->menuCommands->length, 0);

    JavaPtr<Command> help = command("Help", Command::HELP, 2);
    form->addCommand(help);
    EXPECT_EQ(canvas->backCommand, back);
    // The second command beside Back moves OK into the menu and has to clear the left key, or OK
    // would be offered in both places.
    EXPECT_EQ(canvas->leftCommand, nullptr);
    EXPECT_TRUE(canvas->menuNeeded);
    EXPECT_EQ(menuOf(*canvas), (CommandList{ok, help}));

    // Only the first BACK or CANCEL leaves the list; an emptied item slot
    // alone is no command.
    JavaPtr<Command> cancel = command("Cancel", Command::CANCEL, 0);
    canvas->setFormItemCommands(commandArray({nullptr}), nullptr);
    form->addCommand(cancel);
    // Cancel has priority 0 and sorts before Back with 1, so it takes the right key. Back returns
    // to the menu, after OK of equal priority and before Help with 2.
    EXPECT_EQ(canvas->backCommand, cancel);
    EXPECT_EQ(menuOf(*canvas), (CommandList{ok, back, help}));
}

TEST_F(FormLayoutTest, MenuSizeFollowsCountAndLabels) {
    form->addCommand(command("A", Command::SCREEN, 1));
    form->addCommand(command("B", Command::SCREEN, 2));
    form->addCommand(command("B", Command::SCREEN, 3));
    // Each row is the font height plus 4, and 10 is added once: 3 * 8 + 10 = 34.
    EXPECT_EQ(canvas->menuHeight, 3 * (4 + 4) + 10);
    EXPECT_EQ(canvas->menuWidth, 4 + 4);  // "A", no long labels

    // Long labels where they fit: "AAAA" is 16 px wide.
    JavaPtr<Form> wide = jnew<Form>();
    wide->addCommand(command("A", Command::SCREEN, 1, "AAAA"));
    wide->addCommand(command("B", Command::SCREEN, 2));
    // The long label replaces the short one in the measure; the second command has no long label
    // and counts with its 3 pixels.
    EXPECT_EQ(wide->getFormCanvas()->menuWidth, 16 + 4);

    // A long label of 80 'A's (320 px) does not fit 320 px: its short label
    // ("B", 3 px) counts instead.
    JavaPtr<Form> narrow = jnew<Form>();
    // The temporary string lives until the end of the statement, long enough for command() to
    // build its String from the pointer.
    narrow->addCommand(command("B", Command::SCREEN, 1, std::string(80, 'A').c_str()));
    narrow->addCommand(command("A", Command::SCREEN, 2, "AA"));
    // The widest label that counts is "AA" with 8, so the width is 12; the rejected long label
    // must not leak into it.
    EXPECT_EQ(narrow->getFormCanvas()->menuWidth, 8 + 4);
    EXPECT_EQ(narrow->getFormCanvas()->menuHeight, 2 * 8 + 10);
}

TEST_F(FormLayoutTest, TitleSoftKeysTickerAndKeyboardShapeTheViewport) {
    // Nothing has caused a layout yet, so it is asked for here. The setters below run it
    // themselves. The steps build on each other, each taking its share from the viewport before
    // it.
    canvas->reLayout();
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 0, 320, 480}));
    form->setTitle(formText("T"));
    // The title takes the font height plus 4 from the top: 4 + 4 = 8.
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 8, 320, 480}));
    form->addCommand(command("OK", Command::OK, 1));
    // The soft key row takes 8 from the bottom, and the ticker below takes another 8: 480, 472,
    // 464.
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 8, 320, 472}));
    form->setTicker(jnew<Ticker>(formText("AB")));
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 8, 320, 464}));
    EXPECT_EQ(canvas->tickerLineY, 464);
    EXPECT_EQ(canvas->tickerTextWidth, 7);
    // Writing the flag does not run a layout, hence the explicit call. The scrollbar takes 15 from
    // the right edge, 320 to 305.
    canvas->verticalScrollbarVisibleFlag = true;
    canvas->reLayout();
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 8, 305, 464}));

    OnScreenKeyboard::setShownForTests(true);
    canvas->reLayout();
    EXPECT_EQ(viewportOf(*canvas), (std::vector<int32_t>{0, 8, 305, 464 - 115}));
    // The keyboard stands on top of the ticker line: its bottom is 464, and the viewport ends 115
    // above that, at 349.
    EXPECT_EQ(OnScreenKeyboard::m_bottomY.load(), 464);
}

TEST_F(FormLayoutTest, SizeChangedOnlyWhenTheViewportChanges) {
    JavaPtr<SizeProbeCanvas> probe(new SizeProbeCanvas());
    JavaPtr<Form> f = jnew<Form>(JavaPtr<FormCanvas>(probe));
    f->setTitle(formText("T"));
    // Exactly one report up to here: making the form reports nothing, and the title leaves 480 - 8
    // = 472.
    ASSERT_EQ(probe->sizes, (std::vector<std::vector<int32_t>>{{320, 472}}));
    probe->reLayout();
    // A different text has the same height, so the layout ends with the same viewport and must
    // stay silent, as must the plain reLayout before it.
    f->setTitle(formText("Other"));
    EXPECT_EQ(probe->sizes.size(), 1u);
    f->addCommand(command("OK", Command::OK, 1));
    // The soft key row takes 8 from the height, 472 to 464, and this change gives exactly one more
    // report.
    EXPECT_EQ(probe->sizes.back(), (std::vector<int32_t>{320, 464}));
    EXPECT_EQ(probe->sizes.size(), 2u);
}

TEST_F(FormLayoutTest, LayoutInsideAPaintOnTheSameThreadDoesNotWait) {
    // The canvas is marked as being painted by this thread. A layout that waited for the paint to
    // end would wait for its own caller.
    canvas->setBusy(true);
    form->setTitle(formText("T"));  // would spin for ever if it waited
    canvas->setBusy(false);
    EXPECT_TRUE(canvas->laidOut);
    // The title's 8 shows that the layout was really carried out during the paint and not just
    // skipped.
    EXPECT_EQ((*canvas->viewport)[1], 8);
}

TEST_F(FormLayoutTest, GameActionsStillAnswerNoKeyCode) {
    JavaPtr<Canvas> c = jnew<Canvas>();
    for (int32_t action :
         {Canvas::UP, Canvas::DOWN, Canvas::LEFT, Canvas::RIGHT, Canvas::FIRE, 9}) {
        EXPECT_EQ(c->getKeyCode(action), 0) << action;
    }
}

using FormScrollTest = FormFixture;

TEST_F(FormScrollTest, PositionsAreClampedToTheContent) {
    canvas->reLayout();  // viewport 0 to 480
    struct Case {
        int32_t contentHeight;
        int32_t pos;
        int32_t stored;
    };
    // The largest position is contentHeight - 480, so 1000 allows up to 520. Content shorter than
    // the viewport gives 300 - 480 = -180 whatever is asked: the lower limit 0 is applied first
    // and the upper limit has the last word.
    const std::vector<Case> cases = {
        {1000, -5, 0},    {1000, 0, 0},    {1000, 100, 100}, {1000, 519, 519}, {1000, 520, 520},
        {1000, 900, 520}, {300, -5, -180}, {300, 0, -180},   {300, 50, -180},
    };
    for (const Case& c : cases) {
        canvas->contentHeight = c.contentHeight;
        canvas->scrollChanged = false;
        canvas->setVerticalScrollPos(c.pos);
        EXPECT_EQ(canvas->getVerticalScrollPos(), c.stored) << c.contentHeight << " " << c.pos;
        // The flag is set even if the position stays the same, as in the second case, where 0
        // follows 0.
        EXPECT_TRUE(canvas->scrollChanged);
    }
}

using FormHighlightTest = FormFixture;

TEST_F(FormHighlightTest, AutomaticHighlightScrollsATraversingAreaToTheTop) {
    JavaPtr<TraversingItem> tall(new TraversingItem());
    // Sets the size, 100 by 200, on the default-constructed item; y and the other fields are
    // filled in by hand after it.
    tall->VELMinvokeconstructor(100, 200);
    tall->y = 900;
    tall->contentOffset = 5;
    tall->visibleTop = 10;
    tall->visibleHeight = 50;
    form->appendItem(itemAt(0, 100));
    form->appendItem(JavaPtr<Item>(tall));
    canvas->verticalScrollbarVisibleFlag = true;
    canvas->reLayout();
    // Set by hand so that the target stays below the limit of 2000 - 480 = 1520 and the expected
    // position is not clamped.
    canvas->contentHeight = 2000;

    // Flag 0 marks an automatic highlight. The item is asked once, with direction 0, and since it
    // accepts, it becomes the canvas's traversing item.
    form->m_highlightItem(1, 0);
    EXPECT_EQ(form->highlightedItem, tall);
    EXPECT_EQ(canvas->traversingItem, tall);
    EXPECT_EQ(tall->directions, (std::vector<int32_t>{0}));
    // The item's y, its content offset and the top it wrote into the visible rectangle add up to
    // 915.
    EXPECT_EQ(canvas->getVerticalScrollPos(), 900 + 5 + 10);
    EXPECT_EQ(canvas->highlightCentre, 50);

    // A highlight made by the user's traversal (flag 1) neither asks the item
    // nor scrolls.
    form->m_highlightItem(0, 1);
    // Moving the highlight away tells the old item once that traversal has left it. The position
    // stays 915 although the new item lies at 0, out of view.
    EXPECT_EQ(tall->traversedOut, 1);
    EXPECT_EQ(canvas->getVerticalScrollPos(), 915);
}

TEST_F(FormHighlightTest, VisibilityIsMeasuredAgainstTheViewportNotTheScreen) {
    OnScreenKeyboard::setShownForTests(true);
    canvas->verticalScrollbarVisibleFlag = true;
    canvas->reLayout();  // viewport 0 to 365
    canvas->contentHeight = 2000;
    // The item covers 400 to 420: inside the screen of 480 but below the viewport's end at 365.
    // Measured against the screen it would seem visible and nothing would scroll.
    form->appendItem(itemAt(400, 20));
    form->m_highlightItem(0, 0);
    // A plain Item does not take the traversal, so the canvas keeps none and scrolls to the item's
    // own y instead.
    EXPECT_EQ(canvas->traversingItem, nullptr);
    EXPECT_EQ(canvas->getVerticalScrollPos(), 400);
}

TEST_F(FormHighlightTest, TheItemsCommandsReachTheSoftKeys) {
    JavaPtr<Command> screenCommand = command("S", Command::SCREEN, 1);
    JavaPtr<Command> itemCommand = command("I", Command::ITEM, 9);
    form->addCommand(screenCommand);
    JavaPtr<Item> item = itemAt(0, 10);
    item->addCommand(itemCommand);
    item->defaultCommand = itemCommand;
    form->appendItem(item);
    form->m_highlightItem(0, 0);
    // The item's command leads despite its priority of 9, because it belongs to the highlighted
    // item and is its default.
    EXPECT_EQ(menuOf(*canvas), (CommandList{itemCommand, screenCommand}));
    EXPECT_TRUE(form->m_unhighlightItem(0));
    EXPECT_EQ(form->highlightedItem, nullptr);
    // Removing the highlight also withdraws the item's commands. One screen command remains, so it
    // returns from the menu to the left key.
    EXPECT_EQ(canvas->leftCommand, screenCommand);
    EXPECT_FALSE(canvas->menuNeeded);
}

TEST_F(FormHighlightTest, LockedOutOfRangeAndForeignRequestsChangeNothing) {
    JavaPtr<TraversingItem> first(new TraversingItem());
    first->VELMinvokeconstructor(100, 10);
    form->appendItem(JavaPtr<Item>(first));
    form->appendItem(itemAt(10, 10));

    // -1 is also the index answered for an item that is not in the form, so with nothing
    // highlighted the two must not be taken for a match.
    EXPECT_FALSE(form->m_unhighlightItem(-1));  // nothing highlighted
    EXPECT_FALSE(form->m_unhighlightItem(0));
    // With two items, 2 is the first index past the end.
    for (int32_t index : {-1, 2, 100}) {
        form->m_highlightItem(index, 0);
        EXPECT_EQ(form->highlightedItem, nullptr) << index;
    }
    form->highlightLocked = true;
    // The index is valid here, so only the lock can stop the highlight; it is lifted again below
    // for the checks that need one.
    form->m_highlightItem(0, 0);
    EXPECT_EQ(form->highlightedItem, nullptr);
    form->highlightLocked = false;

    form->m_highlightItem(0, 0);
    ASSERT_EQ(form->highlightedItem, first);
    // Index 1 exists but is not the highlighted item. A refused request must leave the highlight
    // alone and not call the item's traverseOut.
    EXPECT_FALSE(form->m_unhighlightItem(1));
    EXPECT_FALSE(form->m_unhighlightItem(-1));
    EXPECT_EQ(form->highlightedItem, first);
    EXPECT_EQ(first->traversedOut, 0);
    EXPECT_EQ(form->m_indexForItem(itemAt(0, 0)), -1);
}

TEST_F(FormHighlightTest, SetCurrentItemShowsTheFormAndHighlightsTheItem) {
    JavaPtr<Item> item = itemAt(0, 10);
    // An item in front puts the wanted one at index 1, so highlighting the first item by default
    // would not pass.
    form->appendItem(itemAt(0, 10));
    form->appendItem(item);
    display->setCurrentItem(item);
    EXPECT_EQ(display->getCurrent(), form);
    EXPECT_EQ(form->highlightedItem, item);
    EXPECT_EQ(item->getContainingForm(), form);

    EXPECT_THROW(display->setCurrentItem(nullptr), java::lang::NullPointerException);
    // This item was never appended, so there is no form to show. That is a wrong state, told apart
    // from the null argument above.
    EXPECT_THROW(display->setCurrentItem(itemAt(0, 10)), java::lang::IllegalStateException);
}

TEST_F(FormHighlightTest, AnItemOrCanvasOutlivingItsFormForgetsIt) {
    JavaPtr<Item> item = itemAt(0, 10);
    JavaPtr<FormCanvas> orphan;
    {
        // The inner block holds the only reference to the form. Neither the item nor the canvas
        // may keep it alive, so it is destroyed at the closing brace and both links back to it
        // must then read as null.
        JavaPtr<Form> shortLived = jnew<Form>();
        shortLived->appendItem(item);
        shortLived->setTitle(formText("T"));
        orphan = shortLived->getFormCanvas();
        EXPECT_EQ(item->getContainingForm(), shortLived);
        EXPECT_EQ(orphan->getForm(), shortLived);
    }
    EXPECT_EQ(item->getContainingForm(), nullptr);
    EXPECT_THROW(display->setCurrentItem(item), java::lang::IllegalStateException);
    // The refused call must not have put anything on the display before it threw.
    EXPECT_EQ(display->getCurrent(), nullptr);

    EXPECT_EQ(orphan->parentDisplayable, nullptr);
    EXPECT_EQ(orphan->getForm(), nullptr);
    orphan->reLayout();  // no title without a screen
    // The title had moved the top edge to 8; with its form gone, the canvas lays itself out again
    // from 0.
    EXPECT_EQ((*orphan->viewport)[1], 0);
}

using FormTidyUpTest = FormFixture;

// Form gives a null array, not an empty one, when nothing is pinned, so null is counted as 0 here.
int32_t pinnedCount() {
    JavaPtr<Form::FormArray> pinned = Form::getPinnedForms();
    return pinned == nullptr ? 0 : pinned->length;
}

TEST_F(FormTidyUpTest, AFormHeldOnlyThroughAnItemStaysUntilTheItemIsDropped) {
    JavaPtr<Item> held = itemAt(0, 10);
    form->appendItem(itemAt(0, 10));
    form->appendItem(held);
    Form::pin(form);
    // The fixture's own references have to go first, or they would keep the form and the item's
    // part in it would not be tested.
    canvas = nullptr;
    form = nullptr;

    Form::tidyUp();
    ASSERT_EQ(pinnedCount(), 1);
    EXPECT_NE(held->getContainingForm(), nullptr);
    // A second pass must reach the same answer: the first must not use up or disturb what marks
    // the item as held from outside.
    Form::tidyUp();
    EXPECT_EQ(pinnedCount(), 1);

    held = nullptr;
    Form::tidyUp();
    EXPECT_EQ(pinnedCount(), 0);
    // After the last form is released the array itself is dropped, not left behind empty.
    EXPECT_EQ(Form::getPinnedForms(), nullptr);
}

TEST_F(FormTidyUpTest, TheApplicationsReferenceKeepsAFormAndEmptyFormsGo) {
    Form::pin(form);
    // Neither form has items, so the only difference between them is the reference the fixture
    // still holds to the first.
    Form::pin(jnew<Form>());  // no items, nobody else
    Form::tidyUp();
    ASSERT_EQ(pinnedCount(), 1);
    EXPECT_EQ((*Form::getPinnedForms())[0], form);
}

TEST_F(FormTidyUpTest, HighlightedAndTraversingItemsAreNotOutsideHolders) {
    JavaPtr<TraversingItem> item(new TraversingItem());
    item->VELMinvokeconstructor(100, 10);
    item->visibleHeight = 10;
    form->appendItem(JavaPtr<Item>(item));
    form->m_highlightItem(0, 0);
    // Both extra references must exist, or the last part of the test would show nothing about
    // leaving them out of the count.
    ASSERT_EQ(form->highlightedItem, item);
    ASSERT_EQ(canvas->traversingItem, item);
    Form::pin(form);

    // Held by the application, the item keeps the form.
    canvas = nullptr;
    form = nullptr;
    Form::tidyUp();
    EXPECT_EQ(pinnedCount(), 1);

    // Once only the form, its highlight and its canvas hold the item, it goes.
    item = nullptr;
    // The form's list, its highlight and its canvas still refer to the item. If tidyUp took the
    // last two for outside holders, the form would keep itself alive for ever.
    Form::tidyUp();
    EXPECT_EQ(pinnedCount(), 0);
}

TEST_F(FormTidyUpTest, SwitchingTheCurrentDisplayableReleasesUnusedForms) {
    JavaPtr<Item> item = itemAt(0, 10);
    form->appendItem(item);
    Form::pin(form);
    // The form is now held by the pin alone and its item by the form alone, so it is ready to be
    // released.
    canvas = nullptr;
    form = nullptr;
    item = nullptr;
    ASSERT_EQ(pinnedCount(), 1);
    JavaPtr<Canvas> next = jnew<Canvas>();
    // tidyUp is not called here: changing what the display shows has to release the unused forms
    // by itself.
    display->setCurrentLCDUI(next);
    EXPECT_EQ(display->getCurrent(), next);
    EXPECT_EQ(pinnedCount(), 0);
}

}  // namespace
