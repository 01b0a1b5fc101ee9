/*
 * Pins down what the value base classes do when a subclass overrides almost nothing. Small stub
 * classes supply the required overrides, record the calls that reach them, or report a fixed
 * element count. The tests call inherited methods on these stubs and then read the returned
 * answers or the recorded arguments, so a changed default or a changed index shows up as a failed
 * expectation. The last test fixes the numeric kind codes and the size of the date record.
 */
#include <gtest/gtest.h>

#include "toolbox/core/VValue.h"

namespace {

// Overrides only what the protocol leaves pure, so every other answer is the default.
class BareValue : public VValueSingle {
public:
    // Recorder inherits this, so a clone of a Recorder is a plain BareValue without the recorded
    // fields.
    VValue* Clone() const override { return new BareValue; }
    bool IsComparable() const override { return false; }
    VValueKind GetValueKind() const override { return VValueKind::Long; }
    int32_t CompareTo(const VValue*, bool, int32_t) const override { return kCompareNotComparable; }
};

// Records what reaches it through the value protocol.
class Recorder : public BareValue {
public:
    void SetModified(bool flag, int32_t index) override {
        modifiedFlag = flag;
        modifiedIndex = index;
    }
    void Clear(int32_t index) override { clearedIndex = index; }
    void FromValueSameKind(const VValue* other, int32_t index) override {
        source = other;
        sourceIndex = index;
    }
    bool modifiedFlag = false;
    int32_t modifiedIndex = 0;
    int32_t clearedIndex = 0;
    const VValue* source = nullptr;
    int32_t sourceIndex = 0;
};

class BareMultiple : public VValueMultiple {
public:
    BareMultiple() : VValueMultiple(kDefaultListKind) {}
    int32_t GetCount() const override { return 3; }
    VItemRef* NewItemRef() override { return nullptr; }
};

TEST(VValue, DefaultsAnswerNeutralValuesAndSettersDoNothing) {
    BareValue v;
    // The value holds no elements, so the answers must not depend on the index, not even for 1000.
    const int32_t indices[] = {kCurrentElement, 0, 1, 1000};
    for (int32_t index : indices) {
        // The setters run first and with non-zero arguments: a default that kept the 7 would make
        // GetWord or GetLong below return it.
        v.FromBoolean(true, index);
        v.FromWord(7, index);
        v.FromLong(7, index);
        v.FromLong8(7, index);
        v.FromHour(7, index);
        v.FromReal(7.5, index);
        DateRecord d{1, 2, 2000};
        v.FromDate(d, index);
        v.FromValue(&v, index);
        v.FromString(nullptr, index);
        v.FromValueSameKind(&v, index);
        v.Clear(index);
        EXPECT_FALSE(v.GetBoolean(index));
        EXPECT_EQ(v.GetWord(index), 0);
        EXPECT_EQ(v.GetLong(index), 0);
        EXPECT_EQ(v.GetLong8(index), 0);
        EXPECT_EQ(v.GetHour(index), 0);
        EXPECT_EQ(v.GetReal(index), 0.0);
        // Filled with nines so that the zeros below prove GetDate writes the day, month and year
        // instead of leaving the record alone.
        DateRecord out{9, 9, 9};
        v.GetDate(out, index);
        EXPECT_EQ(out.day, 0);
        EXPECT_EQ(out.month, 0);
        EXPECT_EQ(out.year, 0);
        EXPECT_FALSE(v.IsModified(index));
        EXPECT_FALSE(v.IsNull(index));
    }
    EXPECT_FALSE(v.IsArray());
    EXPECT_FALSE(v.IsNumeric());
    char buffer[4] = {};
    // Getting the same pointer back means no bytes were written or read, which agrees with the raw
    // size of 0.
    EXPECT_EQ(v.SaveRaw(buffer, kCurrentElement), buffer);
    EXPECT_EQ(v.LoadRaw(buffer, kCurrentElement), buffer);
    EXPECT_EQ(v.GetRawSize(), 0);
    EXPECT_EQ(v.SaveToStream(nullptr, kStreamTagValue), kErrNotSupported);
}

TEST(VValue, SetNullStoresTheFlagAndCallsTheModifiedHook) {
    Recorder r;
    r.SetNull(true, 4);
    // Set through index 4 but read through the current element: a single value has one null flag,
    // whatever the index.
    EXPECT_TRUE(r.IsNull(kCurrentElement));
    EXPECT_TRUE(r.modifiedFlag);
    EXPECT_EQ(r.modifiedIndex, 4);
    r.SetNull(false, kCurrentElement);
    EXPECT_FALSE(r.IsNull(kCurrentElement));
}

TEST(VValue, CopyToValueAndGetValueReachTheTargetWithTheCurrentIndex) {
    BareValue source;
    Recorder target;
    source.CopyToValue(&target, 5);
    EXPECT_EQ(target.source, &source);
    // The caller's 5 is not passed on; the target is addressed at its own current element.
    EXPECT_EQ(target.sourceIndex, kCurrentElement);
    // Forgets any index left by CopyToValue, so the next expectation reads what GetValue passed to
    // Clear.
    target.clearedIndex = 0;
    source.GetValue(&target, 5);
    EXPECT_EQ(target.clearedIndex, kCurrentElement);
    source.CopyToValue(nullptr, 1); // no target: nothing
    source.GetValue(nullptr, 1);
}

TEST(VValueMultiple, AnswersKindZeroNoCloneAndDoesNotCompare) {
    BareMultiple m;
    BareValue other;
    EXPECT_EQ(m.GetValueKind(), VValueKind::Empty);
    EXPECT_EQ(m.Clone(), nullptr);
    EXPECT_FALSE(m.IsComparable());
    EXPECT_EQ(m.CompareTo(&other, false, kCurrentElement), kCompareNotComparable);
    // Even a comparison with itself is refused, so identity gives no shortcut to "equal".
    EXPECT_EQ(m.CompareTo(&m, true, 1), kCompareNotComparable);
    EXPECT_EQ(m.CompareTo(nullptr, false, 1), kCompareNotComparable);
    EXPECT_EQ(m.GetListKind(), kDefaultListKind);
    EXPECT_EQ(m.GetChildList(), nullptr);
    EXPECT_EQ(m.GetTotalCount(), 3);
    EXPECT_EQ(m.NewItemRefAt(1, 0), nullptr); // makes no references
}

TEST(VValueKind, CodesAreTheStoredOnes) {
    struct Case {
        VValueKind kind;
        int32_t code;
    };
    // Array codes here are the single code plus 99, as with Date 7 and DateArray 106. The single
    // codes have gaps (4, 11, 12), so inserting an enumerator without an explicit value would
    // shift the later ones.
    const Case cases[] = {
        {VValueKind::Empty, 0},         {VValueKind::Boolean, 1},
        {VValueKind::Word, 2},          {VValueKind::Long, 3},
        {VValueKind::Real, 5},          {VValueKind::Hour, 6},
        {VValueKind::Date, 7},          {VValueKind::String, 8},
        {VValueKind::Blob, 9},          {VValueKind::Picture, 10},
        {VValueKind::Pointer, 13},      {VValueKind::BooleanArray, 100},
        {VValueKind::WordArray, 101},   {VValueKind::LongArray, 102},
        {VValueKind::RealArray, 104},   {VValueKind::DateArray, 106},
        {VValueKind::StringArray, 107}, {VValueKind::PictureArray, 109},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int32_t>(c.kind), c.code);
    EXPECT_EQ(sizeof(DateRecord), 6u);
}

} // namespace
