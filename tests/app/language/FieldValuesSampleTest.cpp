// Fields of the sample's loaded records read and stored by the language: every field type of
// Customers with and without keep kind, with a loaded record and with none; the conversions of a
// store by the cell's kind and the field's type; texts past what a cell's length holds; and
// expressions tokenized from text that read fields of the loaded records.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "ShownCells.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "language/ExpressionEvaluator.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/LanguageNames.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::Date;
using kztest::DateAfter;
using kztest::Real;
using kztest::Shown;
using kztest::TextOf;

constexpr int16_t kCustomers = 1, kOrders = 2, kProducts = 3;
// Customers' fields.
constexpr int16_t kId = 1, kName = 2, kCity = 3, kNotes = 4, kPhoto = 5, kJoined = 6, kActive = 7,
                  kRating = 8, kVisits = 9, kSince = 10, kBig = 11, kTag = 12, kFile = 13,
                  kContacts = 14;
// Placed belongs to Orders, and Code below to Products. Field numbers repeat from table to table,
// so each must be used with its own table.
constexpr int16_t kPlaced = 3;
constexpr int16_t kCode = 1;
// Record 0 of each table holds the sample's record 1.
constexpr int32_t kFirst = 1;

// The tests call Make first and then do their work inside the callback given to Opened, which
// supplies the open state that the table descriptors and records are reached through.
class FieldValuesSampleTest : public kzsampletest::SampleOpen {};

// MakeFieldTokenValue takes the field before the table, the reverse of this helper's parameters.
// The path is empty, so the token names a field of the table itself and not of a subtable.
MethodToken FieldToken(int16_t table, int16_t field) {
    MethodToken token;
    MakeFieldTokenValue(token, field, table, 0, nullptr);
    return token;
}

// The cell is zeroed before its kind is set, so a kind that holds a handle starts with none.
ValueCell Cell(K kind) {
    ValueCell c{};
    c.fType = kind;
    return c;
}

// In an inline string cell fSize is the capacity, and a read that keeps the kind cuts the text to
// it. With a capacity of 0 no character would fit.
ValueCell InlineString(int16_t capacity) {
    ValueCell c = Cell(K::kString);
    c.uValue.fString.fSize = capacity;
    return c;
}

// The handle holds the whole text while fSize, a 16-bit length, stops at 32767. For 40000
// characters the two differ, and a store has to go by the handle's size to keep them all. The
// caller disposes the cell.
ValueCell TextCell(const std::string& text) {
    ValueCell c = Cell(K::kText);
    Handle h = NewHandle(Size(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    c.uValue.fText.fSize = int16_t(std::min<size_t>(text.size(), 32767));
    c.uValue.fText.fHandle = h;
    return c;
}

// Record buffers and text blocks are kept as 32-bit references; this turns one back into a handle.
Handle HandleFromRef(uint32_t ref) {
    return FromRef32As<std::remove_pointer_t<Handle>>(ref);
}

// Looked up anew on each call, so it follows every load and unload. Null means that the table has
// no state or no loaded record, which the tests use to tell the two situations apart.
Handle Buffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    return state && state->fRecord.fLoaded ? HandleFromRef(state->fRecord.fBuffer) : nullptr;
}

// The value lies at the start of the block, and sizeof(T) bytes are copied without conversion. T
// must therefore match the field's stored type, such as int16_t for Visits.
template <typename T> T NumberOf(Handle d, int16_t t, int16_t n) {
    uint8_t block[kFieldValueBlockSize] = {};
    GetFieldValue(d, Buffer(t), n, block);
    T v{};
    std::memcpy(&v, block, sizeof v);
    return v;
}

// Writes into the record buffer directly, past the conversions of StoreValueInField. T is deduced
// from the argument, so callers spell out the width: int16_t(7) for Visits, where a bare 7 would
// be a wider int.
template <typename T> void PutNumber(Handle d, int16_t t, int16_t n, T v) {
    uint8_t block[kFieldValueBlockSize] = {};
    std::memcpy(block, &v, sizeof v);
    SetFieldValue(d, Buffer(t), n, block);
}

TEST_F(FieldValuesSampleTest, EachFieldOfCustomersReadsByTypeWithAndWithoutKeepKind) {
    Make();
    const SampleCustomer c = SampleCustomerRecord(kFirst, false);
    // The expected rows rest on this: the photo reads as an empty picture even when the record is
    // loaded, while the notes and the file must differ from their empty values.
    ASSERT_TRUE(c.photo.empty() && !c.file.empty() && !c.notes.empty());
    // The Name cell for the read with keep kind has a capacity of 20, so only this much of the
    // name is expected there.
    const std::string name20 = c.name.substr(0, 20);
    // plain and kept are the texts shown for a loaded record without and with keep kind; the two
    // ending in None are the same reads with no record loaded. Without keep kind the numeric
    // fields become reals, and with it they take the numeric kind already in the cell. Joined,
    // Active and Since start from a real cell and still give a date, a boolean and a time, so keep
    // kind does not force an unsuitable kind.
    struct Row {
        int16_t field;
        K previous; // the kind the cell has for a read with keep kind
        std::string plain, kept, plainNone, keptNone;
    } rows[] = {
        {kId, K::kLongint, Real(c.id), "long " + std::to_string(c.id), Real(0), "long 0"},
        {kName, K::kString, "text '" + c.name + "'", "string '" + name20 + "'", "text ''",
         "string ''"},
        {kCity, K::kStringField, "text '" + c.city + "'", "alpha '" + c.city + "'", "text ''",
         "alpha ''"},
        {kNotes, K::kText, "text '" + c.notes + "'", "text '" + c.notes + "'", "text ''",
         "text ''"},
        {kPhoto, K::kPicture, "picture 0 none", "picture 0 none", "picture 0 none",
         "picture 0 none"},
        {kJoined, K::kReal, Date(c.joinedDay, c.joinedMonth, c.joinedYear),
         Date(c.joinedDay, c.joinedMonth, c.joinedYear), Date(0, 0, 0), Date(0, 0, 0)},
        {kActive, K::kReal, std::string("boolean ") + (c.active ? "true" : "false"),
         std::string("boolean ") + (c.active ? "true" : "false"), "boolean false", "boolean false"},
        {kRating, K::kLongint, Real(c.rating), "long " + std::to_string(int32_t(c.rating)), Real(0),
         "long 0"},
        {kVisits, K::kInteger, Real(c.visits), "integer " + std::to_string(c.visits), Real(0),
         "integer 0"},
        {kSince, K::kReal, "time " + std::to_string(c.since), "time " + std::to_string(c.since),
         "time 0", "time 0"},
        {kBig, K::kInteger64, Real(double(c.big)), "int64 " + std::to_string(c.big), Real(0),
         "int64 0"},
        {kTag, K::kReal, "undefined", "undefined", "undefined", "undefined"},
        {kFile, K::kBlob, "blob " + std::to_string(c.file.size()),
         "blob " + std::to_string(c.file.size()), "blob 0 none", "blob 0 none"},
        {kContacts, K::kReal, "undefined", "undefined", "undefined", "undefined"},
    };
    Opened([&](DatabaseOpenState& state) {
        // The loaded pass comes first, because the second pass unloads the record that the first
        // one loaded.
        for (const bool loaded : {true, false}) {
            if (loaded)
                LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
            else
                UnloadCurrentRecord(state.fData, kCustomers);
            ASSERT_EQ(loaded, Buffer(kCustomers) != nullptr);
            for (const Row& row : rows) {
                for (const bool keep : {false, true}) {
                    SCOPED_TRACE(std::to_string(row.field) + (keep ? " kept" : " plain") +
                                 (loaded ? " loaded" : " none"));
                    // Each read gets a new cell, since a read without keep kind changes the cell's
                    // kind and would spoil the starting kind for the next one.
                    ValueCell cell =
                        row.previous == K::kString ? InlineString(20) : Cell(row.previous);
                    FieldValueToCellOp(FieldToken(kCustomers, row.field), &cell, keep);
                    EXPECT_EQ(gLanguageRuntimeError, 0);
                    EXPECT_EQ(Shown(cell), loaded ? (keep ? row.kept : row.plain)
                                                  : (keep ? row.keptNone : row.plainNone));
                    DisposeValue(cell);
                }
            }
        }
        // An unloaded record's text has a handle of its own; a loaded empty text has none.
        ValueCell empty = Cell(K::kReal);
        // The loop ended with its unloaded pass, so this read still finds no current record.
        FieldValueToCellOp(FieldToken(kCustomers, kNotes), &empty);
        EXPECT_NE(empty.uValue.fText.fHandle.get(), nullptr);
        DisposeValue(empty);
    });
}

TEST_F(FieldValuesSampleTest, ReadsKeepTheTargetsKindAndSubtablesAreUndefined) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        struct Row {
            double rating;
            int32_t kept;
        } rows[] = {{2.9, 2}, {-2.9, -2}, {0.5, 0}};
        // Reading a real into a long that is kept drops the fraction toward zero: 2.9 gives 2 and
        // -2.9 gives -2. Storing a real into an integer field rounds instead, as the store rows
        // below show.
        for (const Row& row : rows) {
            SCOPED_TRACE(row.rating);
            PutNumber(d, kCustomers, kRating, row.rating);
            ValueCell cell = Cell(K::kLongint);
            FieldValueToCellOp(FieldToken(kCustomers, kRating), &cell, true);
            EXPECT_EQ(Shown(cell), "long " + std::to_string(row.kept));
            // The same cell without keep kind becomes a real again and shows the full value, so
            // the field itself was not truncated by the first read.
            FieldValueToCellOp(FieldToken(kCustomers, kRating), &cell, false);
            EXPECT_EQ(Shown(cell), Real(row.rating));
        }
        // A long read into an 8-byte integer keeps its value.
        PutNumber(d, kCustomers, kId, int32_t(-70000));
        // -70000 needs more than 16 bits and is negative, so a correct result also shows that the
        // sign reaches the upper half of the 8-byte integer.
        ValueCell wide = Cell(K::kInteger64);
        FieldValueToCellOp(FieldToken(kCustomers, kId), &wide, true);
        EXPECT_EQ(Shown(wide), "int64 -70000");
        // A long Name read into an inline string of capacity 20 keeps 20 characters.
        ValueCell longName = TextCell("abcdefghijklmnopqrstuvwxyz0123");
        // Thirty characters are stored and "t" is the twentieth, so the expected text ends there.
        StoreValueInField(FieldToken(kCustomers, kName), longName);
        DisposeValue(longName);
        ValueCell name = InlineString(20);
        FieldValueToCellOp(FieldToken(kCustomers, kName), &name, true);
        EXPECT_EQ(Shown(name), "string 'abcdefghijklmnopqrst'");
        // The record buffer answers a boolean's word as 1 or 0, so a 2 stored there reads true.
        for (const int16_t word : {int16_t(0), int16_t(1), int16_t(2), int16_t(-1)}) {
            SCOPED_TRACE(word);
            PutNumber(d, kCustomers, kActive, word);
            ValueCell flag = Cell(K::kUndefined);
            FieldValueToCellOp(FieldToken(kCustomers, kActive), &flag);
            // Every word other than 0 counts as true, including -1.
            EXPECT_EQ(Shown(flag), word != 0 ? "boolean true" : "boolean false");
        }
        ValueCell contacts = Cell(K::kLongint);
        // A subtable field has no value of its own, so the cell becomes undefined even though it
        // was a long and keep kind was asked for.
        FieldValueToCellOp(FieldToken(kCustomers, kContacts), &contacts, true);
        EXPECT_EQ(contacts.fType, K::kUndefined);
        // A field outside the table, or no field at all.
        for (const int16_t n : {int16_t(0), int16_t(15), int16_t(-2)}) {
            ValueCell outside = Cell(K::kLongint);
            // Contacts is field 14, so 15 is the first number past the table. Keep kind does not
            // preserve the long here either.
            FieldValueToCellOp(FieldToken(kCustomers, n), &outside, true);
            EXPECT_EQ(outside.fType, K::kUndefined) << n;
        }
    });
}

// The row owns its cell: text cells carry a handle, and the loop disposes each cell after its
// store and read.
struct StoreRow {
    const char* what;
    int16_t table, field;
    ValueCell cell;
    std::string after; // the field read back (without keep kind)
};

// Sets only the member that belongs to the kind, and the cell stays zero for a kind not listed.
// The value is narrowed by a cast, so it must fit the kind: 70000 is passed as a long and not as
// an integer.
ValueCell Number(K kind, double v) {
    ValueCell c = Cell(kind);
    if (kind == K::kReal) c.uValue.fReal = v;
    if (kind == K::kInteger) c.uValue.fInteger = int16_t(v);
    if (kind == K::kLongint || kind == K::kTime) c.uValue.fLongint = int32_t(v);
    if (kind == K::kBoolean) c.uValue.fBoolean = uint8_t(v);
    if (kind == K::kInteger64) c.uValue.fInteger64 = Int64Halves(int64_t(v));
    return c;
}

TEST_F(FieldValuesSampleTest, StoresConvertByTheCellsKindAndTheFieldsType) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        LoadCurrentRecord(state.fData, 0, kProducts, false, false);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        const std::string hundred(100, 'x');
        ValueCell date = Cell(K::kDate);
        // A leap day shows that the day, month and year pass through the field unchanged.
        date.uValue.fDate = CellDate{29, 2, 2024};
        // Each row starts from Visits 7, Active false, Rating 1.5, Since 60, Big 5.
        StoreRow rows[] = {
            {"3.5 rounds to even", kCustomers, kVisits, Number(K::kReal, 3.5), "real 4"},
            {"2.5 rounds to even", kCustomers, kVisits, Number(K::kReal, 2.5), "real 2"},
            {"70000 keeps its low bits", kCustomers, kVisits, Number(K::kLongint, 70000),
             "real 4464"},
            {"a boolean into an integer", kCustomers, kVisits, Number(K::kBoolean, 1), "real 1"},
            {"a time into an integer", kCustomers, kVisits, Number(K::kTime, 77), "real 7"},
            {"an 8-byte integer into an integer", kCustomers, kVisits,
             Number(K::kInteger64, 65536 + 9), "real 9"},
            {"an integer into a boolean", kCustomers, kActive, Number(K::kInteger, 1),
             "boolean false"},
            {"a boolean into a boolean", kCustomers, kActive, Number(K::kBoolean, 1),
             "boolean true"},
            {"a long into a real", kCustomers, kRating, Number(K::kLongint, -3), "real -3"},
            {"a boolean into a real", kCustomers, kRating, Number(K::kBoolean, 1), "real 1.5"},
            {"a real into a time", kCustomers, kSince, Number(K::kReal, 2.5), "time 2"},
            {"a long into an 8-byte integer", kCustomers, kBig, Number(K::kLongint, 70000),
             "real 70000"},
            {"a real into an 8-byte integer", kCustomers, kBig, Number(K::kReal, -4.5), "real -4"},
            {"a date into a date", kCustomers, kJoined, date, Date(29, 2, 2024)},
            {"a date into a real", kCustomers, kRating, date, "real 1.5"},
            {"100 characters into Code (20)", kProducts, kCode, TextCell(hundred),
             "text '" + hundred.substr(0, 20) + "'"},
            {"a text into a text", kCustomers, kNotes, TextCell("new notes"), "text 'new notes'"},
            {"an empty text into a text", kCustomers, kNotes, TextCell(""), "text '' none"},
        };
        // Ties go to the even number: 3.5 to 4, 2.5 to 2 and -4.5 to -4. A wider integer keeps its
        // low 16 bits, so 70000 leaves 70000 - 65536 = 4464 and 65536 + 9 leaves 9. Where the
        // kinds do not fit, the field keeps its starting value: the time leaves Visits at 7, the
        // integer leaves Active false, and the boolean and the date leave Rating at 1.5.
        for (StoreRow& row : rows) {
            SCOPED_TRACE(row.what);
            // The fields are reset before each row, so a store that converts nothing reads back
            // the known start value and not the result of the row before.
            PutNumber(customers, kCustomers, kVisits, int16_t(7));
            PutNumber(customers, kCustomers, kActive, int16_t(0));
            PutNumber(customers, kCustomers, kRating, 1.5);
            PutNumber(customers, kCustomers, kSince, int32_t(60));
            PutNumber(customers, kCustomers, kBig, Int64Halves(5));
            StoreValueInField(FieldToken(row.table, row.field), row.cell);
            ValueCell back = Cell(K::kUndefined);
            // Read without keep kind, so a number comes back as a real whatever its field's
            // integer size; this is why the rows expect "real 4" for Visits.
            FieldValueToCellOp(FieldToken(row.table, row.field), &back);
            EXPECT_EQ(Shown(back), row.after);
            DisposeValue(back);
            DisposeValue(row.cell);
        }
        // Under a two-byte script the cut keeps a character whole: a first byte at 20 goes.
        kzplat::SetTwoByteScript(true);
        // The language's own flag is set together with the platform's script, and both are reset
        // before the checks, so the rest of the test runs with one-byte text again.
        gTwoByteText = true;
        // The two-byte character takes bytes 20 and 21. A cut at the field's 20 bytes would leave
        // half of it, so 19 characters are expected.
        const std::string split = std::string(19, 'x') + "\x82\xA0" + std::string(10, 'y');
        ValueCell splitCell = TextCell(split);
        StoreValueInField(FieldToken(kProducts, kCode), splitCell);
        // The cell is disposed before the field is read back, so the field must hold its own copy
        // of the text.
        DisposeValue(splitCell);
        gTwoByteText = false;
        kzplat::SetTwoByteScript(false);
        ValueCell code = Cell(K::kUndefined);
        FieldValueToCellOp(FieldToken(kProducts, kCode), &code);
        EXPECT_EQ(Shown(code), "text '" + std::string(19, 'x') + "'");
        DisposeValue(code);
        // The text is the record's own block in the database cache; the next store frees it.
        ValueCell first = TextCell("cached");
        StoreValueInField(FieldToken(kCustomers, kNotes), first);
        uint8_t block[kFieldValueBlockSize] = {};
        GetFieldValue(customers, Buffer(kCustomers), kNotes, block);
        // The block of a text field begins with a 16-bit length, and the reference to the text's
        // handle follows at offset 2.
        Handle cached = HandleFromRef(LoadU32Native(block + 2));
        EXPECT_TRUE(IsCacheHandle(cached));
        EXPECT_EQ(CacheGetHandleSize(cached), 6);
        // The same cell is stored a second time, which is possible because the first store copied
        // its text and left the cell's handle alone.
        StoreValueInField(FieldToken(kCustomers, kNotes), first);
        // The old handle is asked again after its block was freed, and a size of 0 shows that it
        // no longer holds the text.
        EXPECT_EQ(CacheGetHandleSize(cached), 0);
        DisposeValue(first);
    });
}

TEST_F(FieldValuesSampleTest, AStoreThatConvertsNothingStillMarksTheField) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        const int16_t visits = NumberOf<int16_t>(d, kCustomers, kVisits);
        // Since is cleared along with Visits but is not stored to, so it serves as the control
        // that a store marks its own field only.
        for (const int16_t n : {kVisits, kSince}) {
            ClearBufferBit(BufferHeader(Buffer(kCustomers))->fChangeBits, n);
            ClearBufferBit(BufferHeader(Buffer(kCustomers))->fModifiedBits, n);
        }
        // Cleared by hand, so the 1 checked below can only come from the store.
        GetCurrentTableState(kCustomers)->fRecord.fChanged = 0;
        // A time does not convert into an integer field, so the value stays, yet both bits of the
        // field and the record's changed flag are set. Callers cannot take a mark as proof of a
        // different value.
        StoreValueInField(FieldToken(kCustomers, kVisits), Number(K::kTime, 77));
        EXPECT_EQ(NumberOf<int16_t>(d, kCustomers, kVisits), visits);
        const RecordBufferHeader* h = BufferHeader(Buffer(kCustomers));
        EXPECT_TRUE(TestBufferBit(h->fChangeBits, kVisits));
        EXPECT_TRUE(TestBufferBit(h->fModifiedBits, kVisits));
        EXPECT_FALSE(TestBufferBit(h->fChangeBits, kSince));
        EXPECT_FALSE(TestBufferBit(h->fModifiedBits, kSince));
        EXPECT_EQ(GetCurrentTableState(kCustomers)->fRecord.fChanged, 1);
        // No loaded record: nothing is stored or marked.
        UnloadCurrentRecord(state.fData, kOrders);
        // With no buffer to write to, the store returns without marking, and the table's changed
        // flag stays 0.
        StoreValueInField(FieldToken(kOrders, kPlaced), Number(K::kLongint, 1));
        EXPECT_EQ(GetCurrentTableState(kOrders)->fRecord.fChanged, 0);
    });
}

TEST_F(FieldValuesSampleTest, ATextLongerThanACellHoldsReadsAsAnErrorAndTheEmptyText) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        // 40000 is above 32767, the largest length that a cell's 16-bit size can state.
        const std::string text(40000, 'q');
        ValueCell big = TextCell(text);
        StoreValueInField(FieldToken(kCustomers, kNotes), big);
        DisposeValue(big);
        uint8_t block[kFieldValueBlockSize] = {};
        GetFieldValue(d, Buffer(kCustomers), kNotes, block);
        // The field keeps the whole text. Its length word says -1 because the size does not fit
        // there, and the true size has to be taken from the handle.
        EXPECT_EQ(LoadS16Native(block), -1);
        EXPECT_EQ(CacheGetHandleSize(HandleFromRef(LoadU32Native(block + 2))), 40000);

        ValueCell cell = Cell(K::kUndefined);
        // The caller gets an error code and an empty text without a handle, not a shortened text
        // that could pass for the whole one.
        EXPECT_EQ(FieldValueToCell(d, Buffer(kCustomers), kNotes, &cell, false), kFieldTextTooLong);
        EXPECT_EQ(Shown(cell), "text '' none");
        // The first 255 bytes still fit an inline string.
        ValueCell inline_ = InlineString(255);
        // An inline string is cut to its capacity anyway, so the same long field reads into it
        // without an error.
        EXPECT_EQ(FieldValueToCell(d, Buffer(kCustomers), kNotes, &inline_, true), noErr);
        EXPECT_EQ(TextOf(inline_), text.substr(0, 255));

        // The runtime error may write to the error stream; the output is captured and dropped so
        // that it stays out of the test's own.
        testing::internal::CaptureStderr();
        ValueCell read = Cell(K::kUndefined);
        FieldValueToCellOp(FieldToken(kCustomers, kNotes), &read);
        testing::internal::GetCapturedStderr();
        // FieldValueToCellOp turns the error code of FieldValueToCell into a runtime error, while
        // the cell ends up as the same empty text.
        EXPECT_NE(gLanguageRuntimeError, 0);
        EXPECT_EQ(Shown(read), "text '' none");
        // Cleared so that an expected error does not reach whatever runs next.
        gLanguageRuntimeError = 0;
    });
}

// Evaluates the text, tokenized against the sample's structure (unqualified names belong to
// `fields`, table 0), in a method context whose default table descriptor is `context`.
std::string Evaluated(DatabaseOpenState& state, const std::string& text, Handle fields = nullptr,
                      Handle parameters = nullptr, int16_t parameterCount = 0) {
    const StructureNames names = StructureNamesOf(state.fData, 0);
    Handle line = NewHandleClear(kLineOverhead);
    // The text is passed with its size and carries no length byte, unlike the Pascal strings used
    // for names.
    TokenizeMethodLine(&names, fields, line, reinterpret_cast<const uint8_t*>(text.data()),
                       int32_t(text.size()), true);
    MethodContext context;
    context.defaultTableContext = fields;
    context.parameters = parameters;
    context.parameterCount = parameterCount;
    // The context is a local, so the previous one must be put back before this function returns,
    // or the current context would point at a dead object.
    MethodContext* previous = SetCurrentMethodContext(&context);
    LineCursor cursor = MakeLineCursor(line, context);
    ValueCell result = Cell(K::kUndefined);
    EvaluateExpression(&result, &cursor);
    SetCurrentMethodContext(previous);
    DisposeHandle(line);
    // The result is turned into text before it is disposed, because its handle is gone afterwards.
    const std::string shown = Shown(result);
    DisposeValue(result);
    // The error is taken and cleared here, so one call cannot affect the next. If there was one,
    // its number is returned in place of the value.
    const int16_t error = gLanguageRuntimeError;
    gLanguageRuntimeError = 0;
    return error ? "error " + std::to_string(error) : shown;
}

TEST_F(FieldValuesSampleTest, ExpressionsReadTheFieldsOfTheLoadedRecords) {
    Make();
    const SampleCustomer c = SampleCustomerRecord(kFirst, false);
    const SampleOrder o = SampleOrderRecord(kFirst, kzsampletest::kSampleTestRecords);
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        LoadCurrentRecord(state.fData, 0, kOrders, false, false);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        const struct {
            // Adding a number to a date moves it by days, so Placed+30 is the date 30 days later.
            // Visits and ID are integers of different sizes and their sum is a real.
            std::string text, value;
        } rows[] = {
            {"[Customers]Name+\"!\"", "text '" + c.name + "!'"},
            {"[Orders]Placed+30", DateAfter(o.placedDay, o.placedMonth, o.placedYear, 30)},
            {"[Customers]Rating*2", Real(c.rating * 2)},
            {"[Customers]Visits+[Customers]ID", Real(c.visits + c.id)},
            {"[Customers]Active", std::string("boolean ") + (c.active ? "true" : "false")},
            {"[Customers]Contacts", "undefined"},
        };
        for (const auto& row : rows)
            EXPECT_EQ(Evaluated(state, row.text), row.value) << row.text;
        // A field without a table name belongs to the method's default table.
        EXPECT_EQ(Evaluated(state, "City+\"?\"", customers), "text '" + c.city + "?'");
        // No loaded record: the empty value of the field's type.
        UnloadCurrentRecord(state.fData, kOrders);
        // The unloaded date reads as 0, 0, 0 and raises no error, which Evaluated would have shown
        // as an error text.
        EXPECT_EQ(Evaluated(state, "[Orders]Placed"), Date(0, 0, 0));
    });
}

// A pointer cell to a field of the table, in a parameter cells handle (cell 0 the result).
Handle PointerParameter(int16_t table, int16_t field, int16_t pathLength, const int16_t* path) {
    PointerBlock block{};
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    // The length is stored as given, while the loop copies at most the five steps that the block
    // has room for.
    block.uValue.fTableField.fNbSubTables = pathLength;
    for (int16_t i = 0; i < pathLength && i < 5; ++i)
        block.uValue.fTableField.fSubTables[i] = path[i];
    Handle h = NewHandleClear(kPointerBlockSize);
    std::memcpy(*h, &block, sizeof block);
    // Cell 0 is for the result, so the pointer in cell 1 is what an expression reads as $1.
    Handle cells = NewHandleClear(2 * Size(sizeof(ValueCell)));
    ValueCell pointer = Cell(K::kPointer);
    pointer.uValue.fPointer = h;
    // The cell is copied as bytes and carries the block's handle with it. From here the cells
    // handle is the way to that block, so it has to be freed through DisposePointerParameter.
    std::memcpy(*cells + sizeof(ValueCell), &pointer, sizeof pointer);
    return cells;
}

// The pointer cell is copied out and its block disposed first; disposing the cells first would
// lose the only reference to the block.
void DisposePointerParameter(Handle cells) {
    ValueCell pointer;
    std::memcpy(&pointer, *cells + sizeof(ValueCell), sizeof pointer);
    DisposeValue(pointer);
    DisposeHandle(cells);
}

TEST_F(FieldValuesSampleTest, FieldPointersReadTheFieldTheyNameAndCompleteTheirPath) {
    Make();
    const SampleCustomer c = SampleCustomerRecord(kFirst, false);
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle cells = PointerParameter(kCustomers, kRating, 0, nullptr);
        // Following $1 gives the field's value, which then takes part in the expression like any
        // operand. The parameter count of 1 is what makes $1 visible.
        EXPECT_EQ(Evaluated(state, "$1->*2", nullptr, cells, 1), Real(c.rating * 2));
        DisposePointerParameter(cells);

        // A subtable field written without a table name, in a method whose default table is
        // the subtable: the pointer names Customers, Contacts and the field.
        Handle contacts = SubtableDescriptor(TableDescriptorOf(state.fData, kCustomers), kContacts);
        ASSERT_NE(contacts, nullptr);
        // Evaluated cannot serve here: it sets no default table on the cursor, and it disposes the
        // pointer that the checks need to look into.
        const StructureNames names = StructureNamesOf(state.fData, kCustomers);
        Handle line = NewHandleClear(kLineOverhead);
        const std::string text = "->Phone";
        TokenizeMethodLine(&names, contacts, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), true);
        MethodContext context;
        context.defaultTableContext = contacts;
        LineCursor cursor = MakeLineCursor(line, context);
        // Set on the finished cursor and before the evaluation. The context's descriptor
        // identifies the subtable only, and this number says which table it belongs to, which the
        // pointer needs for its path.
        cursor.defaultTable = kCustomers;
        ValueCell result = Cell(K::kUndefined);
        EvaluateExpression(&result, &cursor);
        ASSERT_EQ(result.fType, K::kPointer);
        PointerBlock block{};
        // Copied out of the handle so that the checks can read the fields of the block directly.
        std::memcpy(&block, *result.uValue.fPointer.get(), sizeof block);
        EXPECT_EQ(block.fClass, kPointerClassTableOrField);
        EXPECT_EQ(block.uValue.fTableField.fTable, kCustomers);
        EXPECT_EQ(block.uValue.fTableField.fField, kContacts);
        // The line named only Phone, field 2 of the subtable. The pointer starts at the main table
        // instead: table Customers, field Contacts, then one path step, 2.
        ASSERT_EQ(block.uValue.fTableField.fNbSubTables, 1);
        EXPECT_EQ(block.uValue.fTableField.fSubTables[0], 2);
        DisposeValue(result);
        DisposeHandle(line);
    });
}

} // namespace
