// The opening checks of a record form (form number, the form's group, the table's load group,
// the load) and the window position a closing form keeps for its user.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DialogRecorder.h"
#include "FormEventFixture.h"
#include "FormText.h"
#include "PascalStrings.h"
#include "access/AccessProcessState.h"
#include "access/ProcessTableState.h"
#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/FormWindowPositions.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "language/MethodContext.h"
#include "language/VariableTables.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using namespace kztest;

namespace {

// Keeps the message of every alert form shown, and the context and error of every database
// alert.
class AlertRecorder final : public kztest::DialogRecorder, public IStorageAlertServices {
public:
    AlertRecorder() : DialogRecorder(true) {}
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t table, int32_t) override {
        database.push_back(std::to_string(context) + " " + std::to_string(err) + " table " +
                           std::to_string(table));
    }
    std::vector<std::string> database;
};

int gPreviousCalls = 0;
void PreviousUpdate(WindowRef, void*) {
    ++gPreviousCalls;
}
void PreviousEvent(WindowRef, void*) {
    ++gPreviousCalls;
}
int gOwnerTag = 0;

class FormOpeningTest : public FormEventFixture {
protected:
    void SetUp() override {
        FormEventFixture::SetUp();
        SetShellDialogs(&fAlerts);
        SetStorageAlertServices(&fAlerts);
        ASSERT_TRUE(InitWindowTable());
    }
    void TearDown() override {
        SetShellDialogs(nullptr);
        SetStorageAlertServices(nullptr);
        DisposeWindowTable();
        FormEventFixture::TearDown();
    }
    std::vector<std::string> Alerts() const { return fAlerts.shown; }
    AlertRecorder fAlerts;

    // Opens; the refusal must end the entry as refused and the close must still run cleanly.
    void ExpectRefused(OSErr error) {
        gLastError = 0;
        Send(FormMessage::OpenForm);
        EXPECT_EQ(0, fContext->live);
        EXPECT_EQ(1, fContext->entryDone);
        EXPECT_EQ(1, fContext->entryCancelled);
        EXPECT_EQ(nullptr, fContext->GetPageObjects());
        EXPECT_EQ(error, gLastError);
        Send(FormMessage::CloseForm);
        EXPECT_EQ(0, fContext->live);
    }
};

TEST_F(FormOpeningTest, AFormOpensForAUserOfItsGroupAndTable) {
    Send(FormMessage::OpenForm);
    EXPECT_EQ(1, fContext->live);
    EXPECT_NE(nullptr, fContext->GetPageObjects());
    Send(FormMessage::CloseForm);
}

// Without a form number the form of a table without forms is refused.
TEST_F(FormOpeningTest, NoFormNumberIsRefused) {
    UseTableWithoutForms();
    for (auto [list, item] : {std::pair{160, 1}, {56, 5}, {56, 6}, {91, 14}})
        EXPECT_FALSE(kztest::IndexedString(int16_t(list), int16_t(item)).empty())
            << list << "/" << item;
    ExpectRefused(0);
    EXPECT_EQ(std::vector<std::string>{"attention:" + kztest::IndexedString(160, 1)}, Alerts());
}

// Without a form number the form is the table's input form, for now its first form, and
// formNumber its position.
TEST_F(FormOpeningTest, WithoutAFormNumberTheTablesFormOpens) {
    fContext->formNumber = 0;
    Open();
    EXPECT_EQ(1, fContext->formNumber);
    EXPECT_EQ(kFixtureFormId, fContext->GetFormId());
    Send(FormMessage::CloseForm);
}

TEST_F(FormOpeningTest, AUserOutsideTheFormsGroupIsRefused) {
    // Without a security manager no user belongs to any group.
    DestroySecurityManager();
    ExpectRefused(kErrFormAccessRefused);
    EXPECT_EQ(std::vector<std::string>{"attention:" + kztest::IndexedString(56, 5) +
                                       kztest::IndexedString(56, 6)},
              Alerts());
}

// A list form of the table: the record form's context in list mode.
class ListForm final : public saisierec {
public:
    explicit ListForm(Handle table)
        : VFormContext(GetOpenDataFile(), table, true), saisierec(GetOpenDataFile(), table) {}
};

TEST_F(FormOpeningTest, TheTablesLoadGroupIsCheckedForEveryKindOfForm) {
    // The form's group passes; the table may not be read (the storage default refuses).
    RemoveAccessStorageServices();
    for (uint8_t query : {uint8_t(0), uint8_t(1)}) {
        delete fContext;
        fContext = new TestRecordForm(fDescriptor);
        fContext->window = fWindow;
        fContext->formNumber = 1;
        fContext->queryMode = query;
        ExpectRefused(kErrFormAccessRefused);
    }
    // A list form reads the table's records too.
    ListForm list(fDescriptor);
    ASSERT_TRUE(list.IsListMode());
    list.window = fWindow;
    list.formNumber = 1;
    gLastError = 0;
    EventRecord open = MakeEvent(FormMessage::OpenForm);
    HandleFormWindowEvent(&list, &open);
    EXPECT_EQ(0, list.live);
    EXPECT_EQ(1, list.entryCancelled);
    EXPECT_EQ(nullptr, list.GetPageObjects());
    EXPECT_EQ(kErrFormAccessRefused, gLastError);
    EventRecord close = MakeEvent(FormMessage::CloseForm);
    HandleFormWindowEvent(&list, &close);
    EXPECT_TRUE(Alerts().empty()); // the database alert, not a message form
    EXPECT_EQ(
        (std::vector<std::string>{"22 -9991 table 1", "22 -9991 table 1", "22 -9991 table 1"}),
        fAlerts.database);
}

TEST_F(FormOpeningTest, AFormThatCannotBeLoadedIsRefused) {
    Handle form = PseudoGetResource(0x464F4B7A, kFixtureFormId, true);
    ASSERT_NE(nullptr, form);
    (void)PseudoRemoveResource(form);
    DisposeHandle(form);
    ExpectRefused(kErrFormLoadFailed);
    EXPECT_EQ(std::vector<std::string>{"attention:" + kztest::IndexedString(91, 14)}, Alerts());
}

TEST_F(FormOpeningTest, ReopeningABuiltFormSkipsTheChecks) {
    Open();
    Send(FormMessage::CloseForm);
    DestroySecurityManager();
    RemoveAccessStorageServices();
    fContext->formNumber = 0;
    Send(FormMessage::OpenForm);
    EXPECT_EQ(1, fContext->live);
    EXPECT_EQ(0, fContext->entryCancelled);
}

TEST_F(FormOpeningTest, ClosingKeepsTheWindowPositionOfTheUserWhenThePreferenceIsOn) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    Open();
    SetAppSettingsWord(kSettingsWordSaveWindowPositions, 0);
    Send(FormMessage::CloseForm);
    EXPECT_EQ(nullptr, PseudoGetResource(kWindowPositionType, kFixtureFormId, true));

    fContext->live = 1;
    SetAppSettingsWord(kSettingsWordSaveWindowPositions, 1);
    Send(FormMessage::CloseForm);
    Handle posw = PseudoGetResource(kWindowPositionType, kFixtureFormId, true);
    ASSERT_NE(nullptr, posw);
    Rect window;
    ASSERT_EQ(noErr, GetWindowBounds(fWindow, kWindowContentRgn, &window));
    const int16_t user = gSecurityManager->GetCurrentUserId();
    auto be = [](int16_t v) { return Bytes{uint8_t(uint16_t(v) >> 8), uint8_t(v & 0xFF)}; };
    Bytes expected;
    for (int16_t v : {user, window.top, window.left, window.bottom, window.right}) {
        const Bytes b = be(v);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    const auto* p = reinterpret_cast<const uint8_t*>(*posw);
    EXPECT_EQ(expected, Bytes(p, p + GetHandleSize(posw)));
    SetAppSettingsWord(kSettingsWordSaveWindowPositions, 0);
}

TEST_F(FormOpeningTest, OpeningInstallsTheWindowCallbacksAndClosingPutsThePreviousOnesBack) {
    SetWindowUpdateHandler(fWindow, PreviousUpdate, &gOwnerTag, nullptr, nullptr);
    SetWindowResizeHandler(fWindow, PreviousEvent, &gOwnerTag, nullptr, nullptr);
    (void)SetWindowAttachedObject(&gOwnerTag, fWindow);
    (void)SetWindowUpdateHold(fWindow, 3);
    Open();
    WindowRecord record{};
    ASSERT_TRUE(GetWindowRecordCopy(fWindow, &record));
    void* const self = static_cast<VFormContext*>(fContext);
    EXPECT_EQ(&FormWindowUpdateCallback, record.updateHandler);
    EXPECT_EQ(self, record.updateData);
    EXPECT_EQ(&FormWindowEventCallback, record.resizeHandler);
    EXPECT_EQ(self, record.resizeData);
    EXPECT_EQ(self, record.attachedObject);
    EXPECT_EQ(0, record.updateHold);
    // The callbacks reach the live form.
    FormWindowUpdateCallback(fWindow, self);
    FormWindowEventCallback(fWindow, self);
    EXPECT_EQ(0, gPreviousCalls);

    Send(FormMessage::CloseForm);
    ASSERT_TRUE(GetWindowRecordCopy(fWindow, &record));
    EXPECT_EQ(&PreviousUpdate, record.updateHandler);
    EXPECT_EQ(&PreviousEvent, record.resizeHandler);
    EXPECT_EQ(&gOwnerTag, record.updateData);
    EXPECT_EQ(&gOwnerTag, record.resizeData);
    EXPECT_EQ(&gOwnerTag, record.attachedObject);
    EXPECT_EQ(3, record.updateHold);
}

TEST_F(FormOpeningTest, RecordSavedTakesTheTableStatesRecordAndMarksTheStatesDirty) {
    Open();
    ProcessTableState* state = NewProcessTableState(nullptr, 1);
    ASSERT_NE(nullptr, state);
    fStates[0] = state;
    fContext->tableNumber = 1;
    state->fRecord.fCurrentRecord = 7;
    fContext->recordNumber = -3;
    fContext->menuStatesDirty = 0;
    fContext->buttonStatesDirty = 0;
    RecordSaved(false, fContext);
    EXPECT_EQ(7, fContext->recordNumber);
    EXPECT_EQ(1, fContext->menuStatesDirty);
    EXPECT_EQ(1, fContext->buttonStatesDirty);

    // Without table states nothing changes.
    gCurrentTableStates = nullptr;
    state->fRecord.fCurrentRecord = 9;
    fContext->menuStatesDirty = 0;
    RecordSaved(true, fContext);
    EXPECT_EQ(7, fContext->recordNumber);
    EXPECT_EQ(0, fContext->menuStatesDirty);
    gCurrentTableStates = fStates;
    fStates[0] = nullptr;
    DisposeProcessTableState(state);
}

class DialogButtonsTest : public FormOpeningTest {
protected:
    void SetUp() override {
        FormOpeningTest::SetUp();
        const char* text = "form formObjectName=\"Ask\"\n"
                           "page\n"
                           "page\n"
                           "variable bounds=90,190,110,250 name=\"bCancel\" fontSize=12 "
                           "formatText=\"Cancel\" variableName=\"bCancel\" displayKind=2 "
                           "displayOption=1\n"
                           "variable bounds=90,290,110,330 name=\"bOK\" fontSize=12 "
                           "formatText=\"OK\" variableName=\"bOK\" displayKind=2 "
                           "displayOption=2\n";
        std::vector<uint8_t> stream;
        std::string error;
        ASSERT_TRUE(kzformtext::CompileFormText(text, "ask.form", &stream, &error)) << error;
        AddResource(0x464F4B7A, 6100, Bytes(stream.begin(), stream.end()));
        fDialog = new TestRecordForm(nullptr);
        int16_t loadError = 0;
        ASSERT_TRUE(fDialog->LoadFormById(6100, 0, &loadError)) << loadError;
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(fWindow)));
    }
    void TearDown() override {
        fDialog->dialogRecord = nullptr;
        fDialog->okTitle = nullptr;
        fDialog->cancelTitle = nullptr;
        delete fDialog;
        FormOpeningTest::TearDown();
    }
    Rect BoundsOf(const char* name) {
        VFormObjectIterator records(fDialog->GetFormHeader());
        while (FormRecordHandle r = records.Next())
            if (std::string(reinterpret_cast<char*>((*r)->name + 1), (*r)->name[0]) == name)
                return (*r)->bounds;
        ADD_FAILURE() << name;
        return Rect{};
    }
    int16_t WidthOf(const char* title) {
        TextSize(12);
        const int16_t w = StringWidth(PStr(title));
        TextSize(0);
        return w;
    }
    TestRecordForm* fDialog = nullptr;
    uint8_t fDialogRecord[16] = {};
};

TEST_F(DialogButtonsTest, ACancelTitleAloneChangesOnlyTheCancelButton) {
    fDialog->dialogRecord = reinterpret_cast<DialKzRecord*>(fDialogRecord);
    PStr title("Abandon all changes");
    fDialog->cancelTitle = title;
    FitDialogButtons(fDialog);
    const int16_t wanted = int16_t(WidthOf("Abandon all changes") + kDialogButtonMargin);
    ASSERT_GT(wanted, 60);
    const Rect cancel = BoundsOf("bCancel");
    EXPECT_EQ(250, cancel.right);
    EXPECT_EQ(250 - wanted, cancel.left);
    const Rect ok = BoundsOf("bOK");
    EXPECT_EQ(290, ok.left);
    EXPECT_EQ(330, ok.right);
}

TEST_F(DialogButtonsTest, AWidenedOKButtonMovesCancelLeftBySameAmount) {
    fDialog->dialogRecord = reinterpret_cast<DialKzRecord*>(fDialogRecord);
    PStr title("Replace the existing file");
    fDialog->okTitle = title;
    FitDialogButtons(fDialog);
    const int16_t wanted = int16_t(WidthOf("Replace the existing file") + kDialogButtonMargin);
    ASSERT_GT(wanted, 40);
    const Rect ok = BoundsOf("bOK");
    EXPECT_EQ(330, ok.right);
    EXPECT_EQ(330 - wanted, ok.left);
    const int16_t grown = int16_t(wanted - 40);
    const Rect cancel = BoundsOf("bCancel");
    EXPECT_EQ(190 - grown, cancel.left);
    EXPECT_EQ(250 - grown, cancel.right);
}

TEST_F(DialogButtonsTest, ShortTitlesAndRecordFormsChangeNoBounds) {
    PStr title("A very long title for the button");
    fDialog->okTitle = title;
    FitDialogButtons(fDialog); // not a dialog
    EXPECT_EQ(290, BoundsOf("bOK").left);
    fDialog->dialogRecord = reinterpret_cast<DialKzRecord*>(fDialogRecord);
    PStr shortTitle("Y");
    fDialog->okTitle = shortTitle;
    FitDialogButtons(fDialog);
    EXPECT_EQ(290, BoundsOf("bOK").left);
    EXPECT_EQ(190, BoundsOf("bCancel").left);
}

TEST_F(FormOpeningTest, TheCallbacksOfAContextThatIsGoneDoNothing) {
    Open();
    void* const stale = static_cast<VFormContext*>(fContext);
    delete fContext;
    fContext = nullptr;
    FormWindowUpdateCallback(fWindow, stale);
    FormWindowEventCallback(fWindow, stale);
    FormWindowEventCallback(fWindow, nullptr);
    fContext = new TestRecordForm(fDescriptor);
}

} // namespace

// The table's entry mark: set while the form runs, cleared at its close unless the table was
// in entry before the form opened; a dialog neither sets nor clears it.
struct EntryMarkCase {
    const char* name;
    bool inEntryBefore;
    bool whileOpen;
    bool afterClose;
};

class EntryMarkTest : public FormOpeningTest,
                      public ::testing::WithParamInterface<EntryMarkCase> {};

TEST_P(EntryMarkTest, FollowsTheFormAndWhatWasBefore) {
    const EntryMarkCase& c = GetParam();
    const int32_t table = fContext->tableNumber;
    SetTableInEntry(table, c.inEntryBefore);
    SetTableInEntry(table + 1, true);
    Open();
    EXPECT_EQ(c.whileOpen, IsTableInEntry(table));
    EXPECT_EQ(c.inEntryBefore ? 1 : 0, fContext->tableWasInEntry);
    Send(FormMessage::CloseForm);
    EXPECT_EQ(c.afterClose, IsTableInEntry(table));
    EXPECT_TRUE(IsTableInEntry(table + 1));
    SetTableInEntry(table, false);
    SetTableInEntry(table + 1, false);
}

INSTANTIATE_TEST_SUITE_P(Tables, EntryMarkTest,
                         ::testing::Values(EntryMarkCase{"NotBefore", false, true, false},
                                           EntryMarkCase{"AlreadyInEntry", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormOpeningTest, ARefusedFormLeavesTheEntryMarksAlone) {
    UseTableWithoutForms();
    const int32_t table = fContext->tableNumber;
    Send(FormMessage::OpenForm);
    EXPECT_EQ(0, fContext->live);
    EXPECT_FALSE(IsTableInEntry(table));
    Send(FormMessage::CloseForm);
    EXPECT_FALSE(IsTableInEntry(table));
}

// A form opened in the window on top of the form stack takes the top entry (its context and
// flag, the lock level raised, the current port window the top window) and gives it back at
// its close.
TEST_F(FormOpeningTest, AFormInTheTopWindowTakesTheTopEntryAndGivesItBack) {
    int other = 0;
    ASSERT_TRUE(PushFormStackWindow(fRecord, fWindow, PStr("Entry")));
    FormStackEntry* top = GetFormStackEntry(fRecord, 1);
    ASSERT_NE(nullptr, top);
    top->fContext = ToRef32(&other);
    top->fFlag = 7;
    const WindowRef before = reinterpret_cast<WindowRef>(&other);
    gCurrentFormWindow = before;
    const int16_t lock = fRecord->formStackLockLevel;

    Open();
    top = GetFormStackEntry(fRecord, 1);
    EXPECT_EQ(ToRef32(static_cast<VFormContext*>(fContext)), top->fContext);
    EXPECT_EQ(lock + 1, fRecord->formStackLockLevel);
    EXPECT_EQ(7, fContext->stackEntryFlag);
    // The handler makes the form's window the current port window around every event, and
    // gives the process its own back afterwards.
    EXPECT_EQ(fWindow, fContext->savedPortWindow);
    EXPECT_EQ(before, gCurrentFormWindow);
    EXPECT_EQ(nullptr, gBaseFormContext);

    top->fFlag = 9;
    Send(FormMessage::CloseForm);
    top = GetFormStackEntry(fRecord, 1);
    EXPECT_EQ(ToRef32(&other), top->fContext);
    EXPECT_EQ(7, top->fFlag);
    EXPECT_EQ(lock, fRecord->formStackLockLevel);
    EXPECT_EQ(before, gCurrentFormWindow);
    gCurrentFormWindow = nullptr;
}

// With an empty stack, the form (whose window the handler makes the current port window)
// becomes the base form context and gives the previous one back at its close; reopened built,
// it takes no slot again.
TEST_F(FormOpeningTest, WithAnEmptyStackTheFormBecomesTheBaseContext) {
    int previous = 0;
    gBaseFormContext = reinterpret_cast<VFormContext*>(&previous);
    Open();
    EXPECT_EQ(static_cast<VFormContext*>(fContext), gBaseFormContext);
    EXPECT_EQ(reinterpret_cast<VFormContext*>(&previous), fContext->replacedContext);
    Send(FormMessage::CloseForm);
    EXPECT_EQ(reinterpret_cast<VFormContext*>(&previous), gBaseFormContext);
    gBaseFormContext = nullptr;
}

// A form opened while the application quits counts as opened during the stop and runs: the
// quit does not cancel it; its close lowers the count again.
TEST_F(FormOpeningTest, AFormOpenedWhileQuittingSurvivesTheQuit) {
    delete fContext;
    AppState().quitRequested = true;
    fContext = new TestRecordForm(fDescriptor);
    fContext->window = fWindow;
    fContext->formNumber = 1;
    EXPECT_EQ(1, fContext->openedDuringStop);
    Open();
    EXPECT_EQ(1, CountFormsOpenedDuringStop());
    EXPECT_EQ(1, fContext->live);
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ(0, fContext->entryCancelled);
    Send(FormMessage::CloseForm);
    EXPECT_EQ(0, CountFormsOpenedDuringStop());
    AppState().quitRequested = false;
}

// The fixture's table gets n (blank) fields.
void GiveTableFields(Handle descriptor, int16_t n) {
    SetHandleSize(descriptor, kTableDescriptorHeaderSize + Size(n) * kFieldDescriptorSize);
    ASSERT_EQ(noErr, MemError());
    std::memset(*descriptor + kTableDescriptorHeaderSize, 0, Size(n) * kFieldDescriptorSize);
    Store16BE(reinterpret_cast<uint8_t*>(*descriptor) + kTdFieldCount, uint16_t(n));
}

// A query gets one empty 4-byte criterion per field of the table; a record form none.
TEST_F(FormOpeningTest, AQueryGetsOneEmptyCriterionPerField) {
    GiveTableFields(fDescriptor, 3);
    ASSERT_EQ(3, DescriptorFieldCount(fDescriptor));
    fContext->queryMode = 1;
    Open();
    ASSERT_NE(nullptr, fContext->queryValues);
    EXPECT_EQ(Size(DescriptorFieldCount(fDescriptor)) * 4, GetHandleSize(fContext->queryValues));
    for (Size i = 0; i < GetHandleSize(fContext->queryValues); ++i)
        EXPECT_EQ(0, (*fContext->queryValues)[i]);
    Send(FormMessage::CloseForm);
}

// The close disposes the criteria and their block: with one criterion it frees the blocks the
// criterion took more than without.
TEST_F(FormOpeningTest, TheCloseDisposesTheCriteria) {
    // Large enough to be a block of the arena's own, not of a small-block pool.
    constexpr Size kCriterionBytes = 4096;
    size_t criterionBlocks = 0;
    auto blocksFreedByClose = [&](bool withCriterion) {
        delete fContext;
        fContext = new TestRecordForm(fDescriptor);
        fContext->window = fWindow;
        fContext->formNumber = 1;
        fContext->queryMode = 1;
        Send(FormMessage::OpenForm);
        EXPECT_EQ(12, fContext->queryValues ? GetHandleSize(fContext->queryValues) : 0);
        if (withCriterion && fContext->queryValues) {
            const size_t blocks = kzplat::ArenaBlocksInUse();
            const uint32_t ref = ToRef32(NewHandleClear(kCriterionBytes));
            criterionBlocks = kzplat::ArenaBlocksInUse() - blocks;
            std::memcpy(*fContext->queryValues, &ref, sizeof ref);
        }
        const size_t before = kzplat::ArenaBlocksInUse();
        Send(FormMessage::CloseForm);
        EXPECT_EQ(nullptr, fContext->queryValues);
        return before - kzplat::ArenaBlocksInUse();
    };
    GiveTableFields(fDescriptor, 3);
    // A first run makes what the process keeps from the first use on.
    (void)blocksFreedByClose(false);
    const size_t without = blocksFreedByClose(false);
    const size_t with = blocksFreedByClose(true);
    EXPECT_GT(criterionBlocks, 0u);
    EXPECT_EQ(without + criterionBlocks, with);
}

// Unloading the record takes the table out of the entry unless it was in entry before.
TEST_F(FormOpeningTest, UnloadingTheRecordClearsTheEntryMarkItSet) {
    Open();
    Send(FormMessage::UnloadRecord);
    EXPECT_FALSE(IsTableInEntry(fContext->tableNumber));
    Send(FormMessage::LoadRecord);
    EXPECT_TRUE(IsTableInEntry(fContext->tableNumber));
    Send(FormMessage::CloseForm);
    EXPECT_FALSE(IsTableInEntry(fContext->tableNumber));
}

TEST_F(FormOpeningTest, ARecordFormGetsNoCriteria) {
    Open();
    EXPECT_EQ(nullptr, fContext->queryValues);
    Send(FormMessage::CloseForm);
}

// The opening ends with the window's updates as they were, its view over the form's content and
// the whole window to be redrawn.
// The first adaptation afterwards (the null event's) gives the view the window's form area.
TEST_F(FormOpeningTest, TheOpeningLeavesTheUpdatesAsTheyWereAndTheWindowInvalid) {
    WindowRecord* entry = nullptr;
    FindWindowRecord(fWindow, &entry, true);
    ASSERT_NE(nullptr, entry);
    // The new window's first update is done: only the opening makes it invalid again.
    BeginUpdate(fWindow);
    EndUpdate(fWindow);
    Open();
    WindowRecord record{};
    ASSERT_TRUE(GetWindowRecordCopy(fWindow, &record));
    EXPECT_EQ(0, record.updateHold);
    EXPECT_EQ(fContext->GetContentWidth() - fContext->GetOriginH(), fContext->GetStoredViewWidth());
    EXPECT_EQ(fContext->GetContentHeight() - fContext->GetOriginV(),
              fContext->GetStoredViewHeight());
    RgnHandle update = NewRgn();
    ASSERT_NE(nullptr, update);
    ASSERT_EQ(noErr, GetWindowRegion(fWindow, kWindowUpdateRgn, update));
    Rect invalid;
    GetRegionBounds(update, &invalid);
    DisposeRgn(update);
    Rect content;
    ASSERT_EQ(noErr, GetWindowBounds(fWindow, kWindowContentRgn, &content));
    EXPECT_TRUE(EqualRect(&content, &invalid)) << invalid.left << "," << invalid.top;
    Rect port;

    FormWindowEventCallback(fWindow, static_cast<VFormContext*>(fContext));
    GetPortBounds(GetWindowPort(fWindow), &port);
    EXPECT_EQ(port.right - port.left, fContext->GetStoredViewWidth());
    EXPECT_EQ(port.bottom - port.top, fContext->GetStoredViewHeight());
    Send(FormMessage::CloseForm);
    ASSERT_TRUE(GetWindowRecordCopy(fWindow, &record));
    EXPECT_EQ(0, record.updateHold);
}

// The pending drop: its target object's form event 16 runs (here the form method hears it);
// without a target the plug-in window it went to gets area event 82 with the drop description;
// with neither nothing runs.
TEST_F(FormOpeningTest, TheDropGoesToItsTargetsMethods) {
    Open();
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->eventMask.Set(kFormEventDrop, true);
    FormHandlerState state{fContext, nullptr};
    DeliverDrop(state);
    EXPECT_TRUE(fTrace.empty());
    fContext->dropTarget = fContext->GetPageObjects();
    DeliverDrop(state);
    EXPECT_EQ(std::vector<std::string>{"method " + std::to_string(kFormMethodId) + " event 16"},
              fTrace);
    fContext->dropTarget = nullptr;
    Send(FormMessage::CloseForm);
}

TEST_F(FormOpeningTest, ADropOnAPluginWindowSendsItTheAreaEvent) {
    Open();
    Handle area = NewHandleClear(4);
    ASSERT_NE(nullptr, area);
    ASSERT_GT(AddPluginWindowEntry(fWindow, area), 0);
    fContext->dropPluginWindow = fWindow;
    gPluginWindowEvent = EventRecord{};
    FormHandlerState state{fContext, nullptr};
    DeliverDrop(state);
    // The event record is packed: its fields are read into locals first.
    const uint16_t what = gPluginWindowEvent.what;
    const uint32_t message = gPluginWindowEvent.message;
    EXPECT_EQ(kAreaEventDrop, what);
    EXPECT_EQ(ToRef32(fContext->dropInfo), message);
    EXPECT_TRUE(fTrace.empty());
    // A window that is no plug-in window any more gets nothing.
    DisposePluginWindowTable();
    gPluginWindowEvent = EventRecord{};
    DeliverDrop(state);
    const uint16_t none = gPluginWindowEvent.what;
    EXPECT_EQ(0, none);
    fContext->dropPluginWindow = nullptr;
    DisposeHandle(area);
    Send(FormMessage::CloseForm);
}

// A context deleted without its close leaves neither the base form context nor the form
// stack's top entry naming it.
TEST_F(FormOpeningTest, AContextDeletedWithoutItsCloseGivesItsSlotsBack) {
    int previous = 0;
    gBaseFormContext = reinterpret_cast<VFormContext*>(&previous);
    Open();
    ASSERT_EQ(static_cast<VFormContext*>(fContext), gBaseFormContext);
    delete fContext;
    fContext = nullptr;
    EXPECT_EQ(reinterpret_cast<VFormContext*>(&previous), gBaseFormContext);
    gBaseFormContext = nullptr;

    ASSERT_TRUE(PushFormStackWindow(fRecord, fWindow, PStr("Entry")));
    GetFormStackEntry(fRecord, 1)->fContext = ToRef32(&previous);
    fContext = new TestRecordForm(fDescriptor);
    fContext->window = fWindow;
    fContext->formNumber = 1;
    Open();
    ASSERT_EQ(ToRef32(static_cast<VFormContext*>(fContext)),
              GetFormStackEntry(fRecord, 1)->fContext);
    delete fContext;
    fContext = nullptr;
    EXPECT_EQ(ToRef32(&previous), GetFormStackEntry(fRecord, 1)->fContext);
}

namespace {

// The plug-in host's area calls, recorded.
class RecordingAreas final : public IShellPluginHost {
public:
    void CallPluginAreaEvent(Handle area, EventRecord* event, int16_t kind) override {
        calls.push_back({area, event->what, event->message, kind});
    }
    struct Call {
        Handle area;
        uint16_t what;
        uint32_t message;
        int16_t kind;
    };
    std::vector<Call> calls;
};

// Hierarchical lists by reference: reference n is live list n (a tag, never dereferenced);
// each list has at most one owner.
class CountingLists final : public IFormChoiceLists {
public:
    bool IsValidList(const HListRecord* list) override { return Live(list); }
    HListRecord* ListOfReference(int32_t reference) override {
        auto* list = reinterpret_cast<HListRecord*>(intptr_t(reference) * 16);
        return Live(list) ? list : nullptr;
    }
    bool AttachOwner(HListRecord* list, FormRecordHandle owner) override {
        if (!Live(list) || (owners.count(list) && owners[list] != owner)) return false;
        owners[list] = owner;
        return true;
    }
    void ClearOwner(HListRecord* list, FormRecordHandle owner) override {
        if (owners.count(list) && owners[list] == owner) owners.erase(list);
    }
    void DisposeList(HListRecord* list) override {
        disposed.push_back(list);
        live.erase(list);
        owners.erase(list);
    }
    bool Live(const HListRecord* list) const {
        return live.count(const_cast<HListRecord*>(list)) != 0;
    }
    static HListRecord* Tag(int32_t reference) {
        return reinterpret_cast<HListRecord*>(intptr_t(reference) * 16);
    }
    std::set<HListRecord*> live;
    std::map<HListRecord*, FormRecordHandle> owners;
    std::vector<HListRecord*> disposed;
};

void SetLongVariable(const char* name, int32_t value) {
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = value;
    SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
}

// A table context that only counts its unloads.
class CountingTable final : public VDBTableContext {
public:
    explicit CountingTable(Handle descriptor)
        : VDBTableContext(GetOpenDataFile(), descriptor, 1, nullptr, 1) {}
    int32_t CountRecords() override { return 0; }
    int32_t SelectionStamp() override { return 0; }
    Handle CurrentRecordBuffer() override { return nullptr; }
    int32_t CurrentPosition() override { return -1; }
    void SetCurrentPosition(int32_t) override {}
    int16_t GotoPosition(int32_t, bool, bool) override { return 0; }
    int16_t UnloadCurrent(bool keepPosition) override {
        ++unloads;
        kept = keepPosition;
        return 1;
    }
    int16_t DeleteAtPosition(int32_t, bool) override { return 0; }
    int16_t CreateRecord() override { return 0; }
    bool HasPrevious() override { return false; }
    bool HasNext() override { return false; }
    int unloads = 0;
    bool kept = false;
};

WindowRef NewStackWindow(int16_t left) {
    const Rect bounds = {50, left, 150, int16_t(left + 200)};
    return NewCWindow(nullptr, &bounds, PStr("W"), true, 0, reinterpret_cast<WindowRef>(-1), false,
                      0);
}

} // namespace

// The closing form's sub-record forms hear the unload event (24) first.
TEST_F(FormOpeningTest, ClosingSendsTheUnloadEventToTheSubRecordForms) {
    Open();
    Send(FormMessage::CloseForm);
    EXPECT_EQ(std::vector<std::string>{"method " + std::to_string(kFormMethodId) + " event 24"},
              fTrace);
}

// A new record starts with every active object of a record form unmodified.
TEST_F(FormOpeningTest, LoadingARecordClearsTheActiveObjectsModifiedMarks) {
    Open();
    std::vector<ActiveObjectRecord*> actives;
    for (FormRecordHandle r = fContext->GetPageObjects(); r && *r;
         r = FormRecordFromRef((*r)->next))
        if (ActiveObjectRecord* a = ActiveObjectRecordOf(r)) actives.push_back(a);
    ASSERT_FALSE(actives.empty());
    for (ActiveObjectRecord* a : actives)
        a->modified = 1;
    // A page change is pending: no object takes the focus (which clears its own mark too).
    fContext->pendingPage = 2;
    Send(FormMessage::LoadRecord);
    fContext->pendingPage = 0;
    for (ActiveObjectRecord* a : actives)
        EXPECT_EQ(0, a->modified);
    Send(FormMessage::CloseForm);
}

// The windows that methods opened during the load event close down to the form's level + 1;
// a saved record closes them down to the same level.
TEST_F(FormOpeningTest, TheWindowsAboveTheFormsLevelAndOneMoreClose) {
    Open();
    WindowRef below = NewStackWindow(10);
    ASSERT_TRUE(PushFormStackWindow(fRecord, below, PStr("below")));
    fRecord->formStackLockLevel = 0;
    fOnLine = [this](const MethodContext& method) {
        if (method.eventCode != kFormEventLoad) return;
        for (int16_t left : {100, 200, 300})
            ASSERT_TRUE(PushFormStackWindow(fRecord, NewStackWindow(left), PStr("opened")));
        fRecord->formStackLockLevel = 0;
    };
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->eventMask.Set(kFormEventLoad, true);
    Send(FormMessage::LoadRecord);
    fOnLine = nullptr;
    EXPECT_EQ(1, fContext->formStackLevel);
    EXPECT_EQ(2, fRecord->formStackCount);

    ProcessTableState* state = NewProcessTableState(nullptr, 1);
    ASSERT_NE(nullptr, state);
    fStates[0] = state;
    fContext->tableNumber = 1;
    for (int16_t left : {400, 500})
        ASSERT_TRUE(PushFormStackWindow(fRecord, NewStackWindow(left), PStr("opened")));
    fRecord->formStackLockLevel = 0;
    RecordSaved(true, fContext);
    EXPECT_EQ(2, fRecord->formStackCount);
    fStates[0] = nullptr;
    DisposeProcessTableState(state);
    PopFormContextsTo(1);
    Send(FormMessage::CloseForm);
}

// A list form unloads its table's current record when it opens.
TEST_F(FormOpeningTest, AListFormUnloadsItsTablesRecordWhenItOpens) {
    auto* table = new CountingTable(fDescriptor);
    fContext->ShowAsList(table);
    table->Release();
    Send(FormMessage::OpenForm);
    EXPECT_EQ(1, table->unloads);
    Send(FormMessage::CloseForm);
}

// A drop on a plug-in area gives the area the drop event with the drop description, then runs
// the target's drop methods.
TEST_F(FormOpeningTest, ADropOnAPluginAreaGivesItTheDropEventFirst) {
    Open();
    RecordingAreas areas;
    SetShellPluginHost(&areas);
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->eventMask.Set(kFormEventDrop, true);
    FormRecordHandle target = nullptr;
    for (FormRecordHandle r = fContext->GetPageObjects(); r && *r && !target;
         r = FormRecordFromRef((*r)->next))
        if (ActiveObjectRecordOf(r)) target = r;
    ASSERT_NE(nullptr, target);
    const uint8_t kind = RecordAs<ActiveObjectRecord>(target)->displayKind;
    RecordAs<ActiveObjectRecord>(target)->displayKind = 10;
    fContext->dropTarget = target;
    FormHandlerState state{fContext, nullptr};
    DeliverDrop(state);
    ASSERT_EQ(1u, areas.calls.size());
    EXPECT_EQ(reinterpret_cast<Handle>(target), areas.calls[0].area);
    EXPECT_EQ(kAreaEventDrop, areas.calls[0].what);
    EXPECT_EQ(ToRef32(fContext->dropInfo), areas.calls[0].message);
    EXPECT_EQ(kAreaCallEvent, areas.calls[0].kind);
    EXPECT_EQ(std::vector<std::string>{"method " + std::to_string(kFormMethodId) + " event 16"},
              fTrace);
    // Any other object gets no area event.
    RecordAs<ActiveObjectRecord>(target)->displayKind = kind;
    DeliverDrop(state);
    EXPECT_EQ(1u, areas.calls.size());
    fContext->dropTarget = nullptr;
    SetShellPluginHost(nullptr);
    Send(FormMessage::CloseForm);
}

// Before the form closes, the live hierarchical lists its active objects' variables reference
// (on every page) are disposed; a list another object owns is left alone.
TEST_F(FormOpeningTest, ClosingDisposesTheHierarchicalListsOfItsObjects) {
    CountingLists lists;
    SetFormChoiceLists(&lists);
    lists.live = {CountingLists::Tag(1), CountingLists::Tag(3)};
    int other = 0;
    lists.owners[CountingLists::Tag(3)] = reinterpret_cast<FormRecordHandle>(&other);
    Open();
    SetLongVariable("v1", 3); // page 1, the current page: another object's list
    SetLongVariable("v2", 1); // page 2
    Send(FormMessage::CloseForm);
    EXPECT_EQ((std::vector<HListRecord*>{CountingLists::Tag(1)}), lists.disposed);
    EXPECT_TRUE(lists.Live(CountingLists::Tag(3)));
    SetFormChoiceLists(nullptr);
}
