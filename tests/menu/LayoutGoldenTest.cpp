// Layout golden: one screen that uses every layout mode, the image bits,
// docking, a scrolling list with indicators and a ticker, validated in
// landscape (480 x 320) and portrait (320 x 480) and printed as an indented
// tree: widget ID, widget type, bounds, visible area, flags. The expected
// text is golden/LayoutGolden.txt beside this file; to refresh it after a
// deliberate change run the test with VX_UPDATE_GOLDEN=1 and review the diff.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WidgetFixture.h"

namespace vx::test {
namespace {

using W = Widget;
using R = core::Rect;

// Prints a widget before its children and the children in index order, two spaces deeper per
// level, so a change in tree order shows up in the golden text as well as a change in bounds.
void printWidget(const WidgetRef& w, int depth, std::ostringstream& out) {
    // Flags have at least three hex digits; even a full 32-bit value needs 11 bytes with its
    // prefix and terminator, so it fits.
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%03x", static_cast<unsigned>(w->getFlags()));
    out << std::string(static_cast<size_t>(2 * depth), ' ') << "id " << w->getWidgetID() << " type "
        << w->getWidgetType() << " bounds " << edges(w->getBounds()) << " visible "
        << edges(w->getVisibleArea()) << " flags " << flags << "\n";
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        printWidget(w->getChild(i), depth + 1, out);
    }
}

// Builds one screen in two stages: buildScreen first registers the widget types, then links nodes
// that refer to them by number. The test installs the finished tables and builds widgets from the
// returned root row.
class LayoutGolden : public WidgetTest {
  protected:
    static constexpr int32_t ROWS = 14;
    // The screen's tables; returns the root row.
    int32_t buildScreen() {
        // The position in this vector is the text id used below: 0 to 2 are the fixed labels, 3 to
        // 16 the rows, and 17 the ticker. Inserting a text shifts the ids after it, so the offsets
        // 3 + i and 3 + ROWS must change with it.
        std::vector<std::string> texts = {"MENU TITLE", "BACK", "NEXT"};
        for (char c = 'A'; c < 'A' + ROWS; ++c) {
            texts.push_back(std::string("ROW ") + c);
        }
        texts.push_back("A LONG RUNNING NEWS TICKER ALONG THE BOTTOM");
        useTexts(texts);
        Widget::setScrollIndicators(image(24, 12), image(24, 8));
        // Registers a text type and returns its number; id counts from WIDGET_TEXT_BASE, so
        // callers pass plain positions in the list above.
        auto text = [&](int32_t id, int32_t anchor) {
            return tables.type(TypeRow()
                                   .set(W::COL_TYPE, W::TYPE_TEXT)
                                   .set(W::COL_TEXT, WIDGET_TEXT_BASE + id)
                                   .set(W::COL_ANCHOR, anchor)
                                   .set(W::COL_SPACING_X, 2)
                                   .set(W::COL_SPACING_Y, 2));
        };
        auto picture = [&](int32_t w, int32_t h, int32_t anchor) {
            return tables.type(TypeRow()
                                   .set(W::COL_TYPE, W::TYPE_IMAGE)
                                   .set(W::COL_IMAGE, image(w, h))
                                   .set(W::COL_ANCHOR, anchor));
        };
        // Unlike the two helpers above, this returns an unregistered row, so that a caller can add
        // columns before handing it to tables.type.
        auto container = [&](int32_t layout, int32_t anchor, int32_t sx, int32_t sy) {
            return TypeRow()
                .set(W::COL_LAYOUT, layout)
                .set(W::COL_ANCHOR, anchor)
                .set(W::COL_SPACING_X, sx)
                .set(W::COL_SPACING_Y, sy);
        };
        int32_t screen = tables.type(container(W::LAYOUT_MAXIMIZE, 0, 4, 4));
        int32_t header = tables.type(container(W::LAYOUT_IN_PLACE, R::TOP | R::HCENTER, 2, 2));
        int32_t footer =
            tables.type(container(W::LAYOUT_INPLACE_MINIMIZE, R::BOTTOM | R::LEFT, 0, 0)
                            .set(W::COL_FIXED_HEIGHT, 24));
        int32_t body =
            tables.type(container(W::LAYOUT_INPLACE_MAXIMIZE, R::RIGHT | R::VCENTER, 4, 2));
        int32_t side = tables.type(
            container(W::LAYOUT_VFLOW, R::TOP | R::LEFT, 0, 4).set(W::COL_ALIGNMENT, R::LEFT));
        // Fourteen rows go into this list, and the scrolling column is set on the list itself, not
        // on its rows.
        int32_t list = tables.type(container(W::LAYOUT_VFLOW, R::LEFT | R::VCENTER, 0, 2)
                                       .set(W::COL_SCROLLING, 1)
                                       .set(W::COL_SELECTABLE, 1));
        int32_t row = tables.type(container(W::LAYOUT_HFLOW, R::HCENTER, 6, 1)
                                      .set(W::COL_LIST_ITEM, 1)
                                      .set(W::COL_SELECTABLE, 1)
                                      .set(W::COL_CLICK_ACTION, 1029));
        // The layout column carries the mode and extra bits in one value, so it is set again here
        // with the mode repeated; setting the bits alone would lose LAYOUT_MINIMIZE.
        int32_t badge = tables.type(container(W::LAYOUT_MINIMIZE, R::VCENTER | R::RIGHT, 1, 1)
                                        .set(W::COL_IMAGE, image(16, 14))
                                        .set(W::COL_LAYOUT, W::LAYOUT_MINIMIZE | 0x400 | 0x100));
        // 0xff stands where the other containers pass a LAYOUT_ constant. This widget gets no
        // children and comes last in the screen.
        int32_t inert = tables.type(container(0xff, R::TOP | R::RIGHT, 0, 0));
        // 3 + ROWS skips the three labels and the fourteen rows: text 17.
        int32_t ticker = tables.type(TypeRow()
                                         .set(W::COL_TYPE, W::TYPE_TICKER)
                                         .set(W::COL_TEXT, WIDGET_TEXT_BASE + 3 + ROWS)
                                         .set(W::COL_ANCHOR, R::BOTTOM | R::LEFT)
                                         .set(W::COL_SPACING_X, 4));
        int32_t titleType = text(0, R::TOP | R::LEFT);
        int32_t logo = picture(40, 20, R::TOP | R::RIGHT);
        int32_t back = text(1, R::BOTTOM | R::LEFT);
        int32_t next = text(2, R::BOTTOM | R::RIGHT);
        int32_t tab = picture(60, 30, R::LEFT);
        int32_t caption = text(0, R::TOP | R::LEFT);
        int32_t dot = picture(10, 10, R::VCENTER);

        std::vector<int32_t> rows;
        // Each row has a text type of its own, since the text belongs to the type, while the dot
        // and badge types are shared. Every use still needs its own node. Children are created
        // first because the parent node takes their numbers.
        for (int32_t i = 0; i < ROWS; ++i) {
            rows.push_back(tables.node(
                row, {tables.node(text(3 + i, R::VCENTER)), tables.node(dot), tables.node(badge)}));
        }
        // One picture type placed twice, giving two tabs of equal size for the vertical flow to
        // stack.
        int32_t sideRow = tables.node(side, {tables.node(tab), tables.node(tab)});
        // The list docks left of the body; the body's caption is pushed below
        // its side panel.
        return tables.node(
            screen, {tables.node(header, {tables.node(titleType), tables.node(logo)}),
                     tables.node(footer, {tables.node(back), tables.node(next)}),
                     tables.node(ticker), tables.node(list, rows),
                     tables.node(body, {sideRow, tables.node(caption)}), tables.node(inert)});
    }
};

TEST_F(LayoutGolden, EveryModeInLandscapeAndPortrait) {
    // The tables must be complete before they are installed, and the root row is kept for both
    // builds below.
    int32_t root = buildScreen();
    tables.install(store);
    std::ostringstream out;
    for (auto [w, h] : {std::pair{480, 320}, std::pair{320, 480}}) {
        // A fresh tree per orientation, so the portrait layout cannot inherit bounds or flags from
        // the landscape pass.
        WidgetRef screen = tables.build(root);
        screen->validate(rect(0, 0, w, h), handler);
        out << "# " << w << " x " << h << "\n";
        printWidget(screen, 0, out);
    }
    // The path comes from the source file's own location at compile time, so the source tree has
    // to be present when the test runs.
    std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "golden" / "LayoutGolden.txt";
    // Being set is enough, whatever the value. The temporary stream is closed at the end of the
    // statement, so the read below sees the new text and a refresh run compares it with itself.
    if (std::getenv("VX_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden) << out.str();
    }
    std::ifstream in(golden);
    // Stops here when the file cannot be opened; otherwise the comparison would report the whole
    // tree as different from an empty text.
    ASSERT_TRUE(in) << "missing " << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out.str(), expected.str());
}

}  // namespace
}  // namespace vx::test
