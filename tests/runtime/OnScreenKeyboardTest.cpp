// The on-screen keyboard's bottom edge and keys, its label tables, and the
// touch-screen area registry with its pressed state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "java/lang/String.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Form.h"
#include "javax/microedition/lcdui/FormCanvas.h"
#include "javax/microedition/lcdui/OnScreenKeyboard.h"
#include "javax/microedition/lcdui/TouchScreenArea.h"
#include "javax/microedition/lcdui/TouchScreenAreaListener.h"
#include "javax/microedition/lcdui/TouchScreenAreaManager.h"

namespace {

using java::lang::String;
using namespace javax::microedition::lcdui;

// Needs a non-null text; add() below handles the null case itself.
JavaPtr<String> areaName(const char* text) {
    return JavaPtr<String>(new String(text));
}

// A listener that does nothing. The tests use it for its identity, as the owner of areas.
class AreaOwner : public java::lang::Object, public virtual TouchScreenAreaListener {
  public:
    void* castAsTypeID(int32_t id) override {
        if (id == TouchScreenAreaListener::getClassTypeID()) {
            return static_cast<TouchScreenAreaListener*>(this);
        }
        return Object::castAsTypeID(id);
    }
};

JavaPtr<TouchScreenAreaListener> newOwner() {
    // Returning converts from Object to the interface at run time through castAsTypeID above.
    // Without that override the caller would get null.
    return JavaPtr<java::lang::Object>(new AreaOwner());
}

class KeyboardTest : public ::testing::Test {
  protected:
    // The keyboard and the display keep their state in statics shared by all tests, so both are
    // cleared before and after each one.
    void SetUp() override {
        Display::getDisplay()->setCurrentNonLCDUI(nullptr);
        OnScreenKeyboard::resetForTests();
    }
    void TearDown() override {
        Display::getDisplay()->setCurrentNonLCDUI(nullptr);
        OnScreenKeyboard::resetForTests();
    }

    // Reads the keys afresh on each call. Keys must have been set, since the array is null after a
    // reset.
    static std::vector<int32_t> keyYs() {
        std::vector<int32_t> ys;
        JavaPtr<OnScreenKeyboard::KeyArray> keys = OnScreenKeyboard::getKeys();
        for (int32_t i = 0; i < keys->length; ++i) {
            ys.push_back((*keys)[i]->y);
        }
        return ys;
    }
};

TEST_F(KeyboardTest, KeysFollowTheBottomEdge) {
    // With no key array present, setting the edge must still record both values, as the later
    // shift starts from 300.
    OnScreenKeyboard::setBottomY(300);  // no keys yet: only the two values
    EXPECT_EQ(OnScreenKeyboard::m_bottomY.load(), 300);
    EXPECT_EQ(OnScreenKeyboard::m_currKeysBottomY.load(), 300);
    EXPECT_EQ(OnScreenKeyboard::getKeys(), nullptr);

    JavaPtr<OnScreenKeyboard::KeyArray> keys(new OnScreenKeyboard::KeyArray(2));
    (*keys)[0] = jnew<OnScreenKeyboard::Key>(0, 0, 200, 20, 30);
    (*keys)[1] = jnew<OnScreenKeyboard::Key>(55, 20, 260, 20, 30);
    OnScreenKeyboard::setKeysForTests(keys);

    // Keys move by the new edge less the edge they were last placed for: 400 - 300 = 100, so 200
    // and 260 become 300 and 360.
    OnScreenKeyboard::setBottomY(400);
    EXPECT_EQ(keyYs(), (std::vector<int32_t>{300, 360}));
    // The same edge again is a shift of 0, so repeating the call does not add up.
    OnScreenKeyboard::setBottomY(400);
    EXPECT_EQ(keyYs(), (std::vector<int32_t>{300, 360}));
    // The shift can be negative: 365 - 400 = -35 gives 265 and 325.
    OnScreenKeyboard::setBottomY(365);
    EXPECT_EQ(keyYs(), (std::vector<int32_t>{265, 325}));
    EXPECT_EQ((*keys)[1]->x, 20);
    EXPECT_EQ(OnScreenKeyboard::getHeight(), 115);
}

TEST_F(KeyboardTest, MovingAsksTheCurrentScreenToRepaint) {
    JavaPtr<Form> form = jnew<Form>();
    JavaPtr<FormCanvas> canvas = form->getFormCanvas();
    // Cleared first, so that the check after the first move shows that a form which is not current
    // is left alone.
    canvas->needsRepaint = false;
    OnScreenKeyboard::setBottomY(300);  // nothing current: nothing to ask
    EXPECT_FALSE(canvas->needsRepaint);
    Display::getDisplay()->setCurrentNonLCDUI(form);
    OnScreenKeyboard::setBottomY(310);
    EXPECT_TRUE(canvas->needsRepaint);
}

TEST_F(KeyboardTest, LabelTablesHoldTheSpecialKeysAfterStartUp) {
    // Called directly so the test does not depend on something else having filled the tables.
    OnScreenKeyboard::OnScreenKeyboard_staticInit();
    struct Case {
        int index;
        std::string unshifted;
        std::string shifted;
    };
    // One index means the same key in both tables. Special keys carry one label in both, while
    // ordinary keys differ, such as "q" and "Q" at 15. The samples lie mostly next to the special
    // keys, where an entry shifted by one place would show.
    const std::vector<Case> cases = {
        {0, "`", "~"},
        {12, "=", "+"},
        {13, "SPECIAL_DEL", "SPECIAL_DEL"},
        {14, "SPECIAL_Tab", "SPECIAL_Tab"},
        {15, "q", "Q"},
        {26, "]", "}"},
        {27, "SPECIAL_CAP", "SPECIAL_CAP"},
        {38, "'", "\""},
        {39, "SPECIAL_Shift", "SPECIAL_Shift"},
        {50, "\\", "|"},
        {51, "SPECIAL_SPACE", "SPECIAL_SPACE"},
        {55, "SPECIAL_DOWN", "SPECIAL_DOWN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnScreenKeyboard::KEYBOARD_LABELS_UNSHIFTED[c.index], c.unshifted) << c.index;
        EXPECT_EQ(OnScreenKeyboard::KEYBOARD_LABELS_SHIFTED[c.index], c.shifted) << c.index;
    }
    // The samples cover twelve keys; this pass looks for a gap at any index.
    for (int i = 0; i < OnScreenKeyboard::KEY_COUNT; ++i) {
        EXPECT_NE(OnScreenKeyboard::KEYBOARD_LABELS_UNSHIFTED[i], nullptr) << i;
        EXPECT_NE(OnScreenKeyboard::KEYBOARD_LABELS_SHIFTED[i], nullptr) << i;
    }
}

class TouchScreenAreaTest : public ::testing::Test {
  protected:
    // A reset leaves no registry at all, so getInstance() returns null until something creates
    // one.
    void SetUp() override { TouchScreenAreaManager::resetForTests(); }
    void TearDown() override { TouchScreenAreaManager::resetForTests(); }

    // Every area gets the same rectangle, because these tests tell areas apart by owner and name
    // alone. A null name is passed on as null.
    static void add(const JavaPtr<TouchScreenAreaListener>& owner, const char* name) {
        TouchScreenAreaManager::instance().registerAreaForTests(
            jnew<TouchScreenArea>(0, 0, 10, 10), owner, name != nullptr ? areaName(name) : nullptr);
    }
};

TEST_F(TouchScreenAreaTest, UnregisteringOnAnEmptyRegistryOnlyCreatesIt) {
    ASSERT_EQ(TouchScreenAreaManager::getInstance(), nullptr);
    // getInstance() only looks, whereas this call creates the registry even though there is
    // nothing to remove. Its arrays then exist with length 0 and are not null.
    TouchScreenAreaManager::unregisterAllAreas(newOwner());
    TouchScreenAreaManager* m = TouchScreenAreaManager::getInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 0);
    EXPECT_EQ(m->areas->length, 0);
    EXPECT_FALSE(m->pressed);
}

TEST_F(TouchScreenAreaTest, OnlyTheListenersAreasGoInOrder) {
    JavaPtr<TouchScreenAreaListener> a = newOwner();
    JavaPtr<TouchScreenAreaListener> b = newOwner();
    add(a, "a1");
    add(b, "b1");
    add(a, "a2");
    add(b, "b2");
    // Entries 0 and 2 go, and b's entries close up from 1 and 3 to 0 and 1 in their old order.
    TouchScreenAreaManager::unregisterAllAreas(a);
    TouchScreenAreaManager& m = TouchScreenAreaManager::instance();
    ASSERT_EQ(m.count, 2);
    ASSERT_EQ(m.names->length, 2);
    EXPECT_EQ(std::string((*m.names)[0]->val()), "b1");
    EXPECT_EQ(std::string((*m.names)[1]->val()), "b2");
    // Names and listeners are parallel arrays, so both must be compacted alike or an area would
    // end up with another's owner.
    EXPECT_EQ((*m.listeners)[1], b);
}

// A press survives only if its listener is not the one removed and a remaining area still has its
// name. In the third case "p" remains under the other owner, yet the press ends with its listener.
// In the fourth the pressed name and the remaining area's name are both null, and two nulls do not
// count as a match.
TEST_F(TouchScreenAreaTest, ThePressedStateGoesWithItsAreaOrListener) {
    struct Case {
        const char* name;
        const char* pressedName;  // null: pressed with no name
        const char* otherName;    // the other listener's area
        bool removePressedOwner;
        bool stillPressed;
    };
    const std::vector<Case> cases = {
        {"pressed owner removed", "p", "o", true, false},
        {"other owner removed", "p", "o", false, true},
        {"name kept by another owner's area", "p", "p", true, false},
        {"null pressed name matches nothing", nullptr, "o", false, false},
        {"null area names match nothing", "p", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchScreenAreaManager::resetForTests();
        JavaPtr<TouchScreenAreaListener> pressedOwner = newOwner();
        JavaPtr<TouchScreenAreaListener> other = newOwner();
        add(pressedOwner, c.pressedName);
        add(other, c.otherName);
        // A nameless area in each round makes the name comparison meet a null, either among the
        // removed areas or among those that stay.
        add(other, nullptr);
        // Fetched after the reset in each round, since the registry is created anew.
        TouchScreenAreaManager& m = TouchScreenAreaManager::instance();
        m.setPressedForTests(c.pressedName != nullptr ? areaName(c.pressedName) : nullptr,
                             pressedOwner);
        TouchScreenAreaManager::unregisterAllAreas(c.removePressedOwner ? pressedOwner : other);
        EXPECT_EQ(m.pressed, c.stillPressed);
        if (c.removePressedOwner) {
            // The registry must also let go of the listener, not just clear the flag.
            EXPECT_EQ(m.pressedListener, nullptr);
        }
    }
}

TEST_F(TouchScreenAreaTest, LayingACanvasOutDropsItsAreas) {
    JavaPtr<Form> form = jnew<Form>();
    JavaPtr<FormCanvas> canvas = form->getFormCanvas();
    JavaPtr<TouchScreenAreaListener> other = newOwner();
    // Registered under the canvas's own listener, which is how the layout finds the areas to drop.
    add(canvas->touchAreaListener, "menu");
    add(other, "keep");
    // Setting the title makes the canvas lay itself out again. Its "menu" area goes, while the
    // area of the unrelated listener stays.
    form->setTitle(areaName("T"));
    TouchScreenAreaManager& m = TouchScreenAreaManager::instance();
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ((*m.listeners)[0], other);
}

}  // namespace
