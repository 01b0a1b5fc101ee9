// The command states of record forms: which standard actions the state of the entry allows, and
// the buttons of the page following them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "PascalStrings.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/VariableTables.h"
#include "toolbox/core/Ref32.h"

using namespace kztest;

namespace {

constexpr uint8_t U = kCommandStateUnchanged;

// A record form that is its own navigation list.
class ListRecordForm final : public saisierec, public VFormListContext {
public:
    ListRecordForm()
        : VFormContext(), saisierec(nullptr, Handle(nullptr)), VFormListContext(nullptr, nullptr) {}
};

std::vector<uint8_t> States(saisierec* context, std::initializer_list<int> indices) {
    uint8_t s[kCommandStateCount];
    ComputeCommandStates(context, s);
    std::vector<uint8_t> out;
    for (int i : indices)
        out.push_back(s[i]);
    return out;
}

TEST(FormCommandStatesTest, TheRecordStatesFollowTheEntry) {
    const struct {
        const char* name;
        uint8_t displayOnly;
        uint8_t query;
        int32_t record;
        uint8_t enterable;
        std::vector<uint8_t> records; // 3, 4, 5, 6, 7
    } cases[] = {
        // No table context: no record after or before.
        {"enterable", 0, 0, 1, 1, {0, 0, 0, 0, 1}},
        {"not enterable", 0, 0, 1, 0, {0, 0, 0, 0, 0}},
        {"new record", 0, 0, -3, 1, {0, 0, 0, 0, 0}},
        {"display only", 1, 0, 1, 1, {0, 0, 0, 0, 0}},
        {"query", 0, 1, 1, 1, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saisierec context(nullptr, Handle(nullptr));
        context.displayOnly = c.displayOnly;
        context.queryMode = c.query;
        context.recordNumber = c.record;
        context.enterable = c.enterable;
        EXPECT_EQ(c.records, States(&context, {3, 4, 5, 6, 7}));
        // Clipboard and quit are always there; without a user who has design access (no
        // security manager) both design states are off.
        EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 1}), States(&context, {23, 24, 25, 26}));
        // Without a list every list action is off.
        EXPECT_EQ(std::vector<uint8_t>(7, 0), States(&context, {12, 13, 14, 28, 29, 30, 33}));
        // The window is no modal focus window: the edit states are left unchanged.
        EXPECT_EQ(std::vector<uint8_t>(7, U), States(&context, {17, 18, 19, 20, 21, 22, 31}));
    }
    // Without a form the only page disables all four page actions.
    saisierec context(nullptr, Handle(nullptr));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), States(&context, {8, 9, 10, 11}));
    uint8_t s[kCommandStateCount];
    ComputeCommandStates(nullptr, s);
    EXPECT_EQ(std::vector<uint8_t>(kCommandStateCount, U), std::vector<uint8_t>(s, s + 34));
}

TEST(FormCommandStatesTest, ADialogKeepsItsRecordAndListButtons) {
    DialKzRecord* dialog = reinterpret_cast<DialKzRecord*>(uintptr_t(0x10));
    saisierec context(nullptr, dialog);
    context.enterable = 1;
    context.recordNumber = -3;
    EXPECT_EQ(std::vector<uint8_t>(12, U),
              States(&context, {3, 4, 5, 6, 7, 12, 13, 14, 28, 29, 30, 33}));
    context.dialogRecord = nullptr;
}

// Rows that may not be entered take away adding, editing and deleting them; going to and
// displaying rows stay.
TEST(FormCommandStatesTest, TheListStatesNeedRowsThatMayBeEntered) {
    const struct {
        bool rowsEnterable;
        int32_t selected;
        uint8_t enterable;
        std::vector<uint8_t> states; // 12, 13, 14, 28, 29, 30, 33
    } cases[] = {
        {true, 1, 1, {1, 1, 1, 1, 1, 1, 1}},  {true, 0, 1, {0, 0, 1, 1, 0, 0, 1}},
        {false, 1, 1, {0, 0, 0, 0, 1, 1, 0}}, {false, 0, 1, {0, 0, 0, 0, 0, 0, 0}},
        {true, 1, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rowsEnterable) + " " + std::to_string(c.selected) + " " +
                     std::to_string(c.enterable));
        ListRecordForm form;
        form.listOptions = c.rowsEnterable ? kListRowsEnterable : 0;
        form.selectedCount = c.selected;
        form.enterable = c.enterable;
        EXPECT_EQ(c.states, States(&form, {12, 13, 14, 28, 29, 30, 33}));
    }
}

const char* const kButtonsForm =
    "form formObjectName=\"Entry\" eventMask=0x21000410,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,30,100 name=\"bNext\" variableName=\"bNext\" displayKind=2 "
    "displayOption=3 formatText=\"Next\"\n"
    "variable bounds=40,10,60,100 name=\"bClip\" variableName=\"bClip\" displayKind=2 "
    "displayOption=23 formatText=\"Clipboard\"\n"
    "variable bounds=70,10,90,100 name=\"bPage\" variableName=\"bPage\" displayKind=2 "
    "displayOption=8 formatText=\"Page\"\n"
    "variable bounds=100,10,120,100 name=\"bNone\" variableName=\"bNone\" displayKind=2 "
    "formatText=\"None\"\n"
    "page\n"
    "variable bounds=30,10,50,200 name=\"v2\" variableName=\"v2\"\n";

class FormCommandStatesFormTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kButtonsForm; }
    void SetUp() override {
        InstallFormObjectServices();
        InstallFormObjectContexts();
        FormEventFixture::SetUp();
    }
    void TearDown() override {
        FormEventFixture::TearDown();
        RemoveFormObjectContexts();
        RemoveFormObjectServices();
    }
    std::vector<bool> Disabled() const {
        std::vector<bool> out;
        for (VFormObject_Control* o : Objects())
            out.push_back(o->IsDisabled());
        return out;
    }
};

TEST_F(FormCommandStatesFormTest, TheButtonsFollowTheStatesOfTheirActions) {
    Open();
    ASSERT_EQ(4u, Objects().size());
    fContext->enterable = 1;
    // The opening applied the states: no table context has a next record; page 1 of 2 has a
    // next page; the clipboard is always there; a button without action is left alone.
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), Disabled());
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0}), States(fContext, {8, 9, 10}));
    uint8_t s[kCommandStateCount];
    std::memset(s, U, sizeof s);
    s[8] = 0;
    s[0] = 0;
    EXPECT_TRUE(ApplyCommandStates(fContext, s));
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), Disabled());
    // Leaving every state unchanged changes no button.
    std::memset(s, U, sizeof s);
    EXPECT_FALSE(ApplyCommandStates(fContext, s));
    // The computed states give the page button back; nothing changes the second time.
    EXPECT_TRUE(RefreshCommandStates(nullptr, fContext));
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), Disabled());
    EXPECT_FALSE(RefreshCommandStates(nullptr, fContext));
    // A new record keeps next record off.
    fContext->recordNumber = -3;
    EXPECT_FALSE(RefreshCommandStates(nullptr, fContext));
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), Disabled());
}

TEST_F(FormCommandStatesFormTest, TheLastPageTakesAwayTheNextPageAndTheFirstGivesItBack) {
    Open();
    fContext->enterable = 1;
    ASSERT_TRUE(PerformStandardAction(kStandardActionLastPage, nullptr, fContext));
    EXPECT_EQ(2, fContext->GetCurrentPage());
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 0}), States(fContext, {8, 9, 10, 11}));
    // Next page on the last page and previous page on the first do nothing.
    ASSERT_TRUE(PerformStandardAction(kStandardActionNextPage, nullptr, fContext));
    EXPECT_EQ(2, fContext->GetCurrentPage());
    ASSERT_TRUE(PerformStandardAction(kStandardActionPreviousPage, nullptr, fContext));
    EXPECT_EQ(1, fContext->GetCurrentPage());
    ASSERT_TRUE(PerformStandardAction(kStandardActionPreviousPage, nullptr, fContext));
    EXPECT_EQ(1, fContext->GetCurrentPage());
    // The first page again on page 1 still shows page 1, its buttons attached.
    ASSERT_TRUE(PerformStandardAction(kStandardActionFirstPage, nullptr, fContext));
    EXPECT_EQ(1, fContext->GetCurrentPage());
    EXPECT_EQ(4u, Objects().size());
    EXPECT_EQ(1, fContext->menuStatesDirty);
    EXPECT_EQ(1, fContext->buttonStatesDirty);
}

// A method that rejects the entry during the click event keeps the form open although the
// button's action accepted it.
TEST_F(FormCommandStatesFormTest, ARejectingMethodKeepsTheFormOpen) {
    Open();
    fOnLine = [this](const MethodContext& method) {
        if (method.eventCode == 4) fContext->entryRejected = 1;
    };
    FormRecordHandle button = Objects()[0]->GetRecord();
    ASSERT_TRUE(PerformStandardAction(kStandardActionAccept, button, fContext));
    EXPECT_EQ(1, fContext->entryDone);
    RunObjectClickEvent(fContext, button, 4);
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 4"}), fTrace);
    // Without the rejection the entry stays done.
    fOnLine = nullptr;
    ASSERT_TRUE(PerformStandardAction(kStandardActionAccept, button, fContext));
    RunObjectClickEvent(fContext, button, 4);
    EXPECT_EQ(1, fContext->entryDone);
}

} // namespace

namespace {

// A variable that becomes the page pop-up (display kind 15, which form texts no longer write).
const char* const kPagePopupForm =
    "form formObjectName=\"Entry\" eventMask=0x21000410,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,30,100 name=\"pPages\" variableName=\"pPages\"\n"
    "page\n"
    "page\n"
    "page\n";

class PagePopupTest : public FormCommandStatesFormTest {
protected:
    const char* FormText() const override { return kPagePopupForm; }
};

// The page pop-up asks for the page its value names, after the current event: a real is
// truncated toward zero, a long integer taken to 16 bits, 0 or below asks for nothing.
TEST_F(PagePopupTest, ThePageComesFromTheObjectsValue) {
    Open();
    ASSERT_EQ(1u, Objects().size());
    FormRecordHandle popup = Objects()[0]->GetRecord();
    // A plain variable asks for nothing.
    ValueCell three{};
    three.fType = ValueKind::kReal;
    three.uValue.fReal = 3.0;
    SetVariableValueByName(kVariableScopeProcess, PStr("pPages"), &three);
    constexpr int16_t kNoPage = -1;
    fContext->pendingPage = kNoPage;
    EXPECT_TRUE(PerformStandardAction(kStandardActionPagePopup, popup, fContext));
    EXPECT_EQ(kNoPage, fContext->pendingPage);
    RecordAs<ActiveObjectRecord>(popup)->displayKind = 15;
    struct Row {
        const char* name;
        ValueKind kind;
        double value;
        int16_t pending;
    };
    const Row rows[] = {
        {"3.9", ValueKind::kReal, 3.9, 3},
        {"2 as a long", ValueKind::kLongint, 2, 2},
        {"0.5", ValueKind::kReal, 0.5, 0},
        {"0", ValueKind::kLongint, 0, 0},
        {"-2", ValueKind::kLongint, -2, 0},
        {"-3.9", ValueKind::kReal, -3.9, 0},
        {"65540 (16 bits: 4)", ValueKind::kLongint, 65540, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ValueCell cell{};
        cell.fType = row.kind;
        if (row.kind == ValueKind::kReal)
            cell.uValue.fReal = row.value;
        else
            cell.uValue.fLongint = int32_t(row.value);
        SetVariableValueByName(kVariableScopeProcess, PStr("pPages"), &cell);
        fContext->pendingPage = kNoPage;
        EXPECT_TRUE(PerformStandardAction(kStandardActionPagePopup, popup, fContext));
        EXPECT_EQ(row.pending > 0 ? row.pending : kNoPage, fContext->pendingPage);
        EXPECT_EQ(1, fContext->GetCurrentPage());
    }
    // Without an object the action asks for nothing.
    fContext->pendingPage = kNoPage;
    EXPECT_TRUE(PerformStandardAction(kStandardActionPagePopup, nullptr, fContext));
    EXPECT_EQ(kNoPage, fContext->pendingPage);
}

// The button strip's record actions: the form's click event runs as part of the action, and a
// method that rejects the entry keeps it open; accepting and moving are validated; the
// deletion is confirmed first; the page actions store their number and turn the page.
TEST_F(FormCommandStatesFormTest, TheStripActionsRunTheClickEventAndARejectionKeepsTheEntryOpen) {
    struct Row {
        const char* name;
        uint8_t action;
        bool reject;
        uint8_t done;
        uint8_t cancelled;
        uint8_t stored;
        int events4;
    };
    const Row rows[] = {
        {"cancel", 1, false, 1, 1, 1, 1},
        {"cancel rejected", 1, true, 0, 1, 1, 1},
        {"accept", 2, false, 1, 0, 2, 1},
        {"accept rejected", 2, true, 0, 0, 2, 1},
        {"next record", 3, false, 1, 0, 3, 1},
        {"next record rejected: the number is not stored", 3, true, 0, 0, 0, 1},
        {"last record", 6, false, 1, 0, 6, 1},
        {"unknown", 12, false, 0, 0, 0, 0},
    };
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        fContext->action = 0;
        fOnLine = [this, &row](const MethodContext& method) {
            if (method.eventCode == 4 && row.reject) fContext->entryRejected = 1;
        };
        fTrace.clear();
        PerformStripAction(row.action, fContext);
        EXPECT_EQ(row.done, fContext->entryDone);
        EXPECT_EQ(row.cancelled, fContext->entryCancelled);
        EXPECT_EQ(row.stored, fContext->action);
        int events4 = 0;
        for (const std::string& line : fTrace)
            events4 += line == "method 9001 event 4";
        EXPECT_EQ(row.events4, events4);
    }
    fOnLine = nullptr;
    // The page actions: stored, the page turned.
    fContext->entryDone = 0;
    PerformStripAction(kStandardActionNextPage, fContext);
    EXPECT_EQ(kStandardActionNextPage, fContext->action);
    EXPECT_EQ(2, fContext->GetCurrentPage());
    EXPECT_EQ(0, fContext->entryDone);
    // No context: nothing.
    PerformStripAction(kStandardActionAccept, nullptr);
}

// A form on its only page disables the four page actions.
TEST_F(PagePopupTest, AFormOnItsOnlyPageDisablesThePageActions) {
    Open();
    SetFormHeaderPageCount(fContext->GetFormHeader(), 1);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), States(fContext, {8, 9, 10, 11}));
}

// In query mode the strip's cancel ends the entry without the click event.
TEST_F(FormCommandStatesFormTest, AStripCancelInQueryModeRunsNoClickEvent) {
    Open();
    fContext->queryMode = 1;
    fTrace.clear();
    PerformStripAction(kStandardActionCancel, fContext);
    fContext->queryMode = 0;
    EXPECT_EQ(1, fContext->entryDone);
    EXPECT_EQ(1, fContext->entryCancelled);
    EXPECT_TRUE(fTrace.empty());
}

} // namespace
