// Current records: field references resolved through tables and subtables, the current record
// buffer of a descriptor, and the tests on the structure of tables and subtables.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../storage/CacheRegion.h"
#include "AccessTestSupport.h"
#include "access/AccessProcessState.h"
#include "access/CurrentRecords.h"
#include "access/RecordBuffers.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "toolbox/core/Ref32.h"

namespace {

using kzaccesstest::MakeDescriptor;

// Table 1: a long integer, subtable A (an alpha, subtable B (a long integer, subtable C (an
// alpha))), so that C lies three levels down. Table 2: subtable D (an integer) and a hidden
// long integer. Table 3: an alpha, never loaded. The running process has loaded table 1's
// record, and A, B and C have current sub-records.
class CurrentRecords : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ASSERT_TRUE(region.Ok());
        c = MakeDescriptor({{FieldType::kAlpha, 10, 0}}, 12);
        b = MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kSubtable, 0, 4, 3}}, 12,
                           0, false, true);
        a = MakeDescriptor({{FieldType::kAlpha, 10, 0}, {FieldType::kSubtable, 0, 12, 2}}, 20, 0,
                           false, true);
        SetSubtableDescriptor(b, 2, c);
        SetSubtableDescriptor(a, 2, b);
        t1 = MakeDescriptor({{FieldType::kLongInteger, 0, 0}, {FieldType::kSubtable, 0, 4, 1}}, 12,
                            1, false, true);
        SetSubtableDescriptor(t1, 2, a);
        d = MakeDescriptor({{FieldType::kInteger, 0, 0}}, 2);
        t2 = MakeDescriptor(
            {{FieldType::kSubtable, 0, 0, 4}, {FieldType::kLongInteger, 0, 8, 0, kFieldHidden}}, 12,
            2, false, true);
        SetSubtableDescriptor(t2, 1, d);
        t3 = MakeDescriptor({{FieldType::kAlpha, 10, 0}}, 12, 3);
        db.fTableList = NewTableList(3);
        Handle tables[] = {t1, t2, t3};
        for (int16_t t = 1; t <= 3; ++t)
            GetTableEntry(db.fTableList, t)->fDescriptor = ToRef32(tables[t - 1]);
        SetOpenDataFile(&db);
        states = NewProcessTableStateArray();
        for (int16_t t = 1; t <= 3; ++t)
            states[t - 1].set(NewProcessTableState(&db, t));
        gCurrentTableStates = states;
        InstallAccessStorageServices();
        Handle record = nullptr;
        NewRecordBuffer(t1, &record, nullptr);
        ASSERT_NE(nullptr, record);
        ProcessTableState* s1 = GetCurrentTableState(1);
        s1->fRecord.fBuffer = ToRef32(record);
        s1->fRecord.fLoaded = 1;
        s1->fRecord.fCurrentRecord = 0;
        buffer1 = record;
        // The current sub-records stand for buffers: resolving never reads them.
        subA = NewHandle(4);
        subB = NewHandle(4);
        subC = NewHandle(4);
        for (auto [x, n] : {std::pair{t1, 2}, std::pair{a, 2}, std::pair{b, 2}})
            ASSERT_NE(nullptr, Entry(x, n));
        Entry(t1, 2)->fCurrentSubrecord = ToRef32(subA);
        Entry(a, 2)->fCurrentSubrecord = ToRef32(subB);
        Entry(b, 2)->fCurrentSubrecord = ToRef32(subC);
    }
    void TearDown() override {
        RemoveAccessStorageServices();
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(states);
        SetOpenDataFile(nullptr);
        DisposeHandle(db.fTableList);
        for (Handle h : {t1, t2, t3, a, b, c, d, subA, subB, subC})
            DisposeHandle(h);
    }
    // The running process's entry of field n in descriptor x's information block.
    FieldInfoEntry* Entry(Handle x, int32_t n) {
        return GetFieldInfoEntry(GetTableFieldInfo(db, x), n);
    }

    kzstoragetest::CacheRegion region{1 << 20};
    DataFileContext db;
    ProcessTableStateArray* states = nullptr;
    Handle t1 = nullptr, t2 = nullptr, t3 = nullptr;
    Handle a = nullptr, b = nullptr, c = nullptr, d = nullptr;
    Handle buffer1 = nullptr, subA = nullptr, subB = nullptr, subC = nullptr;
};

FieldReference Ref(int16_t table, int16_t field, std::vector<int16_t> path = {},
                   uint8_t kind = kFieldReferenceKind) {
    FieldReference r;
    r.fKind = kind;
    r.fTable = table;
    r.fField = field;
    r.fDepth = static_cast<int16_t>(path.size());
    for (size_t k = 0; k < path.size() && k < std::size(r.fPath); ++k)
        r.fPath[k] = path[k];
    return r;
}

TEST_F(CurrentRecords, FieldReferencesResolveThroughTablesAndSubtables) {
    struct Case {
        const char* name;
        FieldReference reference;
        // The context descriptor: 0 none, 1 t1, 2 a, 3 c.
        int context;
        int16_t field;
        // What holds it: 0 nothing, 1 t1, 2 a, 3 c, 4 t3, 5 b.
        int holder;
        // ResolveFieldDescriptor's answer where it differs (-1: the same).
        int16_t descriptorField = -1;
    };
    const Case cases[] = {
        {"a field of a named table", Ref(1, 1), 0, 1, 1},
        {"the context table", Ref(0, 1), 1, 1, 1},
        {"another kind", Ref(1, 1, {}, 2), 0, 0, 0, 0},
        {"a table past the database's", Ref(9, 1), 0, 0, 0, 0},
        {"a negative table", Ref(-1, 1), 0, 0, 0, 0},
        {"field 0", Ref(1, 0), 0, 0, 0, 0},
        {"a field past the descriptor", Ref(1, 3), 0, 0, 0, 0},
        {"a negative field", Ref(1, -2), 0, 0, 0, 0},
        {"one level down", Ref(1, 2, {1}), 0, 1, 2},
        {"three levels down", Ref(1, 2, {2, 2, 1}), 0, 1, 3},
        {"the subtable field itself", Ref(1, 2, {2}), 0, 2, 2},
        {"a field past the subtable", Ref(1, 2, {3}), 0, 0, 0, 0},
        {"a path through a field that is no subtable", Ref(1, 1, {1}), 0, 0, 0, 0},
        {"a path through an alpha of the subtable", Ref(1, 2, {1, 1}), 0, 0, 0, 0},
        {"a negative depth",
         [] {
             FieldReference r = Ref(1, 1);
             r.fDepth = -1;
             return r;
         }(),
         0, 0, 0, 0},
        {"a depth past the path",
         [] {
             FieldReference r = Ref(1, 2, {1});
             r.fDepth = kMaxSubtableDepth + 1;
             return r;
         }(),
         0, 0, 0, 0},
        {"a subtable as context", Ref(0, 1), 2, 1, 2},
        {"three levels down from the context", Ref(0, 2, {2, 2, 1}), 1, 1, 3},
        {"the innermost subtable as context", Ref(0, 1), 3, 1, 3},
        {"no context", Ref(0, 1), 0, 0, 0, 0},
        {"a named table whose record is not loaded", Ref(3, 1), 0, 0, 4, 1},
    };
    const Handle contexts[] = {nullptr, t1, a, c};
    const Handle holders[] = {nullptr, t1, a, c, t3, b};
    const Handle buffers[] = {nullptr, buffer1, subA, subC, nullptr, subB};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Handle descriptor = t2;
        Handle buffer = t2;
        gLastResolvedField = 99;
        EXPECT_EQ(
            ResolveFieldReference(&db, k.reference, &descriptor, &buffer, contexts[k.context]),
            k.field);
        EXPECT_EQ(gLastResolvedField, k.field);
        EXPECT_EQ(descriptor, k.field ? holders[k.holder] : nullptr);
        EXPECT_EQ(buffer, k.field ? buffers[k.holder] : nullptr);
        const int16_t expected = k.descriptorField < 0 ? k.field : k.descriptorField;
        EXPECT_EQ(ResolveFieldDescriptor(&db, k.reference, &descriptor, contexts[k.context]),
                  expected);
        EXPECT_EQ(gLastResolvedField, expected);
        EXPECT_EQ(descriptor, expected ? holders[k.holder] : nullptr);
    }
}

TEST_F(CurrentRecords, AParentWithoutACurrentSubrecordAnswersFieldZero) {
    Entry(a, 2)->fCurrentSubrecord = 0;
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    EXPECT_EQ(ResolveFieldReference(&db, Ref(1, 2, {2, 2, 1}), &descriptor, &buffer, nullptr), 0);
    EXPECT_EQ(buffer, nullptr);
    // One level up still has its sub-record.
    EXPECT_EQ(ResolveFieldReference(&db, Ref(1, 2, {1}), &descriptor, &buffer, nullptr), 1);
    EXPECT_EQ(buffer, subA);
    // The descriptors alone still resolve.
    EXPECT_EQ(ResolveFieldDescriptor(&db, Ref(1, 2, {2, 2, 1}), &descriptor, nullptr), 1);
    EXPECT_EQ(descriptor, c);
    // An unloaded record leaves no buffer either.
    GetCurrentTableState(1)->fRecord.fLoaded = 0;
    EXPECT_EQ(ResolveFieldReference(&db, Ref(1, 1), &descriptor, &buffer, nullptr), 0);
    EXPECT_EQ(ResolveFieldReference(&db, Ref(0, 1), &descriptor, &buffer, t1), 0);
}

TEST_F(CurrentRecords, WithoutAnOpenDatabaseNothingResolvesThroughTables) {
    SetOpenDataFile(nullptr);
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    EXPECT_EQ(ResolveFieldReference(nullptr, Ref(1, 1), &descriptor, &buffer, nullptr), 0);
    EXPECT_EQ(ResolveFieldReference(nullptr, Ref(0, 1), &descriptor, &buffer, t1), 0);
    EXPECT_EQ(ResolveFieldDescriptor(nullptr, Ref(1, 1), &descriptor, nullptr), 0);
    EXPECT_EQ(GetTableRecordBuffer(nullptr, t1), nullptr);
    EXPECT_EQ(FindParentTableOfSubtable(nullptr, t1), nullptr);
    EXPECT_EQ(TableHasOnlySubtableFields(nullptr, 2), 0);
}

TEST_F(CurrentRecords, TheCurrentBufferOfADescriptor) {
    EXPECT_EQ(GetTableRecordBuffer(&db, t1), buffer1);
    EXPECT_EQ(GetTableRecordBuffer(&db, a), subA);
    EXPECT_EQ(GetTableRecordBuffer(&db, b), subB);
    EXPECT_EQ(GetTableRecordBuffer(&db, c), subC);
    EXPECT_EQ(GetTableRecordBuffer(&db, t3), nullptr);
    EXPECT_EQ(GetTableRecordBuffer(&db, d), nullptr);
    EXPECT_EQ(GetTableRecordBuffer(&db, nullptr), nullptr);
    Handle info = nullptr;
    int32_t field = 0;
    ASSERT_TRUE(FindSubtableOwner(&db, c, &info, &field));
    EXPECT_EQ(info, GetTableFieldInfo(db, b));
    EXPECT_EQ(field, 2);
    ASSERT_TRUE(FindSubtableOwner(&db, d, &info, &field));
    EXPECT_EQ(info, GetTableFieldInfo(db, t2));
    EXPECT_EQ(field, 1);
    EXPECT_FALSE(FindSubtableOwner(&db, t1, &info, &field));
}

TEST_F(CurrentRecords, SubtablesAreFoundAtAnyDepthAndTheirTableAnswers) {
    struct Case {
        Handle table, subtable;
        bool contains;
    };
    const Case cases[] = {
        {t1, c, true},  {t1, a, true},       {t1, b, true},        {a, c, true},
        {t2, c, false}, {t2, d, true},       {c, a, false},        {t1, t1, false},
        {t1, d, false}, {nullptr, a, false}, {t1, nullptr, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TableContainsSubtable(k.table, k.subtable), k.contains);
    struct Parent {
        Handle descriptor, parent;
    };
    const Parent parents[] = {{t1, t1}, {t3, t3}, {a, t1}, {c, t1}, {d, t2}, {nullptr, nullptr}};
    for (const Parent& p : parents)
        EXPECT_EQ(FindParentTableOfSubtable(&db, p.descriptor), p.parent);
    Handle unrelated = MakeDescriptor({{FieldType::kAlpha, 4, 0}}, 6);
    EXPECT_EQ(FindParentTableOfSubtable(&db, unrelated), nullptr);
    DisposeHandle(unrelated);
}

TEST_F(CurrentRecords, ASubtableLinkedToItselfEndsTheSearch) {
    Handle loop = MakeDescriptor({{FieldType::kSubtable, 0, 0, 9}}, 8, 0, false, true);
    SetSubtableDescriptor(loop, 1, loop);
    EXPECT_FALSE(TableContainsSubtable(loop, c));
    EXPECT_TRUE(TableContainsSubtable(loop, loop));
    DisposeHandle(loop);
}

TEST_F(CurrentRecords, OnlySubtableOrHiddenFields) {
    const struct {
        int16_t table;
        int16_t answer;
    } cases[] = {{1, 0}, {2, 1}, {3, 0}, {0, 0}, {4, 0}, {-1, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(TableHasOnlySubtableFields(&db, k.table), k.answer) << k.table;
}

} // namespace
