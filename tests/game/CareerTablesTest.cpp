// The bundle's own career tables: medals (289), statistics (456) and
// achievements (457) have the rows and kinds the game counts with, every
// text they name is in the English texts, every medal picture is an image
// of the manifest and every achievement picture an object with a mesh, and every achievement is
// earned by a condition the game answers.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "BikeFixtures.h"
#include "TableStore.h"
#include "core/tables/Tables.h"

namespace vx::test {
namespace {

using core::tables::Tables;

nlohmann::json careerContent(const char* file) {
    std::ifstream in(std::string(VX_CONTENT_DIR) + "/" + file);
    return nlohmann::json::parse(in);
}

TEST(CareerTables, TheBundlesMedalsStatisticsAndAchievementsAreComplete) {
    TableStore store;
    ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
    std::set<int32_t> texts;
    const nlohmann::json english = careerContent("texts/en.json");
    for (const auto& t : english["texts"]) {
        texts.insert(t["id"].get<int32_t>());
    }
    std::set<int32_t> images, meshes;
    const nlohmann::json manifest = careerContent("manifest.json");
    for (const auto& r : manifest["resources"]) {
        if (r["type"] == "image") {
            images.insert(r["id"].get<int32_t>());
        } else if (r["type"] == "mesh") {
            meshes.insert(r["id"].get<int32_t>());
        }
    }
    ASSERT_EQ(Tables::getHeight(289), 4);
    ASSERT_EQ(Tables::getHeight(456), 25);
    ASSERT_EQ(Tables::getHeight(457), 14);
    int32_t lastValue = -1;
    for (int32_t medal = 0; medal < 4; ++medal) {
        EXPECT_TRUE(texts.count(Tables::getValue(289, medal, 0))) << medal;
        const int32_t picture = Tables::getValue(289, medal, 1);
        EXPECT_TRUE(picture < 0 || images.count(picture)) << medal;
        EXPECT_GT(Tables::getValue(289, medal, 2), lastValue) << "medal values rise";
        lastValue = Tables::getValue(289, medal, 2);
    }
    for (int32_t row = 0; row < 25; ++row) {
        const int32_t kind = Tables::getValue(456, row, 1);
        const bool maximum = row == 17 || row == 18 || row == 19 || row == 21;
        EXPECT_EQ(kind == 3, maximum) << row;
        if (row == 20) {
            EXPECT_EQ(kind, 4);
        }
        EXPECT_TRUE(texts.count(Tables::getValue(456, row, 0))) << row;
        EXPECT_TRUE(texts.count(Tables::getValue(456, row, 3))) << row;
        EXPECT_EQ(Tables::getValue(456, row, 4), 0) << row;
    }
    const std::set<int32_t> answered = {16, 20, 25, 27, 28, 30, 43};
    for (int32_t row = 0; row < 14; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            EXPECT_TRUE(texts.count(Tables::getValue(457, row, column))) << row << " " << column;
        }
        const int32_t condition = Tables::getValue(457, row, 5);
        EXPECT_TRUE(answered.count(condition & 0x3FF)) << row;
        if ((condition & 0x3FF) == 16) {
            EXPECT_LT((condition >> 10) & 0x7FF, 25) << row;
            EXPECT_EQ(Tables::getValue(457, row, 4), 1) << "statistic progress shown, " << row;
        }
        EXPECT_EQ(Tables::getValue(457, row, 6), 0) << row;
        // The award screen draws the picture as an object: a row of the
        // object table with a mesh of its own.
        const int32_t picture = Tables::getValue(457, row, 7);
        ASSERT_GE(picture, 0) << row;
        ASSERT_LT(picture, Tables::getHeight(330)) << row;
        EXPECT_TRUE(meshes.count(Tables::getValue(330, picture, 5))) << row;
    }
}

}  // namespace
}  // namespace vx::test
