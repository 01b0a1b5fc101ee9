// Runtime form records: the allocators' defaults, the records every layout object builds (one
// table per record type), label references, the text-entry test, and record building under
// failing allocations.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "access/NamedSets.h"
#include "forms/definitions/AIconList.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/RuntimeRecordBuilders.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/definitions/TextObjects.h"
#include "language/TextMerge.h"
#include "language/VariableTables.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/LayoutExtras.h"
#include "toolbox/core/VUniString.h"
#include "ui/VDragDropProperties.h"

namespace {

using kztest::Bytes;
using kztest::TestOwner;

constexpr ResType kStringListType = 0x53545223; // 'STR#'

// Null when memory runs out.
template <typename T> T* Make(LayoutObjectOwner* owner = nullptr) {
    // The object is constructed in a block from NewZeroedLayoutObject instead of by plain new, so
    // a refused allocation gives null before any constructor runs. The failing-allocation test
    // depends on that null. The tests free the object with delete.
    void* block = NewZeroedLayoutObject(sizeof(T));
    return block ? new (block) T(owner) : nullptr;
}

// Writes a Pascal string: the length byte, then the characters with no terminator. The caller must
// give text of at most 255 characters and a buffer one byte longer than the text, as neither is
// checked here. The longest text passed in these tests has 200 characters.
void SetPascal(uint8_t* out, const std::string& text) {
    out[0] = uint8_t(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

std::string Pascal(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// STR# 15 of the application's resources: "one", "two", "three".
Bytes StringList(const std::vector<std::string>& items) {
    // The layout is a two-byte count, high byte first, then Pascal strings back to back. For
    // "one", "two", "three" that is 2 + 4 + 4 + 6 = 16 bytes, starting 00 03 03.
    Bytes b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

class RuntimeRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
        const std::string app = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        appRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(appRef, 0);
        // The list goes into the current resource file, which at this point is meant to be the
        // application file just opened. It therefore has to be added before the second file is
        // opened and made current.
        AddResource(kztest::NewHandleWith(StringList({"one", "two", "three"})), kStringListType, 15,
                    kztest::PStr(""));
        savedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = appRef;
        // Another file is current, as while a structure's resources are worked on.
        const std::string other = folder.Path("other.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(other.c_str()), noErr);
        otherRef = kzplat::OpenResFileAtPath(other.c_str(), fsRdWrPerm);
        ASSERT_GT(otherRef, 0);
        // Several tests compare CurResFile() with otherRef after a label has been looked up. A
        // lookup that switched to the application's file and did not switch back would show there.
        UseResFile(otherRef);
        // Records hold a reference to a look handler, and the tests compare it with what this
        // manager's GetHandler answers, so the manager must exist before a record is built.
        gLookManager = new VI_Manager;
        savedInterprocess = AppGlobals().interprocessVariables;
        // A new table of interprocess variables for every test, so the names that the label tests
        // define cannot reach another test or the process's own table.
        AppGlobals().interprocessVariables = new VKzVariables;
    }
    void TearDown() override {
        // The table made in SetUp is given up through Release, not delete, and this must come
        // before the saved pointer overwrites the only reference to it.
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = savedInterprocess;
        delete gLookManager;
        gLookManager = nullptr;
        CloseResFile(otherRef);
        CloseResFile(appRef);
        AppState().applicationResFileRef = savedAppRef;
        ResetShellState();
    }
    kztest::TempFolder folder{"records"};
    short appRef = -1;
    short otherRef = -1;
    int16_t savedAppRef = -1;
    VKzVariables* savedInterprocess = nullptr;
};

// --- allocators ---

TEST_F(RuntimeRecordsTest, AllocatorsGiveEachTypeItsDefaults) {
    struct Case {
        const char* name;
        std::function<FormRecordHandle()> make;
        uint8_t type;
        int32_t size;
        // An empty check means the type has no defaults of its own to test here; the loop still
        // checks its type, size and cleared common part.
        std::function<void(FormRecordHandle)> check;
    } cases[] = {
        {"field", [] { return NewFieldRecord(); }, kFieldRecordType, kFieldRecordFixedSize,
         [](FormRecordHandle r) { EXPECT_EQ(+RecordAs<FieldRecord>(r)->editableLong, -2); }},
        {"rect", NewRectRecord, kRectRecordType, sizeof(ShapeRecord), nullptr},
        {"round rect", NewRoundRectRecord, kRoundRectRecordType, sizeof(ShapeRecord), nullptr},
        {"oval", NewOvalRecord, kOvalRecordType, sizeof(ShapeRecord), nullptr},
        {"line", NewLineRecord, kLineRecordType, sizeof(ShapeRecord), nullptr},
        {"matrix", NewMatrixRecord, kMatrixRecordType, sizeof(MatrixRecord), nullptr},
        {"text", NewTextRecord, kTextRecordType, sizeof(TextRecord),
         [](FormRecordHandle r) {
             EXPECT_EQ(RecordAs<TextRecord>(r)->opaque, 1);
             EXPECT_EQ(+RecordAs<TextRecord>(r)->text, 0u);
         }},
        {"active object", [] { return NewActiveObjectRecord(); }, kActiveObjectRecordType,
         kActiveObjectRecordFixedSize,
         [](FormRecordHandle r) {
             // These defaults are not zero, so a zero-filled record would not do: frameTick starts
             // at -1 and editableLong at -2, and the object's own value replaces the latter when a
             // record is built from an object.
             EXPECT_EQ(+RecordAs<ActiveObjectRecord>(r)->frameTick, -1);
             EXPECT_EQ(+RecordAs<ActiveObjectRecord>(r)->editableLong, -2);
             EXPECT_EQ(RecordAs<ActiveObjectRecord>(r)->displayFormat[0], 0);
         }},
        {"picture", NewPictureRecord, kPictureRecordType, sizeof(PictureRecord), nullptr},
        {"subform", NewSubformRecord, kSubformRecordType, sizeof(SubformRecord), nullptr},
        {"group", NewGroupRecord, kGroupRecordType, sizeof(GroupRecord), nullptr},
        {"form header", NewFormHeaderRecord, kFormHeaderRecordType, FormHeaderSize(0),
         [](FormRecordHandle r) {
             const FormHeaderRecord* h = RecordAs<FormHeaderRecord>(r);
             EXPECT_EQ(h->eventMask, kNewFormHeaderEventMask);
             EXPECT_EQ(h->headerByte, 1);
             EXPECT_EQ(h->horizontalSize, -1);
             EXPECT_EQ(h->verticalSize, -1);
             EXPECT_EQ(h->maximumWidth, 0x7FFF);
             EXPECT_EQ(h->maximumHeight, 0x7FFF);
             // A count of 0 still leaves one slot in the table, because page 0 has an entry of its
             // own beside the numbered pages. The number of slots is the page count plus one.
             EXPECT_EQ(h->pageCount, 0);
             EXPECT_EQ(+h->pages[0].first, 0u);
             EXPECT_EQ(FormHeaderPageSlots(r), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRecordHandle r = c.make();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ((*r)->type, c.type);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(r)), c.size);
        EXPECT_EQ(+(*r)->next, 0u);
        EXPECT_EQ(+(*r)->runtimeObject, 0u);
        EXPECT_EQ((*r)->flags, 0);
        EXPECT_EQ((*r)->name[0], 0);
        if (c.check) c.check(r);
        // The disposal takes a whole list and follows next. As next is 0 in a new record, the list
        // is this one record.
        DisposeFormRecordList(&r);
    }
}

TEST_F(RuntimeRecordsTest, AHeaderWithTwoPagesHasATableForPagesZeroToTwo) {
    FormRecordHandle header = NewFormHeaderRecord();
    ASSERT_TRUE(SetFormHeaderPageCount(header, 2));
    // Two pages give 2 + 1 = 3 slots, and the handle must have grown to match, or the loop below
    // would read past its end.
    EXPECT_EQ(FormHeaderPageSlots(header), 3);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(header)), FormHeaderSize(2));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(+RecordAs<FormHeaderRecord>(header)->pages[p].first, 0u);
    DisposeFormRecordList(&header);
}

TEST_F(RuntimeRecordsTest, ClearRecordHeaderResetsTheCommonPartOnly) {
    FormRecordHandle r = NewGroupRecord();
    // This is a plain pointer into the handle's block, and it is used again after
    // ClearRecordHeader. That holds because the call rewrites the header in place and nothing here
    // resizes or moves the block.
    FormObjectRecord* c = *r;
    // These two values are not real references. ClearRecordHeader has to zero them before the
    // record is disposed of, because the disposal follows next.
    c->next = 0x1234;
    c->runtimeObject = 0x5678;
    c->inheritedTable = 3;
    c->inheritedForm = 4;
    c->flags = 0xC3;
    SetPascal(c->name, "Box");
    c->optionByte = 9;
    c->bounds = {1, 2, 3, 4};
    ClearRecordHeader(r);
    EXPECT_EQ(+c->next, 0u);
    EXPECT_EQ(+c->runtimeObject, 0u);
    EXPECT_EQ(c->inheritedTable, 0);
    EXPECT_EQ(c->inheritedForm, 0);
    // 0xC3 has its two top and two bottom bits set. Clearing drops the top two and keeps the
    // bottom two, so 0x03 remains.
    EXPECT_EQ(c->flags, 0x03);
    EXPECT_EQ(c->name[0], 0);
    EXPECT_EQ(c->type, kGroupRecordType);
    EXPECT_EQ(c->optionByte, 9);
    // A Rect lists top, left, bottom, right, so the third of the values 1, 2, 3, 4 is the bottom.
    // The bounds are not touched by the clearing.
    EXPECT_EQ(c->bounds.bottom, 3);
    DisposeFormRecordList(&r);
}

// --- shapes ---

TEST_F(RuntimeRecordsTest, ShapeRecordsFromTheirObjects) {
    // Bounds are given as top, left, bottom, right, and an object may hold them in the order it
    // was drawn. The record must hold them sorted: {50, 10, 20, 40} becomes {20, 10, 50, 40}.
    struct Case {
        const char* name;
        bool line;
        Rect bounds;
        int16_t penWidth, penHeight, themeVariant;
        // A flat line is widened by the pen, or its rectangle would be empty. The horizontal line
        // at 30 with pen height 3 ends at 33, and the vertical one at 30 with pen width 2 ends at
        // 32. With a theme variant of 1 the horizontal line stays at 30.
        Rect expected;
        // Sorting loses which diagonal the line follows, so this value keeps it. It is 1 when just
        // one of the two axes was reversed: both {50, 10, 20, 40} and {20, 40, 50, 10} rise from
        // bottom left to top right.
        uint8_t direction;
    } cases[] = {
        {"line bottom-left to top-right", true, {50, 10, 20, 40}, 1, 1, 0, {20, 10, 50, 40}, 1},
        {"line top-left to bottom-right", true, {20, 10, 50, 40}, 1, 1, 0, {20, 10, 50, 40}, 0},
        {"line top-right to bottom-left", true, {20, 40, 50, 10}, 1, 1, 0, {20, 10, 50, 40}, 1},
        {"horizontal line, pen height 3", true, {30, 10, 30, 90}, 2, 3, 0, {30, 10, 33, 90}, 0},
        {"vertical line, pen width 2", true, {10, 30, 90, 30}, 2, 3, 0, {10, 30, 90, 32}, 0},
        {"horizontal line with a look variant",
         true,
         {30, 10, 30, 90},
         2,
         3,
         1,
         {30, 10, 30, 90},
         0},
        {"rectangle drawn upwards", false, {50, 40, 20, 10}, 1, 1, 0, {20, 10, 50, 40}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two branches have unrelated pointer types, so both are cast to the shared base for
        // the conditional to compile.
        DrawingObject* o = c.line ? static_cast<DrawingObject*>(Make<LineObject>())
                                  : static_cast<DrawingObject*>(Make<RectObject>());
        o->bounds = c.bounds;
        o->penWidth = c.penWidth;
        o->penHeight = c.penHeight;
        o->themeVariant = c.themeVariant;
        o->hasFrame = 1;
        o->filled = 1;
        auto r = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
        ASSERT_NE(r, nullptr);
        const ShapeRecord* s = RecordAs<ShapeRecord>(r);
        EXPECT_EQ(s->common.type, c.line ? kLineRecordType : kRectRecordType);
        EXPECT_EQ(s->common.bounds.top, c.expected.top);
        EXPECT_EQ(s->common.bounds.left, c.expected.left);
        EXPECT_EQ(s->common.bounds.bottom, c.expected.bottom);
        EXPECT_EQ(s->common.bounds.right, c.expected.right);
        // One field serves two purposes: a rectangle stores its fill there and a line its
        // direction. Every object is filled here, so a line expecting 0 also shows that the fill
        // does not get into the direction.
        EXPECT_EQ(s->fillOrDirection, c.line ? c.direction : 1);
        // The pen width is stored as the object has it, whether or not the bounds were widened by
        // it.
        EXPECT_EQ(s->penWidth, c.penWidth);
        DisposeFormRecordList(&r);
        delete o;
    }
}

TEST_F(RuntimeRecordsTest, ARectangleWithoutFrameCarriesTheMarker) {
    RectObject* o = Make<RectObject>();
    o->hasFrame = 0;
    std::memset(o->framePattern, 0xAA, 8);
    std::memset(o->fillPattern, 0x55, 8);
    o->foreColor = FormColorFromBytes(0x12, 0x34, 0x56);
    auto r = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
    const ShapeRecord* s = RecordAs<ShapeRecord>(r);
    // Without a frame the object's 0xAA pattern is not copied. The first four bytes read 1, 2, 3,
    // 4 instead, which is how the record says that there is no frame. The fill pattern is copied
    // as usual.
    EXPECT_EQ(Bytes(s->framePattern, s->framePattern + 4), Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Bytes(s->fillPattern, s->fillPattern + 8), Bytes(8, 0x55));
    EXPECT_EQ(FormColorValue(s->foreColor), 0x123456);
    // The same object is built a second time, now with a frame. Getting 0xAA back shows that the
    // first build put the marker in the record and left the object's own pattern alone.
    o->hasFrame = 1;
    FormRecordHandle framed = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
    EXPECT_EQ(Bytes(RecordAs<ShapeRecord>(framed)->framePattern,
                    RecordAs<ShapeRecord>(framed)->framePattern + 8),
              Bytes(8, 0xAA));
    DisposeFormRecordList(&r);
    DisposeFormRecordList(&framed);
    delete o;
}

TEST_F(RuntimeRecordsTest, AMatrixKeepsItsCountsAheadOfItsLook) {
    MatrixObject* o = Make<MatrixObject>();
    o->rowCount = 3;
    o->columnCount = 4;
    o->themeLook = 2;
    o->themeVariant = 7;
    SetPascal(o->name, "Matrix1");
    o->hidden = 1;
    o->optionByte = 5;
    o->rowDisplayMode = 2;
    auto r = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
    const MatrixRecord* m = RecordAs<MatrixRecord>(r);
    EXPECT_EQ(m->common.type, kMatrixRecordType);
    EXPECT_EQ(m->rowCount, 3);
    EXPECT_EQ(m->columnCount, 4);
    // The record refers to its look handler as a VObject, so the handler is cast to that base
    // before the two pointers are compared.
    EXPECT_EQ(FromRef32(m->lookHandler), static_cast<VObject*>(gLookManager->GetHandler(2)));
    EXPECT_EQ(+m->themeVariant, 7);
    EXPECT_EQ(Pascal(m->common.name), "Matrix1");
    // The object's separate hidden value turns into a flag bit in the record. Comparing the whole
    // byte also shows that no other flag is set.
    EXPECT_EQ(m->common.flags, kFormRecordHiddenFlag);
    EXPECT_EQ(m->common.optionByte, 5);
    EXPECT_EQ(m->common.rowDisplayMode, 2);
    DisposeFormRecordList(&r);
    delete o;
}

// --- texts ---

TEST_F(RuntimeRecordsTest, StaticTextsTakeTheirTextAndResolveLabels) {
    // ":15,3" means item 3 of list 15. A text that does not have this form stays as it is, while
    // one that has the form but names no existing item becomes empty, as ":15,9" does. The
    // 300-character text is longer than a Pascal string can be and must not be cut.
    struct Case {
        const char* name;
        bool groupBox;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain text", false, "Hello", "Hello"},
        {"label reference", false, ":15,3", "three"},
        {"a colon alone", false, ":", ":"},
        {"group box label", true, ":15,1", "one"},
        {"reference to a missing item", false, ":15,9", ""},
        {"a long text that is no reference stays whole", false, ":" + std::string(299, 'x'),
         ":" + std::string(299, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextObject* o = c.groupBox ? Make<GroupBoxObj>() : Make<TextObject>();
        Handle written = kztest::NewHandleWith(c.text);
        ASSERT_EQ(o->SetTextFromHandle(written, int32_t(c.text.size())), noErr);
        // The test frees its own handle at once, so the object must have taken a copy of the
        // characters and not the handle.
        DisposeHandle(written);
        Handle text = o->text;
        o->fontNumber = 3;
        o->fontSize = 12;
        o->face = 1;
        o->justification = 11;
        o->opaque = 0;
        auto r = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
        ASSERT_NE(r, nullptr);
        const TextRecord* t = RecordAs<TextRecord>(r);
        EXPECT_EQ(t->common.type, c.groupBox ? kGroupBoxRecordType : kTextRecordType);
        // The text handle moves from the object to the record: the record holds the very same
        // handle and the object's is null. If both kept it, disposing of the record and deleting
        // the object could free it twice.
        EXPECT_EQ(HandleFromRef(t->text), text);
        EXPECT_EQ(+o->text, nullptr);
        // The label is resolved inside that same handle, whose size is adjusted to the result:
        // ":15,1" takes 5 bytes and "one" leaves 3. The handle's size is the text's length, as
        // there is no length byte.
        EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), c.expected);
        EXPECT_EQ(t->fontNumber, 3);
        EXPECT_EQ(t->fontSize, 12);
        EXPECT_EQ(t->face, 1);
        EXPECT_EQ(t->justification, 11);
        EXPECT_EQ(t->opaque, 0);
        EXPECT_EQ(CurResFile(), otherRef);
        DisposeFormRecordList(&r);
        delete o;
    }
}

// --- fields and active objects ---

struct EditableCase {
    const char* name;
    // Runs after the values shared by all cases have been set, so a case can override them as well
    // as add its own.
    std::function<void(VarObject*)> set;
    std::function<void(const ActiveObjectRecord*)> check;
};

TEST_F(RuntimeRecordsTest, ActiveObjectRecordsFollowTheirKindsRules) {
    const EditableCase cases[] = {
        {"kind 0 transparent: no back colour", [](VarObject* v) { v->transparent = 1; },
         [](const ActiveObjectRecord* a) {
             // A transparent object of kind 0 gets the automatic back colour and its autoFlag set.
             // The same setting on kind 2, in the next case, leaves the back colour white.
             EXPECT_EQ(FormColorValue(a->backColor), FormColorValue(FormColor::kAutomaticBack));
             EXPECT_EQ(a->autoFlag, 1);
         }},
        {"kind 2 transparent keeps its back colour",
         [](VarObject* v) {
             v->transparent = 1;
             v->displayKind = 2;
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(FormColorValue(a->backColor), FormColorValue(kFormWhite));
             EXPECT_EQ(a->entryOption, 1);
         }},
        {"display option 13 takes the focus away",
         [](VarObject* v) {
             // With option 13 the record is not focusable, although the object's own focusable
             // value is not changed by this case.
             v->displayKind = 2;
             v->displayOption = 13;
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(a->focusable, 0); }},
        {"kind 4 keeps its three states",
         [](VarObject* v) {
             v->displayKind = 4;
             // This byte reaches the record for kind 4. The next case sets it on kind 3, where the
             // record has 0.
             v->varByteD = 1;
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->varByteD, 1);
             EXPECT_EQ(a->secondFocus, 0);
         }},
        {"another kind drops var byte D",
         [](VarObject* v) {
             v->displayKind = 3;
             v->varByteD = 1;
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(a->varByteD, 0); }},
        {"kind 21 takes the second focus from focusable", [](VarObject* v) { v->displayKind = 21; },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(a->secondFocus, 1); }},
        {"kind 23 without focus",
         [](VarObject* v) {
             v->displayKind = 23;
             // For kinds 21 and 23 secondFocus follows the object's focusable value: 1 in the case
             // before, 0 here. The record has a scroll bar although the object asked for none.
             v->focusable = 0;
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->secondFocus, 0);
             EXPECT_EQ(a->hasScrollBar, 1);
         }},
        {"kind 25 always takes the focus",
         [](VarObject* v) {
             v->displayKind = 25;
             // Kind 25 overrides the object: focusable is 0 here and yet the record has both focus
             // values at 1.
             v->focusable = 0;
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->focusable, 1);
             EXPECT_EQ(a->secondFocus, 1);
         }},
        {"kind 26 in the theme look is no text entry", [](VarObject* v) { v->displayKind = 26; },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->focusable, 0);
             EXPECT_EQ(a->secondFocus, 0);
         }},
        {"kind 26 in the Windows 2000 look enters text",
         [](VarObject* v) {
             v->displayKind = 26;
             // Kind 26 depends on the look. With look 3 it takes both focus values, and with the
             // default look of the case before it takes neither. The text-entry test near the end
             // of the file draws the same line.
             v->themeLook = 3;
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->focusable, 1);
             EXPECT_EQ(a->secondFocus, 1);
         }},
        {"splitter keeps var byte B",
         [](VarObject* v) {
             v->displayKind = 29;
             v->varByteB = 3;
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(a->varByteB, 3); }},
        {"invisible button with option 16 keeps var byte B",
         [](VarObject* v) {
             v->displayKind = 7;
             // Kind 7 keeps var byte B together with option 16, and kind 29 keeps it without an
             // option. The plain variable in the next case has the same 2 and its record gets 0.
             v->displayOption = 16;
             v->varByteB = 2;
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(a->varByteB, 2); }},
        {"a plain variable drops var byte B", [](VarObject* v) { v->varByteB = 2; },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(a->varByteB, 0);
             EXPECT_EQ(a->entryOption, 1);
         }},
        {"a button's label reference is resolved",
         [](VarObject* v) {
             v->displayKind = 2;
             SetPascal(v->formatText, ":15,2");
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(Pascal(a->displayFormat), "two"); }},
        {"a long format that is no reference stays whole",
         [](VarObject* v) {
             v->displayKind = 2;
             // The format has 61 characters and starts with a colon, so it looks like a reference
             // at first. It has to come back complete, not cut to a length that suits references.
             SetPascal(v->formatText, ":" + std::string(60, 'x'));
         },
         [](const ActiveObjectRecord* a) {
             EXPECT_EQ(Pascal(a->displayFormat), ":" + std::string(60, 'x'));
         }},
        {"a range kind keeps its format",
         [](VarObject* v) {
             // Kind 18 does not treat its format as a label, so ":15,2" stays as written. Kind 2
             // turned the same text into "two".
             v->displayKind = 18;
             SetPascal(v->formatText, ":15,2");
         },
         [](const ActiveObjectRecord* a) { EXPECT_EQ(Pascal(a->displayFormat), ":15,2"); }},
        {"droppable: one entry and the drop attribute", [](VarObject* v) { v->droppable = 1; },
         [](const ActiveObjectRecord* a) {
             auto* p = FromRef32As<VDragDropProperties>(a->dragDrop);
             // A failed ASSERT returns from this lambda alone, so the loop still disposes of the
             // record and the object afterwards.
             ASSERT_NE(p, nullptr);
             VStr<32> name;
             name.FromUniCString(kObjectDragDropName);
             EXPECT_EQ(p->FindEntry(name), 1);
             // Dropping alone sets the accept flag and not the offer flag. The object-wide
             // attribute goes with dropping too: a draggable object has its offer flag set and
             // attributes of 0.
             EXPECT_EQ(p->GetOfferFlag(name), 0);
             EXPECT_EQ(p->GetAcceptFlag(name), 1);
             EXPECT_EQ(p->GetAttributes(), kDroppableAttribute);
         }},
        {"draggable only: no drop attribute", [](VarObject* v) { v->draggable = 1; },
         [](const ActiveObjectRecord* a) {
             auto* p = FromRef32As<VDragDropProperties>(a->dragDrop);
             ASSERT_NE(p, nullptr);
             VStr<32> name;
             name.FromUniCString(kObjectDragDropName);
             EXPECT_EQ(p->GetOfferFlag(name), 1);
             EXPECT_EQ(p->GetAttributes(), 0u);
         }},
        {"neither: no drag-and-drop object", [](VarObject*) {},
         [](const ActiveObjectRecord* a) { EXPECT_EQ(+a->dragDrop, 0u); }},
        {"both scroll bars make the extras",
         [](VarObject* v) {
             v->verticalScrollBar = 1;
             v->horizontalScrollBar = 1;
             v->transparent = 1;
         },
         [](const ActiveObjectRecord* a) {
             Handle extras = HandleFromRef(a->extendedProperties);
             ASSERT_NE(extras, nullptr);
             // Bytes 7 and 68 of the extras are the two scroll-bar values. Byte 7 is the vertical
             // one, as the field test with a vertical bar alone shows.
             EXPECT_EQ((*extras)[7], 1);
             EXPECT_EQ((*extras)[68], 1);
             // The object is transparent and of kind 0, which gave an autoFlag of 1 in the first
             // case. With scroll bars it is 0.
             EXPECT_EQ(a->autoFlag, 0);
             EXPECT_EQ(a->hasScrollBar, 1);
         }},
    };
    for (const EditableCase& c : cases) {
        SCOPED_TRACE(c.name);
        VarObject* v = Make<VarObject>();
        SetPascal(v->variableName, "vCount");
        v->methodId = 77;
        v->eventMask = kDefaultObjectEventMask;
        v->editableLong = 5;
        v->varTailByte = 9;
        // The case's own changes come last, just before the build, so nothing set above can undo
        // them.
        c.set(v);
        auto r = reinterpret_cast<FormRecordHandle>(v->MakeRuntimeRecord());
        ASSERT_NE(r, nullptr);
        const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
        EXPECT_EQ(a->common.type, kActiveObjectRecordType);
        EXPECT_EQ(Pascal(a->variableName), "vCount");
        EXPECT_EQ(a->methodId, 77);
        EXPECT_EQ(a->eventMask, kDefaultObjectEventMask);
        EXPECT_EQ(+a->editableLong, 5);
        EXPECT_EQ(a->tailByte, 9);
        EXPECT_EQ(+a->frameTick, -1);
        // The record ends with its display format, so its size is the fixed part plus the format's
        // characters. The format is counted after its label is resolved: ":15,2" adds the 3 bytes
        // of "two", not 5.
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(r)),
                  kActiveObjectRecordFixedSize + a->displayFormat[0]);
        c.check(a);
        DisposeFormRecordList(&r);
        delete v;
    }
}

struct FieldCase {
    const char* name;
    std::function<void(FieldObject*)> set;
    // The check gets the object as well as the record, because a build may write to the object, as
    // with table 0, or must leave it alone, as with its extras.
    std::function<void(const FieldRecord*, const FieldObject*)> check;
};

TEST_F(RuntimeRecordsTest, FieldRecordsFromTheirObjects) {
    const FieldCase cases[] = {
        {"both scroll bars make the extras",
         [](FieldObject* f) {
             f->verticalScrollBar = 1;
             f->horizontalScrollBar = 1;
         },
         [](const FieldRecord* r, const FieldObject* f) {
             Handle extras = HandleFromRef(r->extendedProperties);
             ASSERT_NE(extras, nullptr);
             // The object had no extras, so the record gets a new block of full size in which the
             // two scroll-bar bytes are set.
             EXPECT_EQ(GetHandleSize(extras), kLayoutExtrasSize);
             EXPECT_EQ((*extras)[7], 1);
             EXPECT_EQ((*extras)[68], 1);
             EXPECT_EQ(+f->extendedProperties, nullptr); // the object's stays as it was
         }},
        {"existing extras are copied",
         [](FieldObject* f) {
             f->extendedProperties = NewLayoutObjectExtras();
             (*f->extendedProperties)[34] = 0;
             f->verticalScrollBar = 1;
         },
         [](const FieldRecord* r, const FieldObject* f) {
             Handle extras = HandleFromRef(r->extendedProperties);
             ASSERT_NE(extras, nullptr);
             EXPECT_NE(extras, f->extendedProperties);
             EXPECT_EQ((*extras)[34], 0);
             EXPECT_EQ((*extras)[7], 1);
             // The vertical bar is written into the copy alone. If record and object shared one
             // handle, this byte would be 1 here and the block would have two owners.
             EXPECT_EQ((*f->extendedProperties)[7], 0);
         }},
        {"transparent: no back colour", [](FieldObject* f) { f->transparent = 1; },
         [](const FieldRecord* r, const FieldObject*) {
             EXPECT_EQ(FormColorValue(r->backColor), FormColorValue(FormColor::kAutomaticBack));
             EXPECT_EQ(r->autoFlag, 1);
         }},
        {"the form's table for table 0", [](FieldObject* f) { f->tableNumber = 0; },
         [](const FieldRecord* r, const FieldObject* f) {
             // A table number of 0 stands for the form's own table. The build puts the real
             // number, 1, into the record and writes it back to the object as well.
             EXPECT_EQ(r->tableNumber, 1);
             EXPECT_EQ(f->tableNumber, 1);
         }},
        {"a label format of a field of the table",
         [](FieldObject* f) { SetPascal(f->formatText, ":15,1"); },
         [](const FieldRecord* r, const FieldObject*) {
             EXPECT_EQ(Pascal(r->displayFormat), "one");
         }},
        {"a label format of a field past the table's fields stays",
         [](FieldObject* f) {
             // The format is resolved for field 2, in the case before, but not for field 5, which
             // this table does not have. The text then stays ":15,1".
             f->fieldNumber = 5;
             SetPascal(f->formatText, ":15,1");
         },
         [](const FieldRecord* r, const FieldObject*) {
             EXPECT_EQ(Pascal(r->displayFormat), ":15,1");
         }},
        {"a droppable field",
         [](FieldObject* f) {
             f->droppable = 1;
             f->draggable = 1;
         },
         [](const FieldRecord* r, const FieldObject*) {
             auto* p = FromRef32As<VDragDropProperties>(r->dragDrop);
             ASSERT_NE(p, nullptr);
             VStr<32> name;
             name.FromUniCString(kObjectDragDropName);
             EXPECT_EQ(p->GetOfferFlag(name), 1);
             EXPECT_EQ(p->GetAcceptFlag(name), 1);
             EXPECT_EQ(p->GetAttributes(), kDroppableAttribute);
         }},
    };
    // With this owner a table number of 0 becomes 1, and table 1 has field 2 but no field 5. It is
    // declared outside the loop because the objects keep working with it until they are deleted.
    TestOwner owner({0, 2});
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        FieldObject* f = Make<FieldObject>(&owner);
        f->tableNumber = 1;
        f->fieldNumber = 2;
        f->fieldTailByte = 4;
        f->helpTipB = 12;
        f->editableLong = 3;
        c.set(f);
        auto r = reinterpret_cast<FormRecordHandle>(f->MakeRuntimeRecord());
        ASSERT_NE(r, nullptr);
        const FieldRecord* fr = RecordAs<FieldRecord>(r);
        EXPECT_EQ(fr->common.type, kFieldRecordType);
        // Compared with the object's present number, not with 2, because one case changes it to 5.
        EXPECT_EQ(fr->fieldNumber, f->fieldNumber);
        EXPECT_EQ(fr->tailByte, 4);
        EXPECT_EQ(fr->helpTips[1], 12);
        EXPECT_EQ(+fr->editableLong, 3);
        EXPECT_EQ(fr->focusable, 1);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(r)),
                  kFieldRecordFixedSize + fr->displayFormat[0]);
        c.check(fr, f);
        DisposeFormRecordList(&r);
        // Deleting the object does not free its extras, so the test does. In cases without extras
        // the handle is null, and the call accepts that.
        DisposeExtrasHandle(&f->extendedProperties);
        delete f;
    }
}

// --- pictures, subforms, groups ---

TEST_F(RuntimeRecordsTest, APictureMovesIntoItsRecordALibraryPictureIsNamed) {
    ImageObject* p = Make<ImageObject>();
    Handle picture = NewHandle(12);
    p->SetPicture(picture);
    p->transparent = 1;
    p->displayMode = 2;
    p->pictureOption = 1;
    auto r = reinterpret_cast<FormRecordHandle>(p->MakeRuntimeRecord());
    EXPECT_EQ((*r)->type, kPictureRecordType);
    // As with texts, the picture handle changes owner: the record has the same handle and the
    // object's is null, so it is freed once, with the record.
    EXPECT_EQ(HandleFromRef(RecordAs<PictureRecord>(r)->picture), picture);
    EXPECT_EQ(+p->picture, nullptr);
    EXPECT_EQ(RecordAs<PictureRecord>(r)->displayMode, 2);
    EXPECT_EQ(RecordAs<PictureRecord>(r)->transparent, 1);
    DisposeFormRecordList(&r);
    delete p;

    LibraryImageObject* l = Make<LibraryImageObject>();
    l->libraryPictureId = 301;
    SetPascal(l->libraryPictureName, "Logo");
    r = reinterpret_cast<FormRecordHandle>(l->MakeRuntimeRecord());
    EXPECT_EQ((*r)->type, kLibraryPictureRecordType);
    EXPECT_EQ(RecordAs<PictureRecord>(r)->libraryPictureId, 301);
    EXPECT_EQ(Pascal(RecordAs<PictureRecord>(r)->libraryPictureName), "Logo");
    // A library picture goes into the record as its number and name. There is no picture handle
    // for the record to own.
    EXPECT_EQ(+RecordAs<PictureRecord>(r)->picture, 0u);
    DisposeFormRecordList(&r);
    delete l;
}

TEST_F(RuntimeRecordsTest, SubformsAndGroups) {
    SubFormObject* s = Make<SubFormObject>();
    s->subformFlags = 0x0201;
    s->subformTable = 2;
    s->subformModeA = 1;
    s->subformModeB = 2;
    // 70000 does not fit in 16 bits, where it would turn into 4464, so this value shows that the
    // mode is carried at full width.
    s->subformModeC = 70000;
    SetPascal(s->detailFormName, "Detail");
    SetPascal(s->listFormName, "List");
    auto r = reinterpret_cast<FormRecordHandle>(s->MakeRuntimeRecord());
    const SubformRecord* sr = RecordAs<SubformRecord>(r);
    EXPECT_EQ(sr->common.type, kSubformRecordType);
    EXPECT_EQ(sr->subformFlags, 0x0201);
    EXPECT_EQ(sr->subformTable, 2);
    EXPECT_EQ(+sr->modeC, 70000);
    EXPECT_EQ(Pascal(sr->detailFormName), "Detail");
    EXPECT_EQ(Pascal(sr->listFormName), "List");
    // No look was set on this object, and its record refers to no handler. The group below has
    // look 5 and gets that look's handler.
    EXPECT_EQ(+sr->lookHandler, 0u);
    DisposeFormRecordList(&r);
    delete s;

    GroupObject* g = Make<GroupObject>();
    g->bounds = {1, 2, 30, 40};
    SetPascal(g->name, "Group1");
    g->themeLook = 5;
    r = reinterpret_cast<FormRecordHandle>(g->MakeRuntimeRecord());
    EXPECT_EQ((*r)->type, kGroupRecordType);
    EXPECT_EQ((*r)->bounds.right, 40);
    EXPECT_EQ(Pascal((*r)->name), "Group1");
    // Building a group's record does not link any members; the list starts empty.
    EXPECT_EQ(+RecordAs<GroupRecord>(r)->firstMember, 0u);
    EXPECT_EQ(FromRef32(RecordAs<GroupRecord>(r)->lookHandler),
              static_cast<VObject*>(gLookManager->GetHandler(5)));
    DisposeFormRecordList(&r);
    delete g;
}

// --- failures ---

// When the record cannot grow to hold its display format, nothing is answered and nothing kept.
TEST_F(RuntimeRecordsTest, ARecordThatCannotHoldItsFormatIsNotAnswered) {
    TestOwner owner({0, 2});
    for (bool field : {false, true}) {
        SCOPED_TRACE(field);
        EditableObject* o = field ? static_cast<EditableObject*>(Make<FieldObject>(&owner))
                                  : static_cast<EditableObject*>(Make<VarObject>());
        // With dropping and a scroll bar, the record also owns a drag-and-drop object and extras.
        // Both have to be freed when the build gives up at the format.
        o->droppable = 1;
        o->verticalScrollBar = 1;
        // What a record with an empty format holds, once what the first use keeps is made.
        auto warm = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
        DisposeFormRecordList(&warm);
        // Measured after one complete build and disposal, so that memory kept from the first use
        // does not look like a leak below.
        const size_t before = kzplat::ArenaBytesInUse();
        const size_t blocks = kzplat::ArenaBlocksInUse();
        auto plain = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
        ASSERT_NE(plain, nullptr);
        // The memory that one record with an empty format needs, its drag-and-drop object and
        // extras included.
        const size_t held = kzplat::ArenaBytesInUse() - before;
        DisposeFormRecordList(&plain);
        // Room for all of that, but not for a format of 200 characters.
        SetPascal(o->formatText, std::string(200, '#'));
        // The budget leaves 100 bytes beyond that, and the format needs 200. The parts of the
        // record can therefore be allocated and it is the growth for the format that fails.
        kzplat::SetMemoryBudget(before + held + 100);
        EXPECT_EQ(o->MakeRuntimeRecord(), nullptr);
        // A budget of 0 lifts the limit. It must be lifted before the next build, which is
        // expected to succeed with the same object.
        kzplat::SetMemoryBudget(0);
        EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
        EXPECT_EQ(before, kzplat::ArenaBytesInUse());
        // With room it is built whole.
        auto whole = reinterpret_cast<FormRecordHandle>(o->MakeRuntimeRecord());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(whole)),
                  (field ? kFieldRecordFixedSize : kActiveObjectRecordFixedSize) + 200);
        DisposeFormRecordList(&whole);
        delete o;
    }
}

TEST_F(RuntimeRecordsTest, RecordBuildingFailingEachAllocationLeaksNothingAndAnswersNone) {
    TestOwner owner({0, 2});
    struct Case {
        const char* name;
        std::function<LayoutObject*()> make;
    } cases[] = {
        {"field",
         [&] {
             FieldObject* f = Make<FieldObject>(&owner);
             // Making the object can be the allocation that fails, so there may be nothing to fill
             // in. The null is passed on, and the operation below counts it as not made.
             if (!f) return static_cast<LayoutObject*>(nullptr);
             f->tableNumber = 1;
             f->fieldNumber = 1;
             SetPascal(f->formatText, ":15,2");
             // Existing extras, a scroll bar, dragging and a label give the build several separate
             // allocations, so that failures fall at different points of it.
             f->extendedProperties = NewLayoutObjectExtras();
             f->verticalScrollBar = 1;
             f->draggable = 1;
             return static_cast<LayoutObject*>(f);
         }},
        {"active object",
         [] {
             VarObject* v = Make<VarObject>();
             if (!v) return static_cast<LayoutObject*>(nullptr);
             v->displayKind = 2;
             SetPascal(v->formatText, ":15,3");
             v->valueList = NewHandle(8);
             v->horizontalScrollBar = 1;
             v->droppable = 1;
             return static_cast<LayoutObject*>(v);
         }},
        {"static text",
         [] {
             TextObject* t = Make<TextObject>();
             if (!t) return static_cast<LayoutObject*>(nullptr);
             t->SetTextFromString(kztest::PStr(":15,3"));
             return static_cast<LayoutObject*>(t);
         }},
        {"line", [] { return static_cast<LayoutObject*>(Make<LineObject>()); }},
        {"group", [] { return static_cast<LayoutObject*>(Make<GroupObject>()); }},
        {"subform", [] { return static_cast<LayoutObject*>(Make<SubFormObject>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is made and goes inside each run, so that the run gives back what it took.
        kztest::FailEachStep({
            .prepare = nullptr,
            .operation =
                [&] {
                    LayoutObject* object = c.make();
                    if (!object) return false;
                    auto r = reinterpret_cast<FormRecordHandle>(object->MakeRuntimeRecord());
                    // The result is noted before the disposal, which takes the address of the
                    // handle and may change it. The disposal also runs after a failed build, with
                    // a null handle.
                    const bool made = r != nullptr;
                    DisposeFormRecordList(&r);
                    // What deleting the object would leave behind is freed by hand: the extras of
                    // fields and active objects, and the value list of active objects. Anything
                    // left over would count as a leak of the build.
                    if (auto* e = dynamic_cast<EditableObject*>(object))
                        DisposeExtrasHandle(&e->extendedProperties);
                    if (auto* v = dynamic_cast<VarObject*>(object)) {
                        if (v->valueList) DisposeHandle(v->valueList);
                        v->valueList = nullptr;
                    }
                    delete object;
                    return made;
                },
            .verify = nullptr,
        });
    }
}

// --- label references ---

TEST_F(RuntimeRecordsTest, LabelReferencesResolveThroughTheApplicationsResources) {
    ValueCell cell{};
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = 15;
    // The cell is filled again for the next variable, which works because the table keeps the
    // value and not a reference to the cell.
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("list"), &cell);
    cell.fType = ValueKind::kReal;
    // The value is a real so that rounding is tested: 1.6 counts as item 2, hence "two" for the
    // reference that names this variable.
    cell.uValue.fReal = 1.6;
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("item"), &cell);
    // A reference is replaced only when both of its parts give a usable number. A zero, an empty
    // part, letters or an unknown variable leave the text as it was. Two usable numbers that lead
    // to no string give an empty text. A variable's name follows "<>" or the single byte D7.
    struct Case {
        std::string reference;
        std::string expected;
    } cases[] = {
        {":15,3", "three"},
        {":0,3", ":0,3"},
        {":15,0", ":15,0"},
        {":abc,3", ":abc,3"},
        {":15,9", ""},
        {":,3", ":,3"},
        {":<>list,2", "two"},
        {":\xD7list,<>item", "two"},
        {":<>missing,2", ":<>missing,2"},
        {":1-5,2", ""}, // list -15: no such list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        Str255 text;
        // Resolving rewrites the text in place, so the literal is copied to a full Str255 first.
        // The extra byte in the count is the length byte.
        std::memcpy(text, kztest::PStr(c.reference), c.reference.size() + 1);
        ResolveIndexedStringReference(text);
        EXPECT_EQ(Pascal(text), c.expected);
        EXPECT_EQ(CurResFile(), otherRef);
    }
}

TEST_F(RuntimeRecordsTest, MergedStringsReadStringListReferencesThroughTheDefinitions) {
    // Merging reaches the string lists through the services installed here. Without them the same
    // call leaves ":15,3" alone, as the end of the test shows.
    InstallFormDefinitionShellServices();
    const struct {
        std::string text;
        // Passed on as the last argument of the merge. When it is false the reference is left
        // alone, although the services are installed and the item exists.
        bool allowed;
        std::string expected;
    } cases[] = {{":15,3", true, "three"}, {":15,3", false, ":15,3"}, {":0,3", true, ":0,3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Str255 text;
        std::memcpy(text, kztest::PStr(c.text), c.text.size() + 1);
        MergeReferencesInString(text, 255, nullptr, nullptr, c.allowed);
        EXPECT_EQ(Pascal(text), c.expected);
    }
    RemoveFormDefinitionShellServices();
    Str255 text;
    // Six bytes are the length byte and the five characters of ":15,3".
    std::memcpy(text, kztest::PStr(":15,3"), 6);
    MergeReferencesInString(text, 255, nullptr, nullptr, true);
    EXPECT_EQ(Pascal(text), ":15,3") << "removed with the definitions";
}

TEST_F(RuntimeRecordsTest, LabelReferenceNumbers) {
    ValueCell cell{};
    cell.fType = ValueKind::kInteger;
    cell.uValue.fInteger = -7;
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("small"), &cell);
    cell.fType = ValueKind::kLongint;
    // Too large for 16 bits, so that the narrowing is visible: the low half of 0x12345 is 0x2345.
    cell.uValue.fLongint = 0x12345;
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("wide"), &cell);
    cell.fType = ValueKind::kReal;
    cell.uValue.fReal = 2.5;
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("half"), &cell);
    cell.fType = ValueKind::kBoolean;
    cell.uValue.fBoolean = 1;
    SetVariableValueByName(kVariableScopeInterprocess, kztest::PStr("flag"), &cell);
    // Digits are collected and other characters skipped, so "1a2" gives 12. Two minus signs cancel
    // out, so "--3" gives 3. The result has 16 bits: 70000 - 65536 = 4464. A real is rounded, 2.5
    // to 3, and a Boolean, an unknown variable and an empty part all give 0.
    struct Case {
        std::string part;
        int16_t expected;
    } cases[] = {
        {"15", 15},    {"-15", -15},    {"1a2", 12},       {"--3", 3},
        {"", 0},       {"70000", 4464}, {"<>small", -7},   {"<>wide", 0x2345},
        {"<>half", 3}, {"<>flag", 0},   {"\xD7small", -7}, {"<>nothing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(ReadLabelReferenceNumber(kztest::PStr(c.part)), c.expected);
    }
}

// --- the text-entry test ---

TEST_F(RuntimeRecordsTest, TextEntryObjectsAreKind21AndKind26OutsideLooks145) {
    // Kind 21 enters text whatever its look, while kind 26 does so with looks 2 and 3 and with no
    // other look tried here. Both need the active object type: a field record with 21 in the same
    // place is refused.
    struct Case {
        uint8_t type;
        uint8_t kind;
        int16_t look; // 0: no handler (the current look, the theme)
        bool expected;
    } cases[] = {
        {kActiveObjectRecordType, 21, 0, true},  {kActiveObjectRecordType, 21, 1, true},
        {kActiveObjectRecordType, 26, 0, false}, {kActiveObjectRecordType, 26, 1, false},
        {kActiveObjectRecordType, 26, 2, true},  {kActiveObjectRecordType, 26, 3, true},
        {kActiveObjectRecordType, 26, 4, false}, {kActiveObjectRecordType, 26, 5, false},
        {kActiveObjectRecordType, 26, 6, false}, {kActiveObjectRecordType, 26, 7, false},
        {kActiveObjectRecordType, 0, 0, false},  {kActiveObjectRecordType, 25, 2, false},
        {kFieldRecordType, 21, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << int(c.kind) << " " << c.look);
        // Every case allocates an active object record and changes its type afterwards, so that
        // displayKind can be written and the type test still meets a field's type.
        FormRecordHandle r = NewActiveObjectRecord();
        (*r)->type = c.type;
        RecordAs<ActiveObjectRecord>(r)->displayKind = c.kind;
        // Look 0 leaves the handler reference empty, which makes the test fall back on the current
        // look.
        if (c.look)
            RecordAs<ActiveObjectRecord>(r)->lookHandler =
                ToRef32(static_cast<VObject*>(gLookManager->GetHandler(c.look)));
        EXPECT_EQ(IsTextEntryObject(r), c.expected);
        (*r)->type = kActiveObjectRecordType;
        // The type has just been put back, so the record is disposed of as the kind it was
        // allocated as.
        DisposeFormRecordList(&r);
    }
    EXPECT_FALSE(IsTextEntryObject(nullptr));
}

} // namespace

namespace {

// Installed for the shell, the test decides which active objects' group link the disposal frees.
TEST_F(RuntimeRecordsTest, TheShellAsksTheTextEntryTestWhenItDisposesRecords) {
    // Before the services are installed the shell still has an answer to give, and it is false.
    EXPECT_FALSE(ShellFormDefinitions().IsTextEntryObject(nullptr));
    InstallFormDefinitionShellServices();
    // A first record and handle make the master pointers the process keeps.
    FormRecordHandle r = NewActiveObjectRecord();
    Handle warm = NewHandle(16);
    DisposeHandle(warm);
    DisposeFormRecordList(&r);
    // The baseline for the leak check, taken once the warm-up record and handle are gone.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    r = NewActiveObjectRecord();
    RecordAs<ActiveObjectRecord>(r)->displayKind = 21;
    // This handle belongs to the record through its group link. Kind 21 makes the record a
    // text-entry object, and the disposal must then free the link, or the block count below would
    // be one too high.
    RecordAs<ActiveObjectRecord>(r)->groupLink = ToRef32(NewHandle(16));
    EXPECT_TRUE(ShellFormDefinitions().IsTextEntryObject(r));
    DisposeFormRecordList(&r);
    EXPECT_EQ(blocks, kzplat::ArenaBlocksInUse());
    RemoveFormDefinitionShellServices();
    // The same kind of record gets the answer false once the services are removed. It is given no
    // group link this time, so its disposal has none to deal with.
    r = NewActiveObjectRecord();
    RecordAs<ActiveObjectRecord>(r)->displayKind = 21;
    EXPECT_FALSE(ShellFormDefinitions().IsTextEntryObject(r));
    DisposeFormRecordList(&r);
}

} // namespace
