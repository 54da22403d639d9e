// vaultrix: the game's executable. For now it prints its name and version and
// runs a short smoke of the runtime's object model and strings.
#include <cstdio>
#include <cstring>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/PrintStream.h"
#include "java/lang/Double.h"
#include "java/lang/Integer.h"
#include "java/lang/NumberFormatException.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/lang/StringBuffer.h"
#include "java/lang/System.h"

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

// Builds a line from a literal with an escape, numbers and a buffer, checks
// its text and prints it through System.out.
bool smokeStrings() {
    using java::lang::String;
    JavaPtr<String> name(new String("caf\\u00e9"));
    JavaPtr<java::lang::StringBuffer> line = jnew<java::lang::StringBuffer>(name);
    line->append(static_cast<unsigned short>(' '))
        ->append(java::lang::Integer::parseInt(JavaPtr<String>(new String("-42"))))
        ->append(static_cast<unsigned short>(' '))
        ->append(java::lang::Double::toString(2.0 / 3.0));
    JavaPtr<String> text = line->toString() + JavaPtr<String>(new String(" ok"));
    java::lang::System::out->print("string smoke: ");
    java::lang::System::out->println(text);
    return std::strcmp(text->val(), "caf\xe9 -42 0.66666666666666660 ok") == 0 &&
           name == JavaPtr<String>(new String("caf\\u00e9")) && !(text == text);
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
    java::lang::System::System_staticInit();
    bool objects = smokeObjectModel();
    std::printf("object model smoke: %s\n", objects ? "ok" : "FAILED");
    bool strings = smokeStrings();
    std::printf("strings smoke: %s\n", strings ? "ok" : "FAILED");
    return objects && strings ? 0 : 1;
}
