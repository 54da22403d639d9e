/*
 * Turns a JSON manifest into the list of encoded resources. The work goes in two passes over the
 * same array: view collects a light, tolerant index of the entries, then parseEntry checks each
 * entry strictly and has the kind registered for its type encode it. The index travels in the
 * source context, so an encoder can look up other entries, including later ones. Problems found by
 * the checks here are thrown as BuildError with a description of the entry, and the first one ends
 * the run.
 */
#include "Manifest.h"

#include <fstream>
#include <set>

namespace tools::respack {

namespace {

// One list serves all types, so a field that is known but means nothing to an entry's type passes
// this check. A new field read by an encoder must be added here, or parseEntry rejects the entries
// that use it.
const std::set<std::string> KNOWN_FIELDS = {"id", "name", "type", "place", "subpack", "compress",
                                            "comment", "values", "file", "hex", "width", "height",
                                            "codes", "gesture", "spacing",
                                            // mesh and texture encodings
                                            "position", "positionScale", "normals", "uv", "uvUnit",
                                            "uvScale", "colors", "pad", "format", "mipmap",
                                            // particle types: their sprite table
                                            "sprites",
                                            // int tables: columns naming resources
                                            "tableColumns",
                                            // level tables: effect tables, course
                                            "optionalTables", "course"};

// Runs before the entry is validated, so it tests each field before reading it; contains is simply
// false on a non-object. Without an integer id it falls back to the zero-based position: the
// fourth entry, named logo, becomes "resource #3 (logo)".
std::string describe(const nlohmann::json& entry, size_t position) {
    std::string who = "resource #" + std::to_string(position);
    if (entry.contains("id") && entry.at("id").is_number_integer()) {
        who = "resource " + std::to_string(entry.at("id").get<int64_t>());
    }
    if (entry.contains("name") && entry.at("name").is_string()) {
        who += " (" + entry.at("name").get<std::string>() + ")";
    }
    return who;
}

// Appends the entry's resource followed by any extras its encoder made. All checks and the
// encoding come before the first push, so an entry that throws adds nothing to out.
void parseEntry(const nlohmann::json& entry, const SourceContext& source, size_t position,
                std::vector<Resource>& out) {
    std::string who = describe(entry, position);
    if (!entry.is_object()) {
        throw BuildError(who + ": an entry must be an object");
    }
    for (const auto& field : entry.items()) {
        if (KNOWN_FIELDS.count(field.key()) == 0) {
            throw BuildError(who + ": unknown field \"" + field.key() + "\"");
        }
    }
    Resource r;
    // The presence test must come first because at throws on a missing key. The range is compared
    // in 64 bits, so a huge id is refused here instead of being narrowed to a wrong int below.
    if (!entry.contains("id") || !entry.at("id").is_number_integer() ||
        entry.at("id").get<int64_t>() < 0 || entry.at("id").get<int64_t>() > Limits::MAX_ID) {
        throw BuildError(who + ": \"id\" must be an integer from 0 to " +
                         std::to_string(Limits::MAX_ID));
    }
    r.id = entry.at("id").get<int>();
    r.name = entry.value("name", std::string());
    if (!entry.contains("type") || !entry.at("type").is_string()) {
        throw BuildError(who + ": \"type\" is missing");
    }
    const Kind* kind = KindRegistry::find(entry.at("type").get<std::string>());
    if (kind == nullptr) {
        throw BuildError(who + ": unknown type \"" + entry.at("type").get<std::string>() +
                         "\" (known: " + KindRegistry::knownTypes() + ")");
    }
    std::string place = entry.value("place", std::string("main"));
    if (place == "main") {
        r.placement = Placement::MainPack;
    } else if (place == "file") {
        r.placement = Placement::OwnFile;
    } else if (place == "subpack") {
        r.placement = Placement::SubPack;
        if (!entry.contains("subpack") || !entry.at("subpack").is_number_integer() ||
            entry.at("subpack").get<int64_t>() < 0 ||
            entry.at("subpack").get<int64_t>() > Limits::MAX_SUBPACK) {
            throw BuildError(who + ": \"subpack\" must be an integer from 0 to " +
                             std::to_string(Limits::MAX_SUBPACK));
        }
        r.subpack = entry.at("subpack").get<int>();
    } else {
        throw BuildError(who + ": \"place\" must be \"main\", \"file\" or \"subpack\"");
    }
    // A stray subpack number is an error, since otherwise the entry would go to another place with
    // the number silently ignored.
    if (r.placement != Placement::SubPack && entry.contains("subpack")) {
        throw BuildError(who + ": \"subpack\" given but \"place\" is not \"subpack\"");
    }
    // Tested beforehand because value throws a JSON type error on a non-boolean, which would not
    // name the entry.
    if (entry.contains("compress") && !entry.at("compress").is_boolean()) {
        throw BuildError(who + ": \"compress\" must be true or false");
    }
    r.compress = entry.value("compress", false);
    std::vector<ExtraResource> extras;
    try {
        // Encoders read their own fields from the entry, so a missing or mistyped one surfaces as
        // a JSON exception, which is rethrown with the entry's description in front.
        r.encoded = kind->encode(entry, source, who, extras);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(who + ": " + e.what());
    }
    out.push_back(r);
    for (ExtraResource& extra : extras) {
        // Starting from a copy of the main resource gives each extra the same placement, subpack
        // and compress setting; only the id, name and encoded data are replaced.
        Resource more = r;
        more.id = extra.id;
        more.name = extra.name;
        more.encoded = std::move(extra.encoded);
        out.push_back(std::move(more));
    }
}

}  // namespace

// Fields that are missing or of the wrong type keep their defaults here, as parseEntry reports
// them later. The returned entries point into document, so it must outlive them and stay
// unmodified.
std::vector<ManifestEntry> Manifest::view(const nlohmann::json& document) {
    if (!document.is_object() || !document.contains("resources") ||
        !document.at("resources").is_array()) {
        throw BuildError("manifest: expected {\"resources\": [...]}");
    }
    std::vector<ManifestEntry> entries;
    std::set<std::string> names;
    size_t position = 0;
    for (const nlohmann::json& entry : document.at("resources")) {
        ManifestEntry e;
        e.entry = &entry;
        if (entry.is_object()) {
            if (entry.contains("id") && entry.at("id").is_number_integer()) {
                e.id = entry.at("id").get<int>();
            }
            if (entry.contains("name") && entry.at("name").is_string()) {
                e.name = entry.at("name").get<std::string>();
            }
            if (entry.contains("type") && entry.at("type").is_string()) {
                e.type = entry.at("type").get<std::string>();
            }
        }
        // Sources name entries: a name must say which one.
        if (!e.name.empty() && !names.insert(e.name).second) {
            throw BuildError(describe(entry, position) + ": the name \"" + e.name +
                             "\" is given to another entry too");
        }
        // Even a non-object entry is added, which keeps indexes here equal to positions in the
        // resources array.
        entries.push_back(e);
        ++position;
    }
    return entries;
}

std::vector<Resource> Manifest::parse(const nlohmann::json& document, const SourceContext& source) {
    SourceContext withEntries = source;
    // The index must be complete before the first entry is encoded. It goes into a copy, leaving
    // the caller's context unchanged.
    withEntries.entries = view(document);
    std::vector<Resource> resources;
    size_t position = 0;
    for (const nlohmann::json& entry : document.at("resources")) {
        // One entry can append several resources, so positions in the result need not match
        // positions in the manifest.
        parseEntry(entry, withEntries, position++, resources);
    }
    return resources;
}

nlohmann::json Manifest::load(const std::filesystem::path& manifestFile) {
    std::ifstream in(manifestFile);
    if (!in) {
        throw BuildError("cannot read manifest \"" + manifestFile.string() + "\"");
    }
    nlohmann::json document;
    try {
        // The arguments after the stream mean no callback, exceptions on bad syntax, and comments
        // in the file skipped.
        document = nlohmann::json::parse(in, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        throw BuildError(manifestFile.string() + ": " + e.what());
    }
    return document;
}

std::vector<Resource> Manifest::read(const std::filesystem::path& manifestFile,
                                     bool imagesAsPixels) {
    nlohmann::json document = load(manifestFile);
    // The context gets the manifest's own directory, not the working directory. For a bare file
    // name that path is empty.
    SourceContext source{manifestFile.parent_path()};
    source.imagesAsPixels = imagesAsPixels;
    return parse(document, source);
}

}  // namespace tools::respack
