// The three context routines under the cooperative threads (ThreadImp): they
// save and load the processor state that a function call must preserve, so
// that one OS thread can run several stacks in turn. Hand-written for x86-64:
// a switch is a few moves and a jump, with no system call, where
// swapcontext would change the signal mask on every switch, and the service
// loop switches on every pass.
//
// A context is DisplayModes::THREAD_CONTEXT_SIZE bytes (72): rbx, rbp, r12
// to r15, the stack pointer after the return and the return address, then
// MXCSR and the x87 control word. Only the thread that owns a context may
// store or load it.
#pragma once

#include <cstdint>

extern "C" {

// Saves the caller's preserved registers, stack pointer and return address
// into context and returns 0. A later restoreThreadContextASM(context) makes
// this call return again, with 1; the caller's frame must still be live then.
__attribute__((returns_twice)) int storeThreadContextASM(void* context);

// Continues at the point where context was stored. Does not return.
[[noreturn]] void restoreThreadContextASM(const void* context);

// The two words startThreadASM reads: the new stack pointer (16-byte aligned
// less 8, with a zero return address at it) and the entry to jump to.
struct ThreadStartRecord {
    void* stackPointer;
    void (*entry)();
};

// Switches to start->stackPointer and jumps to start->entry, which must never
// return. Does not return.
[[noreturn]] void startThreadASM(const ThreadStartRecord* start);
}
