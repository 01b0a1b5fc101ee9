// The shell's message alerts and confirmations, answered by the dialogs' scripted responders and
// the Dialog Manager's script.
#include <gtest/gtest.h>
#include <kzmac/Dialogs.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "dialogs/FormDialogs.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTableStates.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/file/DataFileLayout.h"
#include "storage/tables/AddressTables.h"
#include "storage/transactions/RecordLocks.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// What the responder saw of each dialog.
struct Seen {
    std::string form, mess0, mess3;
    bool hasMess3 = false;
    WindowRef parent = nullptr;
    WindowRef front = nullptr;
};
std::vector<Seen> gSeen;
bool gAnswer = true;
// The window of the dialog on its form: the responder brings it in front, as the dialog does.
WindowRef gDialogWindow = nullptr;

std::string Variable(const char* name, bool* present = nullptr) {
    unsigned char out[256];
    const bool found = GetFormDialogText(PStr(name), out);
    if (present) *present = found;
    return PascalText(out);
}

bool Responder(const unsigned char* form, WindowRef parent) {
    Seen s;
    s.form = PascalText(form);
    s.mess0 = Variable("mess0");
    s.mess3 = Variable("mess3", &s.hasMess3);
    s.parent = parent;
    s.front = FrontWindow();
    if (gDialogWindow) SelectWindow(gDialogWindow);
    gSeen.push_back(s);
    return gAnswer;
}

class MessageAlertsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gSeen.clear();
        gAnswer = true;
        gDialogWindow = nullptr;
        InstallDialogShellServices();
        SetFormDialogResponder(Responder);
    }
    void TearDown() override {
        SetFormDialogResponder(nullptr);
        RemoveDialogShellServices();
        for (WindowRef w : fWindows)
            kzplat::DisposeTestWindow(w);
        ShellTest::TearDown();
    }
    WindowRef Window() {
        fWindows.push_back(kzplat::NewTestWindow(Rect{100, 100, 200, 300}));
        return fWindows.back();
    }
    std::vector<WindowRef> fWindows;
    kztest::ApplicationResourcesInChain fResources;
};

TEST_F(MessageAlertsTest, ConfirmationsAnswerWhatTheUserAnswers) {
    WindowRef window = Window();
    for (bool answer : {true, false}) {
        gAnswer = answer;
        EXPECT_EQ(ConfirmMessage(window, PStr("Delete it?")), answer);
        ASSERT_FALSE(gSeen.empty());
        EXPECT_EQ(gSeen.back().form, "daccord");
        EXPECT_EQ(gSeen.back().mess0, "Delete it?");
        EXPECT_EQ(gSeen.back().parent, window);
    }
}

// The messages are formatted as texts: the international managers convert them.
class IndexedTemplates : public MessageAlertsTest {
protected:
    void SetUp() override {
        MessageAlertsTest::SetUp();
        CreateIntlManagerRoot(0);
        const std::string path = fFolder.Path("texts.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        // 'STR#' 5000: "%d of %s in %S: 100%%" and "50%% %%d %d %x".
        const std::string items[] = {"%d of %s in %S: 100%%", "50%% %%d %d %x"};
        kztest::Bytes list = {0, 2};
        for (const std::string& item : items) {
            list.push_back(static_cast<uint8_t>(item.size()));
            list.insert(list.end(), item.begin(), item.end());
        }
        const unsigned char noName[1] = {0};
        AddResource(kztest::NewHandleWith(list), 0x53545223, 5000, noName);
    }
    void TearDown() override {
        CloseResFile(fFile);
        DisposeIntlManagerRoot();
        MessageAlertsTest::TearDown();
    }
    kztest::TempFolder fFolder;
    short fFile = -1;
};

TEST_F(IndexedTemplates, PercentMarkersTakeTheirArguments) {
    // An item without markers, of the application's list.
    EXPECT_TRUE(ConfirmIndexedMessage(nullptr, kRecordInUseList, kRecordInUseHeldItem));
    EXPECT_EQ(gSeen.back().mess0, "This record is being changed by another process:");
    VText table;
    table.FromMacCString("Customers");
    EXPECT_TRUE(ConfirmIndexedMessage(nullptr, 5000, 1, {3, "records", table}));
    EXPECT_EQ(gSeen.back().mess0, "3 of records in Customers: 100%");
    // "%%" is a per-cent sign, also before a letter; another marker takes an argument and stays.
    EXPECT_TRUE(ConfirmIndexedMessage(nullptr, 5000, 2, {7, 8}));
    EXPECT_EQ(gSeen.back().mess0, "50% %d 7 %x");
}

TEST_F(MessageAlertsTest, AnAlertBringsTheWindowInFrontBack) {
    gDialogWindow = Window();
    WindowRef first = Window();
    WindowRef second = Window();
    ASSERT_EQ(FrontWindow(), second);
    AlertMessage(PStr("Done."));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].form, "attention");
    EXPECT_EQ(gSeen[0].mess0, "Done.");
    EXPECT_EQ(FrontWindow(), second);
    SelectWindow(first);
    AlertMessage(PStr("Again."));
    EXPECT_EQ(FrontWindow(), first);
    gDialogWindow = nullptr;
}

TEST_F(MessageAlertsTest, AProcessAskedToAbortIsNotAsked) {
    taskuser* record = new taskuser;
    gCurrentProcessRecord = record;
    record->abort = 1;
    EXPECT_FALSE(ConfirmMessage(nullptr, PStr("Go on?")));
    EXPECT_TRUE(gSeen.empty());
    gCurrentProcessRecord = nullptr;
    delete record;
}

TEST_F(MessageAlertsTest, HeadlessConfirmationsAnswerNo) {
    SetFormDialogResponder(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ConfirmMessage(nullptr, PStr("Replace the file?")));
    AlertMessage(PStr("Saved."));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("daccord: Replace the file?"), std::string::npos) << err;
    EXPECT_NE(err.find("attention: Saved."), std::string::npos) << err;
}

TEST_F(MessageAlertsTest, TheSystemNoteAlertShowsTheMessage) {
    GrafPtr before = nullptr;
    GetPort(&before);
    kzplat::ScriptDialog(1);
    SystemAlertMessage(PStr("The disk is full."));
    const auto& runs = kzplat::DialogRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].alert);
    EXPECT_EQ(runs[0].resourceID, kSystemNoteAlertId);
    EXPECT_EQ(runs[0].answer, 1);
    EXPECT_NE(runs[0].text.find("The disk is full."), std::string::npos) << runs[0].text;
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);
}

TEST_F(MessageAlertsTest, AStackOverflowShowsDialog999AndLeavesItsError) {
    gLastError = 0;
    SetSavedGlobalValue(SavedGlobal::kRuntimeError, 0);
    kzplat::ScriptDialog(1);
    ReportStackOverflow();
    const auto& runs = kzplat::DialogRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].resourceID, kStackOverflowDialogId);
    EXPECT_EQ(runs[0].answer, 1);
    EXPECT_TRUE(runs[0].scripted);
    EXPECT_EQ(gLastError, -9996);
    EXPECT_EQ(static_cast<uint16_t>(GetSavedGlobalValue(SavedGlobal::kRuntimeError)), 55540);
}

TEST_F(MessageAlertsTest, AnAbortRequestCountsAsItem1OfDialog999) {
    taskuser* record = new taskuser;
    gCurrentProcessRecord = record;
    record->abort = 1;
    gLastError = 0;
    SetSavedGlobalValue(SavedGlobal::kRuntimeError, 0);
    kzplat::ScriptDialog(1);
    ReportStackOverflow();
    EXPECT_EQ(kzplat::DialogStepsLeft(), 1u); // the user was not waited for
    EXPECT_EQ(gLastError, -9996);
    EXPECT_EQ(static_cast<uint16_t>(GetSavedGlobalValue(SavedGlobal::kRuntimeError)), 55540);
    gCurrentProcessRecord = nullptr;
    delete record;
}

// A data file of three tables, and a process with a state for table 3 whose current record and
// read-only byte are given.
class RecordInUse : public MessageAlertsTest {
protected:
    void SetUp() override {
        MessageAlertsTest::SetUp();
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(
            fOpen, kzstoragetest::DataFilePaths(fFolder.Path(), 1), true));
        ASSERT_TRUE(kzstoragetest::AddTables(fOpen.db, 3));
        kzstoragetest::SetRecordSlots(fOpen.db, 3, 1000);
        fStates = NewProcessTableStateArray();
        ASSERT_TRUE(AllocProcessTableStates(fStates, 0, 3));
        gCurrentTableStates = fStates;
    }
    void TearDown() override {
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(fStates);
        fOpen.Close();
        MessageAlertsTest::TearDown();
    }
    void State(int32_t record, uint8_t readOnly) {
        ProcessTableState* s = GetCurrentTableState(3);
        s->fRecord.fCurrentRecord = record;
        s->fRecord.fReadOnly = readOnly;
    }
    kztest::TempFolder fFolder;
    kzstoragetest::OpenSegments fOpen;
    ProcessTableStateArray* fStates = nullptr;
};

TEST_F(RecordInUse, EachReasonHasItsText) {
    gDialogWindow = Window();
    WindowRef front = Window();
    State(12, 1);
    ReportRecordInUse(fOpen.db, 3);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].form, "attention");
    EXPECT_EQ(gSeen[0].mess0, "This table is read only: its record cannot be changed.");
    EXPECT_FALSE(gSeen[0].hasMess3);

    State(12, 0); // nobody holds it and it has no address: gone
    ReportRecordInUse(fOpen.db, 3);
    EXPECT_EQ(gSeen.back().form, "attention");
    EXPECT_EQ(gSeen.back().mess0, "This record no longer exists.");
    State(-1, 0);
    ReportRecordInUse(fOpen.db, 3);
    EXPECT_EQ(gSeen.back().mess0, "This record no longer exists.");

    SetRecordAddress(fOpen.db, 12, 3, 640, 114); // it exists, nobody holds it
    State(12, 0);
    ReportRecordInUse(fOpen.db, 3);
    EXPECT_EQ(gSeen.back().form, "messdejaoccupe2");
    EXPECT_EQ(gSeen.back().mess0, "This record is being changed by another process:");
    EXPECT_TRUE(gSeen.back().hasMess3);
    EXPECT_EQ(gSeen.back().mess3, "");
    EXPECT_EQ(FrontWindow(), front);
    gDialogWindow = nullptr;
}

TEST_F(RecordInUse, TheHoldingProcessIsNamed) {
    const int16_t holder = kztest::StartScriptedProcess("Importer", [] {
        YieldNow();
        return true;
    });
    ASSERT_GT(holder, 0);
    State(700, 0);
    ASSERT_TRUE(
        SetRecordLockEntry(3, 700, static_cast<int16_t>(-holder))); // the entry's absolute value
    ReportRecordInUse(fOpen.db, 3);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen.back().form, "messdejaoccupe2");
    EXPECT_EQ(gSeen.back().mess3, "Importer");
}

} // namespace
