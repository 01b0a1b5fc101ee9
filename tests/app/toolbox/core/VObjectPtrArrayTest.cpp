/*
 * Checks how an object array writes itself to a record stream, reads itself back, and disposes of
 * its items. LongItem and LongList raise gAlive when made and lower it when destroyed, and
 * LongItem also logs its value in gDestroyed, so the fixture can compare lifetimes after every
 * test. KindArray writes a kind before each item and rebuilds items from it, while LongList stores
 * bare items of one class. Save and Load wrap the stream calls, and their bytes are compared with
 * tables written by hand. AddObject passes items in as 32-bit references.
 */
#include <gtest/gtest.h>
#include <kzmac/MacTypes.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Bytes.h"
#include "toolbox/core/RecordStream.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/SwappedLong.h"
#include "toolbox/core/VObjectPtrArray.h"

namespace {

using kztest::Bytes;

std::vector<int32_t> gDestroyed; // values of destroyed items, in order
// Counts live LongItems and LongLists together. It must be back at 0 when a test ends.
int gAlive = 0;

// These numbers also stand as literal bytes in the golden and bad streams below, so a change here
// must be made there too.
constexpr int32_t kKindLong = 7;
constexpr int32_t kKindNested = 8;
constexpr int32_t kKindBroken = 9;
// A failing item's code is expected to come out of the array's load unchanged.
constexpr int32_t kBrokenLoad = 203;

// An item whose stream data is one 32-bit value in the stream's byte order. Its destructor logs
// the value, which lets tests check the order of disposal as well as the number.
struct LongItem : VStreamableObject {
    explicit LongItem(int32_t v = 0) : value(v) { ++gAlive; }
    ~LongItem() override {
        --gAlive;
        gDestroyed.push_back(value);
    }
    int32_t LoadFromRecordStream(RecordStream* s, int32_t) override {
        return ReadSwappedLong(s, &value);
    }
    int32_t SaveToRecordStream(RecordStream* s, int32_t) override {
        return WriteSwappedLong(s, &value);
    }
    int32_t value;
};

// Reads nothing and fails. It is still a LongItem, so it is counted in gAlive and logs its value 0
// when the failed load disposes of it.
struct BrokenItem : LongItem {
    int32_t LoadFromRecordStream(RecordStream*, int32_t) override { return kBrokenLoad; }
};

// An untyped, owning array of LongItems.
struct LongList : VObjectPtrArray {
    // The third argument makes the array own its items and the fourth makes it untyped, in the
    // same order as KindArray passes them.
    LongList() : VObjectPtrArray(4, 0, true, false) { ++gAlive; }
    ~LongList() override { --gAlive; }
    // The kind is ignored because an untyped stream holds none; every item is a LongItem.
    VStreamableObject* CreateItem(int32_t) override { return new LongItem; }
};

// A typed array that makes its items by kind.
struct KindArray : VObjectPtrArray {
    explicit KindArray(bool owns = true, bool typed = true) : VObjectPtrArray(2, 0, owns, typed) {}
    // The null answer for an unknown kind is what the load reports as memFullErr.
    VStreamableObject* CreateItem(int32_t kind) override {
        switch (kind) {
        case kKindLong:
            return new LongItem;
        case kKindNested:
            return new LongList;
        case kKindBroken:
            return new BrokenItem;
        default:
            return nullptr;
        }
    }
    // The kind saved for an item must be one that CreateItem turns back into the same class, or
    // the saved bytes would load as something else. Whatever is not a LongList counts as a long
    // item.
    int32_t GetItemKind(VObject* object) override {
        return dynamic_cast<LongList*>(object) ? kKindNested : kKindLong;
    }
};

// An owning array of long items: typed ones made by kind, untyped ones all alike.
std::unique_ptr<VObjectPtrArray> MakeArray(bool typed) {
    if (typed) return std::unique_ptr<VObjectPtrArray>(new KindArray);
    return std::unique_ptr<VObjectPtrArray>(new LongList);
}

// Stores the object's 32-bit reference, so the object must come from VObject's own allocator; a
// stack object would give 0. A failed ASSERT leaves this helper but not the test that called it.
void AddObject(VObjectPtrArray& a, VObject* object) {
    uint32_t ref = ToRef32(object);
    ASSERT_NE(ref, 0u);
    ASSERT_GE(a.Add(&ref), 0);
}

// Reads the items in index order. An entry that is null or not a LongItem, such as a nested
// LongList, shows up as INT32_MIN instead of crashing the test.
std::vector<int32_t> Values(const VObjectPtrArray& a) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        auto* item = dynamic_cast<LongItem*>(a.GetObjectAt(i));
        out.push_back(item ? item->value : INT32_MIN);
    }
    return out;
}

// Sets the byte order before the first write, since the header is written in that order too. If
// the save fails, the bytes written so far are still returned.
Bytes Save(VObjectPtrArray& a, int16_t order) {
    MemoryRecordStream s;
    s.SetByteOrder(order);
    EXPECT_EQ(a.SaveToRecordStream(&s, 0), 0);
    return s.GetBytes();
}

// Returns the load's result unchecked, because many callers expect an error code.
int32_t Load(VObjectPtrArray& a, const Bytes& bytes, int16_t order = kRecordStreamBigEndian) {
    MemoryRecordStream s(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetByteOrder(order);
    return a.LoadFromRecordStream(&s, 0);
}

class ObjectPtrArrayTest : public ::testing::Test {
protected:
    // The counters are globals shared by the tests, so each test starts them afresh.
    void SetUp() override {
        gDestroyed.clear();
        gAlive = 0;
    }
    // Runs after the test body's local arrays are gone, so items still owned by an array at the
    // closing brace have been freed by now.
    void TearDown() override { EXPECT_EQ(gAlive, 0) << "objects leaked or freed twice"; }
};

// Version 1 negated, the count, then kind and data of each item; written from the layout.
const Bytes kGoldenTypedBig = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02,
                               0x00, 0x00, 0x00, 0x07, 0x11, 0x22, 0x33, 0x44,
                               0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFE};
// The first four bytes match the big-endian table because -1 is all ones in either order; the
// later fields are reversed.
const Bytes kGoldenTypedLittle = {0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,
                                  0x07, 0x00, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11,
                                  0x07, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
// Without kinds two items take 8 + 2 * 4 = 16 bytes, against 8 + 2 * 8 = 24 in the typed tables.
const Bytes kGoldenUntypedBig = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02,
                                 0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF, 0xFF, 0xFE};
// A long item, then a nested untyped array holding the value 1.
const Bytes kGoldenNested = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                             0x07, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x08, 0xFF, 0xFF,
                             0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01};

struct GoldenCase {
    bool typed;
    int16_t order;
    const Bytes* bytes;
};

const GoldenCase kGoldenCases[] = {
    {true, kRecordStreamBigEndian, &kGoldenTypedBig},
    {true, kRecordStreamLittleEndian, &kGoldenTypedLittle},
    {false, kRecordStreamBigEndian, &kGoldenUntypedBig},
};

TEST_F(ObjectPtrArrayTest, SavesTheGoldenBytesAndLoadsThemBack) {
    for (const auto& c : kGoldenCases) {
        auto a = MakeArray(c.typed);
        AddObject(*a, new LongItem(0x11223344));
        AddObject(*a, new LongItem(-2));
        // Comparing with fixed bytes catches a change made to both save and load, which a round
        // trip alone would miss.
        EXPECT_EQ(Save(*a, c.order), *c.bytes) << "typed " << c.typed << " order " << c.order;

        auto back = MakeArray(c.typed);
        EXPECT_EQ(Load(*back, *c.bytes, c.order), 0);
        EXPECT_EQ(Values(*back), (std::vector<int32_t>{0x11223344, -2}));
        EXPECT_EQ(Save(*back, c.order), *c.bytes);
    }
}

TEST_F(ObjectPtrArrayTest, NestedArraysRoundTrip) {
    KindArray a;
    AddObject(a, new LongItem(5));
    auto* nested = new LongList;
    AddObject(*nested, new LongItem(1));
    // From here the outer array owns the nested one, which owns its item, so destroying the outer
    // array frees all three objects.
    AddObject(a, nested);
    // The inner array writes its own header after its kind: 8 for the outer header, 8 for the long
    // item, then 4 + 8 + 4 for the nested part, 32 bytes in all.
    EXPECT_EQ(Save(a, kRecordStreamBigEndian), kGoldenNested);

    KindArray back;
    ASSERT_EQ(Load(back, kGoldenNested), 0);
    ASSERT_EQ(back.GetCount(), 2);
    auto* inner = dynamic_cast<LongList*>(back.GetObjectAt(1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Values(*inner), (std::vector<int32_t>{1}));
    EXPECT_EQ(Save(back, kRecordStreamBigEndian), kGoldenNested);
}

TEST_F(ObjectPtrArrayTest, ManyObjectsKeepTheirOrder) {
    KindArray a;
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 300; ++i) {
        // Gives distinct values from -4000 to 5269, so a swapped pair or a lost sign would show.
        values.push_back(i * 31 - 4000);
        AddObject(a, new LongItem(values.back()));
    }
    for (int16_t order : {kRecordStreamBigEndian, kRecordStreamLittleEndian}) {
        Bytes bytes = Save(a, order);
        // The header takes 8 bytes and each item 4 for its kind and 4 for its value, 2408 in all.
        EXPECT_EQ(bytes.size(), 8u + 300u * 8u);
        KindArray back;
        AddObject(back, new LongItem(99)); // replaced by the load
        EXPECT_EQ(Load(back, bytes, order), 0);
        EXPECT_EQ(Values(back), values);
    }
}

TEST_F(ObjectPtrArrayTest, EmptyArrayRoundTrips) {
    KindArray a;
    Bytes bytes = Save(a, kRecordStreamBigEndian);
    // An empty array still writes its header: version 1 negated, then a count of 0.
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    KindArray back;
    EXPECT_EQ(Load(back, bytes), 0);
    EXPECT_EQ(back.GetCount(), 0);
}

struct BadStreamCase {
    const char* what;
    bool typed;
    Bytes bytes;
    int32_t result;
    bool keepsOld; // refused before the array is touched
};

// The first value must be negative and have a positive counterpart, which 0x80000000 lacks in 32
// bits. A typed count is checked against the bytes left: 4 items need at least 16 bytes for their
// kinds, and 12 are there, so the array is refused untouched. A count of 2 with 14 bytes left
// passes that check and fails later, inside the second value. Untyped items have no kind to
// measure by, so a huge count there is found out by reading to the end.
const BadStreamCase kBadStreams[] = {
    {"positive first value", true, {0, 0, 0, 1, 0, 0, 0, 0}, kErrObjectArrayFormat, true},
    {"zero first value", true, {0, 0, 0, 0, 0, 0, 0, 0}, kErrObjectArrayFormat, true},
    {"lowest first value", true, {0x80, 0, 0, 0, 0, 0, 0, 0}, kErrObjectArrayFormat, true},
    {"short header", true, {0xFF, 0xFF}, kErrRecordStreamEnd, true},
    {"no count", true, {0xFF, 0xFF, 0xFF, 0xFF}, kErrRecordStreamEnd, true},
    {"negative count",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
     kErrObjectArrayFormat,
     true},
    {"huge count",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7},
     kErrObjectArrayFormat,
     true},
    {"count past the data",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 7},
     kErrObjectArrayFormat,
     true},
    {"data short of the count",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0},
     kErrRecordStreamEnd,
     false},
    {"unknown kind",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2},
     memFullErr,
     false},
    {"item fails to load",
     true,
     {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 2},
     kBrokenLoad,
     false},
    {"untyped huge count",
     false,
     {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7},
     kErrRecordStreamEnd,
     false},
};

TEST_F(ObjectPtrArrayTest, BadStreamsAnswerCodesAndLeakNothing) {
    for (const auto& c : kBadStreams) {
        {
            auto a = MakeArray(c.typed);
            AddObject(*a, new LongItem(42));
            // Taken after the old item is added, so a refused load must leave the arena exactly as
            // full as it was.
            size_t before = kzplat::ArenaBytesInUse();
            EXPECT_EQ(Load(*a, c.bytes), c.result) << c.what;
            if (c.keepsOld) {
                EXPECT_EQ(Values(*a), (std::vector<int32_t>{42})) << c.what;
                EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << c.what;
            } else {
                // Once loading has begun the old item is given up, and a failure leaves the array
                // empty, not half filled.
                EXPECT_EQ(a->GetCount(), 0) << c.what;
            }
            // Nothing near the crafted count was ever reserved.
            EXPECT_LT(a->GetByteSize(), 64) << c.what;
        }
        // Checked outside the inner block, after the array's destructor has disposed of what it
        // still held.
        EXPECT_EQ(gAlive, 0) << c.what;
    }
}

TEST_F(ObjectPtrArrayTest, VersionRefusedByTheClassFailsTheLoad) {
    struct OnlyVersionOne : KindArray {
        bool GetVersion(int32_t* version) override {
            // Compares before the next line overwrites the value, since the same pointer carries
            // the stream's version in and the class's version out.
            bool ok = *version == kObjectArrayVersion;
            *version = kObjectArrayVersion;
            return ok;
        }
    };
    OnlyVersionOne a;
    // The stream holds the version negated: 0xFFFFFFFE is -2, so the class is asked about version
    // 2 and refuses it.
    EXPECT_EQ(Load(a, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}), kErrObjectArrayFormat);
    EXPECT_EQ(Load(a, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 0);
    // The base class takes any version.
    KindArray any;
    // 0xFFFFFFF0 is -16, so version 16 is accepted here.
    EXPECT_EQ(Load(any, {0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0}), 0);
}

// A stream that accepts a fixed number of bytes, then answers "disk full".
class LimitedStream : public MemoryRecordStream {
public:
    explicit LimitedStream(int32_t limit) : fLimit(limit) {}
    RecordStreamResult WriteRaw(const void* source, int32_t count) override {
        // A write that would pass the limit is refused whole, so the stream holds no part of a
        // field.
        if (GetPos() + count > fLimit) return RecordStreamResult{203};
        return MemoryRecordStream::WriteRaw(source, count);
    }

private:
    int32_t fLimit;
};

TEST_F(ObjectPtrArrayTest, SaveStopsAtTheFirstFailure) {
    KindArray a;
    AddObject(a, new LongItem(1));
    AddObject(a, new LongItem(2));
    // Two items make six fields of 4 bytes. The limits stop the save at the version, the count,
    // the first kind, the first value and the second value.
    for (int32_t limit : {0, 4, 8, 12, 20}) {
        LimitedStream s(limit);
        EXPECT_EQ(a.SaveToRecordStream(&s, 0), 203) << limit;
        // What was written before the failure stays in the stream; the save does not take it back.
        EXPECT_EQ(s.GetBytes().size(), static_cast<size_t>(limit));
    }
    EXPECT_EQ(a.SaveToRecordStream(nullptr, 0), kErrRecordStreamParam);
    // Does not own its entries and holds one null reference. The save has no object to ask for
    // data, so it answers an error instead of writing a gap.
    KindArray withNull(false, true);
    uint32_t none = 0;
    withNull.Add(&none);
    MemoryRecordStream s;
    EXPECT_EQ(withNull.SaveToRecordStream(&s, 0), kErrNotSupported);
    EXPECT_EQ(withNull.LoadFromRecordStream(nullptr, 0), kErrRecordStreamParam);
}

TEST_F(ObjectPtrArrayTest, OwningArrayDisposesWhatItRemovesLastFirst) {
    {
        KindArray a;
        for (int32_t v = 0; v < 10; ++v)
            AddObject(a, new LongItem(v));
        // Index and value agree only until this call. Afterwards 5 to 9 sit one place lower, so
        // indexes 7 and 8 hold the values 8 and 9.
        a.DeleteItem(4);
        EXPECT_EQ(gDestroyed, (std::vector<int32_t>{4}));
        a.DeleteItem(9);     // outside now: nothing
        a.DeleteItems(7, 5); // cut to the two that remain
        EXPECT_EQ(gDestroyed, (std::vector<int32_t>{4, 9, 8}));
        // Seven items remain, so index 7 is just past the end; the next call has a count of 0.
        // Neither removes anything.
        a.DeleteItems(7, 1);
        a.DeleteItems(1, 0);
        EXPECT_EQ(Values(a), (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7}));
        // Indexes 1 and 2 hold the values 1 and 2, and the higher index is disposed of first.
        a.DeleteItems(1, 2);
        EXPECT_EQ(gDestroyed, (std::vector<int32_t>{4, 9, 8, 2, 1}));
        a.RemoveAll();
        EXPECT_EQ(gDestroyed, (std::vector<int32_t>{4, 9, 8, 2, 1, 7, 6, 5, 3, 0}));
        EXPECT_EQ(a.GetCount(), 0);
        AddObject(a, new LongItem(20));
        AddObject(a, new LongItem(21));
        // Clears the log so that the last check sees the destructor's work alone.
        gDestroyed.clear();
    }
    EXPECT_EQ(gDestroyed, (std::vector<int32_t>{21, 20})); // the destructor, last first
}

TEST_F(ObjectPtrArrayTest, NonOwningArrayLeavesItsObjects) {
    LongItem* items[3] = {new LongItem(1), new LongItem(2), new LongItem(3)};
    {
        KindArray a(false, true);
        for (auto* item : items)
            AddObject(a, item);
        a.DeleteItem(0);
        a.DeleteItems(0, 1);
        a.RemoveAll();
        // Leaves one entry in the array, so its destructor is tested too, not just the removing
        // calls.
        AddObject(a, items[0]);
    }
    EXPECT_TRUE(gDestroyed.empty());
    // The test still owns the three items and must free them, or TearDown would find them alive.
    for (auto* item : items)
        delete item;
}

// Copying references into an owning array would give its objects a second owner and a
// double delete; the copy is refused and both arrays keep what they had.
TEST_F(ObjectPtrArrayTest, CopyIntoAnOwningArrayIsRefused) {
    {
        KindArray source;
        KindArray target;
        AddObject(source, new LongItem(1));
        AddObject(target, new LongItem(2));
        EXPECT_FALSE(target.CopyFrom(&source));
        EXPECT_EQ(Values(target), (std::vector<int32_t>{2}));
        EXPECT_EQ(Values(source), (std::vector<int32_t>{1}));
        // Copying an array onto itself adds no second owner, so it succeeds even though the array
        // owns its items.
        EXPECT_TRUE(target.CopyFrom(&target));

        // A non-owning copy may share the references. It is declared after source and so destroyed
        // before it, while the shared object still lives.
        KindArray borrowed(false, true);
        EXPECT_TRUE(borrowed.CopyFrom(&source));
        EXPECT_EQ(Values(borrowed), (std::vector<int32_t>{1}));
        EXPECT_TRUE(gDestroyed.empty());
    }
    EXPECT_EQ(gDestroyed.size(), 2u); // each object deleted once, by its one owner
    EXPECT_EQ(gAlive, 0);
}

// Objects made during a load have no other owner until it succeeds. If a failed load left them
// alone because the array does not own its items, they would leak.
TEST_F(ObjectPtrArrayTest, FailedLoadDisposesEvenInANonOwningArray) {
    KindArray a(false, true);
    const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 7,
                         0,    0,    0,    1,    0, 0, 0, 9, 0, 0, 0, 2};
    EXPECT_EQ(Load(a, bytes), kBrokenLoad);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(gDestroyed.size(), 2u); // the loaded item and the one that failed
}

} // namespace
