// The definitions of an open structure: table descriptors loaded with their subtables and display
// information from hand-built structure files, crafted ones refused; the marks of relation
// targets; the project methods; the menu bars, read from 'LIBA' 0 or converted from the oldest
// menu resource, and undone when that cannot be converted; the one-time menu item repairs; and
// the marking of every index for rebuilding with the jobs it queues.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/TableDefinitions.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexJobs.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

// --- hand-built resources, big-endian as the layouts give them ---

void Put16(Bytes& b, size_t at, int32_t v) {
    // The value is taken as an int32_t and only its low 16 bits are stored, so -1 and 0xFFFF both
    // give FF FF, and 0x8000 gives 80 00, which reads back as -32768. The buffer must already
    // reach at + 2; nothing grows it here.
    b[at] = uint8_t(uint32_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

uint16_t Get16(const Bytes& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// Reads through the handle again on each call, so it keeps no pointer that a move of the block
// could leave stale. The handle must not be null, so callers assert that first.
uint16_t Get16(Handle h, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return uint16_t(p[at] << 8 | p[at + 1]);
}

// The defaults describe a plain integer field with no relation, index or flags, so a bare {} in a
// field list stands for one such field.
struct FieldSpec {
    uint8_t type = 8; // integer
    int16_t related = 0;
    int16_t relatedTable = 0;
    int16_t index = 0;
    uint8_t attributes = 0;
    uint8_t relationFlags = 0;
    std::vector<int16_t> path; // depth = size
    int16_t subtableId = 0;    // a subtable field (type 7)
};

// Only the type and the definition id matter here: for type 7, Descriptor() writes no relation,
// index or path.
FieldSpec Subtable(int16_t id) {
    FieldSpec f;
    f.type = 7;
    f.subtableId = id;
    return f;
}

// A 'FIKz' image: 30-byte header (field count, display id at 4, table number at 6), 66-byte
// fields (type at 32, related table/field at 40/42, index at 44, attributes/subtable id at 48,
// relation flags at 49, depth at 50, path from 52).
Bytes Descriptor(int16_t displayId, const std::vector<FieldSpec>& fields, int32_t storedCount = -1,
                 int16_t tableNumber = 7) {
    // The image is sized by the fields given, not by storedCount. That lets a test store a count
    // larger than the data: count 3 over two fields would need 228 bytes, and the image has 162.
    Bytes b(30 + 66 * fields.size(), 0);
    // Any negative storedCount means the true count, so a negative count in the image has to be
    // passed as its 16-bit pattern, such as 0x8000, which is positive as an int32_t.
    Put16(b, 0, storedCount >= 0 ? storedCount : int32_t(fields.size()));
    Put16(b, 4, displayId);
    Put16(b, 6, tableNumber);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = fields[i];
        // The second field (i = 1) starts at 96, so its type byte is at 128 and its path begins at
        // 148.
        const size_t at = 30 + 66 * i;
        // The name is a length byte of 1 and one letter: A for the first field, B for the second.
        b[at] = 1;
        b[at + 1] = uint8_t('A' + i);
        b[at + 32] = f.type;
        // The 16-bit id at 48 covers the bytes that other fields use for attributes (48) and
        // relation flags (49). Writing those as well would destroy the id, so the rest of the
        // layout is skipped.
        if (f.type == 7) {
            Put16(b, at + 48, f.subtableId);
            continue;
        }
        Put16(b, at + 40, f.relatedTable);
        Put16(b, at + 42, f.related);
        Put16(b, at + 44, f.index);
        b[at + 48] = f.attributes;
        b[at + 49] = f.relationFlags;
        Put16(b, at + 50, int16_t(f.path.size()));
        for (size_t j = 0; j < f.path.size(); ++j)
            Put16(b, at + 52 + 2 * j, f.path[j]);
    }
    return b;
}

// A 'TFKz' image: the count, then 270-byte entries whose 120-byte blocks (at 56 + 270 x (i - 1))
// begin with the given first words, the rest of each block 0xAB.
Bytes DisplayInfo(const std::vector<int16_t>& firstWords, int32_t storedCount = -1) {
    // The filler 0xCD outside the blocks differs from the 0xAB inside them, so a test can tell
    // which area a load has touched. As in Descriptor(), the size follows the words given and not
    // storedCount.
    Bytes b(2 + 270 * firstWords.size(), 0xCD);
    Put16(b, 0, storedCount >= 0 ? storedCount : int32_t(firstWords.size()));
    for (size_t i = 0; i < firstWords.size(); ++i) {
        // Block 1 covers bytes 56 to 175 and block 2 starts at 326.
        const size_t at = 56 + 270 * i;
        for (size_t k = 0; k < 120; ++k)
            b[at + k] = 0xAB;
        // Has to follow the fill, which would otherwise overwrite the first word.
        Put16(b, at, firstWords[i]);
    }
    return b;
}

// Records what the definitions show and ask of the layers above.
class Recorder final : public IDbFilesDialogs, public IDbFilesLanguage {
public:
    // Alerts are kept in order and not shown, so tests can check that a refusal raised exactly one
    // and which error came with it.
    void ErrorAlertMessage(int16_t item, OSErr err) override { alerts.push_back({item, err}); }
    // Keeps the handle itself and not the data behind it, so tests can only compare it for
    // identity.
    void BuildAccessibleMethodList(Handle methods, int16_t count) override {
        builds.push_back({methods, count});
    }
    std::vector<std::pair<int16_t, OSErr>> alerts;
    std::vector<std::pair<Handle, int16_t>> builds;
};

// Tests write a structure file with Open(), call a loader on defs, then look at defs, at the
// resources and at what the recorder received. The loaders take no file argument; they depend on
// Open() having made the file the current structure.
class TableDefinitionsTest : public PseudoTest {
protected:
    void SetUp() override {
        PseudoTest::SetUp();
        SetDbFilesDialogs(&recorder);
        SetDbFilesLanguage(&recorder);
    }
    void TearDown() override {
        // The definitions are released while the file environment of the base fixture is still up.
        // The two services are then unset, because the recorder they point to dies with the
        // fixture.
        DisposeStructureDefinitions(defs);
        SetDbFilesDialogs(nullptr);
        SetDbFilesLanguage(nullptr);
        PseudoTest::TearDown();
    }
    // Writes the resources as a big-endian structure file and opens it as the structure.
    CPseudoResFile* Open(const std::string& name, const std::vector<HandResource>& resources) {
        EXPECT_TRUE(kztest::WriteFileBytes(Path(name), BuildStructureFile(resources, true)));
        // A failed open is returned as null and never becomes the current structure, so a test
        // must assert the result before it loads anything.
        CPseudoResFile* file = OpenFile(name);
        if (file) PseudoSetStructureFile(file);
        return file;
    }
    Recorder recorder;
    StructureDefinitions defs;
};

constexpr ResType kFIKz = Code("FIKz");
constexpr ResType kTFKz = Code("TFKz");

// --- LoadTableFields ---

TEST_F(TableDefinitionsTest, ATableLoadsItsDisplayInformationAndClearsUnfilledBlocks) {
    // The tables are tied by id: descriptor 10 names display information 20, which must be the id
    // of the 'TFKz' resource.
    ASSERT_NE(nullptr, Open("S", {{kFIKz, 10, 0, 1, Descriptor(20, {{}, {}})},
                                  {kTFKz, 20, 0, 1, DisplayInfo({0, 2})}}));
    Handle d = nullptr;
    LoadTableFields(defs, &d, 10);
    ASSERT_NE(nullptr, d);
    EXPECT_FALSE(defs.fAbort);
    EXPECT_TRUE(recorder.alerts.empty());
    // Descriptor() stores table number 7 unless told otherwise, so 0 here shows that the stored
    // number does not outlive the load.
    EXPECT_EQ(0, DescriptorTableNumber(d));
    Handle info = TableDisplayInfoHandle(d);
    // The descriptor refers to the resource's own handle, not to a copy, so the clearing below is
    // a change to the loaded resource.
    ASSERT_EQ(PseudoGetResourceHandle(kTFKz, 20), info);
    const Bytes bytes = kztest::HandleBytes(info);
    // Block 1 (first word 0): all zeros with first word 1; block 2 (first word 2) untouched.
    Bytes cleared(120, 0);
    // The word 1 in big-endian order: byte 0 stays 0 and byte 1 is 1.
    cleared[1] = 1;
    EXPECT_EQ(kztest::ToHex(cleared), kztest::ToHex(bytes.data() + 56, 120));
    EXPECT_EQ(2, Get16(bytes, 56 + 270));
    // The first and last filler bytes of block 2, right after its first word and at offset 119,
    // stand for the whole block being left alone.
    EXPECT_EQ(0xAB, bytes[56 + 270 + 2]);
    EXPECT_EQ(0xAB, bytes[56 + 270 + 119]);
    // Bytes outside the blocks are left.
    EXPECT_EQ(0xCD, bytes[2]);
}

// The chain runs from descriptor 10, field 2, to descriptor 11, whose field 1 leads to descriptor
// 12. Tables 10 and 11 have display counts that differ from one another, and display information
// with no entries at all is accepted for table 10.
TEST_F(TableDefinitionsTest, SubtablesTwoLevelsDeepHangFromTheirFields) {
    ASSERT_NE(nullptr, Open("S", {{kFIKz, 10, 0, 1, Descriptor(20, {{}, Subtable(11)})},
                                  {kFIKz, 11, 0, 1, Descriptor(21, {Subtable(12)})},
                                  {kFIKz, 12, 0, 1, Descriptor(22, {{}, {}, {}})},
                                  {kTFKz, 20, 0, 1, DisplayInfo({})},
                                  {kTFKz, 21, 0, 1, DisplayInfo({0})},
                                  {kTFKz, 22, 0, 1, DisplayInfo({3})}}));
    Handle d = nullptr;
    LoadTableFields(defs, &d, 10);
    ASSERT_FALSE(defs.fAbort);
    // Fields are numbered from 1, so field 2 is the second entry in the list given to
    // Descriptor().
    Handle s1 = SubtableDescriptor(d, 2);
    ASSERT_EQ(PseudoGetResourceHandle(kFIKz, 11), s1);
    Handle s2 = SubtableDescriptor(s1, 1);
    ASSERT_EQ(PseudoGetResourceHandle(kFIKz, 12), s2);
    EXPECT_EQ(3, DescriptorFieldCount(s2));
    EXPECT_EQ(PseudoGetResourceHandle(kTFKz, 22), TableDisplayInfoHandle(s2));
    // The block of display information 21 was stored with first word 0. Finding 1 shows that
    // subtables get the same clearing as the top table.
    EXPECT_EQ(1, Get16(TableDisplayInfoHandle(s1), 56));
    // The subtable field keeps its definition id.
    EXPECT_EQ(11, SubtableDefinitionId(d, 2));
}

TEST_F(TableDefinitionsTest, CraftedDefinitionsAreRefusedWithTheAlert) {
    struct Case {
        const char* name;
        std::vector<HandResource> resources;
    };
    // Refusals come from three causes: a resource that is absent, subtables that lead back to a
    // table already being loaded (10 to 11 to 10, or 10 to itself), and counts that do not fit.
    // For instance, a display count of 3 needs 812 bytes where two entries give 542, and 0xFFFF is
    // read as -1.
    const Case cases[] = {
        {"no 'FIKz'", {{kTFKz, 20, 0, 1, DisplayInfo({})}}},
        {"no 'TFKz'", {{kFIKz, 10, 0, 1, Descriptor(20, {{}})}}},
        {"a subtable cycle",
         {{kFIKz, 10, 0, 1, Descriptor(20, {Subtable(11)})},
          {kFIKz, 11, 0, 1, Descriptor(20, {{}, Subtable(10)})},
          {kTFKz, 20, 0, 1, DisplayInfo({})}}},
        {"a subtable that holds itself",
         {{kFIKz, 10, 0, 1, Descriptor(20, {Subtable(10)})}, {kTFKz, 20, 0, 1, DisplayInfo({})}}},
        {"a field count past the resource",
         {{kFIKz, 10, 0, 1, Descriptor(20, {{}, {}}, 3)}, {kTFKz, 20, 0, 1, DisplayInfo({})}}},
        {"a negative field count",
         {{kFIKz, 10, 0, 1, Descriptor(20, {{}}, 0x8000)}, {kTFKz, 20, 0, 1, DisplayInfo({})}}},
        {"a short header", {{kFIKz, 10, 0, 1, kztest::Hex("0001 0000")}}},
        {"a display count past the resource",
         {{kFIKz, 10, 0, 1, Descriptor(20, {{}})}, {kTFKz, 20, 0, 1, DisplayInfo({0, 0}, 3)}}},
        {"a negative display count",
         {{kFIKz, 10, 0, 1, Descriptor(20, {{}})}, {kTFKz, 20, 0, 1, DisplayInfo({0}, 0xFFFF)}}},
        {"a missing subtable",
         {{kFIKz, 10, 0, 1, Descriptor(20, {Subtable(11)})}, {kTFKz, 20, 0, 1, DisplayInfo({})}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder and defs serve all cases in turn. Without this reset, the abort flag or
        // alert of one case would let the next one pass without being refused.
        recorder.alerts.clear();
        defs.fAbort = false;
        CPseudoResFile* file = Open("S" + std::to_string(n++), c.resources);
        ASSERT_NE(nullptr, file);
        Handle d = nullptr;
        LoadTableFields(defs, &d, 10);
        EXPECT_TRUE(defs.fAbort);
        ASSERT_EQ(1u, recorder.alerts.size());
        EXPECT_EQ(kAlertDefinitionsUnreadable, recorder.alerts[0].first);
        // An error code goes with the alert even where the resource was read without trouble and
        // only its content is bad.
        EXPECT_NE(noErr, recorder.alerts[0].second);
        // Closed before the next case, so its resources cannot be found in place of ones the next
        // file leaves out on purpose.
        PseudoCloseResFile(file->GetFileRef(), false);
    }
}

// --- MarkRelationTargets ---

class RelationTargets : public ::testing::Test {
protected:
    // Frees the descriptors made by Make() and then the table list. The list only refers to the
    // descriptors, so disposing it does not free them, and tests must not dispose a handle from
    // Make() themselves.
    void TearDown() override {
        DisposeStructureDefinitions(defs);
        for (Handle h : handles)
            DisposeHandle(h);
        if (list) DisposeHandle(list);
    }
    Handle Make(const Bytes& image) {
        handles.push_back(kztest::NewHandleWith(image));
        return handles.back();
    }
    // Table numbers start at 1, so tables[0] becomes table 1. The previous list is not released
    // here; a test that calls this again has to dispose it first, as BrokenRelationsAreSkipped
    // does.
    void Tables(const std::vector<Handle>& tables) {
        list = NewTableList(int32_t(tables.size()));
        for (size_t t = 0; t < tables.size(); ++t)
            GetTableEntry(list, int32_t(t + 1))->fDescriptor = ToRef32(tables[t]);
    }
    std::vector<Handle> handles;
    Handle list = nullptr;
    StructureDefinitions defs;
};

// Builds the source field of a relation. The field number is looked up in the target table, and
// each path element then names a field one subtable further down.
FieldSpec RelationTo(int16_t table, int16_t field, std::vector<int16_t> path = {},
                     uint8_t flags = 0) {
    FieldSpec f;
    f.relatedTable = table;
    f.related = field;
    f.path = std::move(path);
    f.relationFlags = flags;
    return f;
}

// A field that already carries the target mark, as if left over in the file, so that a test can
// see stale marks being removed.
FieldSpec Marked(uint8_t attributes = 0) {
    FieldSpec f;
    f.relationFlags = kRelationEndsHere;
    f.attributes = attributes;
    return f;
}

TEST_F(RelationTargets, ARelationTwoSubtablesDeepMarksTheFieldItEndsAt) {
    // Table 2 field 2 is a subtable; its field 1 a subtable again, whose field 3 ends the
    // relation from table 1 field 1 (path 1, 3).
    Handle inner = Make(Descriptor(0, {{}, {}, {}}, -1, 0));
    Handle middle = Make(Descriptor(0, {Subtable(0)}, -1, 0));
    // The images hold only definition ids, so the subtable descriptors have to be attached by
    // hand; no loader runs in these tests.
    SetSubtableDescriptor(middle, 1, inner);
    Handle t2 = Make(Descriptor(0, {Marked(), Subtable(0)}, -1, 2));
    SetSubtableDescriptor(t2, 2, middle);
    Handle t1 = Make(Descriptor(0, {RelationTo(2, 2, {1, 3}), Marked()}, -1, 1));
    Tables({t1, t2});
    MarkRelationTargets(list);
    EXPECT_EQ(kRelationEndsHere, FieldRelationFlags(inner, 3));
    EXPECT_EQ(0, FieldRelationFlags(inner, 1));
    // Marks no relation reaches are cleared, whatever the file held.
    EXPECT_EQ(0, FieldRelationFlags(t2, 1));
    EXPECT_EQ(0, FieldRelationFlags(t1, 2));
    // The subtable fields keep their definition ids.
    EXPECT_EQ(0, SubtableDefinitionId(t2, 2));
    EXPECT_EQ(middle, SubtableDescriptor(t2, 2));
}

// Two relations point into table 2: one with deletion control to field 2, and one without it to
// field 1, for comparison.
TEST_F(RelationTargets, DeletionControlMakesTheTargetUnique) {
    Handle t2 = Make(Descriptor(0, {{}, Marked(kFieldIndexed | kFieldAttributeBit3)}, -1, 2));
    Handle t1 = Make(Descriptor(0, {RelationTo(2, 2, {}, kRelationDeletionControl)}, -1, 1));
    Handle t3 = Make(Descriptor(0, {RelationTo(2, 1)}, -1, 3));
    Tables({t1, t2, t3});
    MarkRelationTargets(list);
    EXPECT_EQ(kRelationEndsHere, FieldRelationFlags(t2, 2));
    // The index bit stays, the unique bit is added and bit 3, which was set at the start, is gone.
    EXPECT_EQ(kFieldIndexed | kFieldUnique, FieldAttributes(t2, 2));
    // Without deletion control the target is only marked.
    EXPECT_EQ(kRelationEndsHere, FieldRelationFlags(t2, 1));
    EXPECT_EQ(0, FieldAttributes(t2, 1));
    // The source keeps its own flags.
    EXPECT_EQ(kRelationDeletionControl, FieldRelationFlags(t1, 1));
}

TEST_F(RelationTargets, BrokenRelationsAreSkipped) {
    struct Case {
        const char* name;
        FieldSpec relation;
    };
    // Read these against table 2 as built in the loop: fields 1 and 2 are plain, field 3 is a
    // subtable with a single field, and field 4 is a subtable field with no descriptor attached.
    // So {7} under field 3 runs past the subtable, and {1} under field 4 has nowhere to go.
    const Case cases[] = {
        {"a table past the list", RelationTo(3, 1)},
        {"a negative table", RelationTo(-1, 1)},
        {"a field past the target", RelationTo(2, 9)},
        {"a path deeper than the limit", RelationTo(2, 1, {1, 1, 1, 1, 1})},
        {"a path through a plain field", RelationTo(2, 1, {1})},
        {"a path ending past the subtable", RelationTo(2, 3, {7})},
        {"a path from a subtable field without a subtable", RelationTo(2, 4, {1})},
        {"an end at a subtable field", RelationTo(2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle sub = Make(Descriptor(0, {{}}, -1, 0));
        // These ids put 0x34 and 0x10 in the byte where a plain field has its relation flags.
        // Setting or clearing a mark there would alter the id and show up in the comparison below.
        Handle t2 = Make(Descriptor(0, {{}, {}, Subtable(0x1234), Subtable(0x0010)}, -1, 2));
        SetSubtableDescriptor(t2, 3, sub);
        Handle t1 = Make(Descriptor(0, {c.relation}, -1, 1));
        // Only the list is released between cases; the descriptors stay in handles until TearDown.
        if (list) DisposeHandle(list);
        Tables({t1, t2});
        // The copies are taken after the subtable is attached, so a difference can only come from
        // MarkRelationTargets.
        const Bytes before2 = kztest::HandleBytes(t2), beforeSub = kztest::HandleBytes(sub);
        MarkRelationTargets(list);
        EXPECT_EQ(kztest::ToHex(before2), kztest::ToHex(kztest::HandleBytes(t2)));
        EXPECT_EQ(kztest::ToHex(beforeSub), kztest::ToHex(kztest::HandleBytes(sub)));
    }
}

// --- LoadProjectMethods ---

TEST_F(TableDefinitionsTest, TheProjectMethodsAreCountedAndTheLookupTablesRebuilt) {
    // 175 bytes are three whole 44-byte entries and 43 bytes more, one short of a fourth. The
    // count is rounded down to 3.
    ASSERT_NE(nullptr, Open("S", {{Code("TPKz"), 0, 0, 1, Bytes(3 * 44 + 43, 0)}}));
    LoadProjectMethods(defs);
    EXPECT_FALSE(defs.fAbort);
    EXPECT_EQ(3, defs.fMethodCount);
    EXPECT_EQ(PseudoGetResourceHandle(Code("TPKz"), 0), defs.fMethods);
    ASSERT_EQ(1u, recorder.builds.size());
    EXPECT_EQ(defs.fMethods, recorder.builds[0].first);
    EXPECT_EQ(3, recorder.builds[0].second);
}

TEST_F(TableDefinitionsTest, MissingProjectMethodsAbortAfterRebuildingEmptyTables) {
    ASSERT_NE(nullptr, Open("S", {}));
    LoadProjectMethods(defs);
    EXPECT_TRUE(defs.fAbort);
    ASSERT_EQ(1u, recorder.alerts.size());
    EXPECT_EQ(kAlertMethodsUnreadable, recorder.alerts[0].first);
    ASSERT_EQ(1u, recorder.builds.size());
    // The rebuild is still asked for when there are no methods, with a null handle and a count of
    // 0, so an implementation of the service must accept both.
    EXPECT_EQ(nullptr, recorder.builds[0].first);
    EXPECT_EQ(0, recorder.builds[0].second);
}

// --- LoadMenuBars ---

constexpr ResType kLIBA = Code("LIBA");
// A bar is 18 bytes and 6 more for each of its menus. Its id is found through the 'LIBA' list.
constexpr ResType kBAKz = Code("BAKz");
// A menu is a 24-byte header, 86 bytes for each item and 86 closing bytes, so an empty one has 110
// bytes.
constexpr ResType kMEN4 = Code("MEN4");
// The oldest form keeps all bars, with their menus and items, one after another in a single
// resource.
constexpr ResType kMEKz = Code("MEKz");
constexpr ResType kWLKz = Code("WLKz");

TEST_F(TableDefinitionsTest, TheBarTableComesFromTheBarList) {
    // The list is a count word followed by bar ids: 2 bars, 0x012C = 300, and 0xFFFF = -1.
    ASSERT_NE(nullptr, Open("S", {{kLIBA, 0, 0, 1, kztest::Hex("0002 012C FFFF")},
                                  {kBAKz, 300, 0, 1, Bytes(18, 0)}}));
    LoadMenuBars(defs);
    EXPECT_FALSE(defs.fAbort);
    ASSERT_EQ(2, defs.fBarCount);
    int16_t id = 0;
    Handle bar = nullptr;
    ASSERT_TRUE(GetMenuBarEntry(defs, 1, &id, &bar));
    EXPECT_EQ(300, id);
    // The bar's handle as the file holds it, its data not read.
    EXPECT_EQ(PseudoGetResourceHandle(kBAKz, 300), bar);
    // An id of -1 still takes up a place in the table. The lookup succeeds and gives a null
    // handle, so callers must check the handle as well as the result.
    ASSERT_TRUE(GetMenuBarEntry(defs, 2, &id, &bar));
    EXPECT_EQ(-1, id);
    EXPECT_EQ(nullptr, bar);
    EXPECT_FALSE(GetMenuBarEntry(defs, 3, &id, &bar));
}

TEST_F(TableDefinitionsTest, ABarCountPastTheListReadsTheBarsItHolds) {
    // The stored count is 5, but the 4 bytes leave room for one id after the count word, so the
    // table gets one entry.
    ASSERT_NE(nullptr, Open("S", {{kLIBA, 0, 0, 1, kztest::Hex("0005 012C")}}));
    LoadMenuBars(defs);
    EXPECT_FALSE(defs.fAbort);
    ASSERT_EQ(1, defs.fBarCount);
    int16_t id = 0;
    // The bar handle may be left out by passing null. The file holds no bar 300 either, and the
    // entry is counted all the same.
    ASSERT_TRUE(GetMenuBarEntry(defs, 1, &id, nullptr));
    EXPECT_EQ(300, id);
}

TEST_F(TableDefinitionsTest, AMissingBarListAborts) {
    // A bar resource alone is not enough: with no list and no oldest menu resource to convert,
    // nothing says which bars there are.
    ASSERT_NE(nullptr, Open("S", {{kBAKz, 300, 0, 1, Bytes(18, 0)}}));
    LoadMenuBars(defs);
    EXPECT_TRUE(defs.fAbort);
    ASSERT_EQ(1u, recorder.alerts.size());
    EXPECT_EQ(kAlertMenusUnreadable, recorder.alerts[0].first);
    EXPECT_EQ(0, defs.fBarCount);
}

// An old item, 70 bytes: name "Open", second string "O", flags 0x0003, then 1111 22 33 4444
// 5555, eight bytes 01 to 08 and four bytes not used.
const char* const kOldItem = "044F70656E 000000000000000000000000000000000000000000000000000000"
                             "014F 0000000000000000000000000000"
                             "0003 1111 22 33 4444 5555 0102030405060708 EEEEEEEE";
// The same item converted, 86 bytes: the name, the second string in its 32-byte slot, flags
// without bit 0, the words and bytes moved, word 70 cleared, the eight bytes at 78 with the long
// at 82 cleared.
const char* const kNewItem = "044F70656E 000000000000000000000000000000000000000000000000000000"
                             "014F 000000000000000000000000000000000000000000000000000000000000"
                             "0002 1111 22 33 0000 5555 00000000 01020304 00000000";

// A menu without items is just its count word and title, 18 bytes. With items, the two skipped
// areas are added: 2 + 16 + 18 + 70 + 70 = 176 bytes for one item and 246 for two. The count word
// is only right for 0 to 2 items.
std::string OldMenu(const char* title16, int items) {
    std::string s = (items == 0 ? "0000" : items == 1 ? "0001" : "0002");
    s += title16;
    if (items > 0) {
        s += std::string(36, 'F'); // 18 bytes skipped
        for (int i = 0; i < items; ++i)
            s += kOldItem;
        s += std::string(140, '9'); // 70 bytes skipped
    }
    return s;
}

const char* const kTitleFile = "0446696C65 0000000000000000000000"; // "File", 16 bytes
const char* const kTitleEdit = "0445646974 0000000000000000000000"; // "Edit"

// Bar 1 with the menus File (2 items) and Edit (no item), bar 2 with File (1 item).
std::string OldBars() {
    // A bar starts with its menu count and eight zero bytes. Bar 1 is 10 + 246 + 18 = 274 bytes
    // and bar 2 is 10 + 176 = 186, which makes 460 in all. The truncated streams below are cut
    // from the end of this layout.
    return std::string("0002 0000000000000000") + OldMenu(kTitleFile, 2) + OldMenu(kTitleEdit, 0) +
           "0001 0000000000000000" + OldMenu(kTitleFile, 1);
}

int16_t MenuIdOfBar(Handle bar, int k) {
    // Menus are counted from 1: the id of the first is at offset 12 and that of the second at 18.
    // A k of 0 would read inside the header.
    return int16_t(Get16(bar, size_t(6 + 6 * k)));
}

TEST_F(TableDefinitionsTest, TheOldestMenusConvertToTwoBars) {
    // The leading word -1002 stands for two bars, being -1000 less the bar count.
    CPseudoResFile* file = Open("S", {{kMEKz, 0, 0, 1, kztest::Hex("FC16" + OldBars())}, // -1002
                                      {kWLKz, 0, 0, 1, kztest::Hex("00")}});
    ASSERT_NE(nullptr, file);
    LoadMenuBars(defs);
    ASSERT_FALSE(defs.fAbort);
    EXPECT_TRUE(recorder.alerts.empty());
    ASSERT_EQ(2, defs.fBarCount);
    const int16_t ref = file->GetFileRef();
    PseudoCloseResFile(ref, false);

    // What was written survives a close without update and reads back alike.
    CPseudoResFile* again = OpenFile("S");
    ASSERT_NE(nullptr, again);
    PseudoSetStructureFile(again);
    // Both old resources are gone from the file on disk, so a later open finds only the new list
    // and does not convert again.
    EXPECT_EQ(nullptr, PseudoGetResource(kMEKz, 0, true));
    EXPECT_EQ(nullptr, PseudoGetResource(kWLKz, 0, true));
    Handle list = PseudoGetResource(kLIBA, 0, true);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(6, GetHandleSize(list));
    EXPECT_EQ(2, Get16(list, 0));
    // The conversion picks the new ids, so the test follows them from list to bar to menu and does
    // not expect fixed numbers.
    Handle bar1 = PseudoGetResource(kBAKz, int16_t(Get16(list, 2)), true);
    Handle bar2 = PseudoGetResource(kBAKz, int16_t(Get16(list, 4)), true);
    ASSERT_NE(nullptr, bar1);
    ASSERT_NE(nullptr, bar2);
    ASSERT_EQ(2 * 6 + 18, GetHandleSize(bar1));
    ASSERT_EQ(1 * 6 + 18, GetHandleSize(bar2));
    EXPECT_EQ(2, Get16(bar1, 0));
    EXPECT_EQ(0, Get16(bar1, 4));
    EXPECT_EQ(1, Get16(bar2, 0));

    // File appears in both bars with different items, and each bar refers to a menu resource of
    // its own.
    Handle file2 = PseudoGetResource(kMEN4, MenuIdOfBar(bar1, 1), true);
    Handle edit = PseudoGetResource(kMEN4, MenuIdOfBar(bar1, 2), true);
    Handle file1 = PseudoGetResource(kMEN4, MenuIdOfBar(bar2, 1), true);
    ASSERT_NE(nullptr, file2);
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, file1);
    const Bytes header = kztest::Hex(std::string("0002") + kTitleFile + "0000 00000000");
    const Bytes item = kztest::Hex(kNewItem);
    Bytes expected = header;
    expected.insert(expected.end(), item.begin(), item.end());
    expected.insert(expected.end(), item.begin(), item.end());
    // Two items give 24 + 172 + 86 = 282 bytes; resizing supplies the 86 closing zero bytes.
    expected.resize(2 * 86 + 110, 0);
    EXPECT_EQ(kztest::ToHex(expected), kztest::ToHex(kztest::HandleBytes(file2)));
    // A menu without items is 110 bytes.
    Bytes empty = kztest::Hex(std::string("0000") + kTitleEdit + "0000 00000000");
    empty.resize(110, 0);
    EXPECT_EQ(kztest::ToHex(empty), kztest::ToHex(kztest::HandleBytes(edit)));
    EXPECT_EQ(1 * 86 + 110, GetHandleSize(file1));

    // The next open loads the bar table from the list.
    DisposeStructureDefinitions(defs);
    LoadMenuBars(defs);
    ASSERT_FALSE(defs.fAbort);
    ASSERT_EQ(2, defs.fBarCount);
    int16_t id = 0;
    Handle bar = nullptr;
    ASSERT_TRUE(GetMenuBarEntry(defs, 2, &id, &bar));
    EXPECT_EQ(int16_t(Get16(list, 4)), id);
    // The table refers to the very handle the resource file hands out, so the bar is not copied.
    EXPECT_EQ(bar2, bar);
}

// A conversion whose writing the disk refuses to make durable ends the open with the cause.
TEST_F(TableDefinitionsTest, AConvertedMenuListTheDiskRefusesEndsTheOpen) {
    ASSERT_NE(nullptr, Open("S", {{kMEKz, 0, 0, 1, kztest::Hex("FC16" + OldBars())}}));
    // Set only after the file is written and opened, so that the failure hits the conversion's own
    // writing.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    LoadMenuBars(defs);
    // Lifted before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise keep the fault active for later tests.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_TRUE(defs.fAbort);
    ASSERT_EQ(1u, recorder.alerts.size());
    EXPECT_EQ(kAlertMenusUnreadable, recorder.alerts[0].first);
    EXPECT_EQ(ioErr, recorder.alerts[0].second);
}

TEST_F(TableDefinitionsTest, OldMenusWithoutACountWordAreCountedByWalkingThem) {
    // Bar 1 begins with its menu count 2: no count word.
    ASSERT_NE(nullptr, Open("S", {{kMEKz, 0, 0, 1, kztest::Hex(OldBars())}}));
    // A first word of 2 is no count word, so the bars are found by stepping through the data until
    // it ends exactly: bar 1 takes bytes 0 to 273 and bar 2 takes 274 to 459.
    LoadMenuBars(defs);
    ASSERT_FALSE(defs.fAbort);
    ASSERT_EQ(2, defs.fBarCount);
    EXPECT_EQ(nullptr, PseudoGetResource(kMEKz, 0, true));
    EXPECT_EQ(2, PseudoCount1Resources(kBAKz, true));
    // One resource per menu and bar: File and Edit for bar 1, and File again for bar 2.
    EXPECT_EQ(3, PseudoCount1Resources(kMEN4, true));
}

TEST_F(TableDefinitionsTest, AConversionThatFailsIsUndoneAndTheOldMenusKept) {
    struct Case {
        const char* name;
        Bytes stream;
    };
    const Bytes bars = kztest::Hex(OldBars());
    const auto cut = [](Bytes b, size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    const auto counted = [](const char* word, const Bytes& b) {
        Bytes out = kztest::Hex(word);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    // The cuts are measured from the end, where the last menu has 70 skipped bytes after its item.
    // Removing 100 bytes therefore takes 30 from the item, and removing 75 takes 5. The word FC15
    // is -1003 and so promises three bars where the data holds two.
    const Case cases[] = {
        {"no count word, a byte after the last bar",
         [&] {
             // The walk finishes bar 2 at byte 460 and finds one byte more, too little for another
             // bar, so the whole stream is refused even though both bars are readable.
             Bytes b = bars;
             b.push_back(0);
             return b;
         }()},
        {"no count word, cut in an item", cut(bars, 100)},
        {"a count word, cut in the last menu", counted("FC16", cut(bars, 75))},
        {"a count word for more bars than held", counted("FC15", bars)},
        {"a count word below -1000", counted("FFFF", bars)},
        {"a negative menu count", kztest::Hex("FFFF 0000000000000000")},
        {"one byte", kztest::Hex("01")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.alerts.clear();
        DisposeStructureDefinitions(defs);
        CPseudoResFile* file = Open("S" + std::to_string(n++),
                                    {{kMEKz, 0, 0, 1, c.stream}, {kMEN4, 5, 0, 1, Bytes(110, 0)}});
        ASSERT_NE(nullptr, file);
        LoadMenuBars(defs);
        EXPECT_TRUE(defs.fAbort);
        ASSERT_EQ(1u, recorder.alerts.size());
        EXPECT_EQ(kAlertMenusUnreadable, recorder.alerts[0].first);
        EXPECT_NE(noErr, recorder.alerts[0].second);
        // The old menus must outlast a failed conversion, since they are the only source the bars
        // can be built from.
        EXPECT_NE(nullptr, PseudoGetResource(kMEKz, 0, true));
        EXPECT_EQ(0, PseudoCount1Resources(kBAKz, true));
        // The file started with a menu of id 5, so a count of 0 shows that this menu is gone too
        // and not just those the conversion added.
        EXPECT_EQ(0, PseudoCount1Resources(kMEN4, true));
        EXPECT_EQ(nullptr, PseudoGetResource(kLIBA, 0, true));
        EXPECT_EQ(0, defs.fBarCount);
        // Both output pointers may be null when only the presence of an entry is asked for.
        EXPECT_FALSE(GetMenuBarEntry(defs, 1, nullptr, nullptr));
        PseudoCloseResFile(file->GetFileRef(), false);
    }
}

// --- FixMenuItemFlags ---

// A menu of items with the given flags.
Bytes MenuWithFlags(const std::vector<uint16_t>& flags) {
    // Same layout as a converted menu, with the flags at 64 within the item: offset 88 for the
    // first item and 174 for the second. Everything else is zero.
    Bytes b(24 + 86 * flags.size() + 86, 0);
    Put16(b, 0, int32_t(flags.size()));
    for (size_t i = 0; i < flags.size(); ++i)
        Put16(b, 24 + 86 * i + 64, flags[i]);
    return b;
}

// A missing menu gives an empty list, so a comparison with expected flags fails cleanly and no
// null handle is read. A menu without items gives the same result.
std::vector<uint16_t> FlagsOf(int16_t id) {
    Handle menu = PseudoGetResource(kMEN4, id, true);
    std::vector<uint16_t> flags;
    if (!menu) return flags;
    for (int i = 0; i < Get16(menu, 0); ++i)
        flags.push_back(Get16(menu, size_t(24 + 86 * i + 64)));
    return flags;
}

// With neither repair done, bits 1 to 6 are cleared: 0xFFFF becomes 0xFF81 and 0x0041 becomes
// 0x0001. Menu 101 has no items and must pass through unharmed.
TEST_F(TableDefinitionsTest, EachMenuRepairRunsOnceOverTwoOpens) {
    CPseudoResFile* file = Open("S", {{kMEN4, 100, 0, 1, MenuWithFlags({0xFFFF, 0x0041})},
                                      {kMEN4, 101, 0, 1, MenuWithFlags({})}});
    ASSERT_NE(nullptr, file);
    FixMenuItemFlags(file->GetFileRef());
    EXPECT_EQ(1, GetPrefByte(Code("VLFG"), -2, 9));
    EXPECT_EQ(1, GetPrefByte(Code("MNFG"), -2, 9));
    PseudoCloseResFile(file->GetFileRef(), false);

    CPseudoResFile* again = OpenFile("S");
    ASSERT_NE(nullptr, again);
    PseudoSetStructureFile(again);
    EXPECT_EQ((std::vector<uint16_t>{0xFF81, 0x0001}), FlagsOf(100));
    EXPECT_EQ(1, GetPrefByte(Code("VLFG"), -2, 9));
    // The second open changes nothing: a menu added since keeps its flags.
    Handle added = kztest::NewHandleWith(MenuWithFlags({0xFFFF}));
    // The done marks belong to the file and not to single menus, which is why this late menu keeps
    // all its bits.
    PseudoAddResource(added, kMEN4, 102);
    ASSERT_EQ(noErr, gPseudoLastError);
    FixMenuItemFlags(again->GetFileRef());
    EXPECT_EQ((std::vector<uint16_t>{0xFFFF}), FlagsOf(102));
    EXPECT_EQ((std::vector<uint16_t>{0xFF81, 0x0001}), FlagsOf(100));
}

TEST_F(TableDefinitionsTest, ARepairDoneBeforeIsSkipped) {
    // The stored 'VLFG' byte of 1 says that this repair has run. The other one still has to, and
    // it leaves bit 6 set: 0xFFFF becomes 0xFFC1 and not 0xFF81.
    CPseudoResFile* file = Open("S", {{kMEN4, 100, 0, 1, MenuWithFlags({0xFFFF})},
                                      {Code("VLFG"), -2, 0, 1, kztest::Hex("01")}});
    ASSERT_NE(nullptr, file);
    FixMenuItemFlags(file->GetFileRef());
    // Only bits 1 to 5 are cleared.
    EXPECT_EQ((std::vector<uint16_t>{0xFFC1}), FlagsOf(100));
    EXPECT_EQ(1, GetPrefByte(Code("MNFG"), -2, 9));
}

// --- MarkAllIndexesForRebuild ---

FieldSpec Indexed(int16_t index, uint8_t attributes = kFieldIndexed) {
    // Passing 0 as the attributes gives a field that has an index number but is not marked as
    // indexed.
    FieldSpec f;
    f.index = index;
    f.attributes = attributes;
    return f;
}

TEST_F(RelationTargets, EveryIndexIsMarkedForRebuildAndQueuedOnce) {
    // Table 1: field 1 indexed and being built (index 5), field 2 indexed with index -1, field 3
    // indexed with index 0, field 4 indexed with index 3, field 5 a subtable whose field 2 is
    // indexed with index 2, field 6 a text marked indexed, field 7 not indexed.
    FieldSpec text = Indexed(4);
    // Type 2 in place of the default integer makes this the indexed field that is marked but gets
    // no creation job.
    text.type = 2;
    Handle sub = Make(Descriptor(0, {{}, Indexed(2)}, -1, 0));
    Handle t1 = Make(Descriptor(0,
                                {Indexed(5, kFieldIndexed | kFieldIndexBeingBuilt), Indexed(-1),
                                 Indexed(0), Indexed(3), Subtable(0), text, Indexed(6, 0)},
                                -1, 1));
    SetSubtableDescriptor(t1, 5, sub);
    Handle t2 = Make(Descriptor(0, {Indexed(1)}, -1, 2));
    Tables({t1, t2});
    DataFileContext db;
    InitDataFileContext(db);
    // The context only borrows the list, which the fixture owns.
    db.fTableList = list;
    // The abort flag, the storage flag and the engine error all start out set, so the checks after
    // the call show that marking resets them.
    defs.fAbort = true;
    gStorageFlag = 1;
    SetEngineError(-108);
    MarkAllIndexesForRebuild(db, defs);
    EXPECT_FALSE(defs.fAbort);
    EXPECT_EQ(0, gStorageFlag);
    EXPECT_EQ(noErr, gLastError);

    const uint8_t building = kFieldIndexed | kFieldIndexBeingBuilt;
    struct Expect {
        Handle d;
        int field;
        int16_t index;
        uint8_t attributes;
    };
    // A field with a real index number loses it and becomes being built, as 3 turns into -1.
    // Numbers 0 and -1 end as -1 without the building bit, a field already being built keeps its
    // number 5, and the field that is not indexed keeps its 6.
    const Expect expects[] = {
        {t1, 1, 5, building},  {t1, 2, -1, kFieldIndexed}, {t1, 3, -1, kFieldIndexed},
        {t1, 4, -1, building}, {sub, 2, -1, building},     {t1, 6, -1, building},
        {t1, 7, 6, 0},         {t2, 1, -1, building},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(e.index, FieldIndexNumber(e.d, e.field));
        EXPECT_EQ(e.attributes, FieldAttributes(e.d, e.field));
    }
    // Creation jobs for the fields of a key type: table 1 fields 1 and 4, the subtable's field
    // 2 through field 5, table 2 field 1 (the text is no key).
    struct Job {
        int16_t table, first, depth, path0;
    };
    // In the third job, first field 5 with depth 1 and path 2 means field 2 of the subtable in
    // field 5. Field 1 is queued although it was being built already; fields 2 and 3, which had no
    // index number, are not.
    const Job jobs[] = {{1, 1, 0, 0}, {1, 4, 0, 0}, {1, 5, 1, 2}, {2, 1, 0, 0}};
    ASSERT_EQ(4, IndexJobCount(db));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Jobs are numbered from 1 and come in table order, then field order, with a subtable's
        // fields at the place of the field that holds it.
        const IndexJob* job = GetIndexJob(db, i + 1);
        ASSERT_NE(nullptr, job);
        const IndexDefinition definition = job->fDefinition;
        EXPECT_EQ(kFieldIndexDefinition, definition.fKind);
        EXPECT_EQ(jobs[i].table, definition.fTable);
        EXPECT_EQ(jobs[i].first, definition.fFirstField);
        EXPECT_EQ(jobs[i].depth, definition.fDepth);
        EXPECT_EQ(jobs[i].path0, definition.fPath[0]);
        EXPECT_EQ(kIndexJobCreateQueued, IndexJobState(*job));
        EXPECT_EQ(50, int{job->fFill});
        EXPECT_EQ(1, int{job->fSortedAllowed});
    }
    // Marking again queues nothing twice.
    MarkAllIndexesForRebuild(db, defs);
    EXPECT_EQ(4, IndexJobCount(db));
    // Taken out of the context before it is disposed, because TearDown releases the list and it
    // must be freed only once.
    db.fTableList = nullptr;
    DisposeDataFileContext(db);
}

} // namespace
