// Loading forms from a hand-built structure: forms found by name in their table's forms list,
// 'FOKz' resources read into runtime records with their pages, inherited forms merged once,
// and the runtime reader's own cases (object groups, streams it must refuse, streams without
// 'FLAG', nesting), plus the page walks, lookups and content sizes over the loaded records.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "FailEachStep.h"
#include "HandMadeForms.h"
#include "LayoutTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormPageObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/RuntimeFormReader.h"
#include "forms/definitions/TextObjects.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Chunk;
using kztest::Hex;
using kztest::Link;
using kztest::Make;
using kztest::NewRect;
using kztest::NewVar;

// A design form: pages 0..n, owned objects.
struct DesignForm {
    // Indexed by page number. Page 0 is the one whose objects are shown together with each other
    // page, so a form with last page n has n + 1 entries.
    std::vector<DesignPage> pages;
    FormProperties properties;
    explicit DesignForm(int32_t lastPage) : pages(size_t(lastPage) + 1) {
        properties.minimumWidth = 10;
        properties.maximumWidth = 500;
        properties.minimumHeight = 10;
        properties.maximumHeight = 500;
        // A negative size is a margin and not a fixed size: the form extends that many pixels
        // beyond its furthest object.
        properties.horizontalSize = -5;
        properties.verticalSize = -5;
    }
    ~DesignForm() {
        for (DesignPage& p : pages)
            for (LayoutObject* o = p.first; o;) {
                // The link is read before the object that holds it is deleted.
                LayoutObject* n = o->next;
                delete o;
                o = n;
            }
    }
    // Takes over the object, which is deleted with the form, and answers the form so that calls
    // can be chained.
    DesignForm& Add(int32_t page, LayoutObject* o) {
        Link(&pages[size_t(page)], o);
        return *this;
    }
    DesignForm& Inherit(int16_t table, const char* name) {
        properties.inheritedTable = table;
        kztest::SetPascal(properties.inheritedFormName, name);
        return *this;
    }
    // Writes the form as a stream the loader can read. The bytes are copied out before the handle
    // is disposed of, so the result does not depend on the form any longer.
    Bytes Stream() {
        DesignPages d;
        // The count is the number of the last page, not the number of entries: four entries, pages
        // 0 to 3, give 3.
        d.count = int32_t(pages.size()) - 1;
        d.pages = pages.data();
        Handle h = NewHandle(0);
        EXPECT_TRUE(WriteFormDefinition(h, d, properties, nullptr));
        Bytes b = kztest::HandleBytes(h);
        DisposeHandle(h);
        return b;
    }
};

std::string NameOf(FormRecordHandle r) {
    return kztest::PascalText((*r)->name);
}

FormRecordHandle Next(FormRecordHandle r) {
    return FormRecordFromRef((*r)->next);
}

// The names along a chain.
std::vector<std::string> Names(FormRecordHandle r) {
    // Follows the links to the end, whatever page they lead to, so the result shows how pages are
    // joined at that moment.
    std::vector<std::string> out;
    for (; r; r = Next(r))
        out.push_back(NameOf(r));
    return out;
}

// Answers a copy of the page's first and last references, both 0 for an empty page. The page must
// lie between 0 and pageCount.
FormPageEntry PageOf(FormRecordHandle form, int32_t page) {
    return RecordAs<FormHeaderRecord>(form)->pages[page];
}

// Sets up a structure file with two tables, in which a test places its forms and forms lists as
// resources. Load() runs the real loader on them, and the tests then follow the record chains from
// the header's page entries.
class FormLoadingTest : public ::testing::Test {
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
        // Makes the new file the structure file, where forms and forms lists are looked up outside
        // the application's own resource mode.
        PseudoSetStructureFile(PseudoFindResFile(fRef));
        fTables.Make(fDb, 2);
        SetOpenDataFile(&fDb);
        gLookManager = new VI_Manager;
    }
    void TearDown() override {
        delete gLookManager;
        gLookManager = nullptr;
        // One test points this at a process record on its own stack, so it must not survive the
        // test.
        gCurrentProcessRecord = nullptr;
        SetOpenDataFile(nullptr);
        fTables.Dispose(fDb);
        ResetPseudoResources();
        fResources.reset();
        ResetShellState();
    }
    void AddResource(ResType type, int16_t id, const Bytes& bytes) {
        PseudoAddResource(kztest::NewHandleWith(bytes), type, id);
        ASSERT_EQ(gPseudoLastError, noErr);
    }
    void AddForm(int16_t id, DesignForm& form) {
        AddResource(kFormResourceType, id, form.Stream());
    }
    // The forms list of a table is a resource whose id is the table number. Passing a count stores
    // a number that may disagree with the entries.
    void SetForms(int16_t table, const std::vector<kztest::FormListEntry>& forms,
                  int32_t count = -1) {
        AddResource(kFieldDisplayInfoType, table, kztest::FormsList(forms, count));
    }
    // Loads id with merging; the header is the test's.
    FormRecordHandle Load(int16_t id, bool merge = true) {
        LoadFormResource(GetOpenDataFile(), id, nullptr, merge);
        // The header is reached through the global last loaded form and not through the result of
        // the load. It is null after a load that failed, and only real headers are noted for
        // disposal.
        FormRecordHandle h = GetLastLoadedForm();
        if (h) fLoaded.push_back(h);
        return h;
    }
    // Has to be called by the tests themselves, as TearDown does not do it. Each header is
    // disposed of together with the records it leads to.
    void DisposeLoaded() {
        for (FormRecordHandle& h : fLoaded)
            DisposeFormRecordList(&h);
        fLoaded.clear();
    }

    kztest::TempFolder fFolder;
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    int16_t fRef = 0;
    DataFileContext fDb;
    kztest::HandMadeTables fTables;
    // A reference into fTables, so it must be declared after that member. Index 0 is table 1.
    std::vector<Handle>& fDescriptors = fTables.descriptors;
    std::vector<FormRecordHandle> fLoaded;
};

TEST_F(FormLoadingTest, FormsAreFoundByNameInTheirTablesList) {
    // The stored count claims a third entry the list does not hold.
    SetForms(1, {{"Input", 100}, {"Output", 101}}, 3);
    struct Case {
        const char* name;
        // Counted from 1, with 0 for a name that is not in the list. Upper and lower case are not
        // told apart: "output" finds "Output".
        int16_t position;
    } cases[] = {{"Input", 1}, {"Output", 2}, {"output", 2}, {"", 0}, {"Missing", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFormByName(fDescriptors[0], kztest::PStr(c.name)), c.position);
    }
    Handle list = GetTableFormsList(fDescriptors[0]);
    ASSERT_NE(list, nullptr);
    // The number passed in is the answer for a name that is not found, here 7.
    EXPECT_EQ(FindFormIndexInList(kztest::PStr("None"), 7, list), 7);
    EXPECT_EQ(FormResourceIdAt(list, 2), 101);
    // Position 3 is within the stored count but beyond the entries, so the lookup has to go by the
    // list's real length.
    EXPECT_EQ(FormResourceIdAt(list, 3), 0);
    EXPECT_EQ(FindFormByName(fDescriptors[1], kztest::PStr("Input")), 0); // no list
}

TEST_F(FormLoadingTest, IdZeroLoadsNothingAndUnknownDataIs9001) {
    AddResource(kFormResourceType, 5, Hex("58 58 58 58 00 00"));
    // A leftover error, to show that loading id 0 clears it instead of leaving it as it was.
    gLastError = 77;
    EXPECT_EQ(Load(0), nullptr);
    EXPECT_EQ(gLastError, 0);
    EXPECT_EQ(Load(5), nullptr);
    EXPECT_EQ(gLastError, kErrUnknownFormData);
    EXPECT_EQ(Load(6), nullptr); // no such resource
    EXPECT_NE(gLastError, 0);
}

TEST_F(FormLoadingTest, AReadableDefinitionIsToldWithoutKeepingWhatWasBuilt) {
    AddResource(kFormResourceType, 5, Hex("58 58 58 58 00 00"));
    AddResource(kFormResourceType, 7, Hex("0D 00 00 02  00 00  00 00"));
    AddResource(kFormResourceType, 8, Hex("0D 00 00 02  00 00"));
    // Becomes the last loaded form, which the checks below must find untouched. Testing a
    // definition parses it, and the result is discarded.
    FormRecordHandle kept = Load(7);
    ASSERT_NE(kept, nullptr);
    const struct {
        int16_t id;
        bool readable;
    } cases[] = {{7, true}, {5, false}, {8, false}, {6, false}, {0, false}};
    for (const auto& c : cases) {
        // Set again for each case, since both a readable and an unreadable definition must leave
        // the global error unchanged.
        gLastError = 77;
        EXPECT_EQ(FormDefinitionReadable(GetOpenDataFile(), c.id), c.readable) << c.id;
        EXPECT_EQ(gLastError, 77) << c.id;
        EXPECT_EQ(GetLastLoadedForm(), kept) << c.id;
    }
    DisposeLoaded();
}

// In these old streams a 16-bit page count follows the first two bytes, and then comes one 16-bit
// word for each empty page. A count of 2 with a single word after it is therefore one page short,
// and FF FF reads as -1.
TEST_F(FormLoadingTest, LegacyFormsLoadPageByPageAndShortOnesLoadNothing) {
    struct Case {
        const char* what;
        const char* hex;
        bool loads;
    } cases[] = {
        {"two empty pages", "0D 00 00 02  00 00  00 00", true},
        {"no pages", "0D 00 00 00", true},
        {"a second page missing", "0D 00 00 02  00 00", false},
        {"a page count cut short", "0D 00 00", false},
        {"a negative page count", "0D 00 FF FF  00 00", false},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddResource(kFormResourceType, id, Hex(c.hex));
        // The id moves on with each case, so no case loads the resource of an earlier one.
        FormRecordHandle h = Load(id++);
        EXPECT_EQ(h != nullptr, c.loads);
        EXPECT_EQ(gLastError == 0, c.loads);
        if (!h) continue;
        const int32_t pages = RecordAs<FormHeaderRecord>(h)->pageCount;
        // There is one slot more than pageCount, since page 0 has its own.
        EXPECT_EQ(FormHeaderPageSlots(h), pages + 1);
        for (int32_t p = 0; p <= pages; ++p)
            EXPECT_EQ(PageOf(h, p).first, 0u);
        EXPECT_EQ((*h)->next, 0u);
    }
    DisposeLoaded();
}

TEST_F(FormLoadingTest, PagesKeepTheirChainsAndTheHeaderLeadsToPageOne) {
    DesignForm f(3);
    f.Add(0, NewRect("z0", {0, 0, 10, 10})).Add(0, NewRect("z1", {0, 0, 10, 20}));
    f.Add(1, NewRect("p1", {0, 0, 10, 30}));
    f.Add(3, NewRect("p3", {0, 0, 10, 40}));
    f.properties.maximumWidth = 5; // below the minimum
    kztest::SetPascal(f.properties.formObjectName, "TheForm");
    AddForm(100, f);
    FormRecordHandle h = Load(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gLastError, 0);
    auto* header = RecordAs<FormHeaderRecord>(h);
    EXPECT_EQ(header->pageCount, 3);
    EXPECT_EQ(FormHeaderPageSlots(h), 4);
    // A maximum of 5 under a minimum of 10 is raised to the minimum while loading.
    EXPECT_EQ(header->maximumWidth, 10);
    EXPECT_EQ(NameOf(h), "TheForm");
    // Following the header's own link skips page 0 and starts with the objects of page 1.
    EXPECT_EQ(header->common.next, PageOf(h, 1).first);
    EXPECT_EQ(Names(FormRecordFromRef(PageOf(h, 0).first)), (std::vector<std::string>{"z0", "z1"}));
    EXPECT_EQ(NameOf(FormRecordFromRef(PageOf(h, 0).last)), "z1");
    EXPECT_EQ(PageOf(h, 2).first, 0u);
    EXPECT_EQ(PageOf(h, 2).last, 0u);
    EXPECT_EQ(NameOf(FormRecordFromRef(PageOf(h, 3).last)), "p3");

    // The page walk links page 0 on to the page asked for and back.
    EXPECT_EQ(Names(GetFormPageObjects(h, 3)), (std::vector<std::string>{"z0", "z1", "p3"}));
    // The search follows the chain as it is linked now. It finds "p3" because the walk just before
    // joined page 3 to page 0.
    EXPECT_EQ(NameOf(FindFormObjectByObjectName(h, kztest::PStr("p3"))), "p3");
    // Page 2 is empty, so the link from "z1" to page 3 has to be cut again, or "p3" would still
    // appear.
    EXPECT_EQ(Names(GetFormPageObjects(h, 2)), (std::vector<std::string>{"z0", "z1"}));
    EXPECT_EQ(Names(GetFormPageObjects(h, 0)), (std::vector<std::string>{"z0", "z1"}));
    EXPECT_EQ(FindFormObjectByObjectName(h, kztest::PStr("nothing")), nullptr);
    EXPECT_EQ(GetFormPageObjects(nullptr, 1), nullptr);
    FormRecordHandle p1 = FormRecordFromRef(PageOf(h, 1).first);
    EXPECT_EQ(GetFormPageObjects(p1, 2), p1); // a chain stays as it is
    DisposeLoaded();
}

// A inherits from B, B from C and C from A again. The loader notes the ids it has loaded and stops
// when it comes back to A, so the objects of A appear once.
TEST_F(FormLoadingTest, AnInheritanceCycleMergesEachFormOnceAndKeepsDeeperMarks) {
    SetForms(1, {{"A", 100}, {"B", 101}});
    SetForms(2, {{"C", 102}});
    DesignForm a(1), b(1), c(1);
    a.Inherit(1, "B").Add(0, NewRect("a0", {0, 0, 5, 5})).Add(1, NewRect("a1", {0, 0, 5, 5}));
    b.Inherit(2, "C").Add(0, NewRect("b0", {0, 0, 5, 5})).Add(1, NewRect("b1", {0, 0, 5, 5}));
    c.Inherit(1, "A").Add(0, NewRect("c0", {0, 0, 5, 5})).Add(1, NewRect("c1", {0, 0, 5, 5}));
    AddForm(100, a);
    AddForm(101, b);
    AddForm(102, c);
    FormRecordHandle h = Load(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gLastError, 0);
    FormRecordHandle first = FormRecordFromRef(PageOf(h, 0).first);
    // Inherited objects come first, the deepest form in front, and both the page 0 and the page 1
    // of an inherited form end up on page 0 of the heir. Of A's own objects only "a0" is here.
    EXPECT_EQ(Names(first), (std::vector<std::string>{"c0", "c1", "b0", "b1", "a0"}));
    struct Mark {
        int16_t table, form;
    };
    // Each mark names the form an object comes from. The objects of C keep table 2 and form 102,
    // although they reached A by way of B, and A's own object has no mark.
    const std::vector<Mark> marks = {{2, 102}, {2, 102}, {1, 101}, {1, 101}, {0, 0}};
    int i = 0;
    for (FormRecordHandle r = first; r; r = Next(r), ++i) {
        SCOPED_TRACE(NameOf(r));
        EXPECT_EQ((*r)->inheritedTable, marks[size_t(i)].table);
        EXPECT_EQ((*r)->inheritedForm, marks[size_t(i)].form);
    }
    EXPECT_EQ(NameOf(FormRecordFromRef(PageOf(h, 0).last)), "a0");
    EXPECT_EQ(Names(FormRecordFromRef(PageOf(h, 1).first)), (std::vector<std::string>{"a1"}));
    // Without the merge flag the form is read alone.
    FormRecordHandle alone = Load(100, false);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(Names(FormRecordFromRef(PageOf(alone, 0).first)), (std::vector<std::string>{"a0"}));
    DisposeLoaded();
}

TEST_F(FormLoadingTest, TwoFormsInheritingEachOtherMergeOnce) {
    SetForms(1, {{"A", 100}, {"B", 101}});
    DesignForm a(1), b(1);
    a.Inherit(1, "B").Add(0, NewRect("a0", {0, 0, 5, 5}));
    b.Inherit(1, "A").Add(1, NewRect("b1", {0, 0, 5, 5}));
    AddForm(100, a);
    AddForm(101, b);
    for (int16_t id : {100, 101}) {
        SCOPED_TRACE(id);
        FormRecordHandle h = Load(id);
        ASSERT_NE(h, nullptr);
        // The result depends on which form is loaded. Form 100 has "b1" of its parent put before
        // its own "a0". Form 101 has nothing of its own on page 0 and gets only "a0"; its "b1"
        // stays on page 1.
        EXPECT_EQ(Names(FormRecordFromRef(PageOf(h, 0).first)),
                  id == 100 ? (std::vector<std::string>{"b1", "a0"})
                            : (std::vector<std::string>{"a0"}));
    }
    // The caller's list stops the merge of a form it names.
    FormIdList loaded = {101};
    // Called directly because Load() passes no list. With 101 already noted, its parent is not
    // merged.
    LoadFormResource(GetOpenDataFile(), 100, &loaded, true);
    FormRecordHandle h = GetLastLoadedForm();
    ASSERT_NE(h, nullptr);
    fLoaded.push_back(h);
    EXPECT_EQ(Names(FormRecordFromRef(PageOf(h, 0).first)), (std::vector<std::string>{"a0"}));
    // The list is also a result: the form just loaded is added at its end.
    EXPECT_EQ(loaded, (FormIdList{101, 100}));
    DisposeLoaded();
}

TEST_F(FormLoadingTest, AMissingInheritedFormDoesNotFailTheLoad) {
    SetForms(1, {{"A", 100}});
    DesignForm a(1);
    a.Inherit(1, "Gone").Add(0, NewRect("a0", {0, 0, 5, 5}));
    AddForm(100, a);
    FormRecordHandle h = Load(100);
    ASSERT_NE(h, nullptr);
    // The name "Gone" is not in the forms list. The form is loaded without its parent, and no
    // error is left behind.
    EXPECT_EQ(gLastError, 0);
    EXPECT_EQ(Names(FormRecordFromRef(PageOf(h, 0).first)), (std::vector<std::string>{"a0"}));
    DisposeLoaded();
}

// A group of three scrollable areas of different fonts between objects that point at the group.
DesignForm& GroupForm(DesignForm& f) {
    auto* g = Make<GroupObject>();
    g->bounds = {0, 0, 200, 400};
    kztest::SetPascal(g->name, "g");
    const struct {
        const char* name;
        int32_t kind;
        Rect bounds;
        int16_t size;
    } members[] = {
        {"wide", 6, {10, 300, 50, 380}, 9}, {"radio", 3, {0, 0, 10, 10}, 9},
        {"tall", 6, {10, 10, 90, 100}, 24}, {"small", 6, {10, 110, 30, 200}, 12},
        {"tabs", 20, {0, 0, 10, 10}, 9},    {"check", 9, {0, 0, 10, 10}, 9},
    };
    // The members of kind 6 are the scrollable areas. "wide" comes first in the design but lies
    // furthest right, and "tall" has the largest font, so position and line height are decided by
    // different members.
    for (const auto& m : members) {
        LayoutObject* v = NewVar(m.name, m.kind, m.bounds, m.size);
        // A member needs both links: its own pointer to the group and its place in the group's
        // member list.
        v->parentGroup = g;
        AppendMember(g, v);
    }
    f.Add(1, NewRect("before", {0, 0, 5, 5})).Add(1, g);
    return f;
}

TEST_F(FormLoadingTest, AGroupOfScrollableAreasEndsWithTheRightmostOneAndItsScrollBar) {
    DesignForm f(1);
    AddForm(100, GroupForm(f));
    FormRecordHandle h = Load(100);
    ASSERT_NE(h, nullptr);
    FormRecordHandle first = FormRecordFromRef(PageOf(h, 1).first);
    // The group's record comes before its members, which follow in design order except for "wide":
    // with its left edge at 300 it is the rightmost area and moves to the end.
    EXPECT_EQ(Names(first), (std::vector<std::string>{"before", "g", "radio", "tall", "small",
                                                      "tabs", "check", "wide"}));
    EXPECT_EQ(NameOf(FormRecordFromRef(PageOf(h, 1).last)), "wide");
    FormRecordHandle group = Next(first);
    auto active = [&](const char* name) {
        return RecordAs<ActiveObjectRecord>(FindFormObjectByObjectName(h, kztest::PStr(name)));
    };
    ActiveObjectRecord* tall = active("tall");
    // The tall area's line height is the measure for the three areas, although their fonts have
    // sizes 24, 12 and 9.
    const int16_t line = tall->lineHeight;
    EXPECT_GT(line, 0);
    for (const char* name : {"tall", "small", "wide"}) {
        SCOPED_TRACE(name);
        ActiveObjectRecord* a = active(name);
        EXPECT_EQ(a->lineHeight, line);
        // "tall" reaches from 10 to 90, which is 80. "small" was 20 high and "wide" 40 before they
        // were brought to the same height.
        EXPECT_EQ(a->common.bounds.bottom - a->common.bounds.top, 80); // the tall font's object
        EXPECT_EQ(a->hasScrollBar, std::string(name) == "wide" ? 1 : 0);
    }
    // The areas link back along the new order; the moved one keeps its first link.
    EXPECT_EQ(tall->groupLink, 0u);
    EXPECT_EQ(FormRecordFromRef(active("small")->groupLink),
              FindFormObjectByObjectName(h, kztest::PStr("tall")));
    // "wide" was the first area in design order and so had no area to link back to. Moving it does
    // not give it one.
    EXPECT_EQ(active("wide")->groupLink, 0u);
    for (const char* name : {"radio", "tabs", "check"})
        EXPECT_EQ(FormRecordFromRef(active(name)->groupLink), group) << name;
    DisposeLoaded();
}

TEST_F(FormLoadingTest, TheApplicationsOwnFormsTakeLookSix) {
    taskuser process;
    // This mode changes two things: forms are read from the application's resource chain, and look
    // 6 replaces the one a form asks for.
    process.applicationResourcesMode = 1;
    gCurrentProcessRecord = &process;
    DesignForm f(1);
    // The form asks for look 2, so finding look 6 below shows that the stored choice was
    // overridden.
    f.properties.look = 2;
    f.Add(1, NewVar("v", 0, {0, 0, 20, 100}));
    // In this mode forms come from the application's resource chain.
    const std::string path = fFolder.Path("own.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const short own = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(own, 0);
    const Bytes stream = f.Stream();
    ::AddResource(kztest::NewHandleWith(stream), kFormResourceType, 900, kztest::PStr("Own"));
    ASSERT_EQ(ResError(), noErr);
    const int16_t home = LoadFormResource(GetOpenDataFile(), 900, nullptr, true);
    FormRecordHandle h = GetLastLoadedForm();
    ASSERT_NE(h, nullptr);
    fLoaded.push_back(h);
    // The loader answers the reference of the file in which the form was found.
    EXPECT_EQ(home, own);
    // The pointer is converted to VObject first, the type whose address the records refer to. The
    // check for zero below keeps the comparisons from passing on two missing handlers.
    const uint32_t six = ToRef32(static_cast<VObject*>(gLookManager->GetHandler(6)));
    EXPECT_NE(six, 0u);
    EXPECT_EQ(RecordAs<FormHeaderRecord>(h)->lookHandler, six);
    auto* v = RecordAs<ActiveObjectRecord>(FormRecordFromRef(PageOf(h, 1).first));
    EXPECT_EQ(v->lookHandler, six);
    DisposeLoaded();
    CloseResFile(own);
}

// Streams the runtime reader must refuse or read with defaults.
struct StreamCase {
    const char* what;
    Bytes stream;
    int32_t error; // 0: a header is answered
};

Bytes Rect8() {
    return Chunk("RECT", Hex("00 01 00 02 00 03 00 04"));
}

// Wraps a rectangle in the given number of groups. The first group is made before the loop, which
// therefore starts at 1.
Bytes Nested(int32_t depth) {
    Bytes inner = kztest::Group("OBJG", {Rect8()});
    for (int32_t i = 1; i < depth; ++i)
        inner = kztest::Group("OBJG", {inner});
    return inner;
}

TEST_F(FormLoadingTest, TheRuntimeReaderRefusesWhatItCannotLinkAndNeverUsesAMissingHeader) {
    const Bytes page0 = Chunk("PAGE", Hex("00 00"));
    // Passing false to Layout leaves out the page count it otherwise writes. The first case has
    // none at all, while the later-page case brings its own count of 1 and must name its pages 0
    // and 1. The nesting cases lie on both sides of the limit: one group below it is read, and one
    // more is refused.
    const std::vector<StreamCase> cases = {
        {"an object before the page count", kztest::Layout({Rect8()}, false), kObjectNotMade},
        {"a second page count", kztest::Layout({Chunk("PAG#", Hex("00 00"))}), kIffMalformed},
        {"more pages than counted", kztest::Layout({page0, page0, Rect8()}), kIffMalformed},
        {"a group opening a later page before any record",
         kztest::Layout({Chunk("PAG#", Hex("00 01")), page0, kztest::Group("OBJG", {Rect8()}),
                         Chunk("PAGE", Hex("00 01"))},
                        false),
         0},
        {"a group opening page 0 before any record",
         kztest::Layout({kztest::Group("OBJG", {Rect8()})}), 0},
        {"a page end inside a group", kztest::Layout({kztest::Group("OBJG", {Rect8(), page0})}),
         kIffMalformed},
        {"groups nested at the limit", kztest::Layout({Nested(kStreamGroupNestingLimit - 1)}), 0},
        {"groups nested past the limit", kztest::Layout({Nested(kStreamGroupNestingLimit)}),
         kIffMalformed},
        {"an object set", kztest::Layout({kztest::Group("OBJS", {Rect8()})}), 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        Handle data = kztest::NewHandleWith(c.stream);
        FormRecordHandle h = ParseFormDefinition(data);
        // The stream can go at once, since the records built from it do not refer to its bytes.
        DisposeHandle(data);
        EXPECT_EQ(gLastError, c.error);
        EXPECT_EQ(h != nullptr, c.error == 0);
        if (h) DisposeFormRecordList(&h);
    }
}

TEST_F(FormLoadingTest, AStreamWithoutFlagStartsFromTheDefaultsOfItsFirstTwoFields) {
    Handle data = kztest::NewHandleWith(kztest::Layout({Rect8()}));
    FormRecordHandle h = ParseFormDefinition(data);
    DisposeHandle(data);
    ASSERT_NE(h, nullptr);
    // Copies the fixed part of the header, so the fields can be read without going through the
    // handle each time.
    const FormHeaderRecord f = *RecordAs<FormHeaderRecord>(h);
    EXPECT_EQ(f.minimumWidth, kRuntimeDefaultMinimum);
    EXPECT_EQ(f.minimumHeight, kRuntimeDefaultMinimum);
    // The size takes the same default as the minimum, whereas the maximum is left unbounded.
    EXPECT_EQ(f.horizontalSize, kRuntimeDefaultMinimum);
    EXPECT_EQ(f.maximumWidth, kUnboundedSize);
    EXPECT_EQ(f.maximumHeight, kUnboundedSize);
    EXPECT_EQ(f.eventMask, kDefaultFormEventMask);
    EXPECT_EQ(f.fixedWidth, 0);
    EXPECT_EQ(f.sizeReferenceObject[0], 0);
    EXPECT_EQ(f.common.name[0], 0);
    DisposeFormRecordList(&h);
}

TEST_F(FormLoadingTest, ReadingUnderFailingAllocationsAnswersNothingAndLeaksNothing) {
    DesignForm f(1);
    // The stream is built before any allocation is made to fail, so only reading it is put to the
    // test.
    const Bytes stream = GroupForm(f).Stream();
    kztest::FailEachStepSpec spec;
    // Answers false when an allocation failed and true when the form was read to the end. A failed
    // parse must set an error and answer null, which leaves the test nothing to dispose of.
    spec.operation = [&] {
        Handle data = NewHandle(Size(stream.size()));
        if (!data) return false;
        std::memcpy(*data, stream.data(), stream.size());
        FormRecordHandle h = ParseFormDefinition(data);
        DisposeHandle(data);
        if (!h) {
            EXPECT_NE(gLastError, 0);
            return false;
        }
        DisposeFormRecordList(&h);
        return true;
    };
    // At least one allocation has to have failed, or the test would have shown nothing.
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

TEST_F(FormLoadingTest, ContentSizesComeFromTheFurthestEdgesOrTheReferenceObject) {
    FormRecordHandle header = nullptr;
    {
        Handle data = kztest::NewHandleWith(kztest::Layout({Rect8()}));
        header = ParseFormDefinition(data);
        DisposeHandle(data);
    }
    ASSERT_NE(header, nullptr);
    class Bars : public FormObjectScrollBars {
    public:
        // Only the object named "scrolled" has a scroll bar, so the name of a record decides
        // whether the 15 pixels are added.
        int16_t GetVScrollBarWidth(FormRecordHandle r) const override {
            return NameOf(r) == "scrolled" ? 15 : 0;
        }
    } bars;
    SetFormObjectScrollBars(&bars);
    FormRecordHandle a = FormRecordFromRef(PageOf(header, 0).first);
    // Two objects reaching x = 300, one with a 15-pixel scroll bar; a line further down.
    (*a)->bounds = {0, 0, 50, 300};
    kztest::SetPascal((*a)->name, "scrolled");
    (*a)->runtimeObject = 1;
    auto* h = RecordAs<FormHeaderRecord>(header);
    h->horizontalSize = -10;
    h->verticalSize = -10;
    int16_t w = 0, hh = 0;
    ComputeFormContentSize(header, a, &w, &hh);
    // The right edge 300, the scroll bar 15 and the margin 10 make 325. The height has no scroll
    // bar to add: 50 + 10 = 60.
    EXPECT_EQ(w, 325);
    EXPECT_EQ(hh, 60);
    // A reference object that is named but not found changes the rule: 300 + 15 + 5 = 320.
    kztest::SetPascal(h->sizeReferenceObject, "nobody");
    ComputeFormContentSize(header, a, &w, &hh);
    EXPECT_EQ(w, 320); // the furthest edge plus 5, not the margin
    kztest::SetPascal(h->sizeReferenceObject, "scrolled");
    ComputeFormContentSize(header, a, &w, &hh);
    // The reference object's own right edge plus the margin, 300 + 10, with the scroll bar left
    // out.
    EXPECT_EQ(w, 310);
    h->sizeReferenceObject[0] = 0;
    // With automatic sizing the limits apply: the computed width of 325 is cut to 200, and the
    // height of 60 is raised to 100.
    h->automaticSize = 1;
    h->maximumWidth = 200;
    h->minimumHeight = 100;
    // Either result may be left out by passing null.
    ComputeFormContentSize(header, a, &w, nullptr);
    ComputeFormContentSize(header, a, nullptr, &hh);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(hh, 100);
    (*a)->runtimeObject = 0; // without its runtime object it does not count
    ComputeFormContentSize(header, a, &w, &hh);
    // No object counts any longer. The furthest right edge is then 1, and the margin of 10 makes
    // 11.
    EXPECT_EQ(w, 11);
    EXPECT_EQ(FurthestRight(a), 1);
    // The service is a local of this test, so the global pointer to it is cleared before it goes.
    SetFormObjectScrollBars(nullptr);
    DisposeFormRecordList(&header);
}

TEST(FormPageObjectsTest, TouchTestsOfLinesAndObjects) {
    const Rect r = {10, 10, 20, 20};
    struct Case {
        const char* what;
        Rect object;
        uint8_t type;
        bool touches;
    } cases[] = {
        {"a vertical line of no width crossing it", {0, 15, 30, 15}, kLineRecordType, true},
        {"a horizontal line of no height crossing it", {15, 0, 15, 30}, kLineRecordType, true},
        {"a line stored from its far end", {30, 30, 0, 0}, kLineRecordType, true},
        {"a line beside it", {0, 25, 30, 25}, kLineRecordType, false},
        {"an object inside", {12, 12, 18, 18}, kRectRecordType, true},
        {"an object ending at its left edge", {12, 0, 18, 10}, kRectRecordType, false},
        {"an empty object inside", {12, 12, 12, 18}, kRectRecordType, false},
    };
    // The type matters because a rectangle without width or height is empty and touches nothing,
    // while a line of that shape is still visible. Edges that only meet do not touch: an object
    // ending at 10 misses a rectangle that starts at 10.
    for (const Case& c : cases)
        EXPECT_EQ(ObjectTouchesRect(r, c.object, c.type), c.touches) << c.what;
}

// A list of 6 selected records, rows 10 high from y = 100, scrolled by one row.
class TestRows : public FormListRows {
public:
    int32_t size = 6;
    // Mutable because InvertArea is const in the interface but has to record the area.
    mutable std::vector<Rect> inverted;
    int16_t GetTableNumber() const override { return 0; }
    // Answers only for table 1 although GetTableNumber gives 0: the caller has to add one to the
    // list's table number before it asks for the selection.
    int32_t GetSelectionSize(int16_t table) const override { return table == 1 ? size : 0; }
    int32_t GetSelectedRecordNumber(int32_t index, int16_t) const override {
        // The index counts from 0, so index 1 is record 101, and an index past the end gives -1.
        return index < size ? 100 + index : -1;
    }
    bool IsRecordHighlighted(int16_t, int32_t record) const override { return record % 2 == 0; }
    int16_t GetRowHeight() const override { return 10; }
    Rect GetRowsArea() const override { return Rect{100, 0, 140, 50}; }
    int32_t GetScrollOffset() const override { return 10; }
    Rect GetRowRect(int32_t row) const override {
        // Rows count from 1 here: row 1 starts at 100 and row 2 at 110. Row 4 answers an empty
        // rectangle, which must not be inverted even though its record is highlighted.
        const int16_t top = int16_t(100 + (row - 1) * 10);
        return row == 4 ? Rect{0, 0, 0, 0} : Rect{top, 0, int16_t(top + 10), 50};
    }
    void InvertArea(const Rect& area) const override { inverted.push_back(area); }
};

TEST(FormPageObjectsTest, HighlightedRowsAreInvertedAndAnEmptySelectionInvertsNone) {
    TestRows rows;
    InvertHighlightedRows(rows);
    // Visible are selection positions 1..4 (records 101..104): 102 and 104 are highlighted;
    // position 4's row is empty and stays as it is.
    ASSERT_EQ(rows.inverted.size(), 1u);
    // Record 102 is in the second visible row, and 100 + 10 = 110.
    EXPECT_EQ(rows.inverted[0].top, 110);
    rows.inverted.clear();
    rows.size = 0;
    InvertHighlightedRows(rows);
    EXPECT_TRUE(rows.inverted.empty());
    // The base class on its own offers no list, and the call must pass without doing anything.
    FormListRows none;
    InvertHighlightedRows(none);
}

} // namespace
