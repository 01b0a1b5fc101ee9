/*
 * Exercises small entry points of form entry: the date format read from a format code, the entry
 * text record, the filtered text view, the click and key trackers, the button draw handlers and
 * the move of the focus. Several calls are made through FormObjectContexts(), whose answers depend
 * on process-wide state: after RemoveFormObjectContexts() the same calls give 4, null or false.
 * The tests that install the contexts therefore remove them again at their end. Records, handles
 * and objects made here belong to the test that makes them and are released there by hand.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/ControlTrackers.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "forms/execution/EntryFilters.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/ObjectChoices.h"
#include "forms/execution/PictureButtons.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VShape.h"

namespace {

TEST(EntryFiltersTest, TheDateFormatFollowsTheFormatCodeWithoutATemplate) {
    struct Row {
        Str255 format;
        int16_t expected;
    };
    // Byte 0 of each format is its length. The two-byte rows fix how codes combine: a letter is
    // passed over, so {7, 'x'} and {'x', 7} both give 7, and of two codes the later one decides,
    // so {1, 15} gives 7 but {7, 3} gives 4. An empty format, or one of letters only, ends at 4.
    const Row rows[] = {
        {{1, 7}, 7},     {{1, 15}, 7},     {{1, 4}, 4},    {{1, 1}, 4}, {{2, 'x', 7}, 7},
        {{2, 1, 15}, 7}, {{2, 7, 'x'}, 7}, {{2, 7, 3}, 4}, {{0}, 4},    {{3, 'a', 'b', 'c'}, 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, EntryFilterDateFormat(nullptr, row.format))
            << int(row.format[0]) << " " << int(row.format[1]);
    // A null format gives the same 4 as an empty one.
    EXPECT_EQ(4, EntryFilterDateFormat(nullptr, nullptr));
}

TEST(EntryFiltersTest, TheObjectsReachTheDateFormatThroughTheirInterface) {
    const Str255 filter = {0};
    const Str255 longDate = {1, 7};
    const Str255 shortDate = {1, 4};
    InstallFormObjectContexts();
    EXPECT_EQ(7, FormObjectContexts().EntryFilterDateFormat(filter, longDate));
    EXPECT_EQ(4, FormObjectContexts().EntryFilterDateFormat(filter, shortDate));
    RemoveFormObjectContexts();
    // The arguments that gave 7 above now give 4, so without the installed contexts the format
    // code has no influence.
    EXPECT_EQ(4, FormObjectContexts().EntryFilterDateFormat(filter, longDate));
}

// hText holds bare characters with no terminating zero, so the length has to come from teLength.
// The characters are copied into the string, which stays valid when the record changes later.
std::string TextOf(TEHandle record) {
    return std::string(*(*record)->hText, size_t((*record)->teLength));
}

// The entry text record of an object without a view, reached through the objects' interface:
// made in the rectangle and the font given, the text put in and typed without a filter, the
// caret at its end in a view of several lines that the text fits; typing never asks to advance.
TEST(EntryFiltersTest, TheEntryTextRecordTakesItsTextAndTypingUnfiltered) {
    InstallFormObjectContexts();
    IFormObjectContexts& contexts = FormObjectContexts();
    // Rect lists top, left, bottom, right: this one is 50 high and 200 wide, with its top at 10.
    const Rect bounds = {10, 20, 60, 220};
    TEHandle record = contexts.NewEntryTextRecord(bounds, 0, 12, 0, 0);
    ASSERT_NE(nullptr, record);
    // With a scroll position of 0 the view and destination rectangles are the same; the scrolled
    // record further down shows them part.
    EXPECT_EQ(0, std::memcmp(&bounds, &(*record)->viewRect, sizeof bounds));
    EXPECT_EQ(0, std::memcmp(&bounds, &(*record)->destRect, sizeof bounds));
    EXPECT_GE((*record)->lineHeight, 1);
    struct Row {
        const char* text;
        bool select;
        int32_t selStart;
    };
    // The select flag leaves no range selected here: after "abc" both selStart and selEnd are 3
    // whether it is true or false. The second row puts the same text in again and the length stays
    // 3, so the call replaces the text and does not append. The last row empties the record.
    for (const Row& row : {Row{"abc", true, 3}, Row{"abc", false, 3}, Row{"", true, 0}}) {
        contexts.SetEntryTextThroughFilter(reinterpret_cast<const uint8_t*>(row.text),
                                           int32_t(std::strlen(row.text)), record, nullptr,
                                           row.select);
        EXPECT_EQ(row.text, TextOf(record));
        EXPECT_EQ(row.selStart, (*record)->selStart) << row.text << row.select;
        EXPECT_EQ(int32_t(std::strlen(row.text)), (*record)->selEnd) << row.text << row.select;
    }
    // The rows above left the record empty, so typing needs this start: the caret stands at 2,
    // behind "ab".
    contexts.SetEntryTextThroughFilter(reinterpret_cast<const uint8_t*>("ab"), 2, record, nullptr,
                                       false);
    // The tab is typed like the letters around it and ends up in the text, giving "abc\td".
    for (uint8_t c : {uint8_t('c'), uint8_t('\t'), uint8_t('d')})
        EXPECT_FALSE(contexts.TypeKeyThroughFilter(c, record, 0, nullptr)) << int(c);
    EXPECT_EQ("abc\td", TextOf(record));
    // Nothing is typed or put into no record.
    EXPECT_FALSE(contexts.TypeKeyThroughFilter('x', nullptr, 0, nullptr));
    contexts.SetEntryTextThroughFilter(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, nullptr,
                                       true);
    TEDispose(record);
    // A scroll position (pixels, whole lines) moves the text up by as much.
    TEHandle scrolled = contexts.NewEntryTextRecord(bounds, 0, 12, 0, 30);
    ASSERT_NE(nullptr, scrolled);
    // With a top of 10 and a scroll of 30 the destination starts at -20, while the view rectangle
    // stays at 10: the text slides behind a fixed window.
    EXPECT_EQ(bounds.top - 30, (*scrolled)->destRect.top);
    EXPECT_EQ(bounds.top, (*scrolled)->viewRect.top);
    TEDispose(scrolled);
    RemoveFormObjectContexts();
    // Without the form runtime no record is made.
    EXPECT_EQ(nullptr, FormObjectContexts().NewEntryTextRecord(bounds, 0, 12, 0, 0));
}

// The function takes the address of the handle so that it can set the caller's own variable to
// null.
TEST(EntryFiltersTest, DisposeAndClearHandleClearsOnceAndToleratesNull) {
    Handle h = NewHandle(8);
    ASSERT_NE(nullptr, h);
    DisposeAndClearHandle(&h);
    EXPECT_EQ(nullptr, h);
    // This call finds h already null. Had the first call left the old value, the same block would
    // be disposed twice.
    DisposeAndClearHandle(&h);
    DisposeAndClearHandle(nullptr);
}

TEST(EntryFiltersTest, AFilteredTextViewKeepsItsFilterDataOwnerAndPoint) {
    const VRect bounds(0, 0, 100, 20);
    VFilteredTextEdit view(nullptr, 0, &bounds, Point{3, 4}, nullptr);
    EXPECT_EQ(nullptr, view.GetFilter());
    // The first byte is the length, so the template is the five characters ##/##.
    const Str255 filter = {5, '#', '#', '/', '#', '#'};
    view.SetEntryFilter(filter);
    EXPECT_EQ(EntryFilterState::kWithTemplate, GetEntryFilterState(view.GetFilter()));
    uint8_t data = 0;
    view.SetFilterData(&data);
    // The view hands back the very address it was given, so the data is the caller's and must
    // outlive its use by the view.
    EXPECT_EQ(&data, view.GetFilterData());
    // Point lists the vertical coordinate first, so {3, 4} is v 3 and h 4.
    EXPECT_EQ(3, view.GetPoint().v);
    EXPECT_EQ(4, view.GetPoint().h);
    view.SetEntryFilter(nullptr);
    EXPECT_EQ(nullptr, view.GetFilter());
}

TEST(ControlTrackersTest, NoClickOrKeyCountsOnADamagedRecordAndTheRecordStaysAsItWas) {
    Handle raw = NewHandleClear(64);
    ASSERT_NE(nullptr, raw);
    // The fill gives the type and the other fields nonsense values that are not zero. As each byte
    // is known, any write by a tracker, even of one state byte, shows up in the loop at the end.
    std::memset(*raw, 0x5A, 64);
    auto record = reinterpret_cast<FormRecordHandle>(raw);
    const Point at{5, 5};
    const EventRecord event{};
    EXPECT_FALSE(TrackPushButton(record, &event));
    EXPECT_FALSE(TrackRadioButton(record, &event));
    EXPECT_FALSE(TrackCheckBox(record, &event));
    EXPECT_FALSE(TrackInvisibleButton(record, false));
    EXPECT_FALSE(TrackHighlightButton(record, true));
    EXPECT_FALSE(TrackPopUpMenu(record, at));
    EXPECT_FALSE(TrackDropDownList(record));
    EXPECT_FALSE(SelectDropDownItemByKey(record, event));
    EXPECT_FALSE(TrackTabControl(record, event));
    EXPECT_FALSE(TrackRangeIndicator(record, at));
    EXPECT_FALSE(TrackLookPart(record, at));
    EXPECT_FALSE(PopUpPictureMenu(record, at));
    EXPECT_FALSE(TrackPictureButton(record, &event));
    EXPECT_FALSE(TrackPictureButton(record, nullptr));
    EXPECT_FALSE(AnimatePictureButton(nullptr, record));
    EXPECT_FALSE(TrackThreeDButton(record, &event, nullptr, nullptr));
    EXPECT_FALSE(TrackBooleanField(record, &event));
    EXPECT_FALSE(TrackPictureClick(record, at));
    // These three return nothing, so the byte comparison below is their only check.
    ReloadArrayChoices(record);
    ReloadHierarchicalData(record);
    LayoutTabControl(record);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0x5A, uint8_t((*raw)[i])) << i;
    // A null record is refused like a damaged one, also when the event is null too.
    EXPECT_FALSE(TrackPushButton(nullptr, nullptr));
    EXPECT_FALSE(TrackPictureButton(nullptr, nullptr));
    ReloadArrayChoices(nullptr);
    DisposeHandle(raw);
}

TEST(ControlTrackersTest, TheDefaultButtonDrawHandlerLetsTheControlDrawItself) {
    // -9874 is the answer expected wherever an event is left to the control; noErr in the next
    // test means the handler took it.
    EXPECT_EQ(-9874, DefaultButtonDrawHandler(nullptr, nullptr, nullptr));
}

// A simulated hit is handled (the button does not flash); a draw event without a form's button
// and every other event are left to the control.
TEST(ControlTrackersTest, TheThemedButtonHandlerTakesSimulatedHitsOnly) {
    EXPECT_EQ(-9874, ThemedButtonDrawHandler(nullptr, nullptr, nullptr));
    struct Row {
        uint32_t eventClass, kind;
        OSStatus answer;
    };
    // Class and kind must both match: kind 2 of the control class is taken, but kind 2 of another
    // class is left, and so is kind 7 of the control class.
    for (const Row& row :
         {Row{kEventClassControl, 2, noErr}, Row{kEventClassControl, kEventControlDraw, -9874},
          Row{kEventClassControl, 7, -9874}, Row{0x6D6F7573, 2, -9874}}) {
        EventRef event = nullptr;
        ASSERT_EQ(noErr, CreateEvent(nullptr, row.eventClass, row.kind, 0, 0, &event));
        EXPECT_EQ(row.answer, ThemedButtonDrawHandler(nullptr, event, nullptr)) << row.kind;
        // CreateEvent hands its caller a reference, so each round releases its own event.
        ReleaseEvent(event);
    }
}

} // namespace

namespace {

// An object that refuses to let the focus go when asked to.
class Holding : public VFormObject {
public:
    using VFormObject::VFormObject;
    // The answer depends only on the flag, which the test flips between calls; the argument is
    // ignored.
    bool CanLoseFocus(bool) override { return !holds; }
    bool holds = false;
};

TEST(FormFocusTest, TheFocusMovesToTheObjectOnlyWhenTheCurrentOneLetsItGo) {
    InstallFormObjectContexts();
    saisierec context(nullptr, Handle(nullptr));
    FormRecordHandle first = NewActiveObjectRecord();
    FormRecordHandle second = NewActiveObjectRecord();
    ASSERT_TRUE(first && second);
    // The context keeps the focus as a record, not as an object. The runtimeObject references set
    // below link each record to its object, so they must be in place before the first focus
    // change.
    auto* a = new Holding(&context, first, 0);
    auto* b = new Holding(&context, second, 0);
    (*first)->runtimeObject = ToRef32(a);
    (*second)->runtimeObject = ToRef32(b);

    EXPECT_TRUE(FormContextSetFocusObject(&context, a, 1));
    EXPECT_EQ(first, context.focusObject);
    a->holds = true;
    // The refusal comes from a, the object losing the focus; b is not given it and focusObject
    // still names the first record.
    EXPECT_FALSE(FormContextSetFocusObject(&context, b, 1));
    EXPECT_EQ(first, context.focusObject);
    // The object with the focus keeps it without being asked.
    EXPECT_TRUE(FormContextSetFocusObject(&context, a, 0));
    a->holds = false;
    EXPECT_TRUE(FormContextSetFocusObject(&context, b, 2));
    EXPECT_EQ(second, context.focusObject);
    // Without an object the focus only leaves the current one, when it lets it go.
    b->holds = true;
    EXPECT_FALSE(FormContextSetFocusObject(&context, nullptr, 1));
    EXPECT_EQ(second, context.focusObject);
    EXPECT_FALSE(FormContextSetFocusObject(nullptr, a, 1));
    b->holds = false;
    EXPECT_TRUE(FormContextSetFocusObject(&context, nullptr, 1));
    EXPECT_EQ(nullptr, context.focusObject);
    // The answer is false here because no object has the focus any more, so there is nothing to
    // leave.
    EXPECT_FALSE(FormContextSetFocusObject(&context, nullptr, 1));
    // The depth is back at 0 after moves that succeeded and moves that were refused, so a refusal
    // must undo its count as well.
    EXPECT_EQ(0, context.focusChangeDepth);

    // The objects reach it through their interface.
    EXPECT_TRUE(FormObjectContexts().SetFocusObject(&context, a, 1));
    EXPECT_EQ(first, context.focusObject);
    RemoveFormObjectContexts();
    // Without the installed contexts the request is refused and the focus stays where it was,
    // although a would let it go.
    EXPECT_FALSE(FormObjectContexts().SetFocusObject(&context, b, 1));
    EXPECT_EQ(first, context.focusObject);

    // The order matters: the focus and both references are cleared first, so that neither the
    // context nor a record still points to an object when it is deleted. The records go last.
    context.focusObject = nullptr;
    (*first)->runtimeObject = 0;
    (*second)->runtimeObject = 0;
    delete a;
    delete b;
    DisposeHandle(reinterpret_cast<Handle>(first));
    DisposeHandle(reinterpret_cast<Handle>(second));
}

} // namespace
