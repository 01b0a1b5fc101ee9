// The hierarchical list object of forms over a real list in a shown window: what its clicks,
// keys, focus changes, rows and page attachment send as form events and do to the list.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../forms/objects/FormObjectTestSupport.h"
#include "FrameTextEditTestSupport.h"
#include "HierListInputTestBase.h"
#include "HierListTestSupport.h"
#include "PascalStrings.h"
#include "dialogs/FormListServices.h"
#include "dialogs/HierListDrawing.h"
#include "dialogs/HierListInput.h"
#include "forms/definitions/FormHierLists.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_List.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Manager.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/HelpTips.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VKzEvent.h"

namespace {

using formobjects::OwnVariables;
using kzdialogtest::kRowHeight;
using kzdialogtest::kWindowTop;

constexpr uint8_t kPageListAction = 15;
constexpr int32_t kExtrasEnterable = 34;

// The form side: the list the variable references (attached to the asking record), the test
// window, the current page, and the form events the objects send, in order.
class ListContexts : public IFormObjectContexts {
public:
    ListContexts() { SetFormObjectContexts(this); }
    ~ListContexts() override { SetFormObjectContexts(nullptr); }
    ListContexts(const ListContexts&) = delete;
    ListContexts& operator=(const ListContexts&) = delete;

    HListRecord* GetHierListOfObject(FormRecordHandle record) override {
        if (!HListAttachOwner(list, record)) return nullptr;
        return list;
    }
    void HListClearOwner(HListRecord* l, FormRecordHandle record) override {
        ::HListClearOwner(l, record);
    }
    WindowRef GetWindowRef(VFormContext*) override { return window; }
    int32_t GetCurrentPage(VFormContext*) override { return page; }
    bool IsInActiveWindow(VFormContext*) override { return true; }
    int32_t RunFormEventMethods(VFormContext*, int32_t event, VFormObject*) override {
        events.push_back(event);
        return 0;
    }
    void SetDoubleClick(VFormContext*, bool on) override { doubleClick = on; }
    IVariableContext* GetVariableContext(VFormContext*) override { return &variables; }
    bool IsRightToLeftForm(VFormContext*) override { return rightToLeft; }
    void InvalidateRect(VFormContext*, const Rect&) override { ++invalidations; }

    bool rightToLeft = false;
    int invalidations = 0;

    OwnVariables variables;

    HListRecord* list = nullptr;
    WindowRef window = nullptr;
    int32_t page = 1;
    bool doubleClick = false;
    std::vector<int32_t> events;
};

class FormListObjectTest : public kzdialogtest::HierListInputTestBase {
public:
    void SetUp() override {
        HierListInputTestBase::SetUp();
        InstallFormListServices();
        fContexts = std::make_unique<ListContexts>();
        fContexts->window = Window();
        // Apple (Ant, Axe), Banana, Cherry, Date.
        ASSERT_NO_FATAL_FAILURE(NewAppleList({{"Banana", 2}, {"Cherry", 3}, {"Date", 4}}));
        fContexts->list = fList;
        fRecord = NewActiveObjectRecord();
        ASSERT_NE(nullptr, fRecord);
        auto* a = RecordAs<ActiveObjectRecord>(fRecord);
        a->displayKind = 23;
        a->fontSize = 12;
        (*fRecord)->bounds = Rect{10, 10, int16_t(12 + 4 * kRowHeight), 230};
        // In the arena, as objects are, so that the record refers to it.
        fObject = std::make_unique<VFormObject_List>(nullptr, fRecord, 1);
        (*fRecord)->runtimeObject = ToRef32(static_cast<VObject*>(fObject.get()));
        ASSERT_NE(0u, (*fRecord)->runtimeObject);
    }
    void TearDown() override {
        fObject.reset();
        // The control objects' shared text engines hold the language root's manager.
        DisposeSharedTextEngines();
        HListDispose(fList);
        fContexts.reset();
        RemoveFormListServices();
        (*fRecord)->runtimeObject = 0;
        (*fRecord)->next = 0;
        DisposeFormRecords(&fRecord, false);
        HierListInputTestBase::TearDown();
    }

    // The object's enterable option makes the list editable at its layout; every item may be
    // edited.
    void MakeEditable() {
        Handle extras = fObject->GetExtendedProperties(true);
        ASSERT_NE(nullptr, extras);
        (*extras)[kExtrasEnterable] = 1;
        HListUpdateRows(fList);
        for (int32_t row = 1; row <= fList->rowCount; ++row)
            (*HListGetItem(fList, row))->editable = 1;
    }
    // A press at `at` released at `release` 3 ticks later, handed to the object as the form
    // hands it a click (the point global).
    void Click(Point at, Point release) {
        const uint32_t now = TickCount();
        EventRecord down{};
        down.what = mouseDown;
        down.when = now;
        down.where = Global(at);
        EventRecord up = down;
        up.what = mouseUp;
        up.when = now + 3;
        up.where = Global(release);
        up.modifiers = btnState;
        kzplat::PostEvent(down);
        kzplat::PostEvent(up);
        EventRecord taken{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &taken));
        fObject->Click(taken);
        kzplat::AdvanceTicks(3);
        EventRecord e{};
        while (GetNextEvent(everyEvent, &e)) {
        }
    }
    bool Key(uint8_t c) {
        EventRecord e = KeyDownNow(c);
        VKzEvent classic(e);
        fHost.current = &classic;
        const bool answer = fObject->KeyDown(e);
        fHost.current = nullptr;
        return answer;
    }
    // The editable list on its page, row 2 gone to and its edit started.
    void EditRowTwo() {
        MakeEditable();
        fObject->AttachToPage(false);
        fObject->GotoRow(2);
        ASSERT_TRUE(HListIsEditing(fList));
    }
    // Types into the open editor through the list.
    void TypeIntoEditor(uint8_t c) {
        EventRecord e = KeyDownNow(c);
        VKzEvent classic(e);
        fHost.current = &classic;
        bool changed = false;
        HListKey(fList, &e, &changed);
        fHost.current = nullptr;
    }
    static bool HasKey(const uint8_t set[32], uint8_t key) {
        return (set[key / 8] & (1u << (key % 8))) != 0;
    }
    std::vector<int32_t>& Events() { return fContexts->events; }

    std::unique_ptr<ListContexts> fContexts;
    FormRecordHandle fRecord = nullptr;
    std::unique_ptr<VFormObject_List> fObject;
};

TEST_F(FormListObjectTest, AttachingLaysTheListOutAtTheObjectAndSelectsTheFirstRow) {
    fObject->AttachToPage(false);
    EXPECT_EQ(10, fList->bounds.top);
    EXPECT_EQ(230, fList->bounds.right);
    EXPECT_EQ(12, fList->fontSize);
    EXPECT_EQ(1, fList->viewSetUp);
    EXPECT_EQ(1, fList->currentRow);
    EXPECT_EQ(fRecord, HListGetOwner(fList));
    auto* a = RecordAs<ActiveObjectRecord>(fRecord);
    EXPECT_EQ(ToRef32(fList), a->groupLink);
    ASSERT_NE(nullptr, HListScrollBarOf(fList));
    EXPECT_EQ(ToRef32(HListScrollBarOf(fList)), a->controlRef);
    EXPECT_TRUE(Events().empty());

    fObject->DetachFromPage(false);
    EXPECT_EQ(nullptr, HListGetOwner(fList));
    EXPECT_EQ(nullptr, HListScrollBarOf(fList));
    EXPECT_EQ(0u, a->controlRef);
}

// The events of scripted clicks and keys, one row each.
TEST_F(FormListObjectTest, ClicksAndKeysSendTheirEvents) {
    struct Row {
        const char* name;
        std::function<void(FormListObjectTest&)> act;
        std::vector<int32_t> events;
        int16_t currentAfter;
    };
    const std::vector<Row> rows = {
        {"a key that only moves the selection",
         [](FormListObjectTest& t) { EXPECT_FALSE(t.Key(kHListKeyDown)); },
         {31, 4},
         2},
        {"a click on another row",
         [](FormListObjectTest& t) { t.Click(t.TextPoint(3), t.TextPoint(3)); },
         {31, 4},
         3},
        {"a press on the widget released elsewhere changes nothing",
         [](FormListObjectTest& t) { t.Click(t.WidgetPoint(1), t.TextPoint(4)); },
         {},
         1},
        {"a click on the widget expands",
         [](FormListObjectTest& t) { t.Click(t.WidgetPoint(1), t.WidgetPoint(1)); },
         {43, 31, 4},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fObject->AttachToPage(false);
        Events().clear();
        row.act(*this);
        EXPECT_EQ(row.events, Events());
        EXPECT_EQ(row.currentAfter, fList->currentRow);
        TearDown();
        SetUp();
    }
}

TEST_F(FormListObjectTest, ReturnDuringAnEditCommitsSendsDataChangeAndIsNoNavigationKey) {
    MakeEditable();
    fObject->AttachToPage(false);
    fObject->GotoRow(2);
    ASSERT_TRUE(fObject->GotoRowStartedEdit());
    ASSERT_TRUE(HListIsEditing(fList));
    uint8_t set[32] = {0};
    fObject->GetNavigationKeys(set);
    EXPECT_TRUE(HasKey(set, 9));
    EXPECT_FALSE(HasKey(set, 13));
    EXPECT_FALSE(HasKey(set, 3));
    TypeIntoEditor('Z');
    Events().clear();
    EXPECT_FALSE(Key(kHListKeyReturn));
    EXPECT_FALSE(HListIsEditing(fList));
    // The edit's data change first; then the list takes the key as any Return (a click).
    EXPECT_EQ((std::vector<int32_t>{20, 4}), Events());
    EXPECT_EQ("Z", kztest::TextOf(HListGetItem(fList, 2)));
    // With the edit over, Return navigates again.
    uint8_t after[32] = {0};
    fObject->GetNavigationKeys(after);
    EXPECT_TRUE(HasKey(after, 13));
}

TEST_F(FormListObjectTest, GotoRowZeroWithNothingSelectedSelectsItemOne) {
    fObject->AttachToPage(false);
    fList->currentRow = 0;
    fObject->GotoRow(0);
    EXPECT_EQ(1, fList->currentRow);
    // The list is not editable: no edit starts.
    EXPECT_FALSE(fObject->GotoRowStartedEdit());
    EXPECT_FALSE(HListIsEditing(fList));
    // A row selects its item; past the rows nothing changes.
    fObject->GotoRow(3);
    EXPECT_EQ(3, fList->currentRow);
    fObject->GotoRow(99);
    EXPECT_EQ(3, fList->currentRow);
}

TEST_F(FormListObjectTest, LosingTheFocusWithValidateSendsLoseFocusThenDataChange) {
    ASSERT_NO_FATAL_FAILURE(EditRowTwo());
    TypeIntoEditor('Q');
    Events().clear();
    EXPECT_TRUE(fObject->LoseFocus(true));
    EXPECT_EQ((std::vector<int32_t>{14, 20}), Events());
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ(2, fList->lastEditedRow);
}

TEST_F(FormListObjectTest, LosingTheFocusWithoutValidateDropsTheEdit) {
    ASSERT_NO_FATAL_FAILURE(EditRowTwo());
    const std::string before = kztest::TextOf(HListGetItem(fList, 2));
    TypeIntoEditor('Q');
    Events().clear();
    EXPECT_TRUE(fObject->LoseFocus(false));
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ(before, kztest::TextOf(HListGetItem(fList, 2)));
}

TEST_F(FormListObjectTest, StandardActionFifteenOnPageThreeSelectsRowThree) {
    RecordAs<ActiveObjectRecord>(fRecord)->displayOption = kPageListAction;
    fContexts->page = 3;
    fObject->AttachToPage(false);
    EXPECT_EQ(3, fList->currentRow);
    // A page past the rows leaves the selection.
    fObject->DetachFromPage(false);
    fContexts->page = 40;
    fObject->AttachToPage(false);
    EXPECT_EQ(3, fList->currentRow);
}

TEST_F(FormListObjectTest, AListOwnedByAnotherObjectIsNoList) {
    int other = 0;
    ASSERT_TRUE(HListAttachOwner(fList, &other));
    fObject->AttachToPage(false);
    EXPECT_EQ(0, fList->viewSetUp);
    Events().clear();
    EXPECT_FALSE(Key(kHListKeyDown));
    fObject->GotoRow(1);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(&other, HListGetOwner(fList));
    HListClearOwner(fList, &other);
}

TEST_F(FormListObjectTest, TheWheelScrollsByRowsDownForPositiveDeltas) {
    fObject->AttachToPage(false);
    HListSetExpanded(HListGetItem(fList, 1), fList, true);
    HListRebuildRows(fList);
    ASSERT_EQ(6, fList->rowCount);
    EventRecord wheel{};
    wheel.what = 39;
    wheel.message = 2;
    EXPECT_TRUE(fObject->HandleEvent(wheel));
    EXPECT_EQ(2, fList->topRow);
    wheel.message = -1;
    EXPECT_TRUE(fObject->HandleEvent(wheel));
    EXPECT_EQ(1, fList->topRow);
}

// The tip of a row: only a row whose own text its room cuts shows it, over the row.
TEST_F(FormListObjectTest, ARowTipShowsOnlyACutText) {
    (*fRecord)->bounds = Rect{10, 10, int16_t(12 + 4 * kRowHeight), 130};
    HListUpdateRows(fList);
    HListSetItemText(fList, HListGetItem(fList, 2), kztest::PStr("Banana split with cream"));
    fObject->AttachToPage(false);
    IFormHierLists& lists = FormHierLists();
    // A point in the row, inside the narrow content.
    auto Inside = [this](int32_t row) {
        Point p = TextPoint(row);
        p.h = int16_t(fList->content.left + 20);
        return p;
    };
    FormHListTip tip;
    ASSERT_TRUE(lists.TruncatedRowAt(fList, Inside(2), &tip));
    EXPECT_EQ("Banana split with cream",
              std::string(reinterpret_cast<const char*>(tip.text + 1), tip.text[0]));
    const Rect row = HListRowRect(fList, 2);
    EXPECT_EQ(row.top, tip.row.top);
    EXPECT_EQ(row.bottom, tip.row.bottom);
    // "Date" fits; an item drawn by its own procedure has no tip.
    EXPECT_FALSE(lists.TruncatedRowAt(fList, Inside(4), &tip));
    // The object shows it over the row while the mouse rests on it.
    EventRecord move{};
    move.what = mouseUp;
    move.when = TickCount();
    move.where = Global(Inside(2));
    kzplat::PostEvent(move);
    EventRecord e{};
    while (GetNextEvent(everyEvent, &e)) {
    }
    fObject->ShowHelpTip(-1);
    const uint8_t* shown = GetHelpTipText();
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ("Banana split with cream",
              std::string(reinterpret_cast<const char*>(shown + 1), shown[0]));
    EXPECT_EQ(row.top + kWindowTop, GetHelpTipHotRect().top);
    HideHelpTip();
    (*HListGetItem(fList, 2))->drawProc = [](const HListRowDrawBlock*) {};
    EXPECT_FALSE(lists.TruncatedRowAt(fList, Inside(2), &tip));
    (*HListGetItem(fList, 2))->drawProc = nullptr;
}

// The value's change stamp decides a refresh: a new layout that keeps the record's scroll bar,
// and no list once the variable names none.
TEST_F(FormListObjectTest, ARefreshFollowsTheVariable) {
    auto* a = RecordAs<ActiveObjectRecord>(fRecord);
    a->variableName[0] = 5;
    std::memcpy(a->variableName + 1, "vList", 5);
    ValueCell reference{};
    reference.fType = ValueKind::kLongint;
    reference.uValue.fLongint = HListReference(fList);
    ASSERT_TRUE(SetVariable(&fContexts->variables, kVariableScopeProcess, kztest::PStr("vList"),
                            &reference));
    fObject->AttachToPage(false);
    const uint32_t bar = a->controlRef;
    ASSERT_NE(0u, bar);
    EXPECT_TRUE(fObject->RefreshDynamicContent(false));
    EXPECT_FALSE(fObject->RefreshDynamicContent(false));
    // Written again: laid out again with the same bar.
    fList->bounds = Rect{0, 0, 0, 0};
    ASSERT_TRUE(SetVariable(&fContexts->variables, kVariableScopeProcess, kztest::PStr("vList"),
                            &reference));
    EXPECT_TRUE(fObject->RefreshDynamicContent(false));
    EXPECT_EQ(10, fList->bounds.top);
    EXPECT_EQ(bar, a->controlRef);
    EXPECT_EQ(ToRef32(HListScrollBarOf(fList)), bar);
    EXPECT_EQ(ToRef32(fList), a->groupLink);
    // A variable that names no list: no list kept.
    fContexts->list = nullptr;
    ValueCell none{};
    none.fType = ValueKind::kLongint;
    none.uValue.fLongint = 0;
    ASSERT_TRUE(
        SetVariable(&fContexts->variables, kVariableScopeProcess, kztest::PStr("vList"), &none));
    EXPECT_TRUE(fObject->RefreshDynamicContent(false));
    EXPECT_EQ(0u, a->groupLink);
    fContexts->list = fList;
    fObject->DetachFromPage(false);
    EXPECT_EQ(nullptr, HListScrollBarOf(fList));
}

// A move takes the list and its scroll bar with the object.
TEST_F(FormListObjectTest, AnOffsetMovesTheListAndItsBar) {
    fObject->AttachToPage(false);
    ControlRef bar = HListScrollBarOf(fList);
    ASSERT_NE(nullptr, bar);
    Rect before{0, 0, 0, 0};
    GetControlBounds(bar, &before);
    const Rect oldRect = (*fRecord)->bounds;
    Rect newRect = oldRect;
    OffsetRect(&newRect, 30, 12);
    (*fRecord)->bounds = newRect;
    fObject->Offset(oldRect, newRect);
    EXPECT_EQ(newRect.top, fList->bounds.top);
    EXPECT_EQ(newRect.left, fList->bounds.left);
    EXPECT_EQ(bar, HListScrollBarOf(fList));
    Rect after{0, 0, 0, 0};
    GetControlBounds(bar, &after);
    EXPECT_EQ(before.left + 30, after.left);
    EXPECT_EQ(before.top + 12, after.top);
}

// The owner view answers for the record that owns a list: its form's direction, its look, its
// invalidation; any other owner gets the defaults.
TEST_F(FormListObjectTest, TheOwnerViewAnswersFromTheOwnersObject) {
    IHListOwnerView& view = HListOwnerView();
    EXPECT_FALSE(view.RightToLeft(fRecord));
    fContexts->rightToLeft = true;
    EXPECT_TRUE(view.RightToLeft(fRecord));
    EXPECT_EQ(GetLookNumber(nullptr), view.LookNumber(fRecord));
    const int before = fContexts->invalidations;
    view.Invalidate(fRecord);
    EXPECT_GT(fContexts->invalidations, before);
    // Not a record: the system's direction, nothing invalidated.
    int other = 0;
    EXPECT_FALSE(view.RightToLeft(&other));
    const int now = fContexts->invalidations;
    view.Invalidate(&other);
    EXPECT_EQ(now, fContexts->invalidations);
    // A record whose object is gone is no owner either.
    (*fRecord)->runtimeObject = 0;
    EXPECT_FALSE(view.RightToLeft(fRecord));
    (*fRecord)->runtimeObject = ToRef32(static_cast<VObject*>(fObject.get()));
}

} // namespace
