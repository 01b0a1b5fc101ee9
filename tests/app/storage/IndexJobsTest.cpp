// The queue of index jobs: definitions found through the subtables of the fixture descriptors,
// compared by their table, first field, depth and path, and creation jobs queued once.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "storage/DataFile.h"
#include "storage/internal/btree/IndexJobs.h"

namespace {

using namespace kzstoragetest;

// FindFieldPath searches from the table down to the wanted descriptor. The first field is the one
// in the table itself; each path entry is a field one level lower, the last being the field asked
// for, and the depth counts the path entries.
TEST(IndexJobs, APathIsFoundThroughTheSubtablesBelowTheTable) {
    FixtureDescriptors d;
    // The table's field 7 holds subtable 1, whose field 2 holds subtable 2.
    IndexDefinition definition = MakeIndexDefinition(1, 1);
    ASSERT_TRUE(FindFieldPath(d.table, d.sub2, 1, definition));
    // Field 1 of subtable 2 is reached through field 7, then field 2, then field 1, so the path is
    // 2, 1. The first field set beforehand is overwritten.
    EXPECT_EQ(7, definition.fFirstField);
    EXPECT_EQ(2, definition.fDepth);
    EXPECT_EQ(2, definition.fPath[0]);
    EXPECT_EQ(1, definition.fPath[1]);
    IndexDefinition one = MakeIndexDefinition(1, 1);
    ASSERT_TRUE(FindFieldPath(d.table, d.sub1, 1, one));
    EXPECT_EQ(7, one.fFirstField);
    EXPECT_EQ(1, one.fDepth);
    EXPECT_EQ(1, one.fPath[0]);
    // Not below: the definition is left as it was.
    IndexDefinition none = MakeIndexDefinition(2, 5);
    // The search only goes down, so a table is not found from its subtable, nor below itself.
    EXPECT_FALSE(FindFieldPath(d.sub2, d.table, 5, none));
    EXPECT_FALSE(FindFieldPath(d.table, d.table, 5, none));
    EXPECT_EQ(5, none.fFirstField);
    EXPECT_EQ(0, none.fDepth);
}

TEST(IndexJobs, DefinitionsCompareByTableFieldDepthAndTheUsedPath) {
    IndexDefinition a = MakeIndexDefinition(1, 7);
    a.fDepth = 2;
    a.fPath[0] = 2;
    a.fPath[1] = 3;
    a.fPath[2] = 9; // beyond the depth
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to this plain function pointer.
        void (*change)(IndexDefinition&);
        bool same;
    };
    const Case cases[] = {
        {"itself", [](IndexDefinition&) {}, true},
        {"an entry beyond the depth", [](IndexDefinition& b) { b.fPath[2] = 1; }, true},
        {"the flag byte", [](IndexDefinition& b) { b.fFlags = 8; }, true},
        {"the table", [](IndexDefinition& b) { b.fTable = 2; }, false},
        {"the first field", [](IndexDefinition& b) { b.fFirstField = 6; }, false},
        {"the depth", [](IndexDefinition& b) { b.fDepth = 1; }, false},
        {"the last entry", [](IndexDefinition& b) { b.fPath[1] = 4; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a fresh copy, so that exactly one difference is tested at a time.
        IndexDefinition b = a;
        c.change(b);
        EXPECT_EQ(c.same, SameIndexDefinition(a, b));
        // Swapped, because the result must not depend on the order of the arguments.
        EXPECT_EQ(c.same, SameIndexDefinition(b, a));
    }
}

TEST(IndexJobs, ACreationIsQueuedOnce) {
    FixtureDescriptors d;
    DataFileContext db;
    InitDataFileContext(db);
    GiveTables(db, {d.table});
    EXPECT_EQ(0, IndexJobCount(db));
    ASSERT_TRUE(QueueIndexCreation(db, d.sub2, 1, 0, 48, 1));
    // The fill differs, 50 against 48, but the definition is the same, so the request is refused.
    // The first job keeps its 48, as checked below.
    EXPECT_FALSE(QueueIndexCreation(db, d.sub2, 1, 0, 50, 1));
    // A field of the table itself needs no path, so this job has depth 0 and counts as a different
    // definition.
    ASSERT_TRUE(QueueIndexCreation(db, d.table, 1, 0, 50, 0));
    // A descriptor no table leads to queues nothing.
    FixtureDescriptors other;
    // This descriptor has the same layout as a known one, but is a different handle that the given
    // table does not lead to.
    EXPECT_FALSE(QueueIndexCreation(db, other.sub1, 1, 0, 50, 1));
    ASSERT_EQ(2, IndexJobCount(db));
    const IndexJob first = *GetIndexJob(db, 1);
    EXPECT_EQ(48, first.fFill);
    EXPECT_EQ(1, first.fSortedAllowed);
    EXPECT_EQ(0x0100, first.fCode);
    EXPECT_EQ(kIndexJobCreateQueued, IndexJobState(first));
    const IndexDefinition definition = first.fDefinition;
    EXPECT_EQ(kFieldIndexDefinition, definition.fKind);
    // The job was queued with subtable 2, yet its definition names the table above it and the path
    // down.
    EXPECT_EQ(1, definition.fTable);
    EXPECT_EQ(7, definition.fFirstField);
    EXPECT_EQ(2, definition.fDepth);
    const IndexDefinition second = GetIndexJob(db, 2)->fDefinition;
    EXPECT_EQ(1, second.fFirstField);
    EXPECT_EQ(0, second.fDepth);
    // Jobs count from 1; a number past the last gives a null pointer.
    EXPECT_EQ(nullptr, GetIndexJob(db, 3));
    DisposeTables(db);
    DisposeDataFileContext(db);
    EXPECT_EQ(0, IndexJobCount(db));
}

} // namespace
