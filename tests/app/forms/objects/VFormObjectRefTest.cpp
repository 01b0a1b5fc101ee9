// References to form objects: by name (cut to 31 characters, compared as the bytes they hold
// even when they look like an encoded compiled reference), by a field or variable token, and
// the pointers built from tokens, including tokens with more indexes than a pointer holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FormObjectTestSupport.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/TokenFormat.h"

namespace {

using formobjects::RecordHolder;
using formobjects::SetName;

// Lets a unique_ptr hold a reference: the object is given up through Release and not by delete,
// also when a failed assertion leaves the test early.
struct RefRelease {
    void operator()(VFormObjectRef* r) const {
        if (r) r->Release();
    }
};
using RefPtr = std::unique_ptr<VFormObjectRef, RefRelease>;

// Builds a length byte followed by the characters, with no terminator: "vTotal" gives 7 bytes, the
// first of them 6, and an empty string gives the single byte 0. The length has to fit a byte, so s
// may hold at most 255 characters.
std::vector<uint8_t> Pascal(const std::string& s) {
    std::vector<uint8_t> p(s.size() + 1);
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A field token with count indexes 1, 2, 3, ... written straight into the token record (the
// builders cut paths to 5; a token read from elsewhere need not be).
MethodToken FieldToken(int16_t table, int16_t field, int16_t count) {
    MethodToken token;
    // Clears the whole record, so that every byte not stored below is a known zero.
    std::memset(&token, 0, sizeof token);
    token.bytes[0] = kTokenField;
    // Writes a 16-bit value with the high byte first, whatever the byte order of the machine:
    // 0x0102 is stored as 1, 2. The cast to unsigned comes before the shift, so -1 gives 0xFF
    // twice.
    auto store = [&](int32_t at, int16_t v) {
        token.bytes[at] = uint8_t(uint16_t(v) >> 8);
        token.bytes[at + 1] = uint8_t(v);
    };
    store(kTokenFieldAt, field);
    store(kTokenTableAt, table);
    store(kTokenPathLengthAt, count);
    // The second condition stops once an index would no longer fit whole in the record, while the
    // length stored above still claims the full count. So 32767 writes as many indexes as fit, and
    // -1 writes none.
    for (int16_t i = 0; i < count && kTokenPathAt + 2 * i + 1 < kTokenRecordSize; ++i)
        store(kTokenPathAt + 2 * i, int16_t(i + 1));
    return token;
}

// An object showing a field.
class FieldObject : public VFormObject {
public:
    FieldObject(FormRecordHandle record, int32_t page, int16_t table, int16_t field)
        : VFormObject(nullptr, record, page), fTable(table), fField(field) {}
    // Answers with the table and field given to the constructor. The block is cleared first, so it
    // names no subtable indexes and has no stray bytes that could spoil a comparison.
    void GetDataSourceRef(PointerBlock* out) override {
        std::memset(out, 0, sizeof *out);
        out->uValue.fTableField.fTable = fTable;
        out->uValue.fTableField.fField = fField;
    }

private:
    int16_t fTable;
    int16_t fField;
};

// Names longer than 31 characters are shortened when the reference is made, so a 40-character name
// finds an object whose record holds just the first 31.
TEST(VFormObjectRefTest, AFortyCharacterNameIsCutTo31BeforeMatching) {
    const std::string forty(40, 'n');
    RecordHolder record(NewRectRecord());
    SetName(record.record, std::string(31, 'n'));
    VFormObject object(nullptr, record.record, 1);
    const auto name = Pascal(forty);
    RefPtr reference(new VFormObjectRef(nullptr, name.data()));
    ASSERT_TRUE(reference);
    ASSERT_TRUE(reference->HasName());
    uint8_t got[kFormRecordNameSize];
    reference->GetName(got);
    // The length byte has to be cut along with the characters. If it still said 40, a reader would
    // run past the stored name.
    EXPECT_EQ(got[0], 31);
    EXPECT_TRUE(object.MatchesRef(reference.get()));
    // The same object stops matching once its record is renamed, so the name is read from the
    // record at each match. It also shows that the whole name counts: 30 equal characters are not
    // enough for 31.
    SetName(record.record, std::string(30, 'n'));
    EXPECT_FALSE(object.MatchesRef(reference.get()));
}

// Covers the three ways to name nothing: no reference at all, an empty name, and neither token nor
// name. An empty name counts as no name, so it is not matched against objects either.
TEST(VFormObjectRefTest, AReferenceByNothingMatchesNothing) {
    RecordHolder record(NewRectRecord());
    VFormObject object(nullptr, record.record, 0);
    EXPECT_FALSE(object.MatchesRef(nullptr));
    const auto empty = Pascal("");
    RefPtr reference(new VFormObjectRef(nullptr, empty.data()));
    EXPECT_FALSE(reference->HasName());
    EXPECT_EQ(reference->GetPointer(), nullptr);
    EXPECT_FALSE(object.MatchesRef(reference.get()));
    RefPtr none(new VFormObjectRef(nullptr, nullptr));
    EXPECT_FALSE(object.MatchesRef(none.get()));
}

// The page of an object plays no part in the match. Pages 0, 1 and 2 all show field 3 of table 2
// and all match, while field 4 of the same table does not.
TEST(VFormObjectRefTest, AFieldTokenMatchesEveryObjectShowingTheFieldOnEveryPage) {
    RecordHolder r0(NewFieldRecord()), r1(NewFieldRecord()), r2(NewFieldRecord()),
        other(NewFieldRecord());
    FieldObject onAll(r0.record, 0, 2, 3), onOne(r1.record, 1, 2, 3), onTwo(r2.record, 2, 2, 3),
        elsewhere(other.record, 1, 2, 4);
    const MethodToken token = FieldToken(2, 3, 0);
    RefPtr reference(new VFormObjectRef(&token, nullptr));
    // A reference made from a token has a pointer and no name; the field kind decides that objects
    // are compared by their data source.
    ASSERT_TRUE(reference->IsFieldPointer());
    EXPECT_FALSE(reference->IsVariablePointer());
    EXPECT_FALSE(reference->HasName());
    EXPECT_TRUE(onAll.MatchesRef(reference.get()));
    EXPECT_TRUE(onOne.MatchesRef(reference.get()));
    EXPECT_TRUE(onTwo.MatchesRef(reference.get()));
    EXPECT_FALSE(elsewhere.MatchesRef(reference.get()));
}

TEST(VFormObjectRefTest, AVariableTokenGivesAVariablePointer) {
    MethodToken token;
    std::memset(&token, 0, sizeof token);
    const auto name = Pascal("vTotal");
    MakeNameToken(token, kTokenProcessVariable, name.data());
    // The second byte of the token is set after the builder has filled it in, and it comes back as
    // the scope of the pointer.
    token.bytes[1] = 2;
    VKzPointer pointer;
    VKzPointerFromToken(&pointer, &token);
    EXPECT_EQ(pointer.GetPointerKind(), kPointerKindVariable);
    EXPECT_EQ(pointer.GetBlock().fScope, 2);
    const int32_t owner = pointer.GetBlock().uValue.fVariable.fIndice;
    EXPECT_EQ(owner, -1);
    // The comparison covers name.size() bytes, here 7: the length byte and the six characters.
    EXPECT_EQ(std::memcmp(pointer.GetBlock().uValue.fVariable.fName, name.data(), name.size()), 0);
}

TEST(VFormObjectRefTest, AFieldTokenWithMoreIndexesThanThePointerHoldsGivesTheNullPointer) {
    // 17 indexes fill the 42-byte block exactly.
    const MethodToken full = FieldToken(2, 3, 17);
    VKzPointer fits;
    VKzPointerFromToken(&fits, &full);
    EXPECT_FALSE(fits.IsNull(kCurrentElement));
    EXPECT_EQ(fits.GetPointerKind(), kPointerKindField);
    // Index 17 is the last one stored. The indexes take 17 * 2 = 34 bytes and so start at 42 - 34
    // = 8; the last begins at 8 + 2 * 16 = 40 and ends with the block. It is copied out by memcpy,
    // which needs no alignment.
    int16_t last = 0;
    std::memcpy(&last, reinterpret_cast<const uint8_t*>(&fits.GetBlock()) + 40, sizeof last);
    EXPECT_EQ(last, 17);

    // One index too many, far too many, a negative count and the largest count. 18 would need 8 +
    // 36 = 44 bytes of the 42, and -1 would slip through a check of the upper limit alone.
    for (const int16_t count : {int16_t(18), int16_t(40), int16_t(-1), int16_t(32767)}) {
        SCOPED_TRACE(count);
        const MethodToken tooMany = FieldToken(2, 3, count);
        VKzPointer pointer;
        VKzPointerFromToken(&pointer, &tooMany);
        // Such a token gives no pointer at all, not one with a shortened path, which would name a
        // different element.
        EXPECT_TRUE(pointer.IsNull(kCurrentElement));
        EXPECT_EQ(pointer.GetPointerKind(), kPointerKindNone);
        // Nor does a reference built from it match an object without a data source.
        RefPtr reference(new VFormObjectRef(&tooMany, nullptr));
        EXPECT_FALSE(reference->IsFieldPointer());
        RecordHolder record(NewRectRecord());
        VFormObject object(nullptr, record.record, 0);
        // An object without a data source answers with an empty block. If a null pointer were
        // compared with it, every such object would match a token that could not be used.
        EXPECT_FALSE(object.MatchesRef(reference.get()));
    }
}

// Only tokens that name a field or a variable lead to a pointer. A command token names neither,
// and a missing token is accepted and treated the same way.
TEST(VFormObjectRefTest, OtherTokensGiveTheNullPointer) {
    MethodToken token;
    std::memset(&token, 0, sizeof token);
    MakeNumberToken(token, kTokenCommand, 12);
    VKzPointer pointer;
    VKzPointerFromToken(&pointer, &token);
    EXPECT_TRUE(pointer.IsNull(kCurrentElement));
    VKzPointerFromToken(&pointer, nullptr);
    EXPECT_TRUE(pointer.IsNull(kCurrentElement));
}

TEST(VFormObjectRefTest, ANameHoldingACompiledReferenceIsComparedAsBytes) {
    // Length 5, code 3, then four bytes that would be an address: never followed.
    const std::vector<uint8_t> forged{5, 3, 0xDE, 0xAD, 0xBE, 0xEF};
    // Differs from the other name in its last byte only, so a comparison that stops early or looks
    // just at the length and code would take the two for equal.
    const std::vector<uint8_t> near{5, 3, 0xDE, 0xAD, 0xBE, 0xEE};
    RecordHolder record(NewRectRecord());
    // The copy below writes 6 bytes, the length and the five it counts, so the rest of the name
    // field is cleared first.
    std::memset((*record.record)->name, 0, kFormRecordNameSize);
    std::memcpy((*record.record)->name, forged.data(), forged.size());
    VFormObject object(nullptr, record.record, 0);
    RefPtr same(new VFormObjectRef(nullptr, forged.data()));
    RefPtr other(new VFormObjectRef(nullptr, near.data()));
    EXPECT_TRUE(object.MatchesRef(same.get()));
    EXPECT_FALSE(object.MatchesRef(other.get()));
}

// A record leads to its object through runtimeObject, and the object supplies the data source:
// here table 4, field 7. The name comes from the record itself, so the reference carries both.
TEST(VFormObjectRefTest, AReferenceFromARecordCarriesItsNameAndItsObjectsDataSource) {
    RecordHolder record(NewFieldRecord());
    SetName(record.record, "Amount");
    // Objects live in the low arena, where the record's 32-bit field can reach them.
    std::unique_ptr<FieldObject> object(new FieldObject(record.record, 1, 4, 7));
    ASSERT_TRUE(object);
    (*record.record)->runtimeObject = ToRef32(object.get());
    RefPtr reference(VFormObjectRefFromRecord(record.record));
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->HasName());
    ASSERT_TRUE(reference->IsFieldPointer());
    EXPECT_EQ(reference->GetPointer()->GetBlock().uValue.fTableField.fTable, 4);
    // Without a record no reference is made, so there is nothing to release here.
    EXPECT_EQ(VFormObjectRefFromRecord(nullptr), nullptr);
    (*record.record)->runtimeObject = 0;

    const auto name = Pascal("vList");
    // With true as the second argument the variable gets scope 2, the same scope the process
    // variable token gives in the test above.
    RefPtr variable(VFormObjectRefByVariable(name.data(), true));
    ASSERT_TRUE(variable);
    EXPECT_TRUE(variable->IsVariablePointer());
    EXPECT_EQ(variable->GetPointer()->GetBlock().fScope, 2);
}

} // namespace
