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
#include "storage/btree/IndexDescriptor.h"
#include "storage/descriptors/TableDescriptors.h"
#include "storage/file/DataFileContext.h"
#include "storage/file/DataFileIO.h"
#include "storage/services/StorageErrors.h"
#include "storage/tables/TableList.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSErr kErrAbandoned = 3;
constexpr OSErr kErrCancelled = -128;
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

class NoShell final : public IStructureOpenShell {};
class NoDisplay final : public IStructureOpenDisplay {};
class NoMaintenance final : public IStructureOpenMaintenance {};
NoShell gNoShell;
NoDisplay gNoDisplay;
NoMaintenance gNoMaintenance;
IStructureOpenShell* gShell = nullptr;
IStructureOpenDisplay* gDisplay = nullptr;
IStructureOpenMaintenance* gMaintenance = nullptr;

// The record's 16-bit big-endian word at offset at; 0 past its end.
int32_t RecordWord(Handle h, int32_t at) {
    if (!h || !*h || GetHandleSize(h) < at + 2) return 0;
    return LoadS16BE(reinterpret_cast<const uint8_t*>(*h) + at);
}

uint8_t RecordByte(Handle h, int32_t at) {
    if (!h || !*h || GetHandleSize(h) < at + 1) return 0;
    return reinterpret_cast<const uint8_t*>(*h)[at];
}

// The record is usable: its fixed fields and the whole entry of each table of a count of 0 to
// 255.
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

// The two structure files of steps 3 and 7.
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
void IStructureOpenDisplay::SetTextFontMapped(bool) {}

int16_t IStructureOpenMaintenance::CheckAtOpenSetting() {
    return 0;
}
int16_t IStructureOpenMaintenance::CheckStructureResources() {
    return 0;
}

void SetStructureOpenShell(IStructureOpenShell* shell) {
    gShell = shell;
}
IStructureOpenShell& StructureOpenShell() {
    return gShell ? *gShell : gNoShell;
}
void SetStructureOpenDisplay(IStructureOpenDisplay* display) {
    gDisplay = display;
}
IStructureOpenDisplay& StructureOpenDisplay() {
    return gDisplay ? *gDisplay : gNoDisplay;
}
void SetStructureOpenMaintenance(IStructureOpenMaintenance* maintenance) {
    gMaintenance = maintenance;
}
IStructureOpenMaintenance& StructureOpenMaintenance() {
    return gMaintenance ? *gMaintenance : gNoMaintenance;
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

void OpenStructure(DatabaseOpenState& state, const FSSpec& spec) {
    IStructureOpenShell& shell = StructureOpenShell();
    IDbFilesSecurity& security = DbFilesSecurity();
    IDbFilesDialogs& dialogs = DbFilesDialogs();
    DataFileContext& db = state.fData;

    // 1, 2.
    state.fReindexAccepted = false;
    state.fConversionAgreed = false;
    state.fDatabaseOpen = false;
    state.fUserLoggedIn = false;
    state.fPasswordTablesDamaged = false;
    state.fFailure = FileFailure{};
    shell.CloseSplashWindow();
    state.fTemporaryVolume = spec.vRefNum;
    state.fTemporaryFolder = spec.parID;
    state.fDataFileUnusable = false;
    state.fDefinitions.fMethodCount = 0;
    state.fDefinitions.fData = &state.fData;
    state.fStructureSpec = spec;
    std::memcpy(state.fStructureName, spec.name, size_t(spec.name[0]) + 1);
    const int16_t applicationResFile = CurResFile();

    // 3. The structure file, a file marked in use included.
    OSErr err = noErr;
    gPseudoLastError = noErr;
    const int16_t ref = PseudoOpenResFile(&spec, state.fReadOnly);
    err = ref > 0 ? OSErr(noErr) : (gPseudoLastError != noErr ? gPseudoLastError : OSErr(fnfErr));
    if (err != noErr)
        state.fFailure =
            MakeFileFailure(FileAction::kOpenStructure, spec, err, FilePart::kResourceMap);
    if (ref > 0) {
        state.fStructureResFile = ref;
        state.fHasStructure = true;
        CPseudoResFile* file = PseudoFindResFile(ref);
        PseudoSetStructureFile(file);
        if (file) file->GetCompanion(kStructureCreator);
    }

    // 4. The creator (a read-only open leaves the file's information as it is).
    if (err == noErr && !state.fReadOnly) {
        FInfo info;
        if (FSpGetFInfo(&spec, &info) == noErr && info.fdCreator != kStructureCreator) {
            info.fdCreator = kStructureCreator;
            FSpSetFInfo(&spec, &info);
        }
    }

    // 5, 7. The compiled flag; the companion resource file.
    state.fStructureCompanion = applicationResFile;
    state.fCompanionIsApplication = true;
    if (err == noErr) {
        PseudoUseResFile(ref);
        state.fCompiled = IsCompiledStructure();
        FInfo info;
        err = FSpGetFInfo(&spec, &info);
        if (err == noErr && info.fdType != kApplicationKind) {
            const SignedByte permission =
                state.fReadOnly || IsFileReadOnly(spec, true) ? fsRdPerm : fsRdWrPerm;
            const int16_t companion = OpenStructureResourceFile(spec, permission);
            if (companion == -1) {
                err = gLastError != noErr ? gLastError : OSErr(resFNotFound);
                FSSpec companionSpec;
                BuildCompanionFileSpec(spec, kStructureCompanionExtension, &companionSpec);
                state.fFailure = MakeFileFailure(FileAction::kOpenStructureCompanion, companionSpec,
                                                 err, FilePart::kResourceMap);
            } else {
                state.fStructureCompanion = companion;
                state.fCompanionIsApplication = false;
                gStructureResFile = companion;
            }
        }
    }

    // 8. The versions of the application that may open the structure.
    if (err == noErr) {
        const int16_t saved = CurResFile();
        UseResFile(state.fStructureCompanion);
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
    }

    // A structure that failed its checks.
    if (err != noErr) {
        if (err != kErrStructureRefused && err != kErrCancelled)
            dialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
        CloseStructureFiles(state);
        if (!shell.CacheProcessExists()) shell.CreateCacheProcess();
        SetEngineError(err);
        return;
    }

    // 10. The security provider.
    err = security.OpenSecurityProvider();
    if (err != noErr) {
        dialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
        security.CloseSecurity();
        CloseStructureFiles(state);
        if (!shell.CacheProcessExists()) shell.CreateCacheProcess();
        SetEngineError(err);
        return;
    }
    auto endEarly = [&](OSErr code) {
        // Before the data file: the structure files, and the provider opened at step 10.
        security.ReleaseProcessToken();
        security.CloseSecurity();
        CloseStructureFiles(state);
        shell.SetToolBarBusy(false);
        if (!shell.CacheProcessExists()) shell.CreateCacheProcess();
        SetEngineError(code);
    };

    // 11, 12.
    shell.SetToolBarBusy(true);
    shell.ReadLanguageStringCount();
    if (db.fTableList) DisposeHandle(db.fTableList);
    db.fTableList = nullptr;

    // 13. The structure check at open.
    IStructureOpenMaintenance& maintenance = StructureOpenMaintenance();
    if (maintenance.CheckAtOpenSetting() == 2 || IsCommandKeyDown()) {
        DbFilesLanguage().LoadModules();
        const int16_t result = maintenance.CheckStructureResources();
        DbFilesLanguage().DisposeModules();
        state.fUserLoggedIn = result != kCheckNoLogin && result != kCheckNoLoginOther;
        if (result != 0 && result != kErrCancelled) return endEarly(result);
    }

    // 14. The database cache.
    if (!shell.AllocateDatabaseCache()) {
        shell.FreeDatabaseCache();
        return endEarly(kErrAbandoned);
    }

    // 15 to 17. The password tables and the comparison settings.
    shell.LoadPluginFolderNames();
    state.fDefinitions.fAbort = false;
    security.LoadPasswordTables(state);
    DbFilesLanguage().RemoveVariableLookupHook();
    state.fComparisonInForce = uint8_t(GetPrefLong(kComparisonType, -1, 0) & 0xFF);
    state.fComparisonChosen = uint8_t(GetPrefLong(kComparisonType, -2, 0) & 0xFF);
    state.fComparisonDiffers = state.fComparisonInForce != state.fComparisonChosen;
    if (state.fDefinitions.fAbort) return endEarly(kErrAbandoned);

    // 18 to 24. The preferences record, its version, the login and the rights.
    PseudoUseResFile(ref);
    state.fTableNamesResource = PseudoGet1Resource(kTableNames, 0);
    // The engine titles its progress and alerts with these names; the structure owns them.
    state.fData.fTableNames = state.fTableNamesResource;
    Handle prefs = PseudoGet1Resource(kPrefsRecord, 0);
    int32_t tables = 0;
    const bool usable = RecordHolds(prefs, &tables);
    state.fStructurePrefs = usable ? prefs : nullptr;
    state.fTableCount = usable ? tables : 0;
    const uint8_t version = usable ? RecordByte(prefs, kPrefsVersionAt) : 0;
    err = noErr;
    if (usable && version == kOlderStructureVersion) {
        if (PseudoIsNativeResFile(ref)) {
            AlertItem(kOldStructureList, 1);
            err = kErrStructureRefused;
        } else {
            err = kErrOtherByteOrderVersion;
        }
    } else if (usable && version == kCurrentStructureVersion) {
        state.fFormRuntimeByte = RecordByte(prefs, kPrefsFormByteAt);
        if (!PseudoGet1Resource(kLook, kLookResourceId)) {
            Handle look = NewHandle(1);
            if (look) {
                **look = char(kNewLookByte);
                PseudoAddResource(look, kLook, kLookResourceId);
                if (gPseudoLastError == noErr)
                    // A failure stays in the engine error
                    (void)WriteStructureResource(look, false);
                else
                    DisposeHandle(look);
            }
        }
        if (!state.fUserLoggedIn) security.LogInStartupUser(state);
    } else if (!usable) {
        AlertItem(kOpenAlertsList, kPrefsMissingItem);
        err = kErrAbandoned;
        state.fFailure =
            MakeFileFailure(FileAction::kOpenStructure, spec, err, FilePart::kStructureSettings);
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
    if (err == noErr && RecordWord(prefs, kPrefsMagicAt) != kStructureMagic) err = kErrBadMagic;

    auto unwind = [&](OSErr code) {
        CloseStructure(state);
        // The open is over: the tool bar is free again and the watch cursor goes.
        shell.SetToolBarBusy(false);
        shell.SetCursorWatch(false);
        if (!shell.CacheProcessExists()) shell.CreateCacheProcess();
        SetEngineError(code);
    };
    // 25. Refusals 3 and 4 have shown their own alert.
    if (err != noErr) {
        if (err != kErrAbandoned && err != kErrStructureRefused)
            dialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
        return unwind(err);
    }

    // The structure's preference flags.
    const uint8_t flags = RecordByte(prefs, kPrefsFlagsAt);
    state.fLanguageOption = (flags & 0x01) == 0;
    DbFilesAccess().SetDeletionControlOption((flags & kDeletionControlFlag) != 0);
    shell.SetCursorWatch(true);
    DbFilesServices().LoadSortOrder();

    // 27 to 31. The data file.
    FSSpec defaultSpec;
    BuildCompanionFileSpec(spec, kDataFileExtension, &defaultSpec);
    Str255 defaultName;
    std::memcpy(defaultName, defaultSpec.name, size_t(defaultSpec.name[0]) + 1);
    VText storedText;
    const bool stored = ReadStoredDataPath(storedText) == noErr && storedText.GetLength() > 0;
    const bool option = IsOptionKeyDown();
    const bool commandLine = !state.fCommandLineDataPath.empty();
    SetEngineError(noErr);
    err = noErr;
    if (!option && !commandLine && !stored) {
        err = OpenDataFile(state, defaultSpec);
        if (err != noErr && err != fnfErr && err != kErrAbandoned && err != paramErr) {
            dialogs.ErrorAlertNamed(kErrorAlertOpenItem, err, defaultName);
            err = kErrAbandoned;
        }
    }
    if (err == fnfErr || err == paramErr || (option && err != kErrAbandoned) || commandLine ||
        stored) {
        SetEngineError(err == fnfErr || err == paramErr ? err : OSErr(noErr));
        err = LocateAndOpenDataFile(state, defaultName);
        state.fCommandLineDataPath.clear();
    }
    if (err != noErr) {
        if (err != kErrGaveUp && err != kErrAbandoned)
            dialogs.ErrorAlertNamed(kErrorAlertOpenItem, err, state.fDataSpec.name);
        return unwind(err);
    }

    // 32. The modules.
    {
        const int16_t saved = CurResFile();
        UseResFile(state.fStructureCompanion);
        PseudoUseResFile(ref);
        const int16_t answer = LoadStructureModules();
        UseResFile(saved);
        if (answer == kModulesTooOld || answer == kModulesTooNew || answer == kModulesDamaged)
            return unwind(kErrAbandoned);
    }

    // 33 to 35. The menus' one-time repairs, the tables' definitions, the relations.
    FixMenuItemFlags(ref);
    PseudoUseResFile(ref);
    if (!LoadTables(state)) return unwind(kErrAbandoned);
    MarkRelationTargets(db.fTableList);

    // 36, 37. The tables the data file lacks, and the indexes to rebuild.
    if (!state.fDataFileUnusable) {
        const uint8_t chosen = state.fComparisonChosen;
        const bool rebuild = state.fReindexAccepted;
        state.fComparisonInForce = chosen;
        err = AddMissingTables(state, state.fTableCount);
        if (err == noErr) {
            // The comparison is in force already; the preference only remembers it
            (void)SetPrefLong(kComparisonType, -1, chosen);
            // The sort order or the comparison changed and the user agreed: every index is
            // emptied and built again under the new order.
            if (rebuild) MarkAllIndexesForRebuild(db, state.fDefinitions);
        }
        if (err != noErr) {
            // Error 3 has shown its own alert.
            if (err != kErrAbandoned) dialogs.ErrorAlertMessage(kErrorAlertOpenItem, err);
            state.fDefinitions.fAbort = true;
            return unwind(err);
        }
    }

    // 38, 39. Project methods and menu bars.
    PseudoUseResFile(ref);
    LoadProjectMethods(state.fDefinitions);
    if (state.fDefinitions.fAbort) return unwind(kErrAbandoned);
    LoadMenuBars(state.fDefinitions);
    if (state.fDefinitions.fAbort) return unwind(kErrAbandoned);

    // 40, 41.
    PseudoUseResFile(ref);
    EnsureResourceBytes(kDatabasePrefs, 0, kDatabasePrefsBytes, 0xFF, 0, false);
    EnsureResourceBytes(kListEditor, 0, kListEditorBytes, 0, kListEditorShortest, true);

    // The processes' table states.
    shell.EnsureProcessTableStates();
    {
        const int16_t saved = CurResFile();
        UseResFile(state.fStructureCompanion);
        shell.FillStartupSettingsBlock();
        UseResFile(saved);
    }
    PseudoUseResFile(ref);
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
    state.fLook = look && *look && GetHandleSize(look) > 0 ? uint8_t(**look) : kMissingLookByte;
    shell.SetCurrentLook(state.fLook);
    shell.LoadSchedulerSettings();
    shell.LoadFontSettings();

    // The database is open.
    state.fDatabaseOpen = true;
    DbFilesLanguage().RemoveVariableLookupHook();
    shell.BuildCommandNameTables();
    IStructureOpenDisplay& display = StructureOpenDisplay();
    display.RefreshHostInfo();
    display.CreateDesignTipsManager();
    display.SetOffscreenBufferMode(kOffscreenBufferingOff);
    display.SetTextFontMapped(GetPrefLong(kTextRendering, -1, 0) == 0);

    // 46, 47.
    shell.SetCursorWatch(false);
    shell.SetToolBarBusy(false);
    if (Handle palette = PseudoGet1Resource(kPalette, kStructurePaletteId))
        shell.ReplacePalette(palette);
    ReadRuntimePreferences(state);

    // 48, 49.
    DbFilesServices().DropPrivilegesToConsoleUser();
    if (!shell.CacheProcessExists()) shell.CreateCacheProcess();
    SetEngineError(noErr);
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
    const int16_t ref = PseudoOpenResFile(&state.fStructureSpec, false);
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
    PseudoCloseResFile(ref, true);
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
