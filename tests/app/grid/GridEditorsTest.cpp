// The in-cell editors over a stand-in grid in a shown window: values shown as entry text,
// scripted keys and clicks, the typed text converted back with the entry checks and their
// alerts (the lists read from a structure's 'List' resources), the editor's placement and the
// text drawer's measures; the box's drop-down arrow drawn, and its list opened by a click with
// keys queued for the list's loop.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "DialogRecorder.h"
#include "FrameTextEditTestSupport.h"
#include "GridListResources.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/HierLists.h"
#include "drawing/painters/VPainter.h"
#include "forms/execution/EntryValues.h"
#include "forms/execution/FormObjectContexts.h"
#include "grid/VGridControl.h"
#include "grid/VGridControlView.h"
#include "grid/VGridDropDownList.h"
#include "grid/VGridFont.h"
#include "grid/VGridInputControl.h"
#include "language/ValueConversions.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"
#include "ui/VDropDown.h"

namespace {

using kztest::PStr;

// The grid as its editors see it: a plain view that records the grid lines it is asked for.
class StandInGrid final : public VView, public IGridEditorGrid {
public:
    explicit StandInGrid(VView* parent) : VView(parent) {}
    void DrawCellGridLines(VPainter&, const VRect& box, bool bottom, bool right) override {
        lines.push_back(std::to_string(box.GetWidth()) + "x" + std::to_string(box.GetHeight()) +
                        (bottom ? " bottom" : "") + (right ? " right" : ""));
    }
    bool GetVisibleContent(VRect& shown) override {
        if (visible.IsEmpty()) return false;
        shown = visible;
        return true;
    }
    std::vector<std::string> lines;
    VRect visible;
};

using kzgridtest::ListOf;

// The character code of the Escape key.
constexpr uint8_t kEscapeCharCode = 0x1B;

// A mouse-down at a point of the receiver.
VClic ClickAt(int32_t h, int32_t v) {
    VClic click;
    click.SetPosTo(h, v);
    click.SetMouseUp(false);
    click.SetControlKey(false);
    click.SetShiftKey(false);
    return click;
}

// Virtual key codes of the keys posted to an open list.
constexpr uint8_t kVirtualUp = 126;
constexpr uint8_t kVirtualDown = 125;
constexpr uint8_t kVirtualReturn = 36;
constexpr uint8_t kVirtualEscape = 53;
constexpr uint8_t kVirtualQ = 12;
using Keys = std::vector<std::pair<uint8_t, char>>;

// Queues the keys for the list's loop, two ticks apart.
void PostKeys(const Keys& keys) {
    uint32_t when = TickCount() + 2;
    for (const auto& k : keys) {
        EventRecord e{};
        e.what = keyDown;
        e.message = static_cast<uint32_t>(k.first) << 8 | static_cast<uint8_t>(k.second);
        e.when = when;
        kzplat::PostEvent(e);
        when += 2;
    }
}

// Lets the keys posted for later come due and throws away what is left of them.
void DrainEvents() {
    kzplat::AdvanceTicks(10);
    FlushEvents(everyEvent, 0);
}

// A box with drop-down that keeps who told it of a choice.
class RecordingBox : public VGridInputTextBoxWithDropDown {
public:
    using VGridInputTextBoxWithDropDown::VGridInputTextBoxWithDropDown;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        if (message == kGridDropDownCommand) choices.push_back(sender);
        return VGridInputTextBoxWithDropDown::SendMessage(sender, message, param);
    }
    std::vector<VFrame*> choices;
};

// Where a frame lies in its window.
int32_t WindowLeft(const VFrame* frame) {
    int32_t h = 0, v = 0;
    frame->GetWindowOrigin(&h, &v);
    return h;
}
int32_t WindowTop(const VFrame* frame) {
    int32_t h = 0, v = 0;
    frame->GetWindowOrigin(&h, &v);
    return v;
}

std::string Alert(int16_t list, int16_t item) {
    return "attention:" + kztest::IndexedString(list, item);
}

std::string ValueText(const VValue* value) {
    if (!value) return "<null>";
    VMacText text;
    value->GetFormattedString(&text, nullptr, kCurrentElement);
    Str255 p = {0};
    text.ToPString(p, 255, kCharSetMac);
    return kztest::PascalText(p);
}

VMacText Mac(const std::string& s) {
    VMacText text;
    text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, int32_t(s.size()), kCharSetMac,
                      nullptr);
    return text;
}

// Lists: 1 holds the range 10..20, 2 the texts Apple and Pear.
constexpr int16_t kRangeList = 1;
constexpr int16_t kFruitList = 2;

class GridEditorsTest : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        ResetIndStringCache();
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        SetShellDialogs(&fAlerts);
        InstallFormObjectContexts();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fStructure = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructure, 0);
        AddList(kRangeList, ListOf({"10..20"}));
        AddList(kFruitList, ListOf({"Apple", "Pear"}));
        InstallFormChoiceLists();
        fGrid = new StandInGrid(fWindow.get());
        fGrid->SetPosition(20, 30, false);
        fGrid->SetSize(300, 150, false);
        fChoices.AppendString(&fApple, false);
        fChoices.AppendString(&fPear, false);
        fChoices.AppendString(&fPlum, false);
    }
    void TearDown() override {
        fBoxes.clear();
        delete fGrid;
        fGrid = nullptr;
        RemoveFormChoiceLists();
        if (PseudoFindResFile(fStructure)) PseudoCloseResFile(fStructure, false);
        RemoveFormObjectContexts();
        SetShellDialogs(nullptr);
        fResources.reset();
        ResetIndStringCache();
        TextEditInputTest::TearDown();
    }
    void AddList(int16_t id, const kztest::Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), kHierListResourceType, id);
        ASSERT_EQ(noErr, gPseudoLastError);
    }
    template <class Box, class... Args> Box* Place(Args&&... args) {
        auto box = std::make_unique<Box>(fGrid, std::forward<Args>(args)...);
        Box* raw = box.get();
        raw->SetPosition(10, 20, false);
        raw->SetSize(120, 24, false);
        fBoxes.push_back(std::move(box));
        return raw;
    }
    VGridInputTextBoxWithDropDown* DropDownBox(const VArrayString* choices) {
        return Place<VGridInputTextBoxWithDropDown>(choices, fFormat, ValueKind::kText);
    }
    int16_t Type(VGridInputControl* box, uint8_t code) {
        EventRecord record{};
        record.what = keyDown;
        record.message = code;
        VKzEvent classic(record);
        fHost.current = &classic;
        VKeySwitch key(record, false);
        const int16_t answer = box->HandleKey(key);
        fHost.current = nullptr;
        return answer;
    }
    // Clicks the middle of the box's arrow (box coordinates) with the keys queued for the
    // list's loop.
    static bool ClickArrow(VGridInputTextBoxWithDropDown* box, const Keys& keys) {
        VRect arrow;
        box->GetArrow()->GetControlRect(&arrow);
        int32_t h = 0, v = 0;
        box->GetPosition(h, v);
        PostKeys(keys);
        VClic click = ClickAt(arrow.GetLeft() - h + 3, arrow.GetTop() - v + 3);
        return box->HandleClick(click);
    }
    static std::string CommandValue(VGridInputTextBoxWithDropDown* box) {
        return ValueText(box->FindCommand(kGridDropDownCommand)->GetValue());
    }
    static bool EditorFocused(VGridInputTextBox* box) {
        const VTextEngine* engine = box->GetEditor()->GetTextEngine();
        return engine && engine->IsFocused();
    }
    static std::string Shown(VGridInputTextBox* box) {
        VText text;
        box->GetEditor()->GetText(text, 0, -1);
        Str255 p = {0};
        text.ToPString(p, 255, kCharSetMac);
        return kztest::PascalText(p);
    }
    static bool AllSelected(VGridInputTextBox* box) {
        int32_t start = 0, end = 0;
        box->GetEditor()->GetSelection(&start, &end);
        VText text;
        return start == 0 && end == box->GetEditor()->GetText(text, 0, -1);
    }

    kztest::TempFolder fFolder{"grideditors"};
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    kztest::DialogRecorder fAlerts{true};
    int16_t fStructure = 0;
    StandInGrid* fGrid = nullptr;
    VGridFormat fFormat;
    VMacText fApple = Mac("Apple"), fPear = Mac("Pear"), fPlum = Mac("Plum");
    VArrayString fChoices;
    std::vector<std::unique_ptr<VGridInputControl>> fBoxes;
};

TEST_F(GridEditorsTest, TheEditorLivesInTheGridsWindowAndAnswersItsKind) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(fWindow.get(), editor->GetParent());
    EXPECT_EQ(kGridTextEditorKind, editor->GetSignature());
    EXPECT_EQ(fGrid, dynamic_cast<StandInGrid*>(box->GetGrid()));
    EXPECT_EQ(kGridNoList, editor->GetChoiceList());
    EXPECT_EQ(kGridNoList, editor->GetRequiredList());
    EXPECT_EQ(kGridNoList, editor->GetExcludedList());
    // Box at (10, 20) in the grid at (20, 30): the text lies 2 inside, in window coordinates,
    // against the box's bottom.
    EXPECT_EQ(32, WindowLeft(editor));
    EXPECT_EQ(116, editor->GetFrameWidth());
    EXPECT_EQ(30 + 20 + 24 - 2, WindowTop(editor) + editor->GetFrameHeight());
}

TEST_F(GridEditorsTest, TheEditorKeepsToTheGridsVisibleContent) {
    // Only the grid's first 60 pixels show: the editor ends there, in window coordinates.
    fGrid->visible = VRect(0, 0, 60, 150);
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(32, WindowLeft(editor));
    EXPECT_EQ(60 - 12, editor->GetFrameWidth());
    // Moving the box lays the editor out again.
    box->SetPosition(0, 20, false);
    EXPECT_EQ(22, WindowLeft(editor));
    EXPECT_EQ(60 - 2, editor->GetFrameWidth());
}

TEST_F(GridEditorsTest, PendingInlineInputMarksTheBoxChangedOnce) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    ASSERT_NE(nullptr, box->GetEditor());
    box->SetModified(false);
    EXPECT_FALSE(box->IsModified());
    SetInlineInputPending(true);
    EXPECT_TRUE(box->IsModified());
    EXPECT_FALSE(IsInlineInputPending());
    box->SetModified(false);
    EXPECT_FALSE(box->IsModified());
}

TEST_F(GridEditorsTest, AnEmptyEditorStillMeasuresOneLine) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    const int32_t emptyHeight = editor->GetFrameHeight();
    EXPECT_GT(emptyHeight, 0);
    VMacText one = Mac("x");
    box->DisplayValue(&one, &fFormat, false);
    box->LayoutEditor(false);
    EXPECT_EQ(emptyHeight, editor->GetFrameHeight());
    // The text drawer's measure of nothing is that of the sample line too.
    VMacText none;
    VMacText sample = Mac(kGridSampleText);
    EXPECT_EQ(editor->MeasureTextHeight(sample, 116), emptyHeight);
    VRect placed;
    PlaceTextRect(placed, editor, VRect(0, 0, 116, 100), kPlaceCentre, sample);
    EXPECT_EQ((100 - emptyHeight) / 2, placed.GetTop());
    PlaceTextRect(placed, editor, VRect(0, 10, 116, 100), kPlaceTop, sample);
    EXPECT_EQ(10, placed.GetTop());
    PlaceTextRect(placed, editor, VRect(0, 10, 116, 100), 7, sample);
    EXPECT_EQ(110 - emptyHeight, placed.GetTop());
}

// Both ways of placing a title or a cell's text give one answer, and a rectangle at the end of
// the coordinates never wraps its text's top round to the other end.
TEST_F(GridEditorsTest, TextPlacementIsOneRuleThatStopsAtTheCoordinatesEnd) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    VMacText sample = Mac(kGridSampleText);
    const int32_t h = editor->MeasureTextHeight(sample, 116);
    ASSERT_GT(h, 0);
    const struct {
        VRect rect;
        int32_t placement;
        int32_t top;
    } rows[] = {
        {VRect(0, 10, 116, 100), kPlaceTop, 10},
        {VRect(0, 10, 116, 101), kPlaceCentre, 10 + (101 - h) / 2},
        {VRect(0, 10, 116, 100), kPlaceBottom, 110 - h},
        {VRect(0, 10, 116, 100), -3, 110 - h},
        {VRect(0, INT32_MAX - 5, 116, INT32_MAX), kPlaceBottom, INT32_MAX},
        {VRect(0, INT32_MAX - 5, 116, INT32_MAX), kPlaceCentre, INT32_MAX},
        {VRect(0, INT32_MIN, 116, 0), kPlaceBottom, INT32_MIN},
    };
    for (const auto& row : rows) {
        VRect placed;
        PlaceTextRect(placed, editor, row.rect, row.placement, sample);
        EXPECT_EQ(row.top, placed.GetTop()) << row.rect.GetTop() << " " << row.placement;
        EXPECT_EQ(h, placed.GetHeight());
        EXPECT_EQ(116, placed.GetWidth());
        const VRect drawn = editor->PlaceText(sample, row.rect, row.placement);
        EXPECT_EQ(placed.GetTop(), drawn.GetTop());
        EXPECT_EQ(placed.GetHeight(), drawn.GetHeight());
    }
}

// The editor lies in the window; once the grid moves behind it there, the closing window
// deletes the editor before the grid and its boxes, and each is deleted once.
TEST_F(GridEditorsTest, AWindowThatDeletesTheEditorFirstLeavesTheBoxWithout) {
    for (bool withDropDown : {false, true}) {
        VGridInputTextBox* box =
            withDropDown ? DropDownBox(&fChoices) : Place<VGridInputTextBox>(ValueKind::kText);
        VGridTextEditor* editor = box->GetEditor();
        ASSERT_NE(nullptr, editor);
        box->SuspendDrawing();
        fGrid->SetParent(nullptr);
        fGrid->SetParent(fWindow.get());
        ASSERT_EQ(editor, fWindow->GetChild(1));
        delete editor;
        EXPECT_EQ(nullptr, box->GetEditor());
        EXPECT_FALSE(box->IsDrawingSuspended());
        EXPECT_EQ(nullptr, box->GetValue());
        VKeySwitch key;
        EXPECT_EQ(1, box->HandleKey(key));
    }
    // The grid's boxes go with the window now.
    for (auto& owned : fBoxes)
        (void)owned.release();
    fBoxes.clear();
    Place<VGridInputTextBox>(ValueKind::kText);
    fGrid->SetParent(nullptr);
    fGrid->SetParent(fWindow.get());
    (void)fBoxes.back().release();
    fBoxes.clear();
    fGrid = nullptr;
    fWindow.reset();
    SUCCEED();
}

TEST_F(GridEditorsTest, EscapeKeepsTheValue) {
    auto* box = Place<RecordingBox>(&fChoices, fFormat, ValueKind::kText);
    ASSERT_NE(nullptr, box->GetEditor());
    box->GainFocus();
    box->DisplayValue(&fPear, &fFormat, true);
    EXPECT_EQ("Pear", Shown(box));
    EXPECT_EQ(2, box->GetChoices()->GetCurrentElement());
    box->SetModified(false);
    Type(box, kEscapeCharCode);
    EXPECT_EQ("Pear", Shown(box));
    std::unique_ptr<VValue> value(box->GetValue());
    EXPECT_EQ("Pear", ValueText(value.get()));
    box->SetModified(false);
    // Down in the open list, then Escape: the list closes with the text, the command's value
    // and the current choice as they were, and nothing is announced.
    EXPECT_TRUE(ClickArrow(box, {{kVirtualDown, 0}, {kVirtualEscape, 0x1B}}));
    EXPECT_EQ("Pear", Shown(box));
    EXPECT_EQ("Pear", CommandValue(box));
    EXPECT_EQ(2, box->GetChoices()->GetCurrentElement());
    EXPECT_FALSE(box->IsModified());
    EXPECT_TRUE(box->choices.empty());
    EXPECT_EQ(nullptr, box->GetArrow()->GetList()->GetPopupWindow());
    EXPECT_TRUE(EditorFocused(box));
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(GridEditorsTest, AnArrowClickOnAnInvalidTextAlertsAndKeepsTheCommandsValue) {
    VArrayString dates;
    VMacText first = Mac("01/02/2020");
    dates.AppendString(&first, false);
    auto* box = Place<RecordingBox>(&dates, fFormat, ValueKind::kDate);
    ASSERT_NE(nullptr, box->GetEditor());
    VDate shown(DateRecord{2, 1, 2020});
    box->DisplayValue(&shown, &fFormat, false);
    box->GetEditor()->SelectAll();
    VMacText typed = Mac("45/45/2020");
    box->GetEditor()->SetText(typed, true);
    EXPECT_TRUE(ClickArrow(box, {{kVirtualEscape, 0x1B}}));
    EXPECT_EQ(std::vector<std::string>{Alert(kEntryDateList, kEntryNoDateItem)}, fAlerts.shown);
    DateRecord held{};
    box->FindCommand(kGridDropDownCommand)->GetValue()->GetDate(held, kCurrentElement);
    EXPECT_EQ(2, held.day);
    EXPECT_EQ(1, held.month);
    EXPECT_TRUE(box->choices.empty());
    // Elsewhere the click goes to the text: no list opens (the Return queued stays unread).
    PostKeys({{kVirtualReturn, '\r'}});
    VClic inText = ClickAt(20, 10);
    EXPECT_TRUE(box->HandleClick(inText));
    EXPECT_EQ(nullptr, box->GetArrow()->GetList()->GetPopupWindow());
    kzplat::AdvanceTicks(10);
    EventRecord queued{};
    EXPECT_TRUE(EventAvail(keyDownMask, &queued));
    DrainEvents();
    box->FindCommand(kGridDropDownCommand)->GetValue()->GetDate(held, kCurrentElement);
    EXPECT_EQ(2, held.day);
    EXPECT_EQ(1u, fAlerts.shown.size());
}

// A click on the arrow opens the list on the element holding what the text says; Down or Up
// and Return pick the next or previous choice: the box shows it all selected and changed, the
// command holds its text and the list told the box with 20000. A text that is no choice opens
// on no element, Down then picks the first; Return alone on no element picks nothing.
TEST_F(GridEditorsTest, AClickOnTheArrowOpensTheListAndAPickCommitsTheText) {
    const struct {
        const char* shown;
        Keys keys;
        const char* after;
        int32_t current;
        bool picked;
    } rows[] = {
        {"Pear", {{kVirtualDown, 0}, {kVirtualReturn, '\r'}}, "Plum", 3, true},
        {"Pear", {{kVirtualUp, 0}, {kVirtualReturn, '\r'}}, "Apple", 1, true},
        {"Pear", {{kVirtualReturn, '\r'}}, "Pear", 2, true},
        {"Kiwi", {{kVirtualDown, 0}, {kVirtualReturn, '\r'}}, "Apple", 1, true},
        {"Kiwi", {{kVirtualReturn, '\r'}}, "Kiwi", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.shown) + " -> " + row.after);
        auto* box = Place<RecordingBox>(&fChoices, fFormat, ValueKind::kText);
        ASSERT_NE(nullptr, box->GetEditor());
        box->GainFocus();
        VMacText value = Mac(row.shown);
        box->DisplayValue(&value, &fFormat, false);
        box->SetModified(false);
        VGridDropDownList* list = box->GetArrow()->GetList();
        ASSERT_NE(nullptr, list);
        EXPECT_TRUE(ClickArrow(box, row.keys));
        EXPECT_EQ(row.after, Shown(box));
        EXPECT_EQ(row.after, CommandValue(box));
        EXPECT_EQ(row.current, box->GetChoices()->GetCurrentElement());
        EXPECT_EQ(row.picked, box->IsModified());
        EXPECT_EQ(row.picked ? std::vector<VFrame*>{list} : std::vector<VFrame*>{}, box->choices);
        if (row.picked) {
            EXPECT_TRUE(AllSelected(box));
        }
        // The list lay over the box, 5 narrower; its content and pop-up are gone again, and
        // the editor has the focus back.
        EXPECT_EQ(115, list->GetWidth());
        EXPECT_EQ(24, list->GetHeight());
        EXPECT_EQ(nullptr, list->GetScroller());
        EXPECT_EQ(nullptr, list->GetTextList());
        EXPECT_EQ(nullptr, list->GetPopupWindow());
        EXPECT_TRUE(EditorFocused(box));
        DrainEvents();
    }
    EXPECT_TRUE(fAlerts.shown.empty());
}

// The box and a cell's drop-down view keep command 20000 alike: the choices a copy of their
// own as its target, which the arrow's list reads through the same command, and the value the
// chosen text; no choices give an empty list on both sides.
TEST_F(GridEditorsTest, TheBoxAndACellsDropDownKeepCommand20000Alike) {
    for (const VArrayString* choices :
         {static_cast<const VArrayString*>(&fChoices), static_cast<const VArrayString*>(nullptr)}) {
        SCOPED_TRACE(choices ? "choices" : "none");
        VGridDropDownView view(nullptr, choices);
        VGridInputTextBoxWithDropDown* box = DropDownBox(choices);
        VCommand* cell = view.FindCommand(kGridDropDownCommand);
        VCommand* edit = box->FindCommand(kGridDropDownCommand);
        ASSERT_NE(nullptr, cell);
        ASSERT_NE(nullptr, edit);
        EXPECT_EQ(nullptr, box->FindCommand(kGridCheckBoxCommand));
        for (VCommand* command : {cell, edit}) {
            VArrayString* held = VGridDropDownList::ChoicesOf(command);
            ASSERT_NE(nullptr, held);
            EXPECT_NE(choices, held);
            EXPECT_EQ(choices ? 3 : 0, held->GetCount());
        }
        EXPECT_EQ(box->GetChoices(), VGridDropDownList::ChoicesOf(edit));
        EXPECT_EQ(edit, box->GetArrow()->GetCommand());
        EXPECT_EQ(edit, box->GetArrow()->GetList()->GetCommand());
        EXPECT_EQ(cell, view.GetControl()->GetCommand());
        EXPECT_EQ(cell, static_cast<VGridDropDown*>(view.GetControl())->GetList()->GetCommand());
        EXPECT_EQ(box, box->GetArrow()->GetHost());
        EXPECT_EQ(box, box->GetArrow()->GetList()->GetParent());
    }
    // A pick leaves the chosen text as the value, as the cell's list does.
    auto* box = Place<RecordingBox>(&fChoices, fFormat, ValueKind::kText);
    box->DisplayValue(&fPear, &fFormat, false);
    EXPECT_TRUE(ClickArrow(box, {{kVirtualDown, 0}, {kVirtualReturn, '\r'}}));
    DrainEvents();
    const VValue* value = box->FindCommand(kGridDropDownCommand)->GetValue();
    ASSERT_NE(nullptr, value);
    EXPECT_NE(nullptr, dynamic_cast<const VString*>(value));
    EXPECT_EQ("Plum", ValueText(value));
}

// The box (10, 20, 120, 24) in the grid at (20, 30): the arrow's box is (121, 35, 7, 7) in the
// grid, (141, 65) in the window; inset by 1 its three rows are 5, 3 and 1 pixels from (142, 66).
// Drawn with the window, it is the only thing drawn with lines.
TEST_F(GridEditorsTest, TheArrowIsDrawnAtItsRectangle) {
    VGridInputTextBoxWithDropDown* box = DropDownBox(&fChoices);
    box->DisplayValue(&fPear, &fFormat, false);
    VRect arrow;
    box->GetArrow()->GetControlRect(&arrow);
    EXPECT_EQ(121, arrow.GetLeft());
    EXPECT_EQ(35, arrow.GetTop());
    EXPECT_EQ(kGridArrowSize, arrow.GetWidth());
    EXPECT_EQ(kGridArrowSize, arrow.GetHeight());
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(nullptr, painter);
    kzplat::RecordPort(port, true);
    fWindow->Draw(*painter);
    const std::vector<std::string> log = kzplat::PortLog(port);
    kzplat::RecordPort(port, false);
    fWindow->ReleasePainter();
    std::vector<std::string> lines;
    for (const std::string& entry : log)
        if (entry.rfind("LineTo ", 0) == 0) lines.push_back(entry.substr(0, entry.find(" pen")));
    EXPECT_EQ((std::vector<std::string>{"LineTo 146,66 from 142,66", "LineTo 145,67 from 143,67",
                                        "LineTo 144,68 from 144,68"}),
              lines);
}

TEST_F(GridEditorsTest, UpAndDownStepTheChoicesFromAValueThatIsNoneOfThem) {
    struct Row {
        const char* shown;
        uint8_t key;
        const char* expected;
        int32_t current;
    } rows[] = {
        {"Kiwi", kGridKeyUp, "Plum", 3},   {"Kiwi", kGridKeyDown, "Apple", 1},
        {"Apple", kGridKeyUp, "Apple", 1}, {"Plum", kGridKeyDown, "Plum", 3},
        {"Pear", kGridKeyUp, "Apple", 1},  {"Pear", kGridKeyDown, "Plum", 3},
    };
    VGridInputTextBoxWithDropDown* box = DropDownBox(&fChoices);
    ASSERT_NE(nullptr, box->GetEditor());
    box->GainFocus();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.shown) + " " + std::to_string(row.key));
        VMacText value = Mac(row.shown);
        box->DisplayValue(&value, &fFormat, false);
        box->SetModified(false);
        EXPECT_EQ(1, Type(box, row.key));
        EXPECT_EQ(row.expected, Shown(box));
        EXPECT_TRUE(AllSelected(box));
        EXPECT_TRUE(box->IsModified());
        EXPECT_EQ(row.current, box->GetChoices()->GetCurrentElement());
    }
    // Other keys reach the editor only while it has the focus.
    box->SelectAll();
    Type(box, 'K');
    EXPECT_EQ("K", Shown(box));
    box->LoseFocus(nullptr);
    EXPECT_EQ(1, Type(box, 'i'));
    EXPECT_EQ("K", Shown(box));
}

TEST_F(GridEditorsTest, AChoiceMadeInTheListIsShownSelected) {
    VGridInputTextBoxWithDropDown* box = DropDownBox(&fChoices);
    ASSERT_NE(nullptr, box->GetEditor());
    box->DisplayValue(&fApple, &fFormat, false);
    box->SetModified(false);
    VCommand* command = box->FindCommand(kGridDropDownCommand);
    ASSERT_NE(nullptr, command);
    EXPECT_EQ(nullptr, box->FindCommand(kGridCheckBoxCommand));
    command->SetValue(nullptr, &fPlum, false, false);
    EXPECT_EQ(1, box->SendMessage(nullptr, kGridDropDownCommand, nullptr));
    EXPECT_EQ("Plum", Shown(box));
    EXPECT_TRUE(AllSelected(box));
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(0, box->SendMessage(nullptr, kMsgListSelectionChanged, nullptr));
    // The arrow takes its width from the text.
    VRect text;
    box->GetTextRect(text);
    EXPECT_EQ(120 - kGridArrowSize, text.GetWidth());
    // Inset by 2 from the box's left, ending where the arrow begins.
    EXPECT_EQ(120 - kGridArrowSize - 2, box->GetEditor()->GetFrameWidth());
}

TEST_F(GridEditorsTest, EmptyOrMissingChoicesNeverCrash) {
    VArrayString empty;
    for (const VArrayString* choices :
         {static_cast<const VArrayString*>(&empty), static_cast<const VArrayString*>(nullptr)}) {
        auto* box = Place<RecordingBox>(choices, fFormat, ValueKind::kText);
        ASSERT_NE(nullptr, box->GetEditor());
        // No choices is an empty list, as a cell's drop-down keeps it.
        ASSERT_NE(nullptr, box->GetChoices());
        EXPECT_EQ(0, box->GetChoices()->GetCount());
        box->GainFocus();
        box->DisplayValue(&fPear, &fFormat, false);
        box->SetModified(false);
        EXPECT_EQ(1, Type(box, kGridKeyUp));
        EXPECT_EQ(1, Type(box, kGridKeyDown));
        EXPECT_EQ("Pear", Shown(box));
        EXPECT_FALSE(box->IsModified());
        EXPECT_EQ(1, box->SendMessage(nullptr, kGridDropDownCommand, nullptr));
        box->choices.clear();
        box->SetModified(false);
        // The arrow opens nothing: the Return queued for a list stays unread.
        VGridDropDownList* list = box->GetArrow()->GetList();
        EXPECT_FALSE(list->HasItems());
        EXPECT_EQ(0, list->GetListHeight(500));
        EXPECT_TRUE(ClickArrow(box, {{kVirtualReturn, '\r'}}));
        kzplat::AdvanceTicks(10);
        EventRecord queued{};
        EXPECT_TRUE(EventAvail(keyDownMask, &queued));
        DrainEvents();
        EXPECT_EQ(nullptr, list->GetPopupWindow());
        EXPECT_TRUE(box->choices.empty());
        EXPECT_EQ("Pear", Shown(box));
        EXPECT_EQ("Pear", CommandValue(box));
        EXPECT_FALSE(box->IsModified());
        VClic click = ClickAt(5, 5);
        EXPECT_TRUE(box->HandleClick(click));
    }
}

TEST_F(GridEditorsTest, TypedTextsAreRefusedWithTheirAlerts) {
    struct Row {
        const char* name;
        ValueKind kind;
        const char* text;
        int16_t required;
        int16_t excluded;
        const char* value; // null: refused
        int16_t alertList;
        int16_t alertItem;
    } rows[] = {
        {"inside the range", ValueKind::kReal, "15.5", kRangeList, -1, "15.5", 0, 0},
        {"at its top", ValueKind::kReal, "20", kRangeList, -1, "20", 0, 0},
        {"past its top", ValueKind::kReal, "20.01", kRangeList, -1, nullptr, kEntryLimitList,
         kEntryListItem},
        {"in the excluded range", ValueKind::kReal, "12", -1, kRangeList, nullptr, kEntryLimitList,
         kEntryListItem},
        {"outside the excluded range", ValueKind::kReal, "9", -1, kRangeList, "9", 0, 0},
        {"a required text", ValueKind::kText, "Pear", kFruitList, -1, "Pear", 0, 0},
        {"a text not required", ValueKind::kText, "Plum", kFruitList, -1, nullptr, kEntryLimitList,
         kEntryListItem},
        {"an excluded text", ValueKind::kText, "Apple", -1, kFruitList, nullptr, kEntryLimitList,
         kEntryListItem},
        {"a bad date", ValueKind::kDate, "45/13/2020", -1, -1, nullptr, kEntryDateList,
         kEntryNoDateItem},
        {"an integer out of range", ValueKind::kInteger, "40000", -1, -1, nullptr, kEntryNumberList,
         kEntryIntegerItem},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fAlerts.shown.clear();
        std::unique_ptr<VValue> value(
            GridTextToValue(Mac(row.text), row.kind, -1, row.required, row.excluded));
        if (row.value) {
            EXPECT_EQ(row.value, ValueText(value.get()));
            EXPECT_TRUE(fAlerts.shown.empty());
        } else {
            EXPECT_EQ(nullptr, value.get());
            EXPECT_EQ(std::vector<std::string>{Alert(row.alertList, row.alertItem)}, fAlerts.shown);
        }
    }
}

TEST_F(GridEditorsTest, TheBoxReadsItsTypedValueThroughItsListsAndFilter) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kReal);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetLists(-1, kRangeList, -1);
    box->GainFocus();
    VReal eighteen(18);
    box->DisplayValue(&eighteen, &fFormat, true);
    EXPECT_EQ("18", Shown(box));
    EXPECT_TRUE(AllSelected(box));
    std::unique_ptr<VValue> value(box->GetValue());
    EXPECT_EQ("18", ValueText(value.get()));
    Type(box, '2');
    Type(box, '1');
    EXPECT_EQ("21", Shown(box));
    value.reset(box->GetValue());
    EXPECT_EQ(nullptr, value.get());
    EXPECT_EQ(std::vector<std::string>{Alert(kEntryLimitList, kEntryListItem)}, fAlerts.shown);
}

TEST_F(GridEditorsTest, ADateFilterOfEightSlotsShowsFormatSeven) {
    const DateRecord date{3, 4, 2021};
    uint8_t long7[256] = {0}, short4[256] = {0};
    DateToText(date, long7, 7);
    DateToText(date, short4, 4);
    ASSERT_NE(kztest::PascalText(long7), kztest::PascalText(short4));
    struct Row {
        const char* filter;
        std::string shown;
    } rows[] = {
        {"&9##/##/####", kztest::PascalText(long7)},
        {"&9##/##/##", kztest::PascalText(short4)},
        {"", kztest::PascalText(short4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filter);
        VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kDate);
        ASSERT_NE(nullptr, box->GetEditor());
        VMacText filter = Mac(row.filter);
        box->SetFormatText(filter);
        box->GetEditor()->SetEntryFilter(PStr(row.filter));
        VDate value(date);
        box->DisplayValue(&value, &fFormat, false);
        EXPECT_EQ(row.shown, Shown(box));
        // The whole text converts back, literals included.
        std::unique_ptr<VValue> back(box->GetValue());
        ASSERT_NE(nullptr, back.get());
        DateRecord read{};
        back->GetDate(read, kCurrentElement);
        EXPECT_EQ(3, read.day);
        EXPECT_EQ(4, read.month);
        EXPECT_EQ(2021, read.year);
    }
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(GridEditorsTest, TheFontGoesToTheWholeTextAndAlignmentZeroIsRight) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    VMacText text = Mac("abc");
    box->DisplayValue(&text, &fFormat, true);
    VGridFont font;
    font.SetBold(1);
    font.SetAlignment(kGridAlignDefault);
    editor->SetGridFont(font, kGridFontAll & ~kGridFontAlignment);
    int16_t bold = 0;
    EXPECT_EQ(0, editor->GetBold(&bold, kTextEditScopeAll));
    EXPECT_EQ(1, bold);
    const int32_t before = editor->GetAlignment();
    editor->SetGridFont(font, kGridFontAlignment);
    EXPECT_EQ(kGridAlignRight, editor->GetAlignment());
    font.SetAlignment(kGridAlignCentre);
    editor->SetGridFont(font, kGridFontAlignment);
    EXPECT_EQ(kGridAlignCentre, editor->GetAlignment());
    (void)before;
}

// A column whose text drawer is an editor of its own, as the grid column keeps one.
class DrawerColumn final : public IGridFormatColumn {
public:
    explicit DrawerColumn(VGridTextEditor* drawer) : fDrawer(drawer) {}
    IGridTextDrawer* GetTextDrawer() override { return fDrawer; }

private:
    VGridTextEditor* fDrawer;
};

TEST_F(GridEditorsTest, AColumnsEditorDrawsItsCellTextsInsideTheCell) {
    const VRect nowhere(0, 0, 0, 0);
    VGridTextEditor drawer(fWindow.get(), kGridTextEditorOptions & ~kTextEditVisible, &nowhere,
                           ValueKind::kText);
    DrawerColumn column(&drawer);
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(nullptr, painter);
    painter->SetFillColor(MakePackedColor(0xFFFFFF));
    painter->PaintRect(0, 0, 300, 150);
    VMacText text = Mac("Hello");
    const VRect cell(40, 40, 100, 24);
    fFormat.DrawValue(&column, painter, &text, cell);
    fWindow->ReleasePainter();
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    int inside = 0, outside = 0;
    for (int16_t v = 0; v < 150; ++v)
        for (int16_t h = 0; h < 300; ++h) {
            const bool dark = (kzplat::PortPixel(port, h, v) & 0xFFFFFF) != 0xFFFFFF;
            const bool in = h >= 40 && h < 140 && v >= 40 && v < 64;
            if (dark) ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);
}

TEST_F(GridEditorsTest, TheBackgroundAsksTheGridForTheCellsLines) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    box->SetGridLines(true, false);
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(nullptr, painter);
    box->DrawBackground(*painter);
    box->SetGridLines(false, true);
    box->DrawBackground(*painter);
    fWindow->ReleasePainter();
    EXPECT_EQ((std::vector<std::string>{"120x24 bottom", "120x24 right"}), fGrid->lines);
}

TEST_F(GridEditorsTest, SuspendedDrawingEndsOnResumeAndWithTheBox) {
    VGridInputTextBox* box = Place<VGridInputTextBox>(ValueKind::kText);
    VGridTextEditor* editor = box->GetEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(0, editor->GetOption(kTextEditDrawingSuspended));
    box->SuspendDrawing();
    box->SuspendDrawing();
    EXPECT_TRUE(box->IsDrawingSuspended());
    EXPECT_NE(0, editor->GetOption(kTextEditDrawingSuspended));
    box->ResumeDrawing();
    EXPECT_FALSE(box->IsDrawingSuspended());
    EXPECT_EQ(0, editor->GetOption(kTextEditDrawingSuspended));
    // Hidden with the box.
    box->SetVisible(false);
    EXPECT_EQ(0, editor->GetOption(kTextEditVisible));
    box->SetVisible(true);
    EXPECT_NE(0, editor->GetOption(kTextEditVisible));
    // A box going while its drawing is suspended takes its editor with it.
    box->SuspendDrawing();
    const int32_t children = fWindow->CountChildren();
    fBoxes.pop_back();
    EXPECT_EQ(children - 1, fWindow->CountChildren());
}

TEST_F(GridEditorsTest, ABoxOutsideAWindowHasNoEditorAndAnswersSafely) {
    VView loose(nullptr);
    VGridInputTextBoxWithDropDown box(&loose, &fChoices, fFormat, ValueKind::kText);
    EXPECT_EQ(nullptr, box.GetEditor());
    EXPECT_EQ(nullptr, box.GetGrid());
    box.DisplayValue(&fPear, &fFormat, true);
    EXPECT_EQ(nullptr, box.GetValue());
    EXPECT_EQ(1, Type(&box, 'a'));
    EXPECT_EQ(1, Type(&box, kGridKeyUp));
    EXPECT_FALSE(box.IsModified());
    box.SetModified(true);
    EXPECT_FALSE(box.IsModified());
    box.Cut();
    box.Copy();
    box.Paste();
    box.ClearAll();
    box.SelectAll();
    box.SuspendDrawing();
    EXPECT_FALSE(box.IsDrawingSuspended());
    VClic click = ClickAt(1, 1);
    EXPECT_TRUE(box.HandleClick(click));
    EXPECT_EQ(1, box.SendMessage(nullptr, kGridDropDownCommand, nullptr));
    box.SetPosition(4, 4, false);
    box.SetSize(3, 3, false);
}

// A box whose key handling closes its window, as a method may.
class ClosingBox final : public VGridInputTextBoxWithDropDown {
public:
    ClosingBox(VView* parent, const VArrayString* choices, const VGridFormat& format,
               VWindow** window)
        : VGridInputTextBoxWithDropDown(parent, choices, format, ValueKind::kText),
          fWindow(window) {}
    int16_t HandleKey(VKeySwitch& key) override {
        if (!*fWindow) return VGridInputTextBoxWithDropDown::HandleKey(key);
        VWindow* window = *fWindow;
        *fWindow = nullptr;
        delete window;
        return kKeyHandled;
    }

private:
    VWindow** fWindow;
};

// A window closed with an editor box in it takes the box, its editor, its arrow with the list
// and its command along; closed by a key while the box's list is open, the list's loop and the
// box's click end without touching them. Neither leaves a block behind.
TEST_F(GridEditorsTest, ClosingTheWindowWithTheBoxOpenLeaksNothing) {
    for (bool listOpen : {false, true}) {
        SCOPED_TRACE(listOpen ? "list open" : "box shown");
        const auto run = [&] {
            auto* window = new VWindow(nullptr, kWindowTypeDocument, false, false, false);
            window->SetPosition(80, 100, false);
            window->SetSize(300, 200, false);
            window->SetVisible(true);
            auto* grid = new StandInGrid(window);
            grid->SetPosition(20, 30, false);
            grid->SetSize(200, 100, false);
            auto* box = new ClosingBox(grid, &fChoices, fFormat, &window);
            box->SetPosition(10, 20, false);
            box->SetSize(120, 24, false);
            ASSERT_NE(nullptr, box->GetEditor());
            box->GainFocus();
            box->DisplayValue(&fPear, &fFormat, true);
            if (listOpen) {
                EXPECT_TRUE(ClickArrow(box, {{kVirtualQ, 'q'}, {kVirtualReturn, '\r'}}));
                EXPECT_EQ(nullptr, window);
                DrainEvents();
            }
            delete window;
        };
        run();
        const size_t before = kzplat::ArenaBlocksInUse();
        run();
        EXPECT_EQ(before, kzplat::ArenaBlocksInUse());
    }
}

} // namespace
