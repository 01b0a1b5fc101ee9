// The shell's message alerts and confirmations, shown as dialogs on their forms whose buttons
// the user presses, and the Dialog Manager's script.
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
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormDialogs.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTableStates.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// What the user saw of each dialog before pressing its button.
struct Seen {
    std::string form, mess0, mess3;
    bool hasMess3 = false;
    WindowRef parent = nullptr;
};
std::vector<Seen> gSeen;

// The test's process, whose dialogs these are: a pass of the scheduler while a dialog waits
// may leave the test's main fiber without it.
taskuser* gDialogProcess = nullptr;

void Look(DialKzRecord* dialog, const std::string&) {
    taskuser* const running = gCurrentProcessRecord;
    if (!running) gCurrentProcessRecord = gDialogProcess;
    Seen s;
    s.form.assign(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]);
    s.mess0 = kzdialogtest::DialogString(dialog, "mess0");
    ValueCell cell{};
    s.hasMess3 = DialKzGetVariable(dialog, "mess3", &cell); // shares the dialog's handles
    s.mess3 = kzdialogtest::DialogString(dialog, "mess3");
    s.parent = dialog->parentWindow;
    gSeen.push_back(s);
    gCurrentProcessRecord = running;
}

class MessageAlertsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        gSeen.clear();
        gDialogProcess = fProcess;
        InstallDialogShellServices();
        presses.Observe(Look);
    }
    void TearDown() override {
        RemoveDialogShellServices();
        for (WindowRef w : fWindows)
            kzplat::DisposeTestWindow(w);
        DialKzFixture::TearDown();
    }
    WindowRef Window() {
        fWindows.push_back(kzplat::NewTestWindow(Rect{100, 100, 200, 300}));
        return fWindows.back();
    }
    // The user answers the next confirmation.
    void Answer(bool accept) { presses.Press("daccord", {accept ? "bAccept" : "bCancel"}); }
    // The user closes the next alert of the form.
    void Close(const char* form = "attention") { presses.Press(form, {"bAccept"}); }
    std::vector<WindowRef> fWindows;
    kzdialogtest::DialogPresses presses;
};

TEST_F(MessageAlertsTest, ConfirmationsAnswerWhatTheUserAnswers) {
    WindowRef window = Window();
    for (bool answer : {true, false}) {
        Answer(answer);
        EXPECT_EQ(ConfirmMessage(window, PStr("Delete it?")), answer);
        ASSERT_FALSE(gSeen.empty());
        EXPECT_EQ(gSeen.back().form, "daccord");
        EXPECT_EQ(gSeen.back().mess0, "Delete it?");
        EXPECT_EQ(gSeen.back().parent, window);
    }
}

// The messages are formatted as texts: the international managers (the dialogs' fixture puts
// them in place) convert them.
class IndexedTemplates : public MessageAlertsTest {
protected:
    void SetUp() override {
        MessageAlertsTest::SetUp();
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
        MessageAlertsTest::TearDown();
    }
    kztest::TempFolder fFolder;
    short fFile = -1;
};

TEST_F(IndexedTemplates, PercentMarkersTakeTheirArguments) {
    for (int i = 0; i < 3; ++i)
        Answer(true);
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
    WindowRef first = Window();
    WindowRef second = Window();
    ASSERT_EQ(FrontWindow(), second);
    // The alert's window is in front while the user reads it.
    WindowRef shown = nullptr;
    presses.Observe([&](DialKzRecord* dialog, const std::string& object) {
        Look(dialog, object);
        shown = FrontWindow();
        EXPECT_EQ(shown, DialKzWindowOf(dialog));
    });
    Close();
    Close();
    AlertMessage(PStr("Done."));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].form, "attention");
    EXPECT_EQ(gSeen[0].mess0, "Done.");
    EXPECT_EQ(FrontWindow(), second);
    EXPECT_NE(shown, second);
    SelectWindow(first);
    AlertMessage(PStr("Again."));
    EXPECT_EQ(FrontWindow(), first);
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

// Headless (no press scripted, nobody watching), a dialog that waited long enough ends: a
// confirmation cancelled, an alert with its OK; each writes what it says as a sentence, never
// its form's or objects' names.
TEST_F(MessageAlertsTest, HeadlessConfirmationsAnswerNo) {
    DialKzSetUnscriptedHandler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ConfirmMessage(nullptr, PStr("Replace the file?")));
    AlertMessage(PStr("Saved."));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Replace the file?\nSaved.\n");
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
    WindowRef front = Window();
    Close();
    Close();
    Close();
    Close("messdejaoccupe2");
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
}

TEST_F(RecordInUse, TheHoldingProcessIsNamed) {
    // The test's own process and resource chain stay current while the other process starts.
    const int16_t resources = CurResFile();
    const int16_t holder = kztest::StartScriptedProcess("Importer", [] {
        YieldNow();
        return true;
    });
    ASSERT_GT(holder, 0);
    UseResFile(resources);
    gCurrentProcessRecord = fProcess;
    State(700, 0);
    ASSERT_TRUE(
        SetRecordLockEntry(3, 700, static_cast<int16_t>(-holder))); // the entry's absolute value
    Close("messdejaoccupe2");
    ReportRecordInUse(fOpen.db, 3);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen.back().form, "messdejaoccupe2");
    EXPECT_EQ(gSeen.back().mess3, "Importer");
}

} // namespace
