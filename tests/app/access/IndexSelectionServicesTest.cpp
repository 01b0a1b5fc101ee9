// The index walks over the access layer's own selections: a selection held flat, as a bitmap
// and paged is put into key order and summed as a scan of the index does; a bitmap taken over
// for a statistic comes back as it was.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ByValue.h"
#include "SelectionFixture.h"
#include "access/IndexSelectionServices.h"
#include "access/Selections.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/btree/IndexWalks.h"

namespace {

using namespace kzaccesstest;

int32_t KeyOf(int32_t record) {
    return (record * 37) % 501;
}

class IndexSelectionServicesTest : public SelectionFixture {
protected:
    void SetUp() override {
        SelectionFixture::SetUp();
        InstallIndexSelectionServices();
        ASSERT_TRUE(kzstoragetest::AddIndexes(open.db, {kzstoragetest::IndexSpec{9, 64, 1}}));
        ASSERT_TRUE(BeginIndexAccess(open.db, 1));
        for (int32_t r = 0; r < kSlots; ++r) {
            IndexKeyValue key{};
            key.fType = kKeyTypeLongInteger;
            key.fKey.fLong = KeyOf(r);
            IndexInsertKey(open.db, key, r);
        }
        EndIndexAccess(open.db);
        // Field 1 of the table is indexed by index 1.
        fields = NewHandleClear(FieldDescriptorOffset(2));
        reinterpret_cast<uint8_t*>(*fields)[kTdFieldCount + 1] = 1;
        reinterpret_cast<uint8_t*>(*fields)[FieldDescriptorOffset(1) + kFdType] =
            uint8_t(FieldType::kLongInteger);
        SetFieldIndexNumber(fields, 1, 1);
        SetFieldAttributes(fields, 1, kFieldIndexed);
    }
    void TearDown() override {
        RemoveIndexSelectionServices();
        if (fields) DisposeHandle(fields);
        SelectionFixture::TearDown();
    }
    std::vector<int32_t> Selection() {
        std::vector<int32_t> out;
        for (int32_t p = 0; p < kztest::ByValue(State()->fRecord.fSelectionSize); ++p)
            out.push_back(GetSelectedRecordNumber(p, 1));
        return out;
    }
    Handle fields = nullptr;
};

TEST_F(IndexSelectionServicesTest, EveryFormIsOrderedAndSummedAsAScanOfTheIndex) {
    constexpr int32_t n = 2000;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        pairs.push_back({KeyOf(RecordAt(i)), RecordAt(i)});
        sum += KeyOf(RecordAt(i));
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<int32_t> ascending;
    for (const auto& p : pairs)
        ascending.push_back(p.second);
    for (Form form : {Form::kFlat, Form::kBitmap, Form::kPaged}) {
        SCOPED_TRACE(NameOf(form));
        Make(form, n);
        EXPECT_DOUBLE_EQ(
            IndexStatistic(open.db, 1, kIndexStatisticSum, kKeyTypeLongInteger, 1, -1, nullptr),
            sum);
        // The selection is as it was, in its form.
        EXPECT_EQ(State()->fBitmap, form == Form::kBitmap ? 1 : 0);
        EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), n);
        ExpectPositions(n, NameOf(form));
        const int32_t stamp = kztest::ByValue(State()->fSelectionStamp);
        ASSERT_TRUE(SortSelectionByIndex(open.db, fields, 1, 1, true));
        EXPECT_EQ(Selection(), ascending);
        EXPECT_GT(kztest::ByValue(State()->fSelectionStamp), stamp);
        ResizeTableSelection(open.db, 1, 0);
    }
}

} // namespace
