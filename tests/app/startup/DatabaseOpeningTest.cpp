// The wiring of the database open: once installed, the shell's structure open goes to the
// database layers, which refuse a structure that is not there and leave nothing open; removed,
// the shell's defaults are back. Through the whole run of the application (its first process
// and cache process), the sample structure and a data file made for it open with every layer's
// part in place: the login, the cache, the tables the data file lacks, the shell's marks; the
// run's quit flushes them, and the next run opens what the first one wrote.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../dbfiles/StructureVersionRange.h"
#include "../maintenance/PreferencesTestSupport.h"
#include "PrivateDomains.h"
#include "SampleDatabase.h"
#include "TempFolder.h"
#include "WholeRuns.h"
#include "access/AccessProcessState.h"
#include "access/PasswordTables.h"
#include "access/RecordDeletion.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/FormVariableNames.h"
#include "dbfiles/NewDataFile.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dbfiles/StructureOpen.h"
#include "language/VariableTables.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/HelpTips.h"
#include "shell/windows/ToolBarKz.h"
#include "startup/Application.h"
#include "startup/DatabaseOpening.h"
#include "startup/Toolbox.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

TEST(DatabaseOpening, TheShellsOpenGoesToTheDatabaseLayers) {
    FSSpec missing = {};
    missing.vRefNum = -1;
    missing.parID = 2;
    missing.name[0] = 12;
    std::memcpy(missing.name + 1, "NoSuch.KzB!!", 12);
    DatabaseRequest request;
    request.structure = missing;

    // Without the wiring: the shell's default answers that nothing opens.
    gLastError = noErr;
    ShellDatabase().OpenStructure(request);
    EXPECT_EQ(gLastError, fnfErr);

    InstallDatabaseOpening();
    gLastError = noErr;
    ShellDatabase().OpenStructure(request);
    EXPECT_FALSE(AppState().databaseOpen);
    EXPECT_NE(gLastError, noErr);
    EXPECT_EQ(GetOpenDataFile(), nullptr);
    EXPECT_EQ(OpenDatabase(), nullptr);
    EXPECT_EQ(ShellDatabase().CountQueuedIndexJobs(), 0);
    RemoveDatabaseOpening();

    gLastError = noErr;
    ShellDatabase().OpenStructure(request);
    EXPECT_EQ(gLastError, fnfErr);
}

// --- variable names of form objects, through the shell's records and the language's hook ---

int32_t gLookups = 0;
std::string gLookedUpName;
int16_t gLookedUpKind = 0;

// Knows "COUNT" (a variable, 0x01020304) and "NAMES" (an array, 0x0A0B0C0D).
int32_t TestLookup(ConstStr255Param name, int16_t kind) {
    ++gLookups;
    gLookedUpName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    gLookedUpKind = kind;
    if (gLookedUpName == "COUNT" && kind == kLookupVariableKind) return 0x01020304;
    if (gLookedUpName == "NAMES" && kind == kLookupArrayKind) return 0x0A0B0C0D;
    return 0;
}

// An active object showing the variable in the display kind (21, a drop-down list, shows an
// array).
FormRecordHandle ActiveObject(const char* name, uint8_t displayKind) {
    auto r = reinterpret_cast<FormRecordHandle>(NewHandleClear(kActiveObjectRecordFixedSize));
    (*r)->type = kActiveObjectRecordType;
    ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
    a->variableName[0] = uint8_t(std::strlen(name));
    std::memcpy(a->variableName + 1, name, std::strlen(name));
    a->displayKind = displayKind;
    return r;
}

std::vector<uint8_t> Field(FormRecordHandle r, size_t n = 7) {
    const uint8_t* field = RecordAs<ActiveObjectRecord>(r)->variableName;
    return std::vector<uint8_t>(field, field + n);
}

TEST(DatabaseOpening, FormObjectsVariableNamesResolveThroughTheHook) {
    InitToolbox(nullptr, 0);
    InstallDatabaseOpening();
    struct Case {
        const char* name;
        bool array;
        bool resolves;
        int16_t kind;
        std::vector<uint8_t> field; // the first 7 bytes afterwards
    } cases[] = {
        {"count", false, true, 4, {5, 3, 0x01, 0x02, 0x03, 0x04, 'C'}},
        {"Names", true, true, 13, {5, 3, 0x0A, 0x0B, 0x0C, 0x0D, 'N'}},
        {"names", false, false, 4, {5, 'n', 'a', 'm', 'e', 's', 0}},
        {"other", false, false, 4, {5, 'o', 't', 'h', 'e', 'r', 0}},
    };
    SetVariableLookupHook(TestLookup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRecordHandle r = ActiveObject(c.name, c.array ? 21 : 0);
        gLookups = 0;
        EXPECT_EQ(ResolveObjectVariableName(r), c.resolves);
        EXPECT_EQ(gLookups, 1);
        EXPECT_EQ(gLookedUpKind, c.kind);
        EXPECT_EQ(Field(r), c.field);
        DisposeFormRecordList(&r);
    }

    // A form of two pages: the active objects are resolved, a plug-in area and a field are not.
    auto form = reinterpret_cast<FormRecordHandle>(NewHandleClear(FormHeaderSize(1)));
    (*form)->type = kFormHeaderRecordType;
    RecordAs<FormHeaderRecord>(form)->pageCount = 1;
    FormRecordHandle plugin = ActiveObject("count", kPluginAreaDisplayKind);
    FormRecordHandle first = ActiveObject("count", 0);
    (*plugin)->next = FormRecordRef(first);
    RecordAs<FormHeaderRecord>(form)->pages[0] = {FormRecordRef(plugin), FormRecordRef(first)};
    auto field = reinterpret_cast<FormRecordHandle>(NewHandleClear(kFieldRecordFixedSize));
    (*field)->type = kFieldRecordType;
    FormRecordHandle list = ActiveObject("names", 21);
    (*field)->next = FormRecordRef(list);
    RecordAs<FormHeaderRecord>(form)->pages[1] = {FormRecordRef(field), FormRecordRef(list)};
    gLookups = 0;
    CompileFormVariableNames(form);
    EXPECT_EQ(gLookups, 2);
    EXPECT_EQ(Field(first), (std::vector<uint8_t>{5, 3, 1, 2, 3, 4, 'C'}));
    EXPECT_EQ(Field(list), (std::vector<uint8_t>{5, 3, 10, 11, 12, 13, 'N'}));
    EXPECT_EQ(Field(plugin), (std::vector<uint8_t>{5, 'c', 'o', 'u', 'n', 't', 0}));

    // Without the hook nothing is asked or changed.
    SetVariableLookupHook(nullptr);
    FormRecordHandle again = ActiveObject("count", 0);
    gLookups = 0;
    EXPECT_FALSE(ResolveObjectVariableName(again));
    CompileFormVariableNames(again);
    EXPECT_EQ(gLookups, 0);
    EXPECT_EQ(Field(again), (std::vector<uint8_t>{5, 'c', 'o', 'u', 'n', 't', 0}));
    DisposeFormRecordList(&again);
    DisposeFormRecordList(&form);
    RemoveDatabaseOpening();
    ExitToolbox();
}

// --- the whole run over a real database ---

// What the first process saw of the open database.
struct Seen {
    bool open = false;
    int32_t tables = 0;
    std::vector<std::string> firstFields;
    // The table names the engine titles its progress and alerts with.
    std::vector<std::string> tableNames;
    std::vector<int32_t> fieldCounts;
    // Orders' Customer and Lines' Order: the related table and field.
    std::vector<int16_t> relations;
    // The index numbers of the tables' own fields, in table and field order.
    std::vector<int16_t> indexes;
    int32_t directoryTables = 0;
    // The tables for which the first process has its table state.
    int32_t tableStates = 0;
    bool toolBarBusy = true;
    bool tipsManager = false;
    bool commandNames = false;
    // The access layer's deletion-control option, and the structure's flag for it.
    bool deletionControl = true;
    bool deletionControlFlag = false;
    // The maintenance settings' check-at-open word the open read.
    int32_t checkAtOpen = 0;
};

class Checking final : public IShellMaintenance {
public:
    void MaintenanceEventLoop(const DatabaseRequest&) override {
        Seen s;
        DatabaseOpenState* state = OpenDatabase();
        s.open = AppState().databaseOpen && state && state->fDatabaseOpen;
        if (state) {
            s.tables = state->fTableCount;
            if (state->fData.fDirectory && *state->fData.fDirectory) {
                TableDirectoryHeader h;
                LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*state->fData.fDirectory), &h);
                s.directoryTables = h.fTableCount;
            }
            for (int16_t t = 1; t <= state->fTableCount; ++t)
                if (GetCurrentTableState(t)) ++s.tableStates;
            for (int32_t t = 1; t <= s.tables; ++t) {
                Handle d = static_cast<Handle>(
                    FromRef32(GetTableEntry(state->fData.fTableList, t)->fDescriptor));
                uint8_t name[32] = {0};
                if (d) GetFieldName(d, 1, name);
                s.firstFields.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
                Handle names = state->fData.fTableNames;
                if (names && GetHandleSize(names) >= Size(32) * t) {
                    const uint8_t* entry = reinterpret_cast<const uint8_t*>(*names) + 32 * (t - 1);
                    s.tableNames.emplace_back(reinterpret_cast<const char*>(entry + 1),
                                              std::min<uint8_t>(entry[0], 31));
                }
                s.fieldCounts.push_back(d ? DescriptorFieldCount(d) : -1);
                for (int32_t f = 1; d && f <= DescriptorFieldCount(d); ++f)
                    if ((FieldAttributes(d, f) & 0x80) != 0)
                        s.indexes.push_back(FieldIndexNumber(d, f));
                if (d && (t == 2 || t == 4)) {
                    s.relations.push_back(FieldRelatedTable(d, t == 2 ? 2 : 1));
                    s.relations.push_back(FieldRelatedField(d, t == 2 ? 2 : 1));
                }
            }
        }
        s.toolBarBusy = gToolBar && gToolBar->IsBusy();
        s.tipsManager = gDesignTipsManager != nullptr;
        s.commandNames = !gCommandList.empty();
        s.deletionControl = DeletionControlOption();
        s.deletionControlFlag = state && state->fStructurePrefs && *state->fStructurePrefs &&
                                ((*state->fStructurePrefs)[kPrefsFlagsAt] & kDeletionControlFlag);
        s.checkAtOpen = gToolsSettings.checkStructureAtOpen;
        seen.push_back(s);
    }
    void LoadToolsSettings() override {}
    std::vector<Seen> seen;
};

class SampleRun : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(kzstartuptest::EnterWholeRun(fFolder.Path("domains")));
        MakeFiles();
        ASSERT_FALSE(HasFailure());
        kzstartuptest::WireDatabase(fWired, &fChecking);
    }
    void TearDown() override {
        kzstartuptest::UnwireDatabase();
        kzstartuptest::LeaveWholeRun();
    }

    // The sample structure and its data file, made anew; then the edit, with the structure the
    // current pseudo resource file. The files are made by a toolbox of their own; the run
    // starts its own.
    void MakeFiles(const std::function<void()>& edit = nullptr) {
        InitToolbox(nullptr, 0);
        SampleOptions options;
        options.folder = fFolder.Path();
        std::error_code ignored;
        std::filesystem::remove(fFolder.Path("Sample.RSR"), ignored);
        EXPECT_EQ(MakeSampleStructure(options), noErr);
        EXPECT_EQ(SampleFileSpec(fFolder.Path(), kSampleStructureName, &fStructure), noErr);
        if (!HasFailure()) MakeEmptyDataFile();
        if (!HasFailure() && edit) {
            const int16_t ref = PseudoOpenResFile(&fStructure, false);
            EXPECT_GT(ref, 0);
            if (ref > 0) {
                PseudoUseResFile(ref);
                PseudoSetStructureFile(PseudoFindResFile(ref));
                edit();
                PseudoSetStructureFile(nullptr);
                PseudoCloseResFile(ref, true);
            }
        }
        ExitToolbox();
    }
    void SetVersionRange(uint16_t first, uint16_t last) {
        kzdbtest::SetStructureVersionRange(fStructure, first, last);
    }
    // A byte or a word of the structure's preferences record.
    static void SetPrefs(int32_t at, int32_t value, bool word) {
        Handle h = PseudoGet1Resource(0x50524B7A, 0);
        ASSERT_NE(h, nullptr);
        if (word)
            Store16BE(reinterpret_cast<uint8_t*>(*h) + at, uint16_t(value));
        else
            (*h)[at] = char(value);
        PseudoChangedResource(h);
    }

    // An empty data file beside the structure, made as a compaction from the command line
    // makes its new file: no dialog, the structure's files protected.
    void MakeEmptyDataFile() {
        ASSERT_EQ(LoadSwapTemplates(), noErr);
        DatabaseOpenState state;
        InitDatabaseOpenState(state);
        const int16_t ref = PseudoOpenResFile(&fStructure, false);
        ASSERT_GT(ref, 0);
        PseudoSetStructureFile(PseudoFindResFile(ref));
        PseudoUseResFile(ref);
        state.fHasStructure = true;
        state.fStructureSpec = fStructure;
        std::memcpy(state.fStructureName, fStructure.name, fStructure.name[0] + 1u);
        state.fStructureResFile = ref;
        state.fCompacting = true;
        state.fCommandLine = true;
        state.fNewDataPath = fFolder.Colon(kSampleDataName);
        SetOpenDatabase(&state);
        CreateDataFile(state);
        EXPECT_EQ(gLastError, noErr);
        // What a structure needs to open, when the sample maker has not written it: the
        // structure's companion resource file, its users (the designer and the administrator,
        // without passwords) and its project method list (empty).
        FSSpec companion;
        BuildCompanionFileSpec(fStructure, "RSR", &companion);
        FInfo info;
        if (FSpGetFInfo(&companion, &info) != noErr) {
            EXPECT_EQ(CreateStructureResourceFile(fStructure, kPseudoKindStructure), noErr);
        }
        {
            // New structure defaults hold empty tables: they are replaced.
            PasswordTables tables;
            for (int list = 0; list < 2; ++list) {
                tables.users[list] = NewHandle(0);
                tables.groups[list] = NewHandle(0);
            }
            SetHandleSize(tables.users[0], 2 * 4);
            const char* names[] = {"Designer", "Administrator"};
            for (int u = 0; u < 2; ++u) {
                Handle record = NewHandleClear(kUserRecordSize);
                auto* bytes = reinterpret_cast<uint8_t*>(*record);
                bytes[kUserNameOffset] = uint8_t(std::strlen(names[u]));
                std::memcpy(bytes + kUserNameOffset + 1, names[u], std::strlen(names[u]));
                const uint32_t ref = ToRef32(record);
                std::memcpy(*tables.users[0] + 4 * u, &ref, 4); // native references
            }
            tables.userCounts[0] = 2;
            tables.legacy = 0;
            EXPECT_EQ(SavePasswordTables(tables, true), noErr);
            DisposePasswordTables(tables);
        }
        if (!PseudoGet1Resource(0x54504B7A /* 'TPKz' */, 0)) {
            PseudoAddResource(NewHandle(0), 0x54504B7A, 0);
            EXPECT_EQ(gPseudoLastError, noErr);
        }
        SetOpenDatabase(nullptr);
        DisposeDatabaseOpenState(state);
        PseudoSetStructureFile(nullptr);
        PseudoCloseResFile(ref, true);
        DisposeSwapTemplates();
    }

    int Run() { return kzstartuptest::RunApplicationOn(fFolder.Path(kSampleStructureName)); }

    kztest::TempFolder fFolder{"kzsampleopen"};
    FSSpec fStructure = {};
    kzstartuptest::WiredDatabase fWired;
    Checking fChecking;
};

TEST_F(SampleRun, TheSampleOpensThroughTheWiringAndAgainAfterTheQuit) {
    const std::vector<std::string> names = {"ID", "Number", "Code", "Order"};
    const std::vector<int32_t> fields = {14, 4, 3, 3};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run(), 0);
        ASSERT_EQ(fChecking.seen.size(), size_t(run));
        const Seen& s = fChecking.seen.back();
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.tables, 4);
        EXPECT_EQ(s.firstFields, names);
        EXPECT_EQ(s.tableNames,
                  (std::vector<std::string>{"Customers", "Orders", "Products", "Lines"}));
        EXPECT_EQ(s.fieldCounts, fields);
        EXPECT_EQ(s.relations, (std::vector<int16_t>{1, 1, 2, 1}));
        EXPECT_EQ(s.indexes, (std::vector<int16_t>{1, 2, 4, 5, 6, 7}));
        // The open added the four tables to the empty data file; the quit wrote them.
        EXPECT_EQ(s.directoryTables, 4);
        // The first process has a table state for every table (a record load needs it).
        EXPECT_EQ(s.tableStates, 4);
        EXPECT_FALSE(s.toolBarBusy);
        EXPECT_TRUE(s.tipsManager);
        EXPECT_TRUE(s.commandNames);
        EXPECT_EQ(s.deletionControl, s.deletionControlFlag);
        EXPECT_FALSE(AppState().databaseOpen);
        EXPECT_EQ(OpenDatabase(), nullptr);
        EXPECT_FALSE(DeletionControlOption());
    }
}

std::string ListText(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndString(text, list, item);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The refusals of the open through the whole wiring: each shows its alert (its text on standard
// error, headless), ends the run with the structure not opened, and leaves nothing open; a
// version range that holds the application opens.
TEST_F(SampleRun, RefusalsShowTheirAlertAndEndTheRun) {
    struct Case {
        const char* what;
        std::function<void(SampleRun&)> edit;
        std::string message; // on standard error
        bool opens;
    } cases[] = {
        {"a version range that holds the application",
         [](SampleRun& t) { t.SetVersionRange(0x0800, 0x0807); }, "", true},
        {"a version range above the application",
         [](SampleRun& t) { t.SetVersionRange(0x0808, 0x0900); },
         ListText(kOpenAlertsList, kVersionRefusedItem), false},
        {"version byte 12", [](SampleRun&) { SetPrefs(kPrefsVersionAt, 12, false); },
         ListText(kOpenAlertsList, kOtherVersionItem), false},
        {"the magic word 4443", [](SampleRun&) { SetPrefs(kPrefsMagicAt, 4443, true); },
         ListText(91, 1), false},
    };
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFiles([&] { c.edit(*this); });
        ASSERT_FALSE(HasFatalFailure());
        testing::internal::CaptureStderr();
        const int status = Run();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.opens) ++opened;
        EXPECT_EQ(fChecking.seen.size(), opened);
        if (c.opens) {
            EXPECT_EQ(status, 0) << err;
            ASSERT_FALSE(fChecking.seen.empty()) << err;
            EXPECT_TRUE(fChecking.seen.back().open);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_FALSE(c.message.empty());
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_NE(err.find("Cannot open the structure file"), std::string::npos) << err;
        }
        EXPECT_FALSE(AppState().databaseOpen);
        EXPECT_EQ(OpenDatabase(), nullptr);
    }
}

// The structure check at open (check-at-open 2, set in the preferences): a sound sample is
// checked and opens; a structure the check does not take (format byte 14) goes on to the open's
// own verdict; damage with an error limit ends the open with nothing left open.
TEST_F(SampleRun, TheCheckAtOpenRunsAndOnlyItsFailuresEndTheOpen) {
    auto settings = [](int32_t errorLimit) {
        ToolsSettings tools;
        tools.checkStructureAtOpen = 2;
        tools.errorLimit = errorLimit;
        uint8_t bytes[kToolsSettingsSize] = {0};
        StoreToolsSettingsRecord(tools, bytes);
        EXPECT_EQ(
            WritePrefValue(kToolsSettingsType, kToolsSettingsId, bytes, kToolsSettingsSize, false),
            noErr);
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string message;
        bool opens;
    } cases[] = {
        {"the sample", [&] { settings(0); }, ListText(8021, 12), true},
        {"format byte 14",
         [&] {
             settings(0);
             SetPrefs(kPrefsVersionAt, 14, false);
         },
         ListText(kOpenAlertsList, kOtherVersionItem), false},
        {"a designer password and a login dialog that cannot open (cancelled)",
         [&] {
             settings(0);
             PasswordTables tables;
             for (int list = 0; list < 2; ++list) {
                 tables.users[list] = NewHandle(0);
                 tables.groups[list] = NewHandle(0);
             }
             SetHandleSize(tables.users[0], 4);
             Handle record = NewHandleClear(kUserRecordSize);
             auto* bytes = reinterpret_cast<uint8_t*>(*record);
             bytes[kUserNameOffset] = 8;
             std::memcpy(bytes + kUserNameOffset + 1, "Designer", 8);
             static const unsigned char kSecret[] = "\006secret";
             ScramblePassword(bytes + kUserPasswordOffset, kSecret);
             const uint32_t ref = ToRef32(record);
             std::memcpy(*tables.users[0], &ref, 4);
             tables.userCounts[0] = 1;
             tables.legacy = 0;
             EXPECT_EQ(SavePasswordTables(tables, true), noErr);
             DisposePasswordTables(tables);
         },
         "(error 128)", false},
        {"a damaged list directory and an error limit of 1",
         [&] {
             settings(1);
             Handle h = NewHandleClear(6);
             Store16BE(reinterpret_cast<uint8_t*>(*h), 500);
             PseudoRemoveResourceByID(0x4C454B7A, 0, true);
             PseudoAddResource(h, 0x4C454B7A /* 'LEKz' */, 0);
         },
         // The limit stops the check; the damage it found before is its answer.
         "(error -1)", false},
    };
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFiles(c.edit);
        ASSERT_FALSE(HasFatalFailure());
        testing::internal::CaptureStderr();
        const int status = Run();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.opens) ++opened;
        EXPECT_EQ(fChecking.seen.size(), opened) << err;
        EXPECT_EQ(status, c.opens ? 0 : 1) << err;
        std::ifstream in(fFolder.Path(ListText(8006, 1)));
        std::string log(std::istreambuf_iterator<char>(in), {});
        std::replace(log.begin(), log.end(), '\r', '\n');
        // The sound sample's check ends with its closing line in the log; the others show why
        // the open ended.
        if (c.opens) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        } else if (!c.message.empty()) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
        EXPECT_FALSE(AppState().databaseOpen);
        EXPECT_EQ(OpenDatabase(), nullptr);
    }
}

// Maintenance settings that ask for the structure check at every open and a stop at the first
// error, as a preferences file holds them: the check finds the sample sound without logging
// anyone in, so the open's own login runs and the sample opens.
TEST_F(SampleRun, TheCheckAtOpenSettingLeavesTheSampleOpenable) {
    InitToolbox(nullptr, 0);
    const std::string appData = kzmaintenancetest::MakeAppDataFolder(fFolder.Path("domains"));
    // stamp 0x0652, checkStructureAtOpen 2, errorLimit 1, four reserved words
    const kztest::Bytes record = kztest::Hex(
        "06 52  00 00 00 02  00 00 00 01  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_TRUE(kzmaintenancetest::WritePrefsFile(appData, {{kToolsSettingsType, 128, record}}));
    ExitToolbox();
    ASSERT_FALSE(HasFailure());
    ResetSpecialFolders();

    testing::internal::CaptureStderr();
    const int status = Run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    ASSERT_EQ(fChecking.seen.size(), size_t(1)) << err;
    EXPECT_TRUE(fChecking.seen.back().open);
    EXPECT_EQ(fChecking.seen.back().checkAtOpen, kCheckStructureAlways) << "the setting was read";
    EXPECT_EQ(err.find("Cannot open"), std::string::npos) << err;
    EXPECT_FALSE(AppState().databaseOpen);
}

} // namespace
