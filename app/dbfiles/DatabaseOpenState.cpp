#include "dbfiles/DatabaseOpenState.h"

#include <kzmac/Files.h>

#include "dbfiles/SpecialFolders.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"

namespace {

DatabaseOpenState* gOpen = nullptr;

class OpenFilesOfState final : public IOpenDatabaseFiles {
public:
    bool GetStructureFileSpec(FSSpec* spec) override {
        if (!gOpen || !gOpen->fHasStructure || !spec) return false;
        *spec = gOpen->fStructureSpec;
        return true;
    }
    bool GetDataFileSpec(FSSpec* spec) override {
        if (!gOpen || !gOpen->fHasDataFile || !spec) return false;
        *spec = gOpen->fDataSpec;
        return true;
    }
};

OpenFilesOfState gOpenFiles;

} // namespace

void InitDatabaseOpenState(DatabaseOpenState& state) {
    state.fReadOnly = false;
    state.fHasStructure = false;
    state.fStructureSpec = FSSpec{};
    state.fStructureName[0] = 0;
    state.fStructureResFile = -1;
    state.fStructureCompanion = -1;
    state.fUserLoggedIn = false;
    state.fOlderStructureRefused = false;
    state.fOlderStructureSwapped = false;
    state.fStructureLists = StructureListDefaults{};
    state.fDefinitions = StructureDefinitions{};
    state.fDefinitions.fData = &state.fData;
    state.fHasDataFile = false;
    state.fDataSpec = FSSpec{};
    state.fFailure = FileFailure{};
    InitDataFileContext(state.fData);
    state.fDataFileUnusable = false;
    state.fPreferences = nullptr;
    state.fSegmentBaseName[0] = 0;
    state.fCreatingDataFile = false;
    state.fCompacting = false;
    state.fCommandLine = false;
    state.fNewDataPath.clear();
    state.fSegmentPaths.clear();
    state.fProtectedFiles.clear();
    state.fPendingFiles.clear();
}

void DisposeDatabaseOpenState(DatabaseOpenState& state) {
    CloseDataSegments(state);
    DisposeStructureDefinitions(state.fDefinitions);
    state.fDefinitions.fData = &state.fData;
    DisposeDataFileContext(state.fData);
    if (gOpen == &state) SetOpenDatabase(nullptr);
    state.fHasDataFile = false;
    state.fHasStructure = false;
}

void CloseDataSegments(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    DisposeSegmentBitmaps(db);
    for (DataSegment& s : db.fSegments) {
        if (s.fFile != 0) FSClose(s.fFile);
        s.fFile = 0;
    }
    // A creation given up leaves no file under a temporary name.
    for (PendingSegmentFile& pending : state.fPendingFiles)
        FSpDelete(&pending.fTemporary);
    state.fPendingFiles.clear();
    db.fCurrentSegment = 0;
    db.fCurrentFile = 0;
    db.fHeader.fSegmentCount = 0;
    delete state.fPreferences;
    state.fPreferences = nullptr;
}

bool ReplacePreferences(DatabaseOpenState& state, uint8_t mode) {
    delete state.fPreferences;
    state.fPreferences = new VPrefsXMLData(state.fData, mode);
    return state.fPreferences != nullptr;
}

void SetOpenDatabase(DatabaseOpenState* state) {
    const bool was = gOpen != nullptr;
    gOpen = state;
    if (state)
        SetOpenDatabaseFiles(&gOpenFiles);
    else if (was)
        SetOpenDatabaseFiles(nullptr);
}

DatabaseOpenState* FindOpenDatabase(const DataFileContext& db) {
    return gOpen && &gOpen->fData == &db ? gOpen : nullptr;
}

DatabaseOpenState* OpenDatabase() {
    return gOpen;
}
