// Fibers: each cooperative process runs on a stack of its own, above a guard page that stops a
// runaway recursion. Switching saves the running machine context and resumes another; only the
// scheduler switches, from its own context (the main fiber, the thread's own stack) into a
// process and back. Contexts are user-level contexts, announced to the address sanitizer on
// every switch. A fiber never moves once made (its context refers to itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ucontext.h>

#include "toolbox/core/VObject.h"

// The main fiber's nominal stack size.
constexpr uint32_t kMainFiberStackSize = 0x100000;

class VMacFiber_longjmp : public VObject {
public:
    using Entry = void (*)();

    // A fiber with at least stackSize usable bytes (rounded up to whole pages) over one guard
    // page, entered at `entry` on its first switch. Without memory the stack base is null and
    // the fiber is unusable.
    VMacFiber_longjmp(uint32_t stackSize, Entry entry);
    // The main fiber: no stack of its own, already started.
    static VMacFiber_longjmp* NewMainFiber();
    // Gives the whole allocation, guard page included, back.
    ~VMacFiber_longjmp() override;
    VMacFiber_longjmp(const VMacFiber_longjmp&) = delete;
    VMacFiber_longjmp& operator=(const VMacFiber_longjmp&) = delete;

    ucontext_t fContext{};      // the saved context while the fiber does not run
    char* fStackBase = nullptr; // lowest usable address, just above the guard page
    uint32_t fStackSize = 0;    // usable bytes, whole pages
    Entry fEntry = nullptr;
    uint8_t fMain = 0;
    uint8_t fStarted = 0;
    // Set when the fiber leaves for good, so that its sanitizer state is dropped.
    uint8_t fFinished = 0;
    // Sanitizer bookkeeping: the fiber's fake stack while it is switched out, and the bounds
    // of the stack it runs on (learnt at the first switch for the main fiber).
    void* fFakeStack = nullptr;
    const void* fBoundsBottom = nullptr;
    size_t fBoundsSize = 0;

private:
    VMacFiber_longjmp() = default;
};

// The running fiber and the main fiber (null until the first process is made).
extern VMacFiber_longjmp* gCurrentFiber;
extern VMacFiber_longjmp* gMainFiber;

// Leaves the running fiber and continues the target; returns when a later switch comes back.
void SwitchToFiber(VMacFiber_longjmp* target);

// The page size stacks are rounded to.
uint32_t FiberPageSize();
