#include "java/io/AppPaths.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "java/io/File.h"
#include "java/io/FileInputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"

// Plain C globals, constant-initialised: set by the shell's main.
char* appPathIs = nullptr;
char* savePathIs = nullptr;

namespace {

char* copyOf(const char* text) {
    return text == nullptr ? nullptr : strdup(text);
}

// Class::getResourceAsStream through the file layer: a FileInputStream over
// File(name), or null when it does not open.
JavaPtr<java::io::InputStream> openThroughFileLayer(const JavaPtr<java::lang::String>& name) {
    JavaPtr<java::io::FileInputStream> in =
        jnew<java::io::FileInputStream>(jnew<java::io::File>(name));
    if (!in->opened) {
        return nullptr;
    }
    return in;
}

}  // namespace

void setAppPaths(const char* bundle, const char* documents) {
    char* oldBundle = appPathIs;
    char* oldDocuments = savePathIs;
    appPathIs = copyOf(bundle);
    savePathIs = copyOf(documents);
    std::free(oldBundle);
    std::free(oldDocuments);
    java::lang::Class::setResourceOpener(openThroughFileLayer);
}

namespace java::io {

JavaPtr<java::lang::String> mapUnderRoot(const char* root, const JavaPtr<java::lang::String>& name,
                                         bool slashJoinsDirectly) {
    if (root == nullptr || name == nullptr || name->length() == 0) {
        return nullptr;
    }
    std::string path(root);
    if (!(slashJoinsDirectly && name->charAt(0) == '/')) {
        path += '/';
    }
    for (int32_t i = 0; i < name->length(); ++i) {
        // Paths are byte strings: one unit per byte, as String::val gives them.
        char byte = static_cast<char>(name->charAt(i) & 0xFF);
        if (byte == '\0') {
            return nullptr;
        }
        path += byte;
    }
    return JavaPtr<java::lang::String>(new java::lang::String(path.c_str()));
}

}  // namespace java::io
