// vaultrix: the game's executable. Reads the command line and runs the
// application (a window, or headless with --headless).
#include <cstdio>
#include <string>

#include "nativewrappers/iphone/CommandLine.h"
#include "nativewrappers/iphone/ShellMain.h"

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(argc, argv, error);
    if (!line) {
        std::fprintf(stderr, "vaultrix: %s\n%s", error.c_str(), CommandLine::usage());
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
    return runApplication(*line);
}
