/*
 * Resolves a name to a path once, at construction, from the directory set at that moment; a later
 * setAppPaths does not move an existing File. length asks the file system on each call, so it
 * follows changes to the file.
 */
#include "java/io/File.h"

#include <sys/stat.h>

#include <string>

#include "java/io/AppPaths.h"
#include "java/lang/String.h"

namespace java::io {

File::~File() = default;

File* File::VELMinvokeconstructor(const JavaPtr<java::lang::String>& name) {
    Object::VELMinvokeconstructor();
    bool bundleName = name != nullptr && name->length() > 0 && name->charAt(0) == '/';
    JavaPtr<java::lang::String> mapped =
        mapUnderRoot(bundleName ? appPathIs : savePathIs, name, true);
    if (mapped != nullptr) {
        std::string text(mapped->val());
        static constexpr char PNG[] = ".png";
        // The comparison is case-sensitive, so a name ending in ".PNG" stays as it is.
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, PNG) == 0) {
            text.replace(text.size() - 4, 4, "_png");
            mapped = JavaPtr<java::lang::String>(new java::lang::String(text.c_str()));
        }
    }
    path = mapped;
    return this;
}

int64_t File::length() {
    struct stat info;
    if (path == nullptr || stat(path->val(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<int64_t>(info.st_size);
}

}  // namespace java::io
