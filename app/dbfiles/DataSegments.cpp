#include "dbfiles/DataSegments.h"

#include <kzmac/Files.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/NewFilePlaces.h"
#include "dbfiles/PreferenceResources.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/VResourceReader.h"
#include "toolbox/system/SystemProcessState.h"

namespace {

constexpr int32_t kMegabyteShift = 20;
constexpr int32_t kSizeLimitMargin = 1024;
constexpr int32_t kListWidthMargin = 20;
constexpr int32_t kWriteTestSize = 4;
constexpr int32_t kSegmentRecordBytes = 326;

void ClearAllocationState(DataSegment& s) {
    s.fBitmapPageTable = nullptr;
    s.fLoadedPages = nullptr;
    s.fRunHints = nullptr;
    s.fBitmapPageTableChanged = false;
    s.fEndChanged = false;
    s.fState = 0;
}

std::string LastComponent(const std::string& path) {
    const size_t colon = path.rfind(':');
    return colon == std::string::npos ? path : path.substr(colon + 1);
}

// The text reduced to one name component: what follows its last ":" or "/".
std::string OneComponent(const std::string& text) {
    const size_t cut = text.find_last_of(":/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

void NameWithoutExtension(const FSSpec& spec, Str255 out) {
    char name[256];
    GetItemNameCString(spec, name, sizeof name);
    PStringOfText(name, out);
    StripFileExtension(out);
}

// The data file's folder as a full path ending in ":".
std::string DataFolder(const DatabaseOpenState& state) {
    const DataSegment* first = GetDataSegment(state.fData, 1);
    if (first && first->fSpec.name[0] != 0) return FolderPathOfSpec(first->fSpec);
    return state.fHasDataFile ? FolderPathOfSpec(state.fDataSpec) : std::string();
}

// Whether an open for writing failed only because the file may not be written.
bool WritingRefused(OSErr err) {
    return err == permErr || err == afpAccessDenied || err == wPrErr || err == vLckdErr;
}

// Opens spec for reading and writing, or read only when writing is not permitted or the open
// only reads.
OSErr OpenSegmentFile(const FSSpec& spec, bool readOnly, FSIORefNum* ref) {
    *ref = 0;
    OSErr err = readOnly ? OSErr(permErr) : FSpOpenDF(&spec, fsRdWrPerm, ref);
    if (WritingRefused(err)) err = FSpOpenDF(&spec, fsRdPerm, ref);
    if (err != noErr) *ref = 0;
    return err;
}

// Opens and checks the file of segment number: its number must be at position 0.
OSErr OpenAndCheck(DatabaseOpenState& state, const FSSpec& spec, int32_t number, FSIORefNum* ref) {
    OSErr err = OpenSegmentFile(spec, state.fReadOnly, ref);
    if (err != noErr) return err;
    err = CheckSegmentFileNumber(state.fData, *ref, number);
    if (err != noErr) {
        FSClose(*ref);
        *ref = 0;
    }
    return err;
}

void CloseSegmentsFrom(DataFileContext& db, int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n) {
        DataSegment& s = db.fSegments[n - 1];
        if (s.fFile != 0) FSClose(s.fFile);
        s.fFile = 0;
        s.fOpen = false;
    }
}

void StoreRelativePath(const DatabaseOpenState& state, DataSegment& s) {
    if (!RelativePathToFolder(s.fSpec, DataFolder(state), s.fPath)) s.fPath[0] = 0;
}

// One segment of the open: 0 when its file is open and checked.
OSErr OpenOneSegment(DatabaseOpenState& state, int32_t n, bool interactive, bool* locatedFailed,
                     bool* located) {
    DataFileContext& db = state.fData;
    DataSegment& s = db.fSegments[n - 1];
    if (s.fBlockShift != kBlockShift128 || s.fBlockSize != kBlockSize128) {
        state.fFailure = MakeFileFailure(FileAction::kOpenData, state.fDataSpec,
                                         kErrBadSegmentBlockSize, FilePart::kSegmentTable);
        return kErrBadSegmentBlockSize;
    }
    s.fFile = 0;
    s.fSpec = FSSpec{};
    s.fOpen = false;
    const std::string folder = DataFolder(state);
    const std::string stored = ColonPathFromStored(TextOfPString(s.fPath));
    FSSpec spec = {};
    OSErr err = folder.empty() ? OSErr(fnfErr) : MakeSpecRelativeToFolder(stored, folder, &spec);
    const bool named = err == noErr || err == fnfErr;
    FSIORefNum ref = 0;
    if (err == noErr) err = OpenSegmentFile(spec, state.fReadOnly, &ref);
    if ((err == fnfErr || err == dirNFErr) &&
        HasApplicationResource(kFindMovedSegmentsType, kFindMovedSegmentsId) && !folder.empty()) {
        // A segment moved beside the data file.
        FSSpec beside;
        const std::string name = LastComponent(stored);
        if (!name.empty() && MakeFSSpecFromPath(folder + name, &beside, false) == noErr &&
            OpenSegmentFile(beside, state.fReadOnly, &ref) == noErr) {
            err = noErr;
            spec = beside;
            s.fSpec = beside;
            StoreRelativePath(state, s);
        }
    }
    if (err == noErr) {
        err = CheckSegmentFileNumber(db, ref, n);
        if (err == noErr) {
            s.fSpec = spec;
            s.fFile = ref;
        } else {
            FSClose(ref);
        }
    }
    if (err != noErr) {
        // The segment's failure, as the stored path names it when no file could be named.
        const bool numberWrong = err == kErrWrongSegmentNumber || err == eofErr;
        state.fFailure = MakeFileFailure(FileAction::kOpenSegment, spec, err,
                                         numberWrong ? FilePart::kSegmentNumber : FilePart::kNone);
        if (!named) state.fFailure.fPath = TextOfPString(s.fPath);
    }
    if (err == noErr || !interactive) return err;

    AlertItem(kMissingSegmentList, kMissingSegmentItem, s.fPath);
    Str255 leaveOut;
    GetDbFilesText(kMissingSegmentList, kLeaveOutSegmentItem, leaveOut);
    FSSpec chosen = {};
    const FileDialogAnswer answer =
        DbFilesDialogs().GetFileDialog(kSegmentFileKind, nullptr, leaveOut, &chosen);
    if (answer == FileDialogAnswer::kOption) {
        s.fPath[0] = 0;
        state.fDataFileUnusable = true;
        return noErr;
    }
    if (answer != FileDialogAnswer::kChosen) return kErrNotDataFile; // 3: nothing chosen
    s.fSpec = chosen;
    StoreRelativePath(state, s);
    err = OpenAndCheck(state, chosen, n, &ref);
    if (err != noErr) {
        DbFilesDialogs().ErrorAlertNamed(kAlertCannotOpenItem, err, chosen.name);
        if (locatedFailed) *locatedFailed = true;
        return err;
    }
    s.fFile = ref;
    if (located) *located = true;
    state.fFailure = FileFailure{};
    return noErr;
}

PendingSegmentFile* FindPending(DatabaseOpenState& state, FSIORefNum file) {
    for (PendingSegmentFile& pending : state.fPendingFiles)
        if (file != 0 && pending.fFile == file) return &pending;
    return nullptr;
}

void ForgetPending(DatabaseOpenState& state, FSIORefNum file) {
    auto& list = state.fPendingFiles;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [file](const PendingSegmentFile& p) { return p.fFile == file; }),
               list.end());
}

// Refills the lists of the segments dialog.
void FillSegmentLists(DatabaseOpenState& state, IDbFilesDialogSession& dialog) {
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= DataSegmentCount(state.fData); ++n) {
        std::string line;
        SegmentListText(state, line, n, &dialog);
        lines.push_back(line);
        numbers.push_back(n);
    }
    dialog.SetTextArray("listbase", lines);
    dialog.SetLongArray("listbasex", numbers);
}

void ShowLimit(IDbFilesDialogSession& dialog, int32_t limit) {
    Str255 text;
    PStringOfText(std::to_string(limit >> kMegabyteShift), text);
    dialog.SetString("blocksize", text);
}

// The states of the controls after a hit; a radio button's own hit keeps the buttons as the
// user set them.
void UpdateSegmentControls(DatabaseOpenState& state, IDbFilesDialogSession& dialog,
                           bool radioHit = false) {
    const int32_t count = DataSegmentCount(state.fData);
    const int32_t selection = dialog.GetLong("listbase");
    dialog.SetEnable("badd", count < kMaxDataSegments);
    if (selection >= 1 && selection <= count) {
        const DataSegment& s = state.fData.fSegments[selection - 1];
        if (!radioHit) {
            ShowLimit(dialog, s.fMaximumSize);
            dialog.SetLong("rb_Seg_Size1", s.fMaximumSize == 0 ? 1 : 0);
            dialog.SetLong("rb_Seg_Size2", s.fMaximumSize == 0 ? 0 : 1);
        }
        dialog.SetEnable("rb_Seg_Size1", true);
        dialog.SetEnable("rb_Seg_Size2", true);
        dialog.SetEnable("bset", true);
        dialog.SetEnable("bdelete", !s.fOpen);
        dialog.SetEnterable("blocksize", dialog.GetLong("rb_Seg_Size2") != 0);
    } else {
        dialog.SetEnable("rb_Seg_Size1", false);
        dialog.SetEnable("rb_Seg_Size2", false);
        dialog.SetEnable("bset", false);
        dialog.SetEnable("bdelete", false);
        dialog.SetEnterable("blocksize", false);
    }
}

void SelectLast(DatabaseOpenState& state, IDbFilesDialogSession& dialog) {
    dialog.SetLong("listbase", DataSegmentCount(state.fData));
    dialog.SetLong("rb_Seg_Size1", 1);
    dialog.SetLong("rb_Seg_Size2", 0);
}

// The base name read again from its preference (computed when empty).
void ReloadBaseName(DatabaseOpenState& state) {
    state.fSegmentBaseName[0] = 0;
    EnsureSegmentBaseName(state);
}

// Lays out segment n, whose file is numbered, as a new segment (its bitmap page table and
// first bitmap page, the word after it); it belongs to the data file from then on.
OSErr LayOutAddedSegment(DataFileContext& db, int32_t n) {
    DataSegment& s = db.fSegments[n - 1];
    OSErr err = LayOutNewSegment(db, n);
    // The word after the first bitmap page.
    const int32_t zero = 0;
    const int32_t after = kSegmentFirstBitmapPageOffset + kBitmapPageSize;
    if (err == noErr) err = SetFPos(s.fFile, fsFromStart, after);
    if (err == noErr) err = WriteLongSwapped(db, zero, s.fFile, db.fNative);
    s.fOpen = true;
    s.fReadOnly = false;
    db.fSegmentEndChanged = true;
    return err;
}

} // namespace

// The state's protected files (N1) besides the segments and pending files.
std::vector<FSSpec> OwnFiles(const DatabaseOpenState& state) {
    std::vector<FSSpec> files;
    auto add = [&](const FSSpec& spec) {
        if (spec.name[0] != 0) files.push_back(spec);
    };
    auto addWithCompanion = [&](const FSSpec& spec, const char* extension) {
        if (spec.name[0] == 0) return;
        add(spec);
        FSSpec companion;
        BuildCompanionFileSpec(spec, extension, &companion);
        add(companion);
    };
    if (state.fHasStructure) addWithCompanion(state.fStructureSpec, kStructureCompanionExtension);
    if (state.fHasDataFile) addWithCompanion(state.fDataSpec, kDataCompanionExtension);
    // While a new data file is made, its segment 1 is the new file, whose companion is made
    // with it.
    const DataSegment* first = GetDataSegment(state.fData, 1);
    if (first && !state.fCreatingDataFile)
        addWithCompanion(first->fSpec, kDataCompanionExtension);
    else if (first)
        add(first->fSpec);
    for (int32_t n = 2; n <= DataSegmentCount(state.fData); ++n)
        add(state.fData.fSegments[n - 1].fSpec);
    for (const FSSpec& spec : state.fProtectedFiles)
        add(spec);
    for (const PendingSegmentFile& pending : state.fPendingFiles)
        add(pending.fChosen);
    return files;
}

bool HasApplicationResource(ResType type, int16_t id) {
    VResourceReader* reader = GetApplicationResReader();
    if (!reader) return false;
    bool isCopy = false;
    Handle h = reader->GetResource(type, id, &isCopy);
    if (!h) return false;
    reader->ReleaseResourceHandle(h);
    return true;
}

bool WriteTestFails(FSIORefNum ref) {
    uint8_t bytes[kWriteTestSize];
    int32_t count = kWriteTestSize;
    if (SetFPos(ref, fsFromStart, 0) != noErr || FSRead(ref, &count, bytes) != noErr ||
        count != kWriteTestSize)
        return true;
    if (SetFPos(ref, fsFromStart, 0) != noErr) return true;
    return FSWrite(ref, &count, bytes) != noErr || count != kWriteTestSize;
}

// --- opening ---

OSErr OpenDataSegments(DatabaseOpenState& state, bool interactive, bool* locatedFailed,
                       bool* located) {
    DataFileContext& db = state.fData;
    const int32_t count = DataSegmentCount(db);
    if (count < 1) return SetEngineError(kErrNotDataFile);
    DataSegment& first = db.fSegments[0];
    if (state.fHasDataFile) first.fSpec = state.fDataSpec;
    Str255 path;
    DataFileRecordPath(first.fSpec, path);
    std::memcpy(first.fPath, path, size_t(path[0]) + 1);
    ClearAllocationState(first);
    first.fOpen = true;
    // A read-only open makes no write test: its files are open for reading.
    first.fReadOnly = state.fReadOnly || first.fFile == 0 || WriteTestFails(first.fFile);

    for (int32_t n = 2; n <= count; ++n) {
        DataSegment& s = db.fSegments[n - 1];
        const OSErr err = OpenOneSegment(state, n, interactive, locatedFailed, located);
        if (err != noErr) {
            CloseSegmentsFrom(db, 2, n);
            return SetEngineError(err);
        }
        ClearAllocationState(s);
        if (s.fFile != 0) {
            s.fReadOnly = state.fReadOnly || WriteTestFails(s.fFile);
            s.fOpen = true;
        } else {
            s.fReadOnly = true;
            s.fOpen = false;
        }
    }
    return SetEngineError(noErr);
}

// --- new files ---

OSErr TemporarySpec(const FSSpec& chosen, FSSpec* out) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "KzNew%08X.tmp", unsigned(NextTemporaryNameSerial()));
        Str255 pascal;
        PStringOfText(name, pascal);
        const OSErr err = FSMakeFSSpec(chosen.vRefNum, chosen.parID, pascal, out);
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
    }
    return dupFNErr;
}

OSErr CheckNewFileChoice(const DatabaseOpenState& state, const FSSpec& chosen) {
    if (chosen.name[0] == 0) return bdNamErr;
    for (const FSSpec& own : OwnFiles(state))
        if (SameFile(own, chosen)) return dupFNErr;
    return noErr;
}

OSErr CreatePendingFile(DatabaseOpenState& state, const FSSpec& chosen, OSType kind, int32_t blocks,
                        FSIORefNum* file) {
    *file = 0;
    FSSpec temporary;
    OSErr err = TemporarySpec(chosen, &temporary);
    if (err == noErr) err = FSpCreate(&temporary, DatabaseCreator(), kind, smSystemScript);
    if (err != noErr) return err;
    FSIORefNum ref = 0;
    err = FSpOpenDF(&temporary, fsRdWrPerm, &ref);
    if (err != noErr) {
        FSpDelete(&temporary);
        return err;
    }
    std::vector<uint8_t> zeros(size_t(kSegmentZeroFillBlock), 0);
    err = SetFPos(ref, fsFromStart, 0);
    for (int32_t i = 0; err == noErr && i < blocks; ++i) {
        int32_t count = kSegmentZeroFillBlock;
        err = FSWrite(ref, &count, zeros.data());
    }
    if (err != noErr) {
        FSClose(ref);
        FSpDelete(&temporary);
        return err;
    }
    PendingSegmentFile pending;
    pending.fFile = ref;
    pending.fTemporary = temporary;
    pending.fChosen = chosen;
    state.fPendingFiles.push_back(pending);
    *file = ref;
    return noErr;
}

void DiscardPendingFile(DatabaseOpenState& state, FSIORefNum file) {
    PendingSegmentFile* pending = FindPending(state, file);
    if (!pending) return;
    FSClose(pending->fFile);
    FSpDelete(&pending->fTemporary);
    ForgetPending(state, file);
}

OSErr CommitPendingFile(DatabaseOpenState& state, FSIORefNum file, bool keepOnFailure) {
    PendingSegmentFile* pending = FindPending(state, file);
    if (!pending) return noErr;
    const PendingSegmentFile p = *pending;
    // The old file of the chosen name steps aside under a temporary name, the new one takes
    // the name, and only then does the old one go; a failure puts the old one back.
    FSSpec existing, aside = {};
    OSErr err = FSMakeFSSpec(p.fChosen.vRefNum, p.fChosen.parID, p.fChosen.name, &existing);
    const bool hadOld = err == noErr;
    if (err == fnfErr) err = noErr;
    if (hadOld) {
        // Only a regular file is replaced (the put-file dialog asked first); anything else of
        // the name is refused.
        NewFilePlace place = NewFilePlace::kOther;
        err = FindNewFilePlace(existing, &place);
        if (err == noErr && place != NewFilePlace::kRegularFile) err = CheckNewFilePlace(existing);
    }
    if (hadOld && err == noErr) {
        err = TemporarySpec(p.fChosen, &aside);
        if (err == noErr) err = FSpRename(&existing, aside.name);
    }
    if (err == noErr) {
        err = FSpRename(&p.fTemporary, p.fChosen.name);
        if (err != noErr && hadOld) FSpRename(&aside, p.fChosen.name);
    }
    if (err == noErr) {
        if (hadOld) FSpDelete(&aside);
        ForgetPending(state, file);
        return noErr;
    }
    if (keepOnFailure) {
        // The laid-out file keeps its temporary name, which the segment's record then names.
        for (DataSegment& s : state.fData.fSegments)
            if (s.fFile == file) {
                s.fSpec = p.fTemporary;
                StoreRelativePath(state, s);
            }
        ForgetPending(state, file);
    }
    return err;
}

// --- adding, deleting, laying out ---

void EnsureSegmentBaseName(DatabaseOpenState& state) {
    Str255 name;
    std::memcpy(name, state.fSegmentBaseName, size_t(state.fSegmentBaseName[0]) + 1);
    if (name[0] == 0) GetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, name);
    PStringOfText(OneComponent(TextOfPString(name)), name);
    if (name[0] == 0) {
        const int32_t count = DataSegmentCount(state.fData);
        if (count >= 1) NameWithoutExtension(state.fData.fSegments[count - 1].fSpec, name);
        PStringOfText(OneComponent(TextOfPString(name)), name);
        if (name[0] != 0)
            // The base name is only remembered for the next segment
            (void)SetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, name);
    }
    std::memcpy(state.fSegmentBaseName, name, size_t(name[0]) + 1);
}

int16_t DefaultSegmentName(DatabaseOpenState& state, int32_t count, std::string& out) {
    out.clear();
    const int32_t segments = DataSegmentCount(state.fData);
    if (segments < 1) return kNoSegmentYet;
    EnsureSegmentBaseName(state);
    return DefaultSegmentNameIn(state, FolderPathOfSpec(state.fData.fSegments[segments - 1].fSpec),
                                count, {}, out);
}

int16_t DefaultSegmentNameIn(DatabaseOpenState& state, const std::string& folder, int32_t count,
                             const std::vector<FSSpec>& taken, std::string& out) {
    out.clear();
    if (folder.empty()) return kSegmentFolderMissing;
    // The base name in force, found as EnsureSegmentBaseName finds it but stored nowhere: a new
    // file being written changes nothing of the structure.
    Str255 name;
    std::memcpy(name, state.fSegmentBaseName, size_t(state.fSegmentBaseName[0]) + 1);
    if (name[0] == 0) GetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, name);
    PStringOfText(OneComponent(TextOfPString(name)), name);
    const int32_t segments = DataSegmentCount(state.fData);
    if (name[0] == 0 && segments >= 1) {
        NameWithoutExtension(state.fData.fSegments[segments - 1].fSpec, name);
        PStringOfText(OneComponent(TextOfPString(name)), name);
    }
    const std::string base = TextOfPString(name);
    for (int32_t n = count < 1 ? 1 : count; n < count + 10000; ++n) {
        std::string name = base;
        if (n > 1) name += std::to_string(n);
        name += kSegmentFileExtension;
        FSSpec spec;
        if (MakeFSSpecFromPath(folder + name, &spec, false) != fnfErr) continue;
        // A name chosen for a file not laid out yet is taken too.
        bool used = false;
        for (const PendingSegmentFile& pending : state.fPendingFiles)
            used = used || SameFile(pending.fChosen, spec);
        for (const FSSpec& other : taken)
            used = used || SameFile(other, spec);
        if (!used) {
            out = folder + name;
            return noErr;
        }
    }
    return kSegmentFolderMissing;
}

OSErr AppendNewSegment(DataFileContext& db, FSIORefNum ref, const FSSpec& spec,
                       ConstStr255Param storedPath) {
    const int32_t count = DataSegmentCount(db);
    if (count < 1 || count >= kMaxDataSegments) return SetEngineError(paramErr);
    std::vector<uint8_t> zeros(size_t(kSegmentZeroFillBlock), 0);
    OSErr err = SetFPos(ref, fsFromStart, 0);
    for (int32_t i = 0; err == noErr && i < kSegmentZeroFillBlocks; ++i) {
        int32_t bytes = kSegmentZeroFillBlock;
        err = FSWrite(ref, &bytes, zeros.data());
    }
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr) err = WriteShortSwapped(db, static_cast<int16_t>(count + 1), ref, db.fNative);
    if (err != noErr) return SetEngineError(err);
    DataSegment record;
    ClearAllocationState(record);
    record.fBlockSize = kBlockSize128;
    record.fBlockShift = kBlockShift128;
    record.fEnd = kAddedSegmentEnd;
    record.fEndChanged = true;
    record.fSpec = spec;
    record.fFile = ref;
    std::memcpy(record.fPath, storedPath, size_t(storedPath[0]) + 1);
    // The table's place holds the records it has now; the added one makes it move.
    if (db.fSegmentTableRoom == 0) db.fSegmentTableRoom = count;
    db.fSegments[count] = record;
    db.fHeader.fSegmentCount = count + 1;
    err = LayOutAddedSegment(db, count + 1);
    if (err != noErr) {
        db.fSegments[count] = DataSegment{};
        db.fHeader.fSegmentCount = count;
        return SetEngineError(err);
    }
    db.fDataChanged = true;
    return SetEngineError(noErr);
}

bool AddDataSegment(DatabaseOpenState& state, bool create, int32_t previousCount, bool silent) {
    DataFileContext& db = state.fData;
    const int32_t count = DataSegmentCount(db);
    if (count >= kMaxDataSegments) return false;
    FSSpec chosen = {};
    FSIORefNum ref = 0;
    DataSegment record;
    ClearAllocationState(record);
    record.fBlockSize = kBlockSize128;
    record.fBlockShift = kBlockShift128;
    if (create) {
        bool changedBase = false;
        if (state.fHasDataFile && !state.fCreatingDataFile && previousCount > 0 && count > 0) {
            // The segment table must be able to grow.
            const int32_t size = (count + 1) * kSegmentRecordBytes;
            const DataAddress probe = AllocateDataSpace(db, size, 0, -1);
            if (probe == kNoDataAddress) {
                AlertItem(kSegmentTextsList, kSegmentTableFullItem);
                return false;
            }
            FreeDataSpace(db, probe, size);
        }
        Str255 prompt, proposedName;
        prompt[0] = 0;
        if (count == 0) {
            DefaultDataFileName(state.fStructureName, false, proposedName);
            if (DbFilesDialogs().PutFileDialog(kDataFileKind, prompt, proposedName, nullptr,
                                               &chosen) != FileDialogAnswer::kChosen)
                return false;
        } else {
            std::string proposal;
            if (DefaultSegmentName(state, count, proposal) != noErr) return false;
            PStringOfText(LastComponent(proposal), proposedName);
            const size_t given = size_t(count - 1);
            if (silent) {
                if (MakeFSSpecFromPath(proposal, &chosen, false) != fnfErr) return false;
            } else if (state.fCompacting && state.fCommandLine &&
                       state.fSegmentPaths.size() > given) {
                const OSErr err = MakeFSSpecFromPath(state.fSegmentPaths[given], &chosen, false);
                if (err != noErr && err != fnfErr) return false;
            } else if (DbFilesDialogs().PutFileDialog(kSegmentFileKind, prompt, proposedName,
                                                      nullptr,
                                                      &chosen) != FileDialogAnswer::kChosen) {
                return false;
            }
            changedBase = !SameName(chosen.name, proposedName);
        }
        OSErr err = CheckNewFileChoice(state, chosen);
        if (err == noErr) err = CheckNewFilePlace(chosen);
        // The segment table keeps a segment's path in the Mac character set: a path it cannot
        // hold is refused before the file is made, never kept mangled.
        Str255 stored;
        if (err == noErr && count >= 1 && !RelativePathToFolder(chosen, DataFolder(state), stored))
            err = bdNamErr;
        if (err == noErr)
            err = CreatePendingFile(state, chosen, count == 0 ? kDataFileKind : kSegmentFileKind,
                                    kSegmentZeroFillBlocks, &ref);
        if (err == noErr && count >= 1) {
            err = SetFPos(ref, fsFromStart, 0);
            if (err == noErr)
                err = WriteShortSwapped(db, static_cast<int16_t>(count + 1), ref, db.fNative);
            if (err != noErr) DiscardPendingFile(state, ref);
        }
        if (err != noErr) {
            DbFilesDialogs().ErrorAlertStructure(kAlertCannotCreateSegmentItem, err, chosen.name);
            SetEngineError(err);
            return false;
        }
        if (changedBase) {
            // The name the user chose names the next ones.
            Str255 base;
            std::memcpy(base, chosen.name, size_t(chosen.name[0]) + 1);
            StripFileExtension(base);
            PStringOfText(OneComponent(TextOfPString(base)), state.fSegmentBaseName);
        }
        record.fEnd = kAddedSegmentEnd;
        record.fEndChanged = true;
    } else {
        if (DbFilesDialogs().GetFileDialog(kAnyFileSelector, nullptr, nullptr, &chosen) !=
            FileDialogAnswer::kChosen)
            return false;
        // An existing file is laid out anew once the dialog is validated: never one of ours.
        OSErr err = CheckNewFileChoice(state, chosen);
        if (err == noErr) err = FSpOpenDF(&chosen, fsRdWrPerm, &ref);
        if (err != noErr) {
            DbFilesDialogs().ErrorAlertStructure(kAlertCannotOpenItem, err, chosen.name);
            SetEngineError(err);
            return false;
        }
        record.fEnd = 0;
    }
    record.fSpec = chosen;
    record.fFile = ref;
    record.fOpen = false;
    record.fMaximumSize = 0;
    db.fSegments[count] = record;
    StoreRelativePath(state, db.fSegments[count]);
    db.fHeader.fSegmentCount = count + 1;
    return true;
}

bool DeleteDataSegment(DatabaseOpenState& state, bool deleteFile, int32_t number) {
    DataFileContext& db = state.fData;
    const int32_t count = DataSegmentCount(db);
    if (number < 1 || number > count || db.fSegments[number - 1].fOpen) return false;
    DataSegment& s = db.fSegments[number - 1];
    if (FindPending(state, s.fFile)) {
        DiscardPendingFile(state, s.fFile);
    } else {
        if (s.fFile != 0) FSClose(s.fFile);
        if (deleteFile) SetEngineError(FSpDelete(&s.fSpec));
    }
    s.fFile = 0;
    for (int32_t n = number; n < count; ++n) {
        db.fSegments[n - 1] = db.fSegments[n];
        DataSegment& moved = db.fSegments[n - 1];
        if (moved.fFile != 0 && SetFPos(moved.fFile, fsFromStart, 0) == noErr)
            // A stale number is refused by the number check when the segment opens
            (void)WriteShortSwapped(db, static_cast<int16_t>(n), moved.fFile, db.fNative);
    }
    db.fSegments[count - 1] = DataSegment{};
    db.fHeader.fSegmentCount = count - 1;
    return true;
}

void TruncateDataSegments(DatabaseOpenState& state, int32_t previousCount, bool create,
                          bool cancelled) {
    DataFileContext& db = state.fData;
    const int32_t count = DataSegmentCount(db);
    if (previousCount < 0) previousCount = 0;
    if (cancelled) {
        for (int32_t n = count; n > previousCount; --n) {
            DataSegment& s = db.fSegments[n - 1];
            if (FindPending(state, s.fFile)) {
                DiscardPendingFile(state, s.fFile);
            } else {
                if (s.fFile != 0) FSClose(s.fFile);
                if (create) FSpDelete(&s.fSpec);
            }
            s = DataSegment{};
        }
        if (count > previousCount) db.fHeader.fSegmentCount = previousCount;
        return;
    }
    for (int32_t n = previousCount + 1; n <= count; ++n) {
        DataSegment& s = db.fSegments[n - 1];
        if (n == 1) {
            // Segment 1 is laid out with the whole data file.
            s.fOpen = true;
            continue;
        }
        const OSErr err = LayOutAddedSegment(db, n);
        // A new data file gives every file its name once all are laid out.
        const OSErr renamed =
            state.fCreatingDataFile ? OSErr(noErr) : CommitPendingFile(state, s.fFile, true);
        SetEngineError(err != noErr ? err : renamed);
    }
}

// --- the dialog ---

void FitPathToWidth(std::string& out, const std::string& path, int32_t width,
                    const std::function<int32_t(const std::string&)>& measure) {
    const size_t colon = path.find(':');
    if (measure(path) <= width || colon == std::string::npos) {
        out = path;
        return;
    }
    const std::string head = path.substr(0, colon + 1);
    std::string rest = path.substr(colon + 1);
    for (;;) {
        const size_t next = rest.find(':');
        if (next == std::string::npos) {
            out = "..." + rest;
            return;
        }
        rest = rest.substr(next + 1);
        const std::string candidate = head + "..." + rest;
        if (measure(candidate) <= width) {
            out = candidate;
            return;
        }
    }
}

void SegmentListText(DatabaseOpenState& state, std::string& out, int32_t number,
                     IDbFilesDialogSession* dialog) {
    out.clear();
    const DataSegment* s = GetDataSegment(state.fData, number);
    if (!s) return;
    std::string text = TextOfPString(s->fPath);
    if (s->fMaximumSize != 0) {
        Str255 before, after;
        GetDbFilesText(kSegmentTextsList, kSizeLimitBeforeItem, before);
        GetDbFilesText(kSegmentTextsList, kSizeLimitAfterItem, after);
        text += TextOfPString(before) + std::to_string(s->fMaximumSize >> kMegabyteShift) +
                TextOfPString(after);
    }
    if (!dialog) {
        out = text;
        return;
    }
    const int32_t width = dialog->ObjectWidth("listbase") - kListWidthMargin;
    FitPathToWidth(out, text, width,
                   [dialog](const std::string& t) { return dialog->TextWidth("listbase", t); });
}

bool EditDataSegments(DatabaseOpenState& state, bool create, bool addOneAtOnce) {
    DataFileContext& db = state.fData;
    const int32_t remembered = DataSegmentCount(db);
    Str255 form;
    PStringOfText(kSegmentsDialogForm, form);
    IDbFilesDialogSession* dialog = DbFilesDialogs().OpenDialog(form, kSegmentsDialogLayer);
    if (!dialog) {
        TruncateDataSegments(state, remembered, create, true);
        ReloadBaseName(state);
        return false;
    }
    Str255 empty = {0};
    dialog->SetString("blocksize", empty);
    FillSegmentLists(state, *dialog);
    dialog->SetLong("listbase", 0);
    dialog->SetEnable("badd", DataSegmentCount(db) < kMaxDataSegments);
    dialog->SetEnable("bdelete", false);
    if (remembered >= 1) ShowLimit(*dialog, db.fSegments[0].fMaximumSize);
    if (addOneAtOnce && AddDataSegment(state, create, remembered, false)) {
        FillSegmentLists(state, *dialog);
        SelectLast(state, *dialog);
    }
    UpdateSegmentControls(state, *dialog);

    bool cancelled = false;
    Str255 hit;
    while (!dialog->ModalDialog(hit, &cancelled)) {
        const std::string name = TextOfPString(hit);
        const int32_t count = DataSegmentCount(db);
        const int32_t selection = dialog->GetLong("listbase");
        const bool selected = selection >= 1 && selection <= count;
        if (name == "+++") {
            FillSegmentLists(state, *dialog);
        } else if (name == "bset" && selected) {
            DataSegment& s = db.fSegments[selection - 1];
            if (dialog->GetLong("rb_Seg_Size1") != 0) {
                s.fMaximumSize = 0;
            } else {
                Str255 typed;
                dialog->GetString("blocksize", typed);
                const int64_t megabytes = LanguageServices().PStringToLong(typed);
                int64_t limit = megabytes << kMegabyteShift;
                if (limit < 0 || limit > INT32_MAX) limit = INT32_MAX;
                if (limit != 0 && limit < int64_t(s.fEnd) + kSizeLimitMargin)
                    limit = int64_t(s.fEnd) + kSizeLimitMargin;
                s.fMaximumSize = static_cast<int32_t>(limit);
            }
            FillSegmentLists(state, *dialog);
        } else if (name == "badd") {
            if (AddDataSegment(state, create, remembered, false)) {
                FillSegmentLists(state, *dialog);
                SelectLast(state, *dialog);
            }
        } else if (name == "bdelete" && selected) {
            if (DeleteDataSegment(state, create, selection)) {
                FillSegmentLists(state, *dialog);
                dialog->SetLong("listbase", 0);
            }
        }
        UpdateSegmentControls(state, *dialog, name == "rb_Seg_Size1" || name == "rb_Seg_Size2");
    }
    TruncateDataSegments(state, remembered, create, cancelled);
    delete dialog;
    if (cancelled) {
        ReloadBaseName(state);
        return false;
    }
    // The base name is only remembered for the next segment
    (void)SetPrefPString(kSegmentBaseNameType, kSegmentBaseNameId, state.fSegmentBaseName);
    return true;
}
