// vaultrix: the game's executable. Reads the command line and runs the
// application (a window, or headless with --headless).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nativewrappers/iphone/CommandLine.h"
#include "nativewrappers/iphone/ShellMain.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// Where the bundle may be, in order: beside the program; the build tree's
// bundle when the program runs from the build tree it was built in; the
// installed data folder, found from the installed program's own folder.
std::vector<std::string> bundleSearch() {
    std::string here;
    std::string error;
    if (!platform::Paths::executableDirectory(here, error)) {
        return {};
    }
    std::vector<std::string> search{here};
    std::error_code ignored;
    if (std::filesystem::equivalent(here, VX_BUILD_PROGRAM_DIR, ignored)) {
        search.push_back(VX_BUILD_BUNDLE_DIR);
    }
    search.push_back(
        (std::filesystem::path(here) / VX_INSTALLED_DATA_FROM_PROGRAM).lexically_normal().string());
    return search;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(argc, argv, error);
    if (!line) {
        platform::Log::write("%s", error.c_str());
        std::fputs(CommandLine::usage(), stderr);
        return 2;
    }
    if (line->help) {
        std::printf("%s", CommandLine::usage());
        return 0;
    }
    if (line->version) {
        std::printf("Vaultrix %s\n", VX_VERSION);
        return 0;
    }
    return runApplication(*line, bundleSearch());
}
