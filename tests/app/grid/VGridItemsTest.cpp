// A list box's columns and headers found by object references, the current object of a column's
// method, the scrolls queued for the list box's next refresh, and the references to the
// columns' methods that a list box of the fixture form makes.
#include "grid/VGridItems.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "CharsetTestSupport.h"
#include "FormEventFixture.h"
#include "GridVariableRefs.h"
#include "KzPluginTypes.h"
#include "ToolboxText.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/objects/FormGridViews.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObjectRef.h"
#include "grid/FormGridViewMaker.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridHeader.h"
#include "language/ArrayCells.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlMgr.h"

namespace kztest {
namespace {

using gridtest::Ref;

// Exercises a list box made by the form factory over a record built in memory, with columns put
// into its view by hand or loaded from a stored stream. MakeGrid creates the record and the form
// object, View reaches the view inside it, and AddColumn gives that view named columns bound to
// process variables; the iterator, method references, pointer records and queued scrolls are then
// asked about those columns. MakeGrid has to come before View and AddColumn. The fixture keeps the
// record and the list box for TearDown, while language variables, text services and the
// compiled-code callback are global state that is set and put back around the tests.
constexpr int32_t kProcess = kVariableScopeProcess;

// The name is a length byte followed by its characters, without a terminator: the bytes 5, n, a,
// m, e, s give "names". A zeroed block therefore gives an empty string.
std::string NameOf(const PointerBlock& block) {
    const uint8_t* name = block.uValue.fVariable.fName;
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Builds a pointer to a process variable as a whole, which an fIndice of -1 marks, just as the
// records from GetColumnPointer do. The block is zeroed first so that fields not set here hold
// nothing stray. The tests hand the new object straight to a VGridColumnScriptRef and do not
// release it themselves.
VKzPointer* VariablePointer(const char* name) {
    PointerBlock block{};
    block.fClass = kPointerClassVariable;
    block.fScope = uint8_t(kProcess);
    std::memcpy(block.uValue.fVariable.fName, Ref(name).bytes, sizeof Ref(name).bytes);
    block.uValue.fVariable.fIndice = -1;
    return new VKzPointer(block);
}

// Filled by position: {"Ages", "ages", "AgesHeader", "sortAges", 12} is a column named "Ages" over
// the array "ages", with a header named "AgesHeader" whose variable is "sortAges", and method 12.
struct ColumnSpec {
    const char* name;
    const char* array;
    const char* headerName;
    const char* headerVariable;
    // Zero stands for a column without a method, for which no method reference is made.
    int16_t methodId = 0;
};

class GridItems : public FormObjectsFixture {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone; the macro makes
        // this one return as well.
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        SetFormGridViews(&FormGridViewMaker());
        Open();
        // Names go to the language in the Mac set, through the text services.
        fPreviousDefault = gDefaultIntlMgr;
        ASSERT_TRUE(kzcharset::InstallResources(fTables, kzcharset::ApplicationTables()));
        fConverter = new VIntlConverterData(0, static_cast<const char*>(nullptr));
        fManager = new VIntlMgr;
        kzcharset::FakeLanguageSource source(fConverter);
        ASSERT_EQ(fManager->Init(1033, source), 0);
        // The new manager becomes the default only once Init has answered 0, so a failed set-up
        // leaves the earlier default in place.
        gDefaultIntlMgr = fManager;
        SetStringServices(&fServices);
    }
    // The list box goes before the record it was made over, and the global manager is put back
    // before the fixture's own is released, so neither is left referring to something already
    // gone. The null checks matter because a test may have made no list box, and SetUp may have
    // stopped halfway.
    void TearDown() override {
        delete fGrid;
        fGrid = nullptr;
        if (fRecord) DisposeFormRecords(&fRecord, false);
        SetStringServices(nullptr);
        gDefaultIntlMgr = fPreviousDefault;
        if (fManager) fManager->Release();
        if (fConverter) fConverter->Release();
        SetFormGridViews(nullptr);
        FormObjectsFixture::TearDown();
    }

    // A list box named "Box" bound to "picked", made by the form factory; the settings handle,
    // when given, becomes the record's, else the number stored.
    VFormGrid* MakeGrid(Handle settings = nullptr, uint32_t stored = 0) {
        // The block starts zeroed, so whatever is not set below, such as the list box's own method
        // and events, stays at zero. Both this field and fGrid are overwritten by a further call:
        // a test that makes several list boxes must delete and dispose of the previous pair first.
        fRecord = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
        (*fRecord)->type = kListBoxRecordType;
        (*fRecord)->bounds = Rect{60, 10, 160, 300};
        (*fRecord)->name[0] = 3;
        // A length byte of 3 and then three characters; the terminating zero of the literal is not
        // copied.
        std::memcpy((*fRecord)->name + 1, "Box", 3);
        ListBoxRecord* list = RecordAs<ListBoxRecord>(fRecord);
        std::memcpy(list->variableName, Ref("picked").bytes, sizeof list->variableName);
        list->variableScope = kProcess;
        // The record holds a handle as a 32-bit reference. The plain number lets a test store a
        // value that refers to no handle at all.
        list->storedState = settings ? ToRef32(settings) : stored;
        // Null when the factory makes nothing or an object of another class, so callers check the
        // result before they use the view.
        fGrid = dynamic_cast<VFormGrid*>(MakeFormObject(fContext, fRecord, 1));
        return fGrid;
    }
    // The view belongs to the list box, so the pointer is good only while fGrid lives. It is null
    // without a list box or when the content frame is of another class.
    VFormGridView* View() const {
        return fGrid ? dynamic_cast<VFormGridView*>(fGrid->GetContentFrame()) : nullptr;
    }
    // Appends one column and sets up both its bindings and its names. It returns void because the
    // fatal assertions need that, and such a failure ends this helper but not the test that called
    // it.
    static void AddColumn(VFormGridView& view, const ColumnSpec& spec) {
        // Columns count from 1, so an empty view gets column 1 and a view of three gets column 4.
        const int32_t n = view.GetColumnCount() + 1;
        // The qualified call skips any override of InsertColumns further down, so the column
        // record is the one created here and not one the view would supply.
        view.VCellView::InsertColumns(n, 1, false);
        auto* column = new VGridColumn(80);
        ASSERT_EQ(view.GetColumnRecords()->SetItem(column, n), 0);
        column->SetHeader(new VGridHeader(column, nullptr));
        view.BindColumn(n, Ref(spec.array).bytes, kProcess, Ref(spec.headerVariable).bytes,
                        kProcess);
        // The names the view keeps, from which the list box settles its references.
        view.SetColumnVariable(n, Text(spec.array), kProcess);
        view.SetHeaderVariable(n, Text(spec.headerVariable), kProcess);
        view.SetColumnName(n, Text(spec.name));
        view.SetHeaderName(n, Text(spec.headerName));
        view.SetColumnScriptId(n, spec.methodId);
    }
    // Stores the values 1 to count as a long array in the process variable. Calling it again under
    // the same name puts a new array there, which is how a test makes a list box's data grow from
    // 10 to 100 elements.
    static void Longs(const char* name, int32_t count) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyLongArray(cell));
        for (int32_t i = 1; i <= count; ++i)
            ASSERT_TRUE(AppendNumberArrayElement(cell, i));
        ASSERT_TRUE(SetVariable(nullptr, kProcess, Ref(name).bytes, &cell));
    }
    // Element i is true only where i equals selected. Elements count from 1, so a selected of 0
    // leaves every element false.
    static void Booleans(const char* name, int32_t count, int32_t selected) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyBooleanArray(cell));
        for (int32_t i = 1; i <= count; ++i)
            ASSERT_TRUE(AppendBooleanArrayElement(cell, i == selected));
        ASSERT_TRUE(SetVariable(nullptr, kProcess, Ref(name).bytes, &cell));
    }

    FormRecordHandle fRecord = nullptr;
    VFormGrid* fGrid = nullptr;
    TempFolder fTables;
    VIntlMgr* fPreviousDefault = nullptr;
    VIntlConverterData* fConverter = nullptr;
    VIntlMgr* fManager = nullptr;
    // The callback answers null whatever number it is asked for, so it supplies no manager of its
    // own beside the default installed in SetUp.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

// ---- the items an object reference names ----

struct Found {
    // As the cases below use it, 0 is the list box, 1 a column and 2 a header; column is 0 for the
    // list box and otherwise counts from 1.
    uint8_t kind;
    int32_t column;
};

struct IteratorCase {
    const char* what;
    // Exactly one of name and variable is set in each case; the loop takes the name when there is
    // one and passes the variable on unchecked otherwise.
    const char* name;     // a reference by object name, or
    const char* variable; // by variable
    bool testListBox, testColumns, testHeaders;
    std::vector<Found> found; // in order; then nothing more
};

TEST_F(GridItems, AReferenceFindsTheListBoxThenItsColumnsThenItsHeaders) {
    ASSERT_NE(MakeGrid(), nullptr);
    VFormGridView* view = View();
    ASSERT_NE(view, nullptr);
    // The names overlap on purpose: "Shared" is header 1 and column 2, the array "shared" is shown
    // by columns 2 and 3, and "Last" is both column 4 and its header. A search that stopped at the
    // first match, or went column by column with its header, would give a different list.
    AddColumn(*view, {"Names", "names", "Shared", "sortNames"});
    AddColumn(*view, {"Shared", "shared", "Head2", "sort2"});
    AddColumn(*view, {"Shared2", "shared", "Head3", "sort3"});
    AddColumn(*view, {"Last", "last", "Last", "sortLast"});
    const IteratorCase cases[] = {
        {"the name of column 3's header", "Head3", nullptr, true, true, true, {{2, 3}}},
        {"the list box's own name", "Box", nullptr, true, true, true, {{0, 0}}},
        {"the list box's name, without it", "Box", nullptr, false, true, true, {}},
        {"a name in another case", "names", nullptr, true, true, true, {{1, 1}}},
        {"a variable that two columns show", nullptr, "shared", true, true, true, {{1, 2}, {1, 3}}},
        {"a header's variable", nullptr, "sort2", true, true, true, {{2, 2}}},
        {"a header's variable, columns only", nullptr, "sort2", true, true, false, {}},
        // The last column matches: the headers are still searched from the first.
        {"the last column, then its header of the same name",
         "Last",
         nullptr,
         true,
         true,
         true,
         {{1, 4}, {2, 4}}},
        {"a name column 2 and header 1 share",
         "Shared",
         nullptr,
         true,
         true,
         true,
         {{1, 2}, {2, 1}}},
        {"a column's array, headers only", nullptr, "last", false, false, true, {}},
        {"a name nothing has", "None", nullptr, true, true, true, {}},
    };
    for (const IteratorCase& c : cases) {
        SCOPED_TRACE(c.what);
        VFormObjectRef* reference = c.name ? new VFormObjectRef(nullptr, Ref(c.name).bytes)
                                           : VFormObjectRefByVariable(Ref(c.variable).bytes, false);
        ASSERT_NE(reference, nullptr);
        // Each case needs a fresh iterator, because Next moves it forward and the test runs it to
        // its end.
        VGridItemIterator items(fGrid, reference);
        items.SetTestListBox(c.testListBox);
        items.SetTestColumns(c.testColumns);
        items.SetTestHeaders(c.testHeaders);
        for (const Found& f : c.found) {
            uint8_t kind = 0;
            // No item has column -1, so a Next that answered true without writing the column would
            // be noticed.
            int32_t column = -1;
            ASSERT_TRUE(items.Next(&kind, &column));
            EXPECT_EQ(kind, f.kind);
            EXPECT_EQ(column, f.column);
        }
        uint8_t kind = 0;
        int32_t column = -1;
        EXPECT_FALSE(items.Next(&kind, &column));
        EXPECT_EQ(kind, kGridItemNone);
        EXPECT_EQ(column, 0);
        // An iterator that has reached its end stays there, and Next accepts null for results the
        // caller does not want.
        EXPECT_FALSE(items.Next(nullptr, nullptr));
        reference->Release();
    }
}

TEST_F(GridItems, WithoutAReferenceOrAFormObjectNothingIsFound) {
    ASSERT_NE(MakeGrid(), nullptr);
    VGridItemIterator noReference(fGrid, nullptr);
    uint8_t kind = 0;
    // Starting from 7 shows that Next itself writes 0 when it finds nothing.
    int32_t column = 7;
    EXPECT_FALSE(noReference.Next(&kind, &column));
    EXPECT_EQ(kind, kGridItemNone);
    EXPECT_EQ(column, 0);
    VFormObjectRef* reference = new VFormObjectRef(nullptr, Ref("Box").bytes);
    // The reference names a list box that does exist, so it is the missing form object alone that
    // makes this search fail.
    VGridItemIterator noObject(nullptr, reference);
    EXPECT_FALSE(noObject.Next(&kind, &column));
    reference->Release();
}

// ---- the references to the columns' methods ----

TEST_F(GridItems, OnlyColumnsWithAMethodGetAReference) {
    ASSERT_NE(MakeGrid(), nullptr);
    VFormGridView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(fGrid->CountScriptRefs(), 0);
    AddColumn(*view, {"Names", "names", "NamesHeader", "sortNames", 0});
    AddColumn(*view, {"Ages", "ages", "AgesHeader", "sortAges", 12});
    AddColumn(*view, {"Towns", "towns", "TownsHeader", "sortTowns", 0});
    AddColumn(*view, {"Notes", "notes", "NotesHeader", "sortNotes", 7});
    // The two words form the event mask, 32 events to a word: 0x10 is bit 4 of the first, event 4,
    // and 0x400 is bit 10 of the second, event 32 + 10 = 42.
    view->SetColumnScriptData(2, 0x10, 0x400);
    // Called by hand because the columns were added after the list box was made. A list box that
    // loads its columns from stored settings has the references without this call.
    FormGridViewMaker().MakeColumnScriptRefs(*fGrid, view);
    ASSERT_EQ(fGrid->CountScriptRefs(), 2);
    struct Expected {
        const char* name;
        int16_t methodId;
        int32_t event;
        bool enabled;
        const char* header;
    };
    // References are numbered from 1 over the columns with a method, not by column: reference 1 is
    // column 2 and reference 2 is column 4. "notes" was given no event mask, so event 4 is off
    // although the column has method 7.
    const Expected expected[] = {{"ages", 12, 4, true, "sortAges"},
                                 {"notes", 7, 4, false, "sortNotes"}};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        auto* reference = dynamic_cast<VGridColumnScriptRef*>(fGrid->GetScriptRef(i + 1));
        ASSERT_NE(reference, nullptr);
        const uint8_t* name = reference->GetName();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), expected[i].name);
        EXPECT_EQ(reference->GetMethodId(), expected[i].methodId);
        EXPECT_EQ(reference->GetEventMask().Has(expected[i].event), expected[i].enabled);
        PointerBlock out{};
        reference->GetPointer(&out, 4);
        EXPECT_EQ(NameOf(out), expected[i].name);
        // The same block is filled again, so the header's name must replace the array's name
        // written for event 4.
        reference->GetPointer(&out, 42);
        EXPECT_EQ(NameOf(out), expected[i].header);
    }
    EXPECT_TRUE(fGrid->GetScriptRef(1)->GetEventMask().Has(42));
}

TEST_F(GridItems, AListBoxLoadsItsStoredViewAndRefersToTheMethodsOfItsColumns) {
    Handle settings = nullptr;
    {
        // This view serves only to write the settings. It is gone before the list box is made, so
        // the columns found later can only have come from the handle.
        VFormGridView stored(nullptr, nullptr);
        AddColumn(stored, {"Names", "names", "NamesHeader", "sortNames", 0});
        AddColumn(stored, {"Ages", "ages", "AgesHeader", "sortAges", 12});
        AddColumn(stored, {"Towns", "towns", "TownsHeader", "sortTowns", 7});
        stored.SetColumnScriptData(2, 0x10, 0);
        VHandleStream out(&settings);
        ASSERT_EQ(out.OpenWriting(), 0);
        ASSERT_EQ(stored.SaveToStream(&out, 0), 0);
        ASSERT_EQ(out.CloseWriting(true), 0);
    }
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(MakeGrid(settings), nullptr);
    VFormGridView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetColumnCount(), 3);
    VStr<63> text;
    view->GetColumnName(3, text);
    EXPECT_EQ(Ascii(text), "Towns");
    view->GetHeaderName(2, text);
    EXPECT_EQ(Ascii(text), "AgesHeader");
    ASSERT_EQ(fGrid->CountScriptRefs(), 2);
    const char* names[] = {"ages", "towns"};
    const char* headers[] = {"sortAges", "sortTowns"};
    // "names" has method 0 and drops out, leaving columns 2 and 3 as references 1 and 2.
    const int16_t ids[] = {12, 7};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        VSubObjectScriptRef* reference = fGrid->GetScriptRef(i + 1);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetMethodId(), ids[i]);
        const uint8_t* name = reference->GetName();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), names[i]);
        PointerBlock out{};
        reference->GetPointer(&out, 4);
        EXPECT_EQ(NameOf(out), names[i]);
        reference->GetPointer(&out, 42);
        EXPECT_EQ(NameOf(out), headers[i]);
    }
    // The mask word 0x10 set on the stored view has survived saving and loading: bit 4 is event 4.
    EXPECT_TRUE(fGrid->GetScriptRef(1)->GetEventMask().Has(4));
}

TEST_F(GridItems, SettingsThatAreNoLiveHandleAreNotRead) {
    ASSERT_NE(MakeGrid(nullptr, 0x1235), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->GetColumnCount(), 0);
    EXPECT_EQ(fGrid->CountScriptRefs(), 0);
    // The number is cleared before TearDown disposes of the record, so that disposal does not come
    // upon it in place of a handle.
    RecordAs<ListBoxRecord>(fRecord)->storedState = 0;
}

// ---- the pointer records of a column and a header ----

TEST_F(GridItems, AColumnAndAHeaderGiveThePointerRecordsOfTheirVariables) {
    ASSERT_NE(MakeGrid(), nullptr);
    VFormGridView* view = View();
    ASSERT_NE(view, nullptr);
    AddColumn(*view, {"Names", "names", "NamesHeader", "sortNames"});
    PointerBlock record{};
    ASSERT_TRUE(view->GetColumnPointer(1, record));
    EXPECT_EQ(+record.fClass, kPointerClassVariable);
    // The unary plus promotes the small field to int, so a failed check prints a number rather
    // than a character.
    EXPECT_EQ(+record.fScope, kProcess);
    EXPECT_EQ(NameOf(record), "names");
    EXPECT_EQ(+record.uValue.fVariable.fIndice, -1);
    ASSERT_TRUE(view->GetHeaderPointer(1, record));
    EXPECT_EQ(+record.fClass, kPointerClassVariable);
    EXPECT_EQ(+record.fScope, kProcess);
    EXPECT_EQ(NameOf(record), "sortNames");
    EXPECT_EQ(+record.uValue.fVariable.fIndice, -1);
    // Missing columns leave the record untouched.
    PointerBlock untouched{};
    untouched.fClass = 9;
    // With a single column these are the positions just before it, just after it and a negative
    // one. The marker 9 must survive all six calls.
    for (int32_t c : {0, 2, -1}) {
        EXPECT_FALSE(view->GetColumnPointer(c, untouched)) << c;
        EXPECT_FALSE(view->GetHeaderPointer(c, untouched)) << c;
        EXPECT_EQ(+untouched.fClass, 9) << c;
    }
}

// ---- the current object of a column's method ----

struct ScriptPointerCase {
    const char* what;
    bool withHeader;
    int32_t event;
    // Zero means an empty record, which goes with an empty name.
    uint8_t kind;
    const char* name;
};

TEST(GridColumnScriptRef, TheHeaderEventsSeeTheHeaderVariableTheOthersTheColumnArray) {
    const ScriptPointerCase cases[] = {
        {"a header click (42)", true, 42, kPointerClassVariable, "sort"},
        {"a header sort (30)", true, 30, kPointerClassVariable, "sort"},
        {"a cell click (4)", true, 4, kPointerClassVariable, "names"},
        {"an edited cell (20)", true, 20, kPointerClassVariable, "names"},
        {"a header click without a header pointer", false, 42, 0, ""},
        {"a cell click without a header pointer", false, 4, kPointerClassVariable, "names"},
    };
    for (const ScriptPointerCase& c : cases) {
        SCOPED_TRACE(c.what);
        VGridColumnScriptRef reference(Ref("names").bytes, 12, 0x10, 0, VariablePointer("names"),
                                       c.withHeader ? VariablePointer("sort") : nullptr);
        PointerBlock out;
        // The fill makes unwritten fields visible: a name length left alone would read 0x5A, or
        // 90. When event 42 finds no header pointer, the class, name length and fIndice must all
        // come back as 0, so the record is cleared and not merely skipped.
        std::memset(&out, 0x5A, sizeof out);
        reference.GetPointer(&out, c.event);
        EXPECT_EQ(+out.fClass, c.kind);
        EXPECT_EQ(NameOf(out), c.name);
        if (c.kind == 0) {
            EXPECT_EQ(+out.uValue.fVariable.fIndice, 0);
        }
        reference.GetPointer(nullptr, c.event);
    }
}

// While compiled code runs, a variable's name becomes its compiled reference: 5, 3 and the
// storage's 32-bit reference.
char* gStorage = nullptr;
// Emptied before each event, so its size tells how many lookups that one GetPointer call made.
std::vector<std::string> gAsked;
// Stands in for compiled code: for the two requests that look a variable up it notes the name
// asked for and answers with the address of gStorage. Other requests are left unanswered.
void AnswerStorage(void*) {
    if (gCompiledCodeRequest != kCompiledRequestFindVariable &&
        gCompiledCodeRequest != kCompiledRequestFindVariableToWrite)
        return;
    auto* request = static_cast<CompiledVariableRequest*>(gCompiledCodeData);
    gAsked.emplace_back(reinterpret_cast<const char*>(request->name + 1), request->name[0]);
    request->address = gStorage;
}

TEST_F(GridItems, CompiledCodeSeesTheCompiledReferenceOfTheColumnOrHeaderVariable) {
    gStorage = NewPtrClear(16);
    ASSERT_NE(gStorage, nullptr);
    gCompiledCodeCallback = AnswerStorage;
    for (const int32_t event : {4, 42}) {
        SCOPED_TRACE(event);
        gAsked.clear();
        VGridColumnScriptRef reference(Ref("names").bytes, 12, 0x10, 0, VariablePointer("names"),
                                       VariablePointer("sort"));
        PointerBlock out{};
        reference.GetPointer(&out, event);
        const uint8_t* name = out.uValue.fVariable.fName;
        // The length of 5 covers the marker byte 3 and the four bytes of the reference, which
        // therefore start at name + 2.
        EXPECT_EQ(name[0], 5);
        EXPECT_EQ(name[1], 3);
        EXPECT_EQ(LoadU32Native(name + 2), ToRef32(gStorage));
        ASSERT_EQ(gAsked.size(), 1u);
        // The lookup receives the name in capitals, although the pointer was built with small
        // letters.
        EXPECT_EQ(gAsked[0], event == 42 ? "SORT" : "NAMES");
        // The reference keeps its plain name.
        EXPECT_EQ(reference.GetSubObjectPointer()->GetBlock().uValue.fVariable.fName[1],
                  uint8_t('n'));
    }
    // Compiled mode is left before the storage is freed, so the callback can no longer hand out
    // its address.
    ResetCompiledMode();
    DisposePtr(gStorage);
    gStorage = nullptr;
}

// ---- scrolls queued for the next refresh ----

struct QueuedScrollCase {
    const char* what;
    const char* reference; // by name
    int32_t row;
    bool toTop;
    int32_t queued;
    // A vertical offset: with rows 17 high, the top of row 50 lies under 49 rows, at 49 * 17 =
    // 833, and that of row 30 at 29 * 17 = 493.
    int32_t scrolledTo;
};

TEST_F(GridItems, AQueuedScrollWaitsForTheArraysToGrow) {
    // Rows 17 high; a scroll to the top goes by whole rows.
    const QueuedScrollCase cases[] = {
        {"row 50, queued before the arrays grow to 100", "Box", 50, true, 1, 49 * 17},
        {"row 50 through a column", "Names", 50, true, 1, 49 * 17},
        {"the first selected row (30)", "Box", -1, true, 1, 29 * 17},
        {"a header's name queues nothing", "NamesHeader", 50, true, 0, 0},
        {"another object's name queues nothing", "Other", 50, true, 0, 0},
    };
    for (const QueuedScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Ten rows to begin with, so row 50 does not exist when the scroll is queued, and no row
        // is selected yet. Row -1 can thus reach row 30 only if the selection is looked up when
        // the scroll runs, not when it is queued.
        Longs("names", 10);
        Booleans("picked", 10, 0);
        ASSERT_NE(MakeGrid(), nullptr);
        VFormGridView* view = View();
        ASSERT_NE(view, nullptr);
        view->SetSize(300, 200, false);
        AddColumn(*view, {"Names", "names", "NamesHeader", "sortNames"});
        view->SetRowHeight(17, 0, false);
        // Brings the ten rows into the view, so the later refresh has a real change from 10 to 100
        // rows to find.
        fGrid->RefreshDynamicContent(false);
        ASSERT_EQ(view->GetRowCount(), 10);
        VFormObjectRef* reference = new VFormObjectRef(nullptr, Ref(c.reference).bytes);
        fGrid->QueueScroll(c.row, c.toTop, reference);
        // Released before the refresh, so the queued scroll cannot rely on the caller still
        // holding the reference.
        reference->Release();
        EXPECT_EQ(fGrid->CountQueuedOperations(), c.queued);
        // The method that queued the scroll grows the arrays afterwards.
        Longs("names", 100);
        Booleans("picked", 100, 30);
        EXPECT_TRUE(fGrid->RefreshDynamicContent(false));
        EXPECT_EQ(view->GetRowCount(), 100);
        // The refresh that applied the scroll has also emptied the queue, so a later one will not
        // scroll again.
        EXPECT_EQ(fGrid->CountQueuedOperations(), 0);
        VCellScrolledView* content = VCellView::ContentViewOf(view->GetCurrentPane());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->GetScrollV(), c.scrolledTo);
        // Every case gets its own list box, so this one and then its record are removed here.
        // Clearing fGrid keeps TearDown from deleting it a second time.
        delete fGrid;
        fGrid = nullptr;
        DisposeFormRecords(&fRecord, false);
    }
}

TEST_F(GridItems, QueuedOperationsStillWaitingGoWithTheListBox) {
    ASSERT_NE(MakeGrid(), nullptr);
    VFormObjectRef* reference = new VFormObjectRef(nullptr, Ref("Box").bytes);
    fGrid->QueueScroll(5, false, reference);
    fGrid->QueueScroll(6, true, reference);
    reference->Release();
    // The second scroll joins the first and does not replace it. No refresh follows, so both are
    // still queued when TearDown deletes the list box.
    EXPECT_EQ(fGrid->CountQueuedOperations(), 2);
    // The sanitizer tree shows the operations and their list freed with the object.
}

TEST(GridAsyncOperation, AScrollWithoutAViewDoesNothingAndTheBaseHasNoBehaviour) {
    VGridAsyncOpScrollList scroll;
    scroll.Push(50);
    scroll.Push(1);
    // Two rows are waiting in the operation, yet without a view Execute answers false instead of
    // trying to scroll.
    EXPECT_FALSE(scroll.Execute(nullptr));
    VGridAsyncOperation base;
    EXPECT_FALSE(base.Execute(nullptr));
}

} // namespace
} // namespace kztest
