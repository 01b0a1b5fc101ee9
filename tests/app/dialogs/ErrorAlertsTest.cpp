// The error alerts, least form: texts from the string lists, the form by action and number
// (shown as a dialog whose button the user presses), the last error each leaves, and the
// storage engine reaching them through its interface.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "maintenance/engine/MaintenanceServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/btree/IndexPageAccess.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageServices.h"

namespace {

struct Shown {
    std::string form, message, detail, action;
    int16_t number;
};

std::vector<Shown> gShown;

// What the user reads in the alert's dialog.
void Record(DialKzRecord* dialog, const std::string&) {
    const ErrorAlertTexts& t = CurrentErrorAlert();
    gShown.push_back(Shown{
        std::string(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]),
        kzdialogtest::DialogString(dialog, "Mess0"), kzdialogtest::DialogString(dialog, "Mess1"),
        kzdialogtest::DialogString(dialog, "Mess3"), t.fNumber});
}

class ErrorAlertsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        fForms = kzdialogtest::OpenAlertForms(fAlertsFolder.Path("alerts.rsrc"));
        ASSERT_GT(fForms, 0);
        gShown.clear();
        InstallDialogShellServices();
        InstallStorageAlerts();
        presses.Observe(Record);
    }
    void TearDown() override {
        RemoveStorageAlerts();
        RemoveDialogShellServices();
        if (fForms > 0) CloseResFile(fForms);
        DialKzFixture::TearDown();
    }
    // The user reads the next alert of the form and continues or stops.
    void Answer(const char* form, bool continued = true) {
        presses.Press(form, {continued ? "bAccept" : "bCancel"});
    }
    kztest::TempFolder fAlertsFolder{"alerts"};
    int16_t fForms = -1;
    kzdialogtest::DialogPresses presses;
};

TEST_F(ErrorAlertsTest, EachEntryPointComposesItsTextsAndForm) {
    struct Case {
        const char* what;
        bool (*show)();
        Shown expected;
        OSErr lastError;
    };
    const Case cases[] = {
        {"database",
         [] { return ErrorAlertDatabase(20, -10503, 3, 17); },
         {"ErrorAction", "The address of a record could not be read.", "Table: 3, record 17", "",
          -10503},
         -10503},
        {"database without record, 9999",
         [] { return ErrorAlertDatabase(21, 9999, 2, -1); },
         {"ErrorAction1", "The address of a record could not be written.", "Table: 2", "", 9999},
         -9999},
        {"record",
         [] { return ErrorAlertRecordAction(20, -36, 1, 5); },
         {"ErrorRuntime", "The address of a record could not be read.", "Table: 1, record 5",
          "The record will be registered as damaged.", -36},
         -36},
        {"operating system",
         [] { return ErrorAlertOS(59, -34); },
         {"ErrorAction", "Space in the data file could not be allocated or freed.", "", "", -34},
         -34},
        {"index page",
         [] { return ErrorAlertIndexPage(11, -9999, false); },
         {"ErrorAction1", "There is no room left in the data file for the index.", "Index: ", "",
          -9999},
         -9999},
        {"index page with action",
         [] { return ErrorAlertIndexPage(11, -10504, true); },
         {"ErrorRuntime", "There is no room left in the data file for the index.",
          "Index: ", "The index will be marked damaged.", -10504},
         -10504},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gShown.clear();
        Answer(c.expected.form.c_str());
        EXPECT_TRUE(c.show());
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0].form, c.expected.form);
        EXPECT_EQ(gShown[0].message, c.expected.message);
        EXPECT_EQ(gShown[0].detail, c.expected.detail);
        EXPECT_EQ(gShown[0].action, c.expected.action);
        EXPECT_EQ(gShown[0].number, c.expected.number);
        EXPECT_EQ(gLastError, c.lastError);
    }
    Answer("ErrorAction", false);
    EXPECT_FALSE(ErrorAlertOS(59, -36));
    EXPECT_EQ(presses.Left("ErrorAction"), 0);
}

TEST_F(ErrorAlertsTest, DisabledAlertsShowNothingButLeaveTheNumber) {
    SetAlertsEnabled(false);
    EXPECT_FALSE(ErrorAlertDatabase(20, -10503, 1, 2));
    EXPECT_EQ(gLastError, -10503);
    EXPECT_FALSE(ErrorAlertOS(59, -108));
    EXPECT_EQ(gLastError, -108);
    EXPECT_TRUE(gShown.empty());
    SetAlertsEnabled(true);
}

TEST_F(ErrorAlertsTest, ASecondGenericAlertWhileTheFirstShowsOnlyStoresItsNumber) {
    presses.Observe([](DialKzRecord* dialog, const std::string& object) {
        Record(dialog, object);
        EXPECT_FALSE(ErrorAlertOS(59, -43));
        EXPECT_EQ(gLastError, -43);
    });
    Answer("ErrorAction");
    EXPECT_TRUE(ErrorAlertOS(59, -34));
    EXPECT_EQ(gShown.size(), 1u);
}

TEST_F(ErrorAlertsTest, TheStorageEngineShowsItsErrorsThroughThem) {
    Answer("ErrorAction");
    Answer("ErrorAction");
    StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, -39);
    StorageAlertServices().ErrorAlertDatabase(kAlertContextRead, -10503, 4, 9);
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[0].message, "Space in the data file could not be allocated or freed.");
    EXPECT_EQ(gShown[1].detail, "Table: 4, record 9");
    RemoveStorageAlerts();
    gShown.clear();
    // The engine's default writes a line and stores the number.
    StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, -39);
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(gLastError, -39);
}

// The engine's log lines.
class RecordedLog final : public IStorageFileServices {
public:
    void LogLine(const char* text) override { fLines.push_back(text); }
    std::vector<std::string> fLines;
};

// The register of damaged indexes, as the maintenance window keeps it.
class RecordedIndexes final : public IMaintenanceWindowServices {
public:
    void RegisterDamagedIndex(int32_t index) override { fIndexes.push_back(index); }
    std::vector<int32_t> fIndexes;
};

TEST_F(ErrorAlertsTest, AnIndexPageAlertRegistersTheCurrentIndexAsDamaged) {
    RecordedLog log;
    SetStorageFileServices(&log);
    RecordedIndexes window;
    SetMaintenanceWindowServices(&window);
    SetAlertsEnabled(false);
    gIndexProcessState.fCurrentIndex = 3;
    ErrorAlertIndexPage(11, -10501, true);
    ErrorAlertIndexPage(11, -10500, true);
    // The register keeps each index once; it is told each time.
    EXPECT_EQ(window.fIndexes, (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(log.fLines, (std::vector<std::string>{"Damaged index 3: error -10501",
                                                    "Damaged index 3: error -10500"}));
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(gLastError, -10500);
    // Through the engine's interface, and without an index nothing is registered.
    SetAlertsEnabled(true);
    gIndexProcessState.fCurrentIndex = 0;
    Answer("ErrorAction");
    StorageAlertServices().ErrorAlertIndexPage(11, -10501, false);
    EXPECT_EQ(window.fIndexes.size(), size_t(2));
    EXPECT_EQ(gShown.size(), size_t(1));
    RemoveStorageAlerts();
    SetMaintenanceWindowServices(nullptr);
    SetStorageFileServices(nullptr);
}

// Without its form an alert is the one line of what it says: its message, detail and action and
// its number, never the name of its form.
TEST_F(ErrorAlertsTest, WithoutItsFormAnAlertPrintsOnlyWhatItSays) {
    CloseResFile(fForms);
    fForms = -1;
    const struct {
        const char* what;
        bool (*show)();
        const char* line;
    } cases[] = {
        {"operating system", [] { return ErrorAlertOS(59, -34); },
         "Space in the data file could not be allocated or freed. (error -34)\n"},
        {"record", [] { return ErrorAlertRecordAction(20, -36, 1, 5); },
         "The address of a record could not be read. Table: 1, record 5 The record will be "
         "registered as damaged. (error -36)\n"},
        {"without a number",
         [] { return ErrorAlert(kztest::PStr("Nothing more."), nullptr, nullptr, 0); },
         "Nothing more.\n"},
        {"without any text", [] { return ErrorAlert(nullptr, nullptr, nullptr, 0); }, ""},
        // A file name in the system's encoding (0x8E is e acute) reaches the terminal as UTF-8.
        {"a name out of ASCII",
         [] { return ErrorAlert(kztest::PStr("Name: Compact\x8E.KzD"), nullptr, nullptr, -39); },
         "Name: Compact\xC3\xA9.KzD (error -39)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.show()); // nobody continues
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// Headless, the runtime error dialog ends without a button: the error stays and its message goes
// to standard error; the language's alerts are these alerts once installed (without their
// forms, their lines).
TEST_F(ErrorAlertsTest, HeadlessARuntimeErrorStays) {
    DialKzSetUnscriptedHandler(nullptr);
    CloseResFile(fForms);
    fForms = -1;
    taskuser record;
    gCurrentProcessRecord = &record;
    SetCurrentMethodContext(nullptr);
    gLanguageRuntimeError = 0;
    testing::internal::CaptureStderr();
    RaiseRuntimeError(kErrorIndexOutOfRange);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange);
    EXPECT_NE(said.find("The element index is out of range."), std::string::npos) << said;
    InstallLanguageAlerts();
    gLanguageRuntimeError = 0;
    testing::internal::CaptureStderr();
    LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForVariable, -108);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "There is not enough memory to make the variable. (error -108)\n");
    EXPECT_EQ(gLanguageRuntimeError, kErrorAlertShown);
    RemoveLanguageAlerts();
    gCurrentProcessRecord = nullptr;
    gLanguageRuntimeError = 0;
}

} // namespace
