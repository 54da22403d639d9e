// java::io::FileSystem: existence, deletion and listing of documents files
// (every name maps to savePathIs + "/" + name; no ".png" rule). One plain
// instance for the process, made on first use. Failures are results, never
// exceptions. renameFile never renames (callers copy); replaceFile is the
// atomic replacement the record stores commit their rewrites with, and
// writeThroughLink the one for a store file that is a symbolic link.
// Saves the launch found not its own to change (under a lock file another
// account made, say) are kept unchanged for the run: every change there fails
// with EACCES, as in a folder that cannot be written. So does every change
// of a file this account may not write outside a folder of its own
// (platform::AtomicFile::mayReplace): a shared folder lets anyone rename over
// anyone's file, but another account's save is not ours to replace.
// Not thread-safe: the game uses its saves from one thread at a time (the
// launch sets what is kept unchanged before the game starts).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"

namespace java::lang {
class String;
}

namespace java::io {

class FileSystem {
  public:
    using Names = JArray<JavaPtr<java::lang::String>>;

    static FileSystem* getFileSystem();

    // Always false: nothing is renamed.
    bool renameFile(const JavaPtr<java::lang::String>& from, const JavaPtr<java::lang::String>& to);
    // Every entry of the documents directory, subdirectories' entries as
    // relative paths. Names that are not ASCII are left out.
    JavaPtr<Names> listFilenames();
    // True when anything is at the name (a file of any kind, readable or
    // not, a FIFO, a directory, a link), or when that cannot be told. Nothing
    // is opened.
    bool fileExists(const JavaPtr<java::lang::String>& name);
    // True when the file was removed.
    bool deleteFile(const JavaPtr<java::lang::String>& name);

    // Renames `from` over `to` (replacing it atomically), then syncs the
    // documents directory so the new name survives a power cut. True once the
    // rename succeeded; a failed directory sync after it is only logged, as the
    // new bytes are then in place.
    bool replaceFile(const JavaPtr<java::lang::String>& from,
                     const JavaPtr<java::lang::String>& to);
    // Saves size bytes at data through the symbolic link `name`: the regular
    // file it leads to is replaced by a temporary of our own beside that file
    // (platform::AtomicFile), keeping its permission bits, so the link stays
    // a link. resolved gets that file ("" when the link leads nowhere); on
    // failure nothing of ours is left, error is "PATH: why" (or, for a file
    // this account may not replace, mayReplace's why) and errorNumber the
    // errno value. The rename and the directory sync take the same
    // faults as replaceFile's.
    bool writeThroughLink(const JavaPtr<java::lang::String>& name, const void* data, size_t size,
                          std::string& resolved, std::string& error, int& errorNumber);

    // For the rest of the run, nothing in the documents folder changes: files
    // written there (FileOutputStream), replaced or removed, and saves
    // through links out of it, all fail with EACCES.
    void keepDocumentsUnchanged();
    // The same for one file that store files lead to through links (absolute,
    // links resolved): saves through a link to it fail with EACCES.
    void keepUnchanged(const std::string& target);
    // Everything may change again (a new launch decides afresh).
    void allowChanges();
    bool documentsKeptUnchanged() const { return documentsKept_; }
    // Whether saves to target (a file a link leads to, as keepUnchanged
    // takes it) are refused: it is kept, or the documents folder is.
    bool isKeptUnchanged(const std::string& target) const;

    static StaticHolder<FileSystem> fileSystem;

  private:
    bool documentsKept_ = false;
    std::vector<std::string> targetsKept_;
};

}  // namespace java::io
