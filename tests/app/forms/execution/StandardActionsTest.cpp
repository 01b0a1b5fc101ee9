// The standard actions a button runs before data entry's own: the entry ends for the record
// actions, the page turns for the page actions, the list actions reach the navigation list, the
// deletions and quitting are confirmed first; and the click event of an object through the form
// objects' interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "DialogRecorder.h"
#include "FormPageTestSupport.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"

namespace {

// Keeps every dialog form shown with its message and answers as told.
class AnsweringUser final : public kztest::DialogRecorder {
public:
    AnsweringUser() : DialogRecorder(true) {}
    bool RunFormDialog(const unsigned char* form, WindowRef parent) override {
        return RunFormDialogWithTexts(form, parent, nullptr, 0, nullptr);
    }
};

// A record form that is its own navigation list; its row operations are recorded.
class ListRecordForm final : public saisierec, public VFormListContext {
public:
    ListRecordForm()
        : VFormContext(nullptr, false), saisierec(Handle(nullptr)),
          VFormListContext(nullptr, nullptr) {}
    void GoToRow(int32_t row) override { done.push_back("go to " + std::to_string(row)); }
    void OpenRowInDetailForm(bool enterable, int16_t page) override {
        done.push_back(std::string(enterable ? "edit" : "display") + " page " +
                       std::to_string(page));
    }
    void AddRecordThroughDetailForm(int16_t page) override {
        done.push_back("add in detail page " + std::to_string(page));
    }
    void AddRecordInList() override { done.push_back("add in list"); }
    void DeleteSelectedRecords() override { done.push_back("delete"); }
    std::vector<std::string> done;
};

class StandardActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        charsets.Start();
        SetShellDialogs(&user);
    }
    void TearDown() override {
        SetShellDialogs(nullptr);
        charsets.Stop();
    }
    kztest::CharsetSetUp charsets;
    kztest::ApplicationResourcesInChain resources;
    AnsweringUser user;
};

TEST_F(StandardActionsTest, TheRecordActionsEndTheEntryAndTheOthersAnswerTrue) {
    const struct {
        uint8_t action;
        uint8_t done;
        uint8_t cancelled;
        uint8_t stored;
    } cases[] = {
        {1, 1, 1, 1},  {2, 1, 0, 2},  {3, 1, 0, 3},  {4, 1, 0, 4},  {5, 1, 0, 5},
        {6, 1, 0, 6},  {7, 1, 1, 7},  {0, 0, 0, 0},  {12, 0, 0, 0}, {24, 0, 0, 0},
        {26, 0, 0, 0}, {32, 0, 0, 0}, {99, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        saisierec context(Handle(nullptr));
        EXPECT_TRUE(PerformStandardAction(c.action, nullptr, &context));
        EXPECT_EQ(context.entryDone, c.done);
        EXPECT_EQ(context.entryCancelled, c.cancelled);
        EXPECT_EQ(context.action, c.stored);
    }
    // Without a context nothing happens.
    EXPECT_TRUE(PerformStandardAction(2, nullptr, nullptr));
}

TEST_F(StandardActionsTest, DeletingAndQuittingAskFirstAndARefusalChangesNothing) {
    const struct {
        uint8_t action;
        bool answer;
        bool result;
        uint8_t done;
        const char* shown;
    } cases[] = {
        {7, true, true, 1, "daccord:"},
        {7, false, false, 0, "daccord:"},
        {27, false, false, 0, "areyousur:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        user.shown.clear();
        user.answer = c.answer;
        saisierec context(Handle(nullptr));
        EXPECT_EQ(c.result, PerformStandardAction(c.action, nullptr, &context));
        EXPECT_EQ(c.done, context.entryDone);
        EXPECT_EQ(c.done ? c.action : 0, context.action);
        ASSERT_EQ(1u, user.shown.size());
        std::string expected = c.shown;
        if (c.action == 7) expected += kztest::IndexedString(kDeleteConfirmList, kDeleteOneItem);
        EXPECT_EQ(expected, user.shown[0]);
    }
    EXPECT_FALSE(kztest::IndexedString(kDeleteConfirmList, kDeleteOneItem).empty());
    EXPECT_FALSE(kztest::IndexedString(kDeleteConfirmList, kDeleteSeveralItem).empty());
}

TEST_F(StandardActionsTest, TheSplitterActionAnswersFalseAndTheClipboardWindowIsShown) {
    struct Clipboard final : IFormClipboardWindow {
        void ShowClipboardWindow() override { ++shown; }
        int shown = 0;
    } clipboard;
    saisierec context(Handle(nullptr));
    EXPECT_FALSE(PerformStandardAction(kStandardActionSplitter, nullptr, &context));
    EXPECT_TRUE(PerformStandardAction(kStandardActionShowClipboard, nullptr, &context));
    SetFormClipboardWindow(&clipboard);
    EXPECT_TRUE(PerformStandardAction(kStandardActionShowClipboard, nullptr, &context));
    SetFormClipboardWindow(nullptr);
    EXPECT_EQ(1, clipboard.shown);
    EXPECT_EQ(0, context.entryDone);
}

// The list actions with rows that may be entered and with rows that may not: then the adding,
// editing and deleting ones are refused with an alert, and going to and displaying rows stay.
TEST_F(StandardActionsTest, TheListActionsReachTheListOnlyWhileItsRowsMayBeEntered) {
    const std::string refused =
        "attention:" + kztest::IndexedString(kRecordEntryList, kRowsNotEnterableItem);
    EXPECT_FALSE(kztest::IndexedString(kRecordEntryList, kRowsNotEnterableItem).empty());
    const struct {
        uint8_t action;
        bool rowsEnterable;
        bool inPlace;
        int32_t selected;
        bool result;
        std::vector<std::string> done;
        bool alert;
    } cases[] = {
        {12, true, false, 1, true, {"edit page 1"}, false},
        {30, true, false, 1, true, {"display page 1"}, false},
        {14, true, false, 0, true, {"add in detail page 1"}, false},
        {14, true, true, 0, true, {"add in list"}, false},
        {28, true, true, 0, true, {"add in detail page 1"}, false},
        {33, true, false, 0, true, {"add in list"}, false},
        {29, true, false, 1, true, {"go to 2"}, false},
        {13, true, false, 1, true, {"delete"}, false},
        {13, true, false, 0, true, {}, false},
        {12, false, false, 1, false, {}, true},
        {13, false, false, 1, false, {}, true},
        {14, false, true, 0, false, {}, true},
        {28, false, false, 0, false, {}, true},
        {33, false, false, 0, false, {}, true},
        {29, false, false, 1, true, {"go to 2"}, false},
        {30, false, false, 1, true, {"display page 1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.rowsEnterable ? " enterable" : " not"));
        user.shown.clear();
        ListRecordForm form;
        form.listOptions = c.rowsEnterable ? kListRowsEnterable : 0;
        form.enterableInPlace = c.inPlace ? 1 : 0;
        form.selectedCount = c.selected;
        form.currentRow = 2;
        EXPECT_EQ(c.result, PerformStandardAction(c.action, nullptr, &form));
        EXPECT_EQ(c.done, form.done);
        const bool confirmed = c.action == 13 && c.rowsEnterable && c.selected > 0;
        EXPECT_EQ(c.alert || confirmed ? 1u : 0u, user.shown.size());
        if (c.alert && !user.shown.empty()) {
            EXPECT_EQ(refused, user.shown[0]);
        }
        EXPECT_EQ(0, form.entryDone);
    }
}

TEST_F(StandardActionsTest, DeletingTheSelectionAsksForOneOrSeveralAndARefusalDeletesNothing) {
    const struct {
        int32_t selected;
        bool answer;
        int16_t item;
        bool deleted;
    } cases[] = {{1, true, kDeleteOneItem, true},
                 {3, true, kDeleteSeveralItem, true},
                 {3, false, kDeleteSeveralItem, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        user.shown.clear();
        user.answer = c.answer;
        ListRecordForm form;
        form.selectedCount = c.selected;
        EXPECT_EQ(c.deleted, PerformStandardAction(kStandardActionDeleteRows, nullptr, &form));
        EXPECT_EQ(c.deleted ? 1u : 0u, form.done.size());
        ASSERT_EQ(1u, user.shown.size());
        EXPECT_EQ("daccord:" + kztest::IndexedString(kDeleteConfirmList, c.item), user.shown[0]);
    }
}

TEST_F(StandardActionsTest, AListWithoutACurrentRowOpensAndGoesToNothing) {
    for (uint8_t action : {uint8_t(12), uint8_t(29), uint8_t(30)}) {
        ListRecordForm form;
        form.currentRow = kNoCurrentRow;
        EXPECT_TRUE(PerformStandardAction(action, nullptr, &form));
        EXPECT_TRUE(form.done.empty());
    }
    // A record form that is no list does nothing for the list actions.
    saisierec context(Handle(nullptr));
    EXPECT_TRUE(PerformStandardAction(13, nullptr, &context));
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(StandardActionsTest, APageActionWithoutPagesToTurnToLeavesThePage) {
    saisierec context(Handle(nullptr));
    const int32_t page = context.GetCurrentPage();
    for (uint8_t action : {uint8_t(8), uint8_t(9), uint8_t(11)}) {
        EXPECT_TRUE(PerformStandardAction(action, nullptr, &context));
        EXPECT_EQ(context.GetCurrentPage(), page);
        EXPECT_EQ(context.entryDone, 0);
    }
}

TEST_F(StandardActionsTest, TheObjectsReachTheActionsThroughTheirInterface) {
    saisierec context(Handle(nullptr));
    InstallFormObjectContexts();
    EXPECT_TRUE(FormObjectContexts().RunStandardAction(1, nullptr, &context));
    EXPECT_EQ(context.entryCancelled, 1);
    // A click event in query mode runs nothing and keeps the entry as it is.
    context.queryMode = 1;
    context.entryRejected = 1;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 1);
    context.queryMode = 0;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 0);
    RemoveFormObjectContexts();
}

} // namespace
