#include "access/Selections.h"

#include <algorithm>

#include "access/AccessProcessState.h"
#include "storage/CacheMemory.h"
#include "storage/RecordServices.h"
#include "storage/SelectionSpill.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

int16_t ProcessNumber() {
    return StorageProcessServices().CurrentProcessNumber();
}

} // namespace

OSErr SpillSelectionToFile(int16_t table, int32_t entries) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || state->fPaged || state->fBitmap) return SetEngineError(paramErr);
    Handle flat = Ref(state->fSelection);
    const int32_t size = state->fRecord.fSelectionSize;
    // The size must be what the array holds: nothing is read outside it.
    if (size < 0 || size > kMaxSpillEntries || (size > 0 && !flat) ||
        (flat && CacheGetHandleSize(flat) / 4 < size))
        return SetEngineError(paramErr);
    if (entries == -1) entries = size;
    if (entries < -1 || entries > kMaxSpillEntries) return SetEngineError(paramErr);
    const int32_t reserved = std::max(entries, size);
    // The page table is had before anything changes, so that a memory failure keeps the
    // selection flat.
    const int32_t slots = reserved / kSelectionPageEntries + 1;
    Handle pages = CacheNewHandle(slots * 4, kCacheKindSelection);
    if (!pages) return SetEngineError(memFullErr);
    std::fill_n(reinterpret_cast<uint32_t*>(*pages), slots, 0u);
    const SignedByte held = flat ? CacheHGetState(flat) : 0;
    if (flat) CacheHLock(flat);
    int16_t volume = 0;
    int32_t folder = 0;
    const OSErr err = CreateSelectionSpillFile(
        table, ProcessNumber(), flat ? reinterpret_cast<const int32_t*>(*flat) : nullptr, size,
        reserved, &volume, &folder);
    if (flat) CacheHSetState(flat, held);
    state->fSpillVolume = volume;
    state->fSpillDirectory = folder;
    if (err != noErr) {
        CacheDisposeHandle(pages);
        return SetEngineError(err);
    }
    CacheDisposeHandle(flat);
    state->fSelection = ToRef32(pages);
    state->fPaged = 1;
    return SetEngineError(noErr);
}

OSErr OpenSelectionSpillFile(int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return SetEngineError(paramErr);
    return SetEngineError(
        OpenSpillFileOf(table, ProcessNumber(), state->fSpillVolume, state->fSpillDirectory));
}
