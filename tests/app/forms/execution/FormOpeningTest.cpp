// The opening checks of a record form (form number, the form's group, the table's load group,
// the load) and the window position a closing form keeps for its user.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "FormEventFixture.h"
#include "access/AccessProcessState.h"
#include "access/ProcessTableState.h"
#include "access/VSecurityManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/FormWindowPositions.h"
#include "forms/execution/saisierec.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/services/StorageErrors.h"

using namespace kztest;

namespace {

// Keeps the message of every alert form shown.
class AlertRecorder final : public IShellDialogs {
public:
    bool RunFormDialogWithTexts(const unsigned char* form, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange*) override {
        std::string message;
        for (int32_t i = 0; i < count; ++i)
            if (texts[i].text)
                message.assign(reinterpret_cast<const char*>(texts[i].text + 1), texts[i].text[0]);
        shown.push_back(std::string(reinterpret_cast<const char*>(form + 1), form[0]) + ":" +
                        message);
        return true;
    }
    std::vector<std::string> shown;
};

int gPreviousCalls = 0;
void PreviousUpdate(WindowRef, void*) {
    ++gPreviousCalls;
}
void PreviousEvent(WindowRef, void*) {
    ++gPreviousCalls;
}
int gOwnerTag = 0;

std::string Item(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class FormOpeningTest : public FormEventFixture {
protected:
    void SetUp() override {
        FormEventFixture::SetUp();
        SetShellDialogs(&fAlerts);
        ASSERT_TRUE(InitWindowTable());
    }
    void TearDown() override {
        SetShellDialogs(nullptr);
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

TEST_F(FormOpeningTest, NoFormNumberIsRefused) {
    fContext->formNumber = 0;
    for (auto [list, item] : {std::pair{160, 1}, {56, 5}, {56, 6}, {91, 14}})
        EXPECT_FALSE(Item(int16_t(list), int16_t(item)).empty()) << list << "/" << item;
    ExpectRefused(0);
    EXPECT_EQ(std::vector<std::string>{"attention:" + Item(160, 1)}, Alerts());
}

TEST_F(FormOpeningTest, AUserOutsideTheFormsGroupIsRefused) {
    // Without a security manager no user belongs to any group.
    DestroySecurityManager();
    ExpectRefused(kErrFormAccessRefused);
    EXPECT_EQ(std::vector<std::string>{"attention:" + Item(56, 5) + Item(56, 6)}, Alerts());
}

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
    EXPECT_TRUE(Alerts().empty()); // the database alert, not a message form
}

TEST_F(FormOpeningTest, AFormThatCannotBeLoadedIsRefused) {
    Handle form = PseudoGetResource(0x464F4B7A, kFixtureFormId, true);
    ASSERT_NE(nullptr, form);
    (void)PseudoRemoveResource(form);
    DisposeHandle(form);
    ExpectRefused(kErrFormLoadFailed);
    EXPECT_EQ(std::vector<std::string>{"attention:" + Item(91, 14)}, Alerts());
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
