// Value cells: their layout, release, shallow and deep copies, copies into a cell of the same
// kind, conversions and texts.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::PascalText;
using kztest::PStr;

class ValueCellsTest : public kztest::LanguageTest {};

// Reads the cell as it lies in memory. n must not exceed the size of the cell's type.
template <typename Cell> Bytes CellBytes(const Cell& c, size_t n) {
    const auto* p = reinterpret_cast<const uint8_t*>(&c);
    return Bytes(p, p + n);
}

// Clears the whole cell first, so its references are null and bytes that no field covers compare
// equal.
ValueCell Cell(K kind) {
    ValueCell c;
    std::memset(&c, 0, sizeof c);
    c.fType = kind;
    return c;
}

// --- the layout: every kind's payload at its offsets, written by hand (little-endian host) ---

TEST_F(ValueCellsTest, EveryKindsOffsetsAsPluginsSeeThem) {
    // The expected bytes below are written in the host's order, so on a big-endian host they would
    // be wrong rather than the cells.
    static_assert(std::endian::native == std::endian::little, "the goldens are little-endian");
    // After the 2-byte head a short cell has 10 bytes, just enough for an array's count, reference
    // and current element (4 + 4 + 2). The full cell has 258, which leaves room for an inline
    // string.
    static_assert(sizeof(ShortValueCell) == 12 && sizeof(ValueCell) == 260);
    // A made-up reference whose four bytes differ, so a swapped order would show. It points to
    // nothing, and the cells holding it are not released.
    const uint32_t ref = 0x11223344;
    struct Golden {
        const char* what;
        std::function<void(ValueCell&)> fill;
        // Just the bytes the kind defines; what follows them in the cell is not compared.
        const char* hex;
    } const goldens[] = {
        {"real", [](ValueCell& c) { c.fType = K::kReal, c.uValue.fReal = 1.5; },
         "01 07  00 00 00 00 00 00 F8 3F"},
        {"text",
         [&](ValueCell& c) {
             // A text's size takes 16 bits, so its reference starts at offset 4.
             c.fType = K::kText, c.uValue.fText.fSize = 0x0102, c.uValue.fText.fHandle.setBits(ref);
         },
         "02 07  02 01  44 33 22 11"},
        {"compound", [&](ValueCell& c) { c.fType = K::kCompound, c.uValue.fCompound.setBits(ref); },
         "03 07  44 33 22 11"},
        {"date",
         [](ValueCell& c) {
             // Day, month and year in 16 bits each: 2004 is hex 07D4 and is stored as D4 07.
             c.fType = K::kDate, c.uValue.fDate = {7, 4, 2004};
         },
         "04 07  07 00  04 00  D4 07"},
        {"boolean", [](ValueCell& c) { c.fType = K::kBoolean, c.uValue.fBoolean = 1; },
         "06 07  01"},
        {"integer", [](ValueCell& c) { c.fType = K::kInteger, c.uValue.fInteger = -2; },
         "08 07  FE FF"},
        {"long", [](ValueCell& c) { c.fType = K::kLongint, c.uValue.fLongint = 0x01020304; },
         "09 07  04 03 02 01"},
        {"picture",
         [&](ValueCell& c) {
             // Unlike a text's, this size takes 32 bits, which moves the reference to offset 6.
             c.fType = K::kPicture, c.uValue.fPicture.fSize = 0x100,
             c.uValue.fPicture.fHandle.setBits(ref);
         },
         "0A 07  00 01 00 00  44 33 22 11"},
        {"time", [](ValueCell& c) { c.fType = K::kTime, c.uValue.fTime = -1; },
         "0B 07  FF FF FF FF"},
        {"array",
         [&](ValueCell& c) {
             c.fType = K::kArrayText, c.uValue.fArray.fNbElements = 3,
             c.uValue.fArray.fData.setBits(ref), c.uValue.fArray.fCurrent = 2;
         },
         "12 07  03 00 00 00  44 33 22 11  02 00"},
        {"pointer", [&](ValueCell& c) { c.fType = K::kPointer, c.uValue.fPointer.setBits(ref); },
         "17 07  44 33 22 11"},
        {"string",
         [](ValueCell& c) {
             // The capacity precedes the Pascal string: 80 is stored as 50 00, then length 2 and
             // the two letters. A string field, further down, has no capacity and starts with its
             // length.
             c.fType = K::kString, c.uValue.fString.fSize = 80, c.uValue.fString.fString[0] = 2,
             c.uValue.fString.fString[1] = 'a', c.uValue.fString.fString[2] = 'b';
         },
         "18 07  50 00  02 61 62"},
        {"64-bit",
         [](ValueCell& c) {
             c.fType = K::kInteger64, c.uValue.fInteger64 = {0x01020304, 0x05060708};
         },
         "19 07  04 03 02 01  08 07 06 05"},
        {"string field",
         [](ValueCell& c) {
             c.fType = K::kStringField, c.uValue.fStringField.fString[0] = 2,
             c.uValue.fStringField.fString[1] = 'a', c.uValue.fStringField.fString[2] = 'b';
         },
         "00 07  02 61 62"},
        {"BLOB",
         [&](ValueCell& c) {
             c.fType = K::kBlob, c.uValue.fBlob.fSize = -1, c.uValue.fBlob.fHandle.setBits(ref);
         },
         "1E 07  FF FF FF FF  44 33 22 11"},
    };
    for (const Golden& g : goldens) {
        ValueCell c;
        std::memset(&c, 0, sizeof c);
        // A value other than 0 shows that the second byte belongs to the head and not to the
        // payload.
        c.fFiller = 7;
        g.fill(c);
        const Bytes expected = kztest::Hex(g.hex);
        EXPECT_EQ(kztest::ToHex(CellBytes(c, expected.size())), kztest::ToHex(expected)) << g.what;
    }
    // Every array kind has the same payload.
    for (K kind :
         {K::kArrayOfArray, K::kArrayReal, K::kArrayInteger, K::kArrayLongint, K::kArrayDate,
          K::kArrayText, K::kArrayPicture, K::kArrayPointer, K::kArrayString, K::kArrayBoolean,
          K::kArrayInteger64, K::kArrayBlob, K::kArrayTime}) {
        ValueCell c;
        std::memset(&c, 0, sizeof c);
        c.fType = kind;
        c.fFiller = 7;
        c.uValue.fArray.fNbElements = 0x01020304;
        c.uValue.fArray.fData.setBits(ref);
        c.uValue.fArray.fCurrent = 0x0506;
        const Bytes expected = kztest::Hex("07  04 03 02 01  44 33 22 11  06 05");
        Bytes got = CellBytes(c, 12);
        EXPECT_EQ(got[0], static_cast<uint8_t>(kind));
        // The kind byte differs from array to array and has been checked, so it is dropped and one
        // expectation serves the rest.
        got.erase(got.begin());
        EXPECT_EQ(kztest::ToHex(got), kztest::ToHex(expected)) << int(kind);
    }
    // The undefined cell has the kind byte alone.
    ValueCell undefined;
    std::memset(&undefined, 0, sizeof undefined);
    undefined.fType = K::kUndefined;
    // Two bytes are compared: the kind and the cleared filler.
    EXPECT_EQ(kztest::ToHex(CellBytes(undefined, 2)), "05 00");
    // A short cell has the same head and short payload.
    ShortValueCell s;
    // With a reference at the same offset as in the full cell, code can read either size as far as
    // the twelfth byte.
    std::memset(&s, 0, sizeof s);
    s.fType = K::kArrayLongint;
    s.uValue.fArray.fNbElements = 1;
    s.uValue.fArray.fData.setBits(ref);
    s.uValue.fArray.fCurrent = -1;
    EXPECT_EQ(kztest::ToHex(CellBytes(s, 12)), "10 00 01 00 00 00 44 33 22 11 FF FF");
}

// --- helpers that build cells owning memory ---

Handle HandleOf(const std::string& bytes) {
    return kztest::NewHandleWith(bytes);
}

std::string Contents(Handle h) {
    // A missing handle reads differently from an empty one, so the two cannot be mixed up in a
    // comparison.
    return h ? kztest::StringOf(kztest::HandleBytes(h)) : "<none>";
}

// The cell owns the new handle. The size field has 16 bits, so the text must stay below 32768
// characters.
ValueCell TextCell(const std::string& text) {
    ValueCell c = Cell(K::kText);
    c.uValue.fText.fSize = static_cast<int16_t>(text.size());
    c.uValue.fText.fHandle = HandleOf(text);
    return c;
}

// An array of handle elements: texts (6-byte elements) or pictures and BLOBs (4 bytes).
ValueCell HandleArray(K kind, const std::vector<std::string>& elements) {
    ValueCell c = Cell(kind);
    const bool text = kind == K::kArrayText;
    const int32_t size = text ? kArrayTextElementSize : kArrayHandleElementSize;
    // Cleared memory, so an element's size is 0 until it is written.
    Handle h = NewHandleClear(size * static_cast<int32_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        uint8_t* e = reinterpret_cast<uint8_t*>(*h) + i * static_cast<size_t>(size);
        // A text element is its 16-bit size followed by the reference at offset 2; the other kinds
        // have the reference alone at offset 0.
        if (text) Store16Native(e, static_cast<uint16_t>(elements[i].size()));
        // An empty string stands for an element without a handle, so releasing and copying meet
        // null references too.
        Store32Native(e + (text ? 2 : 0),
                      ToRef32(elements[i].empty() ? nullptr : HandleOf(elements[i])));
    }
    // The count leaves out element 0, which exists in addition: three strings give a count of 2.
    c.uValue.fArray.fNbElements = static_cast<int32_t>(elements.size()) - 1;
    c.uValue.fArray.fData = h;
    c.uValue.fArray.fCurrent = 1;
    return c;
}

// Element 2 of a text array is read at 2 * 6 + 2 = 14, that of a picture array at 2 * 4 = 8. The
// index is not checked, so it must lie within the handle.
Handle ElementHandle(const ValueCell& array, int32_t i) {
    Handle h = array.uValue.fArray.fData.get();
    const bool text = array.fType == K::kArrayText;
    const int32_t size = text ? kArrayTextElementSize : kArrayHandleElementSize;
    return static_cast<Handle>(
        FromRef32(LoadU32Native(reinterpret_cast<uint8_t*>(*h) + i * size + (text ? 2 : 0))));
}

// A two-dimensional array whose rows are the given short cells.
ValueCell Rows(const std::vector<ShortValueCell>& rows) {
    ValueCell c = Cell(K::kArrayOfArray);
    Handle h = NewHandleClear(static_cast<int32_t>(rows.size() * sizeof(ShortValueCell)));
    // The rows are copied bit by bit, so their handles now belong to the array, and the cells
    // passed in must not be released.
    std::memcpy(*h, rows.data(), rows.size() * sizeof(ShortValueCell));
    // Row 0 is not counted, as with the other arrays.
    c.uValue.fArray.fNbElements = static_cast<int32_t>(rows.size()) - 1;
    c.uValue.fArray.fData = h;
    return c;
}

// Gives a copy of the row that shares its handle: it is meant for reading, and changing it does
// not change the array.
ShortValueCell Row(Handle h, int32_t i) {
    ShortValueCell r;
    std::memcpy(&r, *h + i * sizeof r, sizeof r);
    return r;
}

// The short-cell counterpart of TextCell, for use as a row; its handle is released with the array
// that takes it.
ShortValueCell ShortText(const std::string& text) {
    ShortValueCell s;
    std::memset(&s, 0, sizeof s);
    s.fType = K::kText;
    s.uValue.fText.fSize = static_cast<int16_t>(text.size());
    s.uValue.fText.fHandle = HandleOf(text);
    return s;
}

ShortValueCell ShortLong(int32_t v) {
    ShortValueCell s;
    std::memset(&s, 0, sizeof s);
    s.fType = K::kLongint;
    s.uValue.fLongint = v;
    return s;
}

// --- release and both copies, by kind ---

struct Owning {
    const char* what;
    std::function<ValueCell()> make;
    // The handles the cell owns, in a fixed order.
    std::function<std::vector<Handle>(const ValueCell&)> handles;
};

// The samples for the release, copy and failure tests. A compound is missing because its deep copy
// is refused; it has tests of its own. Each call of make builds a fresh cell, so a test can
// release it without touching the next one.
std::vector<Owning> OwningKinds() {
    return {
        {"text", [] { return TextCell("abc"); },
         [](const ValueCell& c) { return std::vector<Handle>{c.uValue.fText.fHandle.get()}; }},
        {"picture",
         [] {
             ValueCell c = Cell(K::kPicture);
             c.uValue.fPicture.fSize = 4;
             c.uValue.fPicture.fHandle = HandleOf("PICT");
             return c;
         },
         [](const ValueCell& c) { return std::vector<Handle>{c.uValue.fPicture.fHandle.get()}; }},
        {"BLOB",
         [] {
             ValueCell c = Cell(K::kBlob);
             c.uValue.fBlob.fSize = 3;
             c.uValue.fBlob.fHandle = HandleOf("xyz");
             return c;
         },
         [](const ValueCell& c) { return std::vector<Handle>{c.uValue.fBlob.fHandle.get()}; }},
        {"pointer",
         [] {
             ValueCell c = Cell(K::kPointer);
             // A whole record of non-zero bytes, so that a copy cut short would differ.
             c.uValue.fPointer = HandleOf(std::string(kPointerRecordSize, '\x01'));
             return c;
         },
         [](const ValueCell& c) { return std::vector<Handle>{c.uValue.fPointer.get()}; }},
        {"text array",
         [] {
             // Element 0 has no handle, which is why the list below starts at element 1.
             return HandleArray(K::kArrayText, {"", "one", "two"});
         },
         [](const ValueCell& c) {
             return std::vector<Handle>{c.uValue.fArray.fData.get(), ElementHandle(c, 1),
                                        ElementHandle(c, 2)};
         }},
        {"picture array",
         [] {
             // Here the gap is in the middle: the walk over the elements must go on after a null
             // reference.
             return HandleArray(K::kArrayPicture, {"p0", "", "p2"});
         },
         [](const ValueCell& c) {
             return std::vector<Handle>{c.uValue.fArray.fData.get(), ElementHandle(c, 0),
                                        ElementHandle(c, 2)};
         }},
        {"BLOB array",
         [] {
             return HandleArray(K::kArrayBlob, {"b0", "b1"});
         },
         [](const ValueCell& c) {
             return std::vector<Handle>{c.uValue.fArray.fData.get(), ElementHandle(c, 0),
                                        ElementHandle(c, 1)};
         }},
        {"long array",
         [] {
             ValueCell c = Cell(K::kArrayLongint);
             // Two elements of 4 bytes, matching a count of 1. The elements own nothing, so the
             // one handle is the whole property.
             c.uValue.fArray.fNbElements = 1;
             c.uValue.fArray.fData = HandleOf(std::string(8, '\x05'));
             return c;
         },
         [](const ValueCell& c) { return std::vector<Handle>{c.uValue.fArray.fData.get()}; }},
        {"two-dimensional array",
         [] {
             // A long between two texts: its value 7 must not be taken for a reference when the
             // rows are released or copied.
             return Rows({ShortText("r0"), ShortLong(7), ShortText("r2")});
         },
         [](const ValueCell& c) {
             Handle h = c.uValue.fArray.fData.get();
             return std::vector<Handle>{h, Row(h, 0).uValue.fText.fHandle.get(),
                                        Row(h, 2).uValue.fText.fHandle.get()};
         }},
    };
}

TEST_F(ValueCellsTest, ReleaseFreesWhatTheCellOwnsByKind) {
    for (const Owning& k : OwningKinds()) {
        // Taken before the cell is built, so that equality at the end means its whole memory came
        // back.
        const size_t before = kzplat::ArenaBytesInUse();
        ValueCell c = k.make();
        // The handles are noted first, because after the release the cell no longer tells which
        // they were.
        const std::vector<Handle> owned = k.handles(c);
        for (Handle h : owned)
            ASSERT_TRUE(kzplat::IsLiveHandle(h)) << k.what;
        DisposeValue(c);
        // The kind is what stops a second release from reaching the freed handles.
        EXPECT_EQ(c.fType, K::kUndefined) << k.what;
        for (Handle h : owned)
            EXPECT_FALSE(kzplat::IsLiveHandle(h)) << k.what;
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << k.what;
    }
    // Kinds that own nothing only become undefined.
    ValueCell date = Cell(K::kDate);
    date.uValue.fDate = {1, 2, 2003};
    DisposeValue(date);
    EXPECT_EQ(date.fType, K::kUndefined);
    // Only the kind has changed; the payload is left as it was.
    EXPECT_EQ(date.uValue.fDate.fYear, 2003);
}

TEST_F(ValueCellsTest, AShallowCopySharesAndADeepCopyOwnsItsHandles) {
    for (const Owning& k : OwningKinds()) {
        const size_t before = kzplat::ArenaBytesInUse();
        ValueCell source = k.make();
        ValueCell shallow = Cell(K::kUndefined);
        CopyValueCell(source, shallow);
        // The payloads of the kinds tested here fit in the first 12 bytes, references included.
        EXPECT_EQ(kztest::ToHex(CellBytes(shallow, 12)), kztest::ToHex(CellBytes(source, 12)))
            << k.what;
        ValueCell deep = Cell(K::kUndefined);
        DuplicateValue(source, deep);
        // The handles are read according to the kind, so with a different kind the lines below
        // would read the wrong fields.
        ASSERT_EQ(deep.fType, source.fType) << k.what;
        const std::vector<Handle> a = k.handles(source), b = k.handles(deep);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_NE(a[i], b[i]) << k.what << " handle " << i;
            // An array's elements handle contains references, which must differ between the
            // copies, so its bytes are compared only when it is the sole handle. For a text array
            // handles 1 and 2 are compared instead.
            if (i > 0 || a.size() == 1) {
                EXPECT_EQ(Contents(a[i]), Contents(b[i])) << k.what;
            }
        }
        // The owner releases once; the shallow copy is dropped without release.
        DisposeValue(source);
        for (Handle h : b)
            EXPECT_TRUE(kzplat::IsLiveHandle(h)) << k.what;
        DisposeValue(deep);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << k.what;
    }
}

TEST_F(ValueCellsTest, DeepCopiesOfPlainKinds) {
    ValueCell s = Cell(K::kString);
    s.uValue.fString.fSize = 5;
    // The literal is split because the a, b and c after \x03 are hexadecimal digits and would be
    // read as part of the escape.
    std::memcpy(s.uValue.fString.fString,
                "\x03"
                "abc",
                4);
    ValueCell t = Cell(K::kUndefined);
    DuplicateValue(s, t);
    EXPECT_EQ(t.fType, K::kString);
    EXPECT_EQ(+t.uValue.fString.fSize, 5);
    EXPECT_EQ(PascalText(t.uValue.fString.fString), "abc");
    // Undefined outside compiled mode is plain; in compiled mode an announced array goes along.
    ValueCell u = Cell(K::kUndefined);
    u.fFiller = 3;
    // Byte 0 of an undefined cell's payload can announce an array kind, with a string array's
    // element size at byte 2.
    u.uValue.fBytes[0] = static_cast<uint8_t>(K::kArrayString);
    u.uValue.fBytes[2] = 16;
    // The target still holds the string from above, so this also shows that its head and payload
    // are cleared.
    DuplicateValue(u, t);
    EXPECT_EQ(t.fType, K::kUndefined);
    EXPECT_EQ(t.fFiller, 0);
    EXPECT_EQ(t.uValue.fBytes[0], 0);
    // A callback that is set is what makes the mode compiled; it is not called for its effect, so
    // an empty one will do.
    gCompiledCodeCallback = [](void*) {};
    DuplicateValue(u, t);
    EXPECT_EQ(t.fFiller, 3);
    EXPECT_EQ(t.uValue.fBytes[0], static_cast<uint8_t>(K::kArrayString));
    EXPECT_EQ(t.uValue.fBytes[2], 16);
    ResetCompiledMode();
    // A compound block would have two owners: the copy is refused.
    ValueCell compound = Cell(K::kCompound);
    // Twelve zero bytes form a block that counts no handles, so releasing it below frees the block
    // alone.
    compound.uValue.fCompound = kztest::NewHandleWith(Bytes(12, 0));
    DuplicateValue(compound, t);
    EXPECT_EQ(t.fType, K::kUndefined);
    DisposeValue(compound);
}

TEST_F(ValueCellsTest, ACompoundBlockIsReleasedWithTheHandlesItOwns) {
    Handle a = HandleOf("a"), b = HandleOf("b"), c = HandleOf("c"), d = HandleOf("d");
    // The block is a 32-bit count of 2, two references at offsets 4 and 8, and 8 more bytes with
    // references at 12 and 16: 20 bytes in all.
    Bytes block(4 + 2 * 4 + 8, 0);
    Store32Native(block.data(), 2);
    Store32Native(block.data() + 4, ToRef32(a));
    Store32Native(block.data() + 8, ToRef32(b));
    Store32Native(block.data() + 12, ToRef32(c));
    Store32Native(block.data() + 16, ToRef32(d));
    ValueCell cell = Cell(K::kCompound);
    Handle compound = kztest::NewHandleWith(block);
    cell.uValue.fCompound = compound;
    // One call has to free the counted handles a and b, the two after them, and the block itself.
    DisposeValue(cell);
    for (Handle h : {a, b, c, d, compound})
        EXPECT_FALSE(kzplat::IsLiveHandle(h));
}

// --- a deep copy failing halfway ---

TEST_F(ValueCellsTest, ADeepCopyFailingAtAnyStepLeavesTheTargetUndefinedAndNothingBehind) {
    for (const Owning& k : OwningKinds()) {
        // Built outside the operation, so that its own allocations are not among those made to
        // fail.
        const ValueCell source = k.make();
        ValueCell target = Cell(K::kUndefined);
        K kindAfter = K::kUndefined;
        kztest::FailEachStepSpec spec;
        spec.operation = [&] {
            DuplicateValue(source, target);
            // The kind is saved before the release, which would set it to undefined in either
            // case.
            kindAfter = target.fType;
            // Released inside the operation so that a successful run leaves nothing behind and the
            // next one starts from an undefined target.
            DisposeValue(target);
            return kindAfter == source.fType;
        };
        spec.verify = [&](const kztest::StepRun& run) {
            // When the failing step did not come up, the copy succeeded and there is nothing to
            // check here.
            if (run.reached) {
                EXPECT_EQ(kindAfter, K::kUndefined) << k.what;
            }
        };
        SCOPED_TRACE(k.what);
        kztest::FailEachStep(spec);
        // The source is const, so it is released through a shallow copy. Both name the same
        // handles, and just one of them may be released.
        ValueCell owner = source;
        DisposeValue(owner);
    }
}

TEST_F(ValueCellsTest, ADeepCopyOfATextArrayFailingAtItsThirdElement) {
    ValueCell source = HandleArray(K::kArrayText, {"zero", "one", "two", "three"});
    // The steps of one element's copy, and of the whole copy.
    Handle probe = nullptr;
    // Step 0 makes nothing fail and starts the count anew, so StepsCounted then gives the
    // allocations made since.
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    CopyHandleNoReserveOk(ElementHandle(source, 0), &probe);
    const long perElement = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    DisposeHandle(probe);
    ValueCell target = Cell(K::kUndefined);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    // An undisturbed copy first, to learn the total number of steps.
    DuplicateValue(source, target);
    const long all = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    DisposeValue(target);
    // Without a counted allocation the step computed below would not fall on the third element.
    ASSERT_GT(perElement, 0);
    // The first step of the third element (element 2): after the array and two elements.
    const long third = all - 2 * perElement + 1;
    const size_t before = kzplat::ArenaBytesInUse();
    kzplat::FailStep(kzplat::StepKind::Allocation, third);
    DuplicateValue(source, target);
    // Failing is switched off before anything else is done, so that it cannot strike the checks or
    // the release.
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(target.fType, K::kUndefined);
    // The elements handle and the two elements already copied have been freed again; the source
    // was counted on both sides.
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    DisposeValue(source);
}

// --- cells filled by plug-ins ---

// The array's elements handle grown to `claimed` elements, each past the real ones holding the
// bytes of `planted`, then cut back: the bytes past its end still name another's handle.
void PlantPastTheEnd(ValueCell& array, int32_t elementSize, int32_t claimed,
                     const std::vector<uint8_t>& planted) {
    // Growing, filling and cutting back leaves known bytes behind the handle's end. A loop that
    // trusts the count would then meet a live reference there instead of whatever happened to be
    // in memory.
    Handle h = array.uValue.fArray.fData.get();
    const int32_t real = GetHandleSize(h) / elementSize;
    SetHandleSize(h, claimed * elementSize);
    // In a helper this returns from the helper alone; the calling test goes on with a recorded
    // failure.
    ASSERT_EQ(MemError(), noErr);
    for (int32_t i = real; i < claimed; ++i)
        std::memcpy(*h + i * elementSize, planted.data(), planted.size());
    // Back to the true size: from here on only the count claims the planted elements.
    SetHandleSize(h, real * elementSize);
    array.uValue.fArray.fData = h;
    // One less than claimed, because element 0 is not counted.
    array.uValue.fArray.fNbElements = claimed - 1;
}

TEST_F(ValueCellsTest, AnArrayCountingMoreElementsThanItsHandleIsReleasedWithinIt) {
    // Plug-ins fill cells too: a count past the handle must not reach the bytes after it, which
    // here name a handle that belongs to someone else.
    Handle other = HandleOf("not the array's");
    uint8_t ref[4];
    Store32Native(ref, ToRef32(other));
    for (K kind : {K::kArrayText, K::kArrayPicture}) {
        const size_t before = kzplat::ArenaBytesInUse();
        ValueCell c = HandleArray(kind, {"a", "b", "c"});
        const bool text = kind == K::kArrayText;
        // A text element has its size in front of the reference, so the planted bytes start with
        // two zeros for it.
        std::vector<uint8_t> element(text ? 2 : 0, 0);
        element.insert(element.end(), ref, ref + 4);
        // Three elements exist and 1000 are claimed.
        PlantPastTheEnd(c, text ? kArrayTextElementSize : kArrayHandleElementSize, 1000, element);
        ValueCell copy = Cell(K::kUndefined);
        // A copy is refused outright rather than cut to the elements that exist.
        DuplicateValue(c, copy);
        EXPECT_EQ(copy.fType, K::kUndefined) << int(kind);
        // The release, unlike the copy, goes on as far as the handle reaches: the three real
        // elements are freed and the planted ones left alone.
        DisposeValue(c);
        EXPECT_TRUE(kzplat::IsLiveHandle(other)) << int(kind);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << int(kind);
    }
    const size_t before = kzplat::ArenaBytesInUse();
    ValueCell rows = Rows({ShortText("a"), ShortText("b")});
    ShortValueCell plantedRow;
    std::memset(&plantedRow, 0, sizeof plantedRow);
    // A planted row that looks like a full text cell, so a release running past the end would free
    // its handle.
    plantedRow.fType = K::kText;
    plantedRow.uValue.fText.fSize = 3;
    plantedRow.uValue.fText.fHandle = other;
    std::vector<uint8_t> row(sizeof plantedRow);
    std::memcpy(row.data(), &plantedRow, sizeof plantedRow);
    // Two rows exist and 50 are claimed.
    PlantPastTheEnd(rows, sizeof(ShortValueCell), 50, row);
    ValueCell copy = Cell(K::kUndefined);
    DuplicateValue(rows, copy);
    EXPECT_EQ(copy.fType, K::kUndefined);
    DisposeValue(rows);
    EXPECT_TRUE(kzplat::IsLiveHandle(other));
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    // Still alive after the three arrays were released, so the test frees it itself.
    DisposeHandle(other);
    // Arrays whose elements own nothing are refused too.
    ValueCell longs = Cell(K::kArrayLongint);
    longs.uValue.fArray.fNbElements = 2; // three elements of 4 bytes in 8
    longs.uValue.fArray.fData = HandleOf(std::string(8, '\0'));
    DuplicateValue(longs, copy);
    EXPECT_EQ(copy.fType, K::kUndefined);
    // A count of 1 means two elements, which fill the 8 bytes exactly, and the same cell is now
    // copied.
    longs.uValue.fArray.fNbElements = 1;
    DuplicateValue(longs, copy);
    EXPECT_EQ(copy.fType, K::kArrayLongint);
    DisposeValue(copy);
    DisposeValue(longs);
}

TEST_F(ValueCellsTest, ARowClaimingAnInlineStringStaysInItsTwelveBytes) {
    // Row 0 claims an inline string with a length of 200; row 1 is a long right after it.
    ShortValueCell row0;
    // 0xC8 is 200, so whichever byte is taken for the string's length claims more than the row
    // holds.
    std::memset(&row0, 0xC8, sizeof row0);
    row0.fType = K::kString;
    row0.fFiller = 0;
    ValueCell rows = Rows({row0, ShortLong(1234), ShortText("t")});
    ValueCell copy = Cell(K::kUndefined);
    // A copy that believed the length would write over rows 1 and 2, which are checked below.
    DuplicateValue(rows, copy);
    ASSERT_EQ(copy.fType, K::kArrayOfArray);
    Handle h = copy.uValue.fArray.fData.get();
    // Three rows of 12 bytes: the copy has not grown to make room for the claimed string.
    ASSERT_EQ(GetHandleSize(h), 3 * 12);
    // The row goes over bit for bit, without being corrected.
    EXPECT_EQ(kztest::ToHex(CellBytes(Row(h, 0), 12)), kztest::ToHex(CellBytes(row0, 12)));
    EXPECT_EQ(Row(h, 1).fType, K::kLongint);
    EXPECT_EQ(+Row(h, 1).uValue.fLongint, 1234);
    // The row after the long is still copied deeply and has its own text.
    EXPECT_EQ(Contents(Row(h, 2).uValue.fText.fHandle.get()), "t");
    ShortValueCell shortCopy;
    std::memset(&shortCopy, 0, sizeof shortCopy);
    // Copying between two short cells stays within 12 bytes as well, whatever the kind says.
    CopyValueCell(row0, shortCopy);
    EXPECT_EQ(kztest::ToHex(CellBytes(shortCopy, 12)), kztest::ToHex(CellBytes(row0, 12)));
    DisposeValue(copy);
    DisposeValue(rows);
}

// --- copies into a cell of the same kind ---

TEST_F(ValueCellsTest, CopyIntoSameKindCell) {
    ValueCell a = Cell(K::kInteger), b = Cell(K::kInteger);
    a.uValue.fInteger = -7;
    EXPECT_TRUE(CopyIntoSameKindCell(a, b)); // an integer is as plain as a long
    EXPECT_EQ(b.uValue.fInteger, -7);
    ValueCell l = Cell(K::kLongint);
    EXPECT_FALSE(CopyIntoSameKindCell(a, l)); // kinds differ
    ValueCell s1 = Cell(K::kString), s2 = Cell(K::kString);
    // A string's capacity counts as part of its type, so 10 into 11 is refused although the text
    // would fit.
    s1.uValue.fString.fSize = 10;
    s2.uValue.fString.fSize = 11;
    EXPECT_FALSE(CopyIntoSameKindCell(s1, s2)); // capacities differ
    s2.uValue.fString.fSize = 10;
    std::memcpy(s1.uValue.fString.fString, "\x02hi", 3);
    EXPECT_TRUE(CopyIntoSameKindCell(s1, s2));
    EXPECT_EQ(PascalText(s2.uValue.fString.fString), "hi");

    // Texts reuse the target's handle.
    ValueCell t1 = TextCell("source"), t2 = TextCell("x");
    // Kept to prove that the copy resizes the target's own handle and does not put a new one in
    // its place.
    Handle reused = t2.uValue.fText.fHandle.get();
    EXPECT_TRUE(CopyIntoSameKindCell(t1, t2));
    EXPECT_EQ(t2.uValue.fText.fHandle.get(), reused);
    EXPECT_EQ(Contents(reused), "source");
    EXPECT_EQ(+t2.uValue.fText.fSize, 6);
    // A failed handle copy answers false and leaves the length.
    ValueCell empty = Cell(K::kText);
    // Step 1 makes the next allocation fail. The target starts without a handle, so the copy has
    // to allocate one.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_FALSE(CopyIntoSameKindCell(t1, empty));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(+empty.uValue.fText.fSize, 0);
    EXPECT_EQ(empty.uValue.fText.fHandle.get(), nullptr);
    // So does one of a picture or a BLOB: the target stays empty.
    for (const K kind : {K::kPicture, K::kBlob}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ValueCell source = Cell(kind), target = Cell(kind);
        Handle bytes = NewHandle(5);
        ASSERT_NE(bytes, nullptr);
        std::memcpy(*bytes, "bytes", 5);
        // The picture fields serve for the BLOB too: both kinds have a 32-bit size followed by the
        // reference, at the same offsets.
        source.uValue.fPicture.fHandle = bytes;
        source.uValue.fPicture.fSize = 5;
        kzplat::FailStep(kzplat::StepKind::Allocation, 1);
        EXPECT_FALSE(CopyIntoSameKindCell(source, target));
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_EQ(+target.uValue.fPicture.fSize, 0);
        EXPECT_EQ(target.uValue.fPicture.fHandle.get(), nullptr);
        // Without the failure the copy is made.
        EXPECT_TRUE(CopyIntoSameKindCell(source, target));
        EXPECT_EQ(+target.uValue.fPicture.fSize, 5);
        ASSERT_NE(target.uValue.fPicture.fHandle.get(), nullptr);
        // The target got a handle of its own, so releasing both cells below frees two different
        // handles.
        EXPECT_NE(target.uValue.fPicture.fHandle.get(), bytes);
        EXPECT_EQ(Contents(target.uValue.fPicture.fHandle.get()), "bytes");
        DisposeValue(source);
        DisposeValue(target);
    }

    // Arrays only when both hold the very same elements handle.
    ValueCell arr1 = Cell(K::kArrayReal), arr2 = Cell(K::kArrayReal);
    // Invented references that are compared but not followed. The two arrays must therefore not be
    // released.
    arr1.uValue.fArray.fData.setBits(0x1000);
    arr2.uValue.fArray.fData.setBits(0x1000);
    arr1.uValue.fArray.fNbElements = 4;
    arr1.uValue.fArray.fCurrent = 3;
    // With the same elements on both sides just the count and the current element need to be
    // carried over.
    EXPECT_TRUE(CopyIntoSameKindCell(arr1, arr2));
    EXPECT_EQ(+arr2.uValue.fArray.fNbElements, 4);
    EXPECT_EQ(arr2.uValue.fArray.fCurrent, 3);
    arr2.uValue.fArray.fData.setBits(0x2000);
    EXPECT_FALSE(CopyIntoSameKindCell(arr1, arr2));
    ValueCell u1 = Cell(K::kUndefined), u2 = Cell(K::kUndefined);
    EXPECT_TRUE(CopyIntoSameKindCell(u1, u2));
    ValueCell c1 = Cell(K::kCompound), c2 = Cell(K::kCompound);
    // Two equal compound kinds are refused as well, since their block cannot have two owners.
    EXPECT_FALSE(CopyIntoSameKindCell(c1, c2));
    // t1 and t2 are the cells left that own handles; the one named empty did not get any.
    DisposeValue(t1);
    DisposeValue(t2);
}

TEST_F(ValueCellsTest, CopyHandleInto) {
    KzRef32<Handle> slot;
    // The old reference is looked at before it is replaced, so it has to be null and not left
    // unset.
    slot.setBits(0);
    Handle source = HandleOf("bytes");
    EXPECT_TRUE(CopyHandleInto(source, &slot));
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(Contents(slot.get()), "bytes");
    // Copying a handle onto itself must not release or resize it first.
    EXPECT_TRUE(CopyHandleInto(slot.get(), &slot)); // the same handle: nothing to do
    Handle empty = NewHandle(0);
    // Remembered because the slot is null after the call and could no longer show that the old
    // handle was freed.
    Handle was = slot.get();
    EXPECT_TRUE(CopyHandleInto(empty, &slot)); // an empty source releases the target
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_FALSE(kzplat::IsLiveHandle(was));
    DisposeHandle(empty);
    // The slot is null by now, so nothing of its own remains to be released.
    DisposeHandle(source);
}

// --- conversions: every pair of kinds ---

// A cell's kind and value as text.
std::string Describe(const ValueCell& c) {
    // Gives cells of different types one comparable form. The kind is part of the text, so a long
    // 2 and a real 2 differ.
    const auto& v = c.uValue;
    switch (c.fType) {
    case K::kBoolean:
        return "bool " + std::to_string(v.fBoolean);
    case K::kReal: {
        char b[40];
        std::snprintf(b, sizeof b, "real %g", v.fReal);
        return b;
    }
    case K::kInteger64:
        return "i64 " + std::to_string(Int64Value(v.fInteger64));
    case K::kLongint:
        return "long " + std::to_string(v.fLongint);
    case K::kTime:
        return "time " + std::to_string(v.fTime);
    case K::kInteger:
        return "int " + std::to_string(v.fInteger);
    case K::kStringField:
        return "field " + PascalText(v.fStringField.fString);
    case K::kString:
        // The capacity stands right after str, as in str3 abc, so a conversion that changed it
        // would be noticed.
        return "str" + std::to_string(v.fString.fSize) + " " + PascalText(v.fString.fString);
    case K::kText:
        // The size is cut off at 0 because a negative one would become a huge unsigned length and
        // return the whole text.
        return "text " + Contents(v.fText.fHandle.get()).substr(0, std::max<int>(v.fText.fSize, 0));
    case K::kDate:
        return "date " + std::to_string(v.fDate.fDay) + "/" + std::to_string(v.fDate.fMonth) + "/" +
               std::to_string(v.fDate.fYear);
    case K::kPicture:
        return "pic " + Contents(v.fPicture.fHandle.get());
    case K::kUndefined:
        return "undef";
    default:
        // Kinds without a text here show their number, which also reveals an unexpected array or
        // pointer.
        return "kind " + std::to_string(static_cast<int>(c.fType));
    }
}

// The sources of the table, and the targets (each with its value before the conversion).
ValueCell Source(int i) {
    // The index is the row in both tables of the pair test, so a new source needs a row at the
    // same place in each and a larger kSources.
    ValueCell c;
    switch (i) {
    case 0:
        // 2.5 and 3.5 are both halfway, so together they tell rounding to the even neighbour (2
        // and 4) from rounding up (3 and 4).
        c = Cell(K::kReal), c.uValue.fReal = 2.5;
        break;
    case 1:
        c = Cell(K::kReal), c.uValue.fReal = 3.5;
        break;
    case 2:
        c = Cell(K::kInteger), c.uValue.fInteger = -2;
        break;
    case 3:
        // Too large for 16 bits, to show what an integer target makes of it.
        c = Cell(K::kLongint), c.uValue.fLongint = 70000;
        break;
    case 4:
        c = Cell(K::kTime), c.uValue.fTime = 70000;
        break;
    case 5:
        c = Cell(K::kInteger64), c.uValue.fInteger64 = Int64Halves(-5);
        break;
    case 6:
        c = Cell(K::kBoolean), c.uValue.fBoolean = 1;
        break;
    case 7:
        // Split again, since a and b would be read as part of the escape after \x02.
        c = Cell(K::kStringField), std::memcpy(c.uValue.fStringField.fString,
                                               "\x02"
                                               "ab",
                                               3);
        break;
    case 8:
        // The capacity of 80 differs from the target's 3, so a conversion that took it over would
        // show as str80.
        c = Cell(K::kString), c.uValue.fString.fSize = 80;
        std::memcpy(c.uValue.fString.fString,
                    "\x04"
                    "abcd",
                    5);
        break;
    case 9:
        c = TextCell("abc");
        break;
    case 10:
        c = Cell(K::kDate), c.uValue.fDate = {7, 4, 2004};
        break;
    case 11:
        c = Cell(K::kPicture), c.uValue.fPicture.fSize = 4;
        c.uValue.fPicture.fHandle = HandleOf("PICT");
        break;
    default:
        c = Cell(K::kUndefined);
        break;
    }
    return c;
}
// Counts the undefined cell that the default case gives for index 12.
constexpr int kSources = 13;

// The index is the column in the expected tables. The values differ from those of the sources, so
// an untouched target can be told from a converted one.
ValueCell Target(int j) {
    ValueCell c;
    switch (j) {
    case 0:
        c = Cell(K::kBoolean), c.uValue.fBoolean = 0;
        break;
    case 1:
        c = Cell(K::kReal), c.uValue.fReal = 9;
        break;
    case 2:
        c = Cell(K::kInteger64), c.uValue.fInteger64 = Int64Halves(9);
        break;
    case 3:
        c = Cell(K::kLongint), c.uValue.fLongint = 9;
        break;
    case 4:
        c = Cell(K::kTime), c.uValue.fTime = 9;
        break;
    case 5:
        c = Cell(K::kInteger), c.uValue.fInteger = 9;
        break;
    case 6:
        c = Cell(K::kStringField), std::memcpy(c.uValue.fStringField.fString, "\x01z", 2);
        break;
    case 7:
        // Capacity 3 makes the text abcd arrive as abc.
        c = Cell(K::kString), c.uValue.fString.fSize = 3;
        std::memcpy(c.uValue.fString.fString, "\x01z", 2);
        break;
    case 8:
        c = TextCell("zz");
        break;
    case 9:
        c = Cell(K::kDate), c.uValue.fDate = {9, 9, 1999};
        break;
    case 10:
        // With a handle already in place, a conversion has to release or reuse it; the memory
        // check after the pair would show a leak.
        c = Cell(K::kPicture), c.uValue.fPicture.fSize = 3;
        c.uValue.fPicture.fHandle = HandleOf("old");
        break;
    default:
        c = Cell(K::kUndefined);
        break;
    }
    return c;
}
// Counts the undefined cell that the default case gives for index 11.
constexpr int kTargets = 12;

TEST_F(ValueCellsTest, ConvertValueToKindOverEveryPair) {
    // "-" refuses, the target as it was. Targets: boolean, real, 64-bit, long, time, integer,
    // string field, string of capacity 3, text, date, picture, undefined.
    const char* const withoutBoolean[kSources][kTargets] = {
        /* real 2.5 */ {"-", "real 2.5", "i64 2", "long 2", "time 2", "int 2", "-", "-", "-", "-",
                        "-", "-"},
        /* real 3.5 */
        {"-", "real 3.5", "i64 4", "long 4", "time 4", "int 4", "-", "-", "-", "-", "-", "-"},
        /* int -2 */
        {"-", "real -2", "i64 -2", "long -2", "time -2", "int -2", "-", "-", "-", "-", "-", "-"},
        /* long 70000 */
        {"-", "real 70000", "i64 70000", "long 70000", "time 70000", "int 4464", "-", "-", "-", "-",
         "-", "-"},
        /* time 70000 */
        {"-", "real 70000", "i64 70000", "long 70000", "time 70000", "int 4464", "-", "-", "-", "-",
         "-", "-"},
        /* i64 -5 */
        {"-", "real -5", "i64 -5", "long -5", "time -5", "int -5", "-", "-", "-", "-", "-", "-"},
        /* bool 1 */ {"bool 1", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
        /* field ab */
        {"-", "-", "-", "-", "-", "-", "field ab", "str3 ab", "text ab", "-", "-", "-"},
        /* str abcd */
        {"-", "-", "-", "-", "-", "-", "field abcd", "str3 abc", "text abcd", "-", "-", "-"},
        /* text abc */
        {"-", "-", "-", "-", "-", "-", "field abc", "str3 abc", "text abc", "-", "-", "-"},
        /* date */ {"-", "-", "-", "-", "-", "-", "-", "-", "-", "date 7/4/2004", "-", "-"},
        /* picture */ {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "pic PICT", "-"},
        /* undef */ {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "undef"},
    };
    // With the flag, numbers and booleans take each other.
    const char* const withBoolean[kSources][kTargets] = {
        {"bool 1", "real 2.5", "i64 2", "long 2", "time 2", "int 2", "-", "-", "-", "-", "-", "-"},
        {"bool 1", "real 3.5", "i64 4", "long 4", "time 4", "int 4", "-", "-", "-", "-", "-", "-"},
        {"bool 1", "real -2", "i64 -2", "long -2", "time -2", "int -2", "-", "-", "-", "-", "-",
         "-"},
        {"bool 1", "real 70000", "i64 70000", "long 70000", "time 70000", "int 4464", "-", "-", "-",
         "-", "-", "-"},
        {"bool 1", "real 70000", "i64 70000", "long 70000", "time 70000", "int 4464", "-", "-", "-",
         "-", "-", "-"},
        {"bool 1", "real -5", "i64 -5", "long -5", "time -5", "int -5", "-", "-", "-", "-", "-",
         "-"},
        {"bool 1", "real 1", "i64 0", "long 1", "time 1", "int 1", "-", "-", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "field ab", "str3 ab", "text ab", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "field abcd", "str3 abc", "text abcd", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "field abc", "str3 abc", "text abc", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "-", "-", "-", "date 7/4/2004", "-", "-"},
        {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "pic PICT", "-"},
        {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "undef"},
    };
    // In both tables 70000 into an integer keeps the low 16 bits: 70000 - 65536 = 4464. Texts
    // convert among the three text kinds, while a date, a picture and the undefined value go to
    // their own kind alone, and the flag does not change that.
    for (bool allow : {false, true}) {
        for (int i = 0; i < kSources; ++i) {
            for (int j = 0; j < kTargets; ++j) {
                // Measured around each single pair, so that a leak is reported with the pair that
                // caused it.
                const size_t before = kzplat::ArenaBytesInUse();
                ValueCell source = Source(i);
                ValueCell target = Target(j);
                // Taken before the call: a refused conversion must leave the target with exactly
                // this description.
                const std::string was = Describe(target);
                const std::string expected = (allow ? withBoolean : withoutBoolean)[i][j];
                const bool converted = ConvertValueToKind(source, target, allow);
                const std::string what =
                    Describe(source) + " into " + was + (allow ? " with booleans" : "");
                EXPECT_EQ(converted, expected != "-") << what;
                EXPECT_EQ(Describe(target), expected == "-" ? was : expected) << what;
                DisposeValue(source);
                DisposeValue(target);
                // Covers the target's old handle too: if a new one replaced it without a release,
                // the numbers would differ.
                EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << what;
            }
        }
    }
    // Without memory for its handle a text target is left an empty text without one.
    for (int i : {7, 9}) {
        const size_t before = kzplat::ArenaBytesInUse();
        ValueCell source = Source(i);
        ValueCell target = TextCell("zz");
        kzplat::FailStep(kzplat::StepKind::Allocation, 1);
        // The answer is still true, so a caller cannot learn from it that the text was lost.
        EXPECT_TRUE(ConvertValueToKind(source, target, false)) << Describe(source);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_EQ(target.fType, K::kText) << Describe(source);
        EXPECT_EQ(+target.uValue.fText.fSize, 0) << Describe(source);
        EXPECT_EQ(target.uValue.fText.fHandle.get(), nullptr) << Describe(source);
        DisposeValue(source);
        DisposeValue(target);
        // The handle with zz was released although no new one took its place.
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << Describe(source);
    }
    // A real rounds with RoundToLong into a boolean: 0.4 gives false.
    ValueCell small = Cell(K::kReal), flag = Cell(K::kBoolean);
    small.uValue.fReal = 0.4;
    flag.uValue.fBoolean = 1;
    EXPECT_TRUE(ConvertValueToKind(small, flag, true));
    EXPECT_EQ(flag.uValue.fBoolean, 0);
}

// --- texts ---

TEST_F(ValueCellsTest, TextsOfCells) {
    // Longer than 80 and shorter than 255: the first function cuts it and the second gives it
    // whole.
    ValueCell c = TextCell(std::string(100, 'x'));
    uint8_t out[256];
    ValueToString80(c, out);
    EXPECT_EQ(PascalText(out), std::string(80, 'x'));
    EXPECT_TRUE(ValueToString255(c, out));
    EXPECT_EQ(PascalText(out), std::string(100, 'x'));
    DisposeValue(c);
    ValueCell real = Cell(K::kReal);
    // A real has no text here: the first function answers with an empty string, the second with
    // false.
    ValueToString80(real, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(ValueToString255(real, out));
    // A length beyond the handle reads only the handle.
    ValueCell liar = TextCell("abc");
    // The claimed size is far beyond the 3 bytes the handle has.
    liar.uValue.fText.fSize = 30000;
    EXPECT_TRUE(ValueToString255(liar, out));
    EXPECT_EQ(PascalText(out), "abc");
    DisposeValue(liar);

    ValueCell inlineString = Cell(K::kString);
    inlineString.uValue.fString.fSize = 4;
    // An inline string keeps its kind and capacity, so the text is cut to 4 characters.
    ValueParamToText(PStr("abcdef"), inlineString);
    EXPECT_EQ(inlineString.fType, K::kString);
    EXPECT_EQ(PascalText(inlineString.uValue.fString.fString), "abcd");
    ValueCell other = Cell(K::kLongint);
    // A cell of another kind becomes a text with its own handle, which has to be released.
    ValueParamToText(PStr("hello"), other);
    EXPECT_EQ(Describe(other), "text hello");
    DisposeValue(other);
    ValueCell failed = Cell(K::kLongint);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    ValueParamToText(PStr("hello"), failed);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    // The kind changes even when the handle cannot be made: the result is an empty text, not the
    // old long. It owns nothing, so it needs no release.
    EXPECT_EQ(failed.fType, K::kText);
    EXPECT_EQ(+failed.uValue.fText.fSize, 0);
    EXPECT_EQ(failed.uValue.fText.fHandle.get(), nullptr);
}

TEST_F(ValueCellsTest, TwoByteCharactersAreNotCutInTwo) {
    // The script has to be set first, because the flag is worked out from it by the next call.
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag();
    // Character 80 is the first byte of a two-byte character.
    ValueCell c = TextCell(std::string(79, 'x') + "\x82\x60" + "yy");
    uint8_t out[256];
    ValueToString80(c, out);
    // Cutting at 80 would keep 0x82 without its second byte 0x60, so the text stops one character
    // earlier, at 79.
    EXPECT_EQ(out[0], 79);
    DisposeValue(c);
}

TEST_F(ValueCellsTest, AnnouncedArraysInCompiledMode) {
    ValueCell c = Cell(K::kUndefined);
    c.uValue.fBytes[0] = static_cast<uint8_t>(K::kArrayString);
    // The element size is in native order at bytes 2 and 3, as the layout test's host order
    // requires.
    Store16Native(c.uValue.fBytes + 2, 16);
    // The same cell that is refused here would be accepted once the callback below is set.
    EXPECT_FALSE(InitTypedArrayFromUndefined(c)); // interpreted
    gCompiledCodeCallback = [](void*) {};
    const struct {
        K kind;
        // The handle's size with element 0 alone. A string array has a 2-byte element size and one
        // element, 2 + 16 = 18; text is 6, a picture reference 4 and a row 12. The plain kinds
        // start with 8.
        int32_t size;
    } cases[] = {
        {K::kArrayString, 18},  {K::kArrayText, 6},     {K::kArrayPicture, 4},
        {K::kArrayOfArray, 12}, {K::kArrayPointer, 42}, {K::kArrayReal, 8},
        {K::kArrayInteger, 8},  {K::kArrayLongint, 8},  {K::kArrayDate, 8},
        {K::kArrayBoolean, 8},
    };
    for (const auto& k : cases) {
        ValueCell a = Cell(K::kUndefined);
        a.uValue.fBytes[0] = static_cast<uint8_t>(k.kind);
        // Set for the other kinds too; their sizes in the table show that it does not affect them.
        Store16Native(a.uValue.fBytes + 2, 16);
        ASSERT_TRUE(InitTypedArrayFromUndefined(a)) << int(k.kind);
        EXPECT_EQ(a.fType, k.kind);
        // A count of 0 still means that element 0 exists.
        EXPECT_EQ(+a.uValue.fArray.fNbElements, 0);
        Handle h = a.uValue.fArray.fData.get();
        EXPECT_EQ(GetHandleSize(h), k.size) << int(k.kind);
        if (k.kind == K::kArrayString) {
            // The first five characters are the first two bytes: 16 in native order, the announced
            // element size.
            EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(h)).substr(0, 5), "10 00");
        } else if (k.kind == K::kArrayOfArray) {
            // The one row is an undefined cell, ready to become an array itself.
            EXPECT_EQ(Row(h, 0).fType, K::kUndefined);
        }
        DisposeValue(a);
    }
    ValueCell notArray = Cell(K::kUndefined);
    // 9 is the kind of a long and not of an array, so the cell is refused even in compiled mode.
    notArray.uValue.fBytes[0] = 9;
    EXPECT_FALSE(InitTypedArrayFromUndefined(notArray));
    // Puts the mode back to interpreted, since the callback is global and would outlast the test.
    ResetCompiledMode();
}

TEST_F(ValueCellsTest, CStringToPStringTakesItsOutputsSize) {
    const std::string source(255, 'c');
    uint8_t out[257];
    // A guard byte: writing one byte too many would overwrite it.
    out[256] = 0xEE; // one past a 256-byte output
    const char* after = CStringToPString(source.c_str(), out, 256);
    EXPECT_EQ(out[256], 0xEE);
    // Of 256 bytes the length takes one and a closing zero another, which leaves 254 for the text.
    EXPECT_EQ(out[0], 254);
    EXPECT_EQ(out[255], 0);
    // The result points past the source's closing zero, 255 + 1, although the last character did
    // not fit. A caller can thus step through strings that follow one another.
    EXPECT_EQ(after, source.c_str() + 256);
    uint8_t small[6];
    CStringToPString("abcdef", small, sizeof small);
    // In 6 bytes there is room for 4 characters, with the length in front and the zero at index 5.
    EXPECT_EQ(PascalText(small), "abcd");
    EXPECT_EQ(small[5], 0);
    char back[256];
    PStringToCString(PStr("xyz"), back);
    EXPECT_STREQ(back, "xyz");
}

// --- the delimiter variables of a process ---

class DelimiterVariables : public ValueCellsTest {
protected:
    void SetUp() override {
        ValueCellsTest::SetUp();
        // Builds a process record with an empty set of variables. Set, Get and
        // SetDelimiterVariables find it through the global pointer, so that pointer is set last,
        // when the record is complete.
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
    }
    void TearDown() override {
        // Taken down in the opposite order: the global is cleared first, so it does not point to a
        // record that is being freed.
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        ValueCellsTest::TearDown();
    }
    // Hands the value's handle over to the variable: the picture test sees this very handle
    // released later. The caller therefore does not release the cell.
    void Set(const char* name, const ValueCell& value) {
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &value);
    }
    std::string Get(const char* name) {
        ValueCell c;
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &c);
        return Describe(c);
    }
    taskuser* fRecord = nullptr;
};

TEST_F(DelimiterVariables, EachTakesTheCodeInItsKind) {
    ValueCell date = Cell(K::kDate);
    date.uValue.fDate = {1, 1, 2000};
    Set("FLDdelimit", date);
    // The cell starts at 0, so the result 13 can only come from the call.
    ValueCell big = Cell(K::kInteger64);
    Set("RECdelimit", big);
    // The first code goes to FLDdelimit and the second to RECdelimit; 9 is the tab, which the
    // string kinds show as \t.
    SetDelimiterVariables(9, 13);
    EXPECT_EQ(Get("FLDdelimit"), "str80 \t"); // a date becomes a string of capacity 80
    EXPECT_EQ(Get("RECdelimit"), "i64 13");   // the code, not zero

    const struct {
        std::function<ValueCell()> make;
        const char* result;
    } cases[] = {
        {[] { return TextCell("long text"); }, "text \t"},
        {[] { return Cell(K::kText); }, "text \t"}, // a text without a handle gets one
        {[] {
             ValueCell s = Cell(K::kString);
             s.uValue.fString.fSize = 2;
             return s;
         },
         "str2 \t"},
        {[] { return Cell(K::kReal); }, "real 9"},
        {[] { return Cell(K::kLongint); }, "long 9"},
        {[] { return TextCell("x"); }, "text \t"},
    };
    // The variable keeps its kind between rows, so it is given a new value of the next kind before
    // each call.
    for (const auto& c : cases) {
        const ValueCell value = c.make();
        Set("FLDdelimit", value);
        SetDelimiterVariables(9, 13);
        EXPECT_EQ(Get("FLDdelimit"), c.result);
    }
}

TEST_F(DelimiterVariables, MissingVariablesBecomeLongs) {
    // No variable was set, so both are created, as longs, since there is no kind to keep.
    SetDelimiterVariables(9, 13);
    EXPECT_EQ(Get("FLDdelimit"), "long 9");
    EXPECT_EQ(Get("RECdelimit"), "long 13");
}

TEST_F(DelimiterVariables, APictureIsReleasedBeforeTheString) {
    // Both variables exist, so that no new block takes the picture's place meanwhile.
    Set("RECdelimit", Cell(K::kLongint));
    ValueCell pic = Cell(K::kPicture);
    pic.uValue.fPicture.fHandle = HandleOf("PICTPICT");
    // Noted before the value goes to the variable, because afterwards the handle is to be found
    // dead.
    Handle h = pic.uValue.fPicture.fHandle.get();
    Set("FLDdelimit", pic);
    SetDelimiterVariables(9, 13);
    EXPECT_FALSE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(Get("FLDdelimit"), "str80 \t");
}

// --- the numeric conversions ---

TEST_F(ValueCellsTest, OnlyRealsLongsAndEightByteNumbersGiveALong) {
    struct Row {
        const char* what;
        ValueCell cell;
        int32_t value;
    };
    ValueCell real = Cell(K::kReal), halfUp = Cell(K::kReal), negative = Cell(K::kReal);
    real.uValue.fReal = 2.5;
    halfUp.uValue.fReal = 3.5;
    // With 2.5 above it shows that the sign makes no difference: the even neighbour of -2.5 is -2.
    negative.uValue.fReal = -2.5;
    ValueCell longint = Cell(K::kLongint), time = Cell(K::kTime), integer = Cell(K::kInteger);
    longint.uValue.fLongint = -7;
    // A time and a long have their value at the same offset, so this sets the time. The expected 0
    // shows that the kind decides and not the bits.
    time.uValue.fLongint = 3600;
    integer.uValue.fInteger = 12;
    ValueCell big = Cell(K::kInteger64), boolean = Cell(K::kBoolean);
    big.uValue.fInteger64 = Int64Halves(-5);
    boolean.uValue.fBoolean = 1;
    const Row rows[] = {
        {"2.5 to the even neighbour", real, 2},
        {"3.5 to the even neighbour", halfUp, 4},
        {"-2.5", negative, -2},
        {"a long", longint, -7},
        {"a time", time, 0},
        {"a 16-bit integer", integer, 0},
        {"an 8-byte number", big, -5},
        {"a boolean", boolean, 0},
        {"undefined", Cell(K::kUndefined), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ValueToLong(r.cell), r.value) << r.what;
}

TEST_F(ValueCellsTest, ALongStoredKeepsTheCellsNumericKind) {
    struct Row {
        K before;
        K after;
    };
    // A long and an 8-byte number stay what they are; the others become reals, a time included.
    const Row rows[] = {
        {K::kLongint, K::kLongint}, {K::kInteger64, K::kInteger64}, {K::kTime, K::kReal},
        {K::kReal, K::kReal},       {K::kUndefined, K::kReal},      {K::kText, K::kReal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.before));
        ValueCell cell = Cell(r.before);
        // Gives the text cell a handle, so that its release can be measured.
        if (r.before == K::kText) ValueParamToText(PStr("old"), cell);
        // Both halves are non-zero, so a half that is not written would falsify the result.
        if (r.before == K::kInteger64) cell.uValue.fInteger64 = CellInteger64{1, 2};
        if (r.before == K::kTime) cell.uValue.fLongint = 99;
        // Measured after the cell is filled: what counts is whether the store itself frees the old
        // handle.
        const size_t before = kzplat::ArenaBytesInUse();
        LongToValue(cell, 7);
        ASSERT_EQ(cell.fType, r.after);
        if (r.after == K::kReal) {
            EXPECT_EQ(double{cell.uValue.fReal}, 7.0);
        } else if (r.after == K::kLongint) {
            EXPECT_EQ(int32_t{cell.uValue.fLongint}, 7);
        } else {
            EXPECT_EQ(Int64Value(cell.uValue.fInteger64), 7);
        }
        // The text's handle went with it.
        if (r.before == K::kText) {
            // Less than before, because the handle is gone and a real needs none.
            EXPECT_LT(kzplat::ArenaBytesInUse(), before);
        }
    }
    ValueCell big = Cell(K::kInteger64);
    // The smallest long, written as a difference because 2147483648 does not fit an int. Its sign
    // has to reach the upper half: with zeros there the value would be 2147483648.
    LongToValue(big, -2147483647 - 1);
    EXPECT_EQ(Int64Value(big.uValue.fInteger64), -2147483648LL);
}

} // namespace
