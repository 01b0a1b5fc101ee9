// Record set objects and named sets: the growth rule, temporary members, the interprocess prefix
// (never past 255 characters), "<>" names seen by every process, deleted records dropped when a
// set is used (through the bounded walk of the free chain), membership, the locked set and query
// results.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByValue.h"
#include "SelectionFixture.h"
#include "access/NamedSets.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "access/VUserSet.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

namespace {

using namespace kzaccesstest;

// A length-byte name in a 256-byte buffer.
struct Name {
    explicit Name(const std::string& text) {
        bytes[0] = static_cast<uint8_t>(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator const uint8_t*() const { return bytes; }
    uint8_t bytes[256] = {};
};

class NamedSets : public SelectionFixture {
protected:
    void SetUp() override {
        SelectionFixture::SetUp();
        // A one-character prefix, so that "<>" names really change.
        gInterprocessPrefix[0] = 1;
        gInterprocessPrefix[1] = '%';
    }
    // Table 1 of the given slots, its selection the records 0 .. count - 1.
    void SelectFirst(int32_t slots, int32_t count) {
        SetSlots(1, slots);
        ResizeTableSelection(open.db, 1, count);
        for (int32_t i = 0; i < count; ++i)
            SetSelectedRecordNumber(i, 1, i);
    }
    std::vector<int32_t> Selected(int16_t t = 1) {
        std::vector<int32_t> out;
        for (int32_t p = 0; p < State(t)->fRecord.fSelectionSize; ++p)
            out.push_back(GetSelectedRecordNumber(p, t));
        return out;
    }
};

TEST_F(NamedSets, AddingRecord1000ToAnEmptySetGrowsItTo1024Bits) {
    const struct {
        int32_t record, bits;
    } rows[] = {{1000, 1024}, {0, 256}, {239, 256}, {240, 512}, {18000000 + 5, 256}};
    for (const auto& r : rows) {
        VUserSet set(1);
        set.AddRecord(r.record);
        const bool temporary = r.record >= kTemporaryRecordBase;
        EXPECT_EQ(temporary ? set.TemporaryBitCount() : set.MainBitCount(), r.bits) << r.record;
        Handle bitmap = temporary ? set.TemporaryBitmap() : set.MainBitmap();
        EXPECT_EQ(GetHandleSize(bitmap), r.bits / 8) << r.record;
        EXPECT_TRUE(set.RecordBitmapContains(r.record)) << r.record;
        EXPECT_EQ(set.CountMembers(), temporary ? 0 : 1) << "temporaries count in transactions";
    }
}

TEST_F(NamedSets, MembersAreFoundInOrderAndTemporaryOnesFrom18000003) {
    gInTransaction = 1;
    VUserSet set(1);
    for (int32_t n : {7, 300, 18000001, 18000003, 18000009})
        set.AddRecord(n);
    const struct {
        int32_t start;
        bool temporaries;
        int32_t next;
    } rows[] = {
        {0, false, 7},
        {8, false, 300},
        {301, false, -1},
        {301, true, 18000001},
        {18000003, false, 18000003},
        {18000004, true, 18000009},
        {18000010, true, -1},
        {-5, false, 7},
    };
    for (const auto& r : rows)
        EXPECT_EQ(set.NextMember(r.start, r.temporaries), r.next) << r.start;
    EXPECT_EQ(set.CountMembers(), 5);
    const int32_t changes = set.ChangeCount();
    set.RemoveRecord(300);
    EXPECT_EQ(set.ChangeCount(), changes + 1);
    EXPECT_EQ(set.CountMembers(), 4);
    EXPECT_FALSE(set.RecordBitmapContains(300));
    EXPECT_FALSE(set.RecordBitmapContains(-1));
    EXPECT_FALSE(set.RecordBitmapContains(5000)) << "beyond the bit count";
    set.DropTemporaryBitmap();
    EXPECT_EQ(set.NextMember(18000000, true), -1);
}

TEST_F(NamedSets, GrowthClearsTheUnusedBitsOfTheOldLastByte) {
    Handle bitmap = NewHandle(1);
    (*bitmap)[0] = char(0xFF);
    int32_t bits = 3;
    ASSERT_TRUE(GrowUserSetBitmap(&bitmap, &bits, 20));
    EXPECT_EQ(bits, 20);
    ASSERT_EQ(GetHandleSize(bitmap), 3);
    EXPECT_EQ(uint8_t((*bitmap)[0]), 0x07);
    EXPECT_EQ((*bitmap)[1], 0);
    EXPECT_EQ((*bitmap)[2], 0);
    DisposeHandle(bitmap);
}

TEST_F(NamedSets, TheInterprocessPrefixNeverGoesPast255Characters) {
    gInterprocessPrefix[0] = 3;
    std::memcpy(gInterprocessPrefix + 1, "%%%", 3);
    const struct {
        std::string in, out;
    } rows[] = {
        {"<>", "<>"},
        {"<", "<"},
        {"<>a", "%%%a"},
        {"a<>", "a<>"},
        {"<>" + std::string(253, 'x'), "%%%" + std::string(252, 'x')},
    };
    for (const auto& r : rows) {
        uint8_t buffer[257];
        std::memset(buffer, 0xEE, sizeof buffer);
        buffer[0] = static_cast<uint8_t>(r.in.size());
        std::memcpy(buffer + 1, r.in.data(), r.in.size());
        ExpandInterprocessPrefix(buffer);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]), r.out) << r.in;
        EXPECT_EQ(buffer[256], 0xEE) << "nothing past the 256-byte buffer";
    }
}

TEST_F(NamedSets, ADiamondNameIsTheInterprocessSetThatEveryProcessSees) {
    ASSERT_EQ(CreateEmptyNamedSet(open.db, Name("<>shared"), 1), noErr);
    ASSERT_EQ(CreateEmptyNamedSet(open.db, Name("mine"), 1), noErr);
    Handle shared = FindNamedSet(Name("<>shared"));
    ASSERT_NE(shared, nullptr);
    const struct {
        int16_t process;
        const char* name;
        bool found;
    } rows[] = {
        {1, "<>shared", true}, {1, "%shared", true}, {2, "<>shared", true}, {2, "%shared", true},
        {1, "mine", true},     {2, "mine", false},   {2, "shared", false},
    };
    for (const auto& r : rows) {
        processes.Use(r.process);
        Handle set = FindNamedSet(Name(r.name));
        EXPECT_EQ(set != nullptr, r.found) << r.process << " " << r.name;
        if (r.found && std::string(r.name).find("shared") != std::string::npos) {
            EXPECT_EQ(set, shared) << r.name;
        }
    }
    processes.Use(2);
    DeleteNamedSet(Name("%shared"));
    processes.Use(1);
    EXPECT_EQ(FindNamedSet(Name("<>shared")), nullptr);
}

TEST_F(NamedSets, UsingASetMadeBeforeRecordsWereDeletedSelectsOnlyLiveRecords) {
    SelectFirst(10, 10);
    State()->fRecord.fPosition = 0;
    ASSERT_EQ(CreateNamedSet(open.db, Name("before"), 1, 6), noErr);
    EXPECT_EQ(NamedSetCurrentRecord(FindNamedSet(Name("before"))), 6);
    // Records 3 and 5 are deleted: the chain 3 -> 5 -> end.
    SetSlots(1, 10, 3);
    SetRecordAddress(open.db, 3, 1, -(5 + 1), 0);
    SetRecordAddress(open.db, 5, 1, -(kFreeChainEnd + 1), 0);
    ResizeTableSelection(open.db, 1, 0);
    int16_t table = -1;
    int32_t position = -1;
    EXPECT_EQ(UseNamedSet(open.db, Name("before"), &table, &position), noErr);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 4, 6, 7, 8, 9}));
    EXPECT_EQ(position, 4) << "the position of its current record";
    // A missing set.
    EXPECT_EQ(UseNamedSet(open.db, Name("none"), &table, &position), kErrNamedSetMissing);
    EXPECT_EQ(table, 0);
}

TEST_F(NamedSets, ACycleInTheFreeChainEndsTheWalkWithADamagedAddress) {
    SelectFirst(10, 10);
    ASSERT_EQ(CreateNamedSet(open.db, Name("s"), 1, 0), noErr);
    SetSlots(1, 10, 3);
    SetRecordAddress(open.db, 3, 1, -(4 + 1), 0);
    SetRecordAddress(open.db, 4, 1, -(3 + 1), 0);
    int16_t table = 0;
    int32_t position = 0;
    EXPECT_EQ(UseNamedSet(open.db, Name("s"), &table, &position), -10503);
    EXPECT_EQ(table, 1);
}

TEST_F(NamedSets, MembershipIsAskedAndChangedOnlyForTheSetsTable) {
    SelectFirst(100, 20);
    ASSERT_EQ(CreateNamedSet(open.db, Name("s"), 1, 0), noErr);
    Handle set = FindNamedSet(Name("s"));
    EXPECT_EQ(NamedSetBitCount(set), 100);
    State()->fRecord.fCurrentRecord = 50;
    EXPECT_EQ(IsInNamedSet(Name("s"), 50), 0);
    EXPECT_EQ(ChangeNamedSetMembership(open.db, Name("s"), 1, true), noErr);
    EXPECT_EQ(IsInNamedSet(Name("s"), 50), 1);
    EXPECT_EQ(ChangeNamedSetMembership(open.db, Name("s"), 1, false), noErr);
    EXPECT_EQ(IsInNamedSet(Name("s"), 50), 0);
    // The current position's record when there is no current record.
    State()->fRecord.fCurrentRecord = -1;
    State()->fRecord.fPosition = 3;
    EXPECT_EQ(IsInNamedSet(Name("s"), -1), 1);
    // A set of another table is left alone.
    GetCurrentTableState(2)->fRecord.fCurrentRecord = 70;
    EXPECT_EQ(ChangeNamedSetMembership(open.db, Name("s"), 2, true), noErr);
    EXPECT_EQ(IsInNamedSet(Name("s"), 70), 0);
    EXPECT_EQ(IsInNamedSet(Name("s"), 5000), 0) << "beyond the bit count";
    gLastError = 0;
    EXPECT_EQ(IsInNamedSet(Name("none"), 1), 0);
    EXPECT_EQ(gLastError, kErrNamedSetMissing);
    EXPECT_EQ(ChangeNamedSetMembership(open.db, Name("none"), 1, true), kErrNamedSetMissing);
}

TEST_F(NamedSets, ArraysTheLockedSetAndQueryResultsBecomeSets) {
    SetSlots(1, 40);
    const int32_t records[] = {1, 30, 39, 40, 18000002};
    ASSERT_EQ(CreateNamedSetFromArray(open.db, 1, Name(std::string(90, 'n')), 5, records), noErr);
    Handle set = FindNamedSet(Name(std::string(80, 'n')));
    ASSERT_NE(set, nullptr) << "the name is cut to 80 characters";
    for (int32_t n : {1, 30, 39})
        EXPECT_EQ(IsInNamedSet(Name(std::string(80, 'n')), n), 1) << n;
    EXPECT_EQ(IsInNamedSet(Name(std::string(80, 'n')), 40), 0) << "beyond the slots";
    ASSERT_EQ(MakeLockedSet(open.db, 1, 2, records), noErr);
    EXPECT_EQ(IsInNamedSet(Name("LockedSet"), 30), 1);
    ASSERT_EQ(MakeLockedSet(open.db, 2, 0, nullptr), noErr);
    Handle locked = FindNamedSet(Name("LockedSet"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(NamedSetTable(locked), 2);
    EXPECT_EQ(IsInNamedSet(Name("LockedSet"), 30), 0);
    // A query's result goes to the destination name.
    gQueryDestinationName[0] = 1;
    gQueryDestinationName[1] = 'q';
    Handle bitmap = NewHandleClear(RecordSetBitmapBytes(40));
    (*bitmap)[1] = 0x02;
    ASSERT_EQ(StoreQueryResultInNamedSet(open.db, bitmap, nullptr, 1), noErr);
    EXPECT_EQ(IsInNamedSet(Name("q"), 9), 1);
    EXPECT_EQ(NamedSetCurrentRecord(FindNamedSet(Name("q"))), -1);
    ASSERT_EQ(StoreQueryResultInNamedSet(open.db, nullptr, nullptr, 1), noErr);
    EXPECT_EQ(IsInNamedSet(Name("q"), 9), 0);
    DisposeHandle(bitmap);
}

TEST_F(NamedSets, TheHighlightedRecordsSaveAsANamedSetWithTheirCompanion) {
    SelectFirst(600, 600);
    auto* highlighted = FromRef32As<VUserSet>(State()->fUserSet);
    ASSERT_NE(highlighted, nullptr);
    EXPECT_EQ(highlighted->Table(), 1);
    EXPECT_EQ(highlighted->AddSelectionRange(open.db, 10, 3), 3);
    EXPECT_EQ(highlighted->CountMembers(), 8);
    gInTransaction = 1;
    highlighted->AddTemporaryBitmap();
    highlighted->AddRecord(18000004);
    ASSERT_TRUE(highlighted->SaveAsNamedSet(Name("h")));
    for (int32_t n : {3, 10, 18000004})
        EXPECT_EQ(IsInNamedSet(Name("h"), n), 1) << n;
    EXPECT_EQ(IsInNamedSet(Name("h"), 11), 0);
    // Clearing inside the transaction takes the companion too.
    ClearNamedSet(Name("h"));
    EXPECT_EQ(FindNamedSet(Name("h")), nullptr);
    gNamedSetCompanionSwitch = true;
    EXPECT_EQ(FindNamedSet(Name("h")), nullptr);
    gNamedSetCompanionSwitch = false;
}

TEST_F(NamedSets, TheMainBitmapIsDetachedAttachedClearedAndFreed) {
    VUserSet set(1);
    set.AddRecord(5);
    int32_t bits = 0;
    Handle main = set.DetachMainBitmap(&bits);
    EXPECT_EQ(bits, 256);
    EXPECT_EQ(set.MainBitCount(), 0);
    ASSERT_NE(set.MainBitmap(), nullptr);
    EXPECT_EQ(GetHandleSize(set.MainBitmap()), 0);
    EXPECT_FALSE(set.RecordBitmapContains(5));
    set.AttachMainBitmap(main, bits);
    EXPECT_TRUE(set.RecordBitmapContains(5));
    EXPECT_EQ(set.CountMembers(), 1);
    set.ClearRecordBitmaps();
    EXPECT_FALSE(set.RecordBitmapContains(5));
    EXPECT_EQ(set.MainBitCount(), 256);
    EXPECT_EQ(set.CountMembers(), 0);
    set.FreeBitmaps();
    EXPECT_EQ(set.MainBitmap(), nullptr);
    EXPECT_EQ(set.MainBitCount(), 0);
}

TEST_F(NamedSets, ASetOfABitmapSelectionCopiesItsBitsAndClearsThemAll) {
    Make(Form::kBitmap, 100);
    ASSERT_EQ(CreateNamedSet(open.db, Name("b"), 1, 70), noErr);
    Handle set = FindNamedSet(Name("b"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(NamedSetCurrentRecord(set), RecordAt(70));
    EXPECT_EQ(NamedSetBitCount(set), kSlots);
    for (int32_t i : {0, 63, 64, 99})
        EXPECT_EQ(IsInNamedSet(Name("b"), RecordAt(i)), 1) << i;
    EXPECT_EQ(IsInNamedSet(Name("b"), 64), 0);
    NamedSetClearAll(open.db, set, 1);
    EXPECT_EQ(IsInNamedSet(Name("b"), RecordAt(0)), 0);
    EXPECT_EQ(IsInNamedSet(Name("b"), RecordAt(99)), 0);
}

TEST_F(NamedSets, AnInsertedSetHeadsTheChainItsNameSelects) {
    Handle set = NewHandleClear(kNamedSetHeaderSize + 2);
    (*set)[kNamedSetName] = 2;
    (*set)[kNamedSetName + 1] = '%';
    (*set)[kNamedSetName + 2] = 'x';
    InsertNamedSet(set);
    EXPECT_EQ(FindNamedSet(Name("<>x")), set);
    processes.Use(2);
    EXPECT_EQ(FindNamedSet(Name("%x")), set) << "an interprocess set";
    ASSERT_EQ(CreateEmptyNamedSet(open.db, Name("<>x"), 1), noErr);
    EXPECT_EQ(FindNamedSet(Name("<>x")), set) << "found, not made again";
}

} // namespace
