// A stand-in for the access layer's current selections, as the engine reaches them
// (storage/Selections.h): one selection per table, held as a list of record numbers or,
// once UseBitmap was called, as a record-set bitmap over the table's record slots. Installed
// for the life of the object.
#pragma once

#include <kzmac/MacTypes.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "storage/Selections.h"

namespace kzstoragetest {

class SelectionStandIn final : public IStorageSelectionServices {
public:
    SelectionStandIn();
    ~SelectionStandIn();
    SelectionStandIn(const SelectionStandIn&) = delete;
    SelectionStandIn& operator=(const SelectionStandIn&) = delete;

    // The selection of table t becomes this list.
    void Select(int16_t t, const std::vector<int32_t>& records);
    // The selection of table t becomes these records held as a bitmap of slots bits.
    void UseBitmap(int16_t t, const std::vector<int32_t>& records, int32_t slots);
    // The list, or the bitmap's records in increasing order.
    std::vector<int32_t> Selected(int16_t t) const;
    bool HeldAsBitmap(int16_t t) const;

    int32_t SelectionSize(int16_t t) override;
    int32_t GetSelectedRecordNumber(int32_t p, int16_t t) override;
    void SetSelectedRecordNumber(int32_t p, int16_t t, int32_t n) override;
    bool ResizeTableSelection(DataFileContext& db, int16_t t, int32_t n) override;
    Handle TakeSelectionBitmap(int16_t t, int32_t* size) override;
    void GiveBackSelectionBitmap(DataFileContext& db, int16_t t, Handle bitmap,
                                 int32_t size) override;
    void SelectionChanged(int16_t t) override { ++changes[t]; }
    void SetTableBeingIndexed(int16_t t, bool on) override { beingIndexed[t] = on; }
    bool SelectAllRecords(DataFileContext& db, int16_t t) override;
    bool CurrentUserIsDesignerOrAdmin() override { return designer; }
    void ChangeBusyCount(bool raise) override { busy += raise ? 1 : -1; }
    // The lock of record lockedRecord is refused refusals more times (-1: always); every other
    // is granted. The locks granted and not yet released are held.
    bool TryRecordLock(int16_t t, int32_t n) override;
    void ReleaseRecordLock(int16_t t, int32_t n) override;

    std::map<int16_t, int32_t> changes;
    std::map<int16_t, bool> beingIndexed;
    // The current user is the designer or an administrator.
    bool designer = false;
    // The busy count, raised and lowered.
    int32_t busy = 0;
    // Resizes beyond this many entries fail (-1: none do).
    int32_t resizeLimit = -1;
    int32_t lockedRecord = -1;
    int32_t refusals = 0;
    // The tries of lockedRecord's lock, and the locks held (table, record).
    int32_t lockTries = 0;
    std::set<std::pair<int16_t, int32_t>> locksHeld;

private:
    struct Held {
        std::vector<int32_t> list;
        Handle bitmap = nullptr;
        int32_t bitmapSize = 0;
    };
    std::map<int16_t, Held> fHeld;
};

} // namespace kzstoragetest
