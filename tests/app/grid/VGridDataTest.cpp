// The array-variable data source over real interprocess variables: cells by array type, row
// insertion and deletion, the change stamp, forged arrays, the "GVDT" chunk in both byte orders
// and the stream record.
#include "grid/VGridData.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "GridVariableRefs.h"
#include "KzPluginTypes.h"
#include "ShellTestSupport.h"
#include "ToolboxText.h"
#include "dbfiles/IffStreams.h"
#include "language/ArrayCells.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VStream.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::Hex;

using gridtest::Ref;

// The tests share one pattern: a hand-built cell goes into the interprocess table with Store, a
// VGridVarData is bound to the same name, and Read or CountOf looks the variable up again after
// each change, so what is checked is the variable itself and not the source's own idea of it.
class VGridDataTest : public kztest::ShellTest {
protected:
    // The table has to exist before the first Store or BindVariable. The language error is cleared
    // because a pending one makes InsertRows and DeleteRows report success without touching the
    // array.
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        gLanguageRuntimeError = 0;
        // Every growth moves its block, so that a growth is an allocation that can fail.
        kzplat::SetHeapScramble(true);
    }
    // This is not a plain mirror of SetUp: the variable table is released and its global cleared
    // while the shell is still up, and the language globals are unregistered only after the base
    // class has torn down.
    void TearDown() override {
        kzplat::SetHeapScramble(false);
        gLanguageRuntimeError = 0;
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
    // On success the table takes over the cell's storage, so callers do not dispose of it
    // afterwards. A failed ASSERT here only leaves this helper and the calling test goes on.
    static void Store(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &cell));
    }
    // The cell is a shallow copy: its count is a snapshot, but its data handle is the variable's
    // own. Tests forge elements by writing through it, and must read again after a resize to see
    // the new count.
    static ValueCell Read(const char* name) {
        ValueCell c{};
        GetVariable(nullptr, kVariableScopeInterprocess, Ref(name).bytes, &c);
        return c;
    }
    static int32_t CountOf(const char* name) { return GetArraySize(Read(name)); }
    // A source bound to the interprocess variable.
    static std::unique_ptr<VGridVarData> Bound(const char* name, uint8_t kind = 1) {
        // The data kind is set before binding because binding turns an undefined variable into an
        // array of that kind. In the other order a new variable would get the array type of the
        // default kind, 1.
        auto d = std::make_unique<VGridVarData>();
        d->SetDataKind(kind);
        d->BindVariable(Ref(name).bytes, kVariableScopeInterprocess);
        return d;
    }
    // The elements given are numbered from 1. Element 0 exists besides them and is not part of the
    // count.
    static void Booleans(const char* name, const std::vector<bool>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyBooleanArray(c));
        for (bool b : elements)
            ASSERT_TRUE(AppendBooleanArrayElement(c, b));
        Store(name, c);
    }
    static void Reals(const char* name, const std::vector<double>& elements) {
        ValueCell c{};
        ASSERT_TRUE(InitEmptyRealArray(c));
        for (double x : elements)
            ASSERT_TRUE(AppendRealArrayElement(c, x));
        Store(name, c);
    }
};

// Goes through a Pascal string, a length byte and then up to 255 Mac characters, so longer text
// would be cut at 255.
std::string TextOf(VValue* v) {
    VMacText t;
    v->GetFormattedString(&t, nullptr, kCurrentElement);
    uint8_t s[256] = {0};
    t.ToPString(s, 255, kCharSetMac);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST_F(VGridDataTest, InsertingIntoABooleanArrayPastItsEndAppends) {
    Booleans("b", {true, true, true, true, true});
    auto d = Bound("b", 7);
    // Position 10 lies past the five elements, so the three new ones become 6 to 8 and leave no
    // gap.
    ASSERT_TRUE(d->InsertRows(10, 3));
    const ValueCell c = Read("b");
    EXPECT_EQ(GetArraySize(c), 8);
    // Booleans are packed one to a bit and element 0 takes a bit too: 8 elements need 9 bits,
    // hence 2 bytes.
    EXPECT_EQ(GetHandleSize(c.uValue.fArray.fData.get()), 2);
    for (int32_t i = 1; i <= 8; ++i)
        EXPECT_EQ(GetBooleanArrayElement(c, i), i <= 5) << i;
    // In the middle: the elements from the position move up.
    ASSERT_TRUE(d->InsertRows(2, 1));
    // Inserting one at 2 leaves element 1, makes 2 false, moves the old 2 to 5 (true) to 3 to 6,
    // and the old 6 to 8 (false) to 7 to 9. The checks at 6 and 7 catch a shift that is off by
    // one.
    const ValueCell m = Read("b");
    EXPECT_EQ(GetArraySize(m), 9);
    EXPECT_TRUE(GetBooleanArrayElement(m, 1));
    EXPECT_FALSE(GetBooleanArrayElement(m, 2));
    EXPECT_TRUE(GetBooleanArrayElement(m, 3));
    EXPECT_TRUE(GetBooleanArrayElement(m, 6));
    EXPECT_FALSE(GetBooleanArrayElement(m, 7));
}

TEST_F(VGridDataTest, DeletingAtZeroRefusesRealsAndTakesBooleanElementZero) {
    Reals("r", {1, 2, 3});
    auto r = Bound("r", 3);
    // Row 0 can be read as a cell, but a real array does not let it be deleted. The Boolean array
    // below does.
    EXPECT_FALSE(r->DeleteRows(0, 1));
    EXPECT_EQ(CountOf("r"), 3);
    EXPECT_EQ(GetRealArrayElement(Read("r"), 1), 1);
    EXPECT_TRUE(r->DeleteRows(2, 5)); // clipped to the last element
    EXPECT_EQ(CountOf("r"), 1);
    EXPECT_EQ(GetRealArrayElement(Read("r"), 1), 1);

    Booleans("b", {true, false, true});
    auto b = Bound("b", 7);
    // Every element moves down by one from 0: true, false, true at 1 to 3 end up at 0 to 2, while
    // the count drops from 3 to 2.
    EXPECT_TRUE(b->DeleteRows(0, 1));
    const ValueCell c = Read("b");
    EXPECT_EQ(GetArraySize(c), 2);
    EXPECT_TRUE(GetBooleanArrayElement(c, 0)); // element 1 moved to 0
    EXPECT_FALSE(GetBooleanArrayElement(c, 1));
    EXPECT_TRUE(GetBooleanArrayElement(c, 2));
    // Only two elements are left, so row 3 is past the end. Deletion refuses such a row, where
    // insertion would append.
    EXPECT_FALSE(b->DeleteRows(3, 1));
}

TEST_F(VGridDataTest, CountsBelowOneChangeNothingAndCountsPastTheLimitAreRefused) {
    Reals("r", {1, 2, 3});
    Booleans("b", {true, true, true, true, true});
    // Both sources keep data kind 1, which stands for a string array when a variable is created.
    // For an existing variable the type of the array itself decides how rows are inserted and
    // deleted.
    for (const char* name : {"r", "b"}) {
        auto d = Bound(name);
        const int32_t before = CountOf(name);
        for (int32_t n : {0, -1, -2147483647}) {
            EXPECT_TRUE(d->InsertRows(1, n)) << name << n;
            EXPECT_TRUE(d->DeleteRows(1, n)) << name << n;
            EXPECT_EQ(CountOf(name), before) << name << n;
        }
        // This is the smallest count that passes the limit: with 3 elements it is 2147483645, and
        // 3 + 2147483645 is one more than an int32_t holds. The check has to be made without
        // computing that sum in 32 bits.
        EXPECT_FALSE(d->InsertRows(1, 2147483647 - before + 1)) << name;
        EXPECT_FALSE(d->InsertRows(1, 2147483647)) << name;
        EXPECT_EQ(CountOf(name), before) << name;
    }
}

TEST_F(VGridDataTest, AFailedResizeKeepsTheOldCount) {
    for (const char* name : {"r", "b"}) {
        if (name[0] == 'r')
            Reals(name, {1, 2, 3});
        else
            Booleans(name, std::vector<bool>(16, true));
        auto d = Bound(name);
        const int32_t before = CountOf(name);
        // The first failing allocation that makes the insertion fail: the count stays.
        bool failed = false;
        // Each round makes the n-th allocation fail. If the insertion succeeds all the same, its
        // 20000 rows are taken out again, so that the next round starts from the old count.
        for (long n = 1; n < 50 && !failed; ++n) {
            kzplat::FailStep(kzplat::StepKind::Allocation, n);
            failed = !d->InsertRows(1, 20000);
            // The failure is disarmed before anything else runs, or the clean-up deletion could be
            // the one that hits it.
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            if (!failed) {
                ASSERT_TRUE(d->DeleteRows(1, 20000)) << name;
            }
        }
        // Without one real failure the checks below would only look at an untouched array.
        ASSERT_TRUE(failed) << name;
        // The count must not be raised before the storage has grown: a count ahead of its handle
        // would make the array unsound, and later reads would go past the block.
        const ValueCell c = Read(name);
        EXPECT_EQ(GetArraySize(c), before) << name;
        EXPECT_TRUE(IsSoundArray(c)) << name;
        EXPECT_TRUE(name[0] == 'r' ? GetRealArrayElement(c, 1) == 1 : GetBooleanArrayElement(c, 1))
            << name;
    }
}

TEST_F(VGridDataTest, InsertRowsFailingEachAllocationLeavesTheOldCount) {
    // Filled by the operation and read by verify, which runs after it. The count of -1 cannot be
    // taken for a real array size.
    struct Seen {
        bool made = false;
        bool inserted = false;
        bool errorPending = false;
        int32_t count = -1;
    } seen;
    kztest::FailEachStepSpec spec;
    spec.prepare = [] { gLanguageRuntimeError = 0; };
    spec.operation = [&seen] {
        // The operation is run again and again, so the results of the run before must not linger
        // when this one stops early.
        seen = Seen{};
        ValueCell c{};
        if (!InitEmptyRealArray(c)) return false;
        for (int i = 0; i < 5; ++i)
            if (!AppendRealArrayElement(c, i)) {
                DisposeValue(c);
                return false;
            }
        // Only a failed store leaves the cell with the caller, which then has to dispose of it.
        // After a successful one the table owns it.
        if (!SetVariable(nullptr, kVariableScopeInterprocess, Ref("f").bytes, &c)) {
            DisposeValue(c);
            return false;
        }
        // Set only once the five elements are stored. Runs that fail while building the array have
        // no count to check, and verify skips them.
        seen.made = true;
        {
            // The inner block ends the source's life before its variable is deleted further down.
            VGridVarData d;
            d.BindVariable(Ref("f").bytes, kVariableScopeInterprocess);
            // A failed store before raises the language's error: nothing is inserted then.
            seen.errorPending = gLanguageRuntimeError != 0;
            seen.inserted = d.InsertRows(2, 300);
        }
        seen.count = GetArraySize(Read("f"));
        // The variable is removed so that the next run starts without it, whatever this run did.
        DeleteVariable(*AppGlobals().interprocessVariables, Ref("f").bytes);
        return seen.inserted;
    };
    spec.verify = [&seen](const kztest::StepRun&) {
        if (seen.made) {
            // Five elements plus 300 give 305. With an error pending InsertRows still returns true
            // but inserts nothing, so the return value alone does not tell which count to expect.
            EXPECT_EQ(seen.count, seen.inserted && !seen.errorPending ? 305 : 5);
        }
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

TEST_F(VGridDataTest, AStringOfWidthEightyKeepsSeventyNine) {
    ValueCell c{};
    // The width counts the length byte: 80 bytes hold a length and at most 79 characters, so the
    // 100 characters set below are cut to 79.
    ASSERT_TRUE(InitEmptyStringArray(c, 80));
    Handle h = c.uValue.fArray.fData.get();
    ASSERT_EQ(arraycells::Width(h), 80);
    ASSERT_TRUE(AppendTextArrayElement(c, reinterpret_cast<const uint8_t*>("\x01x")));
    Store("s", c);
    auto d = Bound("s");
    VMacText longText;
    longText.FromMacCString(std::string(100, 'q').c_str());
    d->SetCell(1, &longText);
    // GetCell returns a new value that the caller must delete, which is why each result goes
    // straight into a unique_ptr.
    std::unique_ptr<VValue> v(d->GetCell(1));
    EXPECT_EQ(TextOf(v.get()), std::string(79, 'q'));
    // A length byte that passes the width reads no more than width - 1 characters.
    ValueCell s = Read("s");
    // Written through the shallow copy, so the variable's own element now claims 200 characters
    // where 79 fit.
    arraycells::ElementAt(s, 1)[0] = 200;
    std::unique_ptr<VValue> forged(d->GetCell(1));
    EXPECT_LE(TextOf(forged.get()).size(), 79u);
}

// The same stored long, 3600, is read through two sources. Kind 5 gives an Hour both as the cell
// and as the source's kind. Kind 1 gives a cell of kind Real while the source itself reports Long,
// so the two answers need not agree.
TEST_F(VGridDataTest, DataKindFiveReadsLongsAsTimes) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyLongArray(c));
    ASSERT_TRUE(AppendNumberArrayElement(c, 3600));
    Store("t", c);
    auto hour = Bound("t", 5);
    std::unique_ptr<VValue> h(hour->GetCell(1));
    EXPECT_EQ(h->GetValueKind(), VValueKind::Hour);
    EXPECT_EQ(h->GetHour(kCurrentElement), 3600);
    EXPECT_EQ(hour->GetValueKind(), VValueKind::Hour);
    EXPECT_EQ(hour->GetTypeCode(), 11);
    auto plain = Bound("t", 1);
    std::unique_ptr<VValue> r(plain->GetCell(1));
    EXPECT_EQ(r->GetValueKind(), VValueKind::Real);
    EXPECT_EQ(r->GetReal(kCurrentElement), 3600.0);
    EXPECT_EQ(plain->GetValueKind(), VValueKind::Long);
    EXPECT_EQ(plain->GetTypeCode(), 9);
}

TEST_F(VGridDataTest, CellsByArrayType) {
    Reals("r", {2.5});
    auto r = Bound("r");
    VReal seven(7);
    r->SetCell(1, &seven);
    std::unique_ptr<VValue> x(r->GetCell(1));
    EXPECT_EQ(x->GetReal(kCurrentElement), 7.0);
    std::unique_ptr<VValue> zero(r->GetCell(0));
    EXPECT_EQ(zero->GetReal(kCurrentElement), 0.0); // row 0 is a cell
    // With one element the valid rows are 0 and 1. Any other row gives an Empty value object
    // rather than a null pointer, and setting it neither writes nor grows the array.
    for (int32_t row : {-1, 2, 1000}) {
        std::unique_ptr<VValue> e(r->GetCell(row));
        EXPECT_EQ(e->GetValueKind(), VValueKind::Empty) << row;
        EXPECT_TRUE(e->IsNull(kCurrentElement)) << row;
        r->SetCell(row, &seven);
    }
    EXPECT_EQ(CountOf("r"), 1);

    ValueCell t{};
    ASSERT_TRUE(InitEmptyTextArray(t));
    ASSERT_TRUE(AppendTextArrayElement(t, reinterpret_cast<const uint8_t*>("\x02hi")));
    Store("x", t);
    auto text = Bound("x", 0);
    std::unique_ptr<VValue> hi(text->GetCell(1));
    EXPECT_EQ(TextOf(hi.get()), "hi");
    VMacText word;
    word.FromMacCString("word");
    // The new text is longer than the old, so the element's text storage has to grow and the
    // stored length has to follow it.
    text->SetCell(1, &word);
    std::unique_ptr<VValue> w(text->GetCell(1));
    EXPECT_EQ(TextOf(w.get()), "word");
    EXPECT_EQ(text->GetValueKind(), VValueKind::String);
    EXPECT_EQ(text->GetTypeCode(), 2);

    ValueCell dc{};
    ASSERT_TRUE(InitEmptyDateArray(dc));
    Store("d", dc);
    auto dates = Bound("d", 4);
    // The array starts empty, so the element to be set must first be made. SetCell never adds a
    // row.
    ASSERT_TRUE(dates->InsertRows(1, 1));
    VDate day(DateRecord{3, 4, 2021});
    dates->SetCell(1, &day);
    std::unique_ptr<VValue> back(dates->GetCell(1));
    DateRecord got{};
    back->GetDate(got, kCurrentElement);
    EXPECT_EQ(got.day, 3);
    EXPECT_EQ(got.month, 4);
    EXPECT_EQ(got.year, 2021);

    Booleans("b", {false});
    auto b = Bound("b", 7);
    VBoolean yes(true);
    b->SetCell(1, &yes);
    std::unique_ptr<VValue> bv(b->GetCell(1));
    EXPECT_TRUE(bv->GetBoolean(kCurrentElement));
    EXPECT_FALSE(bv->IsNull(kCurrentElement));
}

// Binding a name that holds nothing creates the variable. Kinds 0 and 2 both give a text array,
// and a kind outside the table, 9, leaves the variable undefined.
TEST_F(VGridDataTest, UndefinedVariablesBecomeArraysOfTheDataKind) {
    const struct {
        uint8_t kind;
        K type;
    } cases[] = {{0, K::kArrayText},    {1, K::kArrayString},  {2, K::kArrayText},
                 {3, K::kArrayReal},    {4, K::kArrayDate},    {5, K::kArrayLongint},
                 {6, K::kArrayPicture}, {7, K::kArrayBoolean}, {9, K::kUndefined}};
    // Each case needs its own name, since a second binding to one name would find the array the
    // first had made.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "u" + std::to_string(n++);
        auto d = Bound(name.c_str(), c.kind);
        EXPECT_EQ(Read(name.c_str()).fType, c.type) << int(c.kind);
        // The first Refresh after binding reports a change even when there are no rows, and even
        // when the variable stays undefined.
        EXPECT_TRUE(d->Refresh());
        EXPECT_EQ(d->GetRowCount(), 0);
    }
}

TEST_F(VGridDataTest, RefreshSeesAnotherProcesssAssignmentOnce) {
    Reals("r", {1});
    auto d = Bound("r");
    // A new source has seen nothing yet, so its first Refresh counts as a change. The next one
    // finds the same stamp and returns false.
    EXPECT_TRUE(d->Refresh());
    EXPECT_EQ(d->GetRowCount(), 1);
    EXPECT_FALSE(d->Refresh());
    bool assigned = false;
    ASSERT_GT(kztest::StartScriptedProcess("other",
                                           [&assigned] {
                                               ValueCell c{};
                                               EXPECT_TRUE(InitEmptyRealArray(c));
                                               EXPECT_TRUE(AppendRealArrayElement(c, 1));
                                               EXPECT_TRUE(AppendRealArrayElement(c, 2));
                                               EXPECT_TRUE(SetVariable(nullptr,
                                                                       kVariableScopeInterprocess,
                                                                       Ref("r").bytes, &c));
                                               // Set after the store, so that the wait below cannot
                                               // end before the new array is in the table.
                                               assigned = true;
                                               return false;
                                           }),
              0);
    kztest::RunPassesUntil([&assigned] { return assigned; });
    ASSERT_TRUE(assigned);
    // The change was made by another process without a word to this source. Refresh finds it by
    // comparing, reports it once, and takes over the new row count of 2.
    EXPECT_TRUE(d->Refresh());
    EXPECT_EQ(d->GetRowCount(), 2);
    EXPECT_FALSE(d->Refresh());
    // Its own write, resynchronised, is not taken for an outside change.
    d->SetCurrentRow(2, true);
    EXPECT_EQ(d->GetCurrentRow(), 2);
    EXPECT_FALSE(d->Refresh());
    // Rows outside the array are not made current.
    for (int32_t row : {-1, 3, 40000}) {
        d->SetCurrentRow(row, true);
        EXPECT_EQ(d->GetCurrentRow(), 2) << row;
    }
    // The scripted process holds a reference to the local flag, so it is ended before the test
    // returns.
    kztest::EndAllScriptedProcesses();
}

TEST_F(VGridDataTest, TheDisplayNameMarksInterprocessVariables) {
    VGridVarData d;
    d.SetVariableName(kztest::Text("list"));
    d.SetScope(kVariableScopeInterprocess);
    VText name;
    d.GetDisplayName(name);
    // The mark, U+25CA, takes one character before the four of "list". With process scope the name
    // is returned bare.
    ASSERT_EQ(name.GetLength(), 5);
    EXPECT_EQ(name.GetUniChar(1), 0x25CA);
    d.SetScope(kVariableScopeProcess);
    d.GetDisplayName(name);
    EXPECT_EQ(kztest::Ascii(name), "list");
    // Names are cut at 31 characters.
    d.SetVariableName(kztest::Text(std::string(40, 'n')));
    EXPECT_EQ(d.GetVariableName().GetLength(), 31);
}

TEST_F(VGridDataTest, ForgedArraysNeverCrash) {
    // A count that passes the handle.
    ValueCell r{};
    ASSERT_TRUE(InitEmptyRealArray(r));
    ASSERT_TRUE(AppendRealArrayElement(r, 4));
    // The handle holds one element besides element 0, so a reader that trusted this count would
    // run far past the block.
    r.uValue.fArray.fNbElements = 100000;
    Store("r", r);
    // A string width below 2.
    ValueCell s{};
    ASSERT_TRUE(InitEmptyStringArray(s, 78));
    ASSERT_TRUE(AppendTextArrayElement(s, reinterpret_cast<const uint8_t*>("\x01x")));
    // A string array keeps its width in the first two bytes of its handle. Zero leaves no room
    // even for the length byte.
    std::memset(*s.uValue.fArray.fData.get(), 0, 2);
    Store("s", s);
    // A picture element that is no handle, a negative count, a scalar.
    ValueCell p{};
    ASSERT_TRUE(InitEmptyPictureArray(p));
    Store("p", p);
    auto pd = Bound("p", 6);
    // The row is inserted while the array is still sound, to have an element whose handle can then
    // be overwritten.
    ASSERT_TRUE(pd->InsertRows(1, 1));
    ValueCell pp = Read("p");
    const uint32_t junk = 0x00FFFF10;
    std::memcpy(arraycells::ElementAt(pp, 1), &junk, 4);
    ValueCell neg{};
    ASSERT_TRUE(InitEmptyLongArray(neg));
    neg.uValue.fArray.fNbElements = -5;
    Store("n", neg);
    ValueCell scalar{};
    scalar.fType = K::kLongint;
    scalar.uValue.fLongint = 5;
    Store("l", scalar);
    VReal one(1);
    // "p" is left out because only its element is bad and its array is sound. For these four the
    // array as a whole is unusable, so even row 0, a cell in a sound array, reads as Empty.
    for (const char* name : {"r", "s", "n", "l"}) {
        auto d = Bound(name);
        for (int32_t row : {-7, 0, 1, 500, 99999, 2147483647}) {
            std::unique_ptr<VValue> v(d->GetCell(row));
            EXPECT_EQ(v->GetValueKind(), VValueKind::Empty) << name << row;
            d->SetCell(row, &one);
        }
        EXPECT_FALSE(d->InsertRows(1, 1)) << name;
        EXPECT_FALSE(d->DeleteRows(1, 1)) << name;
        d->Refresh();
        // An unsound array counts as having no rows, whatever its count field says: "r" claims
        // 100000 and "n" claims -5.
        EXPECT_EQ(d->GetRowCount(), 0) << name;
    }
    // Text entries: a length past the handle reads what the handle holds; a handle that is
    // none reads and takes nothing.
    ValueCell t{};
    ASSERT_TRUE(InitEmptyTextArray(t));
    ASSERT_TRUE(AppendTextArrayElement(t, reinterpret_cast<const uint8_t*>("\x03"
                                                                           "abc")));
    ASSERT_TRUE(AppendTextArrayElement(t, reinterpret_cast<const uint8_t*>("\x03"
                                                                           "def")));
    Store("t", t);
    ValueCell tt = Read("t");
    const int16_t tooLong = 30000;
    // A text element is a 2-byte length followed by a 4-byte handle. Element 1 gets a length of
    // 30000 over a 3-character handle, and element 2, at offset 2, a handle that is none.
    std::memcpy(arraycells::ElementAt(tt, 1), &tooLong, 2);
    std::memcpy(arraycells::ElementAt(tt, 2) + 2, &junk, 4);
    auto td = Bound("t", 0);
    std::unique_ptr<VValue> t1(td->GetCell(1));
    EXPECT_EQ(TextOf(t1.get()), "abc");
    std::unique_ptr<VValue> t2(td->GetCell(2));
    EXPECT_EQ(TextOf(t2.get()), "");
    VMacText word;
    word.FromMacCString("word");
    td->SetCell(2, &word);
    std::unique_ptr<VValue> pict(pd->GetCell(1));
    EXPECT_EQ(pict->GetValueKind(), VValueKind::Picture);
    VReal notAPicture(2);
    pd->SetCell(1, &notAPicture);
    // Deleting has to release what the elements hold, so it meets the junk handles of "p" and "t"
    // as well and must check them before disposing of them.
    EXPECT_TRUE(pd->DeleteRows(1, 1));
    EXPECT_TRUE(td->DeleteRows(1, 2));
    EXPECT_EQ(CountOf("t"), 0);
    // A reference whose length byte passes its 32 bytes names nothing.
    uint8_t bad[32];
    // The length byte says 255 while only 31 bytes follow it. The reference then names no
    // variable, so there is no cell, no insertion and no current row (-1).
    std::memset(bad, 0xFF, sizeof bad);
    VGridVarData d;
    d.BindVariable(bad, kVariableScopeInterprocess);
    std::unique_ptr<VValue> v(d.GetCell(0));
    EXPECT_EQ(v->GetValueKind(), VValueKind::Empty);
    EXPECT_FALSE(d.InsertRows(1, 1));
    EXPECT_EQ(d.GetCurrentRow(), -1);
}

// While an error is pending, inserting and deleting return true without doing anything. A caller
// cannot take true as proof that the count has changed.
TEST_F(VGridDataTest, NothingIsInsertedWhileAnErrorIsPending) {
    Reals("r", {1, 2});
    auto d = Bound("r");
    gLanguageRuntimeError = 9;
    EXPECT_TRUE(d->InsertRows(1, 3));
    EXPECT_TRUE(d->DeleteRows(1, 1));
    gLanguageRuntimeError = 0;
    EXPECT_EQ(CountOf("r"), 2);
}

TEST_F(VGridDataTest, CopyFromAndThePointerRecord) {
    VGridVarData a;
    a.SetVariableName(kztest::Text("col"));
    a.BindVariable(Ref("col").bytes, kVariableScopeInterprocess);
    VGridVarData b;
    b.CopyFrom(&a);
    EXPECT_EQ(kztest::Ascii(b.GetVariableName()), "col");
    EXPECT_EQ(b.GetScope(), 2);
    EXPECT_EQ(std::memcmp(b.GetReference(), Ref("col").bytes, 32), 0);
    PointerBlock record;
    // The fill shows which bytes are written: 0 and 1, the 32 of the reference from 2, and four FF
    // from 34. The bytes from 38 on must keep their 55.
    std::memset(&record, 0x55, sizeof record);
    EXPECT_TRUE(b.GetPointerRecord(record));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(std::memcmp(bytes + 2, Ref("col").bytes, 32), 0);
    EXPECT_EQ(kztest::ToHex(bytes + 34, 8), kztest::ToHex(Hex("FF FF FF FF 55 55 55 55")));
}

// --- "GVDT" ---

struct ChunkRead {
    // Carries the target and the result through the reader's client pointer, since the callback is
    // a plain function and can capture nothing.
    VGridVarData* data;
    int32_t result;
};

// Runs ReadChunk as the reader would: the FORM callback opens the group, steps to the chunk in it,
// and lets the source read from there. The starting result of 99 shows up if the callback is never
// reached.
int32_t ReadGvdt(const Bytes& stream, VGridVarData& data) {
    ChunkRead client{&data, 99};
    Handle h = kztest::NewHandleWith(stream);
    IffStream* s = IffOpenHandleStream(h, 0);
    const IffClientFrame frame = {nullptr, nullptr,
                                  [](IffContext* parent) -> int32_t {
                                      auto* c = static_cast<ChunkRead*>(parent->client);
                                      IffContext child;
                                      IffOpenGroupReader(parent, &child);
                                      IffReadChunkHeader(&child);
                                      c->result = c->data->ReadChunk(&child);
                                      // The callback closes the group and returns 0 even when
                                      // ReadChunk failed, so the source's error reaches the test
                                      // by way of the client alone.
                                      IffCloseGroupReader(&child);
                                      return 0;
                                  },
                                  nullptr};
    IffReadStream(s, &frame, &client);
    IffCloseStream(s);
    DisposeHandle(h);
    return client.result;
}

// The writer starts from an empty handle that grows, with both sizes unknown at first. The group
// and then the stream must be closed before the bytes are taken, so that the sizes are in place.
Bytes WriteGvdt(VGridVarData& data) {
    Handle h = NewHandle(0);
    IffStream* stream = IffOpenHandleStream(h, 0);
    IffContext top;
    IffOpenWriter(stream, &top, kIffUnknownSize);
    IffContext group;
    IffStartGroup(&top, kIffForm, kIffUnknownSize, 0x54455354 /* TEST */, &group);
    EXPECT_EQ(data.WriteChunk(&group), 0);
    IffCloseGroupWriter(&group);
    IffCloseStream(stream);
    Bytes b = kztest::HandleBytes(h);
    DisposeHandle(h);
    return b;
}

// Whole streams, written by hand: FORM 'TEST' holding one "GVDT".
const char kFullBig[] = "46 4F 52 4D 00 00 00 18 54 45 53 54 "
                        "47 56 44 54 00 00 00 0C 00 00 00 02 00 61 00 62 00 00 02 03";
// Ids, sizes and the 2-byte characters are all reversed, while scope and kind are single bytes and
// stay. The chunk's 12 bytes are 4 of length, 4 of text, 2 of closing zero, the scope and the
// kind. The FORM's 24 are its type, the 8-byte chunk header and those 12.
const char kFullSwapped[] = "4D 52 4F 46 18 00 00 00 54 53 45 54 "
                            "54 44 56 47 0C 00 00 00 02 00 00 00 61 00 62 00 00 00 02 03";

TEST_F(VGridDataTest, TheChunkIsWrittenBigEndian) {
    VGridVarData d;
    d.SetVariableName(kztest::Text("ab"));
    d.SetScope(2);
    d.SetDataKind(3);
    EXPECT_EQ(kztest::ToHex(WriteGvdt(d)), kztest::ToHex(Hex(kFullBig)));
    // An empty name is a zero length with no closing zero after it, so the chunk is 4 + 1 + 1 = 6
    // bytes and the FORM 4 + 8 + 6 = 18, hex 12.
    VGridVarData empty;
    empty.SetScope(1);
    EXPECT_EQ(kztest::ToHex(WriteGvdt(empty)),
              kztest::ToHex(Hex("46 4F 52 4D 00 00 00 12 54 45 53 54 "
                                "47 56 44 54 00 00 00 06 00 00 00 00 01 01")));
}

TEST_F(VGridDataTest, TheChunkIsReadInBothOrders) {
    struct Case {
        const char* what;
        const char* stream;
        int32_t result;
        const char* name;
        int32_t scope;
        uint8_t kind;
    };
    // The expected values show which fields are repaired. A missing kind stays at 1, and the pad
    // byte after the odd size of 11 must not be read as one. Scope 0 becomes 1 and kind 9 becomes
    // 0. Scope 10 is what a new source starts with, so it shows a scope that was never read. In
    // the swapped overlong case 5 characters need 10 bytes, but only 8 follow the length.
    const Case cases[] = {
        {"full", kFullBig, 0, "ab", 2, 3},
        {"full swapped", kFullSwapped, 0, "ab", 2, 3},
        {"no data kind",
         "46 4F 52 4D 00 00 00 18 54 45 53 54 "
         "47 56 44 54 00 00 00 0B 00 00 00 02 00 61 00 62 00 00 02 00",
         0, "ab", 2, 1},
        {"no data kind swapped",
         "4D 52 4F 46 18 00 00 00 54 53 45 54 "
         "54 44 56 47 0B 00 00 00 02 00 00 00 61 00 62 00 00 00 02 00",
         0, "ab", 2, 1},
        {"scope 0",
         "46 4F 52 4D 00 00 00 18 54 45 53 54 "
         "47 56 44 54 00 00 00 0C 00 00 00 02 00 61 00 62 00 00 00 03",
         0, "ab", 1, 3},
        {"scope 0 swapped",
         "4D 52 4F 46 18 00 00 00 54 53 45 54 "
         "54 44 56 47 0C 00 00 00 02 00 00 00 61 00 62 00 00 00 00 03",
         0, "ab", 1, 3},
        {"data kind 9",
         "46 4F 52 4D 00 00 00 18 54 45 53 54 "
         "47 56 44 54 00 00 00 0C 00 00 00 02 00 61 00 62 00 00 01 09",
         0, "ab", 1, 0},
        {"data kind 9 swapped",
         "4D 52 4F 46 18 00 00 00 54 53 45 54 "
         "54 44 56 47 0C 00 00 00 02 00 00 00 61 00 62 00 00 00 01 09",
         0, "ab", 1, 0},
        {"empty name",
         "46 4F 52 4D 00 00 00 12 54 45 53 54 "
         "47 56 44 54 00 00 00 06 00 00 00 00 02 07",
         0, "", 2, 7},
        {"empty name swapped",
         "4D 52 4F 46 12 00 00 00 54 53 45 54 "
         "54 44 56 47 06 00 00 00 00 00 00 00 02 07",
         0, "", 2, 7},
        // A text length past the chunk: refused, the members as they were.
        {"length past the chunk",
         "46 4F 52 4D 00 00 00 18 54 45 53 54 "
         "47 56 44 54 00 00 00 0C 7F FF FF FF 00 61 00 62 00 00 02 03",
         -8, "old", 10, 1},
        {"length past the chunk swapped",
         "4D 52 4F 46 18 00 00 00 54 53 45 54 "
         "54 44 56 47 0C 00 00 00 05 00 00 00 61 00 62 00 00 00 02 03",
         -8, "old", 10, 1},
        // No scope byte: the name read so far is kept.
        {"no scope",
         "46 4F 52 4D 00 00 00 16 54 45 53 54 "
         "47 56 44 54 00 00 00 0A 00 00 00 02 00 61 00 62 00 00",
         -8, "ab", 10, 1},
    };
    for (const Case& c : cases) {
        VGridVarData d;
        // A known name tells a refused text, which leaves "old", from an empty one, which replaces
        // it.
        d.SetVariableName(kztest::Text("old"));
        EXPECT_EQ(ReadGvdt(Hex(c.stream), d), c.result) << c.what;
        EXPECT_EQ(kztest::Ascii(d.GetVariableName()), c.name) << c.what;
        EXPECT_EQ(d.GetScope(), c.scope) << c.what;
        EXPECT_EQ(d.GetDataKind(), c.kind) << c.what;
    }
}

TEST_F(VGridDataTest, AChunkNameOfFortyCharactersIsCutToThirtyOne) {
    // Hex 28 is 40. The loop adds those 40 characters and the closing zero, so the body comes to 4
    // + 82 + 2 = 88 bytes.
    Bytes body = Hex("00 00 00 28");
    for (int i = 0; i < 41; ++i) {
        body.push_back(0);
        body.push_back(i < 40 ? uint8_t('a' + i % 26) : 0);
    }
    body.push_back(2);
    body.push_back(3);
    Bytes stream = Hex("46 4F 52 4D 00 00 00 00 54 45 53 54 47 56 44 54 00 00 00 00");
    // Bytes 16 to 19 are the chunk size and 4 to 7 the FORM size, both big-endian. With 88 and 108
    // - 8 = 100 the low byte is enough.
    stream[19] = uint8_t(body.size());
    stream.insert(stream.end(), body.begin(), body.end());
    stream[7] = uint8_t(stream.size() - 8);
    VGridVarData d;
    ASSERT_EQ(ReadGvdt(stream, d), 0);
    EXPECT_EQ(d.GetVariableName().GetLength(), 31);
    // The alphabet's 26 letters and 5 more make 31. The nine characters cut off must still be read
    // past, or scope and kind would be taken from the middle of the name.
    EXPECT_EQ(kztest::Ascii(d.GetVariableName()), "abcdefghijklmnopqrstuvwxyzabcde");
    EXPECT_EQ(d.GetScope(), 2);
    EXPECT_EQ(d.GetDataKind(), 3);
}

// An empty name is written as its 0 length alone, which the record reads back as empty.
TEST_F(VGridDataTest, TheStreamRecordRoundTripsInBothOrders) {
    for (const char* name : {"rows", ""})
        for (int16_t order : {kByteOrderArgBig, kByteOrderArgLittle}) {
            SCOPED_TRACE(std::string(name) + (order == kByteOrderArgBig ? " big" : " little"));
            VGridVarData a;
            a.SetVariableName(kztest::Text(name));
            a.SetScope(2);
            a.SetDataKind(7);
            // The stream is given the address of the handle and makes the block itself. The handle
            // stays the test's own, serves the two reading streams in turn and is disposed of at
            // the end.
            Handle h = nullptr;
            VHandleStream out(&h);
            out.SetByteOrders(order, order);
            ASSERT_EQ(out.OpenWriting(), 0);
            ASSERT_EQ(a.SaveToStream(&out, kGridVarDataTag), 0);
            out.CloseWriting(true);
            VHandleStream in(&h);
            in.SetByteOrders(order, order);
            ASSERT_EQ(in.OpenReading(), 0);
            int32_t tag = 0;
            // SaveToStream writes the tag itself, but LoadFromStream expects the caller to have
            // read it already, so this read must come first or the record would start four bytes
            // early.
            ASSERT_EQ(in.GetLong(&tag), 0);
            EXPECT_EQ(uint32_t(tag), kGridVarDataTag);
            VGridVarData b;
            ASSERT_EQ(b.LoadFromStream(&in, kGridVarDataTag), 0);
            in.CloseReading();
            EXPECT_EQ(kztest::Ascii(b.GetVariableName()), name);
            EXPECT_EQ(b.GetScope(), 2);
            EXPECT_EQ(b.GetDataKind(), 7);
            // Cut short: an error, never a crash.
            SetHandleSize(h, 9);
            VHandleStream cut(&h);
            cut.SetByteOrders(order, order);
            ASSERT_EQ(cut.OpenReading(), 0);
            // Of the nine bytes left the tag takes four, so the record finds only five and has to
            // fail part of the way through.
            cut.GetLong(&tag);
            VGridVarData c;
            EXPECT_NE(c.LoadFromStream(&cut, kGridVarDataTag), 0);
            cut.CloseReading();
            DisposeHandle(h);
        }
}

} // namespace
