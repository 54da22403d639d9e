// java::lang::Class: the class object. There is no reflection: forName and
// newInstance consult a registry of dotted names and factories that the layer
// above fills at start-up (the runtime never includes game headers). Both
// answer null for a name without a row and never throw.
// The registry is written during start-up, before other threads run, and only
// read afterwards.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class String;

class Class : public Object {
  public:
    // Creates a fresh, fully constructed instance of a registered class.
    using Factory = JavaPtr<Object> (*)();
    static constexpr int MAX_REGISTERED = 64;

    Class() noexcept = default;
    ~Class() override;

    VX_CLASS(Class, Object, "java.lang.Class")

    JavaPtr<String> toString() override;

    virtual JavaPtr<String> getName();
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

    // The dotted class name; the empty string for getClass() results.
    JavaPtr<String> name;
};

}  // namespace java::lang
