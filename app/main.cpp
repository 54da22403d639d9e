// vaultrix: the game's executable. For now it prints its name and version and
// runs a short smoke of the runtime's object model.
#include <cstdio>
#include <cstring>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"

namespace {

bool smokeObjectModel() {
    JavaPtr<java::lang::Object> object = jnew<java::lang::Object>();
    JavaPtr<JArray<int>> numbers(new JArray<int>(4));
    (*numbers)[3] = 42;
    JavaPtr<java::lang::Object> asObject = numbers;
    JavaPtr<JArray<short>> wrongType = asObject;
    JavaPtr<JArray<int>> back = asObject;
    bool caught = false;
    try {
        throw java::lang::NumberFormatException();
    } catch (java::lang::Exception&) {
        caught = true;
    }
    JavaPtr<java::lang::String> text = object->toString();
    return wrongType == nullptr && back != nullptr && (*back)[3] == 42 && caught &&
           std::strcmp(text->val(), "OBJECT") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vaultrix %s\n", VX_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: vaultrix [--help] [--version]\n");
            return 0;
        }
    }
    std::printf("Vaultrix %s\n", VX_VERSION);
    bool ok = smokeObjectModel();
    std::printf("object model smoke: %s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
