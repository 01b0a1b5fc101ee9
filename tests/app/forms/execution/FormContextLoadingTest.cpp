// Loading forms into contexts from a hand-built structure: the form named in the table's forms
// list with a runtime object for every record of every page, its methods and list settings, the
// first page; a form that cannot be read loads as no form; and every allocation of a load may
// fail without leaving an object, a record or a block behind.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "FailEachStep.h"
#include "FormContextTestSupport.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

using formcontexts::BuildForm;
using kztest::Bytes;
using kztest::Link;
using kztest::Make;
using kztest::NewRect;
using kztest::NewVar;

FormRecordHandle BuildFormForTest(const std::vector<std::vector<FormRecordHandle>>& pages) {
    return BuildForm(pages);
}

// A two-page design form: a rectangle on page 0, a variable and a rectangle on page 1, a
// variable of kind 6 on page 2.
Bytes TwoPageFormStream() {
    // DesignPages counts the numbered pages only, so page 0 is extra: a count of 2 goes with three
    // entries here, indexes 0 to 2.
    std::vector<DesignPage> pages(3);
    Link(&pages[0], NewRect("frame", Rect{0, 0, 40, 200}));
    Link(&pages[1], NewVar("vName", 0, Rect{50, 10, 70, 150}));
    Link(&pages[1], NewRect("box", Rect{80, 10, 120, 150}));
    Link(&pages[2], NewVar("aList", 6, Rect{50, 10, 200, 150}));
    FormProperties properties;
    properties.minimumWidth = 10;
    properties.maximumWidth = 500;
    properties.minimumHeight = 10;
    properties.maximumHeight = 500;
    properties.horizontalSize = -5;
    properties.verticalSize = -5;
    DesignPages d;
    d.count = 2;
    // The pages are borrowed, not copied, at this point, so the vector must live until
    // WriteFormDefinition has run.
    d.pages = pages.data();
    Handle h = NewHandle(0);
    EXPECT_TRUE(WriteFormDefinition(h, d, properties, nullptr));
    // The bytes are copied out before the handle is disposed, so the result doesn't depend on
    // toolbox memory.
    Bytes b = kztest::HandleBytes(h);
    DisposeHandle(h);
    for (DesignPage& p : pages)
        for (LayoutObject* o = p.first; o;) {
            // The next pointer is read before the delete, because it is stored in the object being
            // freed.
            LayoutObject* n = o->next;
            delete o;
            o = n;
        }
    return b;
}

// A forms list entry: name, form id, method id, list header words and the list layout's four
// markers (F, H, D, B).
struct FormEntry {
    // Written as a length byte and characters without a length check, so it has to fit in front of
    // the form id field.
    std::string name;
    int16_t id;
    int16_t methodId;
    // Kept in the stored order F, H, D, B; negative values are allowed and go into the list as
    // their 16-bit pattern, -3 as 0xFFFD.
    int16_t markers[4];
};

// Builds the forms list as one block: a zeroed header that starts with the big-endian number of
// forms, then one entry of kFormEntrySize bytes per form in the given order. Three forms give
// kFormsListHeaderSize + 3 * kFormEntrySize bytes.
Bytes FormsList(const std::vector<FormEntry>& forms) {
    Bytes b(kFormsListHeaderSize, 0);
    Store16BE(b.data(), uint16_t(forms.size()));
    for (const FormEntry& f : forms) {
        Bytes e(kFormEntrySize, 0);
        e[0] = uint8_t(f.name.size());
        std::memcpy(e.data() + 1, f.name.data(), f.name.size());
        Store16BE(e.data() + kFormEntryIdAt, uint16_t(f.id));
        Store16BE(e.data() + kFormEntryMethodIdAt, uint16_t(f.methodId));
        // Each entry gets the same two list header words, 7 and 8, which the load test reads back
        // through GetListHeader.
        Store16BE(e.data() + kFormEntryListHeaderAt, 7);
        Store16BE(e.data() + kFormEntryListHeaderAt + 2, 8);
        for (int i = 0; i < 4; ++i)
            Store16BE(e.data() + kFormEntryListLayoutAt + 2 * i, uint16_t(f.markers[i]));
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

// The records of the form and whether each has its runtime object bound to the context.
struct FormCensus {
    int32_t records = 0;
    int32_t withObject = 0;
    // A subset of withObject, which is a subset of records; a form is whole when all three are
    // equal.
    int32_t boundHere = 0;
};

// Walks every page through the iterator. A context without a form has a null header, for which the
// iterator yields nothing, so all counts stay 0.
FormCensus Census(VFormContext& c) {
    FormCensus census;
    VFormObjectIterator it(c.GetFormHeader());
    while (FormRecordHandle r = it.Next()) {
        ++census.records;
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (!object) continue;
        ++census.withObject;
        // The link must hold both ways: the record refers to the object, and the object names this
        // record, this context and the page the iterator is on. GetPage belongs to the record just
        // returned, so it is read before the next call to Next.
        if (object->GetFormContext() == &c && object->GetRecord() == r &&
            object->GetPage() == it.GetPage())
            ++census.boundHere;
    }
    return census;
}

// Sets up a structure file with a single table whose forms list covers three outcomes: "Input" has
// a readable form, "Broken" has a resource that is no form, and "Missing" names id 102, for which
// no resource is added.
class FormContextLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        ResetLayoutObjectNames();
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fRef, 0);
        PseudoSetStructureFile(PseudoFindResFile(fRef));
        fDb.fTableList = NewTableList(1);
        // The table descriptor starts zeroed, and the tests fill in just its forms list id and its
        // table number.
        fTable = NewHandleClear(30);
        Store16BE(reinterpret_cast<uint8_t*>(*fTable) + 4, 1); // its forms list's id
        Store16BE(reinterpret_cast<uint8_t*>(*fTable) + 6, 1); // table number
        // The table list holds only a reference to the descriptor; the fixture keeps the handle
        // and disposes it itself in TearDown.
        GetTableEntry(fDb.fTableList, 1)->fDescriptor = ToRef32(fTable);
        SetOpenDataFile(&fDb);
        gLookManager = new VI_Manager;
        // Added under id 1, the number written into the descriptor above; the two must agree for
        // the table to find its forms.
        AddResource(kFieldDisplayInfoType, 1,
                    FormsList({{"Input", 100, 0, {5, -3, -1, 0}},
                               {"Broken", 101, 0, {0, 0, 0, 0}},
                               {"Missing", 102, 0, {0, 0, 0, 0}}}));
        AddResource(kFormResourceType, 100, TwoPageFormStream());
        AddResource(kFormResourceType, 101, kztest::Hex("58 58 58 58 00 00"));
    }
    void TearDown() override {
        delete gLookManager;
        gLookManager = nullptr;
        // The open data file is cleared before the table and the table list it leads to are
        // disposed, so the global never refers to freed handles.
        SetOpenDataFile(nullptr);
        DisposeHandle(fTable);
        DisposeHandle(fDb.fTableList);
        fDb.fTableList = nullptr;
        ResetPseudoResources();
        fResources.reset();
        ResetShellState();
    }
    void AddResource(ResType type, int16_t id, const Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), type, id);
        ASSERT_EQ(gPseudoLastError, noErr);
    }

    kztest::TempFolder fFolder;
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    int16_t fRef = 0;
    DataFileContext fDb;
    // Handed to the contexts of the tests, which are locals and therefore gone before TearDown
    // disposes it.
    Handle fTable = nullptr;
};

TEST_F(FormContextLoadingTest, LoadFormBuildsAnObjectForEveryRecordAndShowsPageOne) {
    VFormContext c(GetOpenDataFile(), fTable, true);
    // The entry is stored as "Input", so finding it shows that the lookup ignores case; the
    // context then reports the name as it was asked for.
    ASSERT_TRUE(c.LoadForm(kztest::PStr("input"), false));
    EXPECT_EQ(c.GetFormId(), 100);
    EXPECT_EQ(c.GetTableNumber(), 1);
    EXPECT_EQ(c.GetCurrentPage(), 1);
    EXPECT_EQ(kztest::PascalText(c.GetFormName()), "input");
    ASSERT_NE(c.GetFormHeader(), nullptr);
    const FormCensus census = Census(c);
    // One record on page 0, two on page 1 and one on page 2.
    EXPECT_EQ(census.records, 4);
    EXPECT_EQ(census.withObject, 4);
    EXPECT_EQ(census.boundHere, 4);
    // Page 1's chain: page 0's objects first.
    int32_t onPage = 0;
    for (FormRecordHandle r = c.GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
        ++onPage;
    EXPECT_EQ(onPage, 3);
    // Page 0 contributes one record, the frame, so the second in the chain is the variable vName,
    // which needs a control object.
    auto* variable =
        FromRef32As<VFormObject>((*FormRecordFromRef((*c.GetPageObjects())->next))->runtimeObject);
    EXPECT_NE(dynamic_cast<VFormObject_Control*>(variable), nullptr);
    // A list context takes the entry's list header and normalized layout.
    EXPECT_EQ(c.GetListHeader()[0], 7);
    EXPECT_EQ(c.GetListHeader()[1], 8);
    const ListLayoutMarkers m = c.GetListMarkers();
    // Stored as F 5, H -3, D -1, B 0, the markers come out as header 0, detail 1, break 1, footer
    // 5: none is negative and each is at least as large as the one before.
    EXPECT_EQ(m.header, 0);
    EXPECT_EQ(m.detail, 1);
    EXPECT_EQ(m.breakLine, 1);
    EXPECT_EQ(m.footer, 5);
    // The entry found again by the form id.
    uint8_t entry[kFormEntryBytes];
    ASSERT_TRUE(c.GetFormEntry(entry));
    EXPECT_EQ(LoadS16BE(entry + kFormEntryFormIdAt), 100);
    // A second load changes nothing.
    FormRecordHandle header = c.GetFormHeader();
    // "Broken" can't be read, yet the call succeeds, because a context that already has a form
    // keeps it and doesn't look at the new name.
    EXPECT_TRUE(c.LoadForm(kztest::PStr("Broken"), false));
    EXPECT_EQ(c.GetFormHeader(), header);
    // Pages switch their chains.
    c.SetCurrentPage(2);
    ASSERT_NE(c.GetPageObjects(), nullptr);
    // Page 2 holds one variable, so a second link exists only because the frame of page 0 is
    // chained in front of it.
    EXPECT_EQ(FormRecordFromRef((*c.GetPageObjects())->next) != nullptr, true);
}

TEST_F(FormContextLoadingTest, FormsThatCannotBeReadOrFoundLoadAsNoForm) {
    struct Case {
        const char* name;
    } cases[] = {{"Broken"}, {"Missing"}, {"Nothing"}, {""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VFormContext c(GetOpenDataFile(), fTable, false);
        EXPECT_FALSE(c.LoadForm(kztest::PStr(k.name), true));
        EXPECT_EQ(c.GetFormHeader(), nullptr);
        EXPECT_EQ(c.GetPageObjects(), nullptr);
        VFormObjectIterator it(c.GetFormHeader());
        EXPECT_EQ(it.Next(), nullptr);
        // Drawing and hit testing must cope with a context whose load failed.
        c.RefreshObjects();
        c.UpdateAllObjects();
        EXPECT_EQ(c.FindObjectAt(Point{10, 10}, false), nullptr);
    }
    VFormContext none(GetOpenDataFile(), nullptr, false);
    EXPECT_FALSE(none.LoadForm(nullptr, false));
}

TEST_F(FormContextLoadingTest, LoadFormByIdReadsTheFormWithoutATable) {
    VFormContext c(GetOpenDataFile(), fTable, false);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int16_t error = -1;
    EXPECT_TRUE(c.LoadFormById(100, 0, &error));
    EXPECT_EQ(error, 0);
    // Loading by id fills in neither the form id nor the table number, even though the form was
    // read as 100 and the context was given a table.
    EXPECT_EQ(c.GetFormId(), 0);
    EXPECT_EQ(c.GetTableNumber(), 0);
    EXPECT_EQ(c.GetFormMethodId(), 0);
    EXPECT_EQ(c.GetCurrentPage(), 1);
    EXPECT_EQ(Census(c).boundHere, 4);
    VFormContext missing(GetOpenDataFile(), fTable, false);
    EXPECT_FALSE(missing.LoadFormById(555, 77, &error));
    // The variable still held 0 from the successful load, so a nonzero value comes from this call.
    EXPECT_NE(error, 0);
    // A method that cannot be loaded clears the method id.
    EXPECT_EQ(missing.GetFormMethodId(), 0);
}

TEST_F(FormContextLoadingTest, EveryFailingAllocationOfALoadLeavesNoObjectRecordOrBlock) {
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        // The context is created inside the operation, so its destructor has run by the time a run
        // ends and anything left over belongs to the load.
        VFormContext c(GetOpenDataFile(), fTable, false);
        const bool loaded = c.LoadForm(kztest::PStr("Input"), true);
        const FormCensus census = Census(c);
        if (c.GetFormHeader()) {
            // A loaded form has an object behind every record.
            EXPECT_EQ(census.withObject, census.records);
            EXPECT_EQ(census.boundHere, census.records);
        }
        // Without a header both counts are 0; if a failed load did keep a header, its records
        // would still need their objects.
        if (!loaded) {
            EXPECT_EQ(census.withObject, census.records);
        }
        return loaded;
    };
    const long steps = kztest::FailEachStep(spec);
    EXPECT_GT(steps, 4);
}

TEST(FormObjectBuildingTest, AnObjectThatCannotBeMadeTakesTheObjectsMadeSoFarAway) {
    // Each allocation of the objects' construction fails in turn: a failed build leaves no
    // record with an object and answers the memory error; a whole one binds every record.
    for (long step = 1;; ++step) {
        SCOPED_TRACE(step);
        std::vector<FormRecordHandle> page0, page1;
        for (int i = 0; i < 3; ++i) {
            page0.push_back(NewRectRecord());
            page1.push_back(NewFieldRecord());
        }
        // The form is built before the failure is armed, so the counted allocations are those of
        // BuildFormObjects alone.
        FormRecordHandle form = BuildFormForTest({page0, page1});
        ASSERT_NE(form, nullptr);
        VFormContext c(GetOpenDataFile(), nullptr, false);
        // Cleared in each round, so that memFullErr can only come from this build.
        gLastError = 0;
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        const bool built = c.BuildFormObjects(form);
        // Read before the failure is disarmed below. If a build makes 10 allocations, steps 1 to
        // 10 are reached and step 11 is not, since 10 >= 11 is false.
        const bool reached = kzplat::StepsCounted(kzplat::StepKind::Allocation) >= step;
        // Disarmed before the records are counted and disposed, so that the injected failure can't
        // hit the checks or the cleanup.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        int32_t withObject = 0;
        int32_t records = 0;
        VFormObjectIterator it(form);
        while (FormRecordHandle r = it.Next()) {
            ++records;
            if ((*r)->runtimeObject) ++withObject;
        }
        if (built) {
            EXPECT_EQ(withObject, records);
        } else {
            EXPECT_EQ(withObject, 0);
            EXPECT_EQ(gLastError, memFullErr);
        }
        // BuildFormObjects leaves the form with the caller, so each round disposes its own, with
        // whatever objects it has, while the context still exists.
        DisposeFormAndObjects(&form);
        // A step that was never reached means nothing failed, so the build must have succeeded;
        // this is the round that ends the loop.
        if (!reached) {
            EXPECT_TRUE(built);
            break;
        }
    }
}

} // namespace
