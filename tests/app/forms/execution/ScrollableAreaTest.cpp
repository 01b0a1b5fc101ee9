// Scrollable areas of arrays on an open record form: the scroll bar's parts and the wheel, the
// clicks that select an element (and the double click that needs the current one), the rows'
// texts by the elements' kinds and the display format, two linked areas that scroll and select
// together, a damaged fixed row height, and a golden of an area whose two-dimensional array
// holds a text, a date and a picture, with its second row selected (box glyphs, so the picture
// is the same on every machine).
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/VFormObject_Array.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"

namespace kztest {
namespace {

// Two areas side by side (rows of 15 pixels at size 12) and a framed one below them.
const char* const kAreasForm =
    "form formObjectName=\"Entry\" look=5 eventMask=0x00002010,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,110,150 name=\"aLeft\" variableName=\"aLeft\" fontSize=12 "
    "displayKind=6 themeLook=5\n"
    "variable bounds=10,160,110,300 name=\"aRight\" variableName=\"aRight\" fontSize=12 "
    "displayKind=6 themeLook=5\n"
    "variable bounds=120,10,196,220 name=\"aMixed\" variableName=\"aMixed\" fontSize=12 "
    "displayKind=6 themeLook=5 themeVariant=1\n"
    "variable bounds=210,10,250,150 name=\"aPlain\" variableName=\"aPlain\" fontSize=12 "
    "displayKind=6 themeLook=4\n";

constexpr uint16_t kWheel = 39;

class ScrollableAreaTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kAreasForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        if (fContext) fContext->SetWindow(new VFormWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
        gSystem = &fSystem;
        fSeparator = FormatCharacters[kFormatSectionSeparator];
        FormatCharacters[kFormatSectionSeparator] = ';';
        // The fixed system is 10.4.9, and the theme's colours come from its look handler.
        fWas103 = gRunningOnMacOSX103;
        gRunningOnMacOSX103 = 1;
        ASSERT_TRUE(CreateLookHandlers());
    }
    void TearDown() override {
        DisposeLookHandlers();
        gRunningOnMacOSX103 = fWas103;
        FormatCharacters[kFormatSectionSeparator] = fSeparator;
        gSystem = nullptr;
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }

    // Opens the form with the arrays given (each a long array 1..n unless set otherwise).
    void OpenWith(int32_t left, int32_t right) {
        SetLongArray("aLeft", left);
        SetLongArray("aRight", right);
        SetLongArray("aMixed", 0);
        SetLongArray("aPlain", 0);
        Open();
        AdaptToWindowSize(fContext, true, false);
        fTrace.clear();
    }

    VFormObject_Array* Area(const char* name) const {
        for (VFormObject_Control* o : Objects()) {
            const auto* r = RecordAs<ActiveObjectRecord>(o->GetRecord());
            if (r->common.type == kActiveObjectRecordType &&
                std::string(reinterpret_cast<const char*>(r->variableName + 1),
                            r->variableName[0]) == name)
                return dynamic_cast<VFormObject_Array*>(o);
        }
        return nullptr;
    }
    static ActiveObjectRecord* Record(VFormObject_Array* area) {
        return RecordAs<ActiveObjectRecord>(area->GetRecord());
    }

    static void SetLongArray(const char* name, int32_t count, int32_t current = 0) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyLongArray(cell));
        for (int32_t i = 1; i <= count; ++i)
            ASSERT_TRUE(AppendNumberArrayElement(cell, i * 10));
        cell.uValue.fArray.fCurrent = int16_t(current);
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    static int32_t Current(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell.uValue.fArray.fCurrent;
    }
    static void SetCurrent(const char* name, int32_t current) {
        // The read shares the variable's elements: the store is given a copy.
        ValueCell shared{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &shared);
        ValueCell cell{};
        cell.fType = ValueKind::kUndefined;
        DuplicateValue(shared, cell);
        cell.uValue.fArray.fCurrent = int16_t(current);
        AssignVariableInScope(nullptr, kVariableScopeProcess, PStr(name), &cell, false, true);
        DisposeValue(cell);
    }

    // The area's scroll bar made again, for a new row height or array.
    static void Remake(VFormObject_Array* area, int16_t fixedRowHeight) {
        area->DetachFromPage(false);
        Record(area)->lineHeight = fixedRowHeight;
        area->SetTextStyle(nullptr, nullptr, nullptr);
        area->AttachToPage(false);
    }
    // aRight scrolls with aLeft: aLeft heads the chain through its link.
    void Link() {
        VFormObject_Array* left = Area("aLeft");
        VFormObject_Array* right = Area("aRight");
        right->SetScrollBars(false, false);
        Record(left)->groupLink = FormRecordRef(right->GetRecord());
    }

    // Twelve elements in each area, aRight linked to aLeft, both with rows of 20 (the areas of a
    // chain share one row height).
    void OpenChainOfTwelve() {
        OpenWith(12, 12);
        Link();
        Remake(Area("aLeft"), 20);
        Remake(Area("aRight"), 20);
    }

    EventRecord ClickAt(VFormObject_Array* area, int32_t row, int16_t rowHeight) {
        Rect bounds{0, 0, 0, 0};
        area->GetBoundsInWindow(&bounds, -1);
        EventRecord e{};
        e.what = mouseDown;
        e.when = fTick;
        fTick += 5;
        e.where = WindowToGlobal(Point{int16_t(bounds.top + row * rowHeight + rowHeight / 2),
                                       int16_t(bounds.left + 20)});
        return e;
    }
    // The texts the theme drew, in order.
    static std::vector<std::string> DrawnTexts() {
        std::vector<std::string> texts;
        for (const auto& call : kzplat::ThemeCallsNamed("DrawThemeTextBox")) {
            const size_t a = call.args.find('"');
            const size_t b = call.args.find('"', a + 1);
            if (a != std::string::npos && b != std::string::npos)
                texts.push_back(call.args.substr(a + 1, b - a - 1));
        }
        return texts;
    }
    void DrawArea(VFormObject_Array* area) {
        SetPort(GetWindowPort(fWindow));
        kzplat::ClearThemeCalls();
        area->Draw(nullptr, false);
    }

    FormPageServices fPage;
    VSystem fSystem;
    uint16_t fSeparator = 0;
    uint8_t fWas103 = 0;
    uint32_t fTick = 100000;
};

struct PartRow {
    const char* name;
    int32_t elements;
    int16_t rowHeight; // the area is 100 pixels high
    int32_t start;
    ControlPartCode part;
    int32_t maximum;
    int32_t value;
};

const PartRow kPartRows[] = {
    {"three elements in ten rows: page down stays 0", 3, 10, 0, kControlPageDownPart, 0, 0},
    {"page up from 2 with five visible gives 0", 12, 20, 2, kControlPageUpPart, 7, 0},
    {"page down from 5 with maximum 7 gives 7", 12, 20, 5, kControlPageDownPart, 7, 7},
    {"the up arrow at 0 stays 0", 12, 20, 0, kControlUpButtonPart, 7, 0},
    {"the down arrow at the maximum stays", 12, 20, 7, kControlDownButtonPart, 7, 7},
    {"the down arrow moves one", 12, 20, 3, kControlDownButtonPart, 7, 4},
    {"the up arrow moves one", 12, 20, 3, kControlUpButtonPart, 7, 2},
    {"the thumb keeps its value", 12, 20, 4, kControlIndicatorPart, 7, 4},
};

TEST_F(ScrollableAreaTest, TheScrollBarsPartsMoveItsValueWithinItsRange) {
    OpenWith(3, 3);
    VFormObject_Array* area = Area("aLeft");
    ASSERT_NE(area, nullptr);
    for (const PartRow& row : kPartRows) {
        SCOPED_TRACE(row.name);
        SetLongArray("aLeft", row.elements);
        Remake(area, row.rowHeight);
        ControlRef bar = area->GetRecordControl();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetControl32BitMaximum(bar), row.maximum);
        EXPECT_EQ(GetControlAction(bar), VFormObject_Array::GetScrollBarAction());
        SetControl32BitValue(bar, row.start);
        VFormObject_Array::ScrollBarAction(bar, row.part);
        EXPECT_EQ(GetControl32BitValue(bar), row.value);
        EXPECT_EQ(Record(area)->topRow, row.value);
    }
}

TEST_F(ScrollableAreaTest, TheWheelStopsAtZeroAndAtTheMaximum) {
    OpenWith(12, 12);
    VFormObject_Array* area = Area("aLeft");
    Remake(area, 20);
    ControlRef bar = area->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    struct {
        int32_t start, delta, value;
    } const rows[] = {{2, 5, 0}, {2, 1, 1}, {2, -3, 5}, {6, -4, 7}, {0, 3, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start * 100 + row.delta);
        SetControl32BitValue(bar, row.start);
        Record(area)->topRow = int16_t(row.start);
        EXPECT_TRUE(area->HandleEvent(MakeEvent(kWheel, uint32_t(row.delta))));
        EXPECT_EQ(GetControl32BitValue(bar), row.value);
        EXPECT_EQ(Record(area)->topRow, row.value);
    }
    // Other events are not the area's.
    EXPECT_FALSE(area->HandleEvent(MakeEvent(keyDown, 'a')));
}

TEST_F(ScrollableAreaTest, AWheelOnALinkedAreaScrollsItsHeadAndTheWholeChain) {
    OpenWith(12, 12);
    Link();
    VFormObject_Array* left = Area("aLeft");
    VFormObject_Array* right = Area("aRight");
    EXPECT_EQ(right->FindChainHead(), left);
    EXPECT_EQ(left->FindChainHead(), left);
    EXPECT_EQ(right->GetRecordControl(), nullptr);
    Remake(left, 20);
    ControlRef bar = left->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(right->HandleEvent(MakeEvent(kWheel, uint32_t(-3))));
    EXPECT_EQ(GetControl32BitValue(bar), 3);
    EXPECT_EQ(Record(left)->topRow, 3);
    EXPECT_EQ(Record(right)->topRow, 3);
}

TEST_F(ScrollableAreaTest, TwoLinkedAreasScrollAndSelectTogether) {
    OpenWith(12, 12);
    Link();
    VFormObject_Array* left = Area("aLeft");
    VFormObject_Array* right = Area("aRight");
    Remake(left, 20);
    ControlRef bar = left->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    // The scroll bar's page down moves both areas.
    VFormObject_Array::ScrollBarAction(bar, kControlPageDownPart);
    EXPECT_EQ(Record(left)->topRow, 5);
    EXPECT_EQ(Record(right)->topRow, 5);
    // A click on the second visible row of the linked area selects element 7 in both.
    right->Click(ClickAt(right, 1, right->GetRowHeight()));
    EXPECT_EQ(Current("aLeft"), 7);
    EXPECT_EQ(Current("aRight"), 7);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 4"}), fTrace);
    // Bringing element 2 into view from the head scrolls the chain there.
    left->ScrollToRow(2, false);
    EXPECT_EQ(Record(left)->topRow, 1);
    EXPECT_EQ(Record(right)->topRow, 1);
    EXPECT_EQ(GetControl32BitValue(bar), 1);
    // A click past the elements clears both current elements.
    SetLongArray("aLeft", 3, 2);
    SetLongArray("aRight", 3, 2);
    Record(left)->topRow = 0;
    Record(right)->topRow = 0;
    fTrace.clear();
    left->Click(ClickAt(left, 4, left->GetRowHeight()));
    EXPECT_EQ(Current("aLeft"), 0);
    EXPECT_EQ(Current("aRight"), 0);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 4"}), fTrace);
}

TEST_F(ScrollableAreaTest, ADoubleClickNeedsTheCurrentElement) {
    OpenWith(5, 5);
    VFormObject_Array* area = Area("aLeft");
    const int16_t h = area->GetRowHeight();
    EXPECT_EQ(h, 15);
    // The first click selects element 2.
    area->Click(ClickAt(area, 1, h));
    EXPECT_EQ(Current("aLeft"), 2);
    // A double click on a row that is not the current element changes it: event 4.
    SetCurrent("aLeft", 3);
    fTrace.clear();
    area->Click(ClickAt(area, 1, h));
    EXPECT_EQ(Current("aLeft"), 2);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 4"}), fTrace);
    // A double click on the current element: event 13.
    fTrace.clear();
    area->Click(ClickAt(area, 1, h));
    EXPECT_EQ(Current("aLeft"), 2);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 13"}), fTrace);
}

TEST_F(ScrollableAreaTest, ADamagedFixedRowHeightDrawsAndClicksWithoutACrash) {
    OpenWith(5, 5);
    VFormObject_Array* area = Area("aLeft");
    for (int16_t fixed : {int16_t(-5), int16_t(-32768)}) {
        SCOPED_TRACE(fixed);
        Remake(area, fixed);
        EXPECT_EQ(area->GetRowHeight(), 1);
        ControlRef bar = area->GetRecordControl();
        ASSERT_NE(bar, nullptr);
        // 100 rows of 1 pixel hold the 5 elements.
        EXPECT_EQ(GetControl32BitMaximum(bar), 0);
        DrawArea(area);
        EXPECT_EQ(DrawnTexts().size(), 5u);
        area->Click(ClickAt(area, 3, 1));
        EXPECT_EQ(Current("aLeft"), 4);
        area->ScrollToRow(5, true);
        area->UpdateScrollBar(true);
        VFormObject_Array::ScrollBarAction(bar, kControlPageDownPart);
        EXPECT_GE(Record(area)->topRow, 0);
    }
    // A fixed height of 0 takes the font's line height.
    Remake(area, 0);
    EXPECT_EQ(area->GetRowHeight(), 15);
}

TEST_F(ScrollableAreaTest, RowTextsFollowTheElementsKindAndTheDisplayFormat) {
    OpenWith(0, 0);
    // The widest area, so that no text is cut.
    VFormObject_Array* area = Area("aMixed");
    auto setFormat = [&](const std::string& format) {
        // The record's format has room for what the form gave it; these are no longer.
        ActiveObjectRecord* r = Record(area);
        ASSERT_GE(GetHandleSize(reinterpret_cast<Handle>(area->GetRecord())),
                  kActiveObjectRecordFixedSize + Size(format.size()));
        r->displayFormat[0] = uint8_t(format.size());
        std::memcpy(r->displayFormat + 1, format.data(), format.size());
    };
    SetHandleSize(reinterpret_cast<Handle>(area->GetRecord()), kActiveObjectRecordFixedSize + 16);
    ASSERT_EQ(MemError(), noErr);

    // Dates: a printable first character uses the format's length as the date code; a control
    // character is the code itself.
    {
        ValueCell dates{};
        ASSERT_TRUE(InitEmptyDateArray(dates));
        ValueCell date{};
        date.fType = ValueKind::kDate;
        date.uValue.fDate = CellDate{7, 4, 2004};
        ASSERT_TRUE(AppendValueToArray(dates, date));
        SetVariableValueByName(kVariableScopeProcess, PStr("aMixed"), &dates);
    }
    struct {
        std::string format;
        int32_t code;
    } const dateRows[] = {{"", 4}, {"xyz", 3}, {"\x01", 1}, {"abcde", 5}};
    for (const auto& row : dateRows) {
        SCOPED_TRACE(row.format);
        setFormat(row.format);
        DrawArea(area);
        uint8_t expected[256] = {0};
        DateToText(DateRecord{7, 4, 2004}, expected, row.code);
        EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{std::string(
                                    reinterpret_cast<const char*>(expected + 1), expected[0])}));
    }

    // Booleans: a three-letter word, the separator and a two-letter word.
    {
        ValueCell flags{};
        ASSERT_TRUE(InitEmptyBooleanArray(flags));
        ASSERT_TRUE(AppendBooleanArrayElement(flags, true));
        ASSERT_TRUE(AppendBooleanArrayElement(flags, false));
        SetVariableValueByName(kVariableScopeProcess, PStr("aMixed"), &flags);
    }
    setFormat("yes;no");
    DrawArea(area);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"yes", "no"}));
    // Without the separator the boolean's own texts.
    setFormat("yesno");
    DrawArea(area);
    uint8_t yes[256] = {0}, no[256] = {0};
    BooleanToText(true, yes);
    BooleanToText(false, no);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{
                                std::string(reinterpret_cast<const char*>(yes + 1), yes[0]),
                                std::string(reinterpret_cast<const char*>(no + 1), no[0])}));

    // Texts without a format end at their first carriage return; longs are their numbers.
    {
        ValueCell texts{};
        ASSERT_TRUE(InitEmptyTextArray(texts));
        ASSERT_TRUE(AppendTextArrayElement(texts, PStr("one\rtwo")));
        ASSERT_TRUE(AppendTextArrayElement(texts, PStr("three")));
        SetVariableValueByName(kVariableScopeProcess, PStr("aMixed"), &texts);
    }
    setFormat("");
    DrawArea(area);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"one", "three"}));
    SetLongArray("aMixed", 2);
    DrawArea(area);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"10", "20"}));
}

// A two-dimensional array whose elements are scalars: a text, a date and a picture.
TEST_F(ScrollableAreaTest, AnAreaOfTextDatePictureRowsWithASelectedRowGolden) {
    OpenWith(0, 0);
    VFormObject_Array* area = Area("aMixed");
    ASSERT_NE(area, nullptr);
    Remake(area, 24);

    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect frame{0, 0, 20, 30};
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    FrameRect(&frame);
    const Rect inner{4, 6, 16, 24};
    PaintOval(&inner);
    ClosePicture();

    Handle rows = NewHandleClear(4 * Size(sizeof(ShortValueCell)));
    ASSERT_NE(rows, nullptr);
    auto* cells = reinterpret_cast<ShortValueCell*>(*rows);
    cells[0].fType = ValueKind::kUndefined;
    Handle text = NewHandle(5);
    std::memcpy(*text, "Apple", 5);
    cells[1].fType = ValueKind::kText;
    cells[1].uValue.fText.fSize = 5;
    cells[1].uValue.fText.fHandle = text;
    cells[2].fType = ValueKind::kDate;
    cells[2].uValue.fDate = CellDate{7, 4, 2004};
    cells[3].fType = ValueKind::kPicture;
    cells[3].uValue.fPicture.fSize = int32_t(GetHandleSize(reinterpret_cast<Handle>(picture)));
    cells[3].uValue.fPicture.fHandle = reinterpret_cast<Handle>(picture);
    ValueCell array{};
    array.fType = ValueKind::kArrayOfArray;
    array.uValue.fArray.fNbElements = 3;
    array.uValue.fArray.fData = rows;
    array.uValue.fArray.fCurrent = 2;
    ASSERT_EQ(CheckArrayCell(array), nullptr);
    SetVariableValueByName(kVariableScopeProcess, PStr("aMixed"), &array);

    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    kzplat::ClearThemeCalls();
    area->Draw(nullptr, false);

    Rect bounds{0, 0, 0, 0};
    area->GetBoundsInWindow(&bounds, -1);
    // The text and the date were drawn; the selected second row is highlighted across the
    // area up to its scroll bar, the first row is not.
    EXPECT_EQ(DrawnTexts().size(), 2u);
    EXPECT_EQ(DrawnTexts()[0], "Apple");
    const uint32_t background = kzplat::PortPixel(port, bounds.left + 150, bounds.top + 12);
    const uint32_t highlight = kzplat::PortPixel(port, bounds.left + 150, bounds.top + 36);
    EXPECT_NE(highlight, background);
    EXPECT_EQ(kzplat::PortPixel(port, bounds.left + 150, bounds.top + 12), 0xFFFFFFu);
    // The picture's frame at the third row's top-left corner, its oval's centre black.
    EXPECT_EQ(kzplat::PortPixel(port, bounds.left, bounds.top + 48 + 10), 0x000000u);
    EXPECT_EQ(kzplat::PortPixel(port, bounds.left + 15, bounds.top + 48 + 10), 0x000000u);

    TempFolder temp("kzarea");
    const std::string path = temp.Path("scrollable_area.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        WriteFileBytes(std::string(out) + "/scrollable_area.png", ReadFileBytes(path));
    EXPECT_EQ(ReadFileBytes(path),
              ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/forms/scrollable_area.png"));
}

TEST_F(ScrollableAreaTest, TheScrollBarIsTurnedOffAndOnAgain) {
    OpenWith(12, 12);
    VFormObject_Array* area = Area("aLeft");
    ASSERT_NE(area->GetRecordControl(), nullptr);
    area->SetScrollBars(false, false);
    EXPECT_EQ(area->GetRecordControl(), nullptr);
    EXPECT_EQ(Record(area)->hasScrollBar, 0);
    EXPECT_TRUE(area->IsDirty());
    // Without a scroll bar the wheel does nothing.
    EXPECT_FALSE(area->HandleEvent(MakeEvent(kWheel, uint32_t(-2))));
    area->SetScrollBars(false, true);
    ControlRef bar = area->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Record(area)->hasScrollBar, 1);
    EXPECT_EQ(GetControlProcID(bar), kLiveScrollBarProc);
    EXPECT_TRUE(IsControlVisible(bar));
    // Over the area's right edge, its full height, the theme's scroll-bar width wide.
    Rect bounds{0, 0, 0, 0}, barRect{0, 0, 0, 0};
    area->GetBoundsInWindow(&bounds, -1);
    GetControlBounds(bar, &barRect);
    EXPECT_EQ(barRect.top, bounds.top);
    EXPECT_EQ(barRect.bottom, bounds.bottom);
    EXPECT_EQ(barRect.right, bounds.right);
    EXPECT_EQ(barRect.right - barRect.left, GetScrollBarWidth());
    // 12 elements, 6 rows of 15 pixels in 100: maximum 6.
    EXPECT_EQ(GetControl32BitMaximum(bar), 6);
    // The scroll bar moves with the area.
    Rect moved = bounds;
    OffsetRect(&moved, 20, 30);
    area->Offset(bounds, moved);
    GetControlBounds(bar, &barRect);
    EXPECT_EQ(barRect.top, moved.top);
    EXPECT_EQ(barRect.right, moved.right);
    // Leaving the page disposes of it.
    area->DetachFromPage(false);
    EXPECT_EQ(area->GetRecordControl(), nullptr);
    EXPECT_FALSE(IsValidControlHandle(bar));
}

TEST_F(ScrollableAreaTest, AResetClearsTheCurrentElementAndTheTopRow) {
    OpenWith(12, 12);
    VFormObject_Array* area = Area("aLeft");
    SetCurrent("aLeft", 4);
    Record(area)->topRow = 3;
    area->UpdateFromValue(false);
    EXPECT_EQ(Current("aLeft"), 0);
    EXPECT_EQ(Record(area)->topRow, 0);
}

TEST_F(ScrollableAreaTest, ThePageActionMakesTheCurrentPageTheCurrentElement) {
    OpenWith(3, 3);
    VFormObject_Array* area = Area("aLeft");
    Record(area)->displayOption = 15;
    area->DetachFromPage(false);
    area->AttachToPage(false);
    EXPECT_EQ(Current("aLeft"), 1);
    EXPECT_NE(area->GetRecordControl(), nullptr);
}

TEST_F(ScrollableAreaTest, AChangedArrayKeepsItsCurrentElementInViewAndTheChainFollows) {
    OpenChainOfTwelve();
    VFormObject_Array* left = Area("aLeft");
    VFormObject_Array* right = Area("aRight");
    left->HasValueChanged(true);
    EXPECT_FALSE(left->RefreshDynamicContent(false));
    // Element 10 with 5 rows visible: the top row becomes 5.
    SetLongArray("aLeft", 12, 10);
    EXPECT_TRUE(left->RefreshDynamicContent(false));
    EXPECT_EQ(Record(left)->topRow, 5);
    EXPECT_EQ(GetControl32BitValue(left->GetRecordControl()), 5);
    EXPECT_EQ(Record(right)->topRow, 5);
    EXPECT_EQ(Current("aRight"), 10);
    EXPECT_FALSE(left->RefreshDynamicContent(false));
    // The current element above the top row brings the top row up to it.
    SetLongArray("aLeft", 12, 2);
    EXPECT_TRUE(left->RefreshDynamicContent(true));
    EXPECT_EQ(Record(left)->topRow, 1);
    // A row with the sign bit set stands for the current element.
    left->ScrollToRow(int32_t(0x80000000u), true);
    EXPECT_EQ(Record(left)->topRow, 1);
    // Element 9 at the top, as far as the maximum 7 lets it.
    SetCurrent("aLeft", 9);
    left->ScrollToRow(-1, true);
    EXPECT_EQ(Record(left)->topRow, 7);
    EXPECT_EQ(Record(right)->topRow, 7);
    EXPECT_EQ(Current("aRight"), 9);
    // Without force a visible element changes nothing.
    left->ScrollToRow(10, false);
    EXPECT_EQ(Record(left)->topRow, 7);
    left->ScrollToRow(3, false);
    EXPECT_EQ(Record(left)->topRow, 2);
    // Elements outside the array do nothing.
    left->ScrollToRow(13, true);
    left->ScrollToRow(0, true);
    EXPECT_EQ(Record(left)->topRow, 2);
}

TEST_F(ScrollableAreaTest, AnAreaWhoseValueIsNoArrayDrawsItsBackgroundAndIgnoresClicks) {
    OpenWith(3, 3);
    VFormObject_Array* area = Area("aLeft");
    ValueCell number{};
    number.fType = ValueKind::kLongint;
    number.uValue.fLongint = 7;
    SetVariableValueByName(kVariableScopeProcess, PStr("aLeft"), &number);
    Record(area)->topRow = 2;
    area->UpdateScrollBar(true);
    EXPECT_EQ(GetControl32BitMaximum(area->GetRecordControl()), 0);
    EXPECT_EQ(Record(area)->topRow, 0);
    DrawArea(area);
    EXPECT_TRUE(DrawnTexts().empty());
    area->Click(ClickAt(area, 0, area->GetRowHeight()));
    ValueCell after{};
    GetVariableValueByName(kVariableScopeProcess, PStr("aLeft"), &after);
    EXPECT_EQ(after.fType, ValueKind::kLongint);
    const int32_t kept = after.uValue.fLongint;
    EXPECT_EQ(kept, 7);
}

TEST_F(ScrollableAreaTest, WithoutACurrentProcessTheActionDoesNothing) {
    OpenWith(12, 12);
    VFormObject_Array* area = Area("aLeft");
    ControlRef bar = area->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    taskuser* process = gCurrentProcessRecord;
    gCurrentProcessRecord = nullptr;
    VFormObject_Array::ScrollBarAction(bar, kControlPageDownPart);
    gCurrentProcessRecord = process;
    EXPECT_EQ(GetControl32BitValue(bar), 0);
    EXPECT_EQ(Record(area)->topRow, 0);
    // A control that is not an area's own is left alone.
    Record(area)->controlRef = 0;
    VFormObject_Array::ScrollBarAction(bar, kControlPageDownPart);
    EXPECT_EQ(GetControl32BitValue(bar), 0);
    Record(area)->controlRef = ToRef32(bar);
}

// A damaged form's links: two areas without a scroll bar linked to each other, and a link to
// no record at all. Each area heads itself and the walks end.
TEST_F(ScrollableAreaTest, DamagedLinksNeitherLoopNorLeaveThePage) {
    OpenWith(5, 5);
    VFormObject_Array* left = Area("aLeft");
    VFormObject_Array* right = Area("aRight");
    left->SetScrollBars(false, false);
    right->SetScrollBars(false, false);
    Record(left)->groupLink = FormRecordRef(right->GetRecord());
    Record(right)->groupLink = FormRecordRef(left->GetRecord());
    EXPECT_EQ(left->FindChainHead(), left);
    EXPECT_EQ(right->FindChainHead(), right);
    right->Click(ClickAt(right, 2, right->GetRowHeight()));
    EXPECT_EQ(Current("aRight"), 3);
    EXPECT_FALSE(right->HandleEvent(MakeEvent(kWheel, uint32_t(-1))));
    right->ScrollToRow(5, true);
    // A head whose link names no record of the page scrolls alone.
    left->SetScrollBars(false, true);
    Record(left)->groupLink = 0x00DEAD00;
    Remake(left, 20);
    ControlRef bar = left->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    SetLongArray("aLeft", 12);
    left->UpdateScrollBar(false);
    VFormObject_Array::ScrollBarAction(bar, kControlPageDownPart);
    EXPECT_EQ(Record(left)->topRow, 5);
    left->Click(ClickAt(left, 0, 20));
    EXPECT_EQ(Current("aLeft"), 6);
    Record(left)->groupLink = 0;
}

// Outside the theme look the rows' texts go through the area's own text drawing; a disabled
// area is drawn engraved.
TEST_F(ScrollableAreaTest, OutsideTheThemeLookTheAreaDrawsItsOwnTexts) {
    OpenWith(0, 0);
    VFormObject_Array* area = Area("aPlain");
    ASSERT_NE(area, nullptr);
    SetLongArray("aPlain", 2, 1);
    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    const Rect all{0, 0, 300, 400};
    EraseRect(&all);
    DrawArea(area);
    EXPECT_TRUE(DrawnTexts().empty());
    Rect bounds{0, 0, 0, 0};
    area->GetBoundsInWindow(&bounds, -1);
    // The numbers are flush right in their rows, left of the scroll bar: the second row's
    // glyph boxes end just before it, and its left half stays white.
    const int16_t right = int16_t(bounds.right - GetScrollBarWidth());
    bool inked = false;
    for (int16_t h = int16_t(right - 20); h < right; ++h)
        for (int16_t v = int16_t(bounds.top + 15); v < bounds.top + 30; ++v)
            inked = inked || kzplat::PortPixel(port, h, v) == 0x000000u;
    EXPECT_TRUE(inked);
    EXPECT_EQ(kzplat::PortPixel(port, bounds.left + 30, bounds.top + 22), 0xFFFFFFu);
    // Disabled, the same rows come out engraved: no black is left in them.
    area->SetDisabled(true);
    EraseRect(&all);
    DrawArea(area);
    bool black = false;
    for (int16_t h = int16_t(right - 20); h < right; ++h)
        for (int16_t v = int16_t(bounds.top + 15); v < bounds.top + 30; ++v)
            black = black || kzplat::PortPixel(port, h, v) == 0x000000u;
    EXPECT_FALSE(black);
    area->SetDisabled(false);
}

// A press on the head's scroll bar is tracked: dragging the thumb to the end of its track and
// pressing the down arrow scroll the linked area with it, and the bar is not left pressed.
TEST_F(ScrollableAreaTest, TrackingTheScrollBarScrollsTheLinkedAreas) {
    OpenChainOfTwelve();
    VFormObject_Array* left = Area("aLeft");
    VFormObject_Array* right = Area("aRight");
    ControlRef bar = left->GetRecordControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetControlViewSize(bar), 5);
    Rect barRect{0, 0, 0, 0};
    GetControlBounds(bar, &barRect);
    const int16_t h = int16_t((barRect.left + barRect.right) / 2);
    auto post = [&](uint16_t what, uint32_t when, int16_t v) {
        EventRecord e{};
        e.what = what;
        e.when = when;
        e.where = WindowToGlobal(Point{v, h});
        kzplat::PostEvent(e);
    };
    // The thumb, 4 pixels into it below the up arrow, dragged past the track's end.
    uint32_t t = TickCount() + 10;
    kzplat::AdvanceTicks(10);
    const int16_t thumb = int16_t(barRect.top + GetScrollBarWidth() + 4);
    post(mouseDown, t + 2, int16_t(thumb + 300));
    post(mouseUp, t + 4, int16_t(thumb + 300));
    EventRecord press{};
    press.what = mouseDown;
    press.when = t;
    press.where = WindowToGlobal(Point{thumb, h});
    left->Click(press);
    EXPECT_EQ(GetControl32BitValue(bar), 7);
    EXPECT_EQ(Record(left)->topRow, 7);
    EXPECT_EQ(Record(right)->topRow, 7);
    EXPECT_EQ(GetControlHilite(bar), kControlNoPart);
    // The up arrow, pressed and released at once: one row back for both.
    t = TickCount() + 10;
    kzplat::AdvanceTicks(10);
    const int16_t arrow = int16_t(barRect.top + 4);
    post(mouseUp, t + 1, arrow);
    press.when = t;
    press.where = WindowToGlobal(Point{arrow, h});
    left->Click(press);
    EXPECT_EQ(GetControl32BitValue(bar), 6);
    EXPECT_EQ(Record(left)->topRow, 6);
    EXPECT_EQ(Record(right)->topRow, 6);
    // The scroll bar's clicks select nothing.
    EXPECT_EQ(Current("aLeft"), 0);
    EXPECT_TRUE(fTrace.empty());
}

} // namespace
} // namespace kztest
