/*
 * Holds a print job in a handle record and moves it between three forms: Core Printing settings
 * and page format objects, a classic print record, and a flattened big-endian block that carries
 * both. One process-wide session, counted by its users, serves the calls; SessionCall holds it for
 * the length of a function, so a caller whose session changes must last needs a use of its own.
 * While the changed field is set, UpdateOldPrintRecord rebuilds the classic record from the
 * objects. Flattening refreshes the classic record first; restoring compares the rebuilt one with
 * the stored one and falls back to the latter.
 */
#include "drawing/printing/PrintJobs.h"

#include <kzmac/CFURL.h>
#include <kzmac/Files.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "drawing/OffscreenBuffer.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/HandleGuard.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFile.h"

namespace {

// Offsets of the flattened block.
constexpr size_t kAtHeaderSize = offsetof(FlattenedPrintJob, headerSize);
constexpr size_t kAtVersion = offsetof(FlattenedPrintJob, version);
constexpr size_t kAtSettingsSize = offsetof(FlattenedPrintJob, settingsSize);
constexpr size_t kAtFormatSize = offsetof(FlattenedPrintJob, formatSize);
constexpr size_t kAtState = offsetof(FlattenedPrintJob, state);
constexpr size_t kAtCopies = offsetof(FlattenedPrintJob, copies);
constexpr size_t kAtFirstPage = offsetof(FlattenedPrintJob, firstPage);
constexpr size_t kAtLastPage = offsetof(FlattenedPrintJob, lastPage);
constexpr size_t kAtOrientation = offsetof(FlattenedPrintJob, orientation);
constexpr size_t kAtScale = offsetof(FlattenedPrintJob, scale);
constexpr size_t kAtColorMode = offsetof(FlattenedPrintJob, colorMode);
constexpr size_t kAtResolution1 = offsetof(FlattenedPrintJob, resolution1);
constexpr size_t kAtResolution2 = offsetof(FlattenedPrintJob, resolution2);
constexpr size_t kAtReservedWords = offsetof(FlattenedPrintJob, reservedWords);
constexpr size_t kAtClassicRecord = offsetof(FlattenedPrintJob, classicRecord);
// The variable part starts here: the flattened settings, then the flattened page format directly
// behind them, with lengths given by the two size fields.
constexpr size_t kAtObjects = kFlattenedFixedSize;

// The parts of a classic record that say which printer and paper it describes: a fresh record
// made from restored objects must agree with the stored one on them.
constexpr size_t kClassicComparedBytes = 46;

// The process-wide printing state, reset by the process-wide table (ResetPrintingState).
struct PrintingState {
    PMPrintSession session = nullptr;
    // Counts a PrintSessionBegin even when no session could be created, so a Begin is paired with
    // an End whatever happened.
    int32_t sessionUsers = 0;
    // The resource file that was current when the session was created. At -1 there is none, and
    // SessionCall leaves the current file alone.
    int16_t sessionResFile = -1;
    // Borrowed: GetPrintJobPort reads through this pointer, so it must be changed or cleared
    // before the job it points to goes away.
    PrintJob* currentJob = nullptr;
    // Lets GetPrintJobPort ask the session for its graphics context when the job has no port of
    // its own.
    bool throughSession = false;
    int16_t printFormat = 0;
    // Compares field by field, so a field added here is covered by IsPrintingStateAtStart without
    // further work. Its initial value must then be the one that counts as the start state.
    bool operator==(const PrintingState&) const = default;
};
PrintingState gPrinting;

// The record keeps objects and handles as 32-bit references, with 0 for none; the caller must name
// the type that was stored in the field.
template <typename T> T RefAs(uint32_t ref) {
    return reinterpret_cast<T>(FromRef32(ref));
}

// The record of a handle that can hold one; null otherwise.
PrintJobRecord* RecordOf(PrintJobHandle h) {
    if (!h || !*h || GetHandleSize(h) < kPrintJobRecordSize) return nullptr;
    return reinterpret_cast<PrintJobRecord*>(*h);
}

// A session use for a call: begun and ended around it, with the session's resource file
// current meanwhile.
class SessionCall {
public:
    SessionCall() {
        PrintSessionBegin();
        fSaved = CurResFile();
        if (gPrinting.sessionResFile != -1) UseResFile(gPrinting.sessionResFile);
    }
    ~SessionCall() {
        // The file is put back before PrintSessionEnd, because the last End sets sessionResFile to
        // -1 and this test would then skip the restore.
        if (gPrinting.sessionResFile != -1) UseResFile(fSaved);
        PrintSessionEnd();
    }
    SessionCall(const SessionCall&) = delete;
    SessionCall& operator=(const SessionCall&) = delete;
    PMPrintSession Session() const { return gPrinting.session; }

private:
    int16_t fSaved = 0;
};

// Takes the field by reference and zeroes it, so a second release of the same field does nothing.
// It is for Core Printing objects; Core Foundation strings in the record go through CFRelease
// instead.
void ReleaseRef(uint32_t& ref) {
    if (ref) PMRelease(FromRef32(ref));
    ref = 0;
}

void DisposeRefHandle(uint32_t& ref) {
    if (ref) DisposeHandle(RefAs<Handle>(ref));
    ref = 0;
}

// The caller owns the result. An object that was created but could not be filled with the
// session's defaults is released again, so null is the one sign of failure.
PMPrintSettings NewDefaultSettings(PMPrintSession session) {
    PMPrintSettings s = nullptr;
    if (PMCreatePrintSettings(&s) != noErr) return nullptr;
    if (PMSessionDefaultPrintSettings(session, s) != noErr) {
        PMRelease(s);
        return nullptr;
    }
    return s;
}

PMPageFormat NewDefaultFormat(PMPrintSession session) {
    PMPageFormat f = nullptr;
    if (PMCreatePageFormat(&f) != noErr) return nullptr;
    if (PMSessionDefaultPageFormat(session, f) != noErr) {
        PMRelease(f);
        return nullptr;
    }
    return f;
}

// A new handle holding count bytes from p; null when no memory is left.
Handle HandleOfBytes(const uint8_t* p, size_t count) {
    // A count of 0 gives an empty handle, not null, so null here means lack of memory alone.
    Handle h = NewHandle(static_cast<Size>(count));
    if (!h) return nullptr;
    if (count) std::memcpy(*h, p, count);
    return h;
}

// Reading little-endian and storing big-endian reverses the bytes on a host of either order: 01 02
// is read as 0x0201 and stored as 02 01. Applied twice, it gives back the first bytes.
void Swap16(uint8_t* p) {
    Store16BE(p, LoadU16LE(p));
}
void Swap32(uint8_t* p) {
    Store32BE(p, LoadU32LE(p));
}
void Swap64(uint8_t* p) {
    Store64BE(p, LoadU64LE(p));
}
void Swap16Run(uint8_t* p, size_t words) {
    for (size_t i = 0; i < words; ++i)
        Swap16(p + 2 * i);
}

// The classic record's fields, at r.
void SwapClassicRecord(uint8_t* r) {
    // The runs cover the record up to byte 120 (82 plus 19 words) but leave gaps at bytes 30-31,
    // 56-61, 68-69 and 80-81. Those bytes keep their order, so the runs must not be merged into
    // one.
    Swap16(r);             // version
    Swap16Run(r + 2, 7);   // printer information
    Swap16Run(r + 16, 4);  // paper rectangle
    Swap16Run(r + 24, 3);  // style words
    Swap16Run(r + 32, 7);  // printer information copy
    Swap16Run(r + 46, 5);  // band words
    Swap16Run(r + 62, 3);  // first page, last page, copies
    Swap32(r + 70);        // idle procedure
    Swap32(r + 74);        // file name
    Swap16(r + 78);        // file volume
    Swap16Run(r + 82, 19); // driver words
}

} // namespace

// --- Session ---

void PrintSessionBegin() {
    // A session that exists is retained once more for this user, and a new one starts with the
    // hold from its creation. PrintSessionEnd gives back one hold for each use.
    if (gPrinting.session) {
        PMRetain(gPrinting.session);
    } else if (PMCreateSession(&gPrinting.session) == noErr) {
        gPrinting.sessionResFile = CurResFile();
    } else {
        gPrinting.session = nullptr;
    }
    ++gPrinting.sessionUsers;
}

void PrintSessionEnd() {
    if (gPrinting.sessionUsers <= 0) return;
    // The session is copied first because the last use clears the shared state before the hold is
    // released. An End with no user left returns above and cannot take the count below 0.
    PMPrintSession session = gPrinting.session;
    if (--gPrinting.sessionUsers == 0) {
        gPrinting.session = nullptr;
        gPrinting.sessionResFile = -1;
    }
    if (session) PMRelease(session);
}

int16_t GetPrintSessionResFile() {
    return gPrinting.sessionResFile;
}

PMPrintSession GetPrintSession() {
    return gPrinting.session;
}

int32_t GetPrintSessionUsers() {
    return gPrinting.sessionUsers;
}

// --- Job records ---

PrintJobHandle NewPrintJobRecord() {
    Handle h = NewHandleClear(kPrintJobRecordSize);
    if (!h) return nullptr;
    reinterpret_cast<PrintJobRecord*>(*h)->destinationKind = kPrintToPrinter;
    return h;
}

// Tells whether this call created anything, not whether both objects exist: false also comes back
// when they were there already or could not be made. A caller that depends on them must look at
// the fields.
bool EnsurePrintJobObjects(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return false;
    // This comes before the object fields are read, since in the old layout those bytes belong to
    // a classic record and are no references.
    if (rec->oldLayoutMarker != 0) ConvertOldLayoutPrintJob(record);
    bool created = false;
    SessionCall call;
    if (!rec->printSettings) {
        rec->printSettings = ToRef32(NewDefaultSettings(call.Session()));
        created |= rec->printSettings != 0;
    }
    if (!rec->pageFormat) {
        rec->pageFormat = ToRef32(NewDefaultFormat(call.Session()));
        created |= rec->pageFormat != 0;
    }
    if (created) rec->changed = 1;
    rec->initialised = 1;
    return created;
}

// True when anything was created, adjusted or replaced. Validation works against the session's
// current printer, so the job's chosen printer is applied first, and the SessionCall here keeps
// that choice alive until both objects have been checked.
bool ValidatePrintJob(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) {
        if (gPrinting.session) PMSessionSetError(gPrinting.session, paramErr);
        return false;
    }
    SessionCall call;
    bool changed = EnsurePrintJobObjects(record);
    ApplyChosenPrinter(record);
    Boolean moved = false;
    OSStatus err = PMSessionValidatePrintSettings(
        call.Session(), RefAs<PMPrintSettings>(rec->printSettings), &moved);
    changed |= moved != 0;
    // Settings that validation rejects as invalid are replaced by the session's defaults, as the
    // page format is below; with other errors the object is kept as it is.
    if (err == kPMInvalidPrintSettings) {
        ReleaseRef(rec->printSettings);
        rec->printSettings = ToRef32(NewDefaultSettings(call.Session()));
        changed = true;
    }
    moved = false;
    err = PMSessionValidatePageFormat(call.Session(), RefAs<PMPageFormat>(rec->pageFormat), &moved);
    changed |= moved != 0;
    if (err == kPMInvalidPageFormat) {
        ReleaseRef(rec->pageFormat);
        rec->pageFormat = ToRef32(NewDefaultFormat(call.Session()));
        changed = true;
    }
    if (changed) rec->changed = 1;
    return changed;
}

void UpdateOldPrintRecord(PrintJobHandle record, bool make) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return;
    if (rec->initialised && make) {
        // With changed at 0 the stored classic record still matches the objects and is kept. Code
        // that alters the settings or page format must set changed, or callers go on getting the
        // old record.
        if (!rec->changed && rec->classicRecord) return;
        DisposeRefHandle(rec->classicRecord);
        SessionCall call;
        Handle made = nullptr;
        // If the job's own objects give no classic record, one is made from temporary default
        // objects. These are released at once, and the job's objects stay as they are.
        if (PMSessionMakeOldPrintRecord(call.Session(), RefAs<PMPrintSettings>(rec->printSettings),
                                        RefAs<PMPageFormat>(rec->pageFormat), &made) != noErr) {
            made = nullptr;
            PMPrintSettings s = NewDefaultSettings(call.Session());
            PMPageFormat f = NewDefaultFormat(call.Session());
            if (PMSessionMakeOldPrintRecord(call.Session(), s, f, &made) != noErr) made = nullptr;
            if (s) PMRelease(s);
            if (f) PMRelease(f);
        }
        rec->classicRecord = ToRef32(made);
        // Without a record, changed stays 1. The next call then tries again.
        rec->changed = made ? 0 : 1;
        return;
    }
    // A job without objects, or a call with make false, gets a zeroed record if it has none;
    // changed is set so that a later call with make true builds a real one.
    if (!rec->classicRecord) {
        rec->classicRecord = ToRef32(NewHandleClear(kClassicPrintRecordSize));
        rec->changed = 1;
    }
}

// The handle stays the job's. A later update may dispose it and make another, so callers must not
// dispose it or keep it across changes to the job.
Handle GetOldPrintRecord(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    UpdateOldPrintRecord(record, true);
    return RefAs<Handle>(rec->classicRecord);
}

// Borrowed, not retained: the object lives until the job replaces or releases it.
// GetPrintJobPrinter, in contrast, hands out a hold of its own.
PMPrintSettings GetPrintJobSettings(PrintJobHandle record) {
    PrintJobRecord* rec = RecordOf(record);
    return rec ? RefAs<PMPrintSettings>(rec->printSettings) : nullptr;
}

PMPageFormat GetPrintJobPageFormat(PrintJobHandle record) {
    PrintJobRecord* rec = RecordOf(record);
    return rec ? RefAs<PMPageFormat>(rec->pageFormat) : nullptr;
}

Handle FlattenPrintJobSettings(PrintJobHandle record) {
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    // The reference is read out before the session call, so no pointer into the record's block is
    // used across it and the function needs no guard. The caller disposes the handle it gets.
    const PMPrintSettings settings = RefAs<PMPrintSettings>(rec->printSettings);
    SessionCall call;
    Handle flat = nullptr;
    return PMFlattenPrintSettings(settings, &flat) == noErr ? flat : nullptr;
}

Handle FlattenPrintJobPageFormat(PrintJobHandle record) {
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    const PMPageFormat format = RefAs<PMPageFormat>(rec->pageFormat);
    SessionCall call;
    Handle flat = nullptr;
    return PMFlattenPageFormat(format, &flat) == noErr ? flat : nullptr;
}

void FlattenPrintJob(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return;
    // The classic record must be current before it is copied into the block, because Restore later
    // compares it with one made from the flattened objects.
    UpdateOldPrintRecord(record, true);
    Handle settings = FlattenPrintJobSettings(record);
    Handle format = FlattenPrintJobPageFormat(record);
    const size_t s = settings ? static_cast<size_t>(GetHandleSize(settings)) : 0;
    const size_t f = format ? static_cast<size_t>(GetHandleSize(format)) : 0;
    // With 300 bytes of settings and 200 of page format, the block is kFlattenedFixedSize + 500
    // bytes long and the page format starts at kAtObjects + 300. Restore accepts the objects only
    // if the size fits this sum exactly.
    const Size total = static_cast<Size>(kFlattenedFixedSize + s + f);
    Handle block = RefAs<Handle>(rec->flattened);
    if (block) {
        // The old block is reused when there is one. If it cannot be resized it is disposed, and
        // the record then holds no flattened block at all rather than an outdated one.
        SetHandleSize(block, total);
        if (MemError() != noErr) {
            DisposeHandle(block);
            block = nullptr;
        }
    } else {
        block = NewHandle(total);
    }
    rec->flattened = ToRef32(block);
    if (block) {
        uint8_t* b = reinterpret_cast<uint8_t*>(*block);
        // Zeroing the fixed part settles the reserved words, and also the classic record's place
        // when there is no record of full size to copy.
        std::memset(b, 0, kFlattenedFixedSize);
        Store32BE(b + kAtHeaderSize, kFlattenedHeaderSize);
        Store16BE(b + kAtVersion, kFlattenedVersion);
        Store32BE(b + kAtSettingsSize, static_cast<uint32_t>(s));
        Store32BE(b + kAtFormatSize, static_cast<uint32_t>(f));
        Store16BE(b + kAtState, kFlattenedUseObjects);
        const PMPrintSettings ps = RefAs<PMPrintSettings>(rec->printSettings);
        const PMPageFormat pf = RefAs<PMPageFormat>(rec->pageFormat);
        // These single values repeat what the flattened objects hold. Restore reads them only in
        // the kFlattenedApplyValues state, while the block written here carries
        // kFlattenedUseObjects.
        uint32_t copies = 0, first = 0, last = 0;
        PMColorMode mode = 0;
        PMOrientation orientation = 0;
        double scale = 0;
        PMGetCopies(ps, &copies);
        PMGetFirstPage(ps, &first);
        PMGetLastPage(ps, &last);
        PMGetColorMode(ps, &mode);
        PMGetOrientation(pf, &orientation);
        PMGetScale(pf, &scale);
        Store32BE(b + kAtCopies, copies);
        Store32BE(b + kAtFirstPage, first);
        Store32BE(b + kAtLastPage, last);
        Store16BE(b + kAtOrientation, orientation);
        StoreF64BE(b + kAtScale, scale);
        Store16BE(b + kAtColorMode, static_cast<uint16_t>(mode));
        StoreF64BE(b + kAtResolution1, kFlattenedResolution);
        StoreF64BE(b + kAtResolution2, kFlattenedResolution);
        Handle classic = RefAs<Handle>(rec->classicRecord);
        if (classic && GetHandleSize(classic) >= kClassicPrintRecordSize)
            std::memcpy(b + kAtClassicRecord, *classic, kClassicPrintRecordSize);
        if (s) std::memcpy(b + kAtObjects, *settings, s);
        if (f) std::memcpy(b + kAtObjects + s, *format, f);
    }
    if (settings) DisposeHandle(settings);
    if (format) DisposeHandle(format);
}

namespace {

// Only the stored bytes are brought into the job's classic record; turning them into objects is
// left to ConvertStoredOldPrintRecord. When memory fails, the function returns without copying.
void RestoreFromClassic(PrintJobRecord& rec, const uint8_t* b) {
    Handle classic = RefAs<Handle>(rec.classicRecord);
    if (!classic) {
        classic = NewHandle(kClassicPrintRecordSize);
        if (!classic) return;
        rec.classicRecord = ToRef32(classic);
    } else if (GetHandleSize(classic) != kClassicPrintRecordSize) {
        SetHandleSize(classic, kClassicPrintRecordSize);
        if (MemError() != noErr) return;
    }
    std::memcpy(*classic, b + kAtClassicRecord, kClassicPrintRecordSize);
}

void Restore(PrintJobRecord& rec, PrintJobHandle record, int depth) {
    Handle block = RefAs<Handle>(rec.flattened);
    if (!block) return;
    HandleGuard blockGuard(block);
    const size_t size = static_cast<size_t>(GetHandleSize(block));
    if (size < static_cast<size_t>(kFlattenedFixedSize)) return;
    uint8_t* b = reinterpret_cast<uint8_t*>(*block);
    // The sizes are widened to 64 bits so that their sum cannot wrap: 0xFFFFFFFF and 2 add up to 1
    // in 32 bits, but to 4294967297 here, which fails the size test below.
    const uint64_t s = LoadU32BE(b + kAtSettingsSize);
    const uint64_t f = LoadU32BE(b + kAtFormatSize);
    // With no flattened objects at all, the classic record is the source, whatever state was
    // stored. The new state is written into the block itself.
    if (s == 0 && f == 0) Store16BE(b + kAtState, kFlattenedUseClassicRecord);
    const int16_t state = LoadS16BE(b + kAtState);
    if (state == kFlattenedUseObjects) {
        if (kFlattenedFixedSize + s + f != size) return;
        Handle flatSettings = HandleOfBytes(b + kAtObjects, static_cast<size_t>(s));
        Handle flatFormat = HandleOfBytes(b + kAtObjects + s, static_cast<size_t>(f));
        PMPrintSettings settings = nullptr;
        PMPageFormat format = nullptr;
        if (flatSettings && PMUnflattenPrintSettings(flatSettings, &settings) == noErr) {
            // The old object goes only after its replacement has been unflattened, so a part that
            // cannot be read leaves the job's present one in place.
            ReleaseRef(rec.printSettings);
            rec.printSettings = ToRef32(settings);
        }
        if (flatFormat && PMUnflattenPageFormat(flatFormat, &format) == noErr) {
            ReleaseRef(rec.pageFormat);
            rec.pageFormat = ToRef32(format);
        }
        if (flatSettings) DisposeHandle(flatSettings);
        if (flatFormat) DisposeHandle(flatFormat);
        if (rec.printSettings && rec.pageFormat) rec.initialised = 1;
        // This must be set before the update below. Otherwise the update could return early with
        // the earlier classic record, and the comparison would say nothing about the restored
        // objects.
        rec.changed = 1;
        UpdateOldPrintRecord(record, true);
        // Fetched after the update, which may have disposed the previous handle. The comparison
        // covers bytes 0 to 45, up to the band words, so page numbers and copies, which start at
        // byte 62, may differ.
        Handle made = RefAs<Handle>(rec.classicRecord);
        const bool agrees = made && GetHandleSize(made) >= kClassicPrintRecordSize &&
                            std::memcmp(*made, b + kAtClassicRecord, kClassicComparedBytes) == 0;
        // On a mismatch the block is marked to use its classic record and restored once more. That
        // pass takes the last branch and replaces the objects; the depth test limits the fallback
        // to one.
        if (!agrees && depth == 0) {
            Store16BE(b + kAtState, kFlattenedUseClassicRecord);
            Restore(rec, record, depth + 1);
        }
    } else if (state == kFlattenedApplyValues) {
        EnsurePrintJobObjects(record);
        const PMPrintSettings ps = RefAs<PMPrintSettings>(rec.printSettings);
        const PMPageFormat pf = RefAs<PMPageFormat>(rec.pageFormat);
        SessionCall call;
        PMSetCopies(ps, LoadU32BE(b + kAtCopies), false);
        // The allowed range is opened first, because Core Printing refuses a first or last page
        // that lies outside the range set before.
        PMSetPageRange(ps, 1, kPMPrintAllPages);
        PMSetFirstPage(ps, LoadU32BE(b + kAtFirstPage), false);
        PMSetLastPage(ps, LoadU32BE(b + kAtLastPage), false);
        PMSetColorMode(ps, LoadU16BE(b + kAtColorMode));
        PMSetOrientation(pf, LoadU16BE(b + kAtOrientation), false);
        PMSetScale(pf, LoadF64BE(b + kAtScale));
        rec.changed = 1;
    } else if (state == kFlattenedUseClassicRecord) {
        RestoreFromClassic(rec, b);
        ConvertStoredOldPrintRecord(record);
    }
}

} // namespace

void RestorePrintJobFromFlattened(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (rec) Restore(*rec, record, 0);
}

// The bytes are copied, so the caller keeps its handle. True means that the block was large enough
// and was stored; it does not tell whether Restore could use what is in it. A block that is too
// small or null also drops the one held before.
bool SetPrintJobFromFlattened(PrintJobHandle record, Handle flattened) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return false;
    rec->convertedFlag = 0;
    const Size size = flattened && *flattened ? GetHandleSize(flattened) : 0;
    if (size < kFlattenedFixedSize) {
        DisposeRefHandle(rec->flattened);
        return false;
    }
    Handle block = RefAs<Handle>(rec->flattened);
    if (block) {
        SetHandleSize(block, size);
        if (MemError() != noErr) {
            DisposeRefHandle(rec->flattened);
            return false;
        }
    } else {
        block = NewHandle(size);
        if (!block) return false;
        rec->flattened = ToRef32(block);
    }
    // Both handles are dereferenced only here, after the resize, since SetHandleSize can move a
    // block.
    std::memcpy(*block, *flattened, static_cast<size_t>(size));
    RestorePrintJobFromFlattened(record);
    return true;
}

Handle GetFlattenedPrintJob(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec || rec->oldLayoutMarker != 0) return nullptr;
    FlattenPrintJob(record);
    Handle block = RefAs<Handle>(rec->flattened);
    // The reference is cleared because the handle now belongs to the caller. Left in place, the
    // next FlattenPrintJob would resize it or DisposePrintJob would dispose it under the caller.
    rec->flattened = 0;
    if (!block) return nullptr;
    if (GetHandleSize(block) > kFlattenedHeaderSize - 1) return block;
    DisposeHandle(block);
    return nullptr;
}

// Reverses the multi-byte fields of the fixed part in place; the flattened objects behind it are
// not touched.
void SwapFlattenedPrintJob(Handle flattened) {
    if (!flattened || !*flattened) return;
    const size_t size = static_cast<size_t>(GetHandleSize(flattened));
    if (size < kAtVersion + 2) return;
    uint8_t* b = reinterpret_cast<uint8_t*>(*flattened);
    Swap32(b + kAtHeaderSize);
    Swap16(b + kAtVersion);
    // The version is read big-endian after its swap, and the rest follows only if it is then
    // kFlattenedVersion. Otherwise just the header size and version have been swapped. The size
    // test keeps a short block from being written past its end.
    if (LoadU16BE(b + kAtVersion) != kFlattenedVersion || size < kFlattenedHeaderSize) return;
    Swap32(b + kAtSettingsSize);
    Swap32(b + kAtFormatSize);
    Swap16(b + kAtState);
    Swap32(b + kAtCopies);
    Swap32(b + kAtFirstPage);
    Swap32(b + kAtLastPage);
    Swap16(b + kAtOrientation);
    Swap64(b + kAtScale);
    Swap16(b + kAtColorMode);
    Swap64(b + kAtResolution1);
    Swap64(b + kAtResolution2);
    Swap16Run(b + kAtReservedWords, 4);
    if (LoadU32BE(b + kAtHeaderSize) == kFlattenedHeaderSize && size >= kFlattenedFixedSize)
        SwapClassicRecord(b + kAtClassicRecord);
}

void InitOldPrintRecord(uint8_t* classicRecord) {
    // The first word is the record's version. Anything but 0 there means that the record is filled
    // in, and it is left alone.
    if (!classicRecord || LoadU16BE(classicRecord) != 0) return;
    std::memset(classicRecord, 0, kClassicPrintRecordSize);
    Store16BE(classicRecord, 1);
}

// Replaces both objects by ones made from the classic record. They are released beforehand, so
// after a failed conversion the job has neither; without a classic record nothing changes.
void ConvertStoredOldPrintRecord(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec || !rec->classicRecord) return;
    ReleaseRef(rec->printSettings);
    ReleaseRef(rec->pageFormat);
    SessionCall call;
    PMPrintSettings settings = nullptr;
    PMPageFormat format = nullptr;
    if (PMSessionConvertOldPrintRecord(call.Session(), RefAs<Handle>(rec->classicRecord), &settings,
                                       &format) != noErr) {
        settings = nullptr;
        format = nullptr;
    }
    rec->printSettings = ToRef32(settings);
    rec->pageFormat = ToRef32(format);
    rec->initialised = 1;
    rec->oldLayoutMarker = 0;
    // The objects have just come from the classic record, so the two agree and
    // UpdateOldPrintRecord can hand out the stored record without rebuilding it.
    rec->changed = 0;
}

void ConvertOldLayoutPrintJob(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return;
    if (rec->oldLayoutMarker == 0) {
        EnsurePrintJobObjects(record);
        UpdateOldPrintRecord(record, true);
        return;
    }
    // In the old layout the handle's first bytes are themselves a classic record. They must be
    // copied out before the memset below wipes them; if there is no memory for the copy, the
    // record stays in its old layout.
    Handle classic = HandleOfBytes(reinterpret_cast<const uint8_t*>(rec), kClassicPrintRecordSize);
    if (!classic) return;
    std::memset(rec, 0, sizeof(PrintJobRecord));
    rec->classicRecord = ToRef32(classic);
    rec->initialised = 1;
    rec->convertedFlag = 1;
    rec->destinationKind = kPrintToPrinter;
    uint8_t* c = reinterpret_cast<uint8_t*>(*classic);
    // The 38 bytes cleared are the 19 driver words at the end of the record, which
    // SwapClassicRecord finds at offset 82 of 120. They are dropped when the version is
    // kForeignDriverDataVersion or higher.
    if (LoadS16BE(c) >= kForeignDriverDataVersion)
        std::memset(c + kClassicPrintRecordSize - 38, 0, 38);
    ConvertStoredOldPrintRecord(record);
}

void DisposePrintJob(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    // An old-layout record holds classic data where the references would be, so releasing those
    // fields would treat plain data as objects.
    if (!rec || rec->oldLayoutMarker != 0) return;
    ReleaseRef(rec->printSettings);
    ReleaseRef(rec->pageFormat);
    if (rec->destinationPath) CFRelease(FromRef32(rec->destinationPath));
    rec->destinationPath = 0;
    ReleaseRef(rec->printer);
    if (rec->printerId) CFRelease(FromRef32(rec->printerId));
    rec->printerId = 0;
    DisposeRefHandle(rec->flattened);
    rec->initialised = 0;
    DisposeRefHandle(rec->classicRecord);
    rec->changed = 0;
}

// Disposes what the job holds, then the record handle itself, which DisposePrintJob leaves in
// place. The caller's variable is cleared first, so a second call with it does nothing.
void DisposePrintJobHandle(PrintJobHandle* record) {
    if (!record || !*record) return;
    PrintJobHandle h = *record;
    *record = nullptr;
    DisposePrintJob(h);
    DisposeHandle(h);
}

// --- Printer and destination ---

OSStatus ChoosePrinter(PrintJobHandle record, CFStringRef printerId) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return paramErr;
    if (printerId) {
        rec->printerChosen = 1;
        SessionCall call;
        PMSessionSetCurrentPrinter(call.Session(), printerId);
        PMPrinter printer = nullptr;
        // The choice counts only if the session reports it back: the printer read here must have
        // the id that was asked for. The getter gives a borrowed printer, so it is retained before
        // the record keeps it.
        const OSStatus status = PMSessionGetCurrentPrinter(call.Session(), &printer);
        if (status == noErr && printer) {
            PMRetain(printer);
            ReleaseRef(rec->printer);
            rec->printer = ToRef32(printer);
        }
        CFStringRef readBack = status == noErr ? PMPrinterGetID(printer) : nullptr;
        if (readBack && CFStringCompare(readBack, printerId, 0) == kCFCompareEqualTo) {
            // Retained before the old id is released, since both may be the same string and the
            // release could otherwise free it.
            CFRetain(printerId);
            if (rec->printerId) CFRelease(FromRef32(rec->printerId));
            rec->printerId = ToRef32(printerId);
            return status;
        }
    }
    // Reached with a null id or when the printer was not accepted. The job then has no choice of
    // its own, and RefreshJobPrinter follows the session's current printer again.
    if (rec->printerId) CFRelease(FromRef32(rec->printerId));
    rec->printerId = 0;
    rec->printerChosen = 0;
    return paramErr;
}

// The choice lives in the session, which ends with its last user. Without an outer use held by the
// caller, the setting is gone when this function returns.
void ApplyChosenPrinter(PrintJobHandle record) {
    PrintJobRecord* rec = RecordOf(record);
    if (!rec || !rec->printerChosen || !rec->printerId) return;
    SessionCall call;
    PMSessionSetCurrentPrinter(call.Session(), RefAs<CFStringRef>(rec->printerId));
}

// Looks up the current printer only while the job has no chosen one. The id returned is borrowed
// from the record; GetPrintJobPrinterId gives a retained one.
CFStringRef RefreshJobPrinter(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    if (!rec->printerChosen) {
        SessionCall call;
        PMPrinter printer = nullptr;
        if (PMSessionGetCurrentPrinter(call.Session(), &printer) == noErr && printer) {
            PMRetain(printer);
            ReleaseRef(rec->printer);
            rec->printer = ToRef32(printer);
            CFStringRef id = PMPrinterGetID(printer);
            if (id) CFRetain(id);
            if (rec->printerId) CFRelease(FromRef32(rec->printerId));
            rec->printerId = ToRef32(id);
        }
    }
    return RefAs<CFStringRef>(rec->printerId);
}

// The caller must release the result. Without a chosen printer the lookup runs on each call, so a
// change of the session's current printer is noticed.
PMPrinter GetPrintJobPrinter(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    if (!rec->printer || !rec->printerChosen) {
        SessionCall call;
        RefreshJobPrinter(record);
    }
    PMPrinter printer = RefAs<PMPrinter>(rec->printer);
    if (printer) PMRetain(printer);
    return printer;
}

CFStringRef GetPrintJobPrinterId(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return nullptr;
    if (!rec->printerId || !rec->printerChosen) {
        SessionCall call;
        RefreshJobPrinter(record);
    }
    CFStringRef id = RefAs<CFStringRef>(rec->printerId);
    if (id) CFRetain(id);
    return id;
}

// The buffer must hold most + 1 bytes. With a 12-character name and most at 8, the length byte
// becomes 8 and the first 8 characters follow; on failure the length is 0.
bool GetCurrentPrinterName(PrintJobHandle record, uint8_t* out, uint8_t most) {
    out[0] = 0;
    PMPrinter printer = GetPrintJobPrinter(record);
    if (!printer) return false;
    CFStringRef name = PMPrinterGetName(printer);
    Str255 text = {0};
    const bool named =
        name && CFStringGetPascalString(name, text, sizeof text, kCFStringEncodingMacRoman);
    // The name belongs to the printer object, so its text is taken out before this release.
    PMRelease(printer);
    if (!named || text[0] == 0) return false;
    out[0] = std::min(text[0], most);
    std::memcpy(out + 1, text + 1, out[0]);
    return true;
}

// The text is passed to ChoosePrinter as a printer id, so it is matched against PMPrinterGetID,
// not against the name that GetCurrentPrinterName returns.
bool SetCurrentPrinterByName(PrintJobHandle record, const uint8_t* name) {
    if (!RecordOf(record) || !name || name[0] == 0) return false;
    CFStringRef id =
        CFStringCreateWithPascalString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    if (!id) return false;
    const bool chosen = ChoosePrinter(record, id) == noErr;
    CFRelease(id);
    return chosen;
}

void SetPrintJobDestination(PrintJobHandle record, int32_t kind, CFStringRef path) {
    PrintJobRecord* rec = RecordOf(record);
    if (!rec) return;
    // Retaining the new path first keeps it alive if it is the string already stored. A null path
    // clears the old one.
    if (path) CFRetain(path);
    if (rec->destinationPath) CFRelease(FromRef32(rec->destinationPath));
    rec->destinationPath = ToRef32(path);
    rec->destinationKind = kind;
    rec->destinationSet = 1;
}

void ApplyPrintDestination(PrintJobHandle record) {
    HandleGuard guard(record);
    PrintJobRecord* rec = RecordOf(record);
    if (!rec || !rec->destinationSet) return;
    PMDestinationType type = kPMDestinationPrinter;
    CFStringRef format = nullptr;
    switch (rec->destinationKind) {
    case kPrintToPrinter:
        break;
    case kPrintToPostScriptFile:
        type = kPMDestinationFile;
        format = CFSTR("application/postscript");
        break;
    case kPrintToPDFFile:
        type = kPMDestinationFile;
        format = CFSTR("application/pdf");
        break;
    case kPrintToPICTFile:
        type = kPMDestinationFile;
        format = kPMDocumentFormatPICT;
        break;
    case kPrintToPreview:
        type = kPMDestinationPreview;
        break;
    case kPrintToFax:
        type = kPMDestinationFax;
        break;
    default:
        // An unknown kind leaves the session's destination as it is, and returns before any file
        // is created.
        return;
    }
    CFURLRef url = nullptr;
    if (rec->destinationPath) {
        VTextPath path;
        if (path.FromCFString(RefAs<CFStringRef>(rec->destinationPath))) {
            // Created as the user the process runs as, replacing an old file; closed again, since
            // the pages are written beside it.
            VFile file(path, 0, 0, 0);
            // The file has to exist before an FSRef can be had for it, and the URL is made from
            // that FSRef. If a step fails, the destination is still set, but with a null URL.
            if (file.Create(true) == 0) {
                FSRef ref{};
                if (file.GetSystem().GetFSRef(&ref))
                    url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
                file.Close(false);
            }
        }
    }
    SessionCall call;
    PMSessionSetDestination(call.Session(), RefAs<PMPrintSettings>(rec->printSettings), type,
                            format, url);
    if (url) CFRelease(url);
}

// PICT with PostScript is chosen only when the session lists it and the setting asks for it;
// otherwise the default format is used. QuickDraw is the one graphics context offered in either
// case.
void ApplyDocumentFormat() {
    SessionCall call;
    CFArrayRef formats = nullptr;
    bool pictWithPostScript = false;
    if (PMSessionGetDocumentFormatGeneration(call.Session(), &formats) == noErr && formats) {
        for (CFIndex i = 0; i < CFArrayGetCount(formats); ++i) {
            auto format = static_cast<CFStringRef>(CFArrayGetValueAtIndex(formats, i));
            if (CFStringCompare(format, kPMDocumentFormatPICTPS, 0) == kCFCompareEqualTo)
                pictWithPostScript = true;
        }
        CFRelease(formats);
    }
    const void* contexts[] = {kPMGraphicsContextQuickDraw};
    CFArrayRef offered = CFArrayCreate(kCFAllocatorDefault, contexts, 1, &kCFTypeArrayCallBacks);
    const CFStringRef chosen =
        pictWithPostScript && GetPrintFormatSetting() == kPrintFormatPICTWithPostScript
            ? kPMDocumentFormatPICTPS
            : kPMDocumentFormatDefault;
    PMSessionSetDocumentFormatGeneration(call.Session(), chosen, offered, nullptr);
    if (offered) CFRelease(offered);
}

// The result is null unless the caller already holds a session use. Each step begins and ends its
// own, so without an outer one every step would work on a separate session and none would be left
// at the end.
PMPrintSession PreparePrintSession(PrintJobHandle record) {
    ApplyChosenPrinter(record);
    ApplyPrintDestination(record);
    ApplyDocumentFormat();
    return gPrinting.session;
}

// Either pointer may be null. The caller owns the arrays, which are empty, not null, when the
// printer list cannot be had, and the result is 1 in all cases. The arrays retain their strings,
// so these outlive the release of the printer list.
int32_t BuildPrinterList(CFArrayRef* ids, CFArrayRef* names) {
    if (ids) *ids = nullptr;
    if (names) *names = nullptr;
    CFMutableArrayRef idList = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef nameList =
        names ? CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks) : nullptr;
    CFArrayRef printers = nullptr;
    if (PMServerCreatePrinterList(kPMServerLocal, &printers) == noErr && printers) {
        for (CFIndex i = 0; i < CFArrayGetCount(printers); ++i) {
            auto printer =
                static_cast<PMPrinter>(const_cast<void*>(CFArrayGetValueAtIndex(printers, i)));
            if (idList) CFArrayAppendValue(idList, PMPrinterGetID(printer));
            if (nameList) CFArrayAppendValue(nameList, PMPrinterGetName(printer));
        }
        CFRelease(printers);
    }
    if (ids)
        *ids = idList;
    else if (idList)
        CFRelease(idList);
    if (names) *names = nameList;
    return 1;
}

int32_t GetPrinterList(CFArrayRef* ids, CFArrayRef* names) {
    SessionCall call;
    return BuildPrinterList(ids, names);
}

void ReleasePrinterLists(CFTypeRef first, CFTypeRef second) {
    if (first) CFRelease(first);
    if (second) CFRelease(second);
}

// --- Ports ---

CGrafPtr GetPrintJobPort(const PrintJob* job) {
    if (!job) return nullptr;
    // The job's own port wins; the session's context is asked for only when there is none and
    // printing goes through the session.
    if (job->port) return job->port;
    if (!gPrinting.throughSession || !gPrinting.session) return nullptr;
    void* context = nullptr;
    if (PMSessionGetGraphicsContext(gPrinting.session, kPMGraphicsContextDefault, &context) !=
        noErr)
        return nullptr;
    return static_cast<CGrafPtr>(context);
}

bool IsCurrentPrintJobPort(CGrafPtr port) {
    // The test for a null port matters: GetPrintJobPort gives null when there is no current job,
    // and two nulls would otherwise count as a match.
    return port && port == GetPrintJobPort(gPrinting.currentJob);
}

bool IsPrintingPort() {
    if (!gCurrentProcessRecord || !gCurrentProcessRecord->printingFlag) return false;
    GrafPtr current = nullptr;
    GetPort(&current);
    // The current port is passed through MapOffscreenPort before the comparison, which
    // IsPrintingBlackAndWhite does not do.
    return IsCurrentPrintJobPort(MapOffscreenPort(current));
}

bool IsPrintingBlackAndWhite() {
    GrafPtr current = nullptr;
    GetPort(&current);
    if (!IsCurrentPrintJobPort(current)) return false;
    const BitMap* bits = GetPortBitMapForCopyBits(current);
    // The flag in rowBytes tells a PixMap from a plain BitMap. A BitMap has one bit per pixel, so
    // it is black and white without a look at pixelSize, a field that only a PixMap has.
    if (!bits || !(bits->rowBytes & kPixMapFlag)) return true;
    return reinterpret_cast<const PixMap*>(bits)->pixelSize == 1;
}

void SetCurrentPrintJob(PrintJob* job) {
    gPrinting.currentJob = job;
}

PrintJob* GetCurrentPrintJob() {
    return gPrinting.currentJob;
}

void SetPrintingThroughSession(bool on) {
    gPrinting.throughSession = on;
}

void SetPrintFormatSetting(int16_t setting) {
    gPrinting.printFormat = setting;
}

int16_t GetPrintFormatSetting() {
    return gPrinting.printFormat;
}

// Drops the holds of all users: with 3, the loop releases twice and the line after it once. The
// count is then 0, so a PrintSessionEnd that comes later returns without releasing anything.
void ResetPrintingState() {
    if (gPrinting.session) {
        // Every user's hold goes at once.
        while (gPrinting.sessionUsers > 1) {
            PMRelease(gPrinting.session);
            --gPrinting.sessionUsers;
        }
        PMRelease(gPrinting.session);
    }
    gPrinting = PrintingState{};
}

bool IsPrintingStateAtStart() {
    return gPrinting == PrintingState{};
}
