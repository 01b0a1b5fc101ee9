// The language's object commands by name over a form built in memory: a wildcard name designates
// every object it matches, page by page, with page 0 counted as the current page; moves and
// resizes keep a line's direction bits and normalise the rectangle; the rectangle of nothing is
// empty; list-box columns are inserted at held positions; a form method runs on its form's table.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormContextTestSupport.h"
#include "FormEventFixture.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/VFormContext.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObject.h"
#include "language/FormObjectsByName.h"
#include "language/MethodContext.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/windows/FormRecords.h"

namespace {

using formcontexts::BuildForm;
using formcontexts::TestContext;

// Stores a Pascal string: "List" becomes the byte 4 and four letters, with no terminating zero.
// The name must fit the record's name field, as its length is not checked.
void SetRecordName(FormRecordHandle record, const char* name) {
    const size_t length = std::strlen(name);
    (*record)->name[0] = uint8_t(length);
    std::memcpy((*record)->name + 1, name, length);
}

// Gives back the handle it was passed, so a record can be made, named and placed in one
// expression.
FormRecordHandle Named(FormRecordHandle record, const char* name, Rect bounds) {
    SetRecordName(record, name);
    (*record)->bounds = bounds;
    return record;
}

FormRecordHandle ListBox(const char* name) {
    auto record = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
    (*record)->type = kListBoxRecordType;
    return Named(record, name, Rect{0, 0, 100, 100});
}

// Reads the length from the first byte, the reverse of SetRecordName.
std::string NameOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// What a recording callback saw: the object's name and whether it was on the current page.
std::vector<std::string>* gSeen = nullptr;
// gSeen must point to a vector before this is passed as a callback. The four unnamed arguments are
// there to fit the callback's signature.
void RecordObject(void* object, bool onCurrentPage, void*, void*, void*, void*) {
    const FormRecordHandle record = static_cast<VFormObject*>(object)->GetRecord();
    gSeen->push_back(NameOf((*record)->name) + (onCurrentPage ? " on" : " off"));
}

class FormObjectsByNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed for each test and removed again in TearDown, so the services do not stay in
        // place for tests that follow.
        InstallLanguageFormServices();
        fButton1 = Named(formcontexts::Shape(), "Button1", Rect{0, 0, 20, 40});
        fButton2 = Named(formcontexts::Shape(), "Button2", Rect{30, 10, 50, 60});
        fOther = Named(formcontexts::Shape(), "Other", Rect{0, 0, 10, 10});
        // The top above zero and the far right edge make this button decide two sides of the
        // common rectangle tested below.
        fButton3 = Named(formcontexts::Shape(), "Button3", Rect{-5, 100, 5, 120});
        fLine = Named(NewLineRecord(), "Line", Rect{10, 10, 50, 50});
        fList = ListBox("List");
        // Page 0 (every page), page 1 (current), page 2.
        FormRecordHandle form =
            BuildForm({{fButton1, fLine}, {fButton2, fList}, {fOther, fButton3}});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // records without checking them again.
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(fContext.BuildFormObjects(form));
        fContext.TakeForm(form);
        // The expected "on" and "off" marks depend on this: page 1 is current, so objects on page
        // 2 are off it.
        ASSERT_EQ(fContext.GetCurrentPage(), 1);
    }
    // The context owns the form it took.
    void TearDown() override { RemoveLanguageFormServices(); }
    // The text may have at most 255 characters, the most a Str255 holds after its length byte. No
    // terminating zero is written.
    static void Pascal(const char* text, Str255 out) {
        out[0] = uint8_t(std::strlen(text));
        std::memcpy(out + 1, text, out[0]);
    }
    // Returns a copy, so a rectangle read before a move does not follow the record afterwards.
    Rect RectOf(FormRecordHandle record) const { return (*record)->bounds; }
    uint8_t LineDirection() const { return RecordAs<ShapeRecord>(fLine)->fillOrDirection; }
    // The cast to the base comes first so that the untyped pointer holds the address of the
    // VFormContext part, which need not be that of the whole TestContext.
    void* Form() { return static_cast<VFormContext*>(&fContext); }

    // Members are destroyed after TearDown, so the context and its form outlive the removal of the
    // services.
    TestContext fContext;
    FormRecordHandle fButton1 = nullptr, fButton2 = nullptr, fOther = nullptr;
    FormRecordHandle fButton3 = nullptr, fLine = nullptr, fList = nullptr;
};

TEST_F(FormObjectsByNameTest, AWildcardNameDesignatesEachMatchPageByPageWithPageZeroCurrent) {
    std::vector<std::string> seen;
    gSeen = &seen;
    Str255 name;
    // The @ is the wildcard: this matches Button1, Button2 and Button3 but not Other, Line or
    // List.
    Pascal("Button@", name);
    ApplyToMatchingFormObjects(Form(), nullptr, name, RecordObject, nullptr, nullptr, nullptr);
    // The order is that of the pages, 0, 1, 2. Button1 counts as on the current page although it
    // lies on page 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"Button1 on", "Button2 on", "Button3 off"}));
    seen.clear();
    Pascal("Other", name);
    ApplyToMatchingFormObjects(Form(), nullptr, name, RecordObject, nullptr, nullptr, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"Other off"}));
    seen.clear();
    ApplyToMatchingFormObjects(nullptr, nullptr, name, RecordObject, nullptr, nullptr, nullptr);
    EXPECT_TRUE(seen.empty());
    // The vector is local to this test, so the global must not keep pointing to it.
    gSeen = nullptr;
}

// The drawn direction (bit 0) follows the ends: rising when exactly one direction bit is set.
TEST_F(FormObjectsByNameTest, MovesAndResizesKeepTheLinesDirectionBitsAndNormalise) {
    // The cases run in order on one line object, and a relative case starts from the rectangle the
    // case before it left, so they cannot be reordered freely.
    Str255 name;
    Pascal("Line", name);
    struct Case {
        const char* what;
        Rect given;
        bool absolute;
        Rect expected;
        uint8_t bits;
        bool rising;
    } cases[] = {
        {"absolute, right left of left", Rect{10, 60, 50, 20}, true, Rect{10, 20, 50, 60},
         kDirectionLeftward, true},
        {"relative move keeps the bit", Rect{5, 5, 0, 0}, false, Rect{15, 25, 55, 65},
         kDirectionLeftward, true},
        {"absolute, bottom above top", Rect{50, 10, 10, 40}, true, Rect{10, 10, 50, 40},
         kDirectionUpward, true},
        {"absolute, plain", Rect{0, 0, 30, 30}, true, Rect{0, 0, 30, 30}, 0, false},
        {"relative resize to a negative width", Rect{0, 0, 0, -40}, false, Rect{0, -10, 30, 0},
         kDirectionLeftward, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a relative call the first two numbers move the object and the last two are added to
        // its height and width. The last case starts at 0, 0, 30, 30: the width becomes 30 - 40 =
        // -10, so the right edge falls at -10 and the edges swap to left -10 and right 0.
        MoveResizeMatchingObjects(Form(), nullptr, name, c.given, c.absolute);
        const Rect r = RectOf(fLine);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.right, c.expected.right);
        // The mask leaves out the other bits of the byte; bit 0 is checked by itself on the next
        // line.
        EXPECT_EQ(LineDirection() & (kDirectionLeftward | kDirectionUpward), c.bits);
        EXPECT_EQ((LineDirection() & 0x01) != 0, c.rising);
    }
}

TEST_F(FormObjectsByNameTest, AResizeLargerThanTheWidthSwapsTheEdges) {
    Str255 name;
    Pascal("Button1", name);
    MoveResizeMatchingObjects(Form(), nullptr, name, Rect{3, 0, 0, -100}, false);
    const Rect r = RectOf(fButton1);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.bottom, 23);
    // The width 40 - 100 = -60 puts the right edge at -60, left of the left edge at 0, so the two
    // change places. The height stays 20, from 3 to 23.
    EXPECT_EQ(r.left, -60);
    EXPECT_EQ(r.right, 0);
    // Nothing moves without a form context.
    MoveResizeMatchingObjects(nullptr, nullptr, name, Rect{3, 0, 0, 0}, false);
    // Still 3 from the first call; a second move would have made it 6.
    EXPECT_EQ(RectOf(fButton1).top, 3);
}

TEST_F(FormObjectsByNameTest, TheRectangleOfTheMatchesOrNothing) {
    Str255 name;
    Pascal("Button@", name);
    // Filled with ones so that a call that wrote nothing would not pass for an empty rectangle.
    Rect r{1, 1, 1, 1};
    GetMatchingObjectsRect(Form(), nullptr, name, &r);
    // The result encloses all three buttons, whatever their page: the top -5 and right 120 come
    // from Button3, the left 0 from Button1 and the bottom 50 from Button2.
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(r.right, 120);
    Pascal("Nobody", name);
    r = Rect{1, 1, 1, 1};
    GetMatchingObjectsRect(Form(), nullptr, name, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(r.right, 0);
    r = Rect{1, 1, 1, 1};
    Pascal("Button@", name);
    GetMatchingObjectsRect(nullptr, nullptr, name, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 0);
}

TEST_F(FormObjectsByNameTest, AColumnAtZeroGoesFirstAndAt99OfThreeFourth) {
    Str255 list, column, none = {0};
    Pascal("List", list);
    // The same grid object is read throughout the test, so each command's effect shows in its
    // columns directly.
    const auto* grid = dynamic_cast<VFormGrid*>(FromRef32As<VFormObject>((*fList)->runtimeObject));
    ASSERT_NE(grid, nullptr);
    auto names = [&] {
        std::string all;
        for (const VFormGrid::Column& c : grid->Columns())
            all += NameOf(c.name.data()) + " ";
        return all;
    };
    // The block starts with the variable's name as a Pascal string, and byte 40 comes back as the
    // column's variableScope, as the checks below show.
    uint8_t variable[kPointerBlockSize] = {};
    variable[0] = 2;
    std::memcpy(variable + 1, "vA", 2);
    variable[40] = 1;
    for (const char* c : {"A", "B", "C"}) {
        Pascal(c, column);
        // Position 1000 is past the end each time, so every column is appended and the order A, B,
        // C results.
        InsertListBoxColumn(Form(), nullptr, list, 1000, column, none, variable, nullptr);
    }
    EXPECT_EQ(names(), "A B C ");
    EXPECT_EQ(CountListBoxColumns(Form(), nullptr, list), 3);
    EXPECT_EQ(grid->Columns()[0].variableScope, 1);
    EXPECT_EQ(NameOf(grid->Columns()[0].variable.data()), "vA");
    Pascal("Z", column);
    InsertListBoxColumn(Form(), nullptr, list, 0, column, none, nullptr, nullptr);
    EXPECT_EQ(names(), "Z A B C ");
    // Positions to remove count from 1: this takes out one column starting at the first, which is
    // Z.
    RemoveListBoxColumns(Form(), nullptr, list, 1, 1);
    EXPECT_EQ(names(), "A B C ");
    Pascal("Y", column);
    // Three columns are left, so 99 is held to the end and Y becomes the fourth.
    InsertListBoxColumn(Form(), nullptr, list, 99, column, none, nullptr, nullptr);
    EXPECT_EQ(names(), "A B C Y ");
    // The count is cut at the last column.
    RemoveListBoxColumns(Form(), nullptr, list, 3, 50);
    // Position 3 is C, so C and Y go although 50 columns were asked for.
    EXPECT_EQ(names(), "A B ");
    // A name that designates only objects of other kinds answers 0.
    Str255 buttons;
    Pascal("Button@", buttons);
    EXPECT_EQ(CountListBoxColumns(Form(), nullptr, buttons), 0);
    // Without a form context the current method's second context names the form.
    EXPECT_EQ(CountListBoxColumns(nullptr, nullptr, list), 0);
    MethodContext method;
    method.secondContext = Form();
    // The previous context is kept and put back below, since method is a local and must not stay
    // current after the test.
    MethodContext* kept = SetCurrentMethodContext(&method);
    EXPECT_EQ(CountListBoxColumns(nullptr, nullptr, list), 2);
    SetCurrentMethodContext(kept);
}

// The justification callback stores the language's code for the object's answer.
TEST_F(FormObjectsByNameTest, TheJustificationCodesOfTheLanguage) {
    // Answers with a number fixed at construction, so the translation to codes is tested apart
    // from how a real object finds its justification.
    class Justified final : public VFormObject {
    public:
        Justified(VFormContext* c, FormRecordHandle r, int16_t j)
            : VFormObject(c, r, 0), justification(j) {}
        int16_t GetJustification() override { return justification; }
        int16_t justification;
    };
    // An answer of 5 has no code of its own, so its row expects the starting value 77 to be left
    // alone.
    const struct {
        int16_t answer;
        int16_t code;
    } cases[] = {{0, 1}, {8, 2}, {11, 3}, {9, 4}, {5, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Justified object(&fContext, fOther, c.answer);
        int16_t code = 77;
        GetObjectJustificationCallback(&object, true, &code, nullptr, nullptr, nullptr);
        EXPECT_EQ(code, c.code);
    }
}

// The selection callback answers nothing for an object without an editing view, off the current
// page, or once an object has answered.
TEST_F(FormObjectsByNameTest, TheSelectionOfNoViewIsNothing) {
    // Button1 is a plain shape, which has no text view to take a selection from.
    auto* object = FromRef32As<VFormObject>((*fButton1)->runtimeObject);
    ASSERT_NE(object, nullptr);
    for (const bool found : {false, true}) {
        for (const bool onPage : {true, false}) {
            // The starting values -7 are no result the callback should give here, so any write to
            // them would show.
            int32_t start = -7, end = -7;
            uint8_t flag = found ? 1 : 0;
            GetObjectSelectionCallback(object, onPage, &start, &end, &flag, nullptr);
            EXPECT_EQ(start, -7);
            EXPECT_EQ(end, -7);
            // The flag must keep its value in both directions: not set when nothing answered, and
            // not cleared when an earlier object had.
            EXPECT_EQ(flag, found ? 1 : 0);
        }
    }
}

// A form method runs with its form's table as the default table, the form context as its second
// context, the table number as the context number and the record-entry context.
class FormMethodContextsTest : public kztest::FormEventFixture {};

TEST_F(FormMethodContextsTest, AFormMethodSeesItsFormsDefaultTable) {
    Open();
    MethodContext seen;
    // Copies the whole context while the line runs, so it can be examined after the run has ended.
    fOnLine = [&](const MethodContext& context) { seen = context; };
    VFormContext* form = fContext;
    RunMethodLines(fContext->GetFormMethodLines(), fContext->GetFormMethodLineCount(), form, 0,
                   kNoParameterCells, nullptr, kztest::kFormMethodId);
    ASSERT_EQ(fTrace.size(), 1u);
    // Checked by itself because the comparison below would also pass if both pointers were null.
    EXPECT_NE(seen.defaultTableContext, nullptr);
    EXPECT_EQ(seen.defaultTableContext, static_cast<void*>(fContext->GetTable()));
    EXPECT_EQ(seen.secondContext, static_cast<void*>(form));
    EXPECT_EQ(seen.entryContext, static_cast<void*>(form));
    EXPECT_EQ(seen.formContext, static_cast<void*>(form));
    const int16_t table = fContext->GetTableNumber();
    // A table number below 1 is expected as context number 1: 0 gives 1, while 3 stays 3.
    EXPECT_EQ(seen.contextNumber, table < 1 ? 1 : table);
}

} // namespace
