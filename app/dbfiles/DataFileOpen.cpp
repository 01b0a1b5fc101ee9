#include "dbfiles/DataFileOpen.h"

#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbfiles/DataFileConversion.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VResourceReader.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSErr kErrGaveUp = 1;
constexpr OSErr kErrAbandoned = 3;
constexpr OSErr kErrNoRoom = -34;
constexpr uint8_t kReturnKey = 13;
constexpr uint8_t kEnterKey = 3;
// The in-memory bits of an index descriptor's flags that the open clears.
constexpr uint8_t kIndexFlagsCleared = 0x80 | 0x40;

// The data file is open as segment 1.
bool DataFileIsOpen(const DatabaseOpenState& state) {
    return state.fData.fSegments[0].fFile != 0;
}

// Everything a previous attempt left: the segments, the preference object, the directory and
// the index descriptors.
void ForgetDataFile(DatabaseOpenState& state) {
    CloseDataSegments(state);
    DataFileContext& db = state.fData;
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = nullptr;
    const Handle tableList = db.fTableList;
    const Handle tableNames = db.fTableNames;
    const Handle titles0 = db.fTitleLists[0];
    const Handle titles1 = db.fTitleLists[1];
    DisposeDataFileContext(db);
    // The structure's lists belong to the structure, not to the data file.
    db.fTableList = tableList;
    db.fTableNames = tableNames;
    db.fTitleLists[0] = titles0;
    db.fTitleLists[1] = titles1;
    state.fDataReadOnly = false;
    state.fSegmentsReached = false;
    state.fLocatedSegmentFailed = false;
    state.fOldDataFormat = false;
    state.fConversionAgreed = false;
    state.fReindexAccepted = false;
}

// Opens the data fork of spec, read only when the open only reads or the fork cannot be
// written (a read-only open makes no write test).
OSErr OpenFork(DatabaseOpenState& state, const FSSpec& spec, FSIORefNum* ref) {
    *ref = 0;
    state.fDataReadOnly = state.fReadOnly || IsFileReadOnly(spec, false);
    return FSpOpenDF(&spec, state.fDataReadOnly ? fsRdPerm : fsRdWrPerm, ref);
}

// Writes the in-memory header at position 0 of segment 1, in the file's order.
OSErr WriteHeaderAtZero(DataFileContext& db) {
    const FSIORefNum file = db.fSegments[0].fFile;
    OSErr err = SetFPos(file, fsFromStart, 0);
    if (err == noErr) err = WriteDataFileHeader(db, db.fHeader, file, false);
    return SetEngineError(err);
}

TableDirectoryHeader DirectoryHeader(const DataFileContext& db) {
    TableDirectoryHeader header;
    if (db.fDirectory && GetHandleSize(db.fDirectory) >= kTableDirectoryHeaderSize)
        LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
    return header;
}

void StoreDirectoryHeader(DataFileContext& db, const TableDirectoryHeader& header) {
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
}

// The index descriptors, their in-memory fields reset. An error makes the data file
// unusable.
OSErr ReadIndexDescriptorArray(DataFileContext& db) {
    const TableDirectoryHeader header = DirectoryHeader(db);
    const int32_t count = header.fIndexCount;
    if (count < 0) return SetEngineError(kErrAbandoned);
    if (count > 0 && !IsValidDataAddress(header.fIndexTable, DataSegmentCount(db)))
        return SetEngineError(kErrAbandoned);
    std::vector<uint8_t> bytes(size_t(count) * kIndexDescriptorSize);
    if (count > 0) {
        const OSErr err =
            ReadDataAtAddress(db, bytes.data(), int32_t(bytes.size()), header.fIndexTable, 0, true);
        if (err != noErr) return SetEngineError(err);
    }
    Handle array = NewHandleClear(Size(count) * kIndexDescriptorSize);
    if (!array) return SetEngineError(memFullErr);
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor d;
        const OSErr err = ReadIndexDescriptorBytes(
            bytes.data() + size_t(i - 1) * kIndexDescriptorSize, db.fNative, &d);
        if (err != noErr) {
            DisposeHandle(array);
            return SetEngineError(err);
        }
        d.fUse = 0;
        d.fCachedDirectory = 0;
        d.fCachedPages = 0;
        d.fFlags = uint8_t(d.fFlags & ~kIndexFlagsCleared);
        if (d.fHalfPageSize < kMinHalfPageSize) d.fHalfPageSize = kMinHalfPageSize;
        std::memcpy(GetIndexDescriptor(array, i), &d, sizeof d);
    }
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = array;
    return SetEngineError(noErr);
}

// Segment 1 alone, the data file itself, 64-byte blocks, no limit.
void UseDataFileAsOnlySegment(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    const FSIORefNum file = db.fSegments[0].fFile;
    DisposeSegmentBitmaps(db);
    for (int32_t n = 2; n <= kMaxDataSegments; ++n) {
        DataSegment& s = db.fSegments[n - 1];
        if (s.fFile != 0) FSClose(s.fFile);
        s = DataSegment();
    }
    DataSegment& first = db.fSegments[0];
    first = DataSegment();
    first.fFile = file;
    first.fOpen = true;
    first.fSpec = state.fDataSpec;
    DataFileRecordPath(state.fDataSpec, first.fPath);
    first.fBlockShift = kBlockShift64;
    first.fBlockSize = kBlockSize64;
    first.fMaximumSize = 0;
    first.fReadOnly = state.fDataReadOnly;
    db.fHeader.fSegmentCount = 1;
}

// The in-memory state of an empty data file of the structure's table count.
OSErr DescribeEmptyDataFile(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    DataFileHeader& h = db.fHeader;
    const int32_t segments = h.fSegmentCount;
    h = DataFileHeader();
    h.fByteOrderMark = kNativeByteOrderMark;
    h.fConsistencyState = 0;
    h.fReserved6 = kHeaderReservedWord;
    h.fTableDirectory = kNoDataAddress;
    h.fSegmentTable = kNoDataAddress;
    h.fOpenState = kOpenStateOpened;
    h.fFormatVersion = kCurrentFormatVersion;
    h.fPreferences = kNoDataAddress;
    h.fPreferencesSize = 0;
    h.fSegmentCount = segments;
    const int32_t tables = state.fTableCount < 0                     ? 0
                           : state.fTableCount > kMaxDirectoryTables ? kMaxDirectoryTables
                                                                     : state.fTableCount;
    if (NewTableDirectory(db, DbFilesServices().SortOrderInForce()) != noErr)
        return SetEngineError(memFullErr);
    SetHandleSize(db.fDirectory, TableDirectorySize(tables));
    if (MemError() != noErr) return SetEngineError(memFullErr);
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header = DirectoryHeader(db);
    header.fTableCount = int16_t(tables);
    header.fIndexTable = kNoDataAddress;
    header.fIndexCount = 0;
    header.fRenew = 0;
    header.fUnchanged = 1;
    std::memset(bytes, 0, size_t(TableDirectorySize(tables)));
    StoreDirectoryHeader(db, header);
    for (int32_t t = 1; t <= tables; ++t) {
        TableDirectoryEntry entry;
        entry.fAddressDirectory = 0;
        entry.fFreeChainHead = kFreeChainEnd;
        StoreTableDirectoryEntry(entry, bytes + TableDirectoryEntryOffset(t));
    }
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = NewHandle(0);
    db.fUnusable = true;
    return noErr;
}

// The stored data path ('DTPT', -1) as a colon path (at most 255 characters); empty when none.
std::string StoredDataPath() {
    VText text;
    if (ReadStoredDataPath(text) != noErr || text.GetLength() < 1) return {};
    Str255 p = {0};
    text.ToPString(p, 255, kCharSetMac);
    return ColonPathFromStored(TextOfPString(p));
}

// Whether spec can be opened as the data file: opened (read only when the open only reads or
// the file cannot be written) and closed again.
OSErr TestOpen(const FSSpec& spec, bool openOnlyReads) {
    FSIORefNum ref = 0;
    const bool readOnly = openOnlyReads || IsFileReadOnly(spec, false);
    const OSErr err = FSpOpenDF(&spec, readOnly ? fsRdPerm : fsRdWrPerm, &ref);
    if (err == noErr) FSClose(ref);
    return err;
}

OSErr TestAndOpen(DatabaseOpenState& state, const FSSpec& spec) {
    const OSErr err = TestOpen(spec, state.fReadOnly);
    if (err != noErr) return SetEngineError(err);
    return OpenDataFile(state, spec);
}

// The data file's failure: the file, the part where it was found, the code.
void NoteDataFailure(DatabaseOpenState& state, const FSSpec& spec, OSErr err,
                     FilePart part = FilePart::kNone) {
    state.fFailure = MakeFileFailure(FileAction::kOpenData, spec, err, part);
}

bool FileNotFound(OSErr err) {
    return err == fnfErr || err == nsvErr || err == dirNFErr;
}

} // namespace

// --- opening ---

OSErr OpenDataFileHeader(DatabaseOpenState& state, const FSSpec& spec) {
    FSIORefNum ref = 0;
    OSErr err = OpenFork(state, spec, &ref);
    if (err != noErr) return SetEngineError(err);
    err = ReadDataFileHeader(state.fData, ref);
    if (err == noErr && state.fData.fHeader.fFormatVersion != kCurrentFormatVersion)
        err = kErrAbandoned;
    if (err != noErr) {
        FSClose(ref);
        return SetEngineError(err);
    }
    state.fData.fSegments[0].fFile = ref;
    return SetEngineError(noErr);
}

namespace {

// One open of a data file: what its steps share.
struct DataFileOpening {
    DatabaseOpenState& fState;
    const FSSpec& fSpec;
    DataFileContext& fDb;
    FSIORefNum fRef = 0; // the data fork
};

// The data fork, which becomes the first segment's file.
OSErr OpenDataFork(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    const OSErr err = OpenFork(state, o.fSpec, &o.fRef);
    if (err != noErr) {
        NoteDataFailure(state, o.fSpec, err);
        return err;
    }
    o.fDb.fSegments[0].fFile = o.fRef;
    o.fDb.fSegments[0].fSpec = o.fSpec;
    state.fDataSpec = o.fSpec;
    state.fHasDataFile = true;
    return noErr;
}

OSErr ReadHeader(DataFileOpening& o) {
    const OSErr err = ReadDataFileHeader(o.fDb, o.fRef);
    if (err == noErr) o.fDb.fSegments[0].fFile = o.fRef;
    if (err != noErr) NoteDataFailure(o.fState, o.fSpec, err, FilePart::kHeader);
    return err;
}

// An older format: the link through the data companion first, then the confirmation of the
// conversion.
OSErr CheckOlderFormat(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    DataFileContext& db = o.fDb;
    state.fOldDataFormat = true;
    OSErr err = noErr;
    if (!CheckDataStructureLink(state, true)) {
        err = gLastError == noErr ? kErrWrongDataFile : gLastError;
        if (err != kErrNoRightToLink) err = kErrWrongDataFile;
    } else {
        err = ConfirmDataFileConversion(db, o.fRef);
        state.fConversionAgreed = err == noErr && db.fHeader.fFormatVersion == 0;
    }
    if (err != noErr) NoteDataFailure(state, o.fSpec, err);
    if (err == kErrWrongDataFile) state.fFailure.fCause = FileCause::kOtherStructure;
    return err;
}

// The header's open word says the file is open (written unless the data file is read-only).
OSErr MarkHeaderOpened(DataFileOpening& o) {
    if (o.fDb.fHeader.fOpenState == kOpenStateOpened) return noErr;
    o.fDb.fHeader.fOpenState = kOpenStateOpened;
    return o.fState.fDataReadOnly ? OSErr(noErr) : WriteHeaderAtZero(o.fDb);
}

// The segment table and the segments. A run of the command line has nobody to ask for a
// missing segment: it fails, naming the segment.
OSErr OpenSegments(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    DataFileContext& db = o.fDb;
    state.fSegmentsReached = true;
    OSErr err = ReadSegmentTable(db, o.fRef);
    // A segment count out of range is the header's.
    if (err != noErr)
        NoteDataFailure(state, o.fSpec, err,
                        err == kErrNotDataFile ? FilePart::kHeader : FilePart::kSegmentTable);
    if (err == noErr) {
        bool located = false;
        err = OpenDataSegments(state, !state.fCommandLine, &state.fLocatedSegmentFailed, &located);
        // A read-only open keeps the segment found anew in memory.
        if (err == noErr && located && !state.fReadOnly) {
            err = WriteSegmentTable(db);
            const OSErr synced = FlushDatabaseVolumes(&db);
            if (err == noErr) err = synced;
            if (err != noErr) NoteDataFailure(state, o.fSpec, err, FilePart::kSegmentTable);
        }
    }
    if (db.fSegments[0].fFile == 0) db.fSegments[0].fFile = o.fRef;
    return err;
}

OSErr ReadCheckedTableDirectory(DataFileOpening& o) {
    OSErr err = ReadTableDirectory(o.fDb);
    if (err == noErr) {
        const TableDirectoryHeader header = DirectoryHeader(o.fDb);
        if (header.fTableCount > kMaxDirectoryTables || header.fIndexCount < 0) err = kErrAbandoned;
    }
    if (err != noErr) NoteDataFailure(o.fState, o.fSpec, err, FilePart::kTableDirectory);
    return err;
}

// The link between the data file and the structure, through the preference document.
OSErr CheckDocumentLink(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    OSErr err = noErr;
    if (state.fOldDataFormat) {
        // The stamp moves from the data companion into the document. A structure without a
        // stamp has let a data file without one pass: there is nothing to move.
        Str255 stamp;
        // A move the disk refused fails the open whatever the structure holds.
        const int16_t moved = MoveOldDataStructureLink(state);
        if (moved != 0 && (moved != -1 || ReadStructureLinkStamp(stamp) == noErr)) err = moved;
    } else if (!CheckDataStructureLink(state, false) || gLastError != noErr) {
        const bool refused = gLastError == kErrWrongDataFile || gLastError == noErr;
        err = refused ? kErrWrongDataFile : gLastError;
        CloseDataSegments(state);
    }
    if (err != noErr) NoteDataFailure(state, o.fSpec, err);
    if (err == kErrWrongDataFile) state.fFailure.fCause = FileCause::kOtherStructure;
    return err;
}

// An older file brings its sort order to a structure without one.
void BringOlderSortOrder(DataFileOpening& o) {
    if (!o.fState.fOldDataFormat || GetPrefShort(kSortOrderPrefType, kSortOrderPrefId, -1) != -1)
        return;
    // The file's sort order is in force already; the preference only remembers it
    (void)SetPrefShort(kSortOrderPrefType, kSortOrderPrefId, DirectoryHeader(o.fDb).fSortOrder);
    DbFilesServices().LoadSortOrder();
}

// The re-index question; a refusal closes the segments and ends the open (*refused).
OSErr AskToReindex(DataFileOpening& o, bool* refused) {
    const int16_t answer = ConfirmReindex(o.fState);
    if (answer == kReindexRefused) {
        CloseDataSegments(o.fState);
        *refused = true;
        return kErrAbandoned;
    }
    if (answer == kReindexAccepted) o.fState.fReindexAccepted = true;
    return noErr;
}

// The index descriptors (a file whose descriptors cannot be read is unusable), the conversion of
// a format-0 file, and the segments' creators when the file may be written.
OSErr ReadIndexesAndConvert(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    OSErr err = noErr;
    if (!state.fDataFileUnusable && ReadIndexDescriptorArray(o.fDb) != noErr) {
        NoteDataFailure(state, o.fSpec, gLastError, FilePart::kIndexTable);
        state.fDataFileUnusable = true;
    }
    if (!state.fDataFileUnusable && state.fConversionAgreed) err = ConvertDataFileFormat0(o.fDb);
    if (err == noErr) StampSegmentFileCreators(state);
    return err;
}

// Damaged mode, for a file whose segments were never reached: the data file is its only
// segment and the user names the others. A run of the command line has nobody to name them
// and ends.
OSErr OpenInDamagedMode(DataFileOpening& o) {
    DatabaseOpenState& state = o.fState;
    if (!state.fCommandLine) AlertItem(kDamagedDataList, kDamagedDataItem);
    UseDataFileAsOnlySegment(state);
    return !state.fCommandLine && EditDataSegments(state, false, false) ? OSErr(noErr)
                                                                        : kErrAbandoned;
}

// A structure that asks for a database it may write refuses a read-only segment.
OSErr RefuseReadOnlySegments(DataFileOpening& o) {
    bool readOnly = false;
    for (int32_t n = 1; n <= DataSegmentCount(o.fDb); ++n)
        readOnly = readOnly || o.fDb.fSegments[n - 1].fReadOnly;
    if (!readOnly) return noErr;
    AlertItem(kOpenAlertsList, kSegmentNotWritableItem);
    CloseDataSegments(o.fState);
    return kErrAbandoned;
}

} // namespace

// The checks of the file run while the ones before them succeeded; a failed check leaves the
// data file unusable, and an unusable file that is open is then described as an empty one so
// that the structure still opens.
OSErr OpenDataFile(DatabaseOpenState& state, const FSSpec& spec) {
    ForgetDataFile(state);
    DataFileContext& db = state.fData;
    db.fReadOnly = state.fReadOnly;
    state.fDataFileUnusable = false;
    DataFileOpening o{state, spec, db};

    OSErr err = OpenDataFork(o);
    if (err != noErr) return SetEngineError(err);
    if (!state.fPreferences && !ReplacePreferences(state, kPrefsReadByAddress)) err = memFullErr;
    if (err == noErr) err = ReadHeader(o);
    if (err == noErr && db.fHeader.fFormatVersion != kCurrentFormatVersion)
        err = CheckOlderFormat(o);
    if (err == noErr) err = MarkHeaderOpened(o);
    if (err == noErr) err = OpenSegments(o);
    if (err == noErr) err = ReadCheckedTableDirectory(o);
    if (err == noErr) err = CheckDocumentLink(o);
    if (err != noErr) state.fDataFileUnusable = true;

    if (err == noErr) BringOlderSortOrder(o);
    bool refused = false;
    if (err == noErr) err = AskToReindex(o, &refused);
    if (!refused && err == noErr) err = ReadIndexesAndConvert(o);
    if (!refused && DataFileIsOpen(state) && !state.fSegmentsReached) err = OpenInDamagedMode(o);
    if (state.fDataFileUnusable && !state.fLocatedSegmentFailed && DataFileIsOpen(state)) {
        const OSErr described = DescribeEmptyDataFile(state);
        if (err == noErr) err = described;
    }
    db.fUnusable = state.fDataFileUnusable;

    state.fStructurePathStored = noErr;
    if (err == noErr && !state.fDataFileUnusable)
        state.fStructurePathStored = SaveStructurePathPreference(state);
    // A path the disk refused to take (its write or the flush after it) fails the open: the
    // data file that could not be written is closed and named with the cause.
    if (err == noErr && state.fStructurePathStored != noErr) {
        err = state.fStructurePathStored;
        NoteDataFailure(state, spec, err);
        CloseDataSegments(state);
    }
    state.fReadWriteDatabase = GetPrefLong(kReadWriteDatabaseType, kReadWriteDatabaseId, 1);
    if (err == noErr && state.fReadWriteDatabase == 0) err = RefuseReadOnlySegments(o);
    return SetEngineError(err);
}

OSErr LocateAndOpenDataFile(DatabaseOpenState& state, ConstStr255Param defaultName) {
    // The current resource file, put back at the end.
    const int16_t savedResFile = CurResFile();
    if (state.fStructureCompanion != -1) UseResFile(state.fStructureCompanion);
    state.fData.fCurrentFile = 0;
    OSErr err = gLastError;

    // The candidate: the stored path relative to the structure's folder; the default name
    // there when it cannot be used (a path naming the structure itself counts as error 1) or
    // an error is pending, the failure's code then pending.
    const std::string folder = FolderPathOfSpec(state.fStructureSpec);
    auto defaultSpec = [&](FSSpec* out) {
        *out = FSSpec();
        const OSErr made = MakeSpecRelativeToFolder(":" + TextOfPString(defaultName), folder, out);
        if (made != noErr && made != fnfErr) out->name[0] = 0;
    };
    FSSpec candidate = {};
    const std::string stored = err == noErr ? StoredDataPath() : std::string();
    bool fromStored = false;
    if (!stored.empty()) {
        const OSErr made = MakeSpecRelativeToFolder(stored, folder, &candidate);
        if (made == noErr && SameFile(candidate, state.fStructureSpec))
            err = kErrGaveUp;
        else if (made != noErr)
            err = made;
        else
            fromStored = true;
    }
    if (!fromStored) defaultSpec(&candidate);

    const bool option = IsOptionKeyDown();
    if (!state.fCommandLineDataPath.empty()) {
        // The command line's path.
        FSSpec spec = {};
        err = MakeFSSpecFromPath(state.fCommandLineDataPath, &spec, false);
        if (err == noErr)
            err = OpenDataFile(state, spec);
        else
            NoteDataFailure(state, spec, err);
    } else if (!option && candidate.name[0] != 0) {
        // The candidate, then the default name when it is not there.
        err = TestAndOpen(state, candidate);
        if (FileNotFound(err)) {
            defaultSpec(&candidate);
            if (candidate.name[0] != 0) err = TestAndOpen(state, candidate);
        }
    }

    // The open dialog; a run of the command line has nobody to ask and keeps its error.
    if (((err != noErr && err != kErrAbandoned) || option) && !state.fCommandLine) {
        FSSpec chosen = {};
        Str255 empty = {0};
        if (DbFilesDialogs().GetFileDialog(kDataFileKind, empty, nullptr, &chosen) ==
                FileDialogAnswer::kChosen &&
            chosen.name[0] != 0)
            err = TestAndOpen(state, chosen);
        else
            err = kErrGaveUp;
    }

    // The data file's path, kept in the structure.
    if (err == noErr)
        (void)SaveDataPathPreference(state); // the path is only remembered for the next open
    UseResFile(savedResFile);
    return SetEngineError(err);
}

void StampSegmentFileCreators(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    for (int32_t n = 1; !state.fReadOnly && n <= DataSegmentCount(db); ++n) {
        const DataSegment& s = db.fSegments[n - 1];
        if (s.fFile == 0) continue;
        FInfo info;
        if (FSpGetFInfo(&s.fSpec, &info) == noErr && info.fdCreator != DatabaseCreator()) {
            info.fdCreator = DatabaseCreator();
            FSpSetFInfo(&s.fSpec, &info);
        }
    }
    SetEngineError(noErr);
}

// --- re-index ---

bool ReindexKeyFilter(IDbFilesDialogSession& dialog, char key, bool mayReindex, bool* validated) {
    const auto k = static_cast<uint8_t>(key);
    if (k != kReturnKey && k != kEnterKey) return false;
    if (mayReindex) {
        *validated = true;
        dialog.SetEnable(kReindexButton, false);
        const uint32_t start = TickCount();
        while (TickCount() - start < kReindexFlashTicks) {
        }
        dialog.SetEnable(kReindexButton, true);
    } else {
        *validated = false;
    }
    return true;
}

int16_t ConfirmReindex(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    if (!db.fDirectory) return kReindexNothingToDo;
    TableDirectoryHeader header = DirectoryHeader(db);
    const int16_t inForce = DbFilesServices().SortOrderInForce();
    const bool sortChanged = !HasApplicationResource(kBuiltInSortOrderType, kBuiltInSortOrderId) &&
                             header.fSortOrder != inForce;
    if (!state.fComparisonDiffers && !sortChanged) return kReindexNothingToDo;
    auto takeSortOrder = [&] {
        header.fSortOrder = inForce;
        StoreDirectoryHeader(db, header);
    };
    if (header.fIndexCount == 0) {
        takeSortOrder();
        return kReindexNothingToDo;
    }
    Str255 form;
    PStringOfText(kReindexForm, form);
    IDbFilesDialogSession* dialog = DbFilesDialogs().OpenDialog(form, kReindexDialogLayer);
    bool cancelled = true;
    if (dialog) {
        const bool mayReindex = DbFilesSecurity().CurrentUserIsDesignerOrAdmin();
        if (!mayReindex) dialog->SetEnable(kReindexButton, false);
        Str255 hit;
        for (;;) {
            if (dialog->ModalDialog(hit, &cancelled)) {
                // Validated without the right to re-index (Return, Enter) is not validated.
                if (cancelled || mayReindex) break;
                continue;
            }
            if (mayReindex && TextOfPString(hit) == kReindexButton) {
                cancelled = false;
                break;
            }
        }
        delete dialog;
    }
    if (IsOptionKeyDown()) {
        takeSortOrder();
        return kReindexNothingToDo;
    }
    return cancelled ? kReindexRefused : kReindexAccepted;
}

// --- tables ---

OSErr AddTableToDirectory(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    if (!db.fDirectory) return SetEngineError(paramErr);
    TableDirectoryHeader header = DirectoryHeader(db);
    const int32_t oldCount = header.fTableCount;
    if (oldCount < 0 || oldCount >= kMaxDirectoryTables ||
        GetHandleSize(db.fDirectory) < TableDirectorySize(oldCount))
        return SetEngineError(paramErr);

    // The new table's record address directory, zeroed.
    const DataAddress block = AllocateDataSpaceOrGrow(db, kAddressDirectorySize, 0, 0);
    if (block < 0) return SetEngineError(kErrNoRoom);
    {
        std::vector<uint8_t> zeros(kAddressDirectorySize, 0);
        OSErr err = SeekDataAddress(db, block, 0);
        if (err == noErr)
            err = DataFileWrite(db, zeros.data(), kAddressDirectorySize, db.fCurrentFile);
        if (err != noErr) {
            FreeDataSpace(db, block, kAddressDirectorySize);
            return SetEngineError(err);
        }
    }

    // The directory's new space, allocated while the old one is still in use.
    const int32_t oldSize = TableDirectorySize(oldCount);
    const int32_t newSize = TableDirectorySize(oldCount + 1);
    const DataAddress place = AllocateDataSpaceOrGrow(db, newSize, 0, 0);
    if (place < 0) {
        FreeDataSpace(db, block, kAddressDirectorySize);
        return SetEngineError(kErrNoRoom);
    }
    SetHandleSize(db.fDirectory, newSize);
    if (MemError() != noErr) {
        FreeDataSpace(db, place, newSize);
        FreeDataSpace(db, block, kAddressDirectorySize);
        return SetEngineError(memFullErr);
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    std::memset(bytes + oldSize, 0, kTableDirectoryEntrySize);
    TableDirectoryEntry entry;
    entry.fRecordSlots = 0;
    entry.fAddressDirectory = block;
    entry.fAddressPageCount = 0;
    entry.fFreeChainHead = kFreeChainEnd;
    entry.fRecordCount = 0;
    entry.fSegmentSelector = 0;
    entry.fChanged = 0;
    StoreTableDirectoryEntry(entry, bytes + TableDirectoryEntryOffset(oldCount + 1));
    header.fTableCount = int16_t(oldCount + 1);
    StoreDirectoryHeader(db, header);

    // The directory goes to its new place, then the header points there, and only then is the
    // old space given back.
    const DataAddress old = db.fHeader.fTableDirectory;
    db.fHeader.fTableDirectory = place;
    OSErr err = WriteTableDirectory(db);
    if (err == noErr) err = WriteHeaderAtZero(db);
    if (err != noErr) {
        db.fHeader.fTableDirectory = old;
        WriteHeaderAtZero(db);
        header.fTableCount = int16_t(oldCount);
        StoreDirectoryHeader(db, header);
        SetHandleSize(db.fDirectory, oldSize);
        FreeDataSpace(db, place, newSize);
        FreeDataSpace(db, block, kAddressDirectorySize);
        return SetEngineError(err);
    }
    FreeDataSpace(db, old, oldSize);
    db.fDataChanged = true;
    // The new directory and the header naming it that the disk did not take are a failure.
    return SetEngineError(FlushDatabaseVolumes(&db));
}

OSErr AddMissingTables(DatabaseOpenState& state, int32_t tableCount) {
    DataFileContext& db = state.fData;
    if (!db.fDirectory) return SetEngineError(paramErr);
    if (tableCount > kMaxDirectoryTables) tableCount = kMaxDirectoryTables;
    if (state.fReadOnly) {
        // The directory stays as the file has it: a table the structure has beyond it holds
        // nothing in this file, so there is nothing of it to read. Only the stamp of the sort
        // order in force changes, in memory.
        TableDirectoryHeader header = DirectoryHeader(db);
        header.fSortOrder = DbFilesServices().SortOrderInForce();
        StoreDirectoryHeader(db, header);
        return SetEngineError(noErr);
    }
    bool writable = true;
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
        writable = writable && !db.fSegments[n - 1].fReadOnly;
    if (!writable) {
        // Opened read only because it cannot be written: that is enough while the open has
        // nothing to store in it.
        const TableDirectoryHeader header = DirectoryHeader(db);
        if (header.fTableCount >= tableCount &&
            header.fSortOrder == DbFilesServices().SortOrderInForce())
            return SetEngineError(noErr);
        Str255 path = {0};
        FSRef ref;
        uint8_t bytes[1024];
        if (FSpMakeFSRef(&state.fDataSpec, &ref) == noErr &&
            FSRefMakePath(&ref, bytes, sizeof bytes) == noErr)
            PStringOfText(reinterpret_cast<const char*>(bytes), path);
        AlertItem(kOpenAlertsList, kDataNotWritableItem, path);
        return SetEngineError(kErrAbandoned);
    }
    OSErr err = noErr;
    bool added = false;
    while (err == noErr && DirectoryHeader(db).fTableCount < tableCount) {
        err = AddTableToDirectory(state);
        added = added || err == noErr;
    }
    if (err == noErr) {
        TableDirectoryHeader header = DirectoryHeader(db);
        header.fSortOrder = DbFilesServices().SortOrderInForce();
        StoreDirectoryHeader(db, header);
        err = WriteTableDirectory(db);
    }
    // What was allocated reaches the file's bitmaps at once, so that the file on disk stays
    // sound also when a later table could not be added and the open ends.
    if (added) {
        // A round that the disk refused, or whose end it did not mark, is the answer.
        const OSErr flushed = FlushDatabaseCache(db, true);
        if (err == noErr) err = flushed;
    }
    const OSErr synced = FlushDatabaseVolumes(&db);
    if (err == noErr) err = synced;
    return SetEngineError(err);
}
