/*
 * Checks the loads, stores and appenders for integers and reals of fixed width in big-endian,
 * little-endian and host order, and the bounds-checked FieldReader and FieldWriter on top. One
 * table of hand-written values serves both directions: the load test reads them out of kBytes and
 * the store test must reproduce kBytes from them. The LoadBE to StoreNative helpers turn a width
 * known at run time into a call of the function for that width, so one loop can go through the
 * whole table.
 */
#include <gtest/gtest.h>
#include <kzmac/StoredFields.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The same bytes read as every width, signed and unsigned, in both orders. Read big-endian,
// every width has its top bit set, so each signed load must sign-extend; read little-endian,
// the 24- and 32-bit fields are positive and must stay so.
constexpr uint8_t kBytes[8] = {0xF1, 0x82, 0x73, 0x64, 0x55, 0x46, 0x37, 0xA8};

// One row gives the first `width` bytes of kBytes in four readings. For three bytes, big-endian
// F18273 is above 7FFFFF, so its signed value is F18273 - 1000000 (hex) = -949645.
struct WidthCase {
    const char* name;
    int width;
    uint64_t unsignedBE;
    int64_t signedBE;
    uint64_t unsignedLE;
    int64_t signedLE;
};

// Written by hand from the bytes above.
const WidthCase kWidths[] = {
    {"8 bits", 1, 0xF1, -15, 0xF1, -15},
    {"16 bits", 2, 0xF182, -3710, 0x82F1, -32015},
    {"24 bits", 3, 0xF18273, -949645, 0x7382F1, 7570161},
    {"32 bits", 4, 0xF1827364, -243109020, 0x647382F1, 1685291761},
    {"64 bits", 8, 0xF1827364554637A8, -1044145288831944792, 0xA8374655647382F1,
     -6325509819047116047},
};

struct Loaded {
    uint64_t u;
    int64_t s;
};

// Widening to 64 bits keeps the sign for the widths that have a C++ type of their own. There is
// none for 24 bits, so that load has to extend the sign itself. Widths other than 1 to 4 fall to
// the 64-bit case, so a new row must not use, say, 5.
Loaded LoadBE(const uint8_t* p, int width) {
    switch (width) {
    case 1:
        return {LoadU8(p), LoadS8(p)};
    case 2:
        return {LoadU16BE(p), LoadS16BE(p)};
    case 3:
        return {LoadU24BE(p), LoadS24BE(p)};
    case 4:
        return {LoadU32BE(p), LoadS32BE(p)};
    default:
        return {LoadU64BE(p), LoadS64BE(p)};
    }
}

Loaded LoadLE(const uint8_t* p, int width) {
    switch (width) {
    case 1:
        return {LoadU8(p), LoadS8(p)};
    case 2:
        return {LoadU16LE(p), LoadS16LE(p)};
    case 3:
        return {LoadU24LE(p), LoadS24LE(p)};
    case 4:
        return {LoadU32LE(p), LoadS32LE(p)};
    default:
        return {LoadU64LE(p), LoadS64LE(p)};
    }
}

Loaded LoadNative(const uint8_t* p, int width) {
    switch (width) {
    case 1:
        return {LoadU8(p), LoadS8(p)};
    case 2:
        return {LoadU16Native(p), LoadS16Native(p)};
    case 3:
        return {LoadU24Native(p), LoadS24Native(p)};
    case 4:
        return {LoadU32Native(p), LoadS32Native(p)};
    default:
        return {LoadU64Native(p), LoadS64Native(p)};
    }
}

// The casts drop what lies above the field, so v can be passed as 64 bits for each width.
void StoreBE(uint8_t* p, int width, uint64_t v) {
    switch (width) {
    case 1:
        StoreU8(p, static_cast<uint8_t>(v));
        break;
    case 2:
        Store16BE(p, static_cast<uint16_t>(v));
        break;
    case 3:
        Store24BE(p, static_cast<uint32_t>(v));
        break;
    case 4:
        Store32BE(p, static_cast<uint32_t>(v));
        break;
    default:
        Store64BE(p, v);
        break;
    }
}

void StoreLE(uint8_t* p, int width, uint64_t v) {
    switch (width) {
    case 1:
        StoreU8(p, static_cast<uint8_t>(v));
        break;
    case 2:
        Store16LE(p, static_cast<uint16_t>(v));
        break;
    case 3:
        Store24LE(p, static_cast<uint32_t>(v));
        break;
    case 4:
        Store32LE(p, static_cast<uint32_t>(v));
        break;
    default:
        Store64LE(p, v);
        break;
    }
}

void StoreNative(uint8_t* p, int width, uint64_t v) {
    switch (width) {
    case 1:
        StoreU8(p, static_cast<uint8_t>(v));
        break;
    case 2:
        Store16Native(p, static_cast<uint16_t>(v));
        break;
    case 3:
        Store24Native(p, static_cast<uint32_t>(v));
        break;
    case 4:
        Store32Native(p, static_cast<uint32_t>(v));
        break;
    default:
        Store64Native(p, v);
        break;
    }
}

TEST(StoredFields, LoadsEveryWidthInBothOrdersWithSignExtension) {
    // A misaligned copy: every load must work at any address.
    uint8_t buffer[1 + sizeof kBytes];
    std::memcpy(buffer + 1, kBytes, sizeof kBytes);
    const uint8_t* p = buffer + 1;
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.name);
        const uint64_t ube = c.unsignedBE, ule = c.unsignedLE;
        const int64_t sbe = c.signedBE, sle = c.signedLE;
        EXPECT_EQ(LoadBE(p, c.width).u, ube);
        EXPECT_EQ(LoadBE(p, c.width).s, sbe);
        EXPECT_EQ(LoadLE(p, c.width).u, ule);
        EXPECT_EQ(LoadLE(p, c.width).s, sle);
        // The host-order functions have no fixed answer, so the expected column is picked by the
        // byte order of the machine that runs the test.
        const bool little = std::endian::native == std::endian::little;
        EXPECT_EQ(LoadNative(p, c.width).u, little ? ule : ube);
        EXPECT_EQ(LoadNative(p, c.width).s, little ? sle : sbe);
    }
}

TEST(StoredFields, StoresWriteTheGoldenBytesAndNothingAround) {
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.name);
        const uint64_t ube = c.unsignedBE, ule = c.unsignedLE;
        // The same bytes are wanted from all three forms, since each value was read from them in
        // its own order: F182 stored big-endian and 82F1 stored little-endian both give F1 82.
        const std::vector<uint8_t> want(kBytes, kBytes + c.width);
        using Store = void (*)(uint8_t*, int, uint64_t);
        const struct {
            Store store;
            uint64_t value;
        } forms[] = {{StoreBE, ube},
                     {StoreLE, ule},
                     {StoreNative, std::endian::native == std::endian::little ? ule : ube}};
        for (const auto& form : forms) {
            // Room for the widest field of 8 bytes with a guard byte on either side. A store that
            // writes too much, or starts too early, changes an EE.
            uint8_t buffer[10];
            std::memset(buffer, 0xEE, sizeof buffer);
            form.store(buffer + 1, c.width, form.value);
            EXPECT_EQ(std::vector<uint8_t>(buffer + 1, buffer + 1 + c.width), want);
            EXPECT_EQ(buffer[0], 0xEE);
            EXPECT_EQ(buffer[1 + c.width], 0xEE);
        }
    }
}

TEST(StoredFields, SignedValuesStoreTheirTwosComplementBytes) {
    uint8_t b[8] = {};
    Store16BE(b, static_cast<uint16_t>(int16_t{-2}));
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    // The argument is FFFFFFFE, of which just the low three bytes are written, lowest first: FE FF
    // FF. Loading them again must extend the sign back to -2.
    Store24LE(b, static_cast<uint32_t>(-2));
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[1], 0xFF);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(LoadS24LE(b), -2);
    // The largest and smallest 24-bit values keep their sign.
    const uint8_t max24[3] = {0x7F, 0xFF, 0xFF};
    const uint8_t min24[3] = {0x80, 0x00, 0x00};
    EXPECT_EQ(LoadS24BE(max24), 0x7FFFFF);
    EXPECT_EQ(LoadS24BE(min24), -0x800000);
}

TEST(StoredFields, RealsInBothOrders) {
    // 1.5 as an IEEE double is 3FF8 0000 0000 0000; as a float 3FC0 0000.
    const uint8_t be64[8] = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
    const uint8_t le64[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    const uint8_t be32[4] = {0x3F, 0xC0, 0, 0};
    const uint8_t le32[4] = {0, 0, 0xC0, 0x3F};
    EXPECT_EQ(LoadF64BE(be64), 1.5);
    EXPECT_EQ(LoadF64LE(le64), 1.5);
    EXPECT_EQ(LoadF32BE(be32), 1.5f);
    EXPECT_EQ(LoadF32LE(le32), 1.5f);
    uint8_t out[8];
    // -1.5 differs from the 1.5 above in the sign bit alone, which turns the leading 3F into BF.
    StoreF64BE(out, -1.5);
    EXPECT_EQ(out[0], 0xBF);
    EXPECT_EQ(out[1], 0xF8);
    StoreF64LE(out, -1.5);
    EXPECT_EQ(out[7], 0xBF);
    EXPECT_EQ(out[6], 0xF8);
    // Checks the round trip only, because the bytes themselves depend on the host.
    StoreF64Native(out, 2.25);
    EXPECT_EQ(LoadF64Native(out), 2.25);
}

TEST(StoredFields, ExtendedRealGoesThroughThePlatformConversion) {
    // -2.5: sign and exponent C000, significand A000 0000 0000 0000.
    const uint8_t golden[10] = {0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0};
    // 2.5 is 1.25 * 2^1: the exponent is 16383 + 1 = 4000 hex, and the sign bit makes it C000. The
    // leading 1 of the significand is stored, so 1.25 begins with the bits 1010, or A.
    EXPECT_EQ(LoadX80(golden), -2.5);
    uint8_t out[11] = {};
    StoreX80(out + 1, -2.5);
    EXPECT_EQ(0, std::memcmp(out + 1, golden, 10));
}

TEST(StoredFields, TakeAnyByteAddress) {
    const char text[] = "\x12\x34\x56\x78";
    EXPECT_EQ(LoadU32BE(text), 0x12345678u);
    std::string s(4, '\0');
    Store32LE(s.data(), 0x12345678u);
    EXPECT_EQ(s, std::string("\x78\x56\x34\x12", 4));
}

TEST(StoredFields, ByteSwappedValues) {
    EXPECT_EQ(ByteSwapped16(0x1234), 0x3412);
    EXPECT_EQ(ByteSwapped32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ByteSwapped64(0x0102030405060708u), 0x0807060504030201u);
}

TEST(StoredFields, FourCharacterCodesAreTheirBigEndianBytes) {
    static_assert(FourCharCodeOf("STR#") == 0x53545223u);
    // Bytes of 80 and above must not spread their sign into the others, and a zero byte must not
    // end the code early.
    EXPECT_EQ(FourCharCodeOf("\xFF\x00\x01\x80"), 0xFF000180u);
}

TEST(StoredFields, AppendersWriteTheSameBytesAsTheStores) {
    std::vector<uint8_t> out;
    // In sequence these give F1 82, then 73 64 55, then 46 82 73 64, then F1 82: each call adds
    // just its own width to the end.
    Append16BE(out, 0xF182);
    Append24BE(out, 0x736455);
    Append32LE(out, 0x64738246);
    Append16LE(out, 0x82F1);
    const std::vector<uint8_t> want = {0xF1, 0x82, 0x73, 0x64, 0x55, 0x46,
                                       0x82, 0x73, 0x64, 0xF1, 0x82};
    EXPECT_EQ(out, want);
    std::string text;
    Append32BE(text, 0x4B7A4D52); // "KzMR"
    Append64LE(text, 0);
    // The length is given because the eight zero bytes would otherwise cut the expected string off
    // after "KzMR".
    EXPECT_EQ(text, std::string("KzMR\0\0\0\0\0\0\0\0", 12));
}

TEST(StoredFields, ReaderAnswersZeroAndStaysFailedPastTheEnd) {
    FieldReader r(kBytes, sizeof kBytes);
    EXPECT_EQ(r.LoadU32BE(4), 0x554637A8u); // the last field that fits
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.LoadS16LE(6), static_cast<int16_t>(0xA837));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.LoadU32BE(5), 0u); // one byte past the end
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.LoadU8(0), 0xF1); // later fields still read, but the failure stays
    EXPECT_FALSE(r.ok());

    // Offsets near the top of size_t must not wrap around into the buffer.
    FieldReader huge(kBytes, sizeof kBytes);
    // The offset plus 8 wraps around to 5, which would look like a field ending inside the 8
    // bytes. The check must therefore not rest on that plain sum.
    EXPECT_EQ(huge.LoadU64BE(std::numeric_limits<size_t>::max() - 2), 0u);
    EXPECT_FALSE(huge.ok());
    // The arguments are buffer size, field width and offset. The last call below is the
    // wrap-around case again: the highest offset plus 1 is 0.
    EXPECT_FALSE(FieldFits(8, 9, 0));
    EXPECT_TRUE(FieldFits(8, 8, 0));
    EXPECT_FALSE(FieldFits(8, 1, std::numeric_limits<size_t>::max()));

    // A null buffer counts as empty whatever size is claimed, so a read fails and does not touch
    // memory.
    FieldReader none(static_cast<const uint8_t*>(nullptr), 100);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.LoadU8(0), 0);
    EXPECT_FALSE(none.ok());
}

TEST(StoredFields, WriterLeavesTheBufferAloneWhenAFieldDoesNotFit) {
    std::array<uint8_t, 6> b{};
    FieldWriter w(b.data(), b.size());
    // Offset 2 plus 4 bytes ends exactly at the size of 6, the last place where the field fits.
    w.Store32BE(2, 0x01020304);
    EXPECT_TRUE(w.ok());
    w.Store32BE(3, 0xFFFFFFFF); // would end one byte past
    EXPECT_FALSE(w.ok());
    // The refused store wrote nothing, not even the three bytes that had room; the values of the
    // first store are all there.
    EXPECT_EQ(b, (std::array<uint8_t, 6>{0, 0, 1, 2, 3, 4}));
    FieldWriter x(b.data(), b.size());
    // An extended real takes 10 bytes, more than the whole buffer.
    x.StoreX80(0, 1.0);
    EXPECT_FALSE(x.ok());
}

// Usable in constant expressions, so layouts can be checked at compile time.
constexpr uint8_t kConst[4] = {0xFF, 0xFE, 0x00, 0x01};
static_assert(LoadS16BE(kConst) == -2);
static_assert(LoadU16LE(kConst) == 0xFEFF);
// FFFE00 is 200 hex, or 512, short of 1000000, hence -512.
static_assert(LoadS24BE(kConst) == -512);
static_assert(LoadU32BE(kConst) == 0xFFFE0001u);
static_assert([] {
    uint8_t b[4] = {};
    Store32BE(b, 0xA1B2C3D4u);
    FieldReader r(b, 4);
    // The order of the conditions matters: ok() is asked before the read at offset 4, which lies
    // past the end, and again after it, when the reader must have failed.
    return r.LoadU16BE(2) == 0xC3D4 && r.ok() && r.LoadU8(4) == 0 && !r.ok();
}());

} // namespace
