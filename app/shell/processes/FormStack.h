// A process's stack of form windows: the windows its record forms opened one above the other,
// kept in its process record (taskuser: formStackEntries, formStackCount, formStackTop,
// formStackLockLevel, formStackReturnWindow).
//
// The entries: a Memory Manager handle of FormStackEntry records (in memory, host order, packed
// to 2 bytes, windows as 32-bit references), entry 1 first; count entries are in use. Rules:
//   S1 no handle exactly when the count is 0, and then there is no top window and the lock
//      level is 0;
//   S2 the handle holds at least count entries;
//   S3 the top window is the window of the last entry.
// Only the process that owns the stack touches it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/processes/FormStackDisposal.h"

class taskuser;
typedef struct OpaqueWindowPtr* WindowRef;

#pragma pack(push, 2)
struct FormStackEntry {
    // The window that was opened.
    uint32_t fWindow;
    // The form context that holds the entry; 0 when pushed.
    uint32_t fContext;
    // The lock level in force while this window was on top, saved when the next one is pushed.
    int16_t fSavedLockLevel;
    uint8_t fFlag;
    // The window's title, a length-byte string.
    uint8_t fTitle[32];
    // The window's modal state, saved when the next one is pushed.
    uint8_t fModalState;
    // The project method the window's close box runs (a length-byte string; empty: none).
    uint8_t fCloseBoxMethod[32];
};
#pragma pack(pop)
constexpr int32_t kFormStackEntrySize = 76;
static_assert(sizeof(FormStackEntry) == kFormStackEntrySize, "FormStackEntry");

// Puts the window on top of the process's stack with its title (cut to 31 characters; null:
// none): the entry below keeps the lock level in force until now and its window's modal state
// (shell/windows/WindowTable.h). False, the stack unchanged,
// when memory runs short or there is no record or window.
[[nodiscard]] bool PushFormStackWindow(taskuser* record, WindowRef window, ConstStr255Param title);
// The 1-based index of the window in the process's stack, the last entry that holds it
// counting; 0 when it is not on the stack (also for no record or no window).
int16_t FormStackIndexOfWindow(const taskuser* record, WindowRef window);
// Entry index (1-based, 1 <= index <= count), null outside the stack.
FormStackEntry* GetFormStackEntry(const taskuser* record, int16_t index);
// Takes the top entry off: the count is lowered; an emptied stack frees its entries and has no
// top window and lock level 0; otherwise the new top entry's window becomes the top window, its
// saved lock level the lock level, and the window gets back the modal state it had when the
// entry above was pushed. Answers the window that was on top (null, nothing
// changed, for an empty stack).
WindowRef PopFormStackWindow(taskuser* record);
// The window of a 32-bit window reference, as the stack, its entries and the process record
// keep them (null for 0).
WindowRef WindowOfRef32(uint32_t reference);
// Checks S1 to S3; false with the rule's name in *rule.
bool CheckFormStack(const taskuser* record, const char** rule);
