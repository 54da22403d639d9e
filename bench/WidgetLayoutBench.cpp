// Building and laying out a menu screen, beside the text measuring it cannot
// avoid, measured in the same run:
// - initWidget + validate of a screen (title, softkeys, a scrollable list of
//   30 rows of a text and an icon) at 480 x 320: the work of a menu change,
//   which must fit well inside the 48 ms frame that builds it (goal < 1 ms);
// - Text::breakLine of the same 30 row texts and the title, the baseline;
// - one menu frame on the built screen: conditions, a finger dragging the
//   list, and the draw of the whole tree through a graphics that only counts
//   its calls (goal < 0.5 ms, 1% of the frame).
// Texts are 20 to 40 characters of a fixed-width bitmap font (6 pixels a
// character, 12-pixel lines).
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "FontDataWriter.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "RecordingGraphics.h"
#include "TableStore.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/graphics/BitmapFont.h"
#include "gui/Widget.h"
#include "localization/Text.h"

namespace {

using gui::Widget;
using localization::Text;

// The game always runs several threads: counts are paid as they are there.
const bool multiThreaded = [] {
    // The thread is joined at once: having started one is enough, and none is left running beside
    // the measurements.
    std::thread([] {}).join();
    return true;
}();

constexpr int32_t ROWS = 30;
// The title is text 16 and the rows are texts 17 to 46, so the templates, the title and the rows
// must be added in exactly this order.
constexpr int32_t FIRST_TEXT = 16;  // after the 16 templates

// Packs the texts as a count followed by each text's length and bytes, then wraps that table as a
// byte resource one row high. Both the count and the total size are written with s16, so the table
// has to stay small.
std::vector<uint8_t> stringTableFile(const std::vector<std::string>& texts) {
    testsupport::Bytes table;
    table.s16(static_cast<int>(texts.size()));
    for (const std::string& t : texts) {
        table.s16(static_cast<int>(t.size()));
        for (char c : t) {
            table.u8(c);
        }
    }
    testsupport::Bytes file;
    file.u8(core::RM::TYPE_BYTES).s16(static_cast<int>(table.v.size())).s16(1).raw(table.v);
    return file.v;
}

// Copies the cells into a Java array and registers it, returning the resource id. Nothing here
// checks that width times height equals the number of cells, so the caller must keep them in step,
// as 16 * 12 cells for a 16 by 12 image.
int addResource(const std::vector<int32_t>& cells, int width, int height) {
    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(static_cast<int32_t>(cells.size())));
    for (size_t i = 0; i < cells.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = cells[i];
    }
    return core::RM::addResource(a, core::RM::TYPE_INTS, width, height);
}

// Gives every capital letter the same 5-pixel glyph plus 1 pixel of spacing, hence 6 pixels a
// character; 2 above, 8 to the baseline and 2 below make the 12-pixel line. Only A to Z get
// glyphs, so the measured texts keep to capitals and spaces.
void installFont() {
    vxtest::FontDataLayout f;
    f.above = 2;
    f.baseline = 8;
    f.below = 2;
    f.spaceWidth = 5;
    f.spacing = 1;
    for (char c = 'A'; c <= 'Z'; ++c) {
        f.glyphs.push_back({static_cast<uint16_t>(c), 5, {{0, 0, 0, 0, 4, 8}}});
    }
    std::vector<uint8_t> bytes = vxtest::writeFontData(f);
    JavaPtr<JArray<signed char>> data(new JArray<signed char>(static_cast<int32_t>(bytes.size())));
    for (size_t i = 0; i < bytes.size(); ++i) {
        (*data)[static_cast<int32_t>(i)] = static_cast<signed char>(bytes[i]);
    }
    // The glyph data and the glyph image are registered first because the font definition row
    // refers to both by id.
    int dataId =
        core::RM::addResource(data, core::RM::TYPE_BYTES, static_cast<int>(bytes.size()), 1);
    int glyphs = addResource(std::vector<int32_t>(16 * 12, -1), 16, 12);
    Text::setFontDefinition(addResource({dataId, glyphs, 0, 0, 0, -1}, 6, 1));
}

// The constructor sets up the global text and font state and writes two integer tables, one of
// widget types and one of tree nodes; build() then makes a fresh widget tree from them as often as
// a benchmark asks. The tables live in the store, so the Screen has to outlive the widgets' use of
// them.
struct Screen {
    Screen() {
        vx::test::setUpMathStatics();
        std::vector<std::string> texts(16, "%1");
        texts.push_back("CHOOSE YOUR NEXT MISSION");
        const char* words[] = {"RAMP", "LOOP", "FLIP", "CANYON", "DESERT", "NIGHT", "STUNT"};
        for (int i = 0; i < ROWS; ++i) {
            std::string t = "MISSION";
            // Three to seven words follow MISSION, in a cycle of five rows, and the starting word
            // moves on by one each row. Row 0 reads MISSION RAMP LOOP FLIP.
            for (int k = 0; k < 3 + i % 5; ++k) {
                t += std::string(" ") + words[(i + k) % 7];
            }
            texts.push_back(t);
        }
        testsupport::MemoryBundle::install({{"r287.bin", stringTableFile(texts)}});
        core::graphics::BitmapFont::BitmapFont_globalStaticCreate();
        Text::Text_globalStaticCreate();
        JavaPtr<JArray<int32_t>> ids(new JArray<int32_t>(1));
        (*ids)[0] = Text::STRING_TABLE;
        Text::resetForTests(ids);
        Text::setLocale(0);
        installFont();

        int32_t icon = store.addInts(16, std::vector<int32_t>(16 * 16, 0));
        Widget::setScrollIndicators(store.addInts(24, std::vector<int32_t>(24 * 10, 0)),
                                    store.addInts(24, std::vector<int32_t>(24 * 10, 0)));
        // Appends one type row and returns its index: 0 for the first call, 1 for the second.
        // Columns not named by the caller keep the defaults set here, or zero.
        auto type = [&](std::vector<std::pair<int, int32_t>> cells) {
            std::vector<int32_t> row(Widget::TYPE_COLUMNS, 0);
            row[Widget::COL_TYPE] = Widget::TYPE_CONTAINER;
            // Zero would be a real text, the first template, so no text is written as -1.
            row[Widget::COL_TEXT] = -1;
            row[Widget::COL_IMAGE] = -1;
            row[Widget::COL_ENABLED_CONDITION] = 1;
            row[Widget::COL_VISIBLE_CONDITION] = 1;
            for (auto [column, value] : cells) {
                row[static_cast<size_t>(column)] = value;
            }
            typeCells.insert(typeCells.end(), row.begin(), row.end());
            return static_cast<int32_t>(typeCells.size() / Widget::TYPE_COLUMNS) - 1;
        };
        int32_t screen = type({{Widget::COL_LAYOUT, Widget::LAYOUT_MAXIMIZE},
                               {Widget::COL_SPACING_X, 4},
                               {Widget::COL_SPACING_Y, 4}});
        int32_t title = type({{Widget::COL_TYPE, Widget::TYPE_TEXT},
                              {Widget::COL_TEXT, FIRST_TEXT},
                              {Widget::COL_ANCHOR, 16 | 1}});
        int32_t softkeys = type({{Widget::COL_LAYOUT, Widget::LAYOUT_INPLACE_MINIMIZE},
                                 {Widget::COL_ANCHOR, 32 | 4},
                                 {Widget::COL_FIXED_HEIGHT, 30}});
        int32_t softkey = type({{Widget::COL_TYPE, Widget::TYPE_IMAGE},
                                {Widget::COL_IMAGE, icon},
                                {Widget::COL_ANCHOR, 32 | 8}});
        int32_t list = type({{Widget::COL_LAYOUT, Widget::LAYOUT_VFLOW},
                             {Widget::COL_ANCHOR, 4 | 2},
                             {Widget::COL_SCROLLING, 1},
                             {Widget::COL_SPACING_Y, 2}});
        int32_t row = type({{Widget::COL_LAYOUT, Widget::LAYOUT_HFLOW},
                            {Widget::COL_ANCHOR, 1},
                            {Widget::COL_SELECTABLE, 1},
                            {Widget::COL_LIST_ITEM, 1},
                            {Widget::COL_SPACING_X, 6}});
        // Neither this type nor its nodes name a text; build() hands each label the text of its
        // row.
        int32_t label = type({{Widget::COL_TYPE, Widget::TYPE_TEXT},
                              {Widget::COL_ANCHOR, 2 | 4},
                              {Widget::COL_CONTENT_TYPE, 1}});
        int32_t image = type({{Widget::COL_TYPE, Widget::TYPE_IMAGE},
                              {Widget::COL_IMAGE, icon},
                              {Widget::COL_ANCHOR, 2}});
        // Appends a node of five cells: its own index, first child, next sibling, text and type.
        // The links start at -1 and are filled in by link.
        auto node = [&](int32_t t, int32_t text) {
            treeCells.insert(treeCells.end(),
                             {static_cast<int32_t>(treeCells.size() / 5), -1, -1, text, t});
            return static_cast<int32_t>(treeCells.size() / 5) - 1;
        };
        // Chains the children: the parent's column 1 gets the first child, and each child's column
        // 2 the next one, while the last keeps -1. With the softkey bar at node 1 and its keys at
        // 2 and 3, cell 6 becomes 2 and cell 12 becomes 3. The list must not be empty, since
        // children[0] is read unchecked.
        auto link = [&](int32_t parent, const std::vector<int32_t>& children) {
            treeCells[static_cast<size_t>(parent * 5 + 1)] = children[0];
            for (size_t i = 0; i + 1 < children.size(); ++i) {
                treeCells[static_cast<size_t>(children[i] * 5 + 2)] = children[i + 1];
            }
        };
        root = node(screen, -1);
        int32_t keys = node(softkeys, -1);
        link(keys, {node(softkey, -1), node(softkey, -1)});
        int32_t listRow = node(list, -1);
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < ROWS; ++i) {
            // The text id sits on the row node, not on the label; the + 1 skips the title.
            int32_t r = node(row, FIRST_TEXT + 1 + i);
            link(r, {node(label, -1), node(image, -1)});
            rows.push_back(r);
        }
        link(listRow, rows);
        link(root, {node(title, -1), keys, listRow});
        // Stored only now, because link goes back and patches cells of earlier nodes.
        typeTable = store.addInts(Widget::TYPE_COLUMNS, typeCells);
        treeTable = store.addInts(5, treeCells);
        handler = jnew<core::ActionHandler>();
        area = jnew<core::Rect>();
        area->set(0, 0, 480, 320);
    }

    // The menu fills each row's text from its item row (column 3 here).
    JavaPtr<Widget> build() {
        JavaPtr<Widget> w = jnew<Widget>();
        w->VELMinvokeconstructor();
        w->initWidget(typeTable, treeTable, root);
        // The list is the only type with COL_SCROLLING set, so the search can find no other
        // widget.
        JavaPtr<Widget> list = w->findFirst(Widget::FLAG_SCROLLABLE);
        for (int32_t i = 0; i < list->getNumChildren(); ++i) {
            JavaPtr<Widget> row = list->getChild(i);
            // The widget id serves as the row number in the tree table, which works because node
            // writes each row's own index into column 0.
            row->setTextRecursive(store.getValue(treeTable, row->getWidgetID(), 3));
        }
        // Layout comes after the texts are set, so that it measures the real row texts.
        w->validate(area, handler);
        return w;
    }

    vx::test::TableStore store;
    std::vector<int32_t> typeCells;
    std::vector<int32_t> treeCells;
    int32_t typeTable = -1;
    int32_t treeTable = -1;
    int32_t root = -1;
    JavaPtr<core::ActionHandler> handler;
    JavaPtr<core::Rect> area;
};

// Built on the first call, which each benchmark makes before its timed loop, then shared by all of
// them and never deleted.
Screen& screen() {
    static Screen* s = new Screen();
    return *s;
}

void BuildAndValidateScreen(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) {
        // The handle goes out of scope within the iteration, so releasing the tree is timed as
        // well.
        JavaPtr<Widget> w = s.build();
        benchmark::DoNotOptimize(w->getBounds()->bottom);
    }
    // The root, the title, the softkey bar with its two keys, the list, and a row, label and image
    // for each of the 30 items: 96 widgets.
    state.counters["widgets"] = 1 + 1 + 3 + 1 + 3 * ROWS;
}
BENCHMARK(BuildAndValidateScreen)->Unit(benchmark::kMicrosecond);

// The baseline: breaking the same texts as the layout does.
void BreakTheSameTexts(benchmark::State& state) {
    // Called only for its side effect: the texts and the font must be installed before a line can
    // be broken.
    screen();
    for (auto _ : state) {
        // 472 is the 480-pixel screen width less the screen's spacing of 4 on either side.
        Text::breakLine(FIRST_TEXT, 0, 472);
        for (int32_t i = 0; i < ROWS; ++i) {
            Text::breakLine(FIRST_TEXT + 1 + i, 0, 472);
        }
        benchmark::DoNotOptimize(Text::getLineBreaks(FIRST_TEXT));
    }
}
BENCHMARK(BreakTheSameTexts)->Unit(benchmark::kMicrosecond);

// One frame of a menu over the built screen: the condition pass, a drag
// step of the list (up and down over 300 pixels) and the draw.
void MenuFrame(benchmark::State& state) {
    Screen& s = screen();
    // Built once, outside the loop, so a frame's time holds no construction or first layout.
    JavaPtr<Widget> w = s.build();
    JavaPtr<Widget> list = w->findFirst(Widget::FLAG_SCROLLABLE);
    JavaPtr<vx::test::RecordingGraphics> g = jnew<vx::test::RecordingGraphics>();
    g->VELMinvokeconstructor();
    g->countOnly = true;
    list->startScrolling(0, 0);
    int32_t finger = 0;
    int32_t step = -3;
    for (auto _ : state) {
        w->handleConditions(s.handler);
        finger += step;
        // The finger overshoots by one step before turning: from 0 it goes down to -303, turns,
        // climbs to 3 and turns again. The next step is always back within the limits, so the
        // direction cannot flip twice in a row.
        if (finger < -300 || finger > 0) {
            step = -step;
        }
        list->setScrollPosition(0, finger);
        w->draw(g);
    }
    benchmark::DoNotOptimize(g->count);
    // The count covers the whole run; kAvgIterations divides it by the iterations to give calls
    // per frame.
    state.counters["calls/frame"] =
        benchmark::Counter(static_cast<double>(g->count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
