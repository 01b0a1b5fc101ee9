// The typed value stream: records of every kind written by hand in both byte orders, the
// appender's growth and latched error, crafted records that must be refused without
// allocating, and allocation failures while reading.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/ValueStream.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// The little-endian golden is read with the swap flag set on a big-endian host, and the
// big-endian one on a little-endian host.
constexpr bool kHostIsBig = std::endian::native == std::endian::big;

// The handle belongs to whoever calls this. A cell built around it passes it on to FreeCell, and a
// test that keeps it for a stream has to dispose it, or the fixture's byte count in TearDown will
// not match.
Handle H(const Bytes& bytes) {
    return kztest::NewHandleWith(bytes);
}

// Frees what a cell made by these tests or by the reader owns.
void FreeCell(ValueCell& cell) {
    ValueStreamFreeCell(cell);
}

// The value is zeroed before the kind is set, so handle fields start null and a test fills in only
// the fields its kind uses.
ValueCell Cell(ValueKind kind) {
    ValueCell c{};
    c.fType = kind;
    return c;
}

// The size goes into a signed 16-bit field, so a text of more than 32767 bytes would come out with
// a wrong, possibly negative size. An empty string still gets a handle here. Describe prints a
// null handle and an empty one alike, so the empty text compares equal whichever of the two the
// reader leaves.
ValueCell Text(const std::string& s) {
    ValueCell c = Cell(ValueKind::kText);
    c.uValue.fText.fSize = int16_t(s.size());
    c.uValue.fText.fHandle = kztest::NewHandleWith(s);
    return c;
}

// Pictures and blobs both go through fPicture, and Describe reads them back through the same
// field. The size is taken from the bytes, so a test that wants a lying cell changes fSize
// afterwards.
ValueCell Sized(ValueKind kind, const Bytes& bytes) {
    ValueCell c = Cell(kind);
    c.uValue.fPicture.fSize = int32_t(bytes.size());
    c.uValue.fPicture.fHandle = H(bytes);
    return c;
}

// An array holds one element more than its count says, because element 0 is stored too. Count 2
// therefore needs three elements in the handle, and count 0 still needs one. Nothing here checks
// that, which lets the refusal tests build cells whose handle is too short.
ValueCell Array(ValueKind kind, int32_t count, int16_t current, const Bytes& elements) {
    ValueCell c = Cell(kind);
    c.uValue.fArray.fNbElements = count;
    c.uValue.fArray.fCurrent = current;
    c.uValue.fArray.fData = H(elements);
    return c;
}

// Host-order bytes of the values, for the elements handles of arrays.
Bytes Shorts(std::initializer_list<uint16_t> values) {
    Bytes b;
    for (uint16_t v : values) {
        uint8_t x[2];
        Store16Native(x, v);
        b.insert(b.end(), x, x + 2);
    }
    return b;
}

Bytes Longs(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) {
        uint8_t x[4];
        Store32Native(x, v);
        b.insert(b.end(), x, x + 4);
    }
    return b;
}

// In memory an element takes 8 bytes, but in a record it takes 10, so a real array's handle and
// its record differ in length. Count 1 means 16 bytes in the handle and 20 in the record.
Bytes Doubles(std::initializer_list<double> values) {
    Bytes b;
    for (double v : values) {
        uint8_t x[8];
        StoreF64Native(x, v);
        b.insert(b.end(), x, x + 8);
    }
    return b;
}

// Elements of a text or picture array: each text as a 16-bit length and a handle (none when
// empty), each picture as a handle (none when empty).
Bytes TextElements(const std::vector<std::string>& texts) {
    Bytes b;
    for (const std::string& t : texts) {
        uint8_t e[6];
        Store16Native(e, uint16_t(t.size()));
        // The handle is kept as a 32-bit reference behind the length, which makes an element 6
        // bytes long with its reference at offset 2. Describe walks the buffer with the same
        // stride and offset, so the two must change together. The handles made here belong to the
        // cell that receives the elements and go away with it in FreeCell.
        Store32Native(e + 2, t.empty() ? 0 : ToRef32(kztest::NewHandleWith(t)));
        b.insert(b.end(), e, e + 6);
    }
    return b;
}

Bytes PictureElements(const std::vector<Bytes>& pictures) {
    Bytes b;
    for (const Bytes& p : pictures) {
        uint8_t e[4];
        // A picture element is the bare 4-byte reference. Its size is not stored beside it, so it
        // can only come from the handle itself.
        Store32Native(e, p.empty() ? 0 : ToRef32(H(p)));
        b.insert(b.end(), e, e + 4);
    }
    return b;
}

// A 12-byte picture in host order: size word 12, frame 1, 2, 3, 4, then two data bytes.
Bytes Picture12() {
    // Five 16-bit words make 10 bytes and the two data bytes bring the total to 12, which is also
    // the value of the first word. The words are in host order because a cell in memory is; only a
    // record in the other order shows them swapped.
    Bytes b = Shorts({12, 1, 2, 3, 4});
    b.push_back(0xAA);
    b.push_back(0xBB);
    return b;
}

// A 10-byte picture: its header only.
Bytes Picture10() {
    return Shorts({10, 5, 6, 7, 8});
}

// The characters sit in the cell itself and no handle is involved: capacity in bytes 0 and 1,
// length in byte 2, text from byte 3. The copy is not bounded, so the string has to fit in fBytes.
// The capacity is stored as given, even if it is smaller than the string.
ValueCell InlineString(uint16_t capacity, const std::string& s) {
    ValueCell c = Cell(ValueKind::kString);
    Store16Native(c.uValue.fBytes, capacity);
    c.uValue.fBytes[2] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), c.uValue.fBytes + 3);
    return c;
}

// A null handle and an empty one both give no bytes, so a comparison cannot tell them apart.
Bytes HandleOrEmpty(Handle h) {
    return h ? kztest::HandleBytes(h) : Bytes{};
}

// What a cell says, handles followed, for comparing a cell read back with the one written.
std::string Describe(const ValueCell& c) {
    // Contents are taken from the handles' real sizes and the claimed sizes are printed beside
    // them. That is why a cell claiming 3 bytes of a 2-byte text can still be described, as the
    // refusal test does for its trace message.
    const auto& v = c.uValue;
    std::string out = "kind " + std::to_string(int(c.fType)) + ":";
    auto bytes = [&](const Bytes& b) { out += " [" + kztest::ToHex(b) + "]"; };
    auto arrayHead = [&] {
        out += " count " + std::to_string(v.fArray.fNbElements) + " current " +
               std::to_string(v.fArray.fCurrent);
    };
    switch (c.fType) {
    case ValueKind::kReal:
        out += " " + std::to_string(v.fReal);
        break;
    case ValueKind::kText:
        out += " " + std::to_string(v.fText.fSize);
        bytes(HandleOrEmpty(v.fText.fHandle.get()));
        break;
    case ValueKind::kDate:
        out += " " + std::to_string(v.fDate.fDay) + "/" + std::to_string(v.fDate.fMonth) + "/" +
               std::to_string(v.fDate.fYear);
        break;
    case ValueKind::kBoolean:
        out += " " + std::to_string(v.fBoolean);
        break;
    case ValueKind::kLongint:
    case ValueKind::kTime:
        // Times are set through fTime and printed through fLongint, which relies on the two fields
        // sharing storage in uValue.
        out += " " + std::to_string(v.fLongint);
        break;
    case ValueKind::kPicture:
    case ValueKind::kBlob:
        out += " " + std::to_string(v.fPicture.fSize);
        bytes(HandleOrEmpty(v.fPicture.fHandle.get()));
        break;
    case ValueKind::kArrayText:
    case ValueKind::kArrayPicture: {
        arrayHead();
        const bool text = c.fType == ValueKind::kArrayText;
        const uint8_t* e = reinterpret_cast<const uint8_t*>(*v.fArray.fData.get());
        // The bound is inclusive because element 0 is stored besides the counted ones. The buffer
        // is dereferenced without a null check, so a text or picture array needs its elements
        // handle even at count 0.
        for (int32_t i = 0; i <= v.fArray.fNbElements; ++i, e += text ? 6 : 4) {
            if (text) out += " " + std::to_string(LoadS16Native(e));
            bytes(HandleOrEmpty(static_cast<Handle>(FromRef32(LoadU32Native(e + (text ? 2 : 0))))));
        }
        break;
    }
    case ValueKind::kArrayReal:
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
    case ValueKind::kArrayString:
    case ValueKind::kArrayBoolean:
        arrayHead();
        bytes(HandleOrEmpty(v.fArray.fData.get()));
        break;
    case ValueKind::kString:
        out += " capacity " + std::to_string(LoadU16Native(v.fBytes));
        // The range starts at the length byte and ends after the last character: "hi" prints 02 68
        // 69. Bytes behind the text are left out, so leftovers there cannot make two equal strings
        // differ.
        bytes(Bytes(v.fBytes + 2, v.fBytes + 3 + v.fBytes[2]));
        break;
    // The remaining kinds print their number alone, since a record carries nothing but the tag for
    // them.
    default:
        break;
    }
    return out;
}

// One record: the cell, and its bytes written by hand in little-endian and in big-endian order.
struct Golden {
    const char* name;
    // A function rather than a finished cell, because the list is static and outlives each test.
    // Handles stored in it would count as leaks in the fixture; this way each call makes fresh
    // ones that the test frees.
    std::function<ValueCell()> make;
    const char* little;
    const char* big;
};

const std::vector<Golden>& Goldens() {
    static const std::vector<Golden> goldens = {
        {"real",
         [] {
             // Reals are written as 10-byte extended numbers, high byte first in both orders. For
             // 1.5 the exponent word is 3FFF, the bias of 16383 and so a power of 0, and the
             // mantissa C000000000000000 has its explicit 1 bit and the half bit set. For 2.0 the
             // exponent rises to 4000 and the mantissa is 8000000000000000.
             auto c = Cell(ValueKind::kReal);
             c.uValue.fReal = 1.5;
             return c;
         },
         "01 3FFF C000000000000000", "01 3FFF C000000000000000"},
        {"text", [] { return Text("ab"); }, "02 0200 6162", "02 0002 6162"},
        {"empty text", [] { return Text(""); }, "02 0000", "02 0000"},
        {"date",
         [] {
             auto c = Cell(ValueKind::kDate);
             // Day, month and year are three separate 16-bit words, 0x19, 0x0C and 0x07D4, and
             // each is swapped by itself rather than the six bytes as a whole.
             c.uValue.fDate = {25, 12, 2004};
             return c;
         },
         "04 1900 0C00 D407", "04 0019 000C 07D4"},
        {"boolean",
         [] {
             auto c = Cell(ValueKind::kBoolean);
             c.uValue.fBoolean = 1;
             return c;
         },
         "06 01", "06 01"},
        {"long",
         [] {
             auto c = Cell(ValueKind::kLongint);
             c.uValue.fLongint = 0x01020304;
             return c;
         },
         "09 04030201", "09 01020304"},
        {"time",
         [] {
             auto c = Cell(ValueKind::kTime);
             c.uValue.fTime = 3600;
             return c;
         },
         "0B 100E0000", "0B 00000E10"},
        // The header (size word and frame) is swapped in the other order, the rest is not.
        {"picture", [] { return Sized(ValueKind::kPicture, Picture12()); },
         "0A 0C000000 0C00 0100 0200 0300 0400 AABB", "0A 0000000C 000C 0001 0002 0003 0004 AABB"},
        {"picture of 10 bytes", [] { return Sized(ValueKind::kPicture, Picture10()); },
         "0A 0A000000 0A00 0500 0600 0700 0800", "0A 0000000A 000A 0005 0006 0007 0008"},
        {"blob",
         [] {
             // Only the length word follows the byte order. The contents have no known layout and
             // are copied as they are.
             return Sized(ValueKind::kBlob, {1, 2, 3});
         },
         "1E 03000000 010203", "1E 00000003 010203"},
        {"real array",
         [] {
             // An array record is the tag, a 32-bit count, a 32-bit current element, then count +
             // 1 elements. Here element 0 is 0.0, ten zero bytes, followed by 2.0.
             return Array(ValueKind::kArrayReal, 1, 1, Doubles({0.0, 2.0}));
         },
         "0E 01000000 01000000 00000000000000000000 4000 8000000000000000",
         "0E 00000001 00000001 00000000000000000000 4000 8000000000000000"},
        {"real array of count 0", [] { return Array(ValueKind::kArrayReal, 0, 0, Doubles({1.5})); },
         "0E 00000000 00000000 3FFF C000000000000000",
         "0E 00000000 00000000 3FFF C000000000000000"},
        {"integer array of count 0",
         [] { return Array(ValueKind::kArrayInteger, 0, 0, Shorts({0x0102})); },
         "0F 00000000 00000000 0201", "0F 00000000 00000000 0102"},
        {"integer array",
         [] {
             return Array(ValueKind::kArrayInteger, 2, 2, Shorts({0x0102, 0x0304, 0xFFFE}));
         },
         "0F 02000000 02000000 0201 0403 FEFF", "0F 00000002 00000002 0102 0304 FFFE"},
        {"long array of count 0",
         [] { return Array(ValueKind::kArrayLongint, 0, 0, Longs({0x01020304})); },
         "10 00000000 00000000 04030201", "10 00000000 00000000 01020304"},
        // The current element is sign-extended.
        {"long array",
         [] {
             return Array(ValueKind::kArrayLongint, 1, -1, Longs({1, 0x80000000}));
         },
         "10 01000000 FFFFFFFF 01000000 00000080", "10 00000001 FFFFFFFF 00000001 80000000"},
        {"date array of count 0",
         [] {
             return Array(ValueKind::kArrayDate, 0, 0, Shorts({1, 2, 2003}));
         },
         "11 00000000 00000000 0100 0200 D307", "11 00000000 00000000 0001 0002 07D3"},
        {"text array",
         [] {
             // Element 0 is the empty text and writes only its length of 0. Element 1 writes
             // length 2 and then its characters, so elements in the record have no fixed stride.
             return Array(ValueKind::kArrayText, 1, 1, TextElements({"", "xy"}));
         },
         "12 01000000 01000000 0000 0200 7879", "12 00000001 00000001 0000 0002 7879"},
        {"text array of count 0",
         [] { return Array(ValueKind::kArrayText, 0, 0, TextElements({"q"})); },
         "12 00000000 00000000 0100 71", "12 00000000 00000000 0001 71"},
        // Only elements of more than 10 bytes get their header swapped.
        {"picture array",
         [] {
             return Array(ValueKind::kArrayPicture, 2, 0,
                          PictureElements({{}, Picture12(), Picture10()}));
         },
         "13 02000000 00000000 00000000 0C000000 0C00 0100 0200 0300 0400 AABB"
         " 0A000000 0A00 0500 0600 0700 0800",
         "13 00000002 00000000 00000000 0000000C 000C 0001 0002 0003 0004 AABB"
         " 0000000A 0A00 0500 0600 0700 0800"},
        {"picture array of count 0",
         [] { return Array(ValueKind::kArrayPicture, 0, 0, PictureElements({{}})); },
         "13 00000000 00000000 00000000", "13 00000000 00000000 00000000"},
        {"string array",
         [] {
             // The elements handle of a string array opens with the width, here 4, and each
             // element then takes exactly that many bytes: a length byte, the characters and
             // padding. Two elements make 2 + 2 * 4 = 10 bytes. The width is swapped, the string
             // bytes are not.
             Bytes e = Shorts({4});
             for (uint8_t b : {0x02, 0x61, 0x62, 0x00, 0x01, 0x63, 0x00, 0x00})
                 e.push_back(b);
             return Array(ValueKind::kArrayString, 1, 0, e);
         },
         "15 01000000 00000000 0400 02616200 01630000",
         "15 00000001 00000000 0004 02616200 01630000"},
        {"string array of count 0",
         [] {
             Bytes e = Shorts({2});
             e.push_back(0x01);
             e.push_back(0x7A);
             return Array(ValueKind::kArrayString, 0, 0, e);
         },
         "15 00000000 00000000 0200 017A", "15 00000000 00000000 0002 017A"},
        {"boolean array of count 7", [] { return Array(ValueKind::kArrayBoolean, 7, 3, {0xA5}); },
         "16 07000000 03000000 A5", "16 00000007 00000003 A5"},
        {"boolean array of count 8",
         [] {
             // Booleans are packed as bits, element 0 included, so the size is count / 8 + 1
             // bytes. Count 7 means 8 bits in one byte, while count 8 means 9 bits and needs a
             // second one.
             return Array(ValueKind::kArrayBoolean, 8, 0, {0xA5, 0x01});
         },
         "16 08000000 00000000 A501", "16 00000008 00000000 A501"},
        {"boolean array of count 0", [] { return Array(ValueKind::kArrayBoolean, 0, 0, {0x01}); },
         "16 00000000 00000000 01", "16 00000000 00000000 01"},
        {"inline string", [] { return InlineString(80, "hi"); }, "18 5000 02 6869",
         "18 0050 02 6869"},
        {"integer",
         [] {
             auto c = Cell(ValueKind::kInteger);
             // The 7 is set to show that it does not travel: the record is the tag alone. Describe
             // prints no value for this kind, so the cell read back still compares equal.
             c.uValue.fInteger = 7;
             return c;
         },
         "08", "08"},
        {"undefined", [] { return Cell(ValueKind::kUndefined); }, "05", "05"},
        {"64-bit integer", [] { return Cell(ValueKind::kInteger64); }, "19", "19"},
        {"string field", [] { return Cell(ValueKind::kStringField); }, "00", "00"},
    };
    return goldens;
}

// Each test is also a leak test. The arena's bytes in use are noted before the body and compared
// after it, so a test must free or dispose whatever it makes, also on the paths where a read or
// write is refused.
class ValueStreamTest : public ::testing::Test {
protected:
    void SetUp() override { startBytes = kzplat::ArenaBytesInUse(); }
    void TearDown() override {
        // Services installed by a test are locals of its body and are gone by now, so the pointer
        // to them is dropped before anything else runs.
        SetDbFilesServices(nullptr);
        EXPECT_EQ(startBytes, kzplat::ArenaBytesInUse()) << "a handle leaked";
    }

    // Writes the cell into a new stream and answers the bytes (the stream is disposed).
    static Bytes Write(const ValueCell& cell, bool swap, OSErr expect = noErr) {
        ValueStream s;
        EXPECT_EQ(noErr, ValueStreamInit(&s, swap, false));
        // Only the expected result is checked here. The bytes are returned even after a refusal,
        // so a caller can see whether anything got into the stream first.
        EXPECT_EQ(expect, ValueStreamWriteValue(&s, cell));
        // The bytes are copied out before the stream is disposed, because disposing it takes the
        // handle they lie in.
        Bytes out(reinterpret_cast<uint8_t*>(ValueStreamLockData(&s)),
                  reinterpret_cast<uint8_t*>(ValueStreamLockData(&s)) + ValueStreamSize(&s));
        (void)ValueStreamDispose(&s); // only disposing
        return out;
    }

    // Reads one record from bytes; the handle read is disposed. position gets the reader's
    // position after the read.
    template <class C>
    static OSErr Read(const Bytes& bytes, bool swap, C& cell, int32_t* position = nullptr) {
        Handle h = H(bytes);
        ValueStream s;
        ValueStreamOpenReader(&s, swap, h);
        const OSErr err = ValueStreamReadValue(&s, cell);
        if (position) *position = ValueStreamPosition(&s);
        EXPECT_EQ(err, s.error) << "the error is latched";
        // The reader did not take over the handle, so it is disposed here and the stream is simply
        // dropped. Other tests call ValueStreamDispose on a reader instead, which frees the handle
        // too; doing both would free it twice.
        DisposeHandle(h);
        return err;
    }

    size_t startBytes = 0;
};

// Every golden is written twice and read twice. Writing without the swap flag must give the host's
// order, and writing with it the other one. The description is taken before the first write, so it
// also catches a writer that swaps the cell's own data and does not swap it back.
TEST_F(ValueStreamTest, EveryKindWritesItsGoldenInBothOrdersAndReadsBack) {
    for (const Golden& g : Goldens()) {
        SCOPED_TRACE(g.name);
        ValueCell cell = g.make();
        const std::string described = Describe(cell);
        const Bytes little = Hex(g.little), big = Hex(g.big);
        EXPECT_EQ(kztest::ToHex(kHostIsBig ? big : little), kztest::ToHex(Write(cell, false)));
        EXPECT_EQ(kztest::ToHex(kHostIsBig ? little : big), kztest::ToHex(Write(cell, true)));
        // A swapped write leaves the cell's own handles as they were.
        EXPECT_EQ(described, Describe(cell));
        for (bool littleGolden : {true, false}) {
            ValueCell back{};
            int32_t position = 0;
            const Bytes& bytes = littleGolden ? little : big;
            // The comparison yields the swap flag. On a little-endian host the little golden gives
            // true == false, so no swap, and the big golden gives false == false, so swap.
            ASSERT_EQ(noErr, Read(bytes, littleGolden == kHostIsBig, back, &position));
            // The position has to be the full length, since a reader that stopped early would put
            // the next record of a stream out of step.
            EXPECT_EQ(int32_t(bytes.size()), position);
            EXPECT_EQ(described, Describe(back));
            FreeCell(back);
        }
        FreeCell(cell);
    }
}

TEST_F(ValueStreamTest, ShortCellsTakeEveryKindButTheInlineString) {
    ShortValueCell shortCell{};
    shortCell.fType = ValueKind::kLongint;
    shortCell.uValue.fLongint = 0x01020304;
    ValueStream s;
    ASSERT_EQ(noErr, ValueStreamInit(&s, false, false));
    ASSERT_EQ(noErr, ValueStreamWriteValue(&s, shortCell));
    ShortValueCell claiming{};
    claiming.fType = ValueKind::kString;
    // An inline string is refused on its kind alone, before the tag is written. The 5 bytes
    // counted next are those of the long: one tag and four bytes of value.
    EXPECT_EQ(-1, ValueStreamWriteValue(&s, claiming));
    EXPECT_EQ(5, ValueStreamSize(&s)) << "nothing written for the inline string";
    EXPECT_EQ(noErr, s.error) << "not latched";
    Handle h = ValueStreamFinish(&s);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(5, GetHandleSize(h));
    ValueStream r;
    ValueStreamOpenReader(&r, false, h);
    ShortValueCell back{};
    ASSERT_EQ(noErr, ValueStreamReadValue(&r, back));
    EXPECT_EQ(ValueKind::kLongint, back.fType);
    const int32_t value = back.uValue.fLongint;
    EXPECT_EQ(0x01020304, value);
    (void)ValueStreamDispose(&r); // only disposing
}

TEST_F(ValueStreamTest, ArraysOfCellsAreNotStorable) {
    ValueStream s;
    ASSERT_EQ(noErr, ValueStreamInit(&s, false, false));
    ValueCell cells = Cell(ValueKind::kArrayOfArray);
    // Unlike the other refusals this one comes after the tag is out. The stream keeps the 0D byte,
    // its error stays clear, and the short appended next lands right behind the tag.
    EXPECT_EQ(-108, ValueStreamWriteValue(&s, cells));
    EXPECT_EQ(noErr, s.error) << "the refusal is not latched";
    EXPECT_EQ(noErr, ValueStreamAppendShort(&s, 7));
    EXPECT_EQ("0D 07 00", kztest::ToHex(ValueStreamLockData(&s), size_t(ValueStreamSize(&s))));
    (void)ValueStreamDispose(&s); // only disposing

    ValueCell back{};
    ASSERT_EQ(noErr, Read(Hex("0D"), false, back));
    EXPECT_EQ(ValueKind::kArrayOfArray, back.fType);
    EXPECT_EQ(nullptr, back.uValue.fCompound.get()) << "the tag alone leaves no handle";
}

TEST_F(ValueStreamTest, CellsThatClaimMoreThanTheirHandlesHoldAreRefusedBeforeWriting) {
    std::vector<ValueCell> cells;
    cells.push_back(Text("ab"));
    cells.back().uValue.fText.fSize = 3;
    cells.push_back(Sized(ValueKind::kPicture, {1, 2}));
    cells.back().uValue.fPicture.fSize = -1;
    // Count 2 needs three elements, 12 bytes, and the handle holds 8.
    cells.push_back(Array(ValueKind::kArrayLongint, 2, 0, Longs({1, 2})));
    cells.push_back(Array(ValueKind::kArrayText, 0, 0, TextElements({"abc"})));
    // The text element's handle holds 3 bytes; it says 4.
    Store16Native(reinterpret_cast<uint8_t*>(*cells.back().uValue.fArray.fData.get()), 4);
    // Count 8 needs 9 bits, so two bytes, and the handle holds one.
    cells.push_back(Array(ValueKind::kArrayBoolean, 8, 0, {0x01}));
    cells.push_back(Array(ValueKind::kArrayReal, -1, 0, {}));
    for (ValueCell& c : cells) {
        SCOPED_TRACE(Describe(c));
        // Empty means that not even the tag was written: the check of the sizes comes before the
        // first append.
        EXPECT_TRUE(Write(c, false, -1).empty());
        if (c.fType == ValueKind::kArrayText)
            Store16Native(reinterpret_cast<uint8_t*>(*c.uValue.fArray.fData.get()), 3);
        if (c.fType == ValueKind::kText) c.uValue.fText.fSize = 2;
        // Claims are brought back in line before the cell is freed. Count 1 is covered by the 8
        // bytes of the long array, just as 7 is covered by the single byte of booleans.
        if (c.fType == ValueKind::kArrayLongint) c.uValue.fArray.fNbElements = 1;
        if (c.fType == ValueKind::kArrayReal) c.uValue.fArray.fNbElements = 0;
        if (c.fType == ValueKind::kArrayBoolean) c.uValue.fArray.fNbElements = 7;
        FreeCell(c);
    }
}

// Crafted records: refused with -1 before anything is allocated for them, the cell left
// undefined.
struct Crafted {
    const char* name;
    const char* bytes; // little-endian, read without swapping on a little-endian host
    // True reads into a full ValueCell, false into a ShortValueCell, which has no room for an
    // inline string.
    bool longCell;
    // The record is refused after its elements buffer was made (and freed again).
    bool allocates = false;
};

TEST_F(ValueStreamTest, CraftedRecordsAreRefusedBeforeAllocating) {
    // Several counts are picked so that 32-bit arithmetic would wrap. 0x1FFFFFFF reals are
    // 0x20000000 elements of 8 bytes, which is 2^32 and wraps to 0; 0x2AAAAAAA dates are
    // 0x2AAAAAAB elements of 6 bytes, which wraps to 2. Adding element 0 to 0x7FFFFFFF overflows
    // by itself. Minus 8 booleans gives -8 / 8 + 1 = 0 bytes, which the empty rest of the record
    // would satisfy. The capacity 2C01 is 300, more than a length byte can express.
    const Crafted crafted[] = {
        {"0x1FFFFFFF reals", "0E FFFFFF1F 00000000 3FFF C000000000000000", true},
        {"0x7FFFFFFF reals", "0E FFFFFF7F 00000000 3FFF C000000000000000", true},
        {"0x1FFFFFFF integers", "0F FFFFFF1F 00000000 0100", true},
        {"0x2AAAAAAA dates", "11 AAAAAA2A 00000000 010002000300", true},
        {"text array past the bytes", "12 FFFFFF0F 00000000 0000 0000", true},
        {"picture array past the bytes", "13 FFFFFF3F 00000000 00000000", true},
        {"string array of width 0x7FFF", "15 FFFF0000 00000000 FF7F 00", true},
        {"boolean array of count 0x7FFFFFFF", "16 FFFFFF7F 00000000 00", true},
        {"negative text length", "02 FFFF 6162", true},
        {"negative picture size", "0A FBFFFFFF 0000", true},
        {"negative blob size", "1E 00000080", true},
        {"negative array count", "10 FFFFFFFF 00000000 01000000", true},
        {"negative count of booleans", "16 F8FFFFFF 00000000", true},
        {"negative string width", "15 00000000 00000000 FEFF 00", true},
        {"negative text element", "12 01000000 00000000 0000 FFFF 61", true, true},
        {"text element past the end", "12 01000000 00000000 0000 0500 61", true, true},
        {"text past the end", "02 1000 6162", true},
        {"picture past the end", "0A 06000000 0C000100", true},
        {"real cut short", "01 3FFF C000", true},
        {"array header cut short", "10 01000000", true},
        {"inline string into a short cell", "18 5000 02 6869", false},
        {"inline string capacity above 255", "18 2C01 02 6869", true},
        {"inline string longer than its capacity", "18 0200 03 616263", true},
        {"inline string past the end", "18 5000 05 6869", true},
        {"no tag", "", true},
    };
    for (const Crafted& c : crafted) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Hex(c.bytes);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        OSErr err;
        if (c.longCell) {
            // The cell starts as a long so that finding it undefined afterwards proves the reader
            // set the kind.
            ValueCell cell = Cell(ValueKind::kLongint);
            Handle h = H(bytes);
            ValueStream s;
            ValueStreamOpenReader(&s, kHostIsBig, h);
            // Counted after the input handle is made and the reader opened, so that only
            // allocations of the read itself show up.
            const long opened = kzplat::StepsCounted(kzplat::StepKind::Allocation);
            err = ValueStreamReadValue(&s, cell);
            // The two exceptions are text arrays whose bad length is in element 1. The reader gets
            // there only after making the elements buffer, and the fixture's leak check shows that
            // the buffer was freed again.
            if (!c.allocates) {
                EXPECT_EQ(opened, kzplat::StepsCounted(kzplat::StepKind::Allocation))
                    << "nothing allocated";
            }
            EXPECT_EQ(ValueKind::kUndefined, cell.fType);
            EXPECT_EQ(-1, s.error);
            DisposeHandle(h);
        } else {
            ShortValueCell cell{};
            cell.fType = ValueKind::kLongint;
            err = Read(bytes, kHostIsBig, cell);
            EXPECT_EQ(ValueKind::kUndefined, cell.fType);
        }
        EXPECT_EQ(-1, err);
    }
}

TEST_F(ValueStreamTest, ASmallSwappedPictureKeepsItsBytes) {
    // Six bytes cannot hold the size word and frame: nothing of them is swapped.
    ValueCell cell{};
    // The size word is still swapped, 00000006 being big-endian; it is the six content bytes that
    // stay as stored.
    ASSERT_EQ(noErr, Read(Hex("0A 00000006 010203040506"), !kHostIsBig, cell));
    EXPECT_EQ(ValueKind::kPicture, cell.fType);
    EXPECT_EQ("01 02 03 04 05 06",
              kztest::ToHex(HandleOrEmpty(cell.uValue.fPicture.fHandle.get())));
    // And written back in the other order the same.
    EXPECT_EQ("0A 00 00 00 06 01 02 03 04 05 06", kztest::ToHex(Write(cell, !kHostIsBig)));
    FreeCell(cell);
}

TEST_F(ValueStreamTest, TagsWithoutPayloadLeaveNoHandleInTheCell) {
    // A pointer, a compound value, a pointer array and a 64-bit array stored as the tag alone:
    // whatever the cell held before, its handle fields come back null.
    for (uint8_t tag : {23, 3, 20, 26, 31, 32, 200}) {
        SCOPED_TRACE(int(tag));
        ValueCell cell{};
        // The cell is filled with a nonzero pattern first, so zeros found afterwards must come
        // from the reader. Without it, a reader that left the cell alone would pass.
        std::memset(cell.uValue.fBytes, 0x5A, sizeof cell.uValue.fBytes);
        ASSERT_EQ(noErr, Read(Bytes{tag}, false, cell));
        EXPECT_EQ(tag, uint8_t(cell.fType));
        for (uint8_t b : cell.uValue.fBytes)
            ASSERT_EQ(0, b);
    }
}

// Each round makes a later allocation fail, until both reads get through. Two arrays with three
// texts and two pictures need seven allocations, so the first clean round is fail = 8 at the
// earliest.
TEST_F(ValueStreamTest, AFailedAllocationWhileReadingFreesWhatWasMade) {
    // A text array of three texts, then a picture array of two pictures.
    const Bytes bytes =
        Hex("12 02000000 00000000 0100 61 0200 6263 0300 646566"
            " 13 01000000 00000000 02000000 0102 0C000000 0C00 0100 0200 0300 0400 AABB");
    long steps = 0;
    for (long fail = 1;; ++fail) {
        SCOPED_TRACE(fail);
        Handle h = H(bytes);
        ValueStream s;
        ValueStreamOpenReader(&s, kHostIsBig, h);
        // Taken with the input handle already in place, so that after a failed round only what the
        // reader made and kept would show as a difference.
        const size_t before = kzplat::ArenaBytesInUse();
        kzplat::FailStep(kzplat::StepKind::Allocation, fail);
        ValueCell texts{}, pictures{};
        const OSErr first = ValueStreamReadValue(&s, texts);
        // Called even if the first read failed. The latched error must then refuse this one as
        // well, with the same -108, and leave its cell undefined.
        const OSErr second = ValueStreamReadValue(&s, pictures);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (first == noErr && second == noErr) {
            EXPECT_EQ(ValueKind::kArrayText, texts.fType);
            EXPECT_EQ(ValueKind::kArrayPicture, pictures.fType);
            FreeCell(texts);
            FreeCell(pictures);
            DisposeHandle(h);
            steps = fail;
            break;
        }
        EXPECT_EQ(-108, first != noErr ? first : second);
        EXPECT_EQ(-108, s.error);
        EXPECT_EQ(ValueKind::kUndefined, pictures.fType);
        if (first != noErr) {
            EXPECT_EQ(ValueKind::kUndefined, texts.fType);
        }
        // When only the second read failed, the texts are whole and still belong to the test. The
        // pictures need no such call, as the byte count that follows shows.
        FreeCell(texts);
        EXPECT_EQ(before, kzplat::ArenaBytesInUse());
        DisposeHandle(h);
        // Ends the loop if the reads never succeed, which would otherwise run forever.
        ASSERT_LT(fail, 50);
    }
    EXPECT_GT(steps, 7) << "two element buffers and five element handles";
}

TEST_F(ValueStreamTest, FiveThousandAppendsGrowTheHandleOnce) {
    // Both resize forms are counted and passed on to the base class, so the stream really grows
    // and the count does not depend on which form its memory mode picks.
    struct Counting : IDbFilesServices {
        int resizes = 0;
        OSErr SetHandleSizeNoReserve(Handle h, Size size) override {
            ++resizes;
            return IDbFilesServices::SetHandleSizeNoReserve(h, size);
        }
        OSErr SetHandleSizeChecked(Handle h, Size size) override {
            ++resizes;
            return IDbFilesServices::SetHandleSizeChecked(h, size);
        }
    } counting;
    SetDbFilesServices(&counting);
    ValueStream s;
    ASSERT_EQ(noErr, ValueStreamInit(&s, false, false));
    EXPECT_EQ(kValueStreamBlock, s.capacity);
    EXPECT_EQ(kValueStreamBlock, GetHandleSize(s.handle));
    for (int i = 0; i < 5000; ++i) {
        const uint8_t b = uint8_t(i);
        ASSERT_EQ(noErr, ValueStreamAppend(&s, &b, 1));
    }
    // Checked before ValueStreamFinish, which cuts the handle from 12288 to the 5000 bytes used
    // and might add a resize of its own.
    EXPECT_EQ(1, counting.resizes);
    EXPECT_EQ(12288, s.capacity);
    EXPECT_EQ(12288, GetHandleSize(s.handle));
    EXPECT_EQ(5000, ValueStreamSize(&s));
    Handle h = ValueStreamFinish(&s);
    EXPECT_EQ(5000, GetHandleSize(h));
    EXPECT_EQ(nullptr, s.handle) << "the handle is the caller's now";
    // The last byte tells whether growing kept the data in place: 4999 modulo 256 is 135.
    EXPECT_EQ(uint8_t(4999), uint8_t((*h)[4999]));
    DisposeHandle(h);
}

TEST_F(ValueStreamTest, AFailedAppendIsLatchedAndLeavesTheEnd) {
    // Growth through the memory mode's resize: a writer without the reserve uses the
    // no-reserve form, and its failure is the stream's error.
    struct Refusing : IDbFilesServices {
        OSErr SetHandleSizeNoReserve(Handle, Size) override { return memFullErr; }
    } refusing;
    ValueStream s;
    ASSERT_EQ(noErr, ValueStreamInit(&s, false, false));
    const Bytes block(4000, 0x11);
    // 4000 bytes fit in the block the stream starts with, so this append needs no resize. The 200
    // that follow do not fit and reach the refusing service.
    ASSERT_EQ(noErr, ValueStreamAppend(&s, block.data(), 4000));
    SetDbFilesServices(&refusing);
    const OSErr err = ValueStreamAppend(&s, block.data(), 200);
    SetDbFilesServices(nullptr);
    EXPECT_EQ(-108, err);
    // A failed append writes no part of its bytes, so the end stays at 4000.
    EXPECT_EQ(4000, ValueStreamSize(&s));
    // The refusing service is already gone here, so the -108 can only be the latched error.
    EXPECT_EQ(-108, ValueStreamAppendLong(&s, 1));
    EXPECT_EQ(-108, ValueStreamAppend(&s, block.data(), 1));
    EXPECT_EQ(4000, ValueStreamSize(&s));
    (void)ValueStreamDispose(&s); // only disposing

    // A failed start: no handle, -1, and the allocation's error in the stream.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    // The two values differ on purpose: the call answers -1, while the stream keeps the
    // allocation's own -108. A later ValueStreamInit on the same stream clears it, as the next
    // step relies on.
    EXPECT_EQ(-1, ValueStreamInit(&s, false, true));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(nullptr, s.handle);
    EXPECT_EQ(0, s.capacity);
    EXPECT_EQ(-108, s.error);

    // A negative count latches -1.
    ASSERT_EQ(noErr, ValueStreamInit(&s, false, false));
    EXPECT_EQ(-1, ValueStreamAppend(&s, block.data(), -5));
    EXPECT_EQ(-1, ValueStreamAppendShort(&s, 1));
    (void)ValueStreamDispose(&s); // only disposing
}

TEST_F(ValueStreamTest, AppendingContinuesAHandleOnlyWithinIt) {
    Handle h = H(Hex("01 02 03 04 05 06 07 08 09 0A"));
    ValueStream s;
    for (int32_t offset : {-1, 11, 0x7FFFFFFF}) {
        SCOPED_TRACE(offset);
        // The handle has 10 bytes, so 11 is the first offset past its end. A refused open also
        // latches, and the append after it must leave the handle as it was.
        EXPECT_EQ(-1, ValueStreamOpenAppend(&s, false, h, offset));
        EXPECT_EQ(-1, ValueStreamAppendShort(&s, 0x7777));
        EXPECT_EQ("01 02 03 04 05 06 07 08 09 0A", kztest::ToHex(kztest::HandleBytes(h)));
    }
    ASSERT_EQ(noErr, ValueStreamOpenAppend(&s, true, h, 8));
    EXPECT_EQ(1, s.memoryMode);
    // Four bytes from offset 8 overwrite the old 09 and 0A and lengthen the handle by two, to 12.
    ASSERT_EQ(noErr, ValueStreamAppendLong(&s, 0x0A0B0C0D));
    EXPECT_EQ(12, ValueStreamSize(&s));
    Handle out = ValueStreamFinish(&s);
    // The stream worked on the caller's own handle, so finishing gives the same one back and it is
    // disposed once.
    ASSERT_EQ(h, out);
    EXPECT_EQ(kHostIsBig ? "01 02 03 04 05 06 07 08 0D 0C 0B 0A"
                         : "01 02 03 04 05 06 07 08 0A 0B 0C 0D",
              kztest::ToHex(kztest::HandleBytes(h)));
    DisposeHandle(h);
}

TEST_F(ValueStreamTest, ReadersStopAtTheEndAndLatch) {
    // Eleven bytes: a Pascal string of 4, a short, a long, and one byte left over that is too
    // little for another short.
    Handle h = H(Hex("03 61 62 63 0102 01020304 00"));
    ValueStream s;
    ValueStreamOpenReader(&s, !kHostIsBig, h);
    unsigned char name[256];
    ASSERT_EQ(noErr, ValueStreamReadPString(&s, name));
    EXPECT_EQ(3, name[0]);
    // A value that is neither noErr nor -1, so that the check below proves the call stored its
    // result.
    OSErr err = 1;
    EXPECT_EQ(0x0102, ValueStreamReadShort(&s, &err));
    EXPECT_EQ(noErr, err);
    EXPECT_EQ(0x01020304, ValueStreamReadLong(&s, &err));
    EXPECT_EQ(1, ValueStreamRemaining(&s));
    EXPECT_EQ(0, ValueStreamReadShort(&s, &err));
    EXPECT_EQ(-1, err);
    EXPECT_EQ(10, ValueStreamPosition(&s)) << "a failed read does not advance";
    uint8_t b = 0;
    EXPECT_EQ(-1, ValueStreamRead(&s, &b, 1)) << "latched, although a byte is left";

    for (int32_t offset : {-1, 12, 0x7FFFFFFF}) {
        ValueStreamOpenReaderAt(&s, false, h, offset);
        EXPECT_EQ(-1, s.error);
        EXPECT_EQ(-1, ValueStreamRead(&s, &b, 1));
    }
    ValueStreamOpenReaderAt(&s, false, h, 10);
    EXPECT_EQ(noErr, ValueStreamRead(&s, &b, 1));
    // Reading nothing at the very end is no error and latches nothing; the -1 on the next line
    // comes from asking for one byte more.
    EXPECT_EQ(noErr, ValueStreamRead(&s, &b, 0));
    EXPECT_EQ(-1, ValueStreamRead(&s, &b, 1));
    // A null handle is accepted on opening, and the failure shows at the first read.
    ValueStreamOpenReader(&s, false, nullptr);
    EXPECT_EQ(-1, ValueStreamRead(&s, &b, 1));
    DisposeHandle(h);
}

TEST_F(ValueStreamTest, HexStringsOfBytes) {
    unsigned char s[3];
    // Only the low byte counts, so 0x1AF gives AF. The buffer is exactly a length byte and two
    // digits with no terminator, and small values are padded with a zero.
    ByteToHexPString(0x1AF, s);
    EXPECT_EQ(2, s[0]);
    EXPECT_EQ('A', s[1]);
    EXPECT_EQ('F', s[2]);
    ByteToHexPString(5, s);
    EXPECT_EQ('0', s[1]);
    EXPECT_EQ('5', s[2]);
}

} // namespace

namespace {

TEST_F(ValueStreamTest, SwappedRecordsGoThroughTheirTemplateAndLeaveTheCallersCopy) {
    const int16_t resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GE(resources, 0);
    // The template describes a 6-byte record of one 16-bit and one 32-bit field. Its number, 200,
    // is what the swapped append and read below pass to find it.
    const std::string text = "Record 200\nSwap16\nSwap32\nEndTemplate\n";
    ASSERT_EQ(noErr, LoadSwapTemplatesFromText(text.data(), text.size()))
        << LastSwapTemplateFailure().fReason;
    // Measured with the templates loaded, so the comparison near the end covers the streams alone.
    const size_t loaded = kzplat::ArenaBytesInUse();
    uint8_t record[6];
    Store16Native(record, 0x0102);
    Store32Native(record + 2, 0x03040506);
    const Bytes kept(record, record + 6);
    ValueStream s;
    ASSERT_EQ(noErr, ValueStreamInit(&s, true, false));
    ASSERT_EQ(noErr, ValueStreamAppendSwapped(&s, record, 6, 200));
    // The swap must happen on a copy: the caller's record still has its host-order bytes.
    EXPECT_EQ(kept, Bytes(record, record + 6));
    const uint8_t* written = reinterpret_cast<uint8_t*>(ValueStreamLockData(&s));
    // Loading in the order opposite to the host's has to give the original values, which shows
    // that each field was swapped separately.
    EXPECT_EQ(0x0102, kHostIsBig ? LoadU16LE(written) : LoadU16BE(written));
    EXPECT_EQ(0x03040506u, kHostIsBig ? LoadU32LE(written + 2) : LoadU32BE(written + 2));
    Handle h = ValueStreamFinish(&s);
    ValueStream r;
    ValueStreamOpenReader(&r, true, h);
    uint8_t back[6] = {};
    ASSERT_EQ(noErr, ValueStreamReadSwapped(&r, back, 6, 200));
    EXPECT_EQ(kept, Bytes(back, back + 6));
    // The stream held one record, so a second read finds no bytes and fails.
    EXPECT_EQ(-1, ValueStreamReadSwapped(&r, back, 6, 200));
    (void)ValueStreamDispose(&r); // only disposing
    EXPECT_EQ(loaded, kzplat::ArenaBytesInUse());
    DisposeSwapTemplates();
    CloseResFile(resources);
    // Must come last. Loading templates and opening the resource file may change what the arena
    // holds, so TearDown is given the present count, and this test's own leak check is the
    // comparison with loaded above.
    startBytes = kzplat::ArenaBytesInUse();
}

} // namespace
