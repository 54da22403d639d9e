// tools::respack::Manifest: reads the JSON manifest of a bundle. The document
// is {"resources": [entry, ...]}; an entry names its "id" (0 to 470), its
// "type" (a kind's type word), where it goes ("place": "main" (default),
// "file" for its own r<id>.bin, or "subpack" with "subpack": n for g<n>.bin),
// "compress" (default false), an optional "name" and "comment", and the data
// fields of its kind. Unknown fields are refused, so a misspelt one is caught.
// Files named by entries are relative to the manifest's folder.
#pragma once

#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "Resource.h"
#include "kinds/Kind.h"

namespace tools::respack {

class Manifest {
  public:
    // Parses and encodes every entry; BuildError names the entry and field.
    // imagesAsPixels: see SourceContext.
    static std::vector<Resource> read(const std::filesystem::path& manifestFile,
                                      bool imagesAsPixels = false);
    // Encodes every entry of document; source.entries is filled from it.
    static std::vector<Resource> parse(const nlohmann::json& document, const SourceContext& source);
    // The parsed JSON of a manifest file; BuildError when unreadable.
    static nlohmann::json load(const std::filesystem::path& manifestFile);
    // The entries' ids, names and types (refuses a name given twice); the
    // view points into document.
    static std::vector<ManifestEntry> view(const nlohmann::json& document);
};

}  // namespace tools::respack
