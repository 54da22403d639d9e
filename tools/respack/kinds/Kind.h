// tools::respack::Kind: one module per resource kind turns a manifest entry
// into its encoded record. A kind names the manifest "type" words it serves;
// KindRegistry finds the module for an entry. Later content kinds (textures,
// fonts, meshes, ...) add a module and a registry row.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Resource.h"

namespace tools::respack {

// One entry of the manifest as other kinds see it: sources name images and
// tables by these names. `entry` is the entry itself (read-only), for a kind
// that reads another entry's source (a widget tree reads its type table's).
struct ManifestEntry {
    int id = -1;
    std::string name;
    std::string type;
    const nlohmann::json* entry = nullptr;
};

// What a kind may read besides its entry: files relative to the manifest and
// a read-only view of every entry of the manifest.
struct SourceContext {
    SourceContext(std::filesystem::path dir = {}) : baseDir(std::move(dir)) {}

    std::filesystem::path baseDir;
    std::vector<ManifestEntry> entries;
    // 2D images (fonts' glyph images and "image" entries) as 0xAARRGGBB int
    // tables for the lcdui graphics instead of the GL renderer's textures.
    bool imagesAsPixels = false;
    // The entry of that name, or null.
    const ManifestEntry* findByName(const std::string& name) const;
    // Reads a file named by the entry; BuildError when it cannot.
    std::vector<uint8_t> readFile(const std::string& relative, const std::string& who) const;
};

// A resource a kind writes besides the entry's own (a source that fills
// several tables names their ids itself).
struct ExtraResource {
    int id = -1;
    std::string name;
    Encoded encoded;
};

class Kind {
  public:
    virtual ~Kind() = default;
    // True when this module encodes the manifest type word.
    virtual bool serves(const std::string& typeWord) const = 0;
    // Encodes the entry; who names it in messages. BuildError on bad data.
    virtual Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                           const std::string& who) const = 0;
    // The same, for kinds that also write further resources into extras;
    // they take the entry's placement and compression.
    virtual Encoded encode(const nlohmann::json& entry, const SourceContext& source,
                           const std::string& who, std::vector<ExtraResource>& extras) const {
        (void)extras;
        return encode(entry, source, who);
    }
};

class KindRegistry {
  public:
    // The module serving typeWord, or null.
    static const Kind* find(const std::string& typeWord);
    // The type words known, for messages.
    static std::string knownTypes();
};

}  // namespace tools::respack
