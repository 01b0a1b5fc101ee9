// The owners of subtables over hand-built field lists.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "shell/helpers/SubtableOwners.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// A field list whose fields are subtable fields linking to the given lists (null: a plain
// field); the count word may claim another number of fields.
class FieldLists : public ::testing::Test {
protected:
    void TearDown() override {
        for (Handle h : fMade)
            DisposeHandle(h);
    }
    // A table list whose tables have these descriptors.
    Handle Tables(const std::vector<Handle>& descriptors) {
        Handle list = NewTableList(static_cast<int32_t>(descriptors.size()));
        for (size_t t = 0; t < descriptors.size(); ++t)
            GetTableEntry(list, static_cast<int32_t>(t) + 1)->fDescriptor = ToRef32(descriptors[t]);
        fMade.push_back(list);
        return list;
    }
    Handle List(const std::vector<Handle>& links, int claimedCount = -1) {
        const int n = static_cast<int>(links.size());
        Handle h = NewHandleClear(kTableDescriptorHeaderSize + n * kFieldDescriptorSize);
        Store16Native(reinterpret_cast<uint8_t*>(*h),
                      static_cast<uint16_t>(claimedCount >= 0 ? claimedCount : n));
        fMade.push_back(h);
        Fill(h, links);
        return h;
    }
    // Sets the links of a list made before the ones it links to.
    void Fill(Handle h, const std::vector<Handle>& links) {
        for (size_t i = 0; i < links.size(); ++i) {
            uint8_t* field = reinterpret_cast<uint8_t*>(*h) + kTableDescriptorHeaderSize +
                             i * kFieldDescriptorSize;
            field[0] = 1;
            field[1] = static_cast<uint8_t>('a' + i);
            field[kFieldTypeOffset] = links[i] ? kFieldTypeSubtable : 1;
            Store32Native(field + kFieldSubtableOffset, ToRef32(links[i]));
        }
    }
    std::vector<Handle> fMade;
};

TEST_F(FieldLists, OwnersAreFoundDepthFirst) {
    Handle c = List({nullptr});
    Handle b = List({c});
    Handle a = List({nullptr, b});
    Handle e = List({});
    Handle d = List({nullptr, nullptr, e});
    Handle tables = Tables({a, d});
    EXPECT_EQ(FindSubtableParent(a, b), a);
    EXPECT_EQ(FindSubtableParent(a, c), b);
    EXPECT_EQ(FindSubtableParent(a, e), nullptr);
    EXPECT_EQ(FindSubtableParent(a, a), nullptr);
    EXPECT_EQ(FindSubtableParent(nullptr, a), nullptr);
    EXPECT_EQ(FindSubtableParentInTables(tables, c), b);
    EXPECT_EQ(FindSubtableParentInTables(tables, e), d);
    EXPECT_EQ(FindSubtableParentInTables(tables, a), nullptr);
    EXPECT_EQ(GetTableOfSubtable(tables, a), 1);
    EXPECT_EQ(GetTableOfSubtable(tables, c), 1);
    EXPECT_EQ(GetTableOfSubtable(tables, e), 2);
    EXPECT_EQ(GetTableOfSubtable(tables, List({})), 0);
    EXPECT_EQ(GetTableOfSubtable(tables, nullptr), 0);
}

TEST_F(FieldLists, ACountPastItsHandleEndsTheSearchWithNone) {
    Handle e = List({});
    Handle d = List({e});
    Handle broken = List({nullptr}, 40); // claims 40 fields in a handle of one
    Handle tables = Tables({broken, d});
    EXPECT_EQ(FindSubtableParentInTables(tables, e), nullptr);
    EXPECT_EQ(GetTableOfSubtable(tables, e), 0);
    EXPECT_EQ(FindSubtableParent(broken, e), nullptr);
    Handle negative = List({e}, 0xFFFF);
    EXPECT_EQ(GetTableOfSubtable(Tables({negative, d}), e), 0);
    EXPECT_EQ(GetTableOfSubtable(Tables({d}), e), 1);
    EXPECT_EQ(GetTableOfSubtable(nullptr, e), 0);
}

TEST_F(FieldLists, ALinkBackToAnAncestorEndsTheSearchWithNone) {
    Handle p = List({nullptr});
    Handle q = List({p});
    Fill(p, {q}); // p links to q, q back to p
    Handle other = List({});
    Handle table2 = List({other});
    Handle tables = Tables({p, table2});
    EXPECT_EQ(FindSubtableParentInTables(tables, other), nullptr);
    EXPECT_EQ(GetTableOfSubtable(tables, other), 0);
    EXPECT_EQ(FindSubtableParent(p, q), p); // found before the loop is walked
    Handle self = List({nullptr});
    Fill(self, {self});
    EXPECT_EQ(FindSubtableParent(self, other), nullptr);
}

} // namespace
