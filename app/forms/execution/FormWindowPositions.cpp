/*
 * Keeps window rectangles in a resource of the structure file, one resource per form id, holding a
 * packed array of per-user entries. StoreFormWindowPosition fetches or creates that resource, has
 * PutWindowPositionEntry replace or append the user's entry, then writes the file out.
 * FindWindowPositionEntry reads an entry back from data the caller already holds. Both go through
 * IndexOfUser, so they agree on which entry belongs to a user.
 */
#include "forms/execution/FormWindowPositions.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"

namespace {

void StoreEntry(uint8_t* entry, int16_t userId, const Rect& rect) {
    Store16BE(entry + 0, uint16_t(userId));
    Store16BE(entry + 2, uint16_t(rect.top));
    Store16BE(entry + 4, uint16_t(rect.left));
    Store16BE(entry + 6, uint16_t(rect.bottom));
    Store16BE(entry + 8, uint16_t(rect.right));
}

// Rounds down: trailing bytes too few for an entry are not counted, and the next append overwrites
// them.
int32_t WholeEntries(Handle data) {
    return data && *data ? GetHandleSize(data) / kWindowPositionEntrySize : 0;
}

// The first match wins; null data counts as zero entries and gives -1.
int32_t IndexOfUser(Handle data, int16_t userId) {
    const int32_t count = WholeEntries(data);
    const auto* bytes = data ? reinterpret_cast<const uint8_t*>(*data) : nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (LoadS16BE(bytes + i * kWindowPositionEntrySize) == userId) return i;
    return -1;
}

} // namespace

bool PutWindowPositionEntry(Handle data, int16_t userId, const Rect& rect) {
    if (!data) return false;
    int32_t index = IndexOfUser(data, userId);
    if (index < 0) {
        index = WholeEntries(data);
        // With two whole entries and a new user, index is 2 and the handle grows to three entries.
        const Size wanted = Size(index + 1) * kWindowPositionEntrySize;
        const Size before = GetHandleSize(data);
        SetHandleSize(data, wanted);
        if (MemError() != noErr || GetHandleSize(data) != wanted) {
            // A failed growth puts the old length back, so no unfilled entry is left at the end.
            if (GetHandleSize(data) != before) SetHandleSize(data, before);
            return false;
        }
    }
    // The handle is dereferenced only here because SetHandleSize may move the block.
    StoreEntry(reinterpret_cast<uint8_t*>(*data) + index * kWindowPositionEntrySize, userId, rect);
    return true;
}

bool FindWindowPositionEntry(Handle data, int16_t userId, Rect* rect) {
    const int32_t index = IndexOfUser(data, userId);
    if (index < 0) return false;
    const auto* entry = reinterpret_cast<const uint8_t*>(*data) + index * kWindowPositionEntrySize;
    if (rect) {
        rect->top = LoadS16BE(entry + 2);
        rect->left = LoadS16BE(entry + 4);
        rect->bottom = LoadS16BE(entry + 6);
        rect->right = LoadS16BE(entry + 8);
    }
    return true;
}

OSErr StoreFormWindowPosition(int16_t formId, int16_t userId, const Rect& rect) {
    CPseudoResFile* structure = GetPseudoStructureFile();
    if (!structure) return kPseudoErrUnknownReference;
    const int16_t previous = PseudoCurResFile();
    const int16_t fileRef = structure->GetFileRef();
    PseudoUseResFile(fileRef);
    OSErr err = noErr;
    Handle data = PseudoGet1Resource(kWindowPositionType, formId);
    if (data && !*data) PseudoLoadResource(data);
    // A resource that exists but won't load is an error; creating a new one here would lose the
    // other users' entries.
    if (data && !*data) {
        err = gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    } else if (data) {
        if (!PutWindowPositionEntry(data, userId, rect))
            err = memFullErr;
        else
            PseudoChangedResource(data), err = gPseudoLastError;
    } else if ((data = NewHandle(kWindowPositionEntrySize)) == nullptr) {
        err = memFullErr;
    } else {
        // No resource yet: a new one with this entry.
        StoreEntry(reinterpret_cast<uint8_t*>(*data), userId, rect);
        PseudoAddResource(data, kWindowPositionType, formId);
        err = gPseudoLastError;
        // Disposed only when adding failed; once added, the handle belongs to the resource file.
        if (err != noErr) DisposeHandle(data);
    }
    if (err == noErr && !PseudoUpdateResFile(fileRef))
        err = gPseudoLastError != noErr ? gPseudoLastError : OSErr(ioErr);
    if (previous) PseudoUseResFile(previous);
    return err;
}
