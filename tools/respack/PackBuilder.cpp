/*
 * Lays encoded resources out as named byte buffers and puts those on disk. build checks each
 * resource and groups the sub-pack members first, then encodes one index per sub-pack in use, and
 * only then writes res.bin in id order and the g files. Its id map points into the caller's
 * vector, so that vector must not change while build runs. write deletes bundle files that its
 * argument lacks, so it must get a complete bundle, not a part of one.
 */
#include "PackBuilder.h"

#include <algorithm>
#include <regex>

#include "LzCompressor.h"
#include "kinds/IndexKind.h"
#include "platform/AtomicFile.h"

namespace tools::respack {

namespace {

std::string who(const Resource& r) {
    std::string text = "resource " + std::to_string(r.id);
    return r.name.empty() ? text : text + " (" + r.name + ")";
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::vector<uint8_t> PackBuilder::record(const Encoded& encoded, bool compress) {
    // An empty body is always stored plain: a compressed body holds a token.
    bool compressed = compress && !encoded.body.empty() && encoded.elementType != TYPE_INDEX;
    std::vector<uint8_t> out;
    // The flag follows the decision above, not the request: an empty body with compress set is
    // written with the flag clear.
    out.push_back(static_cast<uint8_t>(encoded.elementType | (compressed ? FLAG_COMPRESSED : 0)));
    append(out, encoded.header);
    append(out, compressed ? LzCompressor::compress(encoded.body) : encoded.body);
    return out;
}

PackBuilder::Bundle PackBuilder::build(const std::vector<Resource>& resources) {
    std::map<int, const Resource*> byId;
    std::map<int, std::vector<int>> members;  // sub-pack -> member ids, ascending
    for (const Resource& r : resources) {
        if (r.id < 0 || r.id > Limits::MAX_ID) {
            throw BuildError(who(r) + ": id outside 0 to " + std::to_string(Limits::MAX_ID));
        }
        // emplace leaves an existing entry alone and reports false, which is how a repeated id
        // shows up.
        if (!byId.emplace(r.id, &r).second) {
            throw BuildError(who(r) + ": id used twice");
        }
        if (r.encoded.elementType == TYPE_INDEX) {
            throw BuildError(who(r) + ": indexes are made by the builder, not listed");
        }
        if (r.placement == Placement::SubPack) {
            if (r.subpack < 0 || r.subpack > Limits::MAX_SUBPACK) {
                throw BuildError(who(r) + ": sub-pack outside 0 to 31");
            }
            members[r.subpack].push_back(r.id);
        }
    }
    std::map<int, Encoded> indexes;
    for (auto& [pack, ids] : members) {
        // An index takes the id equal to its pack number, so with sub-pack 3 in use a listed
        // resource may not have id 3.
        if (byId.count(pack) != 0) {
            throw BuildError(who(*byId.at(pack)) + ": id " + std::to_string(pack) +
                             " is the index of sub-pack " + std::to_string(pack));
        }
        // The index and the records of the g file both follow this order; sorting only one of them
        // would pair ids with the wrong records.
        std::sort(ids.begin(), ids.end());
        indexes.emplace(pack, IndexKind::encode(ids));
    }

    int count = 0;
    if (!byId.empty()) {
        count = byId.rbegin()->first + 1;
    }
    // An index can lie above every listed id: one resource with id 2 in sub-pack 5 gives 3 from
    // byId, and its index raises count to 6. With no resources count stays 0 and res.bin is just
    // that short.
    if (!indexes.empty()) {
        count = std::max(count, indexes.rbegin()->first + 1);
    }

    Bundle bundle;
    std::vector<uint8_t>& main = bundle["res.bin"];
    appendShort(main, count);
    for (int id = 0; id < count; ++id) {
        auto index = indexes.find(id);
        auto found = byId.find(id);
        if (index != indexes.end()) {
            append(main, record(index->second, false));
        } else if (found == byId.end()) {
            main.push_back(0x00);
        } else {
            const Resource& r = *found->second;
            switch (r.placement) {
                case Placement::MainPack:
                    append(main, record(r.encoded, r.compress));
                    break;
                case Placement::OwnFile:
                    // Only the element type is declared here; whether the body is compressed is
                    // told by the type byte inside the r file.
                    main.push_back(static_cast<uint8_t>(FLAG_OWN_FILE | r.encoded.elementType));
                    bundle["r" + std::to_string(id) + ".bin"] = record(r.encoded, r.compress);
                    break;
                case Placement::SubPack:
                    main.push_back(static_cast<uint8_t>(FLAG_SUBPACK_MEMBER | r.subpack));
                    break;
            }
        }
    }
    for (const auto& [pack, ids] : members) {
        std::vector<uint8_t>& file = bundle["g" + std::to_string(pack) + ".bin"];
        // The pack's own index first, as the loader reads it every time.
        const Encoded& index = indexes.at(pack);
        append(file, index.header);
        append(file, index.body);
        for (int id : ids) {
            const Resource& r = *byId.at(id);
            append(file, record(r.encoded, r.compress));
        }
    }
    return bundle;
}

void PackBuilder::write(const Bundle& bundle, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    // All files are written before any is removed, so a failed write throws while the old files
    // are still there.
    for (const auto& [name, bytes] : bundle) {
        std::string error;
        if (!platform::AtomicFile::write((dir / name).string(), bytes.data(), bytes.size(),
                                         error)) {
            throw BuildError(error);
        }
    }
    static const std::regex bundleFile("(res|g[0-9]+|r[0-9]+)\\.bin");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // The whole name must match, so a file such as g3.bin.bak stays.
        if (entry.is_regular_file() && std::regex_match(name, bundleFile) &&
            bundle.count(name) == 0) {
            std::filesystem::remove(entry.path());
        }
    }
}

}  // namespace tools::respack
