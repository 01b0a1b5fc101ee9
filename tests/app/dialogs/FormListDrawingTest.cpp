// The records of hierarchical list objects drawn by the form definitions' renderer through the
// lists: a hierarchical pop-up menu's closed box in the classic and the old Windows look (the
// latter disabled, embossed), and a hierarchical list's rows.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>

#include "Bytes.h"
#include "HierListViewTest.h"
#include "TempFolder.h"
#include "dialogs/FormListServices.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectServices.h"
#include "language/ValueCells.h"

namespace {

using kztest::HierListViewTest;

FormRecordHandle NewActiveObject(uint8_t kind, const Rect& bounds) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kActiveObjectRecordFixedSize));
    (*record)->type = kActiveObjectRecordType;
    (*record)->bounds = bounds;
    RecordAs<ActiveObjectRecord>(record)->displayKind = kind;
    RecordAs<ActiveObjectRecord>(record)->fontSize = 12;
    return record;
}

// Every object's value is the reference of one list; disabled when asked.
class ListValues : public IFormObjectDrawing {
public:
    bool GetValue(FormRecordHandle, ValueCell* out, bool* isDisabled) override {
        *out = ValueCell{};
        out->fType = ValueKind::kLongint;
        out->uValue.fLongint = reference;
        if (isDisabled) *isDisabled = disabled;
        return true;
    }
    int32_t reference = 0;
    bool disabled = false;
};

class FormListDrawingTest : public HierListViewTest {
protected:
    void SetUp() override {
        HierListViewTest::SetUp();
        kzplat::SetBoxGlyphs(true);
        InstallFormListServices();
        SetFormObjectDrawing(&fValues);
    }
    void TearDown() override {
        SetFormObjectDrawing(nullptr);
        RemoveFormListServices();
        kzplat::SetBoxGlyphs(false);
        kzplat::RecordPort(Port(), false);
        HierListViewTest::TearDown();
    }
    ListValues fValues;
};

TEST_F(FormListDrawingTest, TheClosedPopUpBoxesAndAListOfRecordsGolden) {
    const Rect all{0, 0, 200, 300};
    EraseRect(&all);
    HListRef months = NewList();
    Add(months, nullptr, {"January", "February", "March"}, 1);
    months->currentRow = 2;
    HListUpdateRows(months);
    fValues.reference = HListReference(months);

    // Looks 1 and 2 draw the list's own box at the object's place.
    SetCurrentLook(kClassicLook);
    FormRecordHandle classic = NewActiveObject(24, Rect{10, 10, 30, 130});
    DrawControlFormObject(classic, nullptr);
    EXPECT_EQ(10, months->bounds.top);
    EXPECT_EQ(130, months->bounds.right);
    // The disabled one is embossed (the golden shows it dimmed).
    FormRecordHandle dimmed = NewActiveObject(24, Rect{10, 150, 30, 270});

    // A hierarchical list's record redraws the list.
    HListRef outline = NewList();
    outline->dialogMode = 0;
    auto top = Add(outline, nullptr, {"Invoices", "Customers", "Notes"}, 1);
    Add(outline, top[0], {"Number", "Date"}, 10);
    HListSetExpanded(top[0], outline, true);
    Show(outline, Rect{50, 10, 140, 200}, true);
    EraseRect(&all);
    SetCurrentLook(kClassicLook);
    DrawControlFormObject(classic, nullptr);
    fValues.disabled = true;
    SetCurrentLook(kWindows311Look);
    fValues.reference = HListReference(months);
    DrawControlFormObject(dimmed, nullptr);
    fValues.disabled = false;
    fValues.reference = HListReference(outline);
    FormRecordHandle list = NewActiveObject(23, Rect{50, 10, 140, 200});
    DrawControlFormObject(list, nullptr);
    ExpectGolden("formlist_records.png");

    DisposeHandle(reinterpret_cast<Handle>(classic));
    DisposeHandle(reinterpret_cast<Handle>(dimmed));
    DisposeHandle(reinterpret_cast<Handle>(list));
}

// A value that names no live list draws no box.
TEST_F(FormListDrawingTest, AValueThatNamesNoListDrawsNoBox) {
    SetCurrentLook(kClassicLook);
    fValues.reference = 12345;
    FormRecordHandle popup = NewActiveObject(24, Rect{10, 10, 30, 130});
    kzplat::RecordPort(Port(), true);
    DrawControlFormObject(popup, nullptr);
    for (const std::string& line : kzplat::PortLog(Port()))
        EXPECT_EQ(std::string::npos, line.find("FrameRect")) << line;
    DisposeHandle(reinterpret_cast<Handle>(popup));
}

} // namespace

namespace {

// A hierarchical pop-up menu's list placed by the form contexts: at the object's place, with its
// font, size, colours and enterable option, in pop-up mode (no scroll bar, every item a row).
TEST_F(FormListDrawingTest, TheFormContextsPlaceAPopUpMenusListInPopUpMode) {
    InstallFormObjectContexts();
    HListRef list = NewList();
    auto top = Add(list, nullptr, {"January", "February"}, 1);
    Add(list, top[0], {"Week 1"}, 10);
    HierListPlacement placement;
    placement.bounds = Rect{10, 20, 30, 140};
    placement.font = 3;
    placement.size = 10;
    placement.foreColor = MakeFormColor(0x112233);
    placement.backColor = MakeFormColor(0x445566);
    placement.enterable = true;
    FormObjectContexts().HListLayout(list, placement);
    EXPECT_EQ(20, list->bounds.left);
    EXPECT_EQ(140, list->bounds.right);
    EXPECT_EQ(3, list->fontNumber);
    EXPECT_EQ(10, list->fontSize);
    EXPECT_EQ(0x112233, list->textColour);
    EXPECT_EQ(0x445566, list->backColour);
    EXPECT_EQ(1, list->editable);
    EXPECT_EQ(0, list->collapsible);
    EXPECT_EQ(3, list->rowCount);
    EXPECT_EQ(nullptr, HListScrollBarOf(list));
    RemoveFormObjectContexts();
}

} // namespace
