/*
 * Start-up directories are settled here in a fixed order: choose the bundle, choose the documents
 * path, create the latter if needed, then turn both into absolute paths. Creation has to precede
 * the last step because realpath works only on what exists. Each step reports failure by returning
 * false with a message in error, and resolve passes that straight on. The result is gathered in a
 * local object and copied out only when every step has succeeded.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

std::string withoutTrailingSeparators(std::string path) {
    // The size test keeps the root directory: "/a//" becomes "/a", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts. A failed stat, whatever its
    // cause, answers false.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The absolute, symlink-free form of an existing directory.
bool absolute(const std::string& path, std::string& out, std::string& error) {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free once it has been copied.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    out = withoutTrailingSeparators(real);
    std::free(real);
    return true;
}

bool holdsBundle(const std::string& directory) {
    struct stat info;
    // One of the two files is enough, but it must be a regular file (or a link to one).
    for (const char* file : {"/res.bin", "/Default.png"}) {
        if (stat((directory + file).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            return true;
        }
    }
    return false;
}

bool findBundle(const Paths::Options& options, std::string& out, std::string& error) {
    // An explicit bundle is final: if it is unusable the call fails and the search list is not
    // tried. An empty string counts as not given.
    if (options.bundle != nullptr && options.bundle[0] != '\0') {
        out = options.bundle;
        struct stat info;
        if (stat(out.c_str(), &info) != 0) {
            error = "bundle directory " + out + " does not exist";
            return false;
        }
        if (!S_ISDIR(info.st_mode)) {
            error = "bundle " + out + " is not a directory";
            return false;
        }
        return true;
    }
    if (options.bundleSearch.empty()) {
        return Paths::executableDirectory(out, error);
    }
    std::string looked;
    for (const std::string& candidate : options.bundleSearch) {
        if (holdsBundle(candidate)) {
            out = candidate;
            return true;
        }
        // Collects the rejected candidates so that the final error can name every place tried.
        looked += (looked.empty() ? "" : ", ") + candidate;
    }
    error = "no bundle found (looked in " + looked + "): pass --bundle DIR";
    return false;
}

bool defaultDocuments(std::string& out, std::string& error) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (dataHome != nullptr && dataHome[0] == '/') {
        out = withoutTrailingSeparators(dataHome) + "/vaultrix";
        return true;
    }
    const char* home = std::getenv("HOME");
    // An unset, empty or relative HOME is refused alike, so the default never depends on the
    // working directory.
    if (home == nullptr || home[0] != '/') {
        error = "neither XDG_DATA_HOME nor HOME is set: pass --documents DIR";
        return false;
    }
    out = withoutTrailingSeparators(home) + "/.local/share/vaultrix";
    return true;
}

}  // namespace

bool Paths::makeDirectories(const std::string& path, mode_t mode, std::string& error) {
    // Makes each prefix in turn, parents first: "/a/b" gives "/a", then "/a/b". The search starts
    // at 1 to step over a leading slash; at the end substr with npos yields the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // EEXIST is accepted, so existing directories keep their own mode, and another process
        // making the same one meanwhile does no harm.
        if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            error = "cannot create " + prefix + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the final path is
    // checked here. An empty path fails here too.
    if (!isDirectory(path)) {
        error = path + " is not a directory";
        return false;
    }
    return true;
}

bool Paths::executableDirectory(std::string& out, std::string& error) {
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long target silently, so a completely filled buffer
    // is treated as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
        error = "cannot read /proc/self/exe: pass --bundle DIR";
        return false;
    }
    buffer.resize(static_cast<size_t>(n));
    size_t slash = buffer.rfind('/');
    // An executable directly under the root has its only slash at 0, and cutting there would leave
    // an empty string.
    out = slash == 0 ? std::string("/") : buffer.substr(0, slash);
    return true;
}

bool Paths::resolve(const Options& options, Paths& out, std::string& error) {
    std::string bundle;
    if (!findBundle(options, bundle, error)) {
        return false;
    }
    if (!isDirectory(bundle)) {
        error = "bundle directory " + bundle + " does not exist";
        return false;
    }
    std::string documents;
    if (options.documents != nullptr && options.documents[0] != '\0') {
        documents = options.documents;
    } else if (!defaultDocuments(documents, error)) {
        return false;
    }
    documents = withoutTrailingSeparators(documents);
    Paths resolved;
    std::string notOurs;
    bool notMade = false;
    if (!isDirectory(documents) && ::geteuid() == 0 &&
        !AtomicFile::mayCreateIn(documents, notOurs)) {
        // Root's privilege would make it under another account's folder (a
        // run under sudo that kept the user's home, say), where its owner
        // could never save again. It is not made, and the run keeps
        // nothing. (Without that privilege the making fails by itself.)
        notMade = true;
        // The directory does not exist, so realpath cannot be used. This works on the text of the
        // path alone, and symbolic links in it stay unresolved.
        resolved.documentsDir = std::filesystem::absolute(documents).lexically_normal().string();
    } else if (!makeDirectories(documents, 0700, error)) {  // saves are private to the user
        error = "documents directory: " + error;
        return false;
    }
    // When the documents directory was deliberately not made, its path is already set and realpath
    // would fail on it, so that call is skipped.
    if (!absolute(bundle, resolved.bundleDir, error) ||
        (!notMade && !absolute(documents, resolved.documentsDir, error))) {
        return false;
    }
    out = resolved;
    return true;
}

}  // namespace platform
