// respack: builds the game's bundle files (res.bin, g<n>.bin, r<id>.bin) from
// a JSON manifest. Usage: respack MANIFEST OUTDIR [--stamp FILE]
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "Manifest.h"
#include "PackBuilder.h"

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: respack MANIFEST OUTDIR [--stamp FILE]\n"
            "Builds res.bin, g<n>.bin and r<id>.bin from the JSON manifest into OUTDIR;\n"
            "--stamp touches FILE after a successful build.\n");
        return argc < 3 ? 2 : 0;
    }
    try {
        auto resources = tools::respack::Manifest::read(argv[1]);
        auto bundle = tools::respack::PackBuilder::build(resources);
        tools::respack::PackBuilder::write(bundle, argv[2]);
        if (argc >= 5 && std::strcmp(argv[3], "--stamp") == 0) {
            std::ofstream stamp(argv[4], std::ios::trunc);
            stamp << resources.size() << " resources\n";
        }
        std::printf("respack: %zu resources, %zu files into %s\n", resources.size(), bundle.size(),
                    argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "respack: error: %s\n", e.what());
        return 1;
    }
}
