// platform::Paths: where the application bundle (read-only resources) and the
// user's documents directory (saves) are. The bundle is --bundle, else the
// first directory of a search list that holds a bundle (res.bin or
// Default.png); without a list, the directory of the running executable. The
// documents directory is --documents,
// else $XDG_DATA_HOME/vaultrix ($HOME/.local/share/vaultrix when unset), and is
// created when missing, unless only root's privilege would make it in
// another account's folder (AtomicFile::mayCreateIn): then it stays missing,
// and the shell says so. Both come back absolute, as byte strings without a trailing
// separator. Resolved once on the UI thread at start-up.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class Paths {
  public:
    // The two directory flags as given on the command line; null when absent.
    struct Options {
        const char* bundle = nullptr;
        const char* documents = nullptr;
        // Where to look for the bundle without --bundle, in order.
        std::vector<std::string> bundleSearch;
    };

    // Fills out and returns true, or returns false with a message naming the
    // directory and the reason in error (out is then unchanged).
    static bool resolve(const Options& options, Paths& out, std::string& error);

    // mkdir -p with the given mode for each directory made; false with a
    // message naming the directory when it cannot be made, or path is not
    // a directory.
    static bool makeDirectories(const std::string& path, mode_t mode, std::string& error);
    // The directory of the running executable.
    static bool executableDirectory(std::string& out, std::string& error);

    const std::string& bundle() const { return bundleDir; }
    const std::string& documents() const { return documentsDir; }

  private:
    std::string bundleDir;
    std::string documentsDir;
};

}  // namespace platform
