// The walk that finds the tables on relation paths: compared, on many small seeded graphs, with a
// walk that tries every path (clearing its visited marks on return); the stated set on graphs with
// cycles; subtables as part of their table; and a densely related structure that the every-path
// walk could not finish.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <random>
#include <vector>

#include "Bytes.h"
#include "storage/Tables.h"
#include "storage/StructureEditing.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

using Mask = std::vector<uint8_t>;

void Put16(kztest::Bytes& b, size_t at, int32_t v) {
    b[at] = uint8_t(uint32_t(v) >> 8);
    b[at + 1] = uint8_t(v);
}

class Tables {
public:
    ~Tables() {
        for (Handle h : fHandles)
            DisposeHandle(h);
        if (fList) DisposeHandle(fList);
    }
    // A loaded descriptor numbered table whose fields relate to the given tables (0: no relation),
    // with an optional path depth per field.
    Handle Make(int16_t table, const std::vector<int16_t>& related,
                const std::vector<int16_t>& depths = {}) {
        kztest::Bytes b(30 + 66 * related.size(), 0);
        Put16(b, 0, int32_t(related.size()));
        Put16(b, 6, table);
        for (size_t i = 0; i < related.size(); ++i) {
            const size_t at = 30 + 66 * i;
            b[at + 32] = 9;
            Put16(b, at + 40, related[i]);
            Put16(b, at + 42, related[i] ? 1 : 0);
            if (i < depths.size()) Put16(b, at + 50, depths[i]);
        }
        fHandles.push_back(kztest::NewHandleWith(b));
        return fHandles.back();
    }
    // Field n of d becomes a subtable field holding sub.
    void HangSubtable(Handle d, int32_t n, Handle sub) {
        reinterpret_cast<uint8_t*>(*d)[30 + 66 * (n - 1) + 32] = 7;
        SetSubtableDescriptor(d, n, sub);
    }
    void List(const std::vector<Handle>& tables) {
        fList = NewTableList(int32_t(tables.size()));
        for (size_t t = 0; t < tables.size(); ++t) {
            const uint32_t ref = ToRef32(tables[t]);
            std::memcpy(&GetTableEntry(fList, int32_t(t + 1))->fDescriptor, &ref, sizeof ref);
        }
    }
    Handle Table(int32_t t) const {
        uint32_t ref;
        std::memcpy(&ref, &GetTableEntry(fList, t)->fDescriptor, sizeof ref);
        return FromRef32As<char*>(ref);
    }
    Handle fList = nullptr;

private:
    std::vector<Handle> fHandles;
};

// The walk that tries every path: a table's visited mark is set while its fields are walked and
// cleared on return.
bool EveryPathWalk(const Tables& tables, uint8_t* mask, uint8_t* visited, Handle d) {
    const int16_t a = DescriptorTableNumber(d);
    bool answer = !TestBitInMask(mask, a, 32);
    if (a != 0) {
        if (TestBitInMask(visited, a, 32)) return answer;
        SetBitInMask(visited, a, 32);
    }
    for (int32_t i = 1; i <= DescriptorFieldCount(d); ++i) {
        Handle next = nullptr;
        int16_t path[kMaxRelationPathDepth];
        if (GetFieldType(d, i) == FieldType::kSubtable)
            next = SubtableDescriptor(d, i);
        else if (FieldRelatedTable(d, i) > 0 && FieldRelationPath(d, i, path) == 0)
            next = tables.Table(FieldRelatedTable(d, i));
        if (next && EveryPathWalk(tables, mask, visited, next)) {
            if (a != 0) ClearBitInMask(mask, a, 32);
            answer = true;
        }
    }
    if (a != 0) ClearBitInMask(visited, a, 32);
    return answer;
}

Mask FullMask() {
    return Mask(32, 0xFF);
}

struct Graph {
    int32_t n;
    std::vector<std::vector<int16_t>> related; // per table, its related tables
    Mask set;                                  // clear bits: the set
    int16_t start;
};

Graph RandomGraph(std::mt19937& rng, bool acyclic) {
    Graph g;
    g.n = int32_t(rng() % 6) + 2;
    g.related.resize(size_t(g.n));
    for (int32_t t = 1; t <= g.n; ++t) {
        const int32_t fields = int32_t(rng() % 4);
        for (int32_t k = 0; k < fields; ++k) {
            int32_t b;
            if (acyclic) {
                if (t == g.n) break;
                b = t + 1 + int32_t(rng() % uint32_t(g.n - t));
            } else {
                b = 1 + int32_t(rng() % uint32_t(g.n));
            }
            g.related[size_t(t - 1)].push_back(int16_t(rng() % 5 == 0 ? 0 : b));
        }
    }
    g.set = FullMask();
    for (int32_t t = 1; t <= g.n; ++t)
        if (rng() % 4 == 0) ClearBitInMask(g.set.data(), t, 32);
    g.start = int16_t(1 + rng() % uint32_t(g.n));
    return g;
}

void Build(Tables& tables, const Graph& g) {
    std::vector<Handle> handles;
    for (int32_t t = 1; t <= g.n; ++t)
        handles.push_back(tables.Make(int16_t(t), g.related[size_t(t - 1)]));
    tables.List(handles);
}

TEST(RelationPaths, TheSameSetAsTheEveryPathWalkOnAcyclicGraphs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        const Graph g = RandomGraph(rng, true);
        Tables tables;
        Build(tables, g);
        Mask linear = g.set, every = g.set, visited(32, 0), visitedEvery(32, 0);
        Handle start = tables.Table(g.start);
        const bool a =
            MarkTablesOnRelationPaths(tables.fList, linear.data(), visited.data(), start);
        const bool b = EveryPathWalk(tables, every.data(), visitedEvery.data(), start);
        ASSERT_EQ(b, a);
        ASSERT_EQ(kztest::ToHex(every), kztest::ToHex(linear));
        ASSERT_EQ(kztest::ToHex(Mask(32, 0)), kztest::ToHex(visited));
    }
}

TEST(RelationPaths, WithCyclesEveryTableOnAPathToTheSetIsMarked) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        const Graph g = RandomGraph(rng, false);
        Tables tables;
        Build(tables, g);
        // The stated set: tables reached from the start from which a table of the set is reached.
        const int32_t n = g.n;
        std::vector<std::vector<bool>> reach(size_t(n + 1), std::vector<bool>(size_t(n + 1)));
        for (int32_t t = 1; t <= n; ++t) {
            reach[size_t(t)][size_t(t)] = true;
            for (int16_t b : g.related[size_t(t - 1)])
                if (b) reach[size_t(t)][size_t(b)] = true;
        }
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j <= n; ++j)
                    if (reach[size_t(i)][size_t(k)] && reach[size_t(k)][size_t(j)])
                        reach[size_t(i)][size_t(j)] = true;
        Mask expected = g.set;
        bool expectedAnswer = false;
        for (int32_t t = 1; t <= n; ++t) {
            if (!reach[size_t(g.start)][size_t(t)]) continue;
            for (int32_t s = 1; s <= n; ++s)
                if (!TestBitInMask(g.set.data(), s, 32) && reach[size_t(t)][size_t(s)]) {
                    ClearBitInMask(expected.data(), t, 32);
                    if (t == g.start) expectedAnswer = true;
                }
        }
        Mask linear = g.set, every = g.set, visited(32, 0), visitedEvery(32, 0);
        Handle start = tables.Table(g.start);
        ASSERT_EQ(expectedAnswer,
                  MarkTablesOnRelationPaths(tables.fList, linear.data(), visited.data(), start));
        ASSERT_EQ(kztest::ToHex(expected), kztest::ToHex(linear));
        // The every-path walk never marks more (on a cycle it may mark less, by field order).
        EveryPathWalk(tables, every.data(), visitedEvery.data(), start);
        for (int32_t t = 1; t <= n; ++t) {
            if (!TestBitInMask(every.data(), t, 32)) {
                ASSERT_FALSE(TestBitInMask(linear.data(), t, 32)) << t;
            }
        }
    }
}

TEST(RelationPaths, ASubtableIsPartOfItsTableAndPathsIntoSubtablesAreNotFollowed) {
    Tables tables;
    Handle t1 = tables.Make(1, {0, 3});
    Handle sub = tables.Make(0, {2});
    tables.HangSubtable(t1, 1, sub);
    Handle t2 = tables.Make(2, {});
    Handle t3 = tables.Make(3, {4}, {1}); // a relation into table 4's subtable: not followed
    Handle t4 = tables.Make(4, {});
    tables.List({t1, t2, t3, t4});
    Mask mask = FullMask(), visited(32, 0);
    ClearBitInMask(mask.data(), 2, 32);
    ClearBitInMask(mask.data(), 4, 32);
    EXPECT_TRUE(MarkTablesOnRelationPaths(tables.fList, mask.data(), visited.data(), t1));
    EXPECT_FALSE(TestBitInMask(mask.data(), 1, 32));
    EXPECT_FALSE(TestBitInMask(mask.data(), 2, 32));
    EXPECT_TRUE(TestBitInMask(mask.data(), 3, 32));
    EXPECT_TRUE(TestBitInMask(mask.data(), 0, 32));
    // From the subtable alone (table number 0): its table is not marked by it, bit 0 untouched.
    Mask fromSub = FullMask();
    ClearBitInMask(fromSub.data(), 2, 32);
    EXPECT_TRUE(MarkTablesOnRelationPaths(tables.fList, fromSub.data(), visited.data(), sub));
    EXPECT_TRUE(TestBitInMask(fromSub.data(), 0, 32));
    EXPECT_TRUE(TestBitInMask(fromSub.data(), 1, 32));
}

TEST(RelationPaths, ATableTheCallerMarkedVisitedIsNotWalked) {
    Tables tables;
    Handle t1 = tables.Make(1, {2});
    Handle t2 = tables.Make(2, {3});
    Handle t3 = tables.Make(3, {});
    tables.List({t1, t2, t3});
    Mask mask = FullMask(), visited(32, 0);
    ClearBitInMask(mask.data(), 3, 32);
    SetBitInMask(visited.data(), 2, 32);
    const Mask before = visited;
    EXPECT_FALSE(MarkTablesOnRelationPaths(tables.fList, mask.data(), visited.data(), t1));
    EXPECT_TRUE(TestBitInMask(mask.data(), 1, 32));
    EXPECT_TRUE(TestBitInMask(mask.data(), 2, 32));
    EXPECT_EQ(kztest::ToHex(before), kztest::ToHex(visited));
}

TEST(RelationPaths, ADenselyRelatedStructureIsWalkedOncePerTable) {
    // Every table related to every later one: 2^58 paths from table 1 to table 60, which the
    // every-path walk would try one by one.
    Tables tables;
    std::vector<Handle> handles;
    for (int16_t t = 1; t <= 60; ++t) {
        std::vector<int16_t> related;
        for (int16_t b = int16_t(t + 1); b <= 60; ++b)
            related.push_back(b);
        handles.push_back(tables.Make(t, related));
    }
    tables.List(handles);
    Mask mask = FullMask(), visited(32, 0);
    ClearBitInMask(mask.data(), 60, 32);
    EXPECT_TRUE(MarkTablesOnRelationPaths(tables.fList, mask.data(), visited.data(), handles[0]));
    for (int32_t t = 1; t <= 60; ++t)
        EXPECT_FALSE(TestBitInMask(mask.data(), t, 32)) << t;
    EXPECT_TRUE(TestBitInMask(mask.data(), 61, 32));
}

} // namespace
