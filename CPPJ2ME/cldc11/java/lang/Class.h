// java::lang::Class: the class object. There is no reflection: forName and
// newInstance consult a registry of dotted names and factories that the layer
// above fills at start-up (the runtime never includes game headers). Both
// answer null for a name without a row and never throw.
// The registry is written during start-up, before other threads run, and only
// read afterwards.
// getResourceAsStream opens a bundle file through a hook that the file layer
// sets at start-up; until then a stdio stream reads it from the bundle
// directory (a leading "/" names the bundle root). Set the hook and the
// directory before other threads open resources.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::io {
class InputStream;
}

namespace java::lang {

class String;

class Class : public Object {
  public:
    // Creates a fresh, fully constructed instance of a registered class.
    using Factory = JavaPtr<Object> (*)();
    // Opens the named bundle resource; null when it does not open.
    using ResourceOpener = JavaPtr<java::io::InputStream> (*)(const JavaPtr<String>& name);
    static constexpr int MAX_REGISTERED = 64;

    // The name starts as the empty string.
    Class();
    ~Class() override;

    VX_CLASS(Class, Object, "java.lang.Class")

    JavaPtr<String> toString() override;

    virtual JavaPtr<String> getName();
    // The named bundle file as a stream; null for a null or empty name and
    // for a file that does not open.
    virtual JavaPtr<java::io::InputStream> getResourceAsStream(const JavaPtr<String>& name);
    virtual bool isArray();
    virtual bool isAssignableFrom(const JavaPtr<Class>& other);
    virtual bool isInstance(const JavaPtr<Object>& object);
    virtual bool isInterface();
    virtual JavaPtr<Object> newInstance();

    // A Class named name when the registry knows the name, else null.
    static JavaPtr<Class> forName(const JavaPtr<String>& name);

    // Adds or replaces the row for dottedName (a literal that outlives the
    // process). Returns false when the registry is full.
    static bool registerClass(const char* dottedName, Factory factory);
    // Removes the row for dottedName, if any (tests).
    static void unregisterClass(const char* dottedName);

    // Replaces the resource opener; null restores the stdio stand-in.
    static void setResourceOpener(ResourceOpener opener);
    // The directory the stand-in reads (copied); null restores ".".
    static void setBundleDirectory(const char* directory);

    // The dotted class name; the empty string for getClass() results.
    JavaPtr<String> name;
};

}  // namespace java::lang
