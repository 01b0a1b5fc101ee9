/*
 * Keeps record locks in memory as pages of 16-bit entries, keyed by table and page number. An
 * entry of 0 is free; otherwise its absolute value is the holding process. Setting an entry
 * creates its page on demand, and giving locks back erases a page once it holds only zeros.
 */
#include "storage/Records.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int16_t kLastTable = 255;

using Page = std::vector<int16_t>;
std::map<std::pair<int16_t, int32_t>, Page> gLockPages; // (table, page)

bool Valid(int16_t table, int32_t record) {
    return table >= 1 && table <= kLastTable && record >= 0;
}

} // namespace

int16_t GetRecordLockHolder(int16_t table, int32_t record) {
    if (!Valid(table, record)) return 0;
    auto page = gLockPages.find({table, record / kRecordLockPageEntries});
    if (page == gLockPages.end()) return 0;
    return static_cast<int16_t>(std::abs(page->second[record % kRecordLockPageEntries]));
}

bool SetRecordLockEntry(int16_t table, int32_t record, int16_t entry) {
    if (!Valid(table, record)) return false;
    Page& page = gLockPages[{table, record / kRecordLockPageEntries}];
    if (page.empty()) page.assign(kRecordLockPageEntries, 0);
    page[record % kRecordLockPageEntries] = entry;
    return true;
}

bool TakeRecordLock(int16_t table, int32_t record, int16_t process, int16_t* holder) {
    if (holder) *holder = 0;
    // An invalid process, table or record is granted without being recorded.
    if (process <= 0 || !Valid(table, record)) return true;
    const int16_t held = GetRecordLockHolder(table, record);
    if (held != 0 && held != process) {
        if (holder) *holder = held;
        return false;
    }
    // Locks are not counted: taking one twice succeeds, and a single give-back frees it.
    if (held == process) return true;
    try {
        // The table and number were tested above: the entry is made
        (void)SetRecordLockEntry(table, record, process);
    } catch (const std::bad_alloc&) {
        // Without memory for a page the lock is granted as it always was, unrecorded.
    }
    return true;
}

void GiveBackRecordLock(int16_t table, int32_t record, int16_t process) {
    if (process <= 0 || GetRecordLockHolder(table, record) != process) return;
    auto page = gLockPages.find({table, record / kRecordLockPageEntries});
    if (page == gLockPages.end()) return;
    page->second[record % kRecordLockPageEntries] = 0;
    for (int16_t entry : page->second)
        if (entry != 0) return;
    gLockPages.erase(page);
}

void ReleaseProcessRecordLocks(int16_t table, int16_t process) {
    if (table < 1 || table > kLastTable || process <= 0) return;
    // The map sorts by table and then page, so the table's pages lie together from here on.
    auto page = gLockPages.lower_bound({table, 0});
    while (page != gLockPages.end() && page->first.first == table) {
        bool held = false;
        for (int16_t& entry : page->second) {
            if (std::abs(entry) == process) entry = 0;
            held = held || entry != 0;
        }
        // Erasing returns the following page, which keeps the walk valid while pages disappear.
        page = held ? std::next(page) : gLockPages.erase(page);
    }
}

void ResetRecordLocks() {
    gLockPages.clear();
}
