/*
 * Serves its commands in two ways: by path through the file system's catalogue, or on an open fork
 * by its registered number. A path becomes a folder and name, then an FSSpec, which leads to the
 * classic parameter block for reading or to an FSRef for changing. A number is looked up in the
 * registry first, and a 0 from there becomes -51 before a fork call is made. Failures on a path
 * show an alert, while 480 to 482 report through gLastError. Command 478 depends on its order:
 * unlock, change, lock last.
 */
#include "commands/DocumentProperties.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Files.h>

#include <cstring>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentPaths.h"
#include "commands/DocumentReferences.h"
#include "commands/TextCells.h"
#include "language/ParameterAccess.h"
#include "language/VariableRefs.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

// Octal permission bits: write for owner, group and others, where kOwnerWrite is the owner's bit
// alone.
constexpr uint16_t kWriteBits = 0222;
constexpr uint16_t kOwnerWrite = 0200;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;

// The document a path parameter names: its FSSpec, the path kept for the alert.
struct NamedDocument {
    Str255 path = {0};
    // Kept beside the FSSpec because the second try through the long name needs the folder and
    // name even when no FSSpec came out.
    DocumentPlace place;
    FSSpec spec{};
};

// Stops at the first step that fails. With no name in the parameter the path is empty, which also
// keeps ReadNamedFileInfo from its second try.
OSErr ResolveNamedDocument(const CommandCall* call, int16_t n, NamedDocument* doc) {
    if (!DocumentNameParameter(call, n, doc->path)) return fnfErr;
    const OSErr err = PlaceOfDocument(doc->path, &doc->place);
    return err != noErr ? err : SpecOfDocument(doc->place, &doc->spec);
}

// The catalogue record of the document (a file, not a folder) in the classic block.
OSErr ReadFileInfo(const FSSpec& spec, CInfoPBRec* pb) {
    std::memset(pb, 0, sizeof *pb);
    // The call may write a name back through ioNamePtr, so it gets a local copy and the const
    // FSSpec stays untouched. The zeroed block matters too: a directory index of 0 makes the call
    // look up by name and folder.
    Str255 name;
    std::memcpy(name, spec.name, size_t(spec.name[0]) + 1);
    pb->hFileInfo.ioNamePtr = name;
    pb->hFileInfo.ioVRefNum = spec.vRefNum;
    pb->hFileInfo.ioDirID = spec.parID;
    const OSErr err = PBGetCatInfoSync(pb);
    // The buffer ends with this function, so the caller's block must not keep a pointer to it.
    pb->hFileInfo.ioNamePtr = nullptr;
    if (err != noErr) return err;
    return (pb->hFileInfo.ioFlAttrib & kioFlAttribDirMask) ? OSErr(fnfErr) : OSErr(noErr);
}

// The file information of the path's document; on any error read again through the long name.
OSErr ReadNamedFileInfo(const CommandCall* call, int16_t n, NamedDocument* doc, CInfoPBRec* pb) {
    OSErr err = ResolveNamedDocument(call, n, doc);
    if (err == noErr) err = ReadFileInfo(doc->spec, pb);
    if (err != noErr && doc->path[0] > 0 &&
        CommandDialogs().MakeFSSpecFromLongName(doc->place.volume, doc->place.folder,
                                                doc->place.name, &doc->spec) == noErr)
        err = ReadFileInfo(doc->spec, pb);
    // When the long name gives no FSSpec either, this is still the first try's error; otherwise it
    // is the second read's status.
    return err;
}

void AlertDocument(OSErr err, ConstStr255Param name) {
    CommandDialogs().ErrorAlertFile(kDocumentPropertiesAlert, err, name);
}

// A missing parameter counts as false; a value that is not a boolean counts as true when its
// number is not 0.
bool BooleanParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return false;
    if (cell->fType == ValueKind::kBoolean) return cell->uValue.fBoolean != 0;
    return ParameterLong(*cell) != 0;
}

// Parameter n's variable, when it names one.
bool VariableOfParameter(const CommandCall* call, int16_t n, VariableRef* ref) {
    // Parameters count from 1 and the array from 0. This check lets callers pass optional
    // parameters without testing the count themselves.
    if (n > call->parameterCount) return false;
    const ParsedParameter p = ReadParameterRecord(call->parameters[n - 1]);
    if (p.kind != kParameterVariable) return false;
    *ref = MakeVariableRef(p.name, p.element, p.scope, p.frame);
    return true;
}

void StoreDateVariable(const CommandCall* call, int16_t n, const DateTimeRec& date) {
    VariableRef ref;
    if (VariableOfParameter(call, n, &ref)) SetDateThroughRef(ref, date.day, date.month, date.year);
}

void StoreTimeVariable(const CommandCall* call, int16_t n, const DateTimeRec& date) {
    VariableRef ref;
    if (!VariableOfParameter(call, n, &ref)) return;
    ValueCell current{};
    GetVariableThroughRef(ref, &current);
    ReleaseRefValue(ref, &current);
    ValueCell cell{};
    cell.fType = ValueKind::kTime;
    // A time value is seconds since midnight: 13:05:09 gives 46800 + 300 + 9 = 47109.
    cell.uValue.fTime = date.hour * kSecondsPerHour + date.minute * kSecondsPerMinute + date.second;
    SetVariableThroughRef(ref, cell);
}

// Hands on the low 32 bits only, the width the Mac's date routines take.
uint32_t MacSeconds(const UTCDateTime& date) {
    return date.lowSeconds;
}

// The high seconds and the fraction are 0, so the date stands on a whole second.
UTCDateTime UTCOfSeconds(uint32_t seconds) {
    UTCDateTime date{};
    date.lowSeconds = seconds;
    return date;
}

// The stored date-time as local fields; the date part from a date parameter, the time part from
// a time parameter; a parameter of another kind keeps its part.
UTCDateTime ChangedDateTime(const UTCDateTime& stored, const ValueCell* day,
                            const ValueCell* time) {
    // Parameters are in local time and the catalogue in UTC, so the stored date goes to local
    // fields, is changed there and goes back. Changing UTC fields directly could move the day near
    // midnight.
    uint32_t local = 0;
    (void)ConvertUTCToLocalTime(MacSeconds(stored), &local);
    DateTimeRec fields{};
    SecondsToDate(local, &fields);
    if (day && day->fType == ValueKind::kDate) {
        fields.day = day->uValue.fDate.fDay;
        fields.month = day->uValue.fDate.fMonth;
        fields.year = day->uValue.fDate.fYear;
    }
    if (time && time->fType == ValueKind::kTime) {
        // The reverse of StoreTimeVariable: 47109 gives hour 13, then 309 / 60 = minute 5 and
        // 47109 % 60 = second 9.
        const int32_t seconds = time->uValue.fTime;
        fields.hour = static_cast<int16_t>(seconds / kSecondsPerHour);
        fields.minute = static_cast<int16_t>(seconds % kSecondsPerHour / kSecondsPerMinute);
        fields.second = static_cast<int16_t>(seconds % kSecondsPerMinute);
    }
    DateToSeconds(&fields, &local);
    uint32_t utc = 0;
    (void)ConvertLocalTimeToUTC(local, &utc);
    return UTCOfSeconds(utc);
}

// The change 478 makes, one step after the other on the one state; the first error stops it.
struct PropertyChange {
    const CommandCall* call;
    NamedDocument doc;
    FSRef ref{};
    bool wasLocked = false;
    // The caller tests this between steps, so a step may assume that those before it succeeded.
    OSErr err = noErr;

    void Resolve() {
        err = ResolveNamedDocument(call, 1, &doc);
        if (err == noErr) err = FSpMakeFSRef(&doc.spec, &ref);
    }
    // Comes before the other steps so that they work on a document its owner may write. When
    // unlocking fails, wasLocked is cleared, since there is no lock to give back.
    void UnlockFirst() {
        wasLocked = IsFileLocked(doc.spec);
        if (wasLocked) err = SetFileLocked(doc.spec, false);
        if (err != noErr) wasLocked = false;
    }
    void SetInvisible() {
        FInfo info{};
        err = FSpGetFInfo(&doc.spec, &info);
        if (err != noErr) return;
        if (BooleanParameter(call, 3))
            info.fdFlags |= kIsInvisible;
        else
            info.fdFlags &= static_cast<uint16_t>(~kIsInvisible);
        err = FSpSetFInfo(&doc.spec, &info);
        // The parent folder's date is touched so that views of the folder notice the changed flag.
        // No catalogue field of the document is needed, only the reference to its parent.
        FSRef parent;
        if (err == noErr)
            err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent);
        if (err == noErr) err = TouchCatalogItem(&parent);
    }
    // Both dates are read, changed and written together, so a part without a fitting parameter
    // goes back with its stored day or time.
    void SetDates() {
        FSCatalogInfo info{};
        err = FSGetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr,
                               nullptr, nullptr);
        if (err != noErr) return;
        info.createDate =
            ChangedDateTime(info.createDate, ValueParameter(call, 4), ValueParameter(call, 5));
        info.contentModDate =
            ChangedDateTime(info.contentModDate, ValueParameter(call, 6), ValueParameter(call, 7));
        err = FSSetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info);
    }
    // The lock the call asks for; without one the document stays unlocked.
    void ApplyLock() {
        if (BooleanParameter(call, 2)) err = SetFileLocked(doc.spec, true);
    }
    // A change that failed after unlocking gives the document its lock back first.
    void RestoreLock() {
        // The status is dropped so that err still holds the failure the alert shows. Only the lock
        // comes back: a flag or date already written stays.
        if (wasLocked && !IsFileLocked(doc.spec)) (void)SetFileLocked(doc.spec, true);
    }
};

// Gives 0 for a number that is not registered, and callers must test for it before using the fork.
int16_t DocumentReferenceParameter(const CommandCall* call, int16_t n) {
    return DocumentFileOfReference(NumberParameter(call, n, 0));
}

OSErr ReferenceSize(int16_t file, int32_t* size) {
    return file ? GetEOF(file, size) : kClosedDocumentReference;
}

// The first four characters of the text parameter, a shorter text padded with spaces.
OSType CodeParameter(const CommandCall* call, int16_t n) {
    // Packs the first character into the highest byte: "AB" becomes 0x41422020. A missing
    // parameter gives four spaces.
    std::vector<uint8_t> text;
    if (const ValueCell* cell = ValueParameter(call, n)) text = TextBytesOf(*cell);
    OSType code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < text.size() ? text[i] : uint8_t(' '));
    return code;
}

} // namespace

OSErr TouchCatalogItem(const FSRef* item) {
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(item, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) != noErr)
        return noErr;
    // GetDateTime answers local time, while the catalogue's date is UTC.
    uint32_t now = 0;
    GetDateTime(&now);
    uint32_t utc = 0;
    (void)ConvertLocalTimeToUTC(now, &utc);
    UTCDateTime date = UTCOfSeconds(utc);
    const UTCDateTime& stored = info.contentModDate;
    // Views compare dates, so a second touch within the same second must still change the date.
    // With an older date stored, three touches in second 100 write 100, 101 and 100: each differs
    // from the one before, though the last goes back. A low part that wraps to 0 carries into the
    // high seconds.
    if (date.highSeconds == stored.highSeconds && date.lowSeconds == stored.lowSeconds &&
        date.fraction == stored.fraction) {
        if (++date.lowSeconds == 0) ++date.highSeconds;
    }
    info.contentModDate = date;
    // No change notification to send: the folder's date is what views of it compare.
    return FSSetCatalogInfo(item, kFSCatInfoContentMod, &info);
}

// A folder answers false as well, because ReadFileInfo turns it into fnfErr.
bool IsFileLocked(const FSSpec& spec) {
    CInfoPBRec pb;
    return ReadFileInfo(spec, &pb) == noErr &&
           (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) != 0;
}

OSErr SetFileLocked(const FSSpec& spec, bool locked) {
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    FSCatalogInfo info{};
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    // The permissions are copied out and back so that owner, group and the other mode bits stay.
    // Locking and unlocking are not exact opposites: 0664 locks to 0444 and unlocks to 0644,
    // without the group's write bit.
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    if (locked)
        permissions.mode &= static_cast<uint16_t>(~kWriteBits);
    else
        permissions.mode |= kOwnerWrite;
    std::memcpy(info.permissions, &permissions, sizeof permissions);
    return FSSetCatalogInfo(&ref, kFSCatInfoPermissions, &info);
}

OSErr SetFileTypeOrCreator(const FSSpec& spec, bool creator, OSType code) {
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    FSCatalogInfo info{};
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    // The Finder information is read whole and one code replaced, so the flags, among them the
    // invisible one, survive the write.
    FInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    (creator ? finder.fdCreator : finder.fdType) = code;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info);
}

void ReadDocumentPropertiesCommand(CommandCall* call) {
    // OK starts at 0 and becomes 1 only at the end; StoreCommandOK must follow on both ways out.
    SetCommandOK(0);
    NamedDocument doc;
    CInfoPBRec pb;
    const OSErr err = ReadNamedFileInfo(call, 1, &doc, &pb);
    if (err != noErr) {
        AlertDocument(err, doc.path);
        StoreCommandOK();
        return;
    }
    const HFileInfo& file = pb.hFileInfo;
    const CommandParameters parameters = ParametersOf(call);
    if (call->parameterCount >= 2)
        SetParamBoolean(parameters, 2, (file.ioFlAttrib & kioFlAttribLockedMask) != 0);
    if (call->parameterCount >= 3)
        SetParamBoolean(parameters, 3, (file.ioFlFndrInfo.fdFlags & kIsInvisible) != 0);
    DateTimeRec created{}, modified{};
    // The classic block's dates are already local time, so no UTC conversion is needed here,
    // unlike in ChangedDateTime.
    SecondsToDate(file.ioFlCrDat, &created);
    SecondsToDate(file.ioFlMdDat, &modified);
    StoreDateVariable(call, 4, created);
    StoreTimeVariable(call, 5, created);
    StoreDateVariable(call, 6, modified);
    StoreTimeVariable(call, 7, modified);
    SetCommandOK(1);
    StoreCommandOK();
}

void SetDocumentPropertiesCommand(CommandCall* call) {
    SetCommandOK(0);
    PropertyChange change{call, {}};
    change.Resolve();
    // With one parameter the call only unlocks. The dates need all seven parameters: with four to
    // six they are left alone without an error.
    if (change.err == noErr) change.UnlockFirst();
    if (change.err == noErr && call->parameterCount >= 3) change.SetInvisible();
    if (change.err == noErr && call->parameterCount >= 7) change.SetDates();
    if (change.err == noErr && call->parameterCount >= 2) change.ApplyLock();
    if (change.err != noErr) {
        change.RestoreLock();
        AlertDocument(change.err, change.doc.path);
    } else {
        SetCommandOK(1);
    }
    StoreCommandOK();
}

void DocumentSizeCommand(CommandCall* call) {
    SetCommandOK(0);
    int32_t size = 0;
    OSErr err = noErr;
    const ValueCell* first = ValueParameter(call, 1);
    // A document reference arrives as a time value; a value of another kind is taken as a path.
    // The star counts only for a path.
    if (first && first->fType == ValueKind::kTime) {
        err = ReferenceSize(DocumentFileOfReference(first->uValue.fTime), &size);
        if (err != noErr) AlertDocument(err, reinterpret_cast<const uint8_t*>(""));
    } else {
        NamedDocument doc;
        CInfoPBRec pb;
        err = ReadNamedFileInfo(call, 1, &doc, &pb);
        if (err == noErr)
            size = IsStarParameter(call, 2) ? pb.hFileInfo.ioFlRLgLen : pb.hFileInfo.ioFlLgLen;
        else
            AlertDocument(err, doc.path);
    }
    // A failed call answers 0, so only OK tells it from an empty document.
    if (err != noErr) size = 0;
    SetCommandOK(err == noErr ? 1 : 0);
    StoreCommandOK();
    SetNumberResult(call, size);
}

void SetDocumentSizeCommand(CommandCall* call) {
    SetCommandOK(0);
    const int16_t file = DocumentReferenceParameter(call, 1);
    const int32_t size = NumberParameter(call, 2, 0);
    const OSErr err = file ? SetEOF(file, size) : kClosedDocumentReference;
    gLastError = err;
    SetCommandOK(err == noErr ? 1 : 0);
    StoreCommandOK();
}

void DocumentPositionCommand(CommandCall* call) {
    const int16_t file = DocumentReferenceParameter(call, 1);
    // Failure answers -1, because 0 is a valid position at the document's start.
    int32_t position = -1;
    const OSErr err = file ? GetFPos(file, &position) : kClosedDocumentReference;
    gLastError = err;
    SetNumberResult(call, err == noErr ? position : -1);
}

void SetDocumentPositionCommand(CommandCall* call) {
    const int16_t file = DocumentReferenceParameter(call, 1);
    int32_t offset = NumberParameter(call, 2, 0);
    const int32_t mode = call->parameterCount < 3 ? fsFromStart : NumberParameter(call, 3, 0);
    // A mode outside start, end and mark does nothing at all, and gLastError keeps its former
    // value.
    if (mode < fsFromStart || mode > fsFromMark) return;
    if (!file) {
        gLastError = kClosedDocumentReference;
        return;
    }
    int32_t base = 0;
    OSErr err = noErr;
    if (mode == fsFromLEOF) err = GetEOF(file, &base);
    if (mode == fsFromMark) err = GetFPos(file, &base);
    // A move to before the start stops at the start: from mark 100, an offset of -150 becomes
    // -100. The sum is taken in 64 bits because two large 32-bit values could overflow.
    if (err == noErr && int64_t(base) + offset < 0) offset = -base;
    if (err == noErr) err = SetFPos(file, static_cast<int16_t>(mode), offset);
    gLastError = err;
}

void DocumentTypeOrCreatorCommand(CommandCall* call) {
    NamedDocument doc;
    FInfo info{};
    OSErr err = ResolveNamedDocument(call, 1, &doc);
    if (err == noErr) err = FSpGetFInfo(&doc.spec, &info);
    // On an error the length stays 0, so the result is an empty text rather than four zero bytes.
    uint8_t code[4] = {0};
    int32_t length = 0;
    if (err != noErr) {
        AlertDocument(err, doc.path);
    } else {
        // Shifting takes the highest byte first, so the text reads in the code's order whatever
        // the processor's byte order.
        const OSType value =
            call->commandNumber == kDocumentCreatorCommand ? info.fdCreator : info.fdType;
        for (int i = 0; i < 4; ++i)
            code[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        length = 4;
    }
    if (call->result) StoreTextResult(*call->result, code, length);
}

void SetDocumentTypeOrCreatorCommand(CommandCall* call) {
    SetCommandOK(0);
    const OSType code = CodeParameter(call, 2);
    NamedDocument doc;
    OSErr err = ResolveNamedDocument(call, 1, &doc);
    // The command number alone chooses the field: 531 sets the creator, 530 the type.
    if (err == noErr)
        err =
            SetFileTypeOrCreator(doc.spec, call->commandNumber == kSetDocumentCreatorCommand, code);
    if (err != noErr)
        AlertDocument(err, doc.path);
    else
        SetCommandOK(1);
    StoreCommandOK();
}
