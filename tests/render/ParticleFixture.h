// Shared pieces of the particle tests: a type row written by column name, a
// bundle of particle tables built by respack's library and served from
// memory, and a log sink that keeps the lines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manifest.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "PackBuilder.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "platform/Log.h"
#include "render3d/ParticleSystem3D.h"

namespace particletest {

// Resource ids shared by serveParticleTables, which writes the tables, and makeParticles, which
// passes the first two to the constructor.
constexpr int32_t SPRITES = 420;
constexpr int32_t TYPES = 421;
constexpr int32_t ANIM = 422;        // 4 wide, 2 rows
constexpr int32_t EMPTY_ANIM = 423;  // 0 rows

// The top byte is alpha and the lowest is blue. BLUE has alpha 0x80, which gives the premultiplied
// colour test something to scale by.
constexpr int32_t GREEN = static_cast<int32_t>(0xFF00FF00);
constexpr int32_t RED = static_cast<int32_t>(0xFFFF0000);
constexpr int32_t BLUE = static_cast<int32_t>(0x800000FF);

// A type row with plain defaults: sprite 0, one particle living 8 ticks,
// green, no animation, no trail, no damping, still.
struct TypeRow {
    // One entry per column of the type table, all zero at first, so the constructor sets only the
    // columns whose default differs or is worth showing.
    std::array<int32_t, 25> c{};
    TypeRow() {
        c[0] = 0;
        // Life is counted in 1/1024 of a tick at full speed: 8 * 1024 lasts eight ticks with a
        // bullet factor of 1024.
        c[2] = 8 * 1024;
        c[3] = 1;
        c[4] = 1024;
        c[5] = 1024;
        // With all four colours equal a blend changes nothing, so a test sees one only after
        // setting a column itself.
        c[6] = c[7] = c[8] = c[9] = GREEN;
        // -1 stands for none here and in column 14. Zero would not do for the trail, since it is a
        // valid type index.
        c[10] = -1;
        c[14] = -1;
        c[16] = c[17] = 1024;
    }
    TypeRow& set(int32_t column, int32_t value) {
        c[column] = value;
        return *this;
    }
};

inline nlohmann::json particleTable(int32_t id, int32_t width, const std::vector<int64_t>& cells) {
    return {{"id", id}, {"type", "int"}, {"width", width}, {"values", cells}};
}

// Sprite rows: (texture 0, -, -, base size 2048, -, material 0) twice.
inline void serveParticleTables(const std::vector<TypeRow>& types, int32_t spriteWidth = 6) {
    // Builds the tables in memory, packs them, installs the bundle and loads it. Call it before
    // makeParticles, because types are checked at construction.
    nlohmann::json manifest;
    auto& r = manifest["resources"];
    std::vector<int64_t> sprites = {7, 0, 0, 2048, 0, 5, 8, 0, 0, 1024, 0, 6};
    // Twelve cells do not divide into rows of five, so the narrow table gets a single row of its
    // own.
    if (spriteWidth != 6) {
        sprites = {7, 0, 0, 2048, 0};
    }
    r.push_back(particleTable(SPRITES, spriteWidth, sprites));
    std::vector<int64_t> cells;
    for (const TypeRow& t : types) {
        // Rows are laid end to end, so the position in the vector is the type index: type i starts
        // at cell 25 * i.
        cells.insert(cells.end(), t.c.begin(), t.c.end());
    }
    r.push_back(particleTable(TYPES, 25, cells));
    // Each value names its own place: 22 is row 1, column 2.
    r.push_back(particleTable(ANIM, 4, {10, 11, 12, 13, 20, 21, 22, 23}));
    // A table that exists but has no rows, as distinct from an id that is not served at all.
    r.push_back(
        {{"id", EMPTY_ANIM}, {"type", "int"}, {"width", 4}, {"values", nlohmann::json::array()}});
    auto bundle = tools::respack::PackBuilder::build(tools::respack::Manifest::parse(
        manifest, tools::respack::SourceContext{std::filesystem::temp_directory_path()}));
    testsupport::MemoryBundle::install(
        testsupport::MemoryBundle::Files(bundle.begin(), bundle.end()));
    // Loading goes on for as long as load() returns true. The limit of 1000 calls keeps a load
    // that does not finish from hanging the test.
    for (int calls = 0; calls < 1000 && core::RM::load(); ++calls) {
    }
}

inline JavaPtr<render3d::ParticleSystem3D> makeParticles() {
    return jnew<render3d::ParticleSystem3D>(SPRITES, TYPES);
}

// Draw records of one enumeration.
inline std::vector<std::array<int32_t, 8>> drawRecords(render3d::ParticleSystem3D& ps) {
    std::vector<std::array<int32_t, 8>> out;
    // Starts from the beginning every time, so a test can call this repeatedly between ticks. A
    // null record ends the walk.
    ps.resetEnumeration();
    while (auto rec = ps.vlptr_enumerate()) {
        std::array<int32_t, 8> a{};
        for (int32_t i = 0; i < 8; ++i) {
            a[i] = (*rec)[i];
        }
        out.push_back(a);
    }
    return out;
}

class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        render3d::ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
        // The factor is static and outlives a test, so it is put back to full speed both here and
        // in TearDown.
        render3d::ParticleSystem3D::setBulletFactor(core::math::FM::ONE);
        core::math::FM::setRandomSeed(12345);
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        platform::Log::setSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        platform::Log::setSink({});
        render3d::ParticleSystem3D::setBulletFactor(core::math::FM::ONE);
        testsupport::MemoryBundle::install({});
    }
    std::vector<std::string> logged;
};

}  // namespace particletest
