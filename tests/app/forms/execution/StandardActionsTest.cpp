// The standard actions a button runs before data entry's own: the entry ends for the record
// actions, the page turns for the page actions, the list actions reach the navigation list, the
// deletions and quitting are confirmed first; and the click event of an object through the form
// objects' interface.
#include <gtest/gtest.h>

#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "DesignAccess.h"
#include "DialogRecorder.h"
#include "FormPageTestSupport.h"
#include "access/VSecurityManager.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormKeys.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/system/VClipScrap.h"

namespace {

// Keeps every dialog form shown with its message and answers as told.
class AnsweringUser final : public kztest::DialogRecorder {
public:
    // The test of the list actions sets no answer and still expects its deletion to go through, so
    // the recorder has to begin by accepting. A test that needs a refusal sets the answer itself.
    AnsweringUser() : DialogRecorder(true) {}
    // A dialog without texts goes the way of one with texts, as a null array and a count of zero,
    // so both kinds take the same path.
    bool RunFormDialog(const unsigned char* form, WindowRef parent) override {
        return RunFormDialogWithTexts(form, parent, nullptr, 0, nullptr);
    }
};

// A record form that is its own navigation list; its row operations are recorded.
class ListRecordForm final : public saisierec, public VFormListContext {
public:
    // VFormContext is a virtual base, so this class, as the most derived one, has to construct it
    // here. What the two other bases name for it in their own initialisers is ignored.
    ListRecordForm()
        : VFormContext(), saisierec(nullptr, Handle(nullptr)), VFormListContext(nullptr, nullptr) {}
    void GoToRow(int32_t row) override { done.push_back("go to " + std::to_string(row)); }
    void OpenRowInDetailForm(bool enterable, int16_t page) override {
        // Both arguments go into the text, so one string comparison checks mode and page together:
        // (true, 1) gives "edit page 1", (false, 1) gives "display page 1".
        done.push_back(std::string(enterable ? "edit" : "display") + " page " +
                       std::to_string(page));
    }
    void AddRecordThroughDetailForm(int16_t page) override {
        done.push_back("add in detail page " + std::to_string(page));
    }
    void AddRecordInList() override { done.push_back("add in list"); }
    void DeleteSelectedRecords() override { done.push_back("delete"); }
    void ValidateCurrentRow() override { done.push_back("check row"); }
    // The calls in their order, compared as a whole by the tests. An empty vector proves that no
    // row operation was reached.
    std::vector<std::string> done;
};

// A record block of the type with its extended properties (null: none) holding the enterable
// byte.
template <typename Record> struct RecordWithExtras {
    explicit RecordWithExtras(uint8_t type) {
        // The block is cleared, so what a test doesn't set is zero, including the reference to the
        // extended properties, where zero means none. The type is written through the general
        // record handle and the block is later read as a Record.
        record = reinterpret_cast<FormRecordHandle>(NewHandleClear(sizeof(Record)));
        (*record)->type = type;
    }
    ~RecordWithExtras() {
        // The record holds the extended properties as a bare 32-bit reference and doesn't own
        // them, so this object disposes both handles. It must therefore outlive each use of the
        // record.
        if (extras) DisposeHandle(extras);
        DisposeHandle(reinterpret_cast<Handle>(record));
    }
    // Gives the reference to store in the record: 0 for a negative argument, else one to a new
    // cleared 40-byte block whose byte 34 holds the argument. Call it once at most for each
    // object, since a single handle is kept for the destructor.
    uint32_t Extras(int enterable) {
        if (enterable < 0) return 0;
        extras = NewHandleClear(40);
        (*extras)[34] = char(enterable);
        return ToRef32(extras);
    }
    FormRecordHandle record = nullptr;
    Handle extras = nullptr;
};

// Each test gets a fresh recorder, installed as the shell's dialogs for the length of the test, so
// a confirmation or alert lands in user.shown and is answered by user.answer.
class StandardActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        charsets.Start();
        SetShellDialogs(&user);
    }
    void TearDown() override {
        // The shell holds a plain pointer to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed.
        SetShellDialogs(nullptr);
        charsets.Stop();
    }
    kztest::CharsetSetUp charsets;
    kztest::ApplicationResourcesInChain resources;
    AnsweringUser user;
};

// Actions 1 to 7 set entryDone and store their own number; 1 and 7 also set entryCancelled. The
// others, among them the list action 12 on a form that is no list and the unknown number 99, still
// answer true but leave the three fields at zero.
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
        // A new context for each case, since entryDone and the stored action of one case would
        // otherwise show in the next.
        saisierec context(nullptr, Handle(nullptr));
        // Action 7 asks for confirmation here too; it answers true because the recorder accepts by
        // default.
        EXPECT_TRUE(PerformStandardAction(c.action, nullptr, &context));
        EXPECT_EQ(context.entryDone, c.done);
        EXPECT_EQ(context.entryCancelled, c.cancelled);
        EXPECT_EQ(context.action, c.stored);
    }
    // Without a context nothing happens.
    EXPECT_TRUE(PerformStandardAction(2, nullptr, nullptr));
}

// Accepted, action 7 ends the entry and stores 7. Refused, 7 and 27 answer false, and both
// entryDone and the stored action stay 0.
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
        saisierec context(nullptr, Handle(nullptr));
        EXPECT_EQ(c.result, PerformStandardAction(c.action, nullptr, &context));
        EXPECT_EQ(c.done, context.entryDone);
        EXPECT_EQ(c.done ? c.action : 0, context.action);
        // This has to stop the test when it fails, because the first element is read below.
        ASSERT_EQ(1u, user.shown.size());
        std::string expected = c.shown;
        // The deletion's dialog is recorded with its message after the colon, while the one for
        // quitting has the form's name alone.
        if (c.action == 7) expected += kztest::IndexedString(kDeleteConfirmList, kDeleteOneItem);
        EXPECT_EQ(expected, user.shown[0]);
    }
    // An empty string from the resources would let the comparisons above pass without any message,
    // so both texts are checked to exist.
    EXPECT_FALSE(kztest::IndexedString(kDeleteConfirmList, kDeleteOneItem).empty());
    EXPECT_FALSE(kztest::IndexedString(kDeleteConfirmList, kDeleteSeveralItem).empty());
}

TEST_F(StandardActionsTest, TheSplitterActionAnswersFalseAndTheClipboardWindowIsShown) {
    struct Clipboard final : IFormClipboardWindow {
        void ShowClipboardWindow() override { ++shown; }
        int shown = 0;
    } clipboard;
    saisierec context(nullptr, Handle(nullptr));
    EXPECT_FALSE(PerformStandardAction(kStandardActionSplitter, nullptr, &context));
    // With no clipboard window installed yet, the action still answers true and does nothing. The
    // final count of 1 therefore comes from the second call.
    EXPECT_TRUE(PerformStandardAction(kStandardActionShowClipboard, nullptr, &context));
    SetFormClipboardWindow(&clipboard);
    EXPECT_TRUE(PerformStandardAction(kStandardActionShowClipboard, nullptr, &context));
    // The window is a local object, so its pointer has to be withdrawn before the test returns.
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
    // Action 14 follows inPlace: in the list when it is set, in the detail form otherwise. Action
    // 28 takes the detail form even with inPlace set, and 33 adds in the list even without it.
    // Action 13 with nothing selected answers true without asking.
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
        // Going to a row uses the current row, hence "go to 2" in the table.
        form.currentRow = 2;
        EXPECT_EQ(c.result, PerformStandardAction(c.action, nullptr, &form));
        EXPECT_EQ(c.done, form.done);
        // A dialog is also expected when a deletion is confirmed: action 13 with enterable rows
        // and at least one selected. With rows that may not be entered, the alert comes instead of
        // the question, so the count stays at 1.
        const bool confirmed = c.action == 13 && c.rowsEnterable && c.selected > 0;
        EXPECT_EQ(c.alert || confirmed ? 1u : 0u, user.shown.size());
        // The count above is checked without stopping the test, so the first element is read only
        // if there is one.
        if (c.alert && !user.shown.empty()) {
            EXPECT_EQ(refused, user.shown[0]);
        }
        // Unlike the record actions, the list actions leave the entry open, even after deleting
        // rows.
        EXPECT_EQ(0, form.entryDone);
    }
}

// The selected count picks the message: 1 takes the item for one record, 3 the item for several. A
// refusal answers false and leaves the list untouched.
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
        // listOptions keeps its default, and the deletion is still allowed, so a new form counts
        // as having enterable rows.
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
        // Having no current row is not a refusal: the actions answer true and reach no row
        // operation.
        form.currentRow = kNoCurrentRow;
        EXPECT_TRUE(PerformStandardAction(action, nullptr, &form));
        EXPECT_TRUE(form.done.empty());
    }
    // A record form that is no list does nothing for the list actions.
    saisierec context(nullptr, Handle(nullptr));
    // The selection can't be asked for without a list, so no confirmation appears. The shown
    // dialogs aren't cleared in this test, so the check after this one covers the loop above as
    // well.
    EXPECT_TRUE(PerformStandardAction(13, nullptr, &context));
    EXPECT_TRUE(user.shown.empty());
}

TEST_F(StandardActionsTest, APageActionWithoutPagesToTurnToLeavesThePage) {
    saisierec context(nullptr, Handle(nullptr));
    // The page is read beforehand, so the test depends on no particular starting number.
    const int32_t page = context.GetCurrentPage();
    for (uint8_t action : {uint8_t(8), uint8_t(9), uint8_t(11)}) {
        EXPECT_TRUE(PerformStandardAction(action, nullptr, &context));
        EXPECT_EQ(context.GetCurrentPage(), page);
        EXPECT_EQ(context.entryDone, 0);
    }
}

TEST_F(StandardActionsTest, TheObjectsReachTheActionsThroughTheirInterface) {
    saisierec context(nullptr, Handle(nullptr));
    // The interface has to be installed before FormObjectContexts is used, and it is removed again
    // at the end of the test.
    InstallFormObjectContexts();
    EXPECT_TRUE(FormObjectContexts().RunStandardAction(1, nullptr, &context));
    EXPECT_EQ(context.entryCancelled, 1);
    // A click event in query mode runs nothing and keeps the entry as it is.
    context.queryMode = 1;
    // A marker: the click event resets this field when it runs, so a 1 that survives shows that
    // query mode stopped it. The same call with query mode off then brings it to 0.
    context.entryRejected = 1;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 1);
    context.queryMode = 0;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 0);
    RemoveFormObjectContexts();
}

// The pasted picture: nothing on the clipboard gives a null handle and 0; a picture gets the six
// bytes of a stored picture (a 32-bit 0 and a 16-bit 1) and the new size, -1 past 32767 bytes.
TEST_F(StandardActionsTest, APastedPictureGetsItsTailAndALimit) {
    struct Row {
        const char* name;
        int32_t size; // of the clipboard's picture, -1 none
        int32_t answer;
        int32_t handleSize; // -1: a null handle
    };
    // Six bytes are added: 100 gives 106, and 32761 gives 32767, the largest size still answered.
    // 32762 gives 32768, so the answer is -1, yet the handle comes back with all 32768 bytes.
    const Row rows[] = {
        {"an empty clipboard", -1, 0, -1},
        {"a small picture", 100, 106, 106},
        {"at the limit", 32761, 32767, 32767},
        {"32762 bytes", 32762, -1, 32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(noErr, ClearClipboard());
        // The size is raised to 0 first, because -1 converted to size_t would ask for an enormous
        // vector. The 0x5A filling tells the picture's bytes from the tail.
        std::vector<uint8_t> picture(size_t(std::max(row.size, 0)), 0x5A);
        if (row.size >= 0) {
            ASSERT_EQ(noErr, PutClipboardFlavor(row.size, kFlavorPicture, picture.data()));
        }
        // Starting from a real 3-byte handle shows that an empty clipboard sets the variable to
        // null and doesn't merely leave it alone.
        Handle h = NewHandle(3);
        PictureCompressionSettings settings;
        EXPECT_EQ(row.answer, PastePicture(true, &settings, &h));
        if (row.handleSize < 0) {
            EXPECT_EQ(nullptr, h);
            continue;
        }
        ASSERT_NE(nullptr, h);
        ASSERT_EQ(row.handleSize, GetHandleSize(h));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*h);
        EXPECT_EQ(0x5A, bytes[0]);
        // The tail is stored high byte first, so the 16-bit 1 ends in the last byte.
        const uint8_t tail[6] = {0, 0, 0, 0, 0, 1};
        EXPECT_EQ(0, std::memcmp(bytes + row.size, tail, 6));
        DisposeHandle(h);
    }
    // Leaves no picture behind on the clipboard, which outlives this test, and gives the next call
    // an empty one.
    ClearClipboard();
    EXPECT_EQ(0, PastePicture(false, nullptr, nullptr));
}

// There are no picture codecs: the compression dialog answers -9955 and changes nothing.
TEST_F(StandardActionsTest, NoPictureCodecsAnswerTheirError) {
    PictureCompressionSettings settings;
    // Both fields get recognisable values, so that any change made by the call would show below.
    settings.codecType = 0x6A706567; // 'jpeg'
    settings.quality = 512;
    EXPECT_EQ(kNoPictureCodecs, AskPictureCompression(&settings));
    EXPECT_EQ(-9955, kNoPictureCodecs);
    EXPECT_EQ(0x6A706567u, settings.codecType);
    EXPECT_EQ(512, settings.quality);
}

// The objects that refuse to be entered: a field or an active object whose extended
// properties clear their enterable byte, a non-enterable variable, a subform with flag bit 3 or
// 4; not without extended properties, nor other records.
TEST_F(StandardActionsTest, TheObjectsThatRefuseEntry) {
    struct Row {
        const char* name;
        uint8_t type;
        int enterable; // the extended properties' byte, -1 none
        uint8_t kind;  // an active object's display kind
        uint16_t subformFlags;
        bool refuses;
    };
    // The flags 0x08 and 0x10 are bits 3 and 4 and each refuses alone, while 0x04, bit 2, doesn't.
    // A display kind of 1 refuses even without extended properties.
    const Row rows[] = {
        {"a field", kFieldRecordType, -1, 0, 0, false},
        {"an enterable field", kFieldRecordType, 1, 0, 0, false},
        {"a non-enterable field", kFieldRecordType, 0, 0, 0, true},
        {"a variable", kActiveObjectRecordType, -1, 0, 0, false},
        {"a variable made non-enterable", kActiveObjectRecordType, 0, 0, 0, true},
        {"a non-enterable variable", kActiveObjectRecordType, -1, 1, 0, true},
        {"a subform", kSubformRecordType, -1, 0, 0x04, false},
        {"a subform, bit 3", kSubformRecordType, -1, 0, 0x08, true},
        {"a subform, bit 4", kSubformRecordType, -1, 0, 0x10, true},
        {"a picture", kPictureRecordType, -1, 0, 0, false},
        {"a list box without its object", kListBoxRecordType, -1, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each kind of record has its own structure, so the block is allocated with the size
        // belonging to its type.
        switch (row.type) {
        case kFieldRecordType: {
            RecordWithExtras<FieldRecord> r(row.type);
            RecordAs<FieldRecord>(r.record)->extendedProperties = r.Extras(row.enterable);
            EXPECT_EQ(row.refuses, ObjectRefusesEntry(r.record));
            break;
        }
        case kActiveObjectRecordType: {
            RecordWithExtras<ActiveObjectRecord> r(row.type);
            RecordAs<ActiveObjectRecord>(r.record)->extendedProperties = r.Extras(row.enterable);
            RecordAs<ActiveObjectRecord>(r.record)->displayKind = row.kind;
            EXPECT_EQ(row.refuses, ObjectRefusesEntry(r.record));
            break;
        }
        case kSubformRecordType: {
            RecordWithExtras<SubformRecord> r(row.type);
            RecordAs<SubformRecord>(r.record)->subformFlags = row.subformFlags;
            EXPECT_EQ(row.refuses, ObjectRefusesEntry(r.record));
            break;
        }
        case kListBoxRecordType: {
            // The cleared block stands for a list box whose object is absent; that must count as
            // enterable.
            RecordWithExtras<ListBoxRecord> r(row.type);
            EXPECT_EQ(row.refuses, ObjectRefusesEntry(r.record));
            break;
        }
        default: {
            RecordWithExtras<PictureRecord> r(row.type);
            EXPECT_EQ(row.refuses, ObjectRefusesEntry(r.record));
            break;
        }
        }
    }
    EXPECT_FALSE(ObjectRefusesEntry(nullptr));
}

// The design-return action: with the switch off nothing; a user with design access sets the
// design-return flag, any other the quit flag. The states 24 and 25 follow.
TEST_F(StandardActionsTest, TheDesignReturnActionAndItsStates) {
    struct Row {
        const char* name;
        bool access;
        uint8_t switchOn;
        bool design;
        bool quit;
        uint8_t s24;
        uint8_t s25;
    };
    const Row rows[] = {
        {"design access", true, 1, true, false, 1, 1},
        {"design access, switch off", true, 0, false, false, 1, 0},
        {"no design access", false, 1, false, true, 0, 0},
        {"no design access, switch off", false, 0, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<kztest::DesignAccess> access;
        // Access lasts as long as this object, which is destroyed at the end of each row, so the
        // later rows run without it.
        if (row.access) access = std::make_unique<kztest::DesignAccess>();
        AppState().designReturnSwitch = row.switchOn;
        // Both flags are application-wide, so they are cleared for each row; otherwise a request
        // from an earlier row would be read as this one's.
        AppState().designReturnRequested = false;
        AppState().quitRequested = false;
        saisierec context(nullptr, Handle(nullptr));
        EXPECT_TRUE(PerformStandardAction(kStandardActionDesignReturn, nullptr, &context));
        EXPECT_EQ(row.design, AppState().designReturnRequested);
        EXPECT_EQ(row.quit, AppState().quitRequested);
        EXPECT_EQ(0, context.entryDone);
        uint8_t s[kCommandStateCount];
        // State 24 follows the access alone, state 25 needs the access and the switch. In the
        // third row the action still requests quitting although state 25 is 0.
        ComputeCommandStates(&context, s);
        EXPECT_EQ(row.s24, s[24]);
        EXPECT_EQ(row.s25, s[25]);
    }
    // The application state is shared with other tests, so the switch is put back on and the
    // requests are withdrawn.
    AppState().designReturnSwitch = 1;
    AppState().designReturnRequested = false;
    AppState().quitRequested = false;
}

// The application's add-subrecord key adds a record in the navigation list; without the key, or
// without an enterable record, it does not.
TEST_F(StandardActionsTest, TheAddSubrecordKeyAddsARowInTheList) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    // The first word packs the key code into the high byte and the character into the low one: 45
    // and 'n' (0x6E) give 0x2D6E. The second word holds the modifiers.
    SetAppSettingsWord(kSettingsWordFirstKey, int16_t(uint16_t(45) << 8 | 'n'));
    SetAppSettingsWord(kSettingsWordFirstKey + 1, int16_t(cmdKey));
    struct Row {
        const char* name;
        uint8_t enterable;
        uint8_t key;
        std::vector<std::string> done;
    };
    const Row rows[] = {
        {"the key", 1, 'n', {"add in list"}},
        {"another Command key", 1, 'm', {}},
        {"a record not enterable", 0, 'n', {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListRecordForm form;
        form.enterable = row.enterable;
        EventRecord e{};
        e.what = keyDown;
        // A key event's message has the same layout, code above character. The 'm' row uses code
        // 46, so it differs from the setting in both parts while the modifier matches.
        e.message = uint32_t(row.key == 'n' ? 45 : 46) << 8 | row.key;
        e.modifiers = cmdKey;
        FormHandlerState state{&form, &e};
        HandleKey(state);
        EXPECT_EQ(row.done, form.done);
    }
    // The settings outlive the test, so the key is cleared again.
    SetAppSettingsWord(kSettingsWordFirstKey, 0);
    SetAppSettingsWord(kSettingsWordFirstKey + 1, 0);
}

// A real deactivation outside the methods asks the navigation list whether its current row may
// be left; an activation, a deactivation of the application's own layering or one while a
// method runs does not.
TEST_F(StandardActionsTest, ARealDeactivationChecksTheListsRow) {
    struct Row {
        const char* name;
        bool active;
        bool real;
        int32_t depth;
        bool checked;
    };
    const Row rows[] = {
        {"a real deactivation", false, true, 0, true},
        {"an activation", true, true, 0, false},
        {"a layering deactivation", false, false, 0, false},
        {"while a method runs", false, true, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListRecordForm form;
        form.methodDepth = row.depth;
        ActivateForm(&form, row.active, row.real);
        EXPECT_EQ(row.checked ? std::vector<std::string>{"check row"} : std::vector<std::string>{},
                  form.done);
        // The last row leaves a depth of 1; it is taken back before the form is destroyed.
        form.methodDepth = 0;
    }
}

} // namespace
