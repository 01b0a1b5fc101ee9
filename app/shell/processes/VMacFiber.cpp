/*
 * Gives each process a stack with its own machine context and moves control between them. A
 * fiber's first switch enters FiberStart on the new stack; later switches resume inside
 * SwitchToFiber, where the fiber left off. The current-fiber global is updated before the jump,
 * because the arriving side reads it. With the address sanitizer on, each jump is bracketed by
 * StartSwitch on the old stack and FinishSwitch on the new one.
 */
#include "shell/processes/VMacFiber.h"

#include <kzmac/MachVM.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/processes/ProcessYields.h"

#if defined(__SANITIZE_ADDRESS__)
#define KZ_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_FIBER_ASAN 1
#endif
#endif
#ifdef KZ_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

VMacFiber_longjmp* gCurrentFiber = nullptr;
VMacFiber_longjmp* gMainFiber = nullptr;

namespace {

// The memory tag of fiber stacks.
constexpr int kFiberStackTag = 30;
// The first frame's back-chain and return-address words lie this far below the stack top.
constexpr uint32_t kFirstFrameOffset = 64;

// The fiber being left by the switch in progress, for the sanitizer's bookkeeping.
VMacFiber_longjmp* gSwitchingFrom = nullptr;

void StartSwitch(VMacFiber_longjmp* from, VMacFiber_longjmp* to) {
    gSwitchingFrom = from;
#ifdef KZ_FIBER_ASAN
    // A null first argument tells the sanitizer that the fiber leaving will not come back, so its
    // fake stack can be destroyed.
    __sanitizer_start_switch_fiber(from->fFinished ? nullptr : &from->fFakeStack, to->fBoundsBottom,
                                   to->fBoundsSize);
#else
    (void)to;
#endif
}

// Runs on the fiber that has just been resumed (or entered): `self` is it, null on entry.
void FinishSwitch(VMacFiber_longjmp* self) {
#ifdef KZ_FIBER_ASAN
    const void* fromBottom = nullptr;
    size_t fromSize = 0;
    __sanitizer_finish_switch_fiber(self ? self->fFakeStack : nullptr, &fromBottom, &fromSize);
    // The main fiber is made without bounds. The first fiber entered from it learns them here, in
    // time for the switch back.
    if (gSwitchingFrom && !gSwitchingFrom->fBoundsBottom) {
        gSwitchingFrom->fBoundsBottom = fromBottom;
        gSwitchingFrom->fBoundsSize = fromSize;
    }
#else
    (void)self;
#endif
}

void FiberStart() {
    FinishSwitch(nullptr);
    VMacFiber_longjmp* self = gCurrentFiber;
    if (self && self->fEntry) self->fEntry();
    // A body ends with EndCurrentProcess; one that returns is ended all the same.
    EndCurrentProcess();
    // The context has no successor (uc_link is null), so this function must not return.
    std::abort();
}

} // namespace

uint32_t FiberPageSize() {
    return static_cast<uint32_t>(vm_page_size);
}

VMacFiber_longjmp::VMacFiber_longjmp(uint32_t stackSize, Entry entry) : fEntry(entry) {
    const uint64_t page = FiberPageSize();
    const uint64_t rounded = (static_cast<uint64_t>(stackSize) + page - 1) / page * page;
    // Sizes are computed in 64 bits and must fit in 32 with the guard page. With 4096-byte pages,
    // 10000 becomes 12288 and 16384 bytes are allocated. Returning early leaves the stack base
    // null.
    if (rounded == 0 || rounded + page > UINT32_MAX) return;
    vm_address_t address = 0;
    if (vm_allocate(mach_task_self(), &address, rounded + page,
                    VM_FLAGS_ANYWHERE | VM_MAKE_TAG(kFiberStackTag)) != KERN_SUCCESS)
        return;
    // Stacks grow downward, so the guard is the lowest page; an overrun faults there instead of
    // writing into neighbouring memory.
    if (vm_protect(mach_task_self(), address, page, false, VM_PROT_NONE) != KERN_SUCCESS ||
        getcontext(&fContext) != 0) {
        vm_deallocate(mach_task_self(), address, rounded + page);
        return;
    }
    fStackBase = reinterpret_cast<char*>(address + page);
    fStackSize = static_cast<uint32_t>(rounded);
    // A zero back chain and return address end a stack walk at the fiber's first frame. The stack
    // size given to the context below leaves these 64 bytes out.
    std::memset(fStackBase + fStackSize - kFirstFrameOffset, 0, 8);
    fContext.uc_link = nullptr;
    fContext.uc_stack.ss_sp = fStackBase;
    fContext.uc_stack.ss_size = fStackSize - kFirstFrameOffset;
    makecontext(&fContext, FiberStart, 0);
    fBoundsBottom = fStackBase;
    fBoundsSize = fStackSize - kFirstFrameOffset;
}

VMacFiber_longjmp* VMacFiber_longjmp::NewMainFiber() {
    auto* fiber = new VMacFiber_longjmp;
    if (!fiber) return nullptr;
    fiber->fMain = 1;
    fiber->fStarted = 1;
    fiber->fStackSize = kMainFiberStackSize;
    return fiber;
}

VMacFiber_longjmp::~VMacFiber_longjmp() {
    // The main fiber and a fiber whose allocation failed own no stack, so there is nothing to
    // free.
    if (!fStackBase) return;
    const vm_size_t page = vm_page_size;
    vm_deallocate(mach_task_self(), reinterpret_cast<vm_address_t>(fStackBase) - page,
                  fStackSize + page);
}

void SwitchToFiber(VMacFiber_longjmp* target) {
    VMacFiber_longjmp* previous = gCurrentFiber;
    if (!target || target == previous || !previous) return;
    // Must precede swapcontext: a fiber entered for the first time finds its entry function
    // through this global.
    gCurrentFiber = target;
    target->fStarted = 1;
    StartSwitch(previous, target);
    swapcontext(&previous->fContext, &target->fContext);
    // Reached when some fiber switches back to this one. The local variable lives on this fiber's
    // stack, so it names the fiber now resumed, not the one that was just left.
    FinishSwitch(previous);
}
