/*
 * Puts the scalar kinds through their common base interface: what the getters answer, what the
 * setters keep, copying, ordering, times of day and text. The larger tests run over tables whose
 * rows hold functions that set or build a value, so that every check starts from fresh objects,
 * and the row's name is in the trace of a failure. The null flag is followed through many of the
 * operations, as they do not all treat it alike. Some tests also depend on things outside the
 * values: the system clock, the application resources and the installed engine.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Test.h>

#include "ApplicationResources.h"
#include "ScalarSupport.h"
#include "toolbox/core/VByteString.h"

using namespace scalartest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The 32-bit and 64-bit limits are where reals that are too large stop when they are read as
// integers.
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// ---- getters of each kind ----

struct GetCase {
    const char* name;
    VValueKind kind;
    // Works through the base class, so a row can also try a setter that its kind ignores.
    std::function<void(VValue&)> set;
    bool boolean;
    int16_t word;
    int32_t longValue;
    int64_t long8;
    int32_t hour;
    double real;
};

// A word is the low 16 bits of the 32-bit value: 70000 is 65536 + 4464 and reads as 4464. A real
// is cut towards zero, so -2.7 gives -2, and held to the 32-bit limits: 3e10 becomes the highest
// long, whose low half is all ones and reads as -1, and -3e10 the lowest, whose low half is 0. The
// 64-bit read has limits of its own, so 3e10 comes through whole and 1e19 does not. Times are
// false as booleans even when they are not zero.
const GetCase kGetCases[] = {
    {"bool true", VValueKind::Boolean, [](VValue& v) { v.FromBoolean(true, -1); }, true, 1, 1, 1, 1,
     1.0},
    {"bool false", VValueKind::Boolean, [](VValue& v) { v.FromLong(0, -1); }, false, 0, 0, 0, 0,
     0.0},
    {"word -5", VValueKind::Word, [](VValue& v) { v.FromWord(-5, -1); }, true, -5, -5, -5, -5,
     -5.0},
    {"long 70000", VValueKind::Long, [](VValue& v) { v.FromLong(70000, -1); }, true, 4464, 70000,
     70000, 70000, 70000.0},
    {"long -1", VValueKind::Long, [](VValue& v) { v.FromLong(-1, -1); }, true, -1, -1, -1, -1,
     -1.0},
    {"real -2.7", VValueKind::Real, [](VValue& v) { v.FromReal(-2.7, -1); }, true, -2, -2, -2, -2,
     -2.7},
    {"real 3e10", VValueKind::Real, [](VValue& v) { v.FromReal(3.0e10, -1); }, true, -1, kMax32,
     30000000000LL, kMax32, 3.0e10},
    {"real -3e10", VValueKind::Real, [](VValue& v) { v.FromReal(-3.0e10, -1); }, true, 0, kMin32,
     -30000000000LL, kMin32, -3.0e10},
    {"real 1e19", VValueKind::Real, [](VValue& v) { v.FromReal(1.0e19, -1); }, true, -1, kMax32,
     kMax64, kMax32, 1.0e19},
    {"real -1e19", VValueKind::Real, [](VValue& v) { v.FromReal(-1.0e19, -1); }, true, 0, kMin32,
     kMin64, kMin32, -1.0e19},
    {"real 70000.9", VValueKind::Real, [](VValue& v) { v.FromReal(70000.9, -1); }, true, 4464,
     70000, 70000, 70000, 70000.9},
    {"hour 3725", VValueKind::Hour, [](VValue& v) { v.FromHour(3725, -1); }, false, 3725, 3725,
     3725, 3725, 3725.0},
    {"hour 70000", VValueKind::Hour, [](VValue& v) { v.FromLong(70000, -1); }, false, 4464, 70000,
     70000, 70000, 70000.0},
    {"date", VValueKind::Date,
     [](VValue& v) {
         // The number getters answer 0 for a date, whatever day it holds.
         v.FromDate({3, 2, 2001}, -1);
     },
     false, 0, 0, 0, 0, 0.0},
    {"empty", VValueKind::Empty, [](VValue& v) { v.FromLong(7, -1); }, false, 0, 0, 0, 0, 0.0},
};

TEST(ScalarValues, GettersOfEveryKind) {
    for (const GetCase& c : kGetCases) {
        SCOPED_TRACE(c.name);
        auto v = Make(c.kind);
        // Make can answer nothing, and the next line uses the value.
        ASSERT_TRUE(v);
        c.set(*v);
        EXPECT_EQ(v->GetValueKind(), c.kind);
        EXPECT_EQ(v->GetBoolean(-1), c.boolean);
        EXPECT_EQ(v->GetWord(-1), c.word);
        EXPECT_EQ(v->GetLong(-1), c.longValue);
        EXPECT_EQ(v->GetLong8(-1), c.long8);
        EXPECT_EQ(v->GetHour(-1), c.hour);
        EXPECT_EQ(v->GetReal(-1), c.real);
    }
}

TEST(ScalarValues, NaNReadsAsLowestIntegerAndTrue) {
    VReal r(kNaN);
    EXPECT_EQ(r.GetLong(-1), kMin32);
    // The word is the low half of the lowest long, 0x80000000, and so 0, although the long itself
    // is far from it.
    EXPECT_EQ(r.GetWord(-1), 0);
    EXPECT_EQ(r.GetLong8(-1), kMin64);
    // A NaN is not equal to zero, and that is enough to make it true.
    EXPECT_TRUE(r.GetBoolean(-1));
    VBoolean b;
    b.FromReal(kNaN, -1);
    EXPECT_TRUE(b.GetBoolean(-1));
    VLong l;
    l.FromReal(kNaN, -1);
    EXPECT_EQ(l.GetLong(-1), kMin32);
}

// ---- setters of each kind ----

struct SetCase {
    const char* name;
    VValueKind kind;
    std::function<void(VValue&)> set;
    int64_t long8; // read back through GetLong8
    double real;   // and through GetReal
};

// Integers that are too wide lose their high bits, while reals stop at the limits: 0x100000005
// gives the long 5, but 1e300 gives the highest long. The word from 0x1234568765 keeps 0x8765,
// whose top bit makes it negative: 34661 - 65536 = -30875. From -70000.9 it takes -70000 and then
// -70000 + 65536 = -4464. A double has no room for 2 to the 53rd plus 1 and drops to the even
// neighbour. The boolean from 1 << 40 has 32 zero low bits, so a test of those alone would give
// false.
const SetCase kSetCases[] = {
    {"word from long 70000", VValueKind::Word, [](VValue& v) { v.FromLong(70000, -1); }, 4464,
     4464.0},
    {"word from long8", VValueKind::Word, [](VValue& v) { v.FromLong8(0x1234568765LL, -1); },
     0x8765 - 0x10000, 0x8765 - 0x10000},
    {"word from hour", VValueKind::Word, [](VValue& v) { v.FromHour(65537, -1); }, 1, 1.0},
    {"word from real", VValueKind::Word, [](VValue& v) { v.FromReal(-70000.9, -1); }, -4464,
     -4464.0},
    {"word from bool", VValueKind::Word, [](VValue& v) { v.FromBoolean(true, -1); }, 1, 1.0},
    {"long from long8", VValueKind::Long, [](VValue& v) { v.FromLong8(0x100000005LL, -1); }, 5,
     5.0},
    {"long from real", VValueKind::Long, [](VValue& v) { v.FromReal(1e300, -1); }, kMax32, kMax32},
    {"long from word", VValueKind::Long, [](VValue& v) { v.FromWord(-3, -1); }, -3, -3.0},
    {"real from long8", VValueKind::Real,
     [](VValue& v) { v.FromLong8((int64_t{1} << 53) + 1, -1); }, int64_t{1} << 53,
     9007199254740992.0},
    {"real from long8 min", VValueKind::Real, [](VValue& v) { v.FromLong8(kMin64, -1); }, kMin64,
     -9223372036854775808.0},
    {"real from hour", VValueKind::Real, [](VValue& v) { v.FromHour(-7, -1); }, -7, -7.0},
    {"bool from word", VValueKind::Boolean, [](VValue& v) { v.FromWord(-2, -1); }, 1, 1.0},
    {"bool from long8", VValueKind::Boolean, [](VValue& v) { v.FromLong8(int64_t{1} << 40, -1); },
     1, 1.0},
    {"bool from real", VValueKind::Boolean, [](VValue& v) { v.FromReal(0.0, -1); }, 0, 0.0},
    {"hour from real", VValueKind::Hour, [](VValue& v) { v.FromReal(59.9, -1); }, 59, 59.0},
    {"hour from long8", VValueKind::Hour, [](VValue& v) { v.FromLong8(0x1FFFFFFFFLL, -1); }, -1,
     -1.0},
    {"hour ignores bool", VValueKind::Hour, [](VValue& v) { v.FromBoolean(true, -1); }, 0, 0.0},
    {"date ignores long", VValueKind::Date, [](VValue& v) { v.FromLong(5, -1); }, 0, 0.0},
};

TEST(ScalarValues, SettersOfEveryKind) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.name);
        auto v = Make(c.kind);
        // Each setter starts from a null value. The getters do not look at the flag, so the rows
        // whose setter does nothing still read as 0.
        v->SetNull(true, -1);
        c.set(*v);
        // The wide read would show a value kept wider than its kind, such as a word that still
        // held 70000.
        EXPECT_EQ(v->GetLong8(-1), c.long8);
        EXPECT_EQ(v->GetReal(-1), c.real);
    }
}

TEST(ScalarValues, SettersMarkNotNullUnlessTheyDoNothing) {
    // Dates are left out because FromLong does nothing to them.
    const VValueKind kinds[] = {VValueKind::Boolean, VValueKind::Word, VValueKind::Long,
                                VValueKind::Real, VValueKind::Hour};
    for (VValueKind kind : kinds) {
        auto v = Make(kind);
        v->SetNull(true, -1);
        v->FromLong(1, -1);
        EXPECT_FALSE(v->IsNull(-1)) << static_cast<int>(kind);
    }
    VHour h;
    h.SetNull(true, -1);
    h.FromBoolean(true, -1); // not a setter of times
    EXPECT_TRUE(h.IsNull(-1));
}

// ---- values from values ----

TEST(ScalarValues, FromValueTakesTheNullFlagAndReadsOnlyWhenNotNull) {
    // Each target starts at 1 and the source holds 5, so the number shows whether the source was
    // read, apart from what happened to the flag.
    const VValueKind kinds[] = {VValueKind::Boolean, VValueKind::Word, VValueKind::Long,
                                VValueKind::Real, VValueKind::Hour};
    for (VValueKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto target = Make(kind);
        target->FromLong(1, -1);
        VLong source(5);
        source.SetNull(true, -1);
        target->FromValue(&source, -1);
        EXPECT_TRUE(target->IsNull(-1));
        // With a null source only the flag is taken; the target keeps its old 1.
        EXPECT_EQ(target->GetLong8(-1), 1);
        source.SetNull(false, -1);
        target->FromValue(&source, -1);
        EXPECT_FALSE(target->IsNull(-1));
        // A boolean turns the 5 into true, which reads back as 1.
        EXPECT_EQ(target->GetLong(-1), kind == VValueKind::Boolean ? 1 : 5);
    }
    // A real source is read through its 32-bit form, except by a real.
    VReal half(2.5);
    VLong l;
    l.FromValue(&half, -1);
    EXPECT_EQ(l.GetLong(-1), 2);
    VReal r;
    r.FromValue(&half, -1);
    EXPECT_EQ(r.GetReal(-1), 2.5);
    // Dates take nothing from FromValue.
    VDate d({1, 2, 2003});
    d.FromValue(&half, -1);
    DateRecord got{};
    d.GetDate(got, -1);
    // The year is still the one from the constructor, not 0 and not anything made from 2.5.
    EXPECT_EQ(got.year, 2003);
}

TEST(ScalarValues, FromValueSameKindCopiesValueAndNullFlag) {
    VReal source(-7.25);
    source.SetNull(true, -1);
    VReal r;
    r.FromValueSameKind(&source, -1);
    // Here the number is copied although the source is null, where FromValue would have left the
    // old one.
    EXPECT_EQ(r.GetReal(-1), -7.25);
    EXPECT_TRUE(r.IsNull(-1));
    VHour h;
    VLong seconds(90);
    // The source need not be of the same kind: the time reads the long as 90 seconds and takes its
    // flag, which is not set.
    h.FromValueSameKind(&seconds, -1);
    EXPECT_EQ(h.GetLong(-1), 90);
    EXPECT_FALSE(h.IsNull(-1));
}

TEST(ScalarValues, CopyToValueAndGetValueUseTheTablesSetters) {
    VBoolean b(true);
    VReal r;
    b.CopyToValue(&r, -1);
    EXPECT_EQ(r.GetReal(-1), 1.0);
    VHour h(3725);
    VWord w;
    h.CopyToValue(&w, -1);
    EXPECT_EQ(w.GetWord(-1), 3725);
    VHour copy;
    h.GetValue(&copy, -1);
    EXPECT_EQ(copy.GetHour(-1), 3725);
    // April has 30 days, so this day has to count as 1 May by the time the copies are compared
    // below.
    VDate d({31, 4, 2001});
    VDate other;
    d.GetValue(&other, -1);
    EXPECT_EQ(other.CompareToDate({1, 5, 2001}), 0);
    // Dates keep the protocol's default: the target takes it through its same-kind setter.
    VDate copied;
    d.CopyToValue(&copied, -1);
    EXPECT_EQ(copied.CompareToDate({1, 5, 2001}), 0);
}

TEST(ScalarValues, CloneAndClearGiveNotNullValues) {
    const VValueKind kinds[] = {VValueKind::Boolean, VValueKind::Word, VValueKind::Long,
                                VValueKind::Real,    VValueKind::Hour, VValueKind::Date};
    for (VValueKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto v = Make(kind);
        // One of the two setters reaches each kind: a date ignores the first and takes its day
        // from the second.
        v->FromLong(1, -1);
        v->FromDate({2, 3, 2004}, -1);
        v->SetNull(true, -1);
        std::unique_ptr<VValue> clone(v->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetValueKind(), kind);
        // The null flag is not cloned, while the value is: the comparison gives 0 although v is
        // still null.
        EXPECT_FALSE(clone->IsNull(-1));
        EXPECT_EQ(clone->CompareTo(v.get(), false, -1), 0);
        v->Clear(-1);
        // Clearing gives a zero that is not null.
        EXPECT_FALSE(v->IsNull(-1));
        EXPECT_EQ(v->GetLong8(-1), 0);
        // Filled with nines beforehand, so the sum is 0 only if GetDate writes the record, even
        // for kinds that hold no date.
        DateRecord d{9, 9, 9};
        v->GetDate(d, -1);
        EXPECT_EQ(d.day + d.month + d.year, 0);
    }
    DateRecord shared{5, 6, 2000};
    // The clone of a view is a VDate with storage of its own. Writing 1999 to it must not reach
    // the record that the view shares.
    VDateInMem view(&shared);
    std::unique_ptr<VValue> clone(view.Clone());
    EXPECT_NE(dynamic_cast<VDate*>(clone.get()), nullptr);
    clone->FromDate({1, 1, 1999}, -1);
    EXPECT_EQ(shared.year, 2000);
}

TEST(ScalarValues, EmptyStaysNullAndOrdersNothing) {
    VEmpty e;
    EXPECT_TRUE(e.IsNull(-1));
    // Neither lifting the flag nor setting a number has any effect, so an empty value can be
    // handed to the common calls without turning into something else.
    e.SetNull(false, -1);
    e.FromLong(4, -1);
    EXPECT_TRUE(e.IsNull(-1));
    EXPECT_EQ(e.GetLong(-1), 0);
    EXPECT_FALSE(e.IsComparable());
    EXPECT_EQ(e.GetRawSize(), 0);
    VLong l(1);
    EXPECT_EQ(e.CompareTo(&l, false, -1), kCompareNotComparable);
    // Not even equal to itself, so a search by comparison will not find an empty value.
    EXPECT_EQ(e.CompareTo(&e, false, -1), kCompareNotComparable);
    std::unique_ptr<VValue> clone(e.Clone());
    EXPECT_TRUE(clone->IsNull(-1));
    EXPECT_EQ(clone->GetValueKind(), VValueKind::Empty);
}

TEST(ScalarValues, KindsAndFlags) {
    struct Row {
        VValueKind kind;
        bool numeric;
        bool comparable;
        int32_t rawSize;
    };
    // Numeric and comparable are separate answers: booleans, times and dates can be ordered but do
    // not count as numbers. The sizes are those of the raw form, where a boolean takes one byte.
    const Row rows[] = {
        {VValueKind::Empty, false, false, 0}, {VValueKind::Boolean, false, true, 1},
        {VValueKind::Word, true, true, 2},    {VValueKind::Long, true, true, 4},
        {VValueKind::Real, true, true, 8},    {VValueKind::Hour, false, true, 4},
        {VValueKind::Date, false, true, 6},
    };
    for (const Row& row : rows) {
        auto v = Make(row.kind);
        EXPECT_EQ(v->IsNumeric(), row.numeric) << static_cast<int>(row.kind);
        EXPECT_EQ(v->IsComparable(), row.comparable) << static_cast<int>(row.kind);
        EXPECT_EQ(v->GetRawSize(), row.rawSize) << static_cast<int>(row.kind);
        EXPECT_FALSE(v->IsArray());
    }
}

// ---- comparisons ----

struct CompareCase {
    const char* name;
    std::function<VValue*()> a;
    std::function<VValue*()> b;
    // The sign of a against b, or the not-comparable code, which is not an order and must not be
    // taken for a plain less.
    int32_t expected;
};

// The left side decides how the right side is read. A boolean reads it as true or false, so true
// equals 5. A word or a long reads it as an integer, so 5 equals 5.9, and 3 is above 2.5, read as
// 2. A NaN on either side gives -1, even against another NaN, so changing the sides does not
// change the sign, and a sort cannot rely on an order there. A long reads an empty value as 0 and
// finds it equal, but the other way round there is no order.
const CompareCase kCompareCases[] = {
    {"real 0.1 vs long 0", [] { return new VReal(0.1); }, [] { return new VLong(0); }, 1},
    {"real 0.1 vs real 0.1", [] { return new VReal(0.1); }, [] { return new VReal(0.1); }, 0},
    {"real 0.1 vs real 0.1+eps", [] { return new VReal(0.1); },
     [] { return new VReal(std::nextafter(0.1, 1.0)); }, -1},
    {"real NaN vs real 1", [] { return new VReal(kNaN); }, [] { return new VReal(1.0); }, -1},
    {"real 1 vs real NaN", [] { return new VReal(1.0); }, [] { return new VReal(kNaN); }, -1},
    {"real NaN vs NaN", [] { return new VReal(kNaN); }, [] { return new VReal(kNaN); }, -1},
    {"bool true vs long 5", [] { return new VBoolean(true); }, [] { return new VLong(5); }, 0},
    {"bool true vs long 0", [] { return new VBoolean(true); }, [] { return new VLong(0); }, 1},
    {"bool false vs bool true", [] { return new VBoolean(false); },
     [] { return new VBoolean(true); }, -1},
    {"word -1 vs long 70000", [] { return new VWord(-1); }, [] { return new VLong(70000); }, -1},
    {"word 5 vs real 5.9", [] { return new VWord(5); }, [] { return new VReal(5.9); }, 0},
    {"long -1 vs long 1 signed", [] { return new VLong(-1); }, [] { return new VLong(1); }, -1},
    {"long 3 vs real 2.5", [] { return new VLong(3); }, [] { return new VReal(2.5); }, 1},
    {"hour 60 vs long 59", [] { return new VHour(60); }, [] { return new VLong(59); }, 1},
    {"hour 60 vs hour 60", [] { return new VHour(60); }, [] { return new VHour(60); }, 0},
    {"date later year",
     [] {
         // The month is the earlier one of the two, so only a comparison that starts with the year
         // gives 1.
         return new VDate({5, 6, 2000});
     },
     [] {
         return new VDate({4, 7, 1999});
     },
     1},
    {"date earlier month",
     [] {
         // The day is the later one, but the month is looked at first.
         return new VDate({30, 5, 2000});
     },
     [] {
         return new VDate({1, 6, 2000});
     },
     -1},
    {"date later day",
     [] {
         return new VDate({2, 6, 2000});
     },
     [] {
         return new VDate({1, 6, 2000});
     },
     1},
    {"date equal",
     [] {
         return new VDate({1, 6, 2000});
     },
     [] {
         return new VDate({1, 6, 2000});
     },
     0},
    {"date vs long reads zero date",
     [] {
         // A long has no date to give and reads as all zeros, so even 1/1/1 is later.
         return new VDate({1, 1, 1});
     },
     [] { return new VLong(9); }, 1},
    {"long vs empty", [] { return new VLong(0); }, [] { return new VEmpty(); }, 0},
    {"empty vs long", [] { return new VEmpty(); }, [] { return new VLong(0); }, -1000},
};

TEST(ScalarValues, ComparisonTable) {
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VValue> a(c.a()), b(c.b());
        EXPECT_EQ(a->CompareTo(b.get(), false, -1), c.expected);
    }
}

TEST(ScalarValues, CompareWithNoOtherValueIsNotAnOrder) {
    VLong l(1);
    EXPECT_EQ(l.CompareTo(nullptr, false, -1), kCompareNotComparable);
    // A missing source leaves the value alone in all three setters.
    l.FromValue(nullptr, -1);
    l.FromValueSameKind(nullptr, -1);
    l.FromString(nullptr, -1);
    EXPECT_EQ(l.GetLong(-1), 1);
}

// ---- times of day ----

TEST(ScalarValues, HourParts) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
    VHour h(3725);
    EXPECT_EQ(h.GetHours(), 1);
    EXPECT_EQ(h.GetMinutes(), 2);
    EXPECT_EQ(h.GetSeconds(), 5);
    // Only the minutes are replaced: 3600 + 10 * 60 + 5 = 4205.
    h.SetMinutes(10);
    EXPECT_EQ(h.GetLong(-1), 4205);
    h.SetHours(3);
    EXPECT_EQ(h.GetLong(-1), 3 * 3600 + 10 * 60 + 5);
    h.SetSeconds(59);
    EXPECT_EQ(h.GetLong(-1), 3 * 3600 + 10 * 60 + 59);
    // With division that cuts towards zero each part carries the sign, and the parts still add up:
    // -3600 - 120 - 5 = -3725.
    VHour negative(-3725); // truncating division
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMinutes(), -2);
    EXPECT_EQ(negative.GetSeconds(), -5);
    negative.SetNull(true, -1);
    // Setting one part leaves the null flag on, unlike the setters of a whole value.
    negative.SetSeconds(0);
    EXPECT_TRUE(negative.IsNull(-1));
}

TEST(ScalarValues, CurrentTimeAndDateComeFromTheSystemClock) {
    // 2004-04-07 16:06:30 local, counted from 1904.
    DateTimeRec when{2004, 4, 7, 16, 6, 30, 0};
    uint32_t seconds = 0;
    DateToSeconds(&when, &seconds);
    // The clock is set before either value reads it, so the expected numbers do not depend on when
    // the test runs.
    kzplat::SetWallClock(seconds);
    VHour h;
    h.SetNull(true, -1);
    h.SetToCurrentTime();
    // The time is counted from midnight and holds nothing of the day.
    EXPECT_EQ(h.GetLong(-1), 16 * 3600 + 6 * 60 + 30);
    EXPECT_FALSE(h.IsNull(-1));
    VDate d;
    d.SetNull(true, -1);
    d.SetToCurrentDate();
    // Day first here, where the clock's record above has the year first.
    EXPECT_EQ(d.CompareToDate({7, 4, 2004}), 0);
    EXPECT_FALSE(d.IsNull(-1));
}

TEST(ScalarValues, HourFromStringAsksTheEngineAndIsNeverNull) {
    VMacStr<31> text;
    text.SetNull(true, -1);
    VHour h(5);
    h.SetNull(true, -1);
    h.FromString(&text, -1); // no engine: a time of 0
    EXPECT_EQ(h.GetLong(-1), 0);
    EXPECT_FALSE(h.IsNull(-1));
    EngineInstalled installed;
    installed.engine.timeAnswer = 45000;
    h.SetNull(true, -1);
    h.FromString(&text, -1);
    // The engine is asked although the string is null, and the time that comes back is not null.
    // The other numbers take the string's flag instead.
    EXPECT_EQ(installed.engine.timeCalls, 1);
    EXPECT_EQ(h.GetLong(-1), 45000);
    EXPECT_FALSE(h.IsNull(-1));
    text.FromMacCString("12:30:00");
    installed.engine.timeAnswer = -1; // whatever the engine answers is kept
    h.FromString(&text, -1);
    // Shows that the engine is given the text as it stands, with nothing read out of it
    // beforehand.
    EXPECT_EQ(installed.engine.lastText, "12:30:00");
    EXPECT_EQ(h.GetLong(-1), -1);
    EXPECT_FALSE(h.IsNull(-1));
}

TEST(ScalarValues, FromStringTakesTheStringsNullFlag) {
    VMacStr<31> text;
    text.FromMacCString("42");
    VLong l(7);
    l.FromString(&text, -1);
    EXPECT_EQ(l.GetLong(-1), 42);
    VReal r;
    r.FromString(&text, -1);
    EXPECT_EQ(r.GetReal(-1), 42.0);
    VWord w;
    w.FromString(&text, -1);
    EXPECT_EQ(w.GetWord(-1), 42);
    text.SetNull(true, -1);
    l.FromString(&text, -1);
    // Only the flag changes; the number is the one read from the text earlier.
    EXPECT_TRUE(l.IsNull(-1));
    EXPECT_EQ(l.GetLong(-1), 42); // not read when null
    // A boolean reads the string even when it is null.
    VBoolean b(false);
    b.FromString(&text, -1);
    // The flag is taken from the string all the same, so the boolean is null and yet holds what
    // the text says.
    EXPECT_TRUE(b.IsNull(-1));
    EXPECT_EQ(b.GetBoolean(-1), text.GetBoolean(-1));
}

// ---- values as text ----

TEST(ScalarValues, FormattedStrings) {
    kztest::ApplicationResourcesInChain resources; // the time separator
    VMacStr<255> out;
    // Without a format the number comes out as its plain text, and the target, which is used again
    // and again below, is overwritten each time.
    VLong(-1234).GetFormattedString(&out, nullptr, -1);
    EXPECT_EQ(Text(out), "-1234");
    EXPECT_FALSE(out.IsNull(-1));
    VWord(77).GetFormattedString(&out, nullptr, -1);
    EXPECT_EQ(Text(out), "77");
    VReal(1.5).GetFormattedString(&out, nullptr, -1);
    EXPECT_EQ(Text(out), "1.5");
    VReal(kNaN).GetFormattedString(&out, nullptr, -1);
    // The target still held 1.5, so the empty text shows that it was cleared and not just left.
    EXPECT_EQ(Text(out), "");

    // Times and dates: the format's number picks the text form.
    VMacStr<255> expected;
    VMacStr<15> format;
    // For times and dates the format is read as a number and is not a pattern.
    format.FromMacCString("2");
    VHour(3725).GetFormattedString(&out, &format, -1);
    // Built by the string's own call, so the check ties the two together without fixing the text.
    // Only the default form of a time is spelled out below.
    expected.SetTimeText(3725, 2);
    EXPECT_EQ(Text(out), Text(expected));
    VHour(3725).GetFormattedString(&out, nullptr, -1);
    expected.SetTimeText(3725, 0);
    EXPECT_EQ(Text(out), Text(expected));
    EXPECT_EQ(Text(out), "01:02:05");
    VDate({3, 2, 2001}).GetFormattedString(&out, &format, -1);
    expected.SetDateText({3, 2, 2001}, 2);
    EXPECT_EQ(Text(out), Text(expected));

    // Numbers then take the numeric display format, booleans the alphanumeric one.
    VMacStr<31> numeric;
    // For numbers the format is a pattern, applied to the plain text; the expected string goes
    // through the same two steps.
    numeric.FromMacCString("###0.00");
    VLong(12).GetFormattedString(&out, &numeric, -1);
    expected.FromLong(12, -1);
    expected.ApplyNumericFormat(numeric);
    EXPECT_EQ(Text(out), Text(expected));
    // Without this the check above would also pass if the pattern did nothing on both sides.
    EXPECT_NE(Text(out), "12");
    VMacStr<31> alpha;
    alpha.FromMacCString("[####]");
    VBoolean(true).GetFormattedString(&out, &alpha, -1);
    expected.FromBoolean(true, -1);
    expected.ApplyAlphaFormat(alpha);
    EXPECT_EQ(Text(out), Text(expected));
}

TEST(ScalarValues, StringsTakeScalarsThroughTheirText) {
    VMacStr<63> s;
    VLong source(99);
    s.FromValue(&source, -1);
    EXPECT_EQ(Text(s), "99");
}

} // namespace
