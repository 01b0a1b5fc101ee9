// Active objects and fields drawn from their records: the highlight test cached once, the
// kinds that draw nothing, the boolean data of list rows in their three states.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "language/ValueCells.h"
#include "looks/core/VI_Manager.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// Makes a handle to a cleared active object record. Whatever a test does not set is zero: the
// object is visible, its highlight is untested, and it has no look handler and no control
// reference. The caller disposes of it.
FormRecordHandle NewActiveObject(uint8_t kind, const Rect& bounds) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kActiveObjectRecordFixedSize));
    (*record)->type = kActiveObjectRecordType;
    (*record)->bounds = bounds;
    RecordAs<ActiveObjectRecord>(record)->displayKind = kind;
    return record;
}

// The counterpart for a field, with its table and field number. List rows use the field number,
// counted from 1, to pick the descriptor and the datum.
FormRecordHandle NewField(const Rect& bounds, uint8_t table, int16_t number) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kFieldRecordFixedSize));
    (*record)->type = kFieldRecordType;
    (*record)->bounds = bounds;
    RecordAs<FieldRecord>(record)->tableNumber = table;
    RecordAs<FieldRecord>(record)->fieldNumber = number;
    RecordAs<FieldRecord>(record)->fontSize = 12;
    return record;
}

void Dispose(FormRecordHandle record) {
    DisposeHandle(reinterpret_cast<Handle>(record));
}

// A true value for every object.
class TrueValues : public IFormObjectDrawing {
public:
    // Answers the longint 1 whatever record is passed, so an object that draws nothing in these
    // tests does so because of its kind or flags and not for lack of a value. The disabled pointer
    // may be null.
    bool GetValue(FormRecordHandle, ValueCell* out, bool* disabled) override {
        *out = ValueCell{};
        out->fType = ValueKind::kLongint;
        out->uValue.fLongint = 1;
        if (disabled) *disabled = false;
        ++fReads;
        return true;
    }
    int fReads = 0;
};

// Draws into an offscreen world of 32 bits per pixel and records the calls made on that port.
// Tests run a drawing function and then compare the recorded lines through Calls().
class ControlObjectDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetGWorld(&fOldPort, &fOldDevice);
        const Rect bounds{0, 0, 120, 160};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        InitStandardPatterns();
        EraseRect(&bounds);
        // Recording begins after the erase, so the log holds only what a test draws.
        kzplat::RecordPort(fWorld, true);
    }
    void TearDown() override {
        // The drawing service is a local of the test body and is already destroyed here, so the
        // global pointer to it is cleared first.
        SetFormObjectDrawing(nullptr);
        delete gLookManager;
        gLookManager = nullptr;
        kzplat::RecordPort(fWorld, false);
        // The former port is made current again before the world is disposed of, so that the
        // current port does not point to a freed world.
        SetGWorld(fOldPort, fOldDevice);
        if (fWorld) DisposeGWorld(fWorld);
    }
    // Answers the calls recorded since the last time and starts a new record. A bare Calls()
    // therefore serves to throw away drawing that a later check should not see.
    std::vector<std::string> Calls() {
        std::vector<std::string> out = kzplat::PortLog(fWorld);
        kzplat::RecordPort(fWorld, true);
        return out;
    }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fOldPort = nullptr;
    GDHandle fOldDevice = nullptr;
};

TEST_F(ControlObjectDrawingTest, AHighlightRadioIsTestedOnceThenInvertedByItsAnswer) {
    TrueValues values;
    SetFormObjectDrawing(&values);
    FormRecordHandle radio = NewActiveObject(9, Rect{10, 10, 30, 50});
    // The area shows the back colour: the highlight colour's inversion.
    DrawControlFormObject(radio, nullptr);
    // highlightCheck remembers the test of the background: 0 is not tested yet, 1 asks for a plain
    // inversion and 2 for one with the highlight colour. Later draws reuse the answer and do not
    // look at the pixels again.
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(radio)->highlightCheck, 2);
    std::vector<std::string> calls = Calls();
    // The log writes left, top, right, bottom, whereas Rect is filled as top, left, bottom, right.
    // The bounds {10, 10, 30, 50} appear as 10,10,50,30.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "InvertRect 10,10,50,30 hilite"), calls.end());
    // Painted black since: the cached answer still holds.
    const Rect area{10, 10, 30, 50};
    // A fresh test on black would answer 1, as the end of this test shows. The highlight inversion
    // below can therefore only come from the remembered 2.
    PaintRect(&area);
    Calls();
    DrawControlFormObject(radio, nullptr);
    calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "InvertRect 10,10,50,30 hilite"), calls.end());
    // A new record tested on black: a plain inversion.
    RecordAs<ActiveObjectRecord>(radio)->highlightCheck = 0;
    DrawControlFormObject(radio, nullptr);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(radio)->highlightCheck, 1);
    calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "InvertRect 10,10,50,30"), calls.end());
    Dispose(radio);
}

TEST_F(ControlObjectDrawingTest, HiddenObjectsAndKindsWithoutDrawingDrawNothing) {
    TrueValues values;
    SetFormObjectDrawing(&values);
    for (uint8_t kind : {6, 7, 10, 11, 15, 23, 30, 200}) {
        FormRecordHandle object = NewActiveObject(kind, Rect{10, 10, 30, 50});
        DrawControlFormObject(object, nullptr);
        // Resetting the theme's drawing state is the one call tolerated for these kinds, since it
        // puts nothing on the screen.
        for (const std::string& call : Calls())
            EXPECT_EQ(call, "NormalizeThemeDrawingState") << int(kind);
        Dispose(object);
    }
    // Kind 9 with a true value is inverted when visible, as the radio test shows, so only the flag
    // keeps it from drawing.
    FormRecordHandle hidden = NewActiveObject(9, Rect{10, 10, 30, 50});
    (*hidden)->flags = kFormRecordHiddenFlag;
    DrawControlFormObject(hidden, nullptr);
    FormRecordHandle field = NewField(Rect{10, 10, 30, 50}, 0, 1);
    (*field)->flags = kFormRecordHiddenFlag;
    DrawEnterableObjectValue(field, true);
    // Stricter than the check in the loop: a hidden object returns before even the theme's drawing
    // state is reset.
    EXPECT_TRUE(Calls().empty());
    Dispose(hidden);
    Dispose(field);
}

TEST_F(ControlObjectDrawingTest, ShortOrForeignRecordsDrawNothing) {
    // The handle holds just the part common to form records. Its type claims an active object and
    // then a field, whose own members would lie beyond the end of the block, so the handle's size
    // has to be checked before they are read.
    Handle tiny = NewHandleClear(sizeof(FormObjectRecord));
    reinterpret_cast<FormRecordHandle>(tiny)[0]->type = kActiveObjectRecordType;
    DrawControlFormObject(reinterpret_cast<FormRecordHandle>(tiny), nullptr);
    reinterpret_cast<FormRecordHandle>(tiny)[0]->type = kFieldRecordType;
    DrawEnterableObjectValue(reinterpret_cast<FormRecordHandle>(tiny), true);
    DrawFormObjectWithLook(GetOpenDataFile(), reinterpret_cast<FormRecordHandle>(tiny), nullptr,
                           nullptr);
    DrawControlFormObject(nullptr, nullptr);
    FormRecordHandle field = NewField(Rect{10, 10, 30, 50}, 0, 1);
    // This record is long enough but of the wrong type: a field given to the function for active
    // objects.
    DrawControlFormObject(field, nullptr);
    EXPECT_TRUE(Calls().empty());
    DisposeHandle(tiny);
    Dispose(field);
}

// The descriptors of one table: field 1 text, field 2 boolean.
Handle TwoFieldDescriptors() {
    // The block is a header followed by one descriptor of fixed size per field. The field count
    // fills the first two bytes, and field n starts n - 1 descriptors after the header.
    Handle h = NewHandleClear(kTableDescriptorHeaderSize + 2 * kFieldDescriptorSize);
    const int16_t count = 2;
    std::memcpy(*h, &count, 2);
    (*h)[kTableDescriptorHeaderSize + kFieldTypeOffset] = 5;
    (*h)[kTableDescriptorHeaderSize + kFieldDescriptorSize + kFieldTypeOffset] = 6;
    return h;
}

TEST_F(ControlObjectDrawingTest, ListRowBooleansDrawCheckedUncheckedAndMixed) {
    gLookManager = new VI_Manager;
    Handle descriptors = TwoFieldDescriptors();
    FormRecordHandle field = NewField(Rect{10, 10, 30, 90}, 0, 2);
    // The stored number is not the button's value: 1 is drawn as checked, 2 as unchecked and 0 as
    // mixed, which the theme knows as value 2. The number 7 is drawn as checked too.
    const struct {
        uint32_t datum;
        const char* value;
    } cases[] = {{1, "value 1"}, {2, "value 0"}, {0, "value 2"}, {7, "value 1"}};
    for (const auto& c : cases) {
        Handle data = NewHandleClear(8);
        // A row's data has four bytes per field, so the datum of field 2 starts at byte 4.
        std::memcpy(*data + 4, &c.datum, 4);
        // Without this, a button drawn for the previous case could satisfy the search below.
        kzplat::ClearThemeCalls();
        DrawFormObjectWithLook(GetOpenDataFile(), field, descriptors, data);
        bool found = false;
        for (const std::string& line : kzplat::ThemeCallLines())
            if (line.find("DrawThemeButton") == 0 && line.find(c.value) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.datum << ::testing::PrintToString(kzplat::ThemeCallLines());
        DisposeHandle(data);
    }
    // A text datum is drawn wrapped into the white rectangle.
    FormRecordHandle text = NewField(Rect{10, 10, 30, 90}, 0, 1);
    Handle words = NewHandle(3);
    std::memcpy(*words, "abc", 3);
    Handle data = NewHandleClear(8);
    // A text datum is not stored in the row itself. Its four bytes hold the 32-bit reference of a
    // handle with the characters.
    const uint32_t ref = ToRef32(words);
    std::memcpy(*data, &ref, 4);
    Calls();
    DrawFormObjectWithLook(GetOpenDataFile(), text, descriptors, data);
    const std::vector<std::string> calls = Calls();
    EXPECT_NE(
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& c) { return c.find("\"abc\"") != std::string::npos; }),
        calls.end())
        << ::testing::PrintToString(calls);
    // A field number beyond the descriptors: type text, no datum.
    RecordAs<FieldRecord>(text)->fieldNumber = 3;
    // The descriptors count two fields, so number 3 has neither a type nor a datum to read. The
    // row still holds "abc" for field 1, which must not turn up here.
    DrawFormObjectWithLook(GetOpenDataFile(), text, descriptors, data);
    for (const std::string& c : Calls())
        EXPECT_EQ(c.find("\"abc\""), std::string::npos);
    DisposeHandle(words);
    DisposeHandle(data);
    DisposeHandle(descriptors);
    Dispose(field);
    Dispose(text);
}

// The redraw request block of a control, or null.
Handle RequestBlock(ControlRef control) {
    // The control property holds a 32-bit reference to the block and not the block itself. It is
    // read as four bytes and turned back into a handle, which is the same one on each call as long
    // as the property is unchanged.
    uint32_t ref = 0, size = 0;
    if (GetControlProperty(control, 0x4B7A5636, 0x53524543, 4, &size, &ref) != noErr)
        return nullptr;
    return reinterpret_cast<Handle>(FromRef32(ref));
}

struct RequestBlockWords {
    int16_t top, left, bottom, right;
    int32_t given, request;
};

// Copies the words out of the block: the rectangle from byte 12, the given flag from byte 20 and
// the request from byte 28. The first copy of 8 bytes fills top, left, bottom and right together,
// so these four must stay adjacent and in this order.
RequestBlockWords ReadBlock(Handle block) {
    RequestBlockWords w{};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
    std::memcpy(&w.top, bytes + 12, 8);
    std::memcpy(&w.given, bytes + 20, 4);
    std::memcpy(&w.request, bytes + 28, 4);
    return w;
}

// Follows one button through the life of its request block: none without a control, made on the
// first draw, reused and updated by later draws, and replaced when the property refers to
// something unusable.
TEST_F(ControlObjectDrawingTest, TheThemesDefaultButtonOnlyAsksItsControlForARedraw) {
    gLookManager = new VI_Manager;
    WindowRef window = nullptr;
    const Rect content{50, 50, 250, 350};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &content, &window), noErr);
    const Rect buttonRect{10, 10, 30, 80};
    ControlRef control =
        NewControl(window, &buttonRect, reinterpret_cast<ConstStr255Param>("\x02OK"), true, 0, 0, 1,
                   kControlPushButtonProc, 0);
    ASSERT_NE(control, nullptr);
    FormRecordHandle button = NewActiveObject(28, Rect{10, 10, 30, 80});
    // The record stores the look handler as a 32-bit reference, so it must come from the manager
    // that lives until TearDown.
    RecordAs<ActiveObjectRecord>(button)->lookHandler = ToRef32(gLookManager->GetHandler(5));
    // Without a control reference: nothing at all.
    DrawControlFormObject(button, nullptr);
    for (const std::string& call : Calls())
        EXPECT_EQ(call, "NormalizeThemeDrawingState");
    // With one: a new cleared block with the rectangle and both flags, nothing drawn.
    RecordAs<ActiveObjectRecord>(button)->controlRef = ToRef32(control);
    DrawControlFormObject(button, nullptr);
    for (const std::string& call : Calls())
        EXPECT_EQ(call, "NormalizeThemeDrawingState");
    Handle block = RequestBlock(control);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GetHandleSize(block), 32);
    RequestBlockWords words = ReadBlock(block);
    EXPECT_EQ(words.top, 10);
    EXPECT_EQ(words.left, 10);
    EXPECT_EQ(words.bottom, 30);
    EXPECT_EQ(words.right, 80);
    EXPECT_EQ(words.given, 1);
    EXPECT_EQ(words.request, 1);
    // At the same corner and outside the clip: the request is not renewed.
    std::memset(*block + 28, 0, 4);
    const Rect away{100, 100, 110, 110};
    // The clip lies wholly outside the button at {10, 10, 30, 80}. Position unchanged and nothing
    // visible to redraw: the request stays 0. With the wide clip below, the same draw sets it
    // again.
    ClipRect(&away);
    DrawControlFormObject(button, nullptr);
    EXPECT_EQ(ReadBlock(block).request, 0);
    const Rect all{-32000, -32000, 32000, 32000};
    ClipRect(&all);
    DrawControlFormObject(button, nullptr);
    EXPECT_EQ(ReadBlock(block).request, 1);
    EXPECT_EQ(RequestBlock(control), block);
    // Moved: the same block gets the new rectangle.
    (*button)->bounds = Rect{40, 10, 60, 80};
    DrawControlFormObject(button, nullptr);
    EXPECT_EQ(RequestBlock(control), block);
    EXPECT_EQ(ReadBlock(block).top, 40);
    RemoveControlProperty(control, 0x4B7A5636, 0x53524543);
    // Removing the property drops only the stored reference. The block is a handle of its own and
    // has to be disposed of separately.
    DisposeHandle(block);

    // A forged number and a block under 32 bytes are replaced, never written.
    Handle small = NewHandleClear(8);
    // The first number refers to no live handle. The second refers to a real one of 8 bytes, too
    // short for the request at byte 28.
    for (uint32_t forged : {0x12345678u, ToRef32(small)}) {
        SetControlProperty(control, 0x4B7A5636, 0x53524543, 4, &forged);
        DrawControlFormObject(button, nullptr);
        Handle made = RequestBlock(control);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(ToRef32(made), forged);
        EXPECT_EQ(GetHandleSize(made), 32);
        RemoveControlProperty(control, 0x4B7A5636, 0x53524543);
        DisposeHandle(made);
    }
    const std::vector<uint8_t> zeros(8, 0);
    // The short block is still all zero, so the button was given a new block without writing to
    // this one first.
    EXPECT_EQ(std::memcmp(*small, zeros.data(), 8), 0);
    DisposeHandle(small);
    // A dead control reference draws nothing and asks nothing.
    DisposeControl(control);
    DrawControlFormObject(button, nullptr);
    Dispose(button);
    DisposeWindow(window);
}

} // namespace
