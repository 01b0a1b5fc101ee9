#include "access/Semaphores.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/StorageServices.h"

namespace {

ASemaList* gSemaList = nullptr;

// The name's bytes, cut to 31, in the caller's string (nothing is allocated: a wait's locals die
// unfreed with a process that is stopped by force); false for an empty or missing name.
bool NameOf(ConstStr255Param name, std::string_view& out) {
    if (!name || name[0] == 0) return false;
    const size_t length = std::min<size_t>(name[0], kSemaphoreNameMax);
    out = std::string_view(reinterpret_cast<const char*>(name + 1), length);
    return true;
}

// Bytewise over the length-prefixed names: the length byte first.
int CompareNames(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return std::memcmp(a.data(), b.data(), a.size());
}

// Wakes a waiter; the word may be read by the scheduler on the application's thread while
// another thread clears it.
void ClearWaitWord(int16_t* word) {
    if (word) std::atomic_ref<int16_t>(*word).store(0, std::memory_order_release);
}

void RemoveItemsOf(ASemaphore& s, const int16_t* word) {
    std::erase_if(s.fWaiters, [word](const SemaphoreWaiter& w) { return w.fWaitWord == word; });
}

// The lock for one operation, counted among the operations under way.
class ListTurn {
public:
    explicit ListTurn(ASemaList& list) : fList(list) {
        fList.LockSemaList();
        ++fList.fUseCount;
    }
    ~ListTurn() {
        --fList.fUseCount;
        fList.UnlockSemaList();
    }
    ListTurn(const ListTurn&) = delete;
    ListTurn& operator=(const ListTurn&) = delete;

private:
    ASemaList& fList;
};

// Under the lock: the semaphore of the name for owner, made when missing. False when owner
// obtained it; index and found tell where it is.
bool SetLocked(ASemaList& list, std::string_view name, int16_t owner, size_t* index) {
    bool found = false;
    *index = list.Find(name, &found);
    if (found) return list.fItems[*index]->fOwner != owner;
    list.DeleteReleased();
    try {
        auto made = std::make_unique<ASemaphore>();
        made->fName = std::string(name);
        made->fOwner = owner;
        list.fItems.insert(list.fItems.begin() + static_cast<std::ptrdiff_t>(*index),
                           std::move(made));
    } catch (const std::bad_alloc&) {
        return true; // nothing was inserted; the new semaphore is gone with its pointer
    }
    return false;
}

} // namespace

// --- ASemaList ---

ASemaList::ASemaList() : fApplicationThread(std::this_thread::get_id()) {}

ASemaList::~ASemaList() {
    fItems.clear();
    while (ASemaphore* s = fReleased) {
        fReleased = s->fNextReleased;
        delete s;
    }
}

void ASemaList::LockSemaList() {
    int32_t expected = 0;
    while (!fLock.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
        expected = 0;
        std::this_thread::yield();
    }
}

void ASemaList::UnlockSemaList() {
    fLock.store(0, std::memory_order_release);
}

size_t ASemaList::Find(std::string_view name, bool* found) const {
    size_t low = 0, high = fItems.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int c = CompareNames(fItems[middle]->fName, name);
        if (c == 0) {
            *found = true;
            return middle;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    *found = false;
    return low;
}

void ASemaList::DeleteReleased() {
    ASemaphore** link = &fReleased;
    while (ASemaphore* s = *link) {
        if (s->fBusy > 0) {
            link = &s->fNextReleased;
            continue;
        }
        *link = s->fNextReleased;
        delete s;
    }
}

void ASemaList::Release(size_t index) {
    ASemaphore* s = fItems[index].release();
    fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(index));
    s->fOwner = 0;
    s->fWaiters.clear();
    s->fNextReleased = fReleased;
    fReleased = s;
}

// --- the list of the application ---

void MakeSemaphoreList() {
    if (gSemaList) return;
    gSemaList = new (std::nothrow) ASemaList;
}

void DestroySemaphoreList() {
    if (!gSemaList) return;
    ClearAllSemaphores();
    delete gSemaList; // the busy ones of the released chain too: no process waits any more
    gSemaList = nullptr;
}

bool SemaphoreListExists() {
    return gSemaList != nullptr;
}

bool SemaphoreSet(ConstStr255Param name, int16_t owner) {
    std::string_view key;
    if (!gSemaList || owner <= 0 || !NameOf(name, key)) return true;
    ListTurn turn(*gSemaList);
    size_t index = 0;
    return SetLocked(*gSemaList, key, owner, &index);
}

bool SemaphoreWait(ConstStr255Param name, int32_t ticks, int16_t process) {
    if (!gSemaList) return true;
    ASemaList& list = *gSemaList;
    const bool applicationThread = std::this_thread::get_id() == list.fApplicationThread;
    IStorageProcessServices& processes = StorageProcessServices();
    // Off the application's thread there is no running process to default to.
    if (process == 0 && applicationThread) process = processes.CurrentProcessNumber();
    if (!applicationThread || ticks <= 0) return SemaphoreSet(name, process);
    std::string_view key;
    if (process <= 0 || !NameOf(name, key)) return true;

    int16_t word = 1;
    {
        ListTurn turn(list);
        size_t index = 0;
        if (!SetLocked(list, key, process, &index)) return false;
        if (index >= list.fItems.size() || list.fItems[index]->fName != key) return true;
        ASemaphore& s = *list.fItems[index];
        try {
            list.fLooks.reserve(list.fLooks.size() + 1);
            s.fWaiters.push_back({&word, process});
        } catch (const std::bad_alloc&) {
            return true; // no room to wait: taken, as without a wait
        }
        list.fLooks.push_back({&word, process, &s});
        ++s.fBusy;
        ++list.fUseCount; // the wait counts as an operation until it looked
    }
    processes.SetProcessWaitWord(&word);
    processes.DelayCurrentProcess(static_cast<uint32_t>(ticks));
    processes.YieldNow();
    processes.DelayCurrentProcess(0);
    processes.SetProcessWaitWord(nullptr);

    if (gSemaList != &list) return true; // the list went meanwhile (the quit)
    ListTurn turn(list);
    --list.fUseCount;
    const auto look = std::find_if(list.fLooks.begin(), list.fLooks.end(),
                                   [&](const SemaphoreLook& l) { return l.fWaitWord == &word; });
    if (look != list.fLooks.end()) {
        --look->fHeld->fBusy;
        RemoveItemsOf(*look->fHeld, &word);
        list.fLooks.erase(look);
    }
    bool found = false;
    const size_t index = list.Find(key, &found);
    if (!found) return true; // it went meanwhile
    ASemaphore& s = *list.fItems[index];
    RemoveItemsOf(s, &word);
    return s.fOwner != process;
}

void SemaphoreClear(ConstStr255Param name, int16_t owner) {
    std::string_view key;
    if (!gSemaList || owner <= 0 || !NameOf(name, key)) return;
    ASemaList& list = *gSemaList;
    ListTurn turn(list);
    bool found = false;
    const size_t index = list.Find(key, &found);
    if (!found) return;
    ASemaphore& s = *list.fItems[index];
    if (s.fOwner != owner) return;
    if (s.fWaiters.empty()) {
        list.Release(index);
        return;
    }
    // Ownership passes straight to the first waiter; its item goes when it looks.
    const SemaphoreWaiter& first = s.fWaiters.front();
    ClearWaitWord(first.fWaitWord);
    s.fOwner = static_cast<int16_t>(first.fProcess);
}

int16_t SemaphoreOwner(ConstStr255Param name) {
    std::string_view key;
    if (!gSemaList || !NameOf(name, key)) return 0;
    ListTurn turn(*gSemaList);
    bool found = false;
    const size_t index = gSemaList->Find(key, &found);
    return found ? gSemaList->fItems[index]->fOwner : 0;
}

void ReleaseProcessSemaphores(int16_t process) {
    if (!gSemaList || process == 0) return;
    ASemaList& list = *gSemaList;
    ListTurn turn(list);
    // Its own waits: the process never looks again, and its wait words die with its stack.
    for (auto look = list.fLooks.begin(); look != list.fLooks.end();) {
        if (look->fProcess != process) {
            ++look;
            continue;
        }
        --look->fHeld->fBusy;
        RemoveItemsOf(*look->fHeld, look->fWaitWord);
        look = list.fLooks.erase(look);
    }
    for (size_t i = list.fItems.size(); i-- > 0;) {
        ASemaphore& s = *list.fItems[i];
        std::erase_if(s.fWaiters,
                      [process](const SemaphoreWaiter& w) { return w.fProcess == process; });
        if (s.fOwner != process) continue;
        // Its waiters wake, find it gone and report it taken; the name is free at once.
        for (const SemaphoreWaiter& w : s.fWaiters)
            ClearWaitWord(w.fWaitWord);
        list.Release(i);
    }
    list.DeleteReleased();
}

void ClearAllSemaphores() {
    if (!gSemaList) return;
    ASemaList& list = *gSemaList;
    ListTurn turn(list);
    for (size_t i = list.fItems.size(); i-- > 0;) {
        for (const SemaphoreWaiter& w : list.fItems[i]->fWaiters)
            ClearWaitWord(w.fWaitWord);
        list.Release(i);
    }
    // What a waiter still holds stays until it looked (or the list goes).
    list.DeleteReleased();
}

SemaphoreListCounts CountSemaphores() {
    SemaphoreListCounts counts;
    if (!gSemaList) return counts;
    ListTurn turn(*gSemaList);
    counts.semaphores = static_cast<int32_t>(gSemaList->fItems.size());
    for (const auto& s : gSemaList->fItems)
        counts.waiters += static_cast<int32_t>(s->fWaiters.size());
    for (const ASemaphore* s = gSemaList->fReleased; s; s = s->fNextReleased)
        ++counts.released;
    return counts;
}

bool CheckSemaphoreList(std::string* report) {
    if (!gSemaList) return true;
    ASemaList& list = *gSemaList;
    ListTurn turn(list);
    auto broken = [report](const char* rule, const std::string& name) {
        if (report) *report = std::string(rule) + " broken at \"" + name + "\"";
        return false;
    };
    for (size_t i = 0; i < list.fItems.size(); ++i) {
        const ASemaphore& s = *list.fItems[i];
        if (i > 0 && CompareNames(list.fItems[i - 1]->fName, s.fName) >= 0)
            return broken("S1 (names in order, none alike)", s.fName);
        if (s.fName.empty() || s.fName.size() > size_t(kSemaphoreNameMax))
            return broken("S2 (1 to 31 characters)", s.fName);
        if (s.fOwner == 0) return broken("S3 (an owner)", s.fName);
        for (const SemaphoreWaiter& w : s.fWaiters)
            if (w.fProcess == 0 || !w.fWaitWord)
                return broken("S4 (waiters with a process and a word)", s.fName);
    }
    for (const ASemaphore* s = list.fReleased; s; s = s->fNextReleased) {
        if (!s->fWaiters.empty()) return broken("S5 (no waiters once released)", s->fName);
        int32_t held = 0;
        for (const SemaphoreLook& l : list.fLooks)
            held += l.fHeld == s ? 1 : 0;
        if (held != s->fBusy) return broken("S5 (busy as its waiters hold it)", s->fName);
    }
    return true;
}
