/*
 * Gives the index code access to the running process's selections, record buffers and locks,
 * mostly by forwarding to free functions of the access layer. TakeSelectionBitmap and
 * GiveBackSelectionBitmap do more: they move a table's bitmap out of its state and back in without
 * copying it, and the caller owns it in between. Both set fLeadingRun to -1 and advance
 * fSelectionStamp, because the block behind the selection has changed.
 */
#include "access/IndexSelectionServices.h"

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/Selections.h"
#include "access/VSecurityManager.h"
#include "storage/DataFile.h"
#include "storage/Selections.h"
#include "toolbox/core/Ref32.h"

namespace {

// The cache kind of a flat selection block, the same kind 3 that named selections use for their
// flat arrays.
constexpr int16_t kCacheKindSelectionBlock = 3;

class IndexSelections final : public IStorageSelectionServices {
public:
    int32_t CountTableRecords(DataFileContext& db, int16_t t) override {
        return ::CountTableRecords(db, t);
    }
    int32_t SelectionSize(int16_t t) override {
        const ProcessTableState* state = GetCurrentTableState(t);
        // A table without a state counts as an empty selection.
        return state ? state->fRecord.fSelectionSize : 0;
    }
    int32_t GetSelectedRecordNumber(int32_t p, int16_t t) override {
        return ::GetSelectedRecordNumber(p, t);
    }
    void SetSelectedRecordNumber(int32_t p, int16_t t, int32_t n) override {
        ::SetSelectedRecordNumber(p, t, n);
    }
    bool ResizeTableSelection(DataFileContext& db, int16_t t, int32_t n) override {
        if (!GetCurrentTableState(t)) return false;
        ::ResizeTableSelection(db, t, n);
        // The resize returns nothing, so success is judged by the size reached: asking for 500
        // records and finding 0 answers false.
        const ProcessTableState* state = GetCurrentTableState(t);
        return state && state->fRecord.fSelectionSize == n;
    }
    // The bitmap goes to the caller; the table keeps an empty flat selection meanwhile.
    Handle TakeSelectionBitmap(int16_t t, int32_t* size) override {
        *size = 0;
        ProcessTableState* state = GetCurrentTableState(t);
        // A selection that is not a bitmap gives null with *size 0, and the table stays as it was.
        if (!state || !state->fBitmap) return nullptr;
        // Allocated before the state is touched, so a failure leaves the table with its bitmap.
        // The block has room for one record number although the selection size becomes 0.
        Handle empty = CacheNewHandle(4, kCacheKindSelectionBlock);
        if (!empty) return nullptr;
        **reinterpret_cast<int32_t**>(empty) = 0;
        Handle bitmap = FromRef32As<char*>(state->fSelection);
        *size = state->fRecord.fSelectionSize;
        state->fSelection = ToRef32(empty);
        state->fBitmap = 0;
        state->fLeadingRun = -1;
        state->fRecord.fSelectionSize = 0;
        ++state->fSelectionStamp;
        return bitmap;
    }
    // Takes over the bitmap on every path: it becomes the table's selection or is disposed, so the
    // caller must not use or free it afterwards.
    void GiveBackSelectionBitmap(DataFileContext& db, int16_t t, Handle bitmap,
                                 int32_t size) override {
        ProcessTableState* state = GetCurrentTableState(t);
        if (!state) {
            CacheDisposeHandle(bitmap);
            return;
        }
        ::ResizeTableSelection(db, t, 0);
        if (state->fPaged) {
            // Still holding a spilled selection: the bitmap cannot take its place.
            CacheDisposeHandle(bitmap);
            return;
        }
        // The block the table holds after the resize is freed before its reference is overwritten,
        // since nothing else here keeps it.
        if (Handle old = FromRef32As<char*>(state->fSelection)) CacheDisposeHandle(old);
        state->fSelection = ToRef32(bitmap);
        state->fBitmap = 1;
        state->fLeadingRun = -1;
        // The size is stored as given, not counted from the bits, so the caller must pass the
        // number of records the bitmap selects now.
        state->fRecord.fSelectionSize = size;
        ++state->fSelectionStamp;
    }
    void SelectionFromRecordSet(DataFileContext& db, Handle bitmap, int16_t t) override {
        ::SelectionFromRecordSet(db, bitmap, t);
    }
    bool SelectionIsPaged(int16_t t) override {
        const ProcessTableState* state = GetCurrentTableState(t);
        return state && state->fPaged;
    }
    void SelectionChanged(int16_t t) override {
        if (ProcessTableState* state = GetCurrentTableState(t)) ++state->fSelectionStamp;
    }
    void GetFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value) override {
        ::GetFieldValue(descriptor, buffer, n, value);
    }
    bool CurrentUserIsDesignerOrAdmin() override {
        return gSecurityManager && gSecurityManager->CurrentUserIsDesignerOrAdmin();
    }
    bool TryRecordLock(int16_t t, int32_t n) override { return ::TryRecordLock(t, n); }
    void ReleaseRecordLock(int16_t t, int32_t n) override { ::ReleaseRecordLock(t, n); }
};

IndexSelections gIndexSelections;

} // namespace

void InstallIndexSelectionServices() {
    SetStorageSelectionServices(&gIndexSelections);
}

void RemoveIndexSelectionServices() {
    // Compares addresses first, so services installed by other code are not removed.
    if (&StorageSelectionServices() == &gIndexSelections) SetStorageSelectionServices(nullptr);
}
