#include "dbfiles/NewDataFile.h"

#include <kzmac/Files.h>

#include <cstring>

#include "dbfiles/DataLink.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/NewFilePlaces.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"

namespace {

// (B + 17,408) / 1024 + 1 blocks of zeros for B = 128.
constexpr int32_t kDataFileZeroBlocks = (kBlockSize128 + 17408) / kSegmentZeroFillBlock + 1;

// The files of the data file in use (the old one, for a compaction) are never chosen.
void ProtectCurrentDataFile(DatabaseOpenState& state) {
    auto protect = [&](const FSSpec& spec) {
        if (spec.name[0] == 0) return;
        state.fProtectedFiles.push_back(spec);
        FSSpec companion;
        BuildCompanionFileSpec(spec, kDataCompanionExtension, &companion);
        if (companion.name[0] != 0) state.fProtectedFiles.push_back(companion);
    };
    if (state.fHasDataFile) protect(state.fDataSpec);
    for (int32_t n = 1; n <= DataSegmentCount(state.fData); ++n)
        protect(state.fData.fSegments[n - 1].fSpec);
}

// Gives up the files made so far: each is still under its temporary name, which goes; the
// files of the chosen names stay as they were.
void GiveUp(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    for (const PendingSegmentFile& pending : state.fPendingFiles) {
        FSClose(pending.fFile);
        FSpDelete(&pending.fTemporary);
    }
    state.fPendingFiles.clear();
    for (DataSegment& s : db.fSegments)
        s = DataSegment{};
    db.fHeader.fSegmentCount = 0;
}

// A single file chosen in the save dialog.
OSErr CreateSingleFile(DatabaseOpenState& state, const FSSpec& chosen) {
    DataFileContext& db = state.fData;
    DataSegment record;
    record.fEnd = -1;
    record.fSpec = chosen;
    record.fOpen = true;
    record.fBlockSize = kBlockSize128;
    record.fBlockShift = kBlockShift128;
    record.fMaximumSize = 0;
    // ":" and the whole name (the FSSpec may hold a stand-in of a long one); none when
    // the Mac character set cannot hold it.
    if (!RelativePathToFolder(chosen, FolderPathOfSpec(chosen), record.fPath)) record.fPath[0] = 0;
    OSErr err = CheckNewFileChoice(state, chosen);
    // Only a regular file of that name is deleted; anything else there is refused.
    if (err == noErr) err = CheckNewFilePlace(chosen);
    FSIORefNum ref = 0;
    if (err == noErr)
        err = CreatePendingFile(state, chosen, kDataFileKind, kDataFileZeroBlocks, &ref);
    if (err != noErr) {
        DbFilesDialogs().ErrorAlertStructure(kAlertCannotCreateDataFileItem, err, chosen.name);
        return SetEngineError(err);
    }
    record.fFile = ref;
    db.fSegments[0] = record;
    db.fHeader.fSegmentCount = 1;
    return noErr;
}

} // namespace

OSErr AskAndCreateDataFile(DatabaseOpenState& state) {
    OSErr err = kErrAskAgain;
    while (err == kErrAskAgain) {
        SetEngineError(noErr);
        bool segmentsMode = false;
        Str255 proposed;
        proposed[0] = 0;
        if (state.fStructureName[0] != 0)
            DefaultDataFileName(state.fStructureName, state.fCompacting, proposed);
        FSSpec chosen = {};
        if (state.fCompacting && state.fCommandLine && !state.fNewDataPath.empty()) {
            err = MakeFSSpecFromPath(state.fNewDataPath, &chosen, false);
            if (err == fnfErr) err = noErr;
            if (err != noErr) {
                DbFilesDialogs().ErrorAlertStructure(kAlertCannotCreateDataFileItem, err,
                                                     chosen.name);
                return SetEngineError(err);
            }
        } else {
            Str255 prompt, option;
            GetDbFilesText(kFileDialogTextsList, kNewDataFilePromptItem, prompt);
            GetDbFilesText(kFileDialogTextsList, kSegmentsOptionItem, option);
            const FileDialogAnswer answer =
                DbFilesDialogs().PutFileDialog(kDataFileKind, prompt, proposed, option, &chosen);
            if (answer == FileDialogAnswer::kCancelled)
                return SetEngineError(kErrNewDataFileCancelled);
            segmentsMode = answer == FileDialogAnswer::kOption;
        }
        if (segmentsMode) {
            GiveUp(state);
            err = EditDataSegments(state, true, false) ? OSErr(noErr) : kErrAskAgain;
            continue;
        }
        return CreateSingleFile(state, chosen);
    }
    return SetEngineError(err);
}

void CreateDataFile(DatabaseOpenState& state) {
    DbFilesServices().DropPrivilegesToConsoleUser();
    ProtectCurrentDataFile(state);
    DataFileContext& db = state.fData;
    InitDataFileContext(db);
    db.fNative = true;
    const OSErr directoryErr = NewTableDirectory(db, DbFilesServices().SortOrderInForce());
    if (directoryErr != noErr) {
        SetEngineError(directoryErr);
        return;
    }
    state.fHasDataFile = false;
    state.fDataSpec = FSSpec{};
    state.fCreatingDataFile = true;

    OSErr err = AskAndCreateDataFile(state);
    if (err == noErr && DataSegmentCount(db) < 1) err = -1;
    FSSpec companion = {};
    if (err == noErr) {
        BuildCompanionFileSpec(db.fSegments[0].fSpec, kDataCompanionExtension, &companion);
        err = CheckNewFileChoice(state, companion);
        if (err == noErr) err = CheckNewFilePlace(companion);
        if (err == noErr) err = CreateDataResourceFile(db.fSegments[0].fSpec);
    }
    if (err == noErr) {
        for (int32_t n = 1; n <= DataSegmentCount(db); ++n) {
            db.fSegments[n - 1].fOpen = true;
            db.fSegments[n - 1].fReadOnly = false;
        }
        err = LayOutNewDataFile(db);
    }
    // Laid out: each file takes its chosen name.
    for (int32_t n = 1; err == noErr && n <= DataSegmentCount(db); ++n)
        err = CommitPendingFile(state, db.fSegments[n - 1].fFile, false);
    state.fCreatingDataFile = false;
    if (err != noErr) {
        GiveUp(state);
        SetEngineError(err);
        return;
    }
    state.fDataSpec = db.fSegments[0].fSpec;
    state.fHasDataFile = true;
    if (ReplacePreferences(state, kPrefsReadByAddress)) {
        Str255 stamp;
        if (ReadStructureLinkStamp(stamp) == noErr)
            // A stamp not written asks again at the next open
            (void)state.fPreferences->SetLinkStamp(stamp);
    }
    // A new file the disk did not take whole is no new file: the failure is the answer.
    SetEngineError(FlushDatabaseVolumes(&db));
}
