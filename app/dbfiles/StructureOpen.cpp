#include "dbfiles/StructureOpen.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <string>

#include "dbfiles/CompiledStructure.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureModules.h"
#include "dbfiles/TableDefinitions.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSErr kErrAbandoned = 3;
constexpr OSErr kErrGaveUp = 1;
constexpr int16_t kErrorAlertOpenItem = 1;
constexpr int16_t kErrorAlertMethodsItem = 6;
constexpr ResType kPrefsRecord = 0x50524B7A; // 'PRKz'
constexpr ResType kTableNames = 0x574E4B7A;  // 'WNKz'
constexpr ResType kLook = 0x4C6F6F6B;        // 'Look'
constexpr int16_t kLookResourceId = 128;
constexpr uint8_t kNewLookByte = 5;
constexpr uint8_t kMissingLookByte = 0xFF;
constexpr ResType kComparisonType = 0x636D7073; // 'cmps'
constexpr ResType kDatabasePrefs = 0x44425052;  // 'DBPR'
constexpr int32_t kDatabasePrefsBytes = 20;
constexpr ResType kListEditor = 0x4C454B7A; // 'LEKz'
constexpr int32_t kListEditorBytes = 50;
constexpr int32_t kListEditorShortest = 10;
constexpr ResType kTextRendering = 0x5141545A; // 'QATZ'
constexpr ResType kPalette = 0x706C7474;       // 'pltt'
constexpr int16_t kStructurePaletteId = 1000;
constexpr ResType kCounterType = 0x4B7A4B7A; // 'KzKz'
constexpr int16_t kCounterId = 2;
constexpr int16_t kLoginTexts = 1012;
constexpr int16_t kNotDesignerText = 23;
// Runtime preferences, id -1.
constexpr ResType kUserModeType = 0x756D6F64;     // 'umod'
constexpr ResType kRegistrationType = 0x63726567; // 'creg'
constexpr ResType kFEc3Type = 0x46456333;         // 'FEc3'
constexpr ResType kFEsuType = 0x46457375;         // 'FEsu'
constexpr ResType kAfgnType = 0x6166676E;         // 'afgn'
constexpr ResType kTempModeType = 0x746D706D;     // 'tmpm'
constexpr ResType kTempFolderType = 0x746D7066;   // 'tmpf'

// The services the higher layers install, each answered by its default until then.
struct {
    ServiceSlot<IStructureOpenShell> shell;
    ServiceSlot<IStructureOpenDisplay> display;
    ServiceSlot<IStructureOpenMaintenance> maintenance;
} gSlots;

// The record's 16-bit big-endian word at offset at; 0 past its end.
int32_t RecordWord(Handle h, int32_t at) {
    if (!h || !*h || GetHandleSize(h) < at + 2) return 0;
    return LoadS16BE(reinterpret_cast<const uint8_t*>(*h) + at);
}

uint8_t RecordByte(Handle h, int32_t at) {
    if (!h || !*h || GetHandleSize(h) < at + 1) return 0;
    return reinterpret_cast<const uint8_t*>(*h)[at];
}

// The record is usable: its fixed fields and the whole entry of each table, of a count from 0
// to 255.
bool RecordHolds(Handle prefs, int32_t* tables) {
    if (!prefs || !*prefs) return false;
    const Size size = GetHandleSize(prefs);
    if (size < kPrefsMagicAt + 2) return false;
    const int32_t count = RecordWord(prefs, kPrefsTableCountAt);
    if (count < 0 || count > kMaxStructureTables) return false;
    if (count > 0 && size < PrefsTableEntryAt(count) + kPrefsTableEntrySize) return false;
    *tables = count;
    return true;
}

// The structure file and its companion.
void CloseStructureFiles(DatabaseOpenState& state) {
    if (state.fStructureCompanion != -1 && !state.fCompanionIsApplication)
        CloseResFile(state.fStructureCompanion);
    state.fStructureCompanion = -1;
    gStructureResFile = -1;
    if (state.fStructureResFile > 0) {
        CPseudoResFile* structure = GetPseudoStructureFile();
        if (structure && structure->GetFileRef() == state.fStructureResFile)
            PseudoSetStructureFile(nullptr);
        PseudoCloseResFile(state.fStructureResFile, true);
    }
    state.fStructureResFile = -1;
    state.fStructurePrefs = nullptr;
    state.fTableNamesResource = nullptr;
    state.fData.fTableNames = nullptr;
    state.fHasStructure = false;
}

// A resource of the structure made or lengthened to size bytes, the new ones fill.
void EnsureResourceBytes(ResType type, int16_t id, int32_t size, uint8_t fill, int32_t shortest,
                         bool replaceShort) {
    Handle h = PseudoGet1Resource(type, id);
    if (h && GetHandleSize(h) >= shortest) {
        if (!replaceShort && GetHandleSize(h) < size) {
            const Size old = GetHandleSize(h);
            SetHandleSize(h, size);
            if (MemError() == noErr) {
                std::memset(*h + old, fill, size_t(size - old));
                (void)WriteStructureResource(h, false); // a failure stays in the engine error
            }
        }
        return;
    }
    if (h) {
        PseudoRemoveResource(h);
        DisposeHandle(h);
    }
    Handle made = NewHandle(size);
    if (!made) return;
    std::memset(*made, fill, size_t(size));
    PseudoAddResource(made, type, id);
    if (gPseudoLastError == noErr)
        (void)WriteStructureResource(made, false); // a failure stays in the engine error
    else
        DisposeHandle(made);
}

// The tables' field definitions into a new table list; false when the loader raised the
// abort flag or memory ran out.
bool LoadTables(DatabaseOpenState& state) {
    DataFileContext& db = state.fData;
    if (db.fTableList) DisposeHandle(db.fTableList);
    db.fTableList = NewTableList(state.fTableCount);
    if (!db.fTableList) {
        DbFilesDialogs().ErrorAlertMessage(kErrorAlertOpenItem, memFullErr);
        state.fDefinitions.fAbort = true;
        return false;
    }
    for (int32_t t = 1; t <= state.fTableCount; ++t) {
        const auto id = int16_t(RecordWord(state.fStructurePrefs, PrefsTableEntryAt(t)));
        Handle d = nullptr;
        LoadTableFields(state.fDefinitions, &d, id);
        if (state.fDefinitions.fAbort) return false;
        if (d) SetDescriptorTableNumber(d, int16_t(t));
        GetTableEntry(db.fTableList, t)->fDescriptor = ToRef32(d);
    }
    return true;
}

// The runtime preferences of the structure.
void ReadRuntimePreferences(DatabaseOpenState& state) {
    state.fUserModeGroup = GetPrefLong(kUserModeType, -1, 0);
    state.fRegistrationPref = GetPrefLong(kRegistrationType, -1, 0);
    state.fFEc3 = GetPrefLong(kFEc3Type, -1, 0) != 0;
    state.fFEsu = GetPrefLong(kFEsuType, -1, 0) != 0;
    state.fAfgn = GetPrefLong(kAfgnType, -1, 2);
    if (GetPrefLong(kTempModeType, -1, 0) != 0) {
        Str255 path = {0};
        if (GetPrefPString(kTempFolderType, -1, path) == noErr && path[0] > 1) {
            FSSpec probe;
            const OSErr err = MakeFSSpecFromPath(TextOfPString(path) + "a", &probe, false);
            if (err == noErr || err == fnfErr) {
                state.fTemporaryVolume = probe.vRefNum;
                state.fTemporaryFolder = probe.parID;
            }
        }
    }
}

} // namespace

void IStructureOpenShell::CloseSplashWindow() {}
void IStructureOpenShell::SetToolBarBusy(bool) {}
void IStructureOpenShell::ReadLanguageStringCount() {}
bool IStructureOpenShell::AllocateDatabaseCache() {
    return false;
}
void IStructureOpenShell::FreeDatabaseCache() {}
void IStructureOpenShell::LoadPluginFolderNames() {}
void IStructureOpenShell::SetCursorWatch(bool) {}
bool IStructureOpenShell::EnsureProcessTableStates() {
    return true;
}
void IStructureOpenShell::FillStartupSettingsBlock() {}
void IStructureOpenShell::SetCurrentLook(uint8_t) {}
void IStructureOpenShell::LoadSchedulerSettings() {}
void IStructureOpenShell::LoadFontSettings() {}
void IStructureOpenShell::BuildCommandNameTables() {}
void IStructureOpenShell::ReplacePalette(Handle) {}
bool IStructureOpenShell::CacheProcessExists() {
    return false;
}
void IStructureOpenShell::CreateCacheProcess() {}

void IStructureOpenDisplay::RefreshHostInfo() {}
void IStructureOpenDisplay::CreateDesignTipsManager() {}
void IStructureOpenDisplay::SetOffscreenBufferMode(int16_t) {}
void IStructureOpenDisplay::SetSmoothTextRendering(bool) {}

int16_t IStructureOpenMaintenance::CheckAtOpenSetting() {
    return 0;
}
int16_t IStructureOpenMaintenance::CheckStructureResources() {
    return 0;
}

void SetStructureOpenShell(IStructureOpenShell* shell) {
    gSlots.shell.Install(shell);
}
IStructureOpenShell& StructureOpenShell() {
    return gSlots.shell.Get();
}
void SetStructureOpenDisplay(IStructureOpenDisplay* display) {
    gSlots.display.Install(display);
}
IStructureOpenDisplay& StructureOpenDisplay() {
    return gSlots.display.Get();
}
void SetStructureOpenMaintenance(IStructureOpenMaintenance* maintenance) {
    gSlots.maintenance.Install(maintenance);
}
IStructureOpenMaintenance& StructureOpenMaintenance() {
    return gSlots.maintenance.Get();
}

void CloseStructure(DatabaseOpenState& state) {
    IDbFilesSecurity& security = DbFilesSecurity();
    security.ReleaseProcessToken();
    security.CloseSecurity();
    CloseDataSegments(state);
    DataFileContext& db = state.fData;
    if (db.fTableList) DisposeHandle(db.fTableList);
    db.fTableList = nullptr;
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = nullptr;
    DisposeStructureDefinitions(state.fDefinitions);
    state.fDefinitions.fData = &state.fData;
    DisposeDataFileContext(db);
    state.fHasDataFile = false;
    CloseStructureFiles(state);
    state.fDatabaseOpen = false;
    state.fUserLoggedIn = false;
    DbFilesAccess().SetDeletionControlOption(false);
}

namespace {

// One open of a structure: what its steps share. The interfaces are taken once, at the start.
struct StructureOpening {
    DatabaseOpenState& fState;
    const FSSpec& fSpec;
    IStructureOpenShell& fShell;
    IDbFilesSecurity& fSecurity;
    IDbFilesDialogs& fDialogs;
    DataFileContext& fDb;
    int16_t fApplicationResFile = -1;
    int16_t fRef = -1;       // the structure file
    Handle fPrefs = nullptr; // its preferences record as read, usable or not
};

// The open's flags back to "nothing open yet"; the structure's folder is the temporary folder
// until the structure names another.
void ResetOpenState(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    state.fReindexAccepted = false;
    state.fConversionAgreed = false;
    state.fDatabaseOpen = false;
    state.fUserLoggedIn = false;
    state.fPasswordTablesDamaged = false;
    state.fFailure = FileFailure{};
    o.fShell.CloseSplashWindow();
    state.fTemporaryVolume = o.fSpec.vRefNum;
    state.fTemporaryFolder = o.fSpec.parID;
    state.fDataFileUnusable = false;
    state.fDefinitions.fMethodCount = 0;
    state.fDefinitions.fData = &state.fData;
    state.fStructureSpec = o.fSpec;
    std::memcpy(state.fStructureName, o.fSpec.name, size_t(o.fSpec.name[0]) + 1);
    o.fApplicationResFile = CurResFile();
}

// The structure file as a pseudo resource file, a file marked in use included.
OSErr OpenStructureResFile(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    gPseudoLastError = noErr;
    o.fRef = PseudoOpenResFile(&o.fSpec, state.fReadOnly);
    const OSErr err =
        o.fRef > 0 ? OSErr(noErr) : (gPseudoLastError != noErr ? gPseudoLastError : OSErr(fnfErr));
    if (err != noErr)
        state.fFailure =
            MakeFileFailure(FileAction::kOpenStructure, o.fSpec, err, FilePart::kResourceMap);
    if (o.fRef > 0) {
        state.fStructureResFile = o.fRef;
        state.fHasStructure = true;
        CPseudoResFile* file = PseudoFindResFile(o.fRef);
        PseudoSetStructureFile(file);
        if (file) file->GetCompanion(kStructureCreator);
    }
    return err;
}

// The structure file gets this application's creator (not in a read-only open, which leaves
// the file's information as it is).
void StampStructureCreator(StructureOpening& o) {
    FInfo info;
    if (FSpGetFInfo(&o.fSpec, &info) == noErr && info.fdCreator != kStructureCreator) {
        info.fdCreator = kStructureCreator;
        FSpSetFInfo(&o.fSpec, &info);
    }
}

// The compiled flag, and the companion resource file; a structure built into the application
// has the application's resources as its companion.
OSErr OpenStructureCompanion(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    PseudoUseResFile(o.fRef);
    state.fCompiled = IsCompiledStructure();
    FInfo info;
    OSErr err = FSpGetFInfo(&o.fSpec, &info);
    if (err != noErr || info.fdType == kApplicationKind) return err;
    const SignedByte permission =
        state.fReadOnly || IsFileReadOnly(o.fSpec, true) ? fsRdPerm : fsRdWrPerm;
    const int16_t companion = OpenStructureResourceFile(o.fSpec, permission);
    if (companion == -1) {
        err = gLastError != noErr ? gLastError : OSErr(resFNotFound);
        FSSpec companionSpec;
        BuildCompanionFileSpec(o.fSpec, kStructureCompanionExtension, &companionSpec);
        state.fFailure = MakeFileFailure(FileAction::kOpenStructureCompanion, companionSpec, err,
                                         FilePart::kResourceMap);
    } else {
        state.fStructureCompanion = companion;
        state.fCompanionIsApplication = false;
        gStructureResFile = companion;
    }
    return err;
}

// The versions of the application that may open the structure.
OSErr CheckApplicationVersionRange(StructureOpening& o) {
    OSErr err = noErr;
    const int16_t saved = CurResFile();
    UseResFile(o.fState.fStructureCompanion);
    Handle range = GetResource(kVersionRangeType, kVersionRangeId);
    if (range && *range && GetHandleSize(range) >= 4) {
        const uint16_t first = LoadU16BE(reinterpret_cast<const uint8_t*>(*range));
        const uint16_t last = LoadU16BE(reinterpret_cast<const uint8_t*>(*range) + 2);
        if (kApplicationVersionWord < first || kApplicationVersionWord > last) {
            AlertItem(kOpenAlertsList, kVersionRefusedItem);
            err = kErrStructureRefused;
        }
    }
    if (range) ReleaseResource(range);
    UseResFile(saved);
    return err;
}

// The structure file, its creator, its companion and the version check; each runs only while
// the ones before it succeeded.
OSErr OpenStructureFiles(StructureOpening& o) {
    OSErr err = OpenStructureResFile(o);
    if (err == noErr && !o.fState.fReadOnly) StampStructureCreator(o);
    o.fState.fStructureCompanion = o.fApplicationResFile;
    o.fState.fCompanionIsApplication = true;
    if (err == noErr) err = OpenStructureCompanion(o);
    if (err == noErr) err = CheckApplicationVersionRange(o);
    return err;
}

// A structure that failed its file checks: a refusal and a cancel have said so already.
void EndWithStructureFiles(StructureOpening& o, OSErr err) {
    if (err != kErrStructureRefused && err != userCanceledErr)
        o.fDialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
    CloseStructureFiles(o.fState);
    if (!o.fShell.CacheProcessExists()) o.fShell.CreateCacheProcess();
    SetEngineError(err);
}

void EndWithSecurityProvider(StructureOpening& o, OSErr err) {
    o.fDialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
    o.fSecurity.CloseSecurity();
    CloseStructureFiles(o.fState);
    if (!o.fShell.CacheProcessExists()) o.fShell.CreateCacheProcess();
    SetEngineError(err);
}

// A failure before the data file: the structure files and the security provider go.
void EndBeforeDataFile(StructureOpening& o, OSErr code) {
    o.fSecurity.ReleaseProcessToken();
    o.fSecurity.CloseSecurity();
    CloseStructureFiles(o.fState);
    o.fShell.SetToolBarBusy(false);
    if (!o.fShell.CacheProcessExists()) o.fShell.CreateCacheProcess();
    SetEngineError(code);
}

// A failure from the settings on: everything the open made goes.
void EndOpen(StructureOpening& o, OSErr code) {
    CloseStructure(o.fState);
    // The open is over: the tool bar is free again and the watch cursor goes.
    o.fShell.SetToolBarBusy(false);
    o.fShell.SetCursorWatch(false);
    if (!o.fShell.CacheProcessExists()) o.fShell.CreateCacheProcess();
    SetEngineError(code);
}

// The tool bar busy, the language's string count, no table list yet.
void BeginDatabaseWork(StructureOpening& o) {
    o.fShell.SetToolBarBusy(true);
    o.fShell.ReadLanguageStringCount();
    if (o.fDb.fTableList) DisposeHandle(o.fDb.fTableList);
    o.fDb.fTableList = nullptr;
}

// The structure check at open, when the setting or the command key asks for it; a check that
// logged the user in spares the login below. A check that answered without logging anyone in
// (none is installed) spares nothing: the login still runs, so the setting alone never makes a
// structure unopenable.
OSErr RunStructureCheckAtOpen(StructureOpening& o) {
    IStructureOpenMaintenance& maintenance = StructureOpenMaintenance();
    if (maintenance.CheckAtOpenSetting() != 2 && !IsCommandKeyDown()) return noErr;
    DbFilesLanguage().LoadModules();
    const int16_t result = maintenance.CheckStructureResources();
    DbFilesLanguage().DisposeModules();
    // A check that needed no login made nobody current: the open's own login still runs.
    o.fState.fUserLoggedIn = result != kCheckNoLogin && result != kCheckNoLoginOther &&
                             o.fSecurity.ProcessHasUserToken();
    return result != 0 && result != userCanceledErr && result != kCheckRefused ? OSErr(result)
                                                                               : OSErr(noErr);
}

OSErr AllocateDatabaseCache(StructureOpening& o) {
    if (o.fShell.AllocateDatabaseCache()) return noErr;
    o.fShell.FreeDatabaseCache();
    return kErrAbandoned;
}

// The password tables and the comparison settings: the one in force (-1) and the one the
// designer chose (-2).
OSErr LoadPasswordTablesAndComparison(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    o.fShell.LoadPluginFolderNames();
    state.fDefinitions.fAbort = false;
    o.fSecurity.LoadPasswordTables(state);
    DbFilesLanguage().RemoveVariableLookupHook();
    state.fComparisonInForce = uint8_t(GetPrefLong(kComparisonType, -1, 0) & 0xFF);
    state.fComparisonChosen = uint8_t(GetPrefLong(kComparisonType, -2, 0) & 0xFF);
    state.fComparisonDiffers = state.fComparisonInForce != state.fComparisonChosen;
    return state.fDefinitions.fAbort ? kErrAbandoned : OSErr(noErr);
}

// A structure of the current version without a Look gets the new one.
void AddNewLook() {
    if (PseudoGet1Resource(kLook, kLookResourceId)) return;
    Handle look = NewHandle(1);
    if (!look) return;
    **look = char(kNewLookByte);
    PseudoAddResource(look, kLook, kLookResourceId);
    if (gPseudoLastError == noErr)
        // A failure stays in the engine error
        (void)WriteStructureResource(look, false);
    else
        DisposeHandle(look);
}

// The preferences record and its version, the login, the designer's rights and the magic word.
// The refusals for another version, a missing record and a user without the rights show their
// own alert.
OSErr CheckSettingsAndLogIn(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    IDbFilesSecurity& security = o.fSecurity;
    PseudoUseResFile(o.fRef);
    state.fTableNamesResource = PseudoGet1Resource(kTableNames, 0);
    // The engine titles its progress and alerts with these names; the structure owns them.
    state.fData.fTableNames = state.fTableNamesResource;
    o.fPrefs = PseudoGet1Resource(kPrefsRecord, 0);
    int32_t tables = 0;
    const bool usable = RecordHolds(o.fPrefs, &tables);
    state.fStructurePrefs = usable ? o.fPrefs : nullptr;
    state.fTableCount = usable ? tables : 0;
    const uint8_t version = usable ? RecordByte(o.fPrefs, kPrefsVersionAt) : 0;
    OSErr err = noErr;
    if (usable && version == kOlderStructureVersion) {
        if (PseudoIsNativeResFile(o.fRef)) {
            AlertItem(kOldStructureList, 1);
            err = kErrStructureRefused;
            state.fOlderStructureRefused = true;
        } else {
            err = kErrOtherByteOrderVersion;
            state.fOlderStructureSwapped = true;
        }
    } else if (usable && version == kCurrentStructureVersion) {
        state.fFormRuntimeByte = RecordByte(o.fPrefs, kPrefsFormByteAt);
        AddNewLook();
        if (!state.fUserLoggedIn) security.LogInStartupUser(state);
    } else if (!usable) {
        AlertItem(kOpenAlertsList, kPrefsMissingItem);
        err = kErrAbandoned;
        state.fFailure =
            MakeFileFailure(FileAction::kOpenStructure, o.fSpec, err, FilePart::kStructureSettings);
    } else {
        if (!state.fUserLoggedIn) security.LogInStartupUser(state);
        if (security.CurrentUserIsDesignerOrAdmin() && security.ProcessHasUserToken()) {
            if (version >= 10) AlertItem(kOpenAlertsList, kOtherVersionItem);
        } else {
            AlertItem(kLoginTexts, kNotDesignerText);
        }
        err = kErrAbandoned;
    }
    if (err == noErr && (!security.ProcessHasUserToken() || state.fPasswordTablesDamaged))
        err = kErrAbandoned;
    if (err == noErr && !security.CurrentUserIsDesignerOrAdmin()) {
        AlertItem(kOpenRightsList, 1);
        err = kErrAbandoned;
    }
    if (err == noErr && RecordWord(o.fPrefs, kPrefsMagicAt) != kStructureMagic) err = kErrBadMagic;
    // The refusals above that have shown their own alert.
    if (err != noErr && err != kErrAbandoned && err != kErrStructureRefused)
        o.fDialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
    return err;
}

// The structure's preference flags: the language option and the deletion control; the sort
// order is loaded under the watch cursor.
void ApplyStructureFlags(StructureOpening& o) {
    const uint8_t flags = RecordByte(o.fPrefs, kPrefsFlagsAt);
    o.fState.fLanguageOption = (flags & 0x01) == 0;
    DbFilesAccess().SetDeletionControlOption((flags & kDeletionControlFlag) != 0);
    o.fShell.SetCursorWatch(true);
    DbFilesServices().LoadSortOrder();
}

// The data file: the companion of the structure's name, unless the option key, the command
// line or a stored path names another, or the default one is not there; then it is looked for.
// A give-up and an abandon have said so already.
OSErr OpenTheDataFile(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    FSSpec defaultSpec;
    BuildCompanionFileSpec(o.fSpec, kDataFileExtension, &defaultSpec);
    Str255 defaultName;
    std::memcpy(defaultName, defaultSpec.name, size_t(defaultSpec.name[0]) + 1);
    VText storedText;
    const bool stored = ReadStoredDataPath(storedText) == noErr && storedText.GetLength() > 0;
    const bool option = IsOptionKeyDown();
    const bool commandLine = !state.fCommandLineDataPath.empty();
    SetEngineError(noErr);
    OSErr err = noErr;
    // The compaction of the command line names what failed in its own line: no alert.
    const bool alert = !state.fCommandLine;
    if (!option && !commandLine && !stored) {
        err = OpenDataFile(state, defaultSpec);
        if (err != noErr && err != fnfErr && err != kErrAbandoned && err != paramErr) {
            if (alert) o.fDialogs.ErrorAlertNamed(kErrorAlertOpenItem, err, defaultName);
            err = kErrAbandoned;
        }
    }
    if (err == fnfErr || err == paramErr || (option && err != kErrAbandoned) || commandLine ||
        stored) {
        SetEngineError(err == fnfErr || err == paramErr ? err : OSErr(noErr));
        err = LocateAndOpenDataFile(state, defaultName);
        state.fCommandLineDataPath.clear();
    }
    if (err != noErr && err != kErrGaveUp && err != kErrAbandoned && alert)
        o.fDialogs.ErrorAlertNamed(kErrorAlertOpenItem, err, state.fDataSpec.name);
    return err;
}

// The structure's compiled modules, read with the companion's resources in the chain.
OSErr LoadModules(StructureOpening& o) {
    const int16_t saved = CurResFile();
    UseResFile(o.fState.fStructureCompanion);
    PseudoUseResFile(o.fRef);
    const int16_t answer = LoadStructureModules();
    UseResFile(saved);
    if (answer == kModulesTooOld || answer == kModulesTooNew || answer == kModulesDamaged)
        return kErrAbandoned;
    return noErr;
}

// The menus' one-time repairs, the tables' definitions and the relations' targets.
OSErr LoadTableDefinitions(StructureOpening& o) {
    FixMenuItemFlags(o.fRef);
    PseudoUseResFile(o.fRef);
    if (!LoadTables(o.fState)) return kErrAbandoned;
    MarkRelationTargets(o.fDb.fTableList);
    return noErr;
}

// The tables the data file lacks, and the indexes to rebuild under a changed comparison. An
// abandon has shown its own alert.
OSErr AddTablesTheDataFileLacks(StructureOpening& o) {
    DatabaseOpenState& state = o.fState;
    if (state.fDataFileUnusable) return noErr;
    const uint8_t chosen = state.fComparisonChosen;
    const bool rebuild = state.fReindexAccepted;
    state.fComparisonInForce = chosen;
    const OSErr err = AddMissingTables(state, state.fTableCount);
    if (err == noErr) {
        // The comparison is in force already; the preference only remembers it
        (void)SetPrefLong(kComparisonType, -1, chosen);
        // The sort order or the comparison changed and the user agreed: every index is
        // emptied and built again under the new order.
        if (rebuild) MarkAllIndexesForRebuild(o.fDb, state.fDefinitions);
        return noErr;
    }
    if (err != kErrAbandoned) o.fDialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
    state.fDefinitions.fAbort = true;
    return err;
}

OSErr LoadMethodsAndMenuBars(StructureOpening& o) {
    StructureDefinitions& definitions = o.fState.fDefinitions;
    PseudoUseResFile(o.fRef);
    LoadProjectMethods(definitions);
    if (definitions.fAbort) return kErrAbandoned;
    LoadMenuBars(definitions);
    if (definitions.fAbort) return kErrAbandoned;
    return noErr;
}

// The database preferences and the list editor's settings, made or lengthened to their sizes.
void EnsureDatabaseResources(StructureOpening& o) {
    PseudoUseResFile(o.fRef);
    EnsureResourceBytes(kDatabasePrefs, 0, kDatabasePrefsBytes, 0xFF, 0, false);
    EnsureResourceBytes(kListEditor, 0, kListEditorBytes, 0, kListEditorShortest, true);
}

// The Look in force; a structure without one gets the "missing" Look.
uint8_t ReadOrAddLook(StructureOpening& o) {
    PseudoUseResFile(o.fRef);
    Handle look = PseudoGet1Resource(kLook, kLookResourceId);
    if (!look) {
        look = NewHandle(1);
        if (look) {
            **look = char(kMissingLookByte);
            PseudoAddResource(look, kLook, kLookResourceId);
            if (gPseudoLastError == noErr) {
                (void)WriteStructureResource(look, false); // a failure stays in the engine error
            } else {
                DisposeHandle(look);
                look = nullptr;
            }
        }
    }
    return look && *look && GetHandleSize(look) > 0 ? uint8_t(**look) : kMissingLookByte;
}

// The processes' table states, the start-up settings (from the companion), the Look, the
// scheduler's and the fonts' settings.
void ApplyProcessSettings(StructureOpening& o) {
    o.fShell.EnsureProcessTableStates();
    {
        const int16_t saved = CurResFile();
        UseResFile(o.fState.fStructureCompanion);
        o.fShell.FillStartupSettingsBlock();
        UseResFile(saved);
    }
    o.fState.fLook = ReadOrAddLook(o);
    o.fShell.SetCurrentLook(o.fState.fLook);
    o.fShell.LoadSchedulerSettings();
    o.fShell.LoadFontSettings();
}

// The database is open: the command names and the display follow it.
void MarkDatabaseOpen(StructureOpening& o) {
    o.fState.fDatabaseOpen = true;
    DbFilesLanguage().RemoveVariableLookupHook();
    o.fShell.BuildCommandNameTables();
    IStructureOpenDisplay& display = StructureOpenDisplay();
    display.RefreshHostInfo();
    display.CreateDesignTipsManager();
    display.SetOffscreenBufferMode(kOffscreenBufferingOff);
    display.SetSmoothTextRendering(GetPrefLong(kTextRendering, -1, 0) == 0);
}

// The cursor and the tool bar back, the structure's palette, its runtime preferences, the
// console user's privileges, and the cache process.
void FinishOpen(StructureOpening& o) {
    o.fShell.SetCursorWatch(false);
    o.fShell.SetToolBarBusy(false);
    if (Handle palette = PseudoGet1Resource(kPalette, kStructurePaletteId))
        o.fShell.ReplacePalette(palette);
    ReadRuntimePreferences(o.fState);
    DbFilesServices().DropPrivilegesToConsoleUser();
    if (!o.fShell.CacheProcessExists()) o.fShell.CreateCacheProcess();
    SetEngineError(noErr);
}

} // namespace

// Each step runs only while the ones before it succeeded; a failure undoes what the open made
// so far, the more the further it came.
void OpenStructure(DatabaseOpenState& state, const FSSpec& spec) {
    IStructureOpenShell& shell = StructureOpenShell();
    IDbFilesSecurity& security = DbFilesSecurity();
    StructureOpening o{state, spec, shell, security, DbFilesDialogs(), state.fData};
    ResetOpenState(o);
    OSErr err = OpenStructureFiles(o);
    if (err != noErr) return EndWithStructureFiles(o, err);
    err = o.fSecurity.OpenSecurityProvider();
    if (err != noErr) return EndWithSecurityProvider(o, err);

    BeginDatabaseWork(o);
    err = RunStructureCheckAtOpen(o);
    if (err == noErr) err = AllocateDatabaseCache(o);
    if (err == noErr) err = LoadPasswordTablesAndComparison(o);
    if (err != noErr) return EndBeforeDataFile(o, err);

    err = CheckSettingsAndLogIn(o);
    if (err != noErr) return EndOpen(o, err);
    ApplyStructureFlags(o);
    err = OpenTheDataFile(o);
    if (err == noErr) err = LoadModules(o);
    if (err == noErr) err = LoadTableDefinitions(o);
    if (err == noErr) err = AddTablesTheDataFileLacks(o);
    if (err == noErr) err = LoadMethodsAndMenuBars(o);
    if (err != noErr) return EndOpen(o, err);

    EnsureDatabaseResources(o);
    ApplyProcessSettings(o);
    MarkDatabaseOpen(o);
    FinishOpen(o);
}

bool StructureFileHolds(DatabaseOpenState& state, const std::function<bool()>& holds) {
    CPseudoResFile* open = GetPseudoStructureFile();
    if (!open || !state.fHasStructure) return false;
    const int16_t saved = PseudoCurResFile();
    if (!open->IsReadOnly()) {
        PseudoUseResFile(open->GetFileRef());
        const bool held = holds();
        PseudoUseResFile(saved);
        return held;
    }
    const OSErr lastError = gPseudoLastError;
    const int16_t ref = PseudoOpenResFile(&state.fStructureSpec, true);
    CPseudoResFile* onDisk = ref > 0 ? PseudoFindResFile(ref) : nullptr;
    bool held = false;
    if (onDisk) {
        PseudoSetStructureFile(onDisk);
        PseudoUseResFile(ref);
        held = holds();
        PseudoSetStructureFile(open);
        PseudoCloseResFile(ref, false);
    }
    PseudoUseResFile(saved);
    gPseudoLastError = lastError; // a question, not a step that fails
    return held;
}

OSErr WriteIntoStructureFile(DatabaseOpenState& state, const std::function<OSErr()>& write) {
    CPseudoResFile* open = GetPseudoStructureFile();
    if (!open || !state.fHasStructure) return SetEngineError(resFNotFound);
    const int16_t saved = PseudoCurResFile();
    if (!open->IsReadOnly()) {
        PseudoUseResFile(open->GetFileRef());
        const OSErr err = write();
        PseudoUseResFile(saved);
        return SetEngineError(err);
    }
    gPseudoLastError = noErr;
    // The change reaches the file in one step, once all of it was written.
    const int16_t ref = PseudoOpenResFileToReplace(&state.fStructureSpec);
    CPseudoResFile* writable = ref > 0 ? PseudoFindResFile(ref) : nullptr;
    if (!writable) {
        const OSErr err = gPseudoLastError != noErr ? gPseudoLastError : OSErr(fnfErr);
        PseudoUseResFile(saved);
        return SetEngineError(err);
    }
    PseudoSetStructureFile(writable);
    PseudoUseResFile(ref);
    OSErr err = write();
    PseudoSetStructureFile(open);
    PseudoUseResFile(saved);
    // Only a write that went through whole puts the copy in the structure's place.
    PseudoCloseResFile(ref, err == noErr);
    if (err == noErr) err = gPseudoLastError;
    return SetEngineError(err);
}

void IncrementStructureCounter() {
    Handle h = PseudoGet1Resource(kCounterType, kCounterId);
    if (h) {
        if (GetHandleSize(h) != 4) {
            const Size old = GetHandleSize(h);
            SetHandleSize(h, 4);
            if (MemError() != noErr) return;
            if (old < 4) std::memset(*h + old, 0, size_t(4 - old));
        }
        auto* p = reinterpret_cast<uint8_t*>(*h);
        Store32BE(p, LoadU32BE(p) + 1);
    } else {
        h = NewHandleClear(4);
        if (!h) return;
        PseudoAddResource(h, kCounterType, kCounterId);
        if (gPseudoLastError != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    PseudoChangedResource(h);
    (void)WriteStructureResource(h, false); // a failure stays in the engine error
}
