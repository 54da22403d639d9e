// The context routines of ThreadContext.h, in x86-64 assembly (System V).
#include "java/lang/ThreadContext.h"

#include <cstddef>

#include "javax/microedition/lcdui/DisplayModes.h"

// storeThreadContextASM fills eight 8-byte slots at offsets 0 to 56, four bytes of MXCSR at 64 and
// two of the x87 control word at 68, so it writes up to byte 69; 72 is the next multiple of 8. A
// smaller context would let it write past the block that ThreadImp allocates with this size.
static_assert(javax::microedition::lcdui::DisplayModes::THREAD_CONTEXT_SIZE >= 72,
              "a context holds eight registers and two control words");
// The assembly uses the literal offsets 0 and 8, so swapping the two fields would still compile
// but jump to the stack address.
static_assert(offsetof(ThreadStartRecord, entry) == 8, "startThreadASM reads two words");

#if !defined(__x86_64__)
#error "the cooperative threads have context routines for x86-64 only"
#endif

// clang-format off
asm(R"(
    .text
    .globl storeThreadContextASM
    .type storeThreadContextASM, @function
storeThreadContextASM:
    movq (%rsp), %rdx
    leaq 8(%rsp), %rcx
    movq %rbx, 0(%rdi)
    movq %rbp, 8(%rdi)
    movq %r12, 16(%rdi)
    movq %r13, 24(%rdi)
    movq %r14, 32(%rdi)
    movq %r15, 40(%rdi)
    movq %rcx, 48(%rdi)
    movq %rdx, 56(%rdi)
    stmxcsr 64(%rdi)
    fnstcw 68(%rdi)
    xorl %eax, %eax
    ret
    .size storeThreadContextASM, .-storeThreadContextASM

    .globl restoreThreadContextASM
    .type restoreThreadContextASM, @function
restoreThreadContextASM:
    movq 0(%rdi), %rbx
    movq 8(%rdi), %rbp
    movq 16(%rdi), %r12
    movq 24(%rdi), %r13
    movq 32(%rdi), %r14
    movq 40(%rdi), %r15
    ldmxcsr 64(%rdi)
    fldcw 68(%rdi)
    movq 48(%rdi), %rsp
    movl $1, %eax
    jmpq *56(%rdi)
    .size restoreThreadContextASM, .-restoreThreadContextASM

    .globl startThreadASM
    .type startThreadASM, @function
startThreadASM:
    movq 0(%rdi), %rsp
    jmpq *8(%rdi)
    .size startThreadASM, .-startThreadASM
)");
// clang-format on
