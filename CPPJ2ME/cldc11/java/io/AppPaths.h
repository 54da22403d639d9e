// The two directories of the file layer: appPathIs (the application bundle,
// read-only resources) and savePathIs (the user's documents directory, saves),
// as 8-bit C strings without a trailing separator. The shell's main sets them
// once through platform::Paths before any file is opened; tests point them at
// temporary directories. A null directory maps no name: every open fails.
#pragma once

#include "JavaPtr.h"

namespace java::lang {
class String;
}

extern char* appPathIs;
extern char* savePathIs;

// Replaces both globals with copies of the texts (null clears one) and makes
// Class::getResourceAsStream open its files through the file layer. Not for
// use while files are being opened on other threads.
void setAppPaths(const char* bundle, const char* documents);

namespace java::io {

// The path of name under root: root + name when the name starts with '/' and
// slashJoinsDirectly is set, otherwise root + "/" + name. Each unit of the name
// gives its low byte. Null for a null root, a null or empty name, or a name
// holding a 0 unit (the C library would open a shorter name).
JavaPtr<java::lang::String> mapUnderRoot(const char* root, const JavaPtr<java::lang::String>& name,
                                         bool slashJoinsDirectly);

}  // namespace java::io
