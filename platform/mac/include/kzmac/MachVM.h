// Mach virtual memory: page-rounded regions of the task, with per-page protection.
//
// Regions come from the low arena, so every region address fits 32 bits. A new region is
// zero-filled and readable and writable; its pages cost memory only once touched.
#pragma once

#include <kzmac/MachTypes.h>

#include <cstddef>

extern "C" {

typedef mach_port_t vm_map_t;
typedef uintptr_t vm_address_t;
typedef uintptr_t vm_offset_t;
typedef uintptr_t vm_size_t;
typedef int vm_prot_t;

enum : vm_prot_t {
    VM_PROT_NONE = 0,
    VM_PROT_READ = 1,
    VM_PROT_WRITE = 2,
    VM_PROT_EXECUTE = 4,
    VM_PROT_DEFAULT = VM_PROT_READ | VM_PROT_WRITE,
    VM_PROT_ALL = VM_PROT_READ | VM_PROT_WRITE | VM_PROT_EXECUTE,
};

enum : int {
    VM_FLAGS_FIXED = 0x0000,
    VM_FLAGS_ANYWHERE = 0x0001,
};
// The memory tag, in the flags' top byte (kept, not used).
#define VM_MAKE_TAG(tag) ((int)((unsigned)(tag) << 24))

// The bytes of a page (4096 on this host).
extern vm_size_t vm_page_size;

// The calling task's own port: the only task these calls accept.
mach_port_t mach_task_self(void);

// A new region of `size` bytes rounded up to whole pages; *address receives its start.
// Only VM_FLAGS_ANYWHERE places regions (a fixed address answers KERN_NO_SPACE); size 0 or a
// missing address answers KERN_INVALID_ARGUMENT; no room answers KERN_NO_SPACE.
kern_return_t vm_allocate(vm_map_t task, vm_address_t* address, vm_size_t size, int flags);
// Gives a whole region back (its start and its size, rounded up to pages). Size 0 does
// nothing; an address that starts no region answers KERN_INVALID_ADDRESS; a part of a region
// answers KERN_INVALID_ARGUMENT.
kern_return_t vm_deallocate(vm_map_t task, vm_address_t address, vm_size_t size);
// Sets the protection of the pages that [address, address + size) touches, all inside one
// region (else KERN_INVALID_ADDRESS). With setMaximum the pages' maximum protection is set
// (lowering the current one with it); otherwise a protection above the maximum answers
// KERN_PROTECTION_FAILURE.
kern_return_t vm_protect(vm_map_t task, vm_address_t address, vm_size_t size, boolean_t setMaximum,
                         vm_prot_t newProtection);

} // extern "C"
