// respack's widget type and widget tree tables: readable sources compiled
// into the tables the widgets read (back through core::RM), pinned rows,
// names resolved through the manifest, each validation rule refusing with a
// message that names the row, dump-tree, and the game's own menus content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Manifest.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "core/RM.h"
#include "kinds/WidgetTreeKind.h"
#include "kinds/WidgetTypesKind.h"

namespace {

namespace fs = std::filesystem;
using core::RM;
using nlohmann::json;
using testsupport::MemoryBundle;
using tools::respack::BuildError;
using tools::respack::Manifest;
using tools::respack::PackBuilder;
using tools::respack::SourceContext;
using tools::respack::WidgetTreeKind;
using tools::respack::WidgetTreeTable;
using tools::respack::WidgetTypesKind;

// A scratch directory for one test's JSON sources, removed by the destructor even when an ASSERT
// leaves the test early. Pass it by reference: a copy's destructor would delete the directory
// while the original still uses it.
class WidgetSourceDir {
  public:
    WidgetSourceDir() {
        // The random suffix keeps test processes running at the same time out of each other's
        // directories.
        path =
            fs::temp_directory_path() / ("widget-tables-" + std::to_string(std::random_device()()));
        fs::create_directories(path);
    }
    ~WidgetSourceDir() { fs::remove_all(path); }
    // Replaces a file of the same name. The temporary stream closes at the end of the statement,
    // so a build started afterwards reads the complete text.
    void write(const std::string& name, const json& j) const {
        std::ofstream(path / name, std::ios::binary) << j.dump(1);
    }
    fs::path path;
};

// A manifest of an image, a type table and a tree table read from the two
// sources given.
json widgetManifest() {
    // The order matters: tests below take the type entry as resources[1] and the tree entry as
    // resources[2]. The ids come back in the RM lookups, and "arrow" gives the icon type an image
    // to resolve by name.
    return {{"resources",
             {{{"id", 40}, {"name", "arrow"}, {"type", "blob"}, {"hex", "0002000300"}},
              {{"id", 291}, {"name", "types"}, {"type", "widget-types"}, {"file", "types.json"}},
              {{"id", 292}, {"name", "trees"}, {"type", "widget-tree"}, {"file", "trees.json"}}}}};
}

// Only "list" pins its row, 3. The others take the free rows in source order: screen 0, row 1,
// icon 2. The expected tables and messages below rest on this numbering, so a type added or moved
// here changes them.
json smallTypes() {
    return {{"types",
             {{{"name", "screen"}, {"layout", "maximize"}, {"spacing", {4, 2}}},
              {{"name", "list"},
               {"row", 3},
               {"layout", "vflow"},
               {"scrolling", "center"},
               {"anchor", "top hcenter"}},
              {{"name", "row"},
               {"kind", "text"},
               {"text", 17},
               {"selectable", true},
               {"on-click", 1029},
               {"colour", "0x80FF0000"},
               {"takes", {"text"}}},
              {{"name", "icon"},
               {"kind", "image"},
               {"image", "arrow"},
               {"image-bounds", "width start"}}}}};
}

// Two roots, one naming its type and one giving the type's row number. Ids 0 and 7 are pinned; the
// other nodes take the free rows depth first: screen 1, icon 2, and the list's two children 3 and
// 4.
json smallTrees() {
    return {
        {"types", "types"},
        {"trees",
         {{{"type", "screen"},
           {"children",
            {{{"type", "icon"}},
             {{"type", "list"}, {"id", 0}, {"children", {{{"type", "row"}}, {{"type", "row"}}}}}}}},
          {{"type", 3}, {"id", 7}}}}};
}

// Runs the complete build from the manifest in memory; the directory in the source context is
// where types.json and trees.json are looked up.
PackBuilder::Bundle buildWidgetBundle(const WidgetSourceDir& dir) {
    return PackBuilder::build(Manifest::parse(widgetManifest(), SourceContext{dir.path}));
}

// Gives the BuildError's text, or "accepted" when the build succeeds. No expected message contains
// that word, so a source wrongly let through fails the caller's search. Other exceptions pass
// through and fail the test.
std::string refusal(const WidgetSourceDir& dir) {
    try {
        buildWidgetBundle(dir);
    } catch (const BuildError& e) {
        return e.what();
    }
    return "accepted";
}

// Takes the sources through the whole way: build the bundle, install it in memory, load it with
// RM, then read single cells as (resource id, row, column).
TEST(WidgetTables, SourcesCompileToTheTablesTheWidgetsRead) {
    WidgetSourceDir dir;
    dir.write("types.json", smallTypes());
    dir.write("trees.json", smallTrees());
    auto bundle = buildWidgetBundle(dir);
    MemoryBundle::install(MemoryBundle::Files(bundle.begin(), bundle.end()));
    // RM::load works in steps and is called again as long as it returns true. The cap of 1000 ends
    // the test with a failure, not a hang, if loading does not finish.
    for (int calls = 0; calls < 1000 && RM::load(); ++calls) {
    }
    ASSERT_TRUE(RM::isLoaded());

    // Types: pinned "list" at row 3, the others in order around it.
    ASSERT_EQ(RM::getWidth(291), 23);
    // With no gap left by the pinned row 3, four types make exactly four rows.
    ASSERT_EQ(RM::getHeight(291), 4);
    EXPECT_EQ(RM::getValue(291, 0, 4), 1);       // maximize
    EXPECT_EQ(RM::getValue(291, 0, 15), 4);      // spacing x
    EXPECT_EQ(RM::getValue(291, 3, 14), 2);      // centre scrolling
    EXPECT_EQ(RM::getValue(291, 3, 5), 16 | 1);  // top hcenter
    EXPECT_EQ(RM::getValue(291, 1, 0), 1);       // "row" is a text
    EXPECT_EQ(RM::getValue(291, 1, 7), 1);       // selectable
    EXPECT_EQ(RM::getValue(291, 1, 13), 1029);   // click action
    // The colour has its top bit set, so it comes back from the table as a negative int and the
    // expected value needs the cast.
    EXPECT_EQ(RM::getValue(291, 1, 20), static_cast<int>(0x80FF0000u));
    EXPECT_EQ(RM::getValue(291, 1, 22), 1);
    EXPECT_EQ(RM::getValue(291, 1, 9), 1);      // always enabled
    EXPECT_EQ(RM::getValue(291, 2, 3), 40);     // "arrow" by name
    EXPECT_EQ(RM::getValue(291, 2, 4), 0x600);  // minimize + width + start
    EXPECT_EQ(RM::getValue(291, 0, 3), -1);     // no image

    // Tree: the list pinned at 0, the others in order on the free rows, 7 pinned.
    ASSERT_EQ(RM::getWidth(292), 5);
    // The highest pinned id sets the height: row 7 makes 8 rows, although only 6 nodes exist.
    ASSERT_EQ(RM::getHeight(292), 8);
    // Columns are the row's own number, first child, next sibling, parent and type row, with -1
    // for none. The screen in row 1 points to its first child 2, whose sibling is 0, the list.
    // Roots are not chained to each other: rows 1 and 7 have neither parent nor sibling.
    const int expected[][5] = {
        {0, 3, -1, 1, 3},                            // list: children 3, 4
        {1, 2, -1, -1, 0},                           // screen: icon, then the list
        {2, -1, 0, 1, 2},                            // icon
        {3, -1, 4, 0, 1},                            // rows
        {4, -1, -1, 0, 1},    {-1, -1, -1, -1, -1},  // unused
        {-1, -1, -1, -1, -1}, {7, -1, -1, -1, 3},
    };
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(RM::getValue(292, r, c), expected[r][c]) << "row " << r << " column " << c;
        }
    }
    // Follows the links: row 1 leads to child 2, then to sibling 0, which has no further sibling.
    EXPECT_EQ(RM::getNumChildren(292, 1), 2);
    // Puts an empty bundle in place, so that later tests do not find this one's files.
    MemoryBundle::install({});
}

TEST(WidgetTables, EachRuleRefusesWithTheRow) {
    // Each case breaks one rule and expects a fragment of the message. In the nesting case the
    // lists land on rows 0, 1, 3 and the pinned 9, which makes 4; the screen in row 2 lies on the
    // same path but does not scroll and is not counted. In the gap case, types at rows 0 and 2
    // leave row 1 undefined, although it is below the table's height.
    struct Case {
        const char* what;
        json types;
        json trees;
        const char* message;
    } cases[] = {
        {"type name unknown",
         smallTypes(),
         {{"types", "types"},
          {"trees", {{{"type", "screen"}, {"children", {{{"type", "nope"}}}}}}}},
         "trees[0].children[0] (row 1): no widget type is named \"nope\""},
        {"type row not defined",
         smallTypes(),
         {{"types", "types"}, {"trees", {{{"type", 2}}, {{"type", 5}}}}},
         "row 1: type row 5 is not a type"},
        {"type row in a gap",
         json{{"types", {{{"name", "a"}}, {{"name", "b"}, {"row", 2}}}}},
         {{"types", "types"}, {"trees", {{{"type", 1}}}}},
         "row 0: type row 1 is not a type"},
        {"tree row pinned twice",
         smallTypes(),
         {{"types", "types"}, {"trees", {{{"type", 0}, {"id", 4}}, {{"type", 0}, {"id", 4}}}}},
         "row 4 is pinned by trees[0] and trees[1]"},
        {"type row pinned twice",
         json{{"types", {{{"name", "a"}, {"row", 1}}, {{"name", "b"}, {"row", 1}}}}},
         {{"types", "types"}, {"trees", json::array()}},
         "row 1 is pinned by \"a\" and \"b\""},
        {"four nested scrollables",
         smallTypes(),
         {{"types", "types"},
          {"trees",
           {{{"type", "list"},
             {"children",
              {{{"type", "list"},
                {"children",
                 {{{"type", "screen"},
                   {"children",
                    {{{"type", "list"},
                      {"children", {{{"type", "row"}}, {{"type", "list"}, {"id", 9}}}}}}}}}}}}}}}}},
         "row 9: 4 nested scrollable widgets on the path from root row 0"},
        {"unknown type field",
         json{{"types", {{{"name", "a"}, {"colur", 1}}}}},
         {{"types", "types"}, {"trees", json::array()}},
         "type \"a\" (row 0): unknown field \"colur\""},
        {"image not in the manifest",
         json{{"types", {{{"name", "a"}, {"image", "nope"}}}}},
         {{"types", "types"}, {"trees", json::array()}},
         "type \"a\" (row 0): \"image\": no manifest entry is named \"nope\""},
        {"bad anchor word",
         json{{"types", {{{"name", "a"}, {"anchor", "top middle"}}}}},
         {{"types", "types"}, {"trees", json::array()}},
         "\"middle\" is not one of"},
        {"label and value row with one child",
         smallTypes(),
         {{"types", "types"},
          {"trees", {{{"type", "row"}, {"id", 30}, {"children", {{{"type", "row"}}}}}}}},
         "row 30 (the label and value row) needs 2 children, it has 1"},
        {"trick row with two children",
         smallTypes(),
         {{"types", "types"},
          {"trees",
           {{{"type", "row"}, {"id", 31}, {"children", {{{"type", "row"}}, {{"type", "row"}}}}}}}},
         "row 31 (the trick row) needs 3 children, it has 2"},
        {"types entry missing",
         smallTypes(),
         {{"types", "arrow"}, {"trees", json::array()}},
         "no \"widget-types\" entry is named \"arrow\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so no source is left over from the case before.
        WidgetSourceDir dir;
        dir.write("types.json", c.types);
        dir.write("trees.json", c.trees);
        std::string message = refusal(dir);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(".json"), std::string::npos) << message;  // names the file
    }
}

// Builds the tree from the inside out. The leaf is one level and the loop wraps it MAX_DEPTH
// times, so the result is one level over the limit. The wrappers are screens, which do not scroll;
// nested lists would break the rule on nested scrollables too.
TEST(WidgetTables, DeepTreesAreRefused) {
    json node = {{"type", "row"}};
    for (int level = 0; level < WidgetTreeKind::MAX_DEPTH; ++level) {
        node = {{"type", "screen"}, {"children", {node}}};
    }
    WidgetSourceDir dir;
    dir.write("types.json", smallTypes());
    dir.write("trees.json", {{"types", "types"}, {"trees", {node}}});
    EXPECT_NE(refusal(dir).find("more than " + std::to_string(WidgetTreeKind::MAX_DEPTH) +
                                " levels deep"),
              std::string::npos)
        << refusal(dir);
}

// Links that a nested source cannot write, checked on hand-made tables.
TEST(WidgetTables, CheckRefusesBrokenLinks) {
    // The trees file is not written here: only the types are read from disk, and the rows are set
    // by hand below.
    WidgetSourceDir dir;
    dir.write("types.json", smallTypes());
    json manifest = widgetManifest();
    SourceContext source{dir.path};
    // The entries refer to their JSON through a pointer, so the manifest is kept in a variable for
    // as long as the source is used.
    source.entries = Manifest::view(manifest);
    WidgetTreeTable tree;
    tree.types = WidgetTypesKind::read(manifest["resources"][1], source, "types");
    // Rows have the same five columns as the compiled table. In the sibling cycle, row 1 is linked
    // first by row 0 as a child and then by row 2 as a sibling, so it is reported as linked twice.
    // In the cycle without a root, rows 0 and 1 are each linked just once, so that rule lets them
    // pass and the cycle rule has to catch them. A self link is the shortest such cycle.
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 5>> rows;
        const char* message;
    } cases[] = {
        {"child outside", {{0, 3, -1, -1, 0}}, "row 0: its first child 3 is not a row"},
        {"sibling to an unused row",
         {{0, -1, 1, -1, 0}, {-1, -1, -1, -1, -1}},
         "row 0: its next sibling 1 is not a row"},
        {"row linked twice",
         {{0, 2, -1, -1, 0}, {1, 2, -1, -1, 0}, {2, -1, -1, -1, 0}},
         "row 2 is linked twice (from rows 0 and 1)"},
        {"sibling cycle",
         {{0, 1, -1, -1, 0}, {1, -1, 2, 0, 0}, {2, -1, 1, 0, 0}},
         "row 1 is linked twice"},
        {"cycle without a root", {{0, 1, -1, -1, 0}, {1, 0, -1, -1, 0}}, "row 0 lies on a cycle"},
        {"self link", {{0, 0, -1, -1, 0}}, "row 0 lies on a cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the rows change between cases; the types read above serve them all.
        tree.rows = c.rows;
        try {
            WidgetTreeKind::check(tree, "trees.json");
            // Reached only when check did not throw. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(WidgetTables, DumpTreePrintsTheCompiledTree) {
    WidgetSourceDir dir;
    dir.write("types.json", smallTypes());
    dir.write("trees.json", smallTrees());
    json manifest = widgetManifest();
    SourceContext source{dir.path};
    source.entries = Manifest::view(manifest);
    // Reads the tree without building a bundle; the entries in the source let it find the "types"
    // entry that the tree names.
    WidgetTreeTable tree = WidgetTreeKind::read(manifest["resources"][2], source, "trees");
    // The dump starts at the given row and follows the links, indenting two spaces a level.
    // Children therefore stand in display order, not row order: row 0, the list, comes after row
    // 2, the icon.
    EXPECT_EQ(WidgetTreeKind::dump(tree, 1),
              "row 1: screen (type row 0, container, maximize)\n"
              "  row 2: icon (type row 2, image)\n"
              "  row 0: list (type row 3, container, vflow, scrolls centred)\n"
              "    row 3: row (type row 1, text)\n"
              "    row 4: row (type row 1, text)\n");
    // Row 5 lies inside the table but is unused, and 99 is beyond its 8 rows; both are refused as
    // a place to start.
    EXPECT_THROW(WidgetTreeKind::dump(tree, 5), BuildError);
    EXPECT_THROW(WidgetTreeKind::dump(tree, 99), BuildError);
}

TEST(WidgetTables, ContentMenusBuildWithTheirNamedNodes) {
    fs::path manifestFile = fs::path(VX_CONTENT_DIR) / "manifest.json";
    json manifest = Manifest::load(manifestFile);
    // File names in the manifest are relative to its own directory, so that becomes the base
    // directory.
    SourceContext source{manifestFile.parent_path()};
    source.entries = Manifest::view(manifest);
    // Checks the first widget-tree entry and returns; the loop runs to its end only when there is
    // none, and then the failure below is recorded.
    for (const auto& e : source.entries) {
        if (e.type == "widget-tree") {
            WidgetTreeTable tree = WidgetTreeKind::read(*e.entry, source, e.name);
            // The statistics row and the trick row the game builds by id; the
            // statistics row is of type 26, so that the game puts it into the list.
            EXPECT_NE(WidgetTreeKind::dump(tree, 30).find("pair-row (type row 26,"),
                      std::string::npos);
            EXPECT_NE(WidgetTreeKind::dump(tree, 31).find("trick-row"), std::string::npos);
            return;
        }
    }
    ADD_FAILURE() << "no widget-tree entry in the content manifest";
}

}  // namespace
