// The link between the structure and its data file: the decision table, the confirmation by
// the designer with its exact comparison, the old link in the data companion and its move,
// the stored data path, the path preferences and a new structure's default resources.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DatabaseTestSupport.h"
#include "FailEachStep.h"
#include "FailEachSync.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

namespace fs = std::filesystem;
using kztest::Bytes;
using kztest::Hex;
using kztest::PStr;

std::string Item(int16_t list, int16_t item) {
    Str255 text;
    GetDbFilesText(list, item, text);
    return kztest::PascalText(text);
}

class DataLinkTest : public kzdbtest::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MakeDataFile(1);
    }
    std::string DataStamp() {
        Str255 stamp;
        return state.fPreferences->GetLinkStamp(stamp) == 0 ? kztest::PascalText(stamp) : "";
    }
};

// A row of the decision: the two stamps ("" for none), the user's rights and answers, and the
// outcome.
struct LinkRow {
    const char* name;
    const char* structureStamp;
    const char* dataStamp;
    bool token; // after the login
    bool designer;
    int answers; // 0: no question expected; 1 yes; 2 no
    int dialog;  // 0: no dialog expected; 1 validated; 2 cancelled
    const char* typed;
    bool accepted;
    OSErr error;
    int16_t alertList; // 0: no alert
    int16_t alertItem;
};

constexpr LinkRow kLinkRows[] = {
    {"both empty", "", "", false, false, 0, 0, "", true, 0, 0, 0},
    {"data stamp only", "", "A1", false, false, 0, 0, "", false, 125, 169, 1},
    {"equal", "A1", "A1", false, false, 0, 0, "", true, 0, 0, 0},
    {"different", "A1", "B2", false, false, 0, 0, "", false, 125, 169, 1},
    {"different case", "Abc", "abc", false, false, 0, 0, "", false, 125, 169, 1},
    {"a wildcard data stamp", "Abc", "@", false, false, 0, 0, "", false, 125, 169, 1},
    {"no token", "A1", "", false, false, 0, 0, "", false, 3, 1012, 22},
    {"no rights", "A1", "", true, false, 0, 0, "", false, 3, 1012, 23},
    {"answered no", "A1", "", true, true, 2, 0, "", false, 125, 169, 1},
    {"dialog cancelled", "A1", "", true, true, 1, 2, "A1", false, 125, 169, 1},
    {"another stamp typed", "A1", "", true, true, 1, 1, "B2", false, 125, 169, 1},
    {"the wildcard typed", "A1", "", true, true, 1, 1, "@", false, 125, 169, 1},
    {"a prefix and the wildcard", "Abc", "", true, true, 1, 1, "A@", false, 125, 169, 1},
    {"another case typed", "Abc", "", true, true, 1, 1, "abc", false, 125, 169, 1},
    {"the stamp typed", "A1", "", true, true, 1, 1, "A1", true, 0, 0, 0},
};

TEST_F(DataLinkTest, TheDecisionTable) {
    for (const LinkRow& row : kLinkRows) {
        SCOPED_TRACE(row.name);
        dialogs = kzdbtest::ScriptedDialogs();
        security = kzdbtest::ScriptedSecurity();
        state.fUserLoggedIn = false;
        SetStructureStamp(row.structureStamp);
        ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
        ASSERT_EQ(state.fPreferences->SetLinkStamp(PStr(row.dataStamp)), 0);
        security.loginGivesToken = row.token;
        security.designer = row.designer;
        if (row.answers) dialogs.yesNo.push_back(row.answers == 1);
        if (row.dialog) dialogs.links.push_back({row.dialog == 1, row.typed});

        const bool accepted = CheckDataStructureLink(state, false);
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(gLastError, row.error);
        if (row.alertList) {
            EXPECT_EQ(dialogs.alerts, std::vector<std::string>{Item(row.alertList, row.alertItem)});
        } else {
            EXPECT_TRUE(dialogs.alerts.empty());
        }
        EXPECT_EQ(dialogs.questions.size(), row.answers ? 1u : 0u);
        EXPECT_EQ(dialogs.linkRequests.size(), row.dialog ? 1u : 0u);
        if (row.dialog) {
            EXPECT_EQ(dialogs.linkRequests[0], std::string(row.structureStamp) + "|");
        }
        // Only a missing data stamp with a structure stamp asks for the login.
        const bool confirms = row.structureStamp[0] && !row.dataStamp[0];
        EXPECT_EQ(security.logins, confirms ? 1 : 0);
        // A confirmed link gives the data file the structure's stamp; nothing else writes it.
        EXPECT_EQ(DataStamp(), row.accepted && confirms ? row.structureStamp : row.dataStamp);
    }
}

TEST_F(DataLinkTest, AConfirmedLinkPassesWithoutAQuestionNextTime) {
    SetStructureStamp("Link-7");
    security.designer = true;
    dialogs.yesNo.push_back(true);
    dialogs.links.push_back({true, "Link-7"});
    ASSERT_TRUE(CheckDataStructureLink(state, false));
    // Read from the file again.
    ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
    EXPECT_EQ(DataStamp(), "Link-7");
    ASSERT_TRUE(CheckDataStructureLink(state, false));
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.linkRequests.size(), 1u);
    // A user already logged in is not logged in again.
    ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
    ASSERT_EQ(state.fPreferences->FreeDocumentSpace(), true);
    ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
    dialogs.yesNo.push_back(true);
    dialogs.links.push_back({true, "Link-7"});
    ASSERT_TRUE(CheckDataStructureLink(state, false));
    EXPECT_EQ(security.logins, 1);
}

TEST_F(DataLinkTest, TheOldLinkInTheDataCompanion) {
    SetStructureStamp("Old-1");
    // No companion: the data stamp counts as missing, and a confirmed link finds no file.
    security.designer = true;
    security.token = true;
    dialogs.yesNo.push_back(false);
    EXPECT_FALSE(CheckDataStructureLink(state, true));
    EXPECT_EQ(gLastError, kErrLinkRefused);

    // A companion holding the stamp: the link passes.
    ASSERT_EQ(CreateDataResourceFile(state.fDataSpec), noErr);
    const int16_t saved = CurResFile();
    {
        FSSpec companion;
        BuildCompanionFileSpec(state.fDataSpec, kDataCompanionExtension, &companion);
        const int16_t ref = OpenResourceFileOfSpec(&companion, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        UseResFile(ref);
        Handle h = kztest::NewHandleWith(Bytes{5, 'O', 'l', 'd', '-', '1'});
        AddResource(h, kLinkStampType, kOldDataLinkStampId, PStr(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        UseResFile(saved);
    }
    EXPECT_TRUE(CheckDataStructureLink(state, true));
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(CurResFile(), saved);
    // Moved into the preference document, the resource is gone.
    EXPECT_EQ(MoveOldDataStructureLink(state), 0);
    EXPECT_EQ(DataStamp(), "Old-1");
    EXPECT_EQ(MoveOldDataStructureLink(state), -1);
    EXPECT_EQ(CurResFile(), saved);
    // Without a stamp in the companion, a confirmed link writes one there.
    dialogs.yesNo.push_back(true);
    dialogs.links.push_back({true, "Old-1"});
    EXPECT_TRUE(CheckDataStructureLink(state, true));
    EXPECT_EQ(MoveOldDataStructureLink(state), 0);
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

// Each sync of the move failing in turn: the move answers the failure, never a stamp moved
// that the disk may hold in neither place.
TEST_F(DataLinkTest, AMoveOfTheOldStampTheDiskRefusesIsAFailure) {
    ASSERT_EQ(CreateDataResourceFile(state.fDataSpec), noErr);
    FSSpec companion;
    BuildCompanionFileSpec(state.fDataSpec, kDataCompanionExtension, &companion);
    kztest::FailEachSyncSpec spec;
    spec.prepare = [&] {
        ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
        ASSERT_EQ(state.fPreferences->SetLinkStamp(PStr("")), 0);
        const int16_t saved = CurResFile();
        const int16_t ref = OpenResourceFileOfSpec(&companion, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        UseResFile(ref);
        if (Handle old = Get1Resource(kLinkStampType, kOldDataLinkStampId)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = kztest::NewHandleWith(Bytes{5, 'O', 'l', 'd', '-', '2'});
        AddResource(h, kLinkStampType, kOldDataLinkStampId, PStr(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        UseResFile(saved);
    };
    spec.operation = [&] { return MoveOldDataStructureLink(state) == 0; };
    EXPECT_GT(kztest::FailEachSync(spec), 0);
    EXPECT_EQ(DataStamp(), "Old-2");
}

TEST_F(DataLinkTest, AStampLongerThanItsResourceIsCut) {
    SetStructureStamp("Abc");
    ASSERT_EQ(CreateDataResourceFile(state.fDataSpec), noErr);
    FSSpec companion;
    BuildCompanionFileSpec(state.fDataSpec, kDataCompanionExtension, &companion);
    const int16_t saved = CurResFile();
    const int16_t ref = OpenResourceFileOfSpec(&companion, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    // The length byte claims 200 characters; the resource holds 3.
    AddResource(kztest::NewHandleWith(Bytes{200, 'A', 'b', 'c'}), kLinkStampType, 0, PStr(""));
    CloseResFile(ref);
    UseResFile(saved);
    EXPECT_TRUE(CheckDataStructureLink(state, true));
}

TEST_F(DataLinkTest, TheStoredDataPath) {
    VText path;
    EXPECT_NE(ReadStoredDataPath(path), noErr);
    ASSERT_TRUE(path.FromMacCString(":Sub:D\x8Ata.KzD")); // a Mac Roman a-umlaut
    ASSERT_EQ(WriteStoredDataPath(path), noErr);
    // UTF-16 code units, big-endian.
    Handle h = nullptr;
    ASSERT_EQ(ReadPrefHandle(kDataPathPrefType, kDataPathPrefId, &h, true), kPrefRead);
    EXPECT_EQ(
        kztest::ToHex(kztest::HandleBytes(h)),
        kztest::ToHex(Hex("003A 0053 0075 0062 003A 0044 00E4 0074 0061 002E 004B 007A 0044")));
    DisposeHandle(h);
    VText back;
    ASSERT_EQ(ReadStoredDataPath(back), noErr);
    EXPECT_EQ(back.GetLength(), path.GetLength());
    EXPECT_EQ(back.GetUniChar(7), 0x00E4);
    // An empty path reads as -1.
    VText empty;
    ASSERT_EQ(WriteStoredDataPath(empty), noErr);
    EXPECT_EQ(ReadStoredDataPath(back), -1);
}

// --- the path preferences ---

class PathPreferencesTest : public kzdbtest::DatabaseTest {
protected:
    // A data file at the relative POSIX path, opened in the state.
    void DataAt(const std::string& relative) {
        fs::create_directories(fs::path(folder.Path(relative)).parent_path());
        ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(state.fData, {folder.Path(relative)}, true));
        state.fDataSpec = state.fData.fSegments[0].fSpec;
        state.fHasDataFile = true;
        ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
    }
    std::string StoredDataPath() {
        VText path;
        if (ReadStoredDataPath(path) != noErr) return "-";
        char text[512];
        path.ToCString(text, sizeof text, kCharSetMac, nullptr);
        return text;
    }
};

TEST_F(PathPreferencesTest, TheDataPathIsRelativeInsideTheStructuresFolder) {
    struct Case {
        const char* data;
        std::string stored;
    } cases[] = {
        {"Base.KzD", ":Base.KzD"},
        {"Sub/Deeper/Base.KzD", ":Sub:Deeper:Base.KzD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        DataAt(c.data);
        EXPECT_EQ(noErr, SaveDataPathPreference(state));
        EXPECT_EQ(gLastError, noErr);
        EXPECT_EQ(StoredDataPath(), c.stored);
        CloseDataSegments(state);
        DisposeDataFileContext(state.fData);
    }
    // Outside the structure's folder: the full path.
    kztest::TempFolder other("elsewhere");
    ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(state.fData, {other.Path("Far.KzD")}, true));
    state.fDataSpec = state.fData.fSegments[0].fSpec;
    EXPECT_EQ(noErr, SaveDataPathPreference(state));
    EXPECT_EQ(StoredDataPath(), other.Colon("Far.KzD"));
}

// A write-out the disk refuses after the data path was written is the answer (the engine error
// stays 0, as always); with nothing to write, the flush's result is not.
TEST_F(PathPreferencesTest, AFailedSyncAfterWritingTheDataPathIsTheAnswer) {
    DataAt("Base.KzD");
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(ioErr, SaveDataPathPreference(state));
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(noErr, SaveDataPathPreference(state)) << "the path is stored: nothing to write";
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(StoredDataPath(), ":Base.KzD");
}

TEST_F(PathPreferencesTest, OpeningTwiceInTheSamePlaceWritesNeitherPreference) {
    DataAt("Base.KzD");
    EXPECT_EQ(noErr, SaveDataPathPreference(state));
    SaveStructurePathPreference(state);
    VText path;
    ASSERT_EQ(state.fPreferences->GetStructurePath(path), 0);
    char text[512];
    path.ToCString(text, sizeof text, kCharSetMac, nullptr);
    EXPECT_EQ(std::string(text), Colon("Base.KzB"));
    const DataAddress document = state.fData.fHeader.fPreferences;
    ASSERT_TRUE(PseudoUpdateResFile(structureRef));
    const Bytes structureBefore = kztest::ReadFileBytes(Path("Base.KzB"));
    const Bytes dataBefore = kztest::ReadFileBytes(Path("Base.KzD"));
    const uint32_t date = PseudoGetResDateByID(kDataPathPrefType, kDataPathPrefId, true);
    kzplat::AdvanceTicks(3600);
    // The second open.
    ASSERT_TRUE(ReplacePreferences(state, kPrefsReadByAddress));
    EXPECT_EQ(noErr, SaveDataPathPreference(state));
    SaveStructurePathPreference(state);
    EXPECT_EQ(gLastError, noErr);
    ASSERT_TRUE(PseudoUpdateResFile(structureRef));
    EXPECT_EQ(PseudoGetResDateByID(kDataPathPrefType, kDataPathPrefId, true), date);
    EXPECT_EQ(kztest::ReadFileBytes(Path("Base.KzB")), structureBefore);
    EXPECT_EQ(kztest::ReadFileBytes(Path("Base.KzD")), dataBefore);
    EXPECT_EQ(state.fData.fHeader.fPreferences, document);
    // A moved structure path is written again.
    VText moved;
    ASSERT_TRUE(moved.FromMacCString("Disk:Somewhere:Base.KzB"));
    ASSERT_EQ(state.fPreferences->SetStructurePath(moved), 0);
    SaveStructurePathPreference(state);
    ASSERT_EQ(state.fPreferences->GetStructurePath(path), 0);
    path.ToCString(text, sizeof text, kCharSetMac, nullptr);
    EXPECT_EQ(std::string(text), Colon("Base.KzB"));
}

// --- a new structure's defaults ---

class NewStructureTest : public kzdbtest::DatabaseTest {};

TEST_F(NewStructureTest, TheDefaultResources) {
    const unsigned char key[] = {4, 'W', 'X', 'Y', 'Z'};
    SetPasswordTableKey(key);
    const FSSpec spec = Spec("New.KzB");
    const int16_t file =
        PseudoCreateResFile(&spec, kzpseudotest::kCreator, kzpseudotest::kStructureKind);
    ASSERT_GT(file, 0);
    PseudoUseResFile(structureRef);
    state.fStructureLists.fValues[0] = 99;
    ASSERT_TRUE(WriteNewStructureDefaults(state, file));
    EXPECT_EQ(PseudoCurResFile(), structureRef);
    const std::vector<int16_t> lists(state.fStructureLists.fValues,
                                     state.fStructureLists.fValues + 6);
    EXPECT_EQ(lists, (std::vector<int16_t>{24, 16, 5, 100, 16, 13}));
    PseudoCloseResFile(file, true);

    // Read back from the file.
    const int16_t again = PseudoOpenResFile(&spec, true);
    ASSERT_GT(again, 0);
    PseudoUseResFile(again);
    auto bytes = [](ResType type, int16_t id) {
        Handle h = PseudoGet1Resource(type, id);
        return h ? kztest::ToHex(kztest::HandleBytes(h)) : std::string("missing");
    };
    // The settings record, written by hand from its layout.
    const Bytes prefs = Hex("0000 19 0E 0F 0F 00000000 115C"
                            "0000 0000 FFFF FFFF  0000 0000 FFFF FFFF"
                            "0000 0000 FFFF FFFF  0000 0000 FFFF FFFF"
                            "0000D2F0 00000000 00000000 00 00"
                            "0000 0000 FFFF FFFF  0000 1F90 01 00 01 01 01 000000");
    ASSERT_EQ(prefs.size(), 78u);
    EXPECT_EQ(bytes(kPrefsRecordType, 0), kztest::ToHex(prefs));
    EXPECT_EQ(bytes(kTableNamesType, 0), "");
    EXPECT_EQ(bytes(kLookType, 128), "FF");
    EXPECT_EQ(bytes(kPasswordTablesType, 0), "57 58 59 5A");
    EXPECT_EQ(bytes(kPasswordTablesType, 1), "57 58 59 5A");
    EXPECT_EQ(bytes(kDatabasePrefsType, 0), kztest::ToHex(Bytes(20, 0xFF)));
    EXPECT_EQ(bytes(kLibraryType, 0), "00 00");
    EXPECT_EQ(bytes(kProjectMethodsType, 0), "");
    EXPECT_EQ(bytes(kListEditorType, 0), kztest::ToHex(Bytes(50, 0)));
    EXPECT_EQ(bytes(kListHelpType, 0), "");
    EXPECT_EQ(PseudoCount1Types(), 9);
    PseudoCloseResFile(again, false);
    SetPasswordTableKey(nullptr);
}

TEST_F(NewStructureTest, EveryAllocationFailingInTurnStopsCleanly) {
    const FSSpec spec = Spec("New.KzB");
    kztest::FailEachStepSpec run;
    run.kind = kzplat::StepKind::Allocation;
    run.prepare = [&] { FSpDelete(&spec); };
    run.operation = [&] {
        const int16_t file =
            PseudoCreateResFile(&spec, kzpseudotest::kCreator, kzpseudotest::kStructureKind);
        if (file <= 0) return false;
        PseudoUseResFile(structureRef);
        const bool ok = WriteNewStructureDefaults(state, file);
        const bool current = PseudoCurResFile() == structureRef;
        PseudoCloseResFile(file, false);
        PseudoUseResFile(structureRef);
        return ok && current;
    };
    run.verify = [&](const kztest::StepRun& r) {
        if (r.succeeded) return;
        EXPECT_EQ(PseudoCurResFile(), structureRef);
    };
    kztest::FailEachStep(run);
}

} // namespace
