/*
 * Answers the engine's selection calls from an in-memory map with one entry per table. A non-null
 * bitmap handle decides which form an entry has, and while it is set the list stays empty.
 * Whatever replaces a selection first disposes of the bitmap it held, so each handle has one
 * owner. Taking a bitmap hands that ownership to the caller, and giving one back returns it.
 */
#include "SelectionStandIn.h"

#include <kzmac/MacMemory.h>

#include "storage/DataFile.h"

namespace kzstoragetest {

SelectionStandIn::SelectionStandIn() {
    SetStorageSelectionServices(this);
}

SelectionStandIn::~SelectionStandIn() {
    SetStorageSelectionServices(nullptr);
    for (auto& [t, held] : fHeld)
        if (held.bitmap) DisposeHandle(held.bitmap);
}

void SelectionStandIn::Select(int16_t t, const std::vector<int32_t>& records) {
    Held& held = fHeld[t];
    if (held.bitmap) DisposeHandle(held.bitmap);
    held.bitmap = nullptr;
    held.list = records;
}

void SelectionStandIn::UseBitmap(int16_t t, const std::vector<int32_t>& records, int32_t slots) {
    Held& held = fHeld[t];
    if (held.bitmap) DisposeHandle(held.bitmap);
    held.list.clear();
    // The byte count is even and leaves at least two spare bytes: 10 slots need 2 bytes and get 4,
    // 17 need 3 and get 6.
    held.bitmap = NewHandleClear((((slots + 7) / 8 + 3) / 2) * 2);
    held.bitmapSize = 0;
    for (int32_t n : records) {
        uint8_t& byte = reinterpret_cast<uint8_t*>(*held.bitmap)[n / 8];
        // Counted before the bit is set, so a record listed twice adds one to the size.
        if (!(byte & (1 << (n % 8)))) ++held.bitmapSize;
        byte |= uint8_t(1 << (n % 8));
    }
}

std::vector<int32_t> SelectionStandIn::Selected(int16_t t) const {
    auto it = fHeld.find(t);
    if (it == fHeld.end()) return {};
    if (!it->second.bitmap) return it->second.list;
    std::vector<int32_t> out;
    // The bits come from the handle's size, so the spare bytes are scanned too; they add nothing
    // while clear.
    const int32_t bits = GetHandleSize(it->second.bitmap) * 8;
    for (int32_t n = 0; n < bits; ++n)
        if (reinterpret_cast<uint8_t*>(*it->second.bitmap)[n / 8] & (1 << (n % 8)))
            out.push_back(n);
    return out;
}

bool SelectionStandIn::HeldAsBitmap(int16_t t) const {
    auto it = fHeld.find(t);
    return it != fHeld.end() && it->second.bitmap;
}

int32_t SelectionStandIn::SelectionSize(int16_t t) {
    Held& held = fHeld[t];
    return held.bitmap ? held.bitmapSize : int32_t(held.list.size());
}

int32_t SelectionStandIn::GetSelectedRecordNumber(int32_t p, int16_t t) {
    // A bitmap is expanded again on each call, so position p counts its set bits in increasing
    // order, from 0.
    const std::vector<int32_t> all = fHeld[t].bitmap ? Selected(t) : fHeld[t].list;
    return p >= 0 && p < int32_t(all.size()) ? all[size_t(p)] : -1;
}

void SelectionStandIn::SetSelectedRecordNumber(int32_t p, int16_t t, int32_t n) {
    Held& held = fHeld[t];
    if (held.bitmap) {
        reinterpret_cast<uint8_t*>(*held.bitmap)[n / 8] |= uint8_t(1 << (n % 8));
        return;
    }
    if (p >= 0 && p < int32_t(held.list.size())) held.list[size_t(p)] = n;
}

bool SelectionStandIn::ResizeTableSelection(DataFileContext&, int16_t t, int32_t n) {
    // Refused before the entry is touched, so the selection stays as it was.
    if (resizeLimit >= 0 && n > resizeLimit) return false;
    Held& held = fHeld[t];
    if (held.bitmap && n == 0) {
        DisposeHandle(held.bitmap);
        held.bitmap = nullptr;
        held.bitmapSize = 0;
    }
    // Added entries are record number 0 until set. A bitmap with n above 0 is left unchanged and
    // still reports success.
    if (!held.bitmap) held.list.resize(size_t(n), 0);
    return true;
}

Handle SelectionStandIn::TakeSelectionBitmap(int16_t t, int32_t* size) {
    Held& held = fHeld[t];
    *size = 0;
    if (!held.bitmap) return nullptr;
    Handle bitmap = held.bitmap;
    *size = held.bitmapSize;
    held.bitmap = nullptr;
    held.bitmapSize = 0;
    held.list.clear();
    return bitmap;
}

void SelectionStandIn::GiveBackSelectionBitmap(DataFileContext&, int16_t t, Handle bitmap,
                                               int32_t size) {
    Held& held = fHeld[t];
    if (held.bitmap) DisposeHandle(held.bitmap);
    held.list.clear();
    held.bitmap = bitmap;
    held.bitmapSize = size;
}

bool SelectionStandIn::SelectAllRecords(DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry)) return false;
    std::vector<int32_t> all;
    for (int32_t n = 0; n < entry.fRecordSlots; ++n) {
        int32_t size = 0;
        // Slots whose address comes back negative are left out.
        if (GetRecordAddress(db, n, t, &size) >= 0) all.push_back(n);
    }
    Select(t, all);
    return true;
}

bool SelectionStandIn::TryRecordLock(int16_t t, int32_t n) {
    if (n == lockedRecord) {
        ++lockTries;
        // With refusals at 2, two tries fail and the third is granted, leaving lockTries at 3. A
        // negative count is never lowered, so it refuses forever.
        if (refusals != 0) {
            if (refusals > 0) --refusals;
            return false;
        }
    }
    locksHeld.insert({t, n});
    return true;
}

void SelectionStandIn::ReleaseRecordLock(int16_t t, int32_t n) {
    locksHeld.erase({t, n});
}

} // namespace kzstoragetest
