/*
 * Checks the stack of file error records: its order, its index range and who owns a record.
 * Records are made on the heap and handed to the stack, or copied into it from a record the caller
 * keeps. The arena's byte count and memory budget serve to show that nothing leaks and that a
 * failed copy adds no entry.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>

#include "toolbox/core/FileErrors.h"
#include "toolbox/core/VUniString.h"

namespace {

// Widens one byte at a time, which is right for ASCII only.
VText TextOf(const char* ascii) {
    VText text;
    for (const char* p = ascii; *p; ++p)
        text.AppendUniChar(static_cast<UniChar>(*p));
    return text;
}

// Characters count from 1, hence the shift by one. Comparing the lengths first keeps the index in
// range.
bool SameText(const VString& text, const char* ascii) {
    int32_t length = static_cast<int32_t>(std::strlen(ascii));
    if (text.GetLength() != length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (text.GetUniChar(i + 1) != static_cast<UniChar>(ascii[i])) return false;
    return true;
}

// The caller owns the record until a successful Push takes it over.
VFileError* NewRecord(int32_t systemError, int32_t code, const char* detail) {
    auto* record = new VFileError;
    record->SetSystemError(systemError);
    record->SetCode(code);
    record->SetDetail(TextOf(detail));
    return record;
}

// Positions count from 1 with the oldest record first. Any position outside 1 to the count answers
// null, also on an empty stack.
TEST(VFileErrorStack, StartsEmptyAndKeepsPushOrderOldestFirst) {
    VFileErrorStack stack;
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.GetAt(1), nullptr);
    struct {
        int32_t systemError;
        const char* detail;
    } const cases[] = {{-54, "OSErr =-54"}, {-61, "OSErr =-61"}, {-5000, "OSErr =-5000"}};
    for (const auto& c : cases)
        ASSERT_EQ(stack.Push(NewRecord(c.systemError, 204, c.detail)), 0);
    ASSERT_EQ(stack.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        VFileError* record = stack.GetAt(i + 1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetSystemError(), cases[i].systemError);
        EXPECT_EQ(record->GetCode(), 204);
        EXPECT_TRUE(SameText(record->GetDetail(), cases[i].detail));
        EXPECT_EQ(record->GetMessage().GetLength(), 0);
    }
    EXPECT_EQ(stack.GetAt(0), nullptr);
    EXPECT_EQ(stack.GetAt(4), nullptr);
    EXPECT_EQ(stack.GetAt(-1), nullptr);
}

// The original is changed after the push, so a copy that shared its detail text would show
// "changed".
TEST(VFileErrorStack, PushCopyLeavesTheGivenRecordUntouchedAndUnshared) {
    VFileErrorStack stack;
    VFileError original;
    original.SetSystemError(-43);
    original.SetCode(208);
    original.SetDetail(TextOf("OSErr =-43"));
    ASSERT_EQ(stack.PushCopy(original), 0);
    original.SetDetail(TextOf("changed"));
    original.SetCode(1);

    VFileError* copy = stack.GetAt(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &original);
    EXPECT_EQ(copy->GetSystemError(), -43);
    EXPECT_EQ(copy->GetCode(), 208);
    EXPECT_TRUE(SameText(copy->GetDetail(), "OSErr =-43"));
    EXPECT_TRUE(SameText(original.GetDetail(), "changed"));
}

// The stack deletes the records it accepts, so it must refuse one that was not allocated from the
// arena. A nonzero answer means the caller still owns the record.
TEST(VFileErrorStack, RefusesARecordOutsideTheArenaAndLeavesItWithTheCaller) {
    VFileErrorStack stack;
    VFileError onStack;
    EXPECT_NE(stack.Push(&onStack), 0);
    EXPECT_NE(stack.Push(nullptr), 0);
    EXPECT_EQ(stack.GetCount(), 0);
}

TEST(VFileErrorStack, FreesItsRecordsWithItself) {
    size_t before = kzplat::ArenaBytesInUse();
    auto* stack = new VFileErrorStack;
    ASSERT_NE(stack, nullptr);
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_EQ(stack->Push(NewRecord(-i, 203, "OSErr =-34")), 0);
    {
        // The inner scope ends the model's life before the bytes are counted, leaving only what
        // the stack holds.
        VFileError model;
        ASSERT_EQ(stack->PushCopy(model), 0);
    }
    EXPECT_GT(kzplat::ArenaBytesInUse(), before);
    delete stack;
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

TEST(VFileErrorStack, ReportsAFailedCopyWithoutAddingAnEntry) {
    VFileErrorStack stack;
    VFileError model;
    // Leaves no spare byte, so the copy cannot be allocated.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    EXPECT_NE(stack.PushCopy(model), 0);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(stack.GetCount(), 0);
}

} // namespace
