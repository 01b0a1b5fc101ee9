// The hierarchical list under the user's hand: clicks, keys and in-place editing, driven by
// scripted mouse and key events in a shown window.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FrameTextEditTestSupport.h"
#include "HierListInputTestBase.h"
#include "HierListTestSupport.h"
#include "PascalStrings.h"
#include "dialogs/HierListDrawing.h"
#include "dialogs/HierListInput.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/execution/ArrayValues.h"
#include "forms/execution/EntryFilters.h"
#include "toolbox/system/VKzEvent.h"

namespace {

using kztest::Append;
using kztest::PStr;

using kzdialogtest::kRowHeight;

class HierListInputTest : public kzdialogtest::HierListInputTestBase {
protected:
    void SetUp() override {
        HierListInputTestBase::SetUp();
        SharedTypeAheadBuffer().Clear();
        // Apple (Ant, Axe), Banana, Banana1234, Banana1235, Cherry, Date (Dog).
        ASSERT_NO_FATAL_FAILURE(NewAppleList(
            {{"Banana", 2}, {"Banana1234", 3}, {"Banana1235", 4}, {"Cherry", 5}, {"Date", 6}}));
        HListItemHandle df = nullptr, dl = nullptr;
        Append(fList, "Dog", 61, &df, &dl);
        (*fTopItems.back())->firstChild = df;
        // Four rows show.
        fList->bounds = Rect{10, 10, int16_t(12 + 4 * kRowHeight), 230};
        HListSetupView(fList, Window(), nullptr, 0, nullptr, false);
        ASSERT_EQ(kRowHeight, fList->rowHeight);
    }
    void TearDown() override {
        HListDispose(fList);
        HierListInputTestBase::TearDown();
    }

    static EventRecord Mouse(EventKind what, uint32_t when, Point local, EventModifiers mods) {
        EventRecord e{};
        e.what = what;
        e.when = when;
        e.where = Global(local);
        e.modifiers = EventModifiers(mods | (what == mouseUp ? btnState : 0));
        return e;
    }
    // A press at `at` with the modifiers, released at `release` 3 ticks later; the list's
    // answer. The events still queued afterwards are taken.
    int16_t Click(Point at, EventModifiers mods = 0, const Point* release = nullptr) {
        const uint32_t now = TickCount();
        kzplat::PostEvent(Mouse(mouseDown, now, at, mods));
        kzplat::PostEvent(Mouse(mouseUp, now + 3, release ? *release : at, mods));
        EventRecord down{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &down));
        down.where = at;
        fItemHit = 0;
        const int16_t answer = HListClick(fList, &down, &fItemHit);
        kzplat::AdvanceTicks(3);
        EventRecord e{};
        while (GetNextEvent(everyEvent, &e)) {
        }
        return answer;
    }
    // A key-down of the character now; the list's answer.
    int16_t Key(uint8_t c, EventModifiers mods = 0) {
        EventRecord e = KeyDownNow(c, mods);
        VKzEvent classic(e);
        fHost.current = &classic;
        fTextChanged = false;
        const int16_t answer = HListKey(fList, &e, &fTextChanged);
        fHost.current = nullptr;
        return answer;
    }
    std::set<int32_t> Selected() const {
        std::set<int32_t> out;
        for (int32_t row = 1; row <= fList->rowCount; ++row)
            if (HListItemHandle item = HListGetItem(fList, row); item && (*item)->selected)
                out.insert(row);
        return out;
    }
    // The event flags: S selection, E expanded, C collapsed, U userActed.
    std::string Flags() const {
        std::string out;
        if (fList->selectionEvent) out += 'S';
        if (fList->expandedEvent) out += 'E';
        if (fList->collapsedEvent) out += 'C';
        if (fList->userActed) out += 'U';
        return out;
    }
    // Makes row current as a plain click would leave it.
    void Current(int32_t row) {
        HListSetMultipleSelection(fList, false);
        if (HListItemHandle item = HListGetSelectedItem(fList)) (*item)->selected = 0;
        fList->currentRow = int16_t(row);
        if (HListItemHandle item = HListGetSelectedItem(fList)) (*item)->selected = 1;
    }
    std::string EditorText() const {
        VFilteredTextEdit* editor = HListEditor(fList);
        if (!editor) return "-";
        VText text;
        editor->GetText(text, 0, -1);
        Str255 p = {0};
        text.ToPString(p, 255, kCharSetMac);
        return std::string(reinterpret_cast<char*>(p + 1), p[0]);
    }

    int16_t fItemHit = 0;
    bool fTextChanged = false;
};

// --- one table over the mouse and key edge cases ---

struct Gesture {
    enum Kind { kClick, kKey, kWait } kind;
    int32_t row = 0;             // kClick: the row clicked (0: below the last row)
    EventModifiers mods = 0;     // of the click or the key
    uint8_t key = 0;             // kKey
    int32_t ticks = 0;           // kWait
    bool widget = false;         // kClick: on the disclosure widget
    bool releaseOutside = false; // kClick: the button released far from the press
};
Gesture ClickRow(int32_t row, EventModifiers mods = 0) {
    return Gesture{Gesture::kClick, row, mods};
}
Gesture Widget(int32_t row, bool outside) {
    Gesture g{Gesture::kClick, row};
    g.widget = true;
    g.releaseOutside = outside;
    return g;
}
Gesture Press(uint8_t key, EventModifiers mods = 0) {
    Gesture g{Gesture::kKey};
    g.key = key;
    g.mods = mods;
    return g;
}
Gesture Wait(int32_t ticks) {
    Gesture g{Gesture::kWait};
    g.ticks = ticks;
    return g;
}
std::vector<Gesture> Type(const std::string& text, int32_t ticksApart = 2) {
    std::vector<Gesture> out;
    for (char c : text) {
        out.push_back(Press(uint8_t(c)));
        out.push_back(Wait(ticksApart));
    }
    return out;
}

struct GestureRow {
    const char* what;
    std::function<void(HListRef)> prepare;
    int32_t current; // before the gestures
    std::vector<Gesture> gestures;
    int16_t answer; // of the last gesture
    int32_t currentAfter;
    std::set<int32_t> selected;
    std::string flags;
    int32_t rowCount = 6;
    int32_t topRow = 0;
};

void Multi(HListRef list) {
    list->multiAllowed = 1;
}
void NoToggle(HListRef list) {
    list->doubleClickToggles = 0;
}
// Two rows: Apple and Banana.
void Short(HListRef list) {
    for (int32_t row = 6; row >= 3; --row)
        HListRemoveItem(list, HListGetItem(list, row), true);
    HListUpdateRows(list);
}
void ExpandApple(HListRef list) {
    HListSetExpanded(HListGetItem(list, 1), list, true);
    HListRebuildRows(list);
}

TEST_F(HierListInputTest, MouseAndKeysAsScriptedSequences) {
    // Rows, collapsed: 1 Apple (Ant, Axe), 2 Banana, 3 Banana1234, 4 Banana1235, 5 Cherry,
    // 6 Date (Dog); 4 rows show.
    // clang-format off
    const std::vector<GestureRow> rows = {
        // what, prepare, current before, gestures, answer, current after, selected, flags,
        // rows, topRow
        {"a click below the last row clears the selection", Short, 2, {ClickRow(0)}, 0, 0, {}, "SU", 2},
        {"two clicks on different rows are two single clicks", nullptr, 0, {ClickRow(2), Wait(5), ClickRow(3)}, 0, 3, {3}, "SU"},
        {"a double-click on a leaf goes to the owner", nullptr, 0, {ClickRow(2), Wait(5), ClickRow(2)}, 1, 2, {2}, "U"},
        {"a double-click needs the row to be current", nullptr, 0, {ClickRow(2), Press(kHListKeyUp), ClickRow(2)}, 0, 2, {2}, "SU"},
        {"doubleClickToggles expands a parent", nullptr, 0, {ClickRow(1), Wait(5), ClickRow(1)}, 1, 1, {1}, "EU", 8},
        {"without doubleClickToggles a parent is reported", NoToggle, 0, {ClickRow(1), Wait(5), ClickRow(1)}, 1, 1, {1}, "U"},
        {"a pause past the double-click time makes two clicks", nullptr, 0, {ClickRow(2), Wait(40), ClickRow(2)}, 0, 2, {2}, "SU"},
        {"Shift selects the range downward", Multi, 1, {ClickRow(3, shiftKey)}, 0, 3, {1, 2, 3}, "SU"},
        {"Shift selects the range upward", Multi, 4, {ClickRow(2, shiftKey)}, 0, 2, {2, 3, 4}, "SU"},
        {"Command adds a row", Multi, 1, {ClickRow(3, cmdKey)}, 0, 3, {1, 3}, "SU"},
        {"Command again takes it away", Multi, 1, {ClickRow(3, cmdKey), Wait(40), ClickRow(3, cmdKey)}, 0, 1, {1}, "SU"},
        {"without multiAllowed Shift is a plain click", nullptr, 1, {ClickRow(3, shiftKey)}, 0, 3, {3}, "SU"},
        {"the widget released outside changes nothing", nullptr, 2, {Widget(1, true)}, 0, 2, {2}, ""},
        {"the widget released inside expands and selects", nullptr, 2, {Widget(1, false)}, 0, 1, {1}, "SEU", 8},
        {"the widget of an expanded parent collapses it", ExpandApple, 1, {Widget(1, false)}, 0, 1, {1}, "SCU"},
        {"keys 45 ticks apart make one prefix", nullptr, 0, {Press('a'), Wait(45), Press('x')}, 1, 2, {2}, "SU"},
        {"keys 46 ticks apart start again", nullptr, 0, {Press('a'), Wait(46), Press('x')}, 1, 1, {1}, "U"},
        {"the eleventh character is not added", nullptr, 0, Type("Banana12349"), 1, 3, {3}, "U"},
        {"a prefix past every sibling selects nothing", nullptr, 3, {Press('z')}, 1, 3, {3}, "U"},
        {"up without a current row selects the last", nullptr, 0, {Press(kHListKeyUp)}, 1, 6, {6}, "SU", 6, 2},
        {"up on the first row answers 0", nullptr, 1, {Press(kHListKeyUp)}, 0, 1, {1}, "SU"},
        {"down on the last row answers 0", nullptr, 6, {Press(kHListKeyDown)}, 0, 6, {6}, "SU"},
        {"down moves the selection", nullptr, 2, {Press(kHListKeyDown)}, 1, 3, {3}, "SU"},
        {"down in multiple selection is used and does nothing", Multi, 1, {ClickRow(2, cmdKey), Press(kHListKeyDown)}, 1, 2, {1, 2}, ""},
        {"End shows the last rows", nullptr, 1, {Press(kHListKeyEnd)}, 1, 1, {1}, "", 6, 2},
        {"Home goes back to the top", nullptr, 1, {Press(kHListKeyEnd), Press(kHListKeyHome)}, 1, 1, {1}, "", 6, 0},
        {"page down stops at the last page", nullptr, 1, {Press(kHListKeyPageDown), Press(kHListKeyPageDown)}, 1, 1, {1}, "", 6, 2},
        {"page up stops at the top", nullptr, 1, {Press(kHListKeyEnd), Press(kHListKeyPageUp)}, 1, 1, {1}, "", 6, 0},
        {"Escape is left to the owner", nullptr, 2, {Press(kHListKeyEscape)}, 0, 2, {2}, "U"},
        {"right expands the current parent", nullptr, 1, {Press(kHListKeyRight)}, 1, 1, {1}, "EU", 8},
        {"left collapses it again", ExpandApple, 1, {Press(kHListKeyLeft)}, 1, 1, {1}, "CU"},
        {"left on a leaf is left to the owner", nullptr, 2, {Press(kHListKeyLeft)}, 0, 2, {2}, ""},
        {"Return without an editor is left to the owner", nullptr, 2, {Press(kHListKeyReturn)}, 0, 2, {2}, "U"},
        {"a control character is left to the owner", nullptr, 2, {Press(kHListKeyEnter)}, 0, 2, {2}, ""},
    };
    // clang-format on
    for (const GestureRow& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.prepare) row.prepare(fList);
        Current(row.current);
        SharedTypeAheadBuffer().Clear();
        fList->userActed = 0;
        int16_t answer = -1;
        for (const Gesture& g : row.gestures) {
            // As the owner does before it passes an event.
            if (g.kind != Gesture::kWait) fList->userActed = 0;
            switch (g.kind) {
            case Gesture::kClick: {
                const Point below{int16_t(fList->content.bottom - 2), TextPoint(1).h};
                const Point at = g.row == 0 ? below
                                 : g.widget ? WidgetPoint(g.row)
                                            : TextPoint(g.row);
                const Point far{int16_t(at.v + 60), int16_t(at.h + 150)};
                answer = Click(at, g.mods, g.releaseOutside ? &far : nullptr);
                break;
            }
            case Gesture::kKey:
                answer = Key(g.key, g.mods);
                break;
            case Gesture::kWait:
                kzplat::AdvanceTicks(uint32_t(g.ticks));
                break;
            }
        }
        EXPECT_EQ(row.answer, answer);
        EXPECT_EQ(row.currentAfter, fList->currentRow);
        EXPECT_EQ(row.selected, Selected());
        EXPECT_EQ(row.flags, Flags());
        EXPECT_EQ(row.rowCount, fList->rowCount);
        EXPECT_EQ(row.topRow, fList->topRow);
        TearDown();
        SetUp();
    }
}

// --- in-place editing ---

class HierListEditTest : public HierListInputTest {
protected:
    void SetUp() override {
        HierListInputTest::SetUp();
        fList->editable = 1;
        for (int32_t row = 1; row <= fList->rowCount; ++row)
            (*HListGetItem(fList, row))->editable = 1;
    }
    // Opens the editor over row 2 (Banana) as the user does: a click on the current row's
    // text, then idle time past the double-click interval.
    void OpenOverBanana() {
        Current(2);
        EXPECT_EQ(0, Click(TextPoint(2)));
        EXPECT_EQ(1, fList->editPending);
        EXPECT_FALSE(HListIdle(fList));
        kzplat::AdvanceTicks(GetDblTime() + 1);
        EXPECT_TRUE(HListIdle(fList));
        ASSERT_TRUE(HListIsEditing(fList));
    }
};

TEST_F(HierListEditTest, AClickOnTheCurrentRowsTextOpensTheEditorOverTheRowAfterTheInterval) {
    Current(2);
    EXPECT_EQ(0, Click(TextPoint(2)));
    EXPECT_EQ(1, fList->editPending);
    // Not before the double-click interval has passed since the click.
    kzplat::AdvanceTicks(uint32_t(fList->editArmTick) + GetDblTime() - TickCount());
    EXPECT_FALSE(HListIdle(fList));
    EXPECT_FALSE(HListIsEditing(fList));
    kzplat::AdvanceTicks(1);
    EXPECT_TRUE(HListIdle(fList));
    ASSERT_TRUE(HListIsEditing(fList));
    EXPECT_EQ(0, fList->editPending);
    EXPECT_EQ("Banana", EditorText());
    // One text line over the row: from the text's left edge (level 0, after the widget column
    // of a list with hierarchy) to 2 pixels inside the content's right edge, centred in row 2.
    const Rect r = HListEditorRect(fList);
    EXPECT_EQ(fList->content.left + 2 + fList->disclosureWidth, r.left);
    EXPECT_EQ(fList->content.right - 2, r.right);
    const int32_t rowTop = fList->content.top + kRowHeight;
    EXPECT_GT(r.bottom - r.top, 0);
    EXPECT_LE(r.bottom - r.top, kRowHeight);
    EXPECT_EQ(rowTop + (kRowHeight - (r.bottom - r.top)) / 2, r.top);
}

TEST_F(HierListEditTest, TheEditorsLeftEdgeFollowsTheLevelAndThePicture) {
    ExpandApple(fList);
    Current(2); // Ant, level 1
    HListBeginEdit(fList);
    ASSERT_TRUE(HListIsEditing(fList));
    EXPECT_EQ(fList->content.left + 10 + 2 + fList->disclosureWidth, HListEditorRect(fList).left);
    HListCancelEdit(fList);
    // Without hierarchy: 10 pixels a level and 2 more.
    HListItemHandle first = nullptr, last = nullptr;
    HListRef flat = HListInit(false, 255);
    Append(flat, "One", 1, &first, &last);
    (*first)->editable = 1;
    flat->firstItem = first;
    flat->lastItem = last;
    flat->dialogMode = 0;
    flat->bounds = fList->bounds;
    HListSetupView(flat, Window(), nullptr, 0, nullptr, true);
    HListBeginEdit(flat);
    ASSERT_TRUE(HListIsEditing(flat));
    EXPECT_EQ(flat->content.left + 2, HListEditorRect(flat).left);
    HListDispose(flat);
}

// Right to left the editor is mirrored: from 2 pixels inside the content's left edge to the
// widget column's inner edge, less 10 pixels a level.
TEST_F(HierListEditTest, RightToLeftTheEditorIsMirrored) {
    struct RightToLeftOwners : IHListOwnerView {
        bool RightToLeft(const void*) override { return true; }
    } owners;
    SetHListOwnerView(&owners);
    ASSERT_TRUE(HListAttachOwner(fList, &owners));
    ASSERT_TRUE(HListIsRightToLeft(fList));
    ExpandApple(fList);
    Current(2); // Ant, level 1
    HListBeginEdit(fList);
    ASSERT_TRUE(HListIsEditing(fList));
    const Rect r = HListEditorRect(fList);
    EXPECT_EQ(fList->content.left + 2, r.left);
    EXPECT_EQ(fList->content.right - 10 - 2 - fList->disclosureWidth, r.right);
    HListCancelEdit(fList);
    HListClearOwner(fList, &owners);
    SetHListOwnerView(nullptr);
}

TEST_F(HierListEditTest, ReturnCommitsTheText) {
    OpenOverBanana();
    fList->userActed = 0;
    EXPECT_EQ(1, Key('Z'));
    EXPECT_TRUE(fTextChanged);
    EXPECT_EQ(1, Key('Y'));
    EXPECT_EQ(1, Key(kHListKeyBackspace));
    EXPECT_TRUE(fTextChanged);
    EXPECT_EQ("Z", EditorText());
    // The page keys are left to the owner while the editor is open.
    EXPECT_EQ(0, Key(kHListKeyPageDown));
    EXPECT_EQ(1, Key(kHListKeyReturn));
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ("Z", kztest::TextOf(HListGetItem(fList, 2)));
    EXPECT_EQ(2, fList->lastEditedRow);
    EXPECT_EQ(1, fList->userActed);
}

TEST_F(HierListEditTest, EscapeKeepsTheOldText) {
    OpenOverBanana();
    Key('Q');
    EXPECT_EQ("Q", EditorText());
    fList->userActed = 0;
    EXPECT_EQ(1, Key(kHListKeyEscape));
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ("Banana", kztest::TextOf(HListGetItem(fList, 2)));
    EXPECT_EQ(0, fList->lastEditedRow);
    EXPECT_EQ(1, fList->userActed);
}

TEST_F(HierListEditTest, ARefusedCharacterBeepsOnceAndIsDropped) {
    // Only the digits are allowed (bit n is bit n % 8 of byte 31 - n / 8).
    uint8_t digits[32] = {0};
    for (int c = '0'; c <= '9'; ++c)
        digits[31 - c / 8] |= uint8_t(1 << (c % 8));
    HListSetupView(fList, Window(), nullptr, 1, digits, false);
    ASSERT_EQ(1, fList->charFilter);
    OpenOverBanana();
    const int beeps = kzplat::Beeps();
    EXPECT_EQ(1, Key('a'));
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_FALSE(fTextChanged);
    EXPECT_EQ("Banana", EditorText());
    EXPECT_EQ(1, Key('7'));
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_EQ("7", EditorText());
}

TEST_F(HierListEditTest, ARebuildCommits) {
    OpenOverBanana();
    Key('R');
    HListRebuildRows(fList);
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ("R", kztest::TextOf(HListGetItem(fList, 2)));
    EXPECT_EQ(2, fList->lastEditedRow);
}

TEST_F(HierListEditTest, KeepEditorLeavesTheEditOpenThroughARebuild) {
    OpenOverBanana();
    fList->keepEditor = 1;
    HListMarkDirty(fList);
    HListRebuildRows(fList);
    EXPECT_TRUE(HListIsEditing(fList));
}

// Selecting another item commits the edit into the item edited, not into the one selected.
TEST_F(HierListEditTest, SelectingAnotherItemCommitsIntoTheEditedItem) {
    OpenOverBanana();
    Key('S');
    HListItemHandle cherry = HListGetItem(fList, 5);
    EXPECT_TRUE(HListSelectItem(fList, cherry, false, -1));
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ("S", kztest::TextOf(HListGetItem(fList, 2)));
    EXPECT_EQ("Cherry", kztest::TextOf(cherry));
    EXPECT_EQ(5, fList->currentRow);
}

TEST_F(HierListEditTest, AClickElsewhereInTheListCommitsAndSelects) {
    OpenOverBanana();
    Key('K');
    EXPECT_EQ(0, Click(TextPoint(4)));
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ("K", kztest::TextOf(HListGetItem(fList, 2)));
    EXPECT_EQ(4, fList->currentRow);
}

TEST_F(HierListEditTest, TheEventFilterEndsTheEditOnReturnEnterAndClicksOutsideTheEditor) {
    OpenOverBanana();
    EventRecord e{};
    e.what = keyDown;
    e.message = 'x';
    EXPECT_FALSE(HListEditorEventFilter(fList, &e));
    // An event that is no key is not read as one, whatever its message holds.
    e.what = updateEvt;
    e.message = 0x1000 | kHListKeyReturn;
    EXPECT_FALSE(HListEditorEventFilter(fList, &e));
    EXPECT_TRUE(HListIsEditing(fList));
    // In the editor's rectangle grown by 2 pixels: the editor's click.
    const Rect r = HListEditorRect(fList);
    e = EventRecord{};
    e.what = mouseDown;
    e.where = Point{int16_t(r.top - 2), int16_t(r.left + 5)};
    EXPECT_FALSE(HListEditorEventFilter(fList, &e));
    e.where = Point{int16_t(r.bottom + 3), int16_t(r.left + 5)};
    EXPECT_TRUE(HListEditorEventFilter(fList, &e));
    EXPECT_FALSE(HListIsEditing(fList));
    // Enter given in the position of a key-down whose message is -1.
    HListBeginEdit(fList);
    ASSERT_TRUE(HListIsEditing(fList));
    e = EventRecord{};
    e.what = keyDown;
    e.message = 0xFFFFFFFFu;
    e.where = Point{0, kHListKeyEnter};
    EXPECT_TRUE(HListEditorEventFilter(fList, &e));
    EXPECT_FALSE(HListIsEditing(fList));
}

TEST_F(HierListEditTest, CommandReturnAndOptionClickOpenAtOnceAndADoubleClickWhenAsked) {
    Current(2);
    EXPECT_EQ(1, Key(kHListKeyReturn, cmdKey));
    EXPECT_TRUE(HListIsEditing(fList));
    HListCancelEdit(fList);
    EXPECT_EQ(0, Click(TextPoint(3), optionKey));
    EXPECT_EQ(3, fList->currentRow);
    EXPECT_TRUE(HListIsEditing(fList));
    HListCancelEdit(fList);
    fList->doubleClickEdits = 1;
    kzplat::AdvanceTicks(60);
    EXPECT_EQ(0, Click(TextPoint(4)));
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ(0, Click(TextPoint(4)));
    EXPECT_TRUE(HListIsEditing(fList));
}

TEST_F(HierListEditTest, WithoutACurrentRowTheGesturesDoNothing) {
    Current(0);
    HListBeginEdit(fList);
    EXPECT_FALSE(HListIsEditing(fList));
    EXPECT_EQ(0, Key(kHListKeyReturn, cmdKey));
    EXPECT_FALSE(HListIsEditing(fList));
}

TEST_F(HierListEditTest, DisposingTheListClosesTheEditor) {
    OpenOverBanana();
    HListDispose(fList);
    fList = nullptr;
}

// --- type-to-select inside an expanded parent ---

TEST_F(HierListInputTest, TypeToSelectSearchesTheChildrenOfTheCurrentParentPastTheirOwnChildren) {
    // Apple: Ant (Ape, Asp), Bee.
    HListItemHandle apple = HListGetItem(fList, 1);
    HListItemHandle ant = (*apple)->firstChild;
    HListSetItemText(fList, (*ant)->next, PStr("Bee"));
    HListItemHandle gf = nullptr, gl = nullptr;
    Append(fList, "Ape", 111, &gf, &gl);
    Append(fList, "Asp", 112, &gf, &gl);
    (*ant)->firstChild = gf;
    HListSetExpanded(apple, fList, true);
    HListSetExpanded(ant, fList, true);
    HListMarkDirty(fList);
    HListUpdateRows(fList);
    ASSERT_EQ("Bee", kztest::TextOf(HListGetItem(fList, 5)));
    Current(1); // Apple, expanded: its children are the scope, Ant's rows between them
    EXPECT_EQ(1, Key('b'));
    EXPECT_EQ(5, fList->currentRow);
    // From Ant's child Asp the scope is Ant's children.
    SharedTypeAheadBuffer().Clear();
    kzplat::AdvanceTicks(100);
    Current(4);
    EXPECT_EQ(1, Key('a'));
    EXPECT_EQ(3, fList->currentRow);
}

// --- the buttons of a dialog ---

TEST_F(HierListInputTest, TheDialogButtonsFollowTheCurrentItem) {
    // The low-memory dialog: item 1 is a push button; items 2 and 3 are no controls.
    DialogRef dialog = GetNewDialog(900, nullptr, kFirstWindowOfClass);
    ASSERT_NE(nullptr, dialog);
    WindowRef window = GetDialogWindow(dialog);
    Handle handle = nullptr;
    DialogItemType type = 0;
    Rect box{0, 0, 0, 0};
    GetDialogItem(dialog, 1, &type, &handle, &box);
    auto button = reinterpret_cast<ControlRef>(handle);
    ASSERT_TRUE(IsValidControlHandle(button));
    auto title = [&] {
        Str255 t = {0};
        GetControlTitle(button, t);
        return std::string(reinterpret_cast<char*>(t + 1), t[0]);
    };
    fList->dialogMode = 1;
    struct Row {
        const char* what;
        int16_t ok, expand, third;
        int32_t current;
        bool expanded;
        ControlPartCode hilite;
        const char* title;
    } rows[] = {
        {"ok: a choosable item", 1, 2, 3, 2, false, 0, "OK"},
        {"ok: no current row", 1, 2, 3, 0, false, 255, "OK"},
        {"expand: a collapsed parent", 2, 1, 3, 1, false, 0, "Expand"},
        {"expand: an expanded parent", 2, 1, 3, 1, true, 0, "Collapse"},
        {"expand: a leaf", 2, 1, 3, 2, false, 255, "Expand"},
        {"expand: no current row", 2, 1, 3, 0, false, 255, "Expand"},
        {"third: the item's flag clear", 2, 3, 1, 2, false, 255, "Expand"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fList->okItem = row.ok;
        fList->expandItem = row.expand;
        fList->thirdItem = row.third;
        HListSetExpanded(HListGetItem(fList, 1), fList, row.expanded);
        HListMarkDirty(fList);
        HListUpdateRows(fList);
        Current(row.current);
        HListUpdateDialogButtons(fList, window);
        EXPECT_EQ(row.hilite, GetControlHilite(button));
        EXPECT_EQ(row.title, title());
    }
    // The third button follows the item's flag.
    (*HListGetItem(fList, 2))->thirdButton = 1;
    HListUpdateDialogButtons(fList, window);
    EXPECT_EQ(0, GetControlHilite(button));
    // Outside dialogMode, and for a window without a dialog, nothing changes.
    fList->dialogMode = 0;
    Current(0);
    HListUpdateDialogButtons(fList, window);
    EXPECT_EQ(0, GetControlHilite(button));
    fList->dialogMode = 1;
    HListUpdateDialogButtons(fList, Window());
    HListUpdateDialogButtons(fList, nullptr);
    EXPECT_EQ(0, GetControlHilite(button));
    // The view's setup in the dialog's window updates them too: the OK item is dimmed once no
    // row is current.
    fList->okItem = 1;
    fList->expandItem = 2;
    fList->thirdItem = 3;
    Current(0);
    HListSetupView(fList, window, nullptr, -1, nullptr, false);
    EXPECT_EQ(255, GetControlHilite(button));
    DisposeDialog(dialog);
}

// A double-click on a plain choosable item in dialogMode hits the OK item; on a parent that
// cannot be chosen it toggles the parent.
TEST_F(HierListInputTest, InDialogModeADoubleClickPressesOkOrToggles) {
    fList->dialogMode = 1;
    fList->okItem = 7;
    EXPECT_EQ(0, Click(TextPoint(2)));
    EXPECT_EQ(1, Click(TextPoint(2)));
    EXPECT_EQ(7, fItemHit);
    // A parent that cannot be chosen.
    (*HListGetItem(fList, 1))->choosable = 0;
    kzplat::AdvanceTicks(60);
    EXPECT_EQ(0, Click(TextPoint(1)));
    EXPECT_EQ(1, Click(TextPoint(1)));
    EXPECT_EQ(0, fItemHit);
    EXPECT_EQ(1, fList->expandedEvent);
    EXPECT_EQ(8, fList->rowCount);
}

// --- the scroll bar, the lines look and a disabled list ---

TEST_F(HierListInputTest, AClickOnTheScrollBarIsTrackedAndAdds2000ToTheItem) {
    ControlRef bar = HListScrollBarOf(fList);
    ASSERT_NE(nullptr, bar);
    Rect r{0, 0, 0, 0};
    GetControlBounds(bar, &r);
    // The down arrow, at the bar's bottom.
    const Point arrow{int16_t(r.bottom - 4), int16_t((r.left + r.right) / 2)};
    Current(2);
    fItemHit = 0;
    const uint32_t now = TickCount();
    kzplat::PostEvent(Mouse(mouseDown, now, arrow, 0));
    kzplat::PostEvent(Mouse(mouseUp, now + 3, arrow, 0));
    EventRecord down{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    down.where = arrow;
    int16_t itemHit = 5;
    EXPECT_EQ(0, HListClick(fList, &down, &itemHit));
    EXPECT_EQ(2005, itemHit);
    EXPECT_EQ(1, fList->topRow);
    EXPECT_EQ(2, fList->currentRow);
}

TEST_F(HierListInputTest, InTheLinesLookAClickInTheItemsColumnToggles) {
    fList->triangleLook = 0;
    HListSetupView(fList, Window(), nullptr, 0, nullptr, false);
    const int32_t indent = HListIndentPerLevel(fList);
    ASSERT_GT(indent, 1);
    Point column = TextPoint(1);
    column.h = int16_t(fList->content.left + indent / 2);
    EXPECT_EQ(0, Click(column));
    EXPECT_EQ(1, fList->expandedEvent);
    EXPECT_EQ(8, fList->rowCount);
    // Ant (level 1): a click in column 0 selects it and toggles nothing.
    kzplat::AdvanceTicks(60);
    EXPECT_EQ(0, Click(TextPoint(6)));
    Point child = TextPoint(2);
    child.h = column.h;
    kzplat::AdvanceTicks(60);
    EXPECT_EQ(0, Click(child));
    EXPECT_EQ(2, fList->currentRow);
    EXPECT_EQ(8, fList->rowCount);
}

TEST_F(HierListInputTest, ADisabledListIgnoresClicksButTakesKeys) {
    fList->enabled = 0;
    Current(2);
    EXPECT_EQ(0, Click(TextPoint(3)));
    EXPECT_EQ(2, fList->currentRow);
    EXPECT_EQ(1, Key(kHListKeyDown));
    EXPECT_EQ(3, fList->currentRow);
}

TEST_F(HierListInputTest, CollapsingAParentHidingTheCurrentRowSelectsTheParent) {
    ExpandApple(fList);
    Current(3); // Axe
    HListToggleExpanded(fList, Window(), 1);
    EXPECT_EQ(1, fList->collapsedEvent);
    EXPECT_EQ(6, fList->rowCount);
    EXPECT_EQ(1, fList->currentRow);
    // Expanding a parent above the current row keeps the current item.
    Current(5); // Cherry
    HListToggleExpanded(fList, Window(), 1);
    EXPECT_EQ("Cherry", kztest::TextOf(HListGetSelectedItem(fList)));
}

// The editor follows the rows when the list scrolls by one row.
TEST_F(HierListEditTest, TheEditorMovesWithTheRows) {
    OpenOverBanana();
    const Rect before = HListEditorRect(fList);
    HListScrollTowardEnd(fList);
    ASSERT_EQ(1, fList->topRow);
    const Rect after = HListEditorRect(fList);
    EXPECT_EQ(before.top - kRowHeight, after.top);
    EXPECT_TRUE(HListIsEditing(fList));
}

} // namespace

namespace {

// The owner is told the editor that opens in it and, at the end, that it has none.
TEST_F(HierListEditTest, TheOwnerIsToldItsEditor) {
    struct Recorder : IHListOwners {
        std::vector<std::pair<const void*, VFilteredTextEdit*>> calls;
        void SetActiveEditor(const void* owner, VFilteredTextEdit* editor) override {
            calls.emplace_back(owner, editor);
        }
    } recorder;
    SetHListOwners(&recorder);
    int owner = 0;
    ASSERT_TRUE(HListAttachOwner(fList, &owner));
    OpenOverBanana();
    ASSERT_EQ(1u, recorder.calls.size());
    EXPECT_EQ(&owner, recorder.calls[0].first);
    EXPECT_EQ(HListEditor(fList), recorder.calls[0].second);
    Key(kHListKeyReturn);
    ASSERT_EQ(2u, recorder.calls.size());
    EXPECT_EQ(nullptr, recorder.calls[1].second);
    HListClearOwner(fList, &owner);
    SetHListOwners(nullptr);
}

} // namespace
