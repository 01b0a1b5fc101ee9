// Named semaphores: a process (or a plug-in acting for it) reserves a resource by name. The
// first process that asks for a name owns it; others are told it is taken, or wait for it up to
// a number of ticks.
//
// Plug-ins may call these from other operating-system threads, so the list is the one structure
// of the application guarded by an atomic operation: every operation takes the list's spin lock
// (a compare-and-swap of a 32-bit word from 0 to 1) and stores 0 before it returns or yields.
// The memory manager serves one thread only, so the list, its semaphores and their waiters live
// in standard containers and plain objects, never in handles.
//
// Rules of the list (CheckSemaphoreList reports the first one broken):
//   S1 The semaphores are sorted by name, bytewise over the length-prefixed name, with no two
//      alike; names differ in letter case as bytes do.
//   S2 A name has 1 to 31 characters.
//   S3 Every semaphore in the list has an owner (a process number other than 0); one that loses
//      its owner leaves the list at once for the released chain.
//   S4 Every waiter item names a process other than 0 and holds the address of its wait word;
//      a semaphore whose waiters all went keeps its owner.
//   S5 A semaphore of the released chain has no waiters; it is deleted once no operation is busy
//      with it (its busy count is 0), by the next operation that creates a semaphore or by
//      ClearAllSemaphores.
//
// A waiting process counts as an operation busy with its semaphore (so that a semaphore that
// leaves the list while it waits stays alive until it looks), and its wait word (a 16-bit word on
// its own stack) is cleared through std::atomic_ref, since the clearing may come from another
// thread; the scheduler reads it the same way. The waits, the timeout and the yield go through the
// storage engine's process services (IStorageProcessServices). A wait only happens on the
// application's thread (the one that made the list): a fiber switch on another thread would break
// the scheduler, so there SemaphoreWait answers as SemaphoreSet.
#pragma once

#include <kzmac/MacTypes.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Longest name, in characters.
constexpr int32_t kSemaphoreNameMax = 31;

// One waiting process: the address of its wait word (pointer-sized: the word is on the waiter's
// stack) and its process number.
struct SemaphoreWaiter {
    int16_t* fWaitWord = nullptr;
    int32_t fProcess = 0;
};

// One named semaphore. Every field is read and written under the list's lock.
class ASemaphore {
public:
    std::string fName;                     // the name's bytes, 1 to 31 of them
    int16_t fOwner = 0;                    // process number; 0 only once it has left the list
    int32_t fBusy = 0;                     // operations working on it across a yield (waiters)
    ASemaphore* fNextReleased = nullptr;   // the released chain
    std::vector<SemaphoreWaiter> fWaiters; // in arrival order
};

// A waiter that has not looked at its semaphore again since it began to wait: the hold that
// keeps its semaphore alive (the semaphore's busy count counts these). Its process ending drops
// it, since that process never looks again.
struct SemaphoreLook {
    int16_t* fWaitWord = nullptr;
    int32_t fProcess = 0;
    ASemaphore* fHeld = nullptr;
};

// The application's list of semaphores, sorted by name.
class ASemaList {
public:
    ASemaList();
    ~ASemaList();
    ASemaList(const ASemaList&) = delete;
    ASemaList& operator=(const ASemaList&) = delete;

    // The list's spin lock: taken by every operation (an atomic compare-and-swap of the lock
    // word from 0 to 1, retried until it succeeds) and given back by storing 0.
    void LockSemaList();
    void UnlockSemaList();
    // The index of the name, or where it would go (found false).
    size_t Find(std::string_view name, bool* found) const;
    // Deletes the semaphores of the released chain that no operation is busy with.
    void DeleteReleased();
    // Takes the semaphore at index out of the list onto the released chain.
    void Release(size_t index);

    std::vector<std::unique_ptr<ASemaphore>> fItems;
    int32_t fUseCount = 0;           // operations under way (a waiter counts until it looked)
    std::atomic<int32_t> fLock{0};   // 0 free, 1 taken
    ASemaphore* fReleased = nullptr; // owned
    std::vector<SemaphoreLook> fLooks;
    std::thread::id fApplicationThread;
};

// Makes the application's one list (the process-wide table's entry); a second call changes
// nothing. The thread that calls it is the application's thread.
void MakeSemaphoreList();
// ClearAllSemaphores, then the list itself goes; safe when it was never made.
void DestroySemaphoreList();
bool SemaphoreListExists();

// Answers false when `owner` obtained the name (it made the semaphore, or already owned it) and
// true when it is taken: by another owner, or when no semaphore could be made. An owner of 0 or
// below is no process and never obtains a name; without a list every name is taken. Names
// longer than 31 characters are cut to 31, an empty name is always taken.
bool SemaphoreSet(ConstStr255Param name, int16_t owner);
// As SemaphoreSet for process (0: the running process). When another process owns the name and
// ticks > 0, the process waits, at most ticks, for the owner to hand the semaphore on to it
// (SemaphoreClear) or to end (ReleaseProcessSemaphores): false when it owns the name afterwards.
// Off the application's thread, or outside any process, it never waits.
bool SemaphoreWait(ConstStr255Param name, int32_t ticks, int16_t process = 0);
// When `owner` owns the name: the first waiter is woken and becomes the owner, or, without
// waiters, the semaphore leaves the list. Another owner changes nothing.
void SemaphoreClear(ConstStr255Param name, int16_t owner);
// The owner's process number; 0 when there is no such semaphore (or no list).
int16_t SemaphoreOwner(ConstStr255Param name);
// A process ends: every semaphore it owns leaves the list, its waiters woken (they find it gone:
// taken); its own waiter items in other semaphores go (their wait words die with its stack).
void ReleaseProcessSemaphores(int16_t process);
// Deletes every semaphore and the released chain (the quit).
void ClearAllSemaphores();

// Counts, for tests and the verifier.
struct SemaphoreListCounts {
    int32_t semaphores = 0; // in the list
    int32_t waiters = 0;    // items over all semaphores of the list
    int32_t released = 0;   // semaphores of the released chain still alive
};
SemaphoreListCounts CountSemaphores();

// Walks the list under its lock. Answers true when rules S1 to S5 hold; otherwise false and,
// when report is given, which rule broke and where.
bool CheckSemaphoreList(std::string* report = nullptr);
