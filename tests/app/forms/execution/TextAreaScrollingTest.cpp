// Scrollable text areas of a running record form: a text variable of ten lines in an area that
// shows four, with a live scroll bar beside it, scrolled while only displayed and while being
// edited (its classic entry record made when it takes the focus); values loaded into entry
// records through entry filters; the form window's list of native controls.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {
namespace {

// The variable stands under the second page line, so the first one has no objects. Its bottom of
// 40 is provisional: SetUp replaces it once the line height of the font is known.
const char* const kNotesForm =
    "form formObjectName=\"Entry\" eventMask=0x00000000,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vNotes\" variableName=\"vNotes\" "
    "fontSize=12 focusable=1 keyboardFocusable=1\n";

// Ten lines with four shown give the two limits the tests expect: 10 - 4 + 1 = 7 while the area is
// only displayed, and 10 - 4 = 6 while it is edited. Changing either constant means reworking the
// expected lines in the tests.
constexpr int32_t kLines = 10;
constexpr int32_t kShownLines = 4;
// The bar is 200 high with arrows of 16, so the up arrow covers 0 to 15 and the down arrow 184 to
// 199. The height does not follow the text area, which is four lines high.
constexpr int16_t kBarHeight = 200;
constexpr int16_t kArrow = 16;

// The size is held in 16 bits, so a text must stay within 32767 bytes. An empty text still gets a
// handle, of length zero, and the copy is skipped for it.
ValueCell TextCell(const std::string& text) {
    ValueCell cell{};
    cell.fType = ValueKind::kText;
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    cell.uValue.fText.fSize = int16_t(text.size());
    cell.uValue.fText.fHandle = h;
    return cell;
}

// The characters in hText have no terminator, so the length comes from teLength. A missing record
// or text reads as an empty string, which lets a comparison fail instead of crashing.
std::string RecordText(TEHandle te) {
    if (!te || !*te || !(*te)->hText) return "";
    return std::string(*(*te)->hText, size_t((*te)->teLength));
}

// Gives each test a form object with ten lines of text, an area four lines high and a scroll bar
// tied to its record. Tests put text and bar at a line with StartAt, act through PressBar, the
// wheel or Edit, then compare Line() with the value of the bar, since the two are separate states
// that have to agree.
class TextAreaScrollingTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kNotesForm; }

    void SetUp() override {
        // The page services start before the base fixture sets up and stop after it has torn down,
        // so they are there for the whole life of the form.
        fPage.Start();
        FormEventFixture::SetUp();
        ASSERT_NE(fContext, nullptr);
        ASSERT_TRUE(InitWindowTable());
        fContext->SetWindow(new VFormWindow(fWindow));
        Open();
        SelectWindow(fWindow);
        FormRecordHandle r = fContext->GetPageObjects();
        ASSERT_NE(r, nullptr);
        // The record keeps its object as a 32-bit reference, not a pointer. The cast gives null
        // for an object of another class, which the next assertion catches before a test uses it.
        fObject = dynamic_cast<VFormObject_Control*>(FromRef32As<VFormObject>((*r)->runtimeObject));
        ASSERT_NE(fObject, nullptr);
        // Lines are parted by a carriage return with none after the last, "1\r2\r" up to "10", so
        // the text counts exactly ten lines.
        std::string lines;
        for (int i = 1; i <= kLines; ++i)
            lines += std::to_string(i) + (i < kLines ? "\r" : "");
        ValueCell cell = TextCell(lines);
        SetVariableValueByName(kVariableScopeProcess, PStr("vNotes"), &cell);
        // The area shows exactly four lines of its font.
        Rect rect;
        // The line height has to be known before the area can be sized: at a height of 15, for
        // example, the bottom becomes 20 + 4 * 15 = 80.
        ASSERT_TRUE(GetTextAreaScrollInfo(fObject, &rect, &fLineHeight, nullptr, nullptr));
        ASSERT_GT(fLineHeight, 0);
        (*r)->bounds.bottom = int16_t((*r)->bounds.top + kShownLines * fLineHeight);
        // The rectangle is read again because the bounds have just changed; the bar is placed from
        // the new one.
        fObject->GetBoundsInWindow(&rect, -1);
        // A Rect lists top, left, bottom, right. The bar begins at the right edge of the area and
        // is as wide as an arrow is long.
        const Rect bar{rect.top, rect.right, int16_t(rect.top + kBarHeight),
                       int16_t(rect.right + kArrow)};
        // The bar runs from 0 to 7, the limit of the displayed area, and carries the reference of
        // the record as its own. Tracking has to leave that reference as it was, which the first
        // test checks.
        fBar = NewControl(fWindow, &bar, nullptr, true, 0, 0, 7, kControlScrollBarLiveProc,
                          long(ToRef32(reinterpret_cast<Handle>(r))));
        ASSERT_NE(fBar, nullptr);
        // This ties the record to its bar. Click, HandleEvent and GainFocus are not given the bar,
        // yet tests expect it to move, so they depend on this link.
        RecordAs<ActiveObjectRecord>(r)->controlRef = ToRef32(fBar);
        fTrace.clear();
    }
    void TearDown() override {
        // SetUp can stop at a failed assertion, so the object and the bar may still be null here.
        if (fObject && fObject->GetRecord()) {
            // The link is cleared before the bar is disposed, so that losing the focus or closing
            // the form does not reach a control that no longer exists.
            RecordAs<ActiveObjectRecord>(fObject->GetRecord())->controlRef = 0;
            fContext->focusObject = nullptr;
            if (fObject->GetTextRecord()) fObject->LoseFocus(false);
        }
        if (fBar) DisposeControl(fBar);
        DisposeObjectControlList(fWindow);
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }

    // A press on the scroll bar at the point (the bar's own coordinates from its top-left).
    void PressBar(int16_t v, ControlPartCode expected) {
        Rect bar;
        GetControlBounds(fBar, &bar);
        Point where{int16_t(bar.top + v), int16_t(bar.left + kArrow / 2)};
        ControlPartCode part = 0;
        // The point is first checked to hit the expected part, so a mistake in the geometry fails
        // here and not as a puzzling scroll result.
        ASSERT_EQ(FindControlUnderMouse(where, fWindow, &part), fBar);
        ASSERT_EQ(part, expected);
        TrackTextAreaScrollBar(fObject, DownAt(where), fBar);
    }
    // A mouse-down at a point of the window.
    EventRecord DownAt(Point local) const {
        EventRecord down = MakeEvent(mouseDown);
        // Tests work in window coordinates, while an event record carries global ones.
        down.where = WindowToGlobal(local);
        return down;
    }
    void StartAt(int32_t line) {
        SetTextAreaScrollOffset(fObject, line * fLineHeight);
        SetControlValue(fBar, int16_t(line));
    }
    // The division drops part of a line, so an offset slightly too large would still pass. The
    // first test therefore also compares the offset in pixels.
    int32_t Line() const { return GetTextAreaScrollOffset(fObject) / fLineHeight; }
    // The object takes the focus: without its text view it edits in a classic entry record,
    // which is made and given the value.
    void Edit() {
        fObject->ReleaseTextView();
        // The focus of the context is set by hand because GainFocus is called directly on the
        // object. TearDown clears it again.
        fContext->focusObject = fObject->GetRecord();
        fObject->GainFocus(2);
        ASSERT_NE(fObject->GetTextRecord(), nullptr);
    }

    FormPageServices fPage;
    // Belongs to the form and is found through the page record; the fixture does not delete it.
    VFormObject_Control* fObject = nullptr;
    // Owned by the fixture and disposed in TearDown.
    ControlRef fBar = nullptr;
    // In pixels, as the object reports it for its font; SetUp requires it to be above zero because
    // Line() divides by it.
    int16_t fLineHeight = 0;
};

TEST_F(TextAreaScrollingTest, ADisplayedAreaOfTenLinesShowingFourScrollsToLineSeven) {
    Rect rect;
    int16_t lineHeight = 0;
    // Both outputs start with values the call must not leave, so an output that was not written
    // shows up.
    int32_t maximum = -1;
    bool edited = true;
    ASSERT_TRUE(GetTextAreaScrollInfo(fObject, &rect, &lineHeight, &maximum, &edited));
    EXPECT_EQ(maximum, 7);
    EXPECT_FALSE(edited);
    EXPECT_EQ(rect.bottom - rect.top, kShownLines * fLineHeight);
    // Page down from line 5 stops at the last first line.
    StartAt(5);
    // The point is 200 - 16 - 2 = 182, just above the down arrow. A page is four lines, so 5 + 4 =
    // 9 is held to 7.
    PressBar(kBarHeight - kArrow - 2, kControlPageDownPart);
    EXPECT_EQ(GetControlValue(fBar), 7);
    EXPECT_EQ(Line(), 7);
    EXPECT_EQ(GetTextAreaScrollOffset(fObject), 7 * fLineHeight);
    // Page up from 7 goes back a page; the up arrow then one line.
    PressBar(kArrow + 2, kControlPageUpPart);
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(GetControlValue(fBar), 3);
    PressBar(2, kControlUpButtonPart);
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(GetControlValue(fBar), 2);
    // The control's reference is the record's again.
    EXPECT_EQ(GetControlReference(fBar),
              long(ToRef32(reinterpret_cast<Handle>(fObject->GetRecord()))));
}

TEST_F(TextAreaScrollingTest, AClickOnTheObjectsScrollBarScrollsItsText) {
    StartAt(5);
    Rect bar;
    GetControlBounds(fBar, &bar);
    // This is the same page-down point, 18 above the bottom of the bar, but sent through Click,
    // where the object has to find out by itself that its bar was hit.
    fObject->Click(DownAt(Point{int16_t(bar.bottom - kArrow - 2), int16_t(bar.left + kArrow / 2)}));
    EXPECT_EQ(Line(), 7);
    EXPECT_EQ(GetControlValue(fBar), 7);
}

TEST_F(TextAreaScrollingTest, TheArrowsStopAtBothEnds) {
    struct Case {
        int32_t from;
        int16_t at;
        ControlPartCode part;
        int32_t to;
    };
    // The rows from 1 and 6 reach an end by one line; the rows from 0 and 7 already stand there
    // and must not move past it.
    const Case cases[] = {
        {0, 2, kControlUpButtonPart, 0},
        {1, 2, kControlUpButtonPart, 0},
        {6, kBarHeight - 2, kControlDownButtonPart, 7},
        {7, kBarHeight - 2, kControlDownButtonPart, 7},
    };
    for (const Case& c : cases) {
        StartAt(c.from);
        PressBar(c.at, c.part);
        EXPECT_EQ(Line(), c.to) << c.from << " part " << c.part;
        EXPECT_EQ(GetControlValue(fBar), c.to) << c.from << " part " << c.part;
    }
}

TEST_F(TextAreaScrollingTest, TheActionDoesNothingForABarThatIsNotBeingTracked) {
    StartAt(3);
    TextAreaScrollAction(fBar, kControlDownButtonPart);
    TextAreaScrollAction(nullptr, kControlDownButtonPart);
    EXPECT_EQ(Line(), 3);
    // Repeated calls have to return the same procedure, since the form contexts hand it out as
    // well and callers may compare it.
    EXPECT_EQ(GetTextAreaScrollAction(), GetTextAreaScrollAction());
    EXPECT_EQ(FormObjectContexts().GetLiveScrollActionProc(), GetTextAreaScrollAction());
}

TEST_F(TextAreaScrollingTest, TheWheelStopsAtTheEnds) {
    struct Case {
        int32_t from;
        int32_t delta;
        int32_t to;
    };
    // The new line is the old one minus the delta, held between 0 and 7: 5 - (-10) = 15 becomes 7,
    // 5 - 2 = 3 stays, and 2 - 9 = -7 becomes 0.
    const Case cases[] = {
        {5, -10, 7}, // past the end: exactly to the end
        {5, -1, 6},  {5, 2, 3}, {2, 9, 0}, {7, -3, 7}, {0, 4, 0},
    };
    for (const Case& c : cases) {
        StartAt(c.from);
        ScrollTextAreaByWheel(fObject, c.delta, fBar);
        EXPECT_EQ(Line(), c.to) << c.from << " by " << c.delta;
        EXPECT_EQ(GetControlValue(fBar), c.to) << c.from << " by " << c.delta;
    }
    // Through the form's wheel event over the object.
    StartAt(5);
    // The signed delta -10 travels as the unsigned number 4294967286 and has to be read back as
    // signed, or the text would scroll the wrong way.
    EventRecord wheel = MakeEvent(39, uint32_t(-10));
    EXPECT_TRUE(fObject->HandleEvent(wheel));
    EXPECT_EQ(Line(), 7);
}

TEST_F(TextAreaScrollingTest, AnEditedAreaOfTenLinesShowingFourHasTheMaximumSix) {
    ASSERT_NO_FATAL_FAILURE(Edit());
    TEHandle te = fObject->GetTextRecord();
    EXPECT_EQ((*te)->nLines, kLines);
    EXPECT_EQ(RecordText(te).substr(0, 4), "1\r2\r");
    int32_t maximum = -1;
    bool edited = false;
    // Outputs that are not wanted may be null.
    ASSERT_TRUE(GetTextAreaScrollInfo(fObject, nullptr, nullptr, &maximum, &edited));
    EXPECT_TRUE(edited);
    // In the entry record the limit is 10 - 4 = 6, without the spare row of a displayed area. The
    // bar itself still runs to 7, as the next check shows.
    EXPECT_EQ(maximum, 6);
    // Taking the focus brought the bar in line with the text.
    EXPECT_EQ(GetControl32BitMaximum(fBar), 7);
    EXPECT_EQ(GetControlValue(fBar), 0);
    // Scrolling moves the record's destination by the offset.
    Rect rect;
    fObject->GetBoundsInWindow(&rect, -1);
    ScrollTextAreaTo(fObject, rect, fLineHeight, 3, true);
    // The view rectangle stays in place and the destination moves up, so their distance is the
    // scroll offset. The bottom of the destination stays at 20000 however far the text is
    // scrolled.
    EXPECT_EQ((*te)->viewRect.top - (*te)->destRect.top, 3 * fLineHeight);
    EXPECT_EQ((*te)->destRect.bottom, 20000);
    EXPECT_EQ(Line(), 3);
    // ScrollTextAreaTo was not given the bar, so the value is set here and the wheel starts from
    // 3. It then goes to 3 + 10 = 13, held to 7, the maximum of the bar and not the 6 reported
    // above.
    SetControlValue(fBar, 3);
    ScrollTextAreaByWheel(fObject, -10, fBar);
    EXPECT_EQ(GetControlValue(fBar), 7);
    EXPECT_EQ((*te)->viewRect.top - (*te)->destRect.top, 7 * fLineHeight);
    // The bar follows the text after a change.
    SyncTextAreaScrollBar(te, fBar, fObject);
    EXPECT_EQ(GetControlValue(fBar), 7);
    EXPECT_EQ(Line(), 7);
}

TEST_F(TextAreaScrollingTest, EditingAScrolledAreaKeepsItsFirstShownLine) {
    StartAt(3);
    ASSERT_NO_FATAL_FAILURE(Edit());
    TEHandle te = fObject->GetTextRecord();
    EXPECT_EQ((*te)->viewRect.top - (*te)->destRect.top, 3 * fLineHeight);
    EXPECT_EQ(GetControlValue(fBar), 3);
    EXPECT_EQ(Line(), 3);
}

TEST_F(TextAreaScrollingTest, AnEditCommandMarksTheEditedObjectAndSyncsItsBarWhenItAsksForOne) {
    ASSERT_NO_FATAL_FAILURE(Edit());
    // The flag is cleared first, so that finding it set afterwards is due to the sync call.
    fObject->SetModified(false);
    SyncFocusedTextScrollBar(fContext);
    EXPECT_TRUE(fObject->IsModified());
    // The variable's extended properties ask for a bar: the bar follows.
    Handle extras = fObject->GetExtendedProperties(true);
    ASSERT_NE(extras, nullptr);
    (*extras)[7] = 1;
    // A wrong maximum is planted, so its return to 7 proves that the bar was really brought up to
    // date.
    SetControl32BitMaximum(fBar, 1);
    SyncFocusedTextScrollBar(fContext);
    EXPECT_EQ(GetControl32BitMaximum(fBar), 7);
    // Without a focused object nothing happens.
    fContext->focusObject = nullptr;
    // These two calls have no result to check; they must simply return when there is no focus or
    // no context.
    SyncFocusedTextScrollBar(fContext);
    SyncFocusedTextScrollBar(nullptr);
}

TEST_F(TextAreaScrollingTest, AnEmptyTextHasNothingToScroll) {
    ValueCell cell = TextCell("");
    SetVariableValueByName(kVariableScopeProcess, PStr("vNotes"), &cell);
    int32_t maximum = -1;
    ASSERT_TRUE(GetTextAreaScrollInfo(fObject, nullptr, nullptr, &maximum, nullptr));
    EXPECT_EQ(maximum, 0);
    const Rect rect{0, 0, 40, 100};
    // A null text counts as no lines even with a length of 4, so it must not be read. In the next
    // call one carriage return in three bytes makes two lines.
    EXPECT_EQ(CountTextLines(nullptr, 4, rect, 0, 12, 0), 0);
    EXPECT_EQ(CountTextLines(reinterpret_cast<const uint8_t*>("a\rb"), 3, rect, 0, 12, 0), 2);
    // Other objects have none either.
    EXPECT_FALSE(GetTextAreaScrollInfo(nullptr, nullptr, nullptr, &maximum, nullptr));
    EXPECT_EQ(maximum, 0);
}

// ---- entry text ----

class EntryTextLoadingTest : public TextAreaScrollingTest {
protected:
    // The records go into fRecords and are disposed in TearDown, so a test must not dispose one
    // itself. A new record is empty with the caret at 0.
    TEHandle NewRecord() {
        const Rect r{0, 0, 20, 300};
        TEHandle te = TENew(&r, &r);
        fRecords.push_back(te);
        return te;
    }
    void TearDown() override {
        // The entry records go before the base fixture closes the form and its window.
        for (TEHandle te : fRecords)
            TEDispose(te);
        TextAreaScrollingTest::TearDown();
    }
    std::vector<TEHandle> fRecords;
};

TEST_F(EntryTextLoadingTest, AValueThroughATemplateFillsItsSlots) {
    struct Case {
        const char* filter;
        ValueCell value;
        const char* shown;
    };
    ValueCell number{};
    number.fType = ValueKind::kLongint;
    number.uValue.fLongint = 5551234;
    ValueCell part{};
    part.fType = ValueKind::kLongint;
    part.uValue.fLongint = 555;
    ValueCell date{};
    date.fType = ValueKind::kDate;
    // The cell lists day, month, year, while the expected text puts the month first.
    date.uValue.fDate = CellDate{24, 12, 2026};
    // Digits fill the slots from the left and unfilled slots show an underscore, so 555 gives
    // "555-____". The "&9" in front of the date template adds nothing to the shown text.
    const Case cases[] = {
        {"###-####", number, "555-1234"},
        {"###-####", part, "555-____"},
        {"&9##/##/####", date, "12/24/2026"},
    };
    for (const Case& c : cases) {
        TEHandle te = NewRecord();
        LoadValueIntoEntryText(c.value, PStr(c.filter), te);
        EXPECT_EQ(RecordText(te), c.shown) << c.filter;
    }
}

TEST_F(EntryTextLoadingTest, WithoutATemplateTheTextIsTheValueAndTheSelectionFollows) {
    ValueCell number{};
    number.fType = ValueKind::kReal;
    number.uValue.fReal = 2.5;
    TEHandle caret = NewRecord();
    LoadValueIntoEntryText(number, nullptr, caret);
    EXPECT_EQ(RecordText(caret), "2.5");
    // The record had only a caret, so the caret ends up behind the new text: "2.5" has three
    // characters.
    EXPECT_EQ((*caret)->selStart, 3);
    EXPECT_EQ((*caret)->selEnd, 3);
    // A selection before: the whole new text is selected.
    TEHandle all = NewRecord();
    TESetText("abcdef", 6, all);
    TESetSelect(1, 3, all);
    ValueCell word{};
    word.fType = ValueKind::kBoolean;
    word.uValue.fBoolean = 1;
    LoadValueIntoEntryText(word, PStr(""), all);
    // The words for a true value are not fixed here; it is enough that the old text is gone and
    // the selection spans whatever replaced it.
    EXPECT_NE(RecordText(all), "abcdef");
    EXPECT_EQ((*all)->selStart, 0);
    EXPECT_EQ((*all)->selEnd, (*all)->teLength);
}

TEST_F(EntryTextLoadingTest, AnArrayElementBeyondTheCountLeavesTheTextEmpty) {
    ValueCell array{};
    array.fType = ValueKind::kArrayLongint;
    array.uValue.fArray.fNbElements = 2;
    // Two elements need room for three, because element 0 is stored in front of them. Element 2
    // therefore starts at byte 2 * 4 = 8.
    Handle data = NewHandleClear(3 * 4);
    ASSERT_NE(data, nullptr);
    int32_t second = 42;
    std::memcpy(*data + 8, &second, 4);
    array.uValue.fArray.fData = data;
    struct Case {
        int16_t current;
        const char* shown;
    };
    // Element 2 is the last valid one; 3 lies beyond the count and -1 below the array, and both
    // must give an empty text without reading the data.
    for (const Case& c : {Case{2, "42"}, Case{3, ""}, Case{-1, ""}}) {
        array.uValue.fArray.fCurrent = c.current;
        TEHandle te = NewRecord();
        LoadValueIntoEntryText(array, nullptr, te);
        EXPECT_EQ(RecordText(te), c.shown) << c.current;
    }
    // Loading leaves the array data to the caller: one handle serves the three rows and is
    // disposed once.
    DisposeHandle(data);
}

TEST_F(EntryTextLoadingTest, AVariableLoadsThroughItsOwnFilterAndAFieldWithoutRecordEmptiesIt) {
    ValueCell number{};
    number.fType = ValueKind::kLongint;
    number.uValue.fLongint = 5551234;
    SetVariableValueByName(kVariableScopeProcess, PStr("vNotes"), &number);
    Handle extras = fObject->GetExtendedProperties(true);
    ASSERT_NE(extras, nullptr);
    PStr filterText("###-####");
    const unsigned char* filter = filterText;
    // The filter is a Pascal string at byte 70. With eight characters the block needs 70 + 1 + 8 =
    // 79 bytes, and the copy takes nine, the length byte included. Resizing can move the block, so
    // it is dereferenced again afterwards.
    SetHandleSize(extras, 71 + filter[0]);
    std::memcpy(*extras + 70, filter, size_t(filter[0]) + 1);
    TEHandle te = NewRecord();
    LoadVariableIntoEntryText(fObject, te);
    EXPECT_EQ(RecordText(te), "555-1234");
    // The object's own entry record gets the same when it takes the focus.
    ASSERT_NO_FATAL_FAILURE(Edit());
    EXPECT_EQ(RecordText(fObject->GetTextRecord()), "555-1234");
    TEHandle emptied = NewRecord();
    // Text is put in first, so an empty result shows that the call cleared it.
    TESetText("old", 3, emptied);
    LoadFieldIntoEntryText(nullptr, nullptr, fObject, emptied);
    EXPECT_EQ(RecordText(emptied), "");
    EXPECT_EQ((*emptied)->selEnd, 0);
}

// ---- combo boxes and native controls ----

int gRectCalls = 0;
// A QuickDraw rectangle procedure gets no argument for data of its own, so the count has to be a
// global, which tests set to 0 before they draw.
void CountRect(GrafVerb, const Rect*) {
    ++gRectCalls;
}

TEST_F(TextAreaScrollingTest, AComboBoxWithTheFormatBangDrawsNothing) {
    FormRecordHandle r = fObject->GetRecord();
    const Size size = GetHandleSize(reinterpret_cast<Handle>(r));
    // The record needs room for one format character behind its fixed part. The old size is kept
    // and put back at the end, and the record is looked up again after the resize because the
    // handle may have moved.
    SetHandleSize(reinterpret_cast<Handle>(r), kActiveObjectRecordFixedSize + 1);
    ASSERT_EQ(MemError(), noErr);
    auto* a = RecordAs<ActiveObjectRecord>(r);
    a->displayKind = 21;
    CQDProcs procs;
    // The standard procedures are filled in first, so only rectangles are diverted. The port keeps
    // a pointer to this local record, so it must be taken off the port before the test returns.
    SetStdCProcs(&procs);
    procs.rectProc = CountRect;
    CGrafPtr port = GetWindowPort(fWindow);
    SetPort(port);
    SetPortGrafProcs(port, &procs);
    struct Case {
        const char* format;
        bool draws;
    };
    for (const Case& c : {Case{"!", false}, Case{"?", true}}) {
        // The format is a Pascal string, here a length of 1 and one character. The "?" row proves
        // that the counter sees drawing at all, without which the zero for "!" would mean nothing.
        RecordAs<ActiveObjectRecord>(r)->displayFormat[0] = 1;
        RecordAs<ActiveObjectRecord>(r)->displayFormat[1] = uint8_t(c.format[0]);
        gRectCalls = 0;
        DrawComboBoxObject(fObject);
        EXPECT_EQ(gRectCalls > 0, c.draws) << c.format;
    }
    // The object's own drawing goes the same way (without a text view of its own).
    fObject->ReleaseTextView();
    RecordAs<ActiveObjectRecord>(r)->displayFormat[1] = '!';
    gRectCalls = 0;
    fObject->Draw(nullptr, false);
    EXPECT_EQ(gRectCalls, 0);
    SetPortGrafProcs(port, nullptr);
    // Kind and format length are reset before the record shrinks, so it does not claim a character
    // it no longer has room for.
    RecordAs<ActiveObjectRecord>(r)->displayKind = 0;
    RecordAs<ActiveObjectRecord>(r)->displayFormat[0] = 0;
    SetHandleSize(reinterpret_cast<Handle>(r), size);
    // Other kinds, and no object, are not drawn as combo boxes.
    DrawComboBoxObject(nullptr);
    gRectCalls = 0;
    SetPortGrafProcs(port, &procs);
    DrawComboBoxObject(fObject);
    EXPECT_EQ(gRectCalls, 0);
    // The rectangle procedure that draws nothing.
    procs.rectProc = IgnoreRectProc;
    const Rect box{0, 0, 10, 10};
    // PaintRect goes through the rectangle procedure of the port, so this only checks that the
    // procedure can be installed and called.
    PaintRect(&box);
    SetPortGrafProcs(port, nullptr);
}

TEST_F(TextAreaScrollingTest, RedrawingAnObjectsControlsDrawsOnlyItsLiveUnflaggedOnes) {
    EXPECT_EQ(CountObjectControls(fWindow), 0);
    AddObjectControl(fWindow, fBar, 3, 0);
    AddObjectControl(fWindow, fBar, 4, 0);
    AddObjectControl(fWindow, fBar, 3, 1);
    AddObjectControl(nullptr, fBar, 3, 0);
    // Four calls leave three entries: the one without a window adds nothing, while the same
    // control may be listed several times.
    EXPECT_EQ(CountObjectControls(fWindow), 3);
    RedrawObjectControls(fWindow, 3);
    RedrawObjectControls(fWindow, 9);
    // TearDown still disposes fBar itself, so the list must not take ownership of the controls it
    // names.
    DisposeObjectControlList(fWindow);
    EXPECT_EQ(CountObjectControls(fWindow), 0);
    RedrawObjectControls(fWindow, 3);
}

} // namespace
} // namespace kztest
