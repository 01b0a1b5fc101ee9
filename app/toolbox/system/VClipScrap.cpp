/*
 * Moves flavoured data between the program and the system's current scrap. VClipScrap wraps the
 * scrap as an object and keeps counted records of the flavours the application knows; the plain
 * functions reach the same scrap without it. Both fetch the scrap reference anew for each
 * operation instead of holding one. gClip is shared by the plain functions: it keeps the
 * remembered reference, the picture scan and the edit text, which ClipboardCutCopyEditText
 * collects and ClipboardPutEditText later puts on the clipboard.
 */
#include "toolbox/system/VClipScrap.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Scrap.h>

#include <algorithm>

#include "toolbox/core/CharSetCode.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/SystemVersion.h"

VClipScrap* gClipScrap = nullptr;

namespace {

// The text of the last text-edit cut or copy, made on first use and kept for the run; the
// scrap remembered; the picture walk the drawing layer installs.
struct {
    Handle editTextBuffer = nullptr;
    ScrapRef rememberedScrap = nullptr;
    ClipPictureScanProc pictureScan = nullptr;
} gClip;

VClipFlavorRecord* RecordOf(VObject* item) {
    // A bare cast: the block was not constructed as a VObject, so a list item must not be used as
    // one.
    return reinterpret_cast<VClipFlavorRecord*>(item);
}

bool PutFromHandle(VScrap& scrap, FourCharCode type, Handle h) {
    const int32_t size = gMemoryMgr->GetHandleSize(h);
    // PutFlavor gets the bare address *h, which holds only while the block cannot move.
    gMemoryMgr->LockHandle(h);
    const bool ok = scrap.PutFlavor(type, *h, size);
    gMemoryMgr->UnlockHandle(h);
    return ok;
}

} // namespace

bool VScrap::PutText(const VString& text) {
    Handle h = gMemoryMgr->NewEmptyHandle();
    if (!h) return false;
    // A flavour that could not be filled or put makes the answer false.
    bool ok =
        text.CopyToHandle(h, kCharSetUnicode, false) && PutFromHandle(*this, kFlavorUnicodeText, h);
    // The earlier result stands last in the condition, so the Mac text is still tried after the
    // Unicode text failed.
    ok = text.CopyToHandle(h, kCharSetMac, false) && PutFromHandle(*this, kFlavorMacText, h) && ok;
    gMemoryMgr->DisposeHandle(h);
    return ok;
}

VClipScrap::VClipScrap() {
    RegisterFlavor(kFlavorMacText);
    RegisterFlavor(kFlavorPicture);
}

VClipScrap::~VClipScrap() {
    const int32_t count = fFlavors.GetCount();
    for (int32_t i = 1; i <= count; ++i)
        gMemoryMgr->DisposePtr(RecordOf(fFlavors.GetItem(i)));
    fFlavors.DeleteAll(true);
}

VClipFlavorRecord* VClipScrap::RegisterFlavor(FourCharCode type) {
    const int32_t count = fFlavors.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        VClipFlavorRecord* record = RecordOf(fFlavors.GetItem(i));
        if (record && record->type == type) {
            // The constructor leaves 'TEXT' at 1, so registering it once more gives 2 and the same
            // record.
            ++record->useCount;
            return record;
        }
    }
    auto* record =
        reinterpret_cast<VClipFlavorRecord*>(gMemoryMgr->NewPtrClear(sizeof(VClipFlavorRecord)));
    if (!record) return nullptr;
    record->type = type;
    record->useCount = 1;
    record->available = 0;
    fFlavors.Add(reinterpret_cast<VObject*>(record));
    // The list's count tells whether Add took the record. If it did not grow by one, nothing else
    // holds the block and it is freed here.
    if (fFlavors.GetCount() != count + 1) {
        gMemoryMgr->DisposePtr(record);
        return nullptr;
    }
    return record;
}

int32_t VClipScrap::UpdateAvailability() {
    int32_t available = 0;
    const int32_t count = fFlavors.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        VClipFlavorRecord* record = RecordOf(fFlavors.GetItem(i));
        if (!record) continue;
        record->available = HasFlavor(record->type) ? 1 : 0;
        available += record->available;
    }
    return available;
}

bool VClipScrap::HasFlavor(FourCharCode type) {
    return ClipboardHasFlavor(type);
}

int32_t VClipScrap::GetFlavorSize(FourCharCode type) {
    // Error codes are negative and become 0, so a missing flavour and an empty one look alike
    // here.
    return std::max<int32_t>(ClipboardGetFlavorSize(type), 0);
}

Handle VClipScrap::GetFlavorData(FourCharCode type) {
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr ||
        size < 0 || size > INT32_MAX)
        return nullptr;
    Handle h = ::NewHandle(size);
    if (!h) return nullptr;
    HLock(h);
    Size read = size;
    const OSStatus err = GetScrapFlavorData(scrap, type, &read, *h);
    HUnlock(h);
    // A read of another length than the one announced counts as a failure, so a partly filled
    // handle is not given out.
    if (err != noErr || read != size) {
        ::DisposeHandle(h);
        return nullptr;
    }
    // The block came from the system's NewHandle; once complete it passes to gMemoryMgr. Up to
    // here a failure has to free it with the system's own DisposeHandle.
    return gMemoryMgr->AdoptSystemHandle(h, 0);
}

bool VClipScrap::PutFlavor(FourCharCode type, const void* data, int32_t size) {
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) != noErr) return false;
    return PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, size, data) == noErr;
}

int32_t ClipboardGetFlavorSize(FourCharCode type) {
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    Size size = 0;
    if (err == noErr) err = GetScrapFlavorSize(scrap, type, &size);
    if (err != noErr) return err;
    // A size that does not fit the result becomes a negative error, so callers need one test for
    // below zero.
    return size > INT32_MAX ? static_cast<int32_t>(memFullErr) : static_cast<int32_t>(size);
}

int32_t GetClipboardFlavorData(Handle data, FourCharCode type) {
    const int32_t size = ClipboardGetFlavorSize(type);
    int32_t result = size;
    if (size >= 0 && data) {
        ScrapRef scrap = nullptr;
        SetHandleSize(data, size);
        result = MemError();
        if (result == noErr) result = GetCurrentScrap(&scrap);
        if (result == noErr) {
            // The caller may have passed a locked handle, so its state is saved and put back
            // instead of simply unlocking it.
            const SignedByte state = HGetState(data);
            HLock(data);
            Size read = size;
            result = GetScrapFlavorData(scrap, type, &read, *data);
            HSetState(data, state);
            if (result == noErr && read != size) result = internalScrapErr;
        }
        if (result == noErr) result = size;
    }
    // This also covers a failed size query, where result already holds the negative code.
    if (result < 0 && data) SetHandleSize(data, 0);
    return result;
}

bool ClipboardHasFlavor(FourCharCode type) {
    ScrapRef scrap = nullptr;
    ScrapFlavorFlags flags = 0;
    return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorFlags(scrap, type, &flags) == noErr;
}

OSStatus ClearClipboard() {
    return ClearCurrentScrap();
}

void SetClipPictureScanProc(ClipPictureScanProc proc) {
    gClip.pictureScan = proc;
}

ClipPictureScanProc GetClipPictureScanProc() {
    return gClip.pictureScan;
}

OSStatus PutClipboardFlavor(int32_t size, FourCharCode type, void* data) {
    // 0x102F is the last value below 0x1030, so 10.3 is the first system to pass. The scan runs on
    // the caller's own bytes before the put, so what it changes goes to the clipboard.
    if (gClip.pictureScan && GetSystemVersion() > kClipPictureScanAfterVersion && size > 0 &&
        type == kFlavorPicture)
        gClip.pictureScan(data, size);
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    if (err == noErr) err = PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, size, data);
    return err;
}

void ClipboardRemember() {
    ScrapRef scrap = nullptr;
    if (GetCurrentScrap(&scrap) == noErr) gClip.rememberedScrap = scrap;
}

bool ClipboardChangedSince() {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    // Just the references are compared. Clearing the scrap makes the old reference invalid, while
    // adding a flavour to the same scrap does not count as a change.
    return scrap != gClip.rememberedScrap;
}

void ClipboardCutCopyEditText(TEHandle textEdit, bool cut) {
    if (!textEdit || !*textEdit) return;
    if (!gClip.editTextBuffer) gClip.editTextBuffer = gMemoryMgr->NewEmptyHandle();
    if (gClip.editTextBuffer) {
        // Exactly the selection, as TextEdit itself takes it: an insertion point, also at the
        // start of the text, keeps nothing.
        const TERec& te = **textEdit;
        // The selection is forced into the text: with length 10, start 4 and end 15 it becomes 4
        // to 10, and six bytes are kept.
        const int32_t length = std::max<int32_t>(te.teLength, 0);
        const int32_t start = std::clamp<int32_t>(te.selStart, 0, length);
        const int32_t end = std::clamp<int32_t>(te.selEnd, start, length);
        if (gMemoryMgr->SetHandleSize(gClip.editTextBuffer, end - start) && end > start && te.hText)
            VMemoryMgr::MoveBlock(*te.hText + start, *gClip.editTextBuffer, end - start);
    }
    // The bytes had to be taken before this point, since TECut removes them from the text.
    if (cut)
        TECut(textEdit);
    else
        TECopy(textEdit);
}

OSStatus ClipboardPutEditText() {
    // With no buffer, TextEdit's private scrap is the source instead.
    if (!gClip.editTextBuffer) return TEToScrap();
    const int32_t size = gMemoryMgr->GetHandleSize(gClip.editTextBuffer);
    gMemoryMgr->LockHandle(gClip.editTextBuffer);
    OSStatus err = PutClipboardFlavor(size, kFlavorMacText, *gClip.editTextBuffer);
    gMemoryMgr->UnlockHandle(gClip.editTextBuffer);
    // The buffer is emptied even when the put failed, so another try needs a new cut or copy
    // first.
    gMemoryMgr->SetHandleSize(gClip.editTextBuffer, 0);
    return err;
}
