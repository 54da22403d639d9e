// respack: builds the game's bundle files (res.bin, g<n>.bin, r<id>.bin) from
// a JSON manifest. Usage: respack MANIFEST OUTDIR [--stamp FILE] [--images pixels]
//                        respack dump-tree MANIFEST NODE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "Manifest.h"
#include "PackBuilder.h"
#include "kinds/WidgetTreeKind.h"
#include "platform/Log.h"

namespace {

// Prints the compiled widget tree under row node of the manifest's
// "widget-tree" entry, for review.
int dumpTree(const char* manifestFile, const char* node) {
    using namespace tools::respack;
    nlohmann::json document = Manifest::load(manifestFile);
    // The context gets the manifest's own folder; a bare file name leaves this path empty.
    SourceContext source{std::filesystem::path(manifestFile).parent_path()};
    source.entries = Manifest::view(document);
    for (const ManifestEntry& e : source.entries) {
        // The first entry of this type is dumped and the loop ends there; later ones are not
        // looked at.
        if (e.type == "widget-tree") {
            std::string who = "resource " + std::to_string(e.id) + " (" + e.name + ")";
            WidgetTreeTable tree = WidgetTreeKind::read(*e.entry, source, who);
            char* end = nullptr;
            long row = std::strtol(node, &end, 10);
            // An unmoved end means no digits, as in "abc"; a leftover character means trailing
            // text, as in "12x". The tree has been read by now, so errors in it are reported
            // before a bad row number.
            if (end == node || *end != '\0') {
                throw BuildError(std::string("\"") + node + "\" is not a row number");
            }
            std::fputs(WidgetTreeKind::dump(tree, static_cast<int>(row)).c_str(), stdout);
            return 0;
        }
    }
    throw BuildError(std::string(manifestFile) + ": no \"widget-tree\" entry");
}

}  // namespace

// Exit codes are 0 for success, 1 for an exception during the work and 2 for wrong usage.
int main(int argc, char** argv) {
    platform::Log::setProgram("respack");
    // The count is tested first, so argv[1] is not touched when it may be absent.
    if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: respack MANIFEST OUTDIR [--stamp FILE] [--images pixels]\n"
            "       respack dump-tree MANIFEST NODE\n"
            "Builds res.bin, g<n>.bin and r<id>.bin from the JSON manifest into OUTDIR;\n"
            "--stamp touches FILE after a successful build; --images pixels writes 2D\n"
            "images and glyph images as pixel tables for the lcdui graphics, not textures.\n"
            "dump-tree prints the compiled widget tree under row NODE of the manifest's\n"
            "widget tree table.\n");
        return argc < 3 ? 2 : 0;
    }
    try {
        if (std::strcmp(argv[1], "dump-tree") == 0) {
            if (argc != 4) {
                platform::Log::write("usage: respack dump-tree MANIFEST NODE");
                return 2;
            }
            return dumpTree(argv[2], argv[3]);
        }
        const char* stampFile = nullptr;
        bool imagesAsPixels = false;
        // Options come in pairs of flag and value, hence the step of two. The i + 1 test keeps a
        // flag at the very end from reading past the arguments; it falls through to the error
        // instead, as does "--images" with a value other than "pixels". If "--stamp" is repeated,
        // the last one counts.
        for (int i = 3; i < argc; i += 2) {
            if (i + 1 < argc && std::strcmp(argv[i], "--stamp") == 0) {
                stampFile = argv[i + 1];
            } else if (i + 1 < argc && std::strcmp(argv[i], "--images") == 0 &&
                       std::strcmp(argv[i + 1], "pixels") == 0) {
                imagesAsPixels = true;
            } else {
                std::fprintf(stderr, "respack: unknown option \"%s\" (see --help)\n", argv[i]);
                return 2;
            }
        }
        // The steps depend on each other in this order, and write is reached only when read and
        // build have returned without throwing.
        auto resources = tools::respack::Manifest::read(argv[1], imagesAsPixels);
        auto bundle = tools::respack::PackBuilder::build(resources);
        tools::respack::PackBuilder::write(bundle, argv[2]);
        // Comes after write so that a failed build leaves the old stamp as it was. Truncating and
        // rewriting the file renews its modification time even when the count is unchanged.
        if (stampFile != nullptr) {
            std::ofstream stamp(stampFile, std::ios::trunc);
            stamp << resources.size() << " resources\n";
        }
        std::printf("respack: %zu resources, %zu files into %s\n", resources.size(), bundle.size(),
                    argv[2]);
        return 0;
    } catch (const std::exception& e) {
        platform::Log::write("error: %s", e.what());
        return 1;
    }
}
