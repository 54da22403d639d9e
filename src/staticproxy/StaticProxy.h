// StaticProxy: the static set-up of the game classes, run once by the launcher
// on the UI thread after the runtime libraries' set-up and before the service
// thread starts. Each class's statics are made by its _globalStaticCreate
// function; later set-ups use the statics of earlier ones (the math constants
// first), so the order is fixed. A class that does not exist yet keeps an
// empty step in its place. Running the set-up again keeps existing statics.
#pragma once

namespace StaticProxy {

// One step of a start-up sequence: the dotted name of the class whose statics
// it makes, and the function that makes them (null while the class does not
// exist).
struct SetUp {
    const char* className;
    void (*run)();
};

// Told the dotted name of each step as it runs, empty steps included.
using Trace = void (*)(const char* className);

// Number of steps of initialiseAllStatics.
constexpr int GAME_CLASS_SET_UPS = 26;

// Runs the set-ups of the game classes in their fixed order.
void initialiseAllStatics();

// The steps of initialiseAllStatics, in order (GAME_CLASS_SET_UPS of them).
const SetUp* gameClassSetUps();

// Runs count steps in order, telling the trace of each.
void runInOrder(const SetUp* steps, int count);

// Replaces the trace (null: none). For start-up diagnostics and tests; set it
// before the launcher runs.
void setTrace(Trace trace);

}  // namespace StaticProxy
