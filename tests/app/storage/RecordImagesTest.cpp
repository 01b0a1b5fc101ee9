// Record blocks and images: hand-written blocks in both orders (tests/fixtures/records: every
// field type, a subtable with three sub-records and one with none), their order, checksum and
// conversion, unpacking, crafted images, the record image cache, and records loaded from
// hand-built data files of each order.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "CacheRegion.h"
#include "RecordTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::FixtureDescriptors;
using kztest::Bytes;

namespace {

// Nearly all order choices below hang on this constant. Block(!kHostIsLittle) is the fixture that
// needs no conversion here and Block(kHostIsLittle) the one that does, so the same tests take both
// the host path and the swapping path whichever processor runs them.
constexpr bool kHostIsLittle = std::endian::native == std::endian::little;

// Gives a fresh copy of a whole fixture block. Tests change bytes at fixed places in it: the tag
// at 0, the checksum at 2, the length at 10 and the image from 14, each in the block's own order.
Bytes Block(bool big) {
    return kztest::FixtureHex(big ? "records/record-be.hex" : "records/record-le.hex");
}
// Drops the block header and keeps the image: 268 bytes less 14 leave the 254 that the tests count
// on.
Bytes Image(bool big) {
    const Bytes b = Block(big);
    return Bytes(b.begin() + kRecordBlockHeaderSize, b.end());
}
// The host's order of the fixtures.
Bytes HostImage() {
    return Image(!kHostIsLittle);
}

// Base of the fixtures below. It brings up a cache zone for each test and checks it again at the
// end, so a test that corrupts the zone fails even when its own expectations hold.
class RecordImages : public ::testing::Test {
protected:
    // The error code, the storage flag and the locks are global and outlive a test. They are
    // cleared here because many tests compare them with exact values and would otherwise see what
    // the previous test left.
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        gLastError = 0;
        gStorageFlag = 0;
        ASSERT_TRUE(region.Ok());
    }
    // A derived fixture calls this last, after giving back its own blocks, so that the zone is
    // checked in its final state.
    void TearDown() override {
        CacheZoneRuleBreak broken;
        EXPECT_TRUE(CheckCacheZone(&broken)) << broken.fRule << broken.fWhere;
    }
    // The data file the images are of.
    DataFileContext images;
    // Wraps the buffer check so that a failed expectation prints the rule that was broken and
    // where, not just "false".
    static ::testing::AssertionResult Holds(Handle b) {
        BufferRuleBreak broken;
        if (CheckRecordBuffer(b, &broken)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << broken.fRule << ": " << broken.fWhere;
    }
    // Being a member, the region exists before SetUp tests it and is still there when TearDown
    // walks the zone.
    kzstoragetest::CacheRegion region{4 << 20};
    kzstoragetest::RecordingAlerts alerts;
    // Its noted list holds pairs of table and record, in that order, while the calls under test
    // take the record number first: unpacking with 5, 1 is noted as {1, 5}.
    kzstoragetest::RecordingDamage damage;
};

// --- blocks ---

TEST_F(RecordImages, BothOrdersOfTheBlockReadAlike) {
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Bytes block = Block(big);
        // True when the fixture's order is the host's: on a little-endian host, big = true gives
        // true != true, so the big-endian block is the other order.
        const bool host = big != kHostIsLittle;
        // The file's order is only a hint for tags that read alike both ways. This tag does not,
        // so both hints must give the same answer.
        for (bool fileNative : {true, false})
            EXPECT_EQ(host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther,
                      DetectRecordBlockOrder(block.data(), 5, 1, 268, fileNative))
                << "a written tag decides whatever the file's order";
        const RecordBlockOrder order = host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
        const RecordBlockHeader h = LoadRecordBlockHeader(block.data(), order);
        EXPECT_EQ(kRecordTagWritten, h.fTag);
        EXPECT_EQ(RecordBlockKey(5, 1), h.fKey);
        EXPECT_EQ(254, h.fLength);
        EXPECT_EQ(RecordBlockDate(12, 5, 2004), h.fDate);
        // The sum is taken over the image as it lies in the block, with the order saying how to
        // read its words. It has to be taken before a conversion changes those bytes.
        EXPECT_EQ(h.fChecksum, RecordImageChecksum(block.data() + 14, 254, order));
        Bytes image(block.begin() + 14, block.end());
        // The result is the number of bytes not consumed. A host-order image is left alone, so all
        // 254 remain; a converted one is walked to its end, so 0 remain.
        EXPECT_EQ(host ? 254 : 0, SwapRecordImageToNative(image.data(), 254, host))
            << "skipped, the whole length is left";
        EXPECT_EQ(kztest::ToHex(HostImage()), kztest::ToHex(image))
            << "converted to the host's order, the image is the other fixture's";
    }
    // Reals and 64-bit integers are the same bytes in both orders.
    const Bytes be = Image(true), le = Image(false);
    // The fixed data starts at 60, after an 8-byte header and 13 slots of 4 bytes. The real takes
    // its bytes 22 to 31 and the 64-bit integer its bytes 58 to 65.
    EXPECT_EQ(Bytes(be.begin() + 60 + 22, be.begin() + 60 + 32),
              Bytes(le.begin() + 60 + 22, le.begin() + 60 + 32));
    EXPECT_EQ(Bytes(be.begin() + 60 + 58, be.begin() + 60 + 66),
              Bytes(le.begin() + 60 + 58, le.begin() + 60 + 66));
}

// The one test of a block that every reader of a record's block makes: each fault named.
TEST_F(RecordImages, ABlockIsTestedForTagKeyLengthAndChecksum) {
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host order" : "other order");
        const bool big = host != kHostIsLittle;
        // Writes the length in the block's own order, not the host's. Otherwise the "negative
        // length" row would turn into some other number in one of the two passes.
        const auto length = [big](Bytes& b, uint32_t v) {
            if (big)
                Store32BE(b.data() + 10, v);
            else
                Store32LE(b.data() + 10, v);
        };
        // One change to a block, the numbers it is read for, and the fault expected from each of
        // the two tests. The image column has a meaning only where the header column is kNone,
        // since the loop stops at a header fault.
        struct Row {
            const char* what;
            std::function<void(Bytes&)> change;
            int32_t n, t;
            int64_t room;
            RecordBlockFault header, image;
        };
        // The room counts the header too: 14 + 254 = 268 fits exactly and 267 does not. The rows
        // of another record or table leave the block alone and change only the numbers asked for.
        const Row rows[] = {
            {"sound, its room holding it exactly", [](Bytes&) {}, 5, 1, 268,
             RecordBlockFault::kNone, RecordBlockFault::kNone},
            {"another tag", [](Bytes& b) { b[0] = 0x12; }, 5, 1, 268, RecordBlockFault::kTag,
             RecordBlockFault::kNone},
            {"read for another record", [](Bytes&) {}, 6, 1, 268, RecordBlockFault::kKey,
             RecordBlockFault::kNone},
            {"read for another table", [](Bytes&) {}, 5, 2, 268, RecordBlockFault::kKey,
             RecordBlockFault::kNone},
            {"a room one byte short", [](Bytes&) {}, 5, 1, 267, RecordBlockFault::kLength,
             RecordBlockFault::kNone},
            {"a length of 0", [&](Bytes& b) { length(b, 0); }, 5, 1, 268, RecordBlockFault::kLength,
             RecordBlockFault::kNone},
            {"a negative length", [&](Bytes& b) { length(b, 0xFFFFFFFC); }, 5, 1, 268,
             RecordBlockFault::kLength, RecordBlockFault::kNone},
            {"a flipped image bit", [](Bytes& b) { b[14 + 100] ^= 0x08; }, 5, 1, 268,
             RecordBlockFault::kNone, RecordBlockFault::kChecksum},
            {"a flipped checksum bit", [](Bytes& b) { b[3] ^= 0x01; }, 5, 1, 268,
             RecordBlockFault::kNone, RecordBlockFault::kChecksum},
            {"128 zeroed image bytes",
             [](Bytes& b) { std::fill(b.begin() + 20, b.begin() + 148, 0); }, 5, 1, 268,
             RecordBlockFault::kNone, RecordBlockFault::kChecksum},
            {"a plain tag: no checksum",
             [](Bytes& b) {
                 // Both tag bytes are equal, so the tag reads the same in either order and the
                 // order must come from the key and length. The checksum bit flipped next goes
                 // unnoticed because this tag carries no checked sum.
                 b[0] = b[1] = 0x44;
                 b[3] ^= 0x01;
             },
             5, 1, 268, RecordBlockFault::kNone, RecordBlockFault::kNone},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            Bytes block = Block(big);
            r.change(block);
            RecordBlockOrder order = RecordBlockOrder::kNone;
            RecordBlockHeader h;
            EXPECT_EQ(r.header, TestRecordBlockHeader(block.data(), r.n, r.t, r.room, true,
                                                      RecordBlockKeyTest::kMustMatch, &order, &h));
            // The record reader takes a block naming another record.
            const RecordBlockFault orderOnly = TestRecordBlockHeader(
                block.data(), r.n, r.t, r.room, true, RecordBlockKeyTest::kOrderOnly, &order, &h);
            // With kOrderOnly a key fault turns into no fault, and every other row gives the same
            // fault as before. So the looser mode gives up the key test but not those of the tag
            // and the length.
            EXPECT_EQ(r.header == RecordBlockFault::kKey ? RecordBlockFault::kNone : r.header,
                      orderOnly);
            // The image test needs the order and header that the header test fills in, so it is
            // not run after a header fault.
            if (r.header != RecordBlockFault::kNone) continue;
            // order and h now hold what the second call, the one with kOrderOnly, wrote. It must
            // find the same order and length as the strict call would for a block without a header
            // fault.
            EXPECT_EQ(host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther, order);
            EXPECT_EQ(254, h.fLength);
            // A copy, because the image test converts to the host's order in place while the tag
            // is still read from the block.
            Bytes image(block.begin() + 14, block.end());
            // The tag goes in as the raw word in the block, read natively even for a block of the
            // other order. It decides whether the checksum is tested at all.
            EXPECT_EQ(r.image,
                      TestRecordBlockImage(LoadU16Native(block.data()), image.data(), h, order));
            if (r.image == RecordBlockFault::kNone) {
                EXPECT_EQ(kztest::ToHex(HostImage()), kztest::ToHex(image))
                    << "converted to the host's order";
            }
        }
        // An image of the other order that cannot be converted, its checksum right.
        Bytes block = Block(big);
        // Puts 512 into the field count, the word at byte 4 of the image: 02 00 in big-endian
        // order, 00 02 in little-endian order.
        block[14 + 4] = big ? 0x02 : 0x00;
        block[14 + 5] = big ? 0x00 : 0x02;
        const RecordBlockOrder order = host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
        const uint16_t sum = RecordImageChecksum(block.data() + 14, 254, order);
        // The checksum function returns the value as read in the block's order. For a block of the
        // other order it is swapped before the native store, so that its two bytes lie as that
        // order wants them.
        Store16Native(block.data() + 2, host ? sum : ByteSwapped16(sum));
        RecordBlockOrder found = RecordBlockOrder::kNone;
        RecordBlockHeader h;
        ASSERT_EQ(RecordBlockFault::kNone,
                  TestRecordBlockHeader(block.data(), 5, 1, 268, true,
                                        RecordBlockKeyTest::kMustMatch, &found, &h));
        // Only the other order has to be walked field by field to be swapped, and the walk trips
        // over the 512 fields. A host-order image passes here unexamined; its structure is left to
        // CheckRecordImage, which refuses a count of 512.
        EXPECT_EQ(host ? RecordBlockFault::kNone : RecordBlockFault::kImage,
                  TestRecordBlockImage(LoadU16Native(block.data()), block.data() + 14, h, found));
    }
}

TEST_F(RecordImages, TheChecksumCoversTheLengthModulo65536) {
    std::vector<uint8_t> image(70000);
    // The high part of the index is mixed in so that the pattern does not simply repeat every 256
    // bytes, which would let parts of the exclusive-or cancel out.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7 + (i >> 8));
    uint16_t expected = 0;
    // 70000 modulo 65536 is 4464, so just the first 4464 bytes count, taken as big-endian words.
    for (size_t i = 0; i < 4464; i += 2)
        expected ^= uint16_t(image[i] << 8 | image[i + 1]);
    const RecordBlockOrder big = kHostIsLittle ? RecordBlockOrder::kOther : RecordBlockOrder::kHost;
    const RecordBlockOrder little =
        kHostIsLittle ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
    EXPECT_EQ(expected, RecordImageChecksum(image.data(), 70000, big));
    // Swapping each word before the exclusive-or gives the same as swapping the result, so the sum
    // in the other order is the first one with its bytes exchanged.
    EXPECT_EQ(ByteSwapped16(expected), RecordImageChecksum(image.data(), 70000, little));
    image[5000] ^= 0xFF; // past the 4,464 bytes: not covered
    EXPECT_EQ(expected, RecordImageChecksum(image.data(), 70000, big));
    // The last byte that is covered, at 4464 - 1. Together with the change at 5000 it pins the
    // limit from both sides.
    image[4463] ^= 0x01;
    EXPECT_NE(expected, RecordImageChecksum(image.data(), 70000, big));
    EXPECT_EQ(0, RecordImageChecksum(image.data(), 1, big)) << "one byte";
    EXPECT_EQ(RecordImageChecksum(image.data(), 4, big), RecordImageChecksum(image.data(), 5, big))
        << "an odd last byte is left out";
}

TEST_F(RecordImages, AWordTagOf4444TakesTheOrderInWhichItsHeaderFits) {
    // The big-endian fixture retagged 0x4444: the tag reads alike both ways.
    Bytes block = Block(true);
    block[0] = block[1] = 0x44;
    // The order the fixture is really in, named from the host's point of view: kOther on a
    // little-endian host, kHost on a big-endian one.
    const RecordBlockOrder big = kHostIsLittle ? RecordBlockOrder::kOther : RecordBlockOrder::kHost;
    struct Row {
        const char* what;
        int32_t n, t;
        int64_t room;
        bool fileNative;
        RecordBlockOrder expected;
    } rows[] = {
        {"its key and length fit big-endian only", 5, 1, 268, true, big},
        {"the same in a file of either order", 5, 1, 268, false, big},
        {"the length fits the room either way, the key decides", 5, 1, 1 << 30, true, big},
        {"neither order names the record: the file decides", 6, 1, 268, true,
         RecordBlockOrder::kHost},
        {"neither, in a file of the other order", 6, 1, 268, false, RecordBlockOrder::kOther},
        {"unknown numbers, the length decides", -1, -1, 268, true, big},
    };
    // The length bytes are 00 00 00 FE, which is 254 big-endian and 0xFE000000 the other way, so a
    // room of 268 tells the orders apart even with the record and table unknown. Once neither
    // order matches the key, the file's own order is what is left.
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, DetectRecordBlockOrder(block.data(), r.n, r.t, r.room, r.fileNative))
            << r.what;
    // Another tag is none of them; 0x5555 is least significant byte first on every host,
    // whatever the file's order.
    block[0] = 0x12;
    EXPECT_EQ(RecordBlockOrder::kNone, DetectRecordBlockOrder(block.data(), 5, 1, 268, true));
    block[0] = block[1] = 0x55;
    const RecordBlockOrder little =
        kHostIsLittle ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
    EXPECT_EQ(little, OtherTagRecordOrder());
    EXPECT_EQ(little, DetectRecordBlockOrder(block.data(), 5, 1, 268, true));
    EXPECT_EQ(little, DetectRecordBlockOrder(block.data(), 5, 1, 268, false));
    // The length bytes 00 01 00 00 read 256 in that order, on every host.
    const uint8_t lengthBytes[4] = {0x00, 0x01, 0x00, 0x00};
    // The same bytes read big-endian would be 0x00010000, or 65536, so the result shows which
    // order was used.
    std::memcpy(block.data() + 10, lengthBytes, 4);
    EXPECT_EQ(256, LoadRecordBlockHeader(block.data(), OtherTagRecordOrder()).fLength);
    EXPECT_FALSE(RecordBlockTagIsChecked(kRecordTagPlain));
    EXPECT_TRUE(RecordBlockTagIsChecked(kRecordTagOther));
    EXPECT_TRUE(RecordBlockTagIsChecked(kRecordTagWritten));
}

// --- images ---

std::vector<std::string> SubrecordQuantities(Handle parent) {
    std::vector<std::string> out;
    // Slot 7 is the subtable field and its value refers to the first sub-record. Each sub-record's
    // fAllLink leads to the next, and a null reference ends the chain, so an empty subtable gives
    // an empty list.
    for (Handle r = FromRef32As<char*>(BufferSlot(parent, 7)->fValue); r;
         r = FromRef32As<char*>(BufferHeader(r)->fAllLink))
        out.push_back(std::to_string(LoadS16Native(BufferData(r) + BufferSlot(r, 1)->fOffset)));
    return out;
}

// Copies the handle's whole size, since the text has no end mark to go by. A null reference gives
// "(none)", so a missing value shows as a readable mismatch instead of a crash.
std::string HandleText(uint32_t ref) {
    Handle h = FromRef32As<char*>(ref);
    return h ? std::string(*h, size_t(CacheGetHandleSize(h))) : "(none)";
}

TEST_F(RecordImages, TheImageUnpacksIntoABuffer) {
    FixtureDescriptors f;
    // Taken before unpacking and compared after FreeRecordBuffer, so a cache block of the text,
    // the BLOB or a sub-record that is left behind makes the test fail.
    const int32_t handles = kzstoragetest::CacheHandleCount();
    const Bytes image = HostImage();
    Handle b = UnpackRecordImage(images, f.table, image.data(), int32_t(image.size()), 5, 1);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(Holds(b));
    const RecordBufferHeader h = *BufferHeader(b);
    EXPECT_EQ(13, kztest::ByValue(h.fFieldCount));
    EXPECT_EQ(70, kztest::ByValue(h.fDataSize));
    EXPECT_EQ(1, h.fVariableData);
    EXPECT_EQ(1, h.fHasSubtables);
    for (int n = 0; n < 512; ++n)
        ASSERT_FALSE(TestBufferBit(h.fChangeBits, n)) << "a loaded record has no changes";
    // Each offset is the sum of the sizes before it: the alpha takes 22, the real 10, the date 6,
    // the boolean 2, the subtable 8, and so on up to the last long at 66, which ends at 70. Fields
    // 3, 4 and 12 have 0 because text, picture and BLOB live in blocks of their own, reached
    // through the slot's value.
    const int16_t offsets[] = {0, 22, 0, 0, 32, 38, 40, 48, 50, 54, 58, 0, 66};
    const uint8_t types[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 25, 30, 9};
    for (int n = 1; n <= 13; ++n) {
        EXPECT_EQ(types[n - 1], BufferSlot(b, n)->fType) << n;
        EXPECT_EQ(offsets[n - 1], kztest::ByValue(BufferSlot(b, n)->fOffset)) << n;
    }
    // Stops at 40 because the subtable's 8 bytes follow, and there unpacking writes references to
    // the sub-records just made instead of copying the image.
    EXPECT_EQ(Bytes(image.begin() + 60, image.begin() + 60 + 40),
              Bytes(BufferData(b), BufferData(b) + 40))
        << "the fixed data, the subtable's 8 bytes apart";
    EXPECT_EQ(100000, LoadS32Native(BufferData(b) + 50));
    EXPECT_EQ(2.5, LoadX80(BufferData(b) + 22));
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), SubrecordQuantities(b));
    Handle first = FromRef32As<char*>(BufferSlot(b, 7)->fValue);
    EXPECT_EQ(ToRef32(first), LoadU32Native(BufferData(b) + 40)) << "the sub-selection: all";
    // All three sub-records are selected after loading, so the first must link on to another one
    // in the selection chain as well as in the chain of all.
    EXPECT_NE(0u, kztest::ByValue(BufferHeader(first)->fSubselectionLink));
    EXPECT_EQ(0u, kztest::ByValue(BufferSlot(first, 2)->fValue))
        << "the sub-record's own subtable: none";
    EXPECT_EQ("Notes here", HandleText(kztest::ByValue(BufferSlot(b, 3)->fValue)));
    EXPECT_EQ(kCacheKindFieldValue,
              CacheGetBlockKind(FromRef32As<char*>(BufferSlot(b, 3)->fValue)));
    EXPECT_FALSE(IsCacheHandle(FromRef32As<char*>(BufferSlot(b, 4)->fValue)))
        << "pictures are Memory Manager handles";
    Handle picture = FromRef32As<char*>(BufferSlot(b, 4)->fValue);
    EXPECT_EQ(12, LoadS16Native(*picture)) << "the picture's words in the host's order";
    EXPECT_EQ(16, LoadS16Native(*picture + 6));
    // A BLOB's bytes are kept exactly as stored whichever order the file is in. The explicit count
    // of 4 is needed as the data has no terminator.
    EXPECT_EQ("\xDE\xAD\xBE\xEF",
              std::string(*FromRef32As<char*>(kztest::ByValue(BufferSlot(b, 12)->fValue)), 4));
    EXPECT_EQ(1, BufferSlot(b, 3)->fOwned);
    FreeRecordBuffer(b);
    EXPECT_EQ(handles, kzstoragetest::CacheHandleCount());
    EXPECT_TRUE(alerts.seen.empty());
}

TEST_F(RecordImages, ASubtableListIsCompleteImagesThenAZeroWord) {
    FixtureDescriptors f;
    const Bytes image = HostImage();
    // Three complete sub-record images of 28 bytes, then the 0 word.
    for (int i = 0; i < 3; ++i) {
        // spans receives the bytes the image takes up, which is how a reader of the list finds the
        // next sub-record. The first starts at 130, which is 60 + 70 bytes of fixed data, and
        // three of 28 bytes end at 214.
        int32_t spans = 0;
        ImageRuleBreak broken;
        EXPECT_TRUE(CheckRecordImage(image.data() + 130 + 28 * i, 28, f.sub1, &broken, &spans))
            << broken.fRule << broken.fWhere;
        EXPECT_EQ(28, spans);
        EXPECT_EQ(0, LoadU16Native(image.data() + 130 + 28 * i + 26)) << "none in its own list";
    }
    EXPECT_EQ(0, LoadU16Native(image.data() + 214));
    int32_t spans = 0;
    EXPECT_TRUE(CheckRecordImage(image.data(), int32_t(image.size()), f.table, nullptr, &spans));
    EXPECT_EQ(254, spans);
}

// A patch to the sound host-order image: hostBytes overwrite it from at onwards, and length may
// cut it short. With hostBytes empty, the cut alone is the damage.
struct CraftedImage {
    const char* what;
    const char* rule;
    int32_t at;
    std::vector<uint8_t> hostBytes; // written in the host's order (a word as two bytes)
    int32_t length;                 // of the image given (0: all of it)
};

uint16_t W(int16_t v) {
    return uint16_t(v);
}

// Refusal must come before the first allocation, because an unpacking that failed halfway would
// have to undo blocks already linked together. The handle count and the arena bytes are compared
// around each call to hold it to that.
TEST_F(RecordImages, CraftedImagesAreRefusedBeforeAnythingIsMade) {
    FixtureDescriptors f;
    auto word = [](int16_t v) {
        uint8_t b[2];
        Store16Native(b, W(v));
        return std::vector<uint8_t>{b[0], b[1]};
    };
    auto lng = [](int32_t v) {
        uint8_t b[4];
        Store32Native(b, uint32_t(v));
        return std::vector<uint8_t>{b[0], b[1], b[2], b[3]};
    };
    // The bounds are exact. A long at 68 needs up to 72 of the 70 fixed bytes; an alpha of length
    // 70 needs 71 with its length byte; a BLOB length of 5 at 246 leaves 4 bytes up to 254. A cut
    // at 214 removes the zero word ending the sub-records, and one at 250 leaves the BLOB's length
    // without its bytes.
    const CraftedImage cases[] = {
        {"no record marker", "I1", 0, word(0), 0},
        {"512 fields", "I1", 4, word(512), 0},
        {"more fields than the descriptor", "I1", 4, word(14), 0},
        {"a negative fixed data size", "I1", 2, word(-2), 0},
        {"fixed data past the image", "I1", 2, word(300), 0},
        {"a long outside the fixed data", "I2", 8 + 4 * 12 + 2, word(68), 0},
        {"a negative offset", "I2", 8 + 4 * 4 + 2, word(-6), 0},
        {"an alpha whose length passes the fixed data", "I2", 60, {70}, 0},
        {"an unended sub-record list", "I3", 0, {}, 214},
        {"a negative text length", "I4", 216, lng(-1), 0},
        {"a BLOB past the image", "I4", 246, lng(5), 0},
        {"an image cut short", "I4", 0, {}, 250},
    };
    for (const CraftedImage& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = HostImage();
        std::copy(c.hostBytes.begin(), c.hostBytes.end(), image.begin() + c.at);
        const int32_t length = c.length ? c.length : int32_t(image.size());
        ImageRuleBreak broken;
        EXPECT_FALSE(CheckRecordImage(image.data(), length, f.table, &broken));
        EXPECT_EQ(c.rule, broken.fRule) << broken.fWhere;
        const int32_t handles = kzstoragetest::CacheHandleCount();
        const size_t arena = kzplat::ArenaBytesInUse();
        // SetUp runs once for the whole table of cases, so these are emptied for each row. The
        // expectations below want exactly one alert and one damage entry from this row alone.
        alerts.seen.clear();
        damage.noted.clear();
        gStorageFlag = 0;
        EXPECT_EQ(nullptr, UnpackRecordImage(images, f.table, image.data(), length, 5, 1));
        EXPECT_EQ(kErrDamagedRecord, gLastError);
        EXPECT_EQ(1, gStorageFlag);
        EXPECT_EQ(handles, kzstoragetest::CacheHandleCount()) << "nothing was allocated";
        EXPECT_EQ(arena, kzplat::ArenaBytesInUse());
        ASSERT_EQ(1u, damage.noted.size());
        // One refused image is registered once, as table 1 and record 5, though the record number
        // comes first in the call above.
        EXPECT_EQ(std::make_pair(1, 5), damage.noted[0]);
        ASSERT_EQ(1u, alerts.seen.size());
        EXPECT_EQ("index", alerts.seen[0].kind);
        EXPECT_EQ(kAlertContextRecordLoad, alerts.seen[0].context);
    }
}

TEST_F(RecordImages, SubrecordsNestedPastTheDescriptorsAreRefused) {
    FixtureDescriptors f;
    // A sub-record of the innermost subtable (one alpha field) whose image says its field is a
    // subtable with a sub-record of its own: nothing describes that level.
    const std::vector<uint8_t> inner = {
        // a record: fixed data 8, 1 field, no variable part, sub-records
        0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00, //
        0, 0, 0, 0, 0, 0, 0, 0,
        // its field's sub-record, which nothing describes, with a sub-record of its own
        0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00, //
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00,        // fixed data 0, no fields
        0x00, 0x00,  // the end of the undescribed record's list
        0x00, 0x00}; // the end of the first record's list
    std::vector<uint8_t> host = inner;
    // The bytes are written out big-endian. Each index listed starts a two-byte word: marker,
    // fixed size and field count of a record, and a slot's offset. The single-byte flags and types
    // are not in the list and must stay in place.
    if (kHostIsLittle)
        for (size_t i : {0, 2, 4, 10, 20, 22, 24, 30, 40, 42, 44})
            std::swap(host[i], host[i + 1]);
    // The walk is led by the descriptor, so a subtable with children of its own at a level without
    // a descriptor has to be refused, not followed on the image's word alone.
    ImageRuleBreak broken;
    EXPECT_FALSE(CheckRecordImage(host.data(), int32_t(host.size()), f.sub2, &broken));
    EXPECT_EQ("I3", broken.fRule) << broken.fWhere;
    EXPECT_EQ(nullptr, UnpackRecordImage(images, f.sub2, host.data(), int32_t(host.size()), 2, 3));
    EXPECT_EQ(kErrDamagedRecord, gLastError);
    // Flat sub-records of a field that is no longer a subtable are read and left out.
    Bytes image = HostImage();
    // Taking away the subtable's descriptor leaves an image that still carries three sub-records.
    // They have to be stepped over exactly, since the text after them can be found only at the end
    // of their list.
    SetSubtableDescriptor(f.table, 7, nullptr);
    Handle b = UnpackRecordImage(images, f.table, image.data(), int32_t(image.size()), 5, 1);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, kztest::ByValue(BufferSlot(b, 7)->fValue));
    EXPECT_EQ("Notes here", HandleText(kztest::ByValue(BufferSlot(b, 3)->fValue)))
        << "the parts after them";
    FreeRecordBuffer(b);
}

TEST_F(RecordImages, ConversionRefusesImagesThatBreakTheirOwnHeader) {
    Bytes image = Image(kHostIsLittle); // the other order
    Bytes c = image;
    // The patch below writes big-endian, and that is the image's order only when the host is
    // little-endian.
    if (kHostIsLittle) {
        Store16BE(c.data() + 4, 512);
        EXPECT_LT(SwapRecordImageToNative(c.data(), int32_t(c.size()), false), 0) << "512 fields";
    }
    // Conversion works in place, so each case starts from a new copy; an image already half
    // swapped would be a different input.
    c = image;
    EXPECT_LT(SwapRecordImageToNative(c.data(), 200, false), 0) << "an image cut short";
    c = image;
    c.push_back(0xAA);
    c.push_back(0xBB);
    // Bytes after the end of the record are not an error here. The count of 2 tells the caller how
    // much was left over.
    EXPECT_EQ(2, SwapRecordImageToNative(c.data(), int32_t(c.size()), false)) << "bytes left";
    // A nesting of sub-records deeper than any descriptor goes stops.
    std::vector<uint8_t> nest;
    // Each level is a record with no fixed data and one subtable field, 12 bytes long, holding the
    // next level. The 40 zero words that follow close the 40 lists from the inside out, so read
    // big-endian nothing is wrong with it except its depth.
    for (int level = 0; level < 40; ++level)
        for (uint8_t x : {0, 1, 0, 0, 0, 1, 0, 1, 7, 0, 0, 0})
            nest.push_back(x);
    for (int level = 0; level < 40; ++level) {
        nest.push_back(0);
        nest.push_back(0);
    }
    EXPECT_LT(SwapRecordImageToNative(nest.data(), int32_t(nest.size()), false), 0);
}

TEST_F(RecordImages, TheMinimalImageSizeSizesTheFirstRead) {
    FixtureDescriptors f;
    // 8 + 4 x 13, alpha 2, real 10, text 4, picture 0, date 6, boolean 2, subtable 10,
    // integer 2, long 4, time 4, 64-bit 10, BLOB 0, long 4.
    EXPECT_EQ(8 + 52 + 2 + 10 + 4 + 0 + 6 + 2 + 10 + 2 + 4 + 4 + 10 + 0 + 4,
              MinimalImageSize(f.table));
    EXPECT_EQ(8 + 8 + 2 + 10, MinimalImageSize(f.sub1));
    // Without a descriptor just the 8-byte image header can be counted on.
    EXPECT_EQ(8, MinimalImageSize(nullptr));
}

// --- the cache ---

class ImageCache : public RecordImages {
protected:
    // The base sets up the cache zone first, because the table list made next needs it.
    void SetUp() override {
        RecordImages::SetUp();
        db.fTableList = NewTableList(3);
    }
    // The caches hang on roots kept in the table list, so they go before the list does. Once it
    // was disposed of, their nodes could no longer be reached, and the zone is checked last.
    void TearDown() override {
        DisposeRecordImageCaches(db);
        DisposeHandle(db.fTableList);
        RecordImages::TearDown();
    }
    // Makes a block as the cache expects it: a zeroed prefix, then 8 image bytes with the mark in
    // the first. Byte 0 of the prefix holds flags and byte 1 the use count. The caller owns the
    // block until CacheRecordImage accepts it.
    Handle NewImage(uint8_t mark) {
        Handle h = CacheNewHandle(kCachedImagePrefixSize + 8, kCacheKindRecordImage);
        std::memset(*h, 0, kCachedImagePrefixSize + 8);
        (*h)[kCachedImagePrefixSize] = char(mark);
        return h;
    }
    ::testing::AssertionResult TreesHold() {
        // Checks the trees of all three tables, not just the one last touched, so that damage done
        // to a neighbour is seen too.
        for (int16_t t = 1; t <= 3; ++t) {
            ImageCacheRuleBreak broken;
            if (!CheckRecordImageCache(db, t, &broken))
                return ::testing::AssertionFailure() << broken.fRule << ": " << broken.fWhere;
        }
        return ::testing::AssertionSuccess();
    }
    DataFileContext db;
};

TEST_F(ImageCache, BlocksAreFoundByNumberAndTheirUseRises) {
    Handle a = NewImage(1);
    ASSERT_TRUE(CacheRecordImage(db, 70000, 2, a));
    EXPECT_EQ(1, (*a)[1]) << "a new entry's use byte";
    EXPECT_EQ(a, FindCachedRecordImage(db, 70000, 2));
    EXPECT_EQ(2, (*a)[1]);
    // 20 more finds would take the use byte from 2 to 22; it must stop at its maximum and not run
    // on.
    for (int i = 0; i < 20; ++i)
        FindCachedRecordImage(db, 70000, 2);
    EXPECT_EQ(kMaxImageUse, (*a)[1]);
    EXPECT_EQ(nullptr, FindCachedRecordImage(db, 70001, 2));
    EXPECT_EQ(nullptr, FindCachedRecordImage(db, 70000, 1));
    // A record number has to fit 24 bits. Both -1 and 1 << 24 lie just outside that range and must
    // be answered with null, not cut down to some other record's place.
    EXPECT_EQ(nullptr, FindCachedRecordImage(db, -1, 2));
    EXPECT_EQ(nullptr, FindCachedRecordImage(db, 1 << 24, 2));
    // Replacing takes the old use byte + 1 (at most 10) and disposes the old block.
    Handle b = NewImage(2);
    (*b)[0] = char(kCachedImageModified);
    // Cleared first, so that the expectation below sees the flag raised by this insertion of a
    // modified block and by nothing earlier.
    db.fDataChanged = false;
    ASSERT_TRUE(CacheRecordImage(db, 70000, 2, b));
    EXPECT_EQ(kMaxImageUse, (*b)[1]);
    EXPECT_TRUE(db.fDataChanged) << "a modified block";
    EXPECT_EQ(2, (*FindCachedRecordImage(db, 70000, 2))[kCachedImagePrefixSize]);
    Handle stray = NewImage(3);
    const uint32_t beforeRefusal = db.fImageCacheGeneration;
    EXPECT_FALSE(CacheRecordImage(db, 1, 9, stray)) << "no table 9";
    EXPECT_EQ(beforeRefusal, db.fImageCacheGeneration) << "a refused insertion is none";
    // A refused insertion leaves the block with the caller, who has to dispose of it. After a
    // successful one the cache owns it.
    CacheDisposeHandle(stray);
    EXPECT_TRUE(TreesHold());
    const uint32_t generation = db.fImageCacheGeneration;
    EXPECT_TRUE(CacheRecordImage(db, 3, 1, NewImage(4)));
    EXPECT_EQ(generation + 1, db.fImageCacheGeneration);
    // The mark is back at 0 once the insertion has returned, so no tree is left flagged as being
    // worked on.
    EXPECT_EQ(0, db.fImageTreeInWork);
    EXPECT_GT(db.fStatistics.fRecordImageHits, 0u);
}

TEST_F(ImageCache, AnySeriesOfInsertionsAndRemovalsKeepsTheTreesWhole) {
    const int32_t handles = kzstoragetest::CacheHandleCount();
    // A fixed seed, so that a failure comes back at the same step each time.
    std::mt19937 random(14);
    std::map<std::pair<int16_t, int32_t>, uint8_t> expected;
    for (int step = 0; step < 600; ++step) {
        const int16_t t = int16_t(1 + random() % 3);
        // A quarter of the numbers come from the whole 24-bit range and spread over many nodes.
        // The rest stay below 800, so that with 600 steps replacements and removals of existing
        // entries do happen.
        const int32_t n = int32_t(random() % 4 == 0 ? random() % (1 << 24) : random() % 800);
        if (random() % 3 == 0) {
            // Often the number is not cached at all. That must be harmless, just as erasing a
            // missing key from the map is.
            UncacheRecordImage(db, n, t);
            expected.erase({t, n});
        } else {
            const uint8_t mark = uint8_t(random());
            Handle h = NewImage(mark);
            ASSERT_TRUE(CacheRecordImage(db, n, t, h));
            expected[{t, n}] = mark;
        }
        ASSERT_TRUE(TreesHold()) << "step " << step;
    }
    for (const auto& [key, mark] : expected) {
        Handle h = FindCachedRecordImage(db, key.second, key.first);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(mark, uint8_t((*h)[kCachedImagePrefixSize]));
    }
    // With every image removed, the roots must be null and the handle count back at its start,
    // which shows that the inner nodes are freed along with the blocks they held.
    for (const auto& [key, mark] : expected)
        UncacheRecordImage(db, key.second, key.first);
    for (int16_t t = 1; t <= 3; ++t)
        EXPECT_EQ(0u, kztest::ByValue(GetTableEntry(db.fTableList, t)->fImageCacheRoot))
            << "empty nodes go";
    EXPECT_EQ(handles, kzstoragetest::CacheHandleCount());
}

TEST_F(ImageCache, NodesTheFlushWalksStay) {
    ASSERT_TRUE(CacheRecordImage(db, 0x010203, 1, NewImage(1)));
    // These three locks name the path to 0x010203: table 1, directory 0x01 and page group 0x02,
    // the upper two bytes of the number. A flush holding them is standing on those nodes, so
    // freeing them would pull the tree from under it.
    TakeStorageLock(StorageLockArray::kFlushTables, 1);
    TakeStorageLock(StorageLockArray::kFlushDirectories, 0x01);
    TakeStorageLock(StorageLockArray::kFlushPageGroups, 0x02);
    // The image itself goes in spite of the locks; just the emptied nodes stay, so the root is
    // still set.
    UncacheRecordImage(db, 0x010203, 1);
    EXPECT_NE(0u, kztest::ByValue(GetTableEntry(db.fTableList, 1)->fImageCacheRoot));
    EXPECT_EQ(nullptr, FindCachedRecordImage(db, 0x010203, 1));
    ReleaseStorageLock(StorageLockArray::kFlushTables, 1);
    ReleaseStorageLock(StorageLockArray::kFlushDirectories, 0x01);
    ReleaseStorageLock(StorageLockArray::kFlushPageGroups, 0x02);
    // The record is no longer cached, but asking again with the locks released clears away the
    // empty nodes that the first call had to leave.
    UncacheRecordImage(db, 0x010203, 1);
    EXPECT_EQ(0u, kztest::ByValue(GetTableEntry(db.fTableList, 1)->fImageCacheRoot));
}

// --- data files ---

// A data file of one table whose records are hand-written blocks: records 5 and 6 hold the
// big-endian and the little-endian fixture, record 2 is free, record 3 was never stored.
class DataFileRecords : public RecordImages {
protected:
    void SetUp() override {
        RecordImages::SetUp();
        // A failed read waits for the tick counter to move before its retry.
        kzplat::UseVirtualClock(false);
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        folder = std::make_unique<kztest::TempFolder>("records");
    }
    // The files are closed while the swap templates and the cache zone still exist. The base's
    // zone check comes last.
    void TearDown() override {
        open.Close();
        DisposeSwapTemplates();
        RecordImages::TearDown();
    }
    // Stores a block the way a saved record lies in the file: space is allocated, the bytes are
    // written at its start, and the address entry is pointed at it. A storedSize of 0 or more
    // replaces the true size in that entry, which lets a test make entry and block disagree; -1
    // means the block's own size.
    DataAddress Put(const Bytes& block, int32_t n, int32_t storedSize = -1) {
        const DataAddress a = AllocateDataSpace(open.db, int32_t(block.size()), 0, 0);
        EXPECT_GE(a, 0);
        EXPECT_EQ(noErr, SeekDataAddress(open.db, a, 0));
        EXPECT_EQ(noErr, DataFileWrite(open.db, block.data(), int32_t(block.size()),
                                       open.db.fCurrentFile));
        SetRecordAddress(open.db, n, 1, a, storedSize < 0 ? int32_t(block.size()) : storedSize);
        return a;
    }
    // Builds the file, writes it back and opens it again, so that the tests read what is on disk
    // in the chosen order and not structures still in memory from the layout.
    void Make(bool native) {
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, native));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        kzstoragetest::SetRecordSlots(open.db, 1, 10);
        Put(Block(true), 5);
        Put(Block(false), 6);
        // A negative address marks the record number as free, so the number has an entry but no
        // block.
        SetRecordAddress(open.db, 2, 1, -(7 + 1), 0);
        ASSERT_EQ(noErr, kzstoragetest::WriteBack(open.db));
        ASSERT_EQ(noErr, kzstoragetest::OpenDataFiles(open, paths));
        // Set after the files are opened again, on the table list that belongs to the open file.
        // The record states are made after that for the same reason.
        GetTableEntry(open.db.fTableList, 1)->fDescriptor = ToRef32(f.table);
        states.Make(open.db);
    }
    // The same values are expected of both fixtures, because after loading nothing should tell in
    // which order a record was stored. The -2 and the 25 are words that would come out wrong if
    // they were left unswapped or swapped twice.
    void Expect(Handle b) {
        ASSERT_NE(nullptr, b);
        EXPECT_TRUE(Holds(b));
        EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), SubrecordQuantities(b));
        EXPECT_EQ("Notes here", HandleText(kztest::ByValue(BufferSlot(b, 3)->fValue)));
        EXPECT_EQ(-2, LoadS16Native(BufferData(b) + 48));
        EXPECT_EQ(25, LoadS16Native(BufferData(b) + 32));
    }
    TableRecordState& State() { return states.Of(1).record; }

    FixtureDescriptors f;
    kzstoragetest::TableStates states;
    // Declared before open and so destroyed after it: the folder is removed when no file in it is
    // held open any more.
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
};

TEST_F(DataFileRecords, AFileOfEachOrderLoadsEveryRecord) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "a file in the host's order" : "a file of the other order");
        Make(native);
        for (int32_t n : {5, 6}) {
            SCOPED_TRACE(n);
            Handle b = nullptr;
            LoadRecord(open.db, f.table, &b, n, 1, false);
            Expect(b);
            EXPECT_EQ(0, State().fLocked);
            EXPECT_EQ(0, kztest::ByValue(State().fNewRecord));
            EXPECT_EQ(238, kztest::ByValue(State().fImageSize))
                << "the packed image of the unpacked record";
            EXPECT_NE(nullptr, FindCachedRecordImage(open.db, n, 1)) << "the image is cached";
            FreeRecordBuffer(b);
            // Again, from the cache.
            const uint32_t hits = open.db.fStatistics.fRecordImageHits;
            LoadRecord(open.db, f.table, &b, n, 1, false);
            Expect(b);
            EXPECT_EQ(hits + 1, open.db.fStatistics.fRecordImageHits);
            FreeRecordBuffer(b);
        }
        // A free number: an empty buffer, locked, no error.
        Handle b = nullptr;
        gStorageFlag = 0;
        LoadRecord(open.db, f.table, &b, 2, 1, false);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(13, kztest::ByValue(BufferHeader(b)->fFieldCount));
        // Locked together with new is how the caller learns that there is no stored record behind
        // this buffer. The storage flag stays 0, as a free number is an ordinary answer.
        EXPECT_EQ(1, State().fLocked);
        EXPECT_EQ(1, kztest::ByValue(State().fNewRecord));
        EXPECT_EQ(0, gStorageFlag);
        EXPECT_EQ(0, gRecordLoadError);
        FreeRecordBuffer(b);
        // A number never stored, the same.
        LoadRecord(open.db, f.table, &b, 3, 1, false);
        EXPECT_EQ(1, State().fLocked);
        FreeRecordBuffer(b);
        // A number past the slots: the error flag.
        LoadRecord(open.db, f.table, &b, 10, 1, false);
        EXPECT_EQ(1, gStorageFlag);
        EXPECT_EQ(1, State().fLocked);
        FreeRecordBuffer(b);
        // Free, never stored and out-of-range numbers are all answered without an entry in the
        // damage register, which is for blocks that were found broken.
        EXPECT_TRUE(damage.noted.empty());
        open.Close();
    }
}

TEST_F(DataFileRecords, APlainTagOfTheOtherOrderIsReadCorrectly) {
    // Set up by hand instead of with Make, because the test needs blocks of its own under several
    // numbers. They are read through the files as laid out, with no reopening between.
    paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
    ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
    kzstoragetest::SetRecordSlots(open.db, 1, 10);
    GetTableEntry(open.db.fTableList, 1)->fDescriptor = ToRef32(f.table);
    states.Make(open.db);
    // The other order's fixture, tagged 0x4444 with a checksum that is not tested.
    Bytes block = Block(kHostIsLittle);
    block[0] = block[1] = 0x44;
    block[2] ^= 0x5A;
    Put(block, 5);
    Handle b = nullptr;
    LoadRecord(open.db, f.table, &b, 5, 1, false);
    Expect(b);
    FreeRecordBuffer(b);
    // In the host's order with a wrong checksum, the plain tag is still not tested.
    block = Block(!kHostIsLittle);
    block[0] = block[1] = 0x44;
    block[3] ^= 0x11;
    Put(block, 4);
    LoadRecord(open.db, f.table, &b, 4, 1, false);
    Expect(b);
    FreeRecordBuffer(b);
    // 0x5555 is the tag of a block written least significant byte first, and its checksum is
    // tested.
    block = Block(false);
    // The fixture's checksum is left as it is and still fits, since the tag is not part of the
    // image it covers.
    block[0] = block[1] = 0x55;
    Put(block, 7);
    LoadRecord(open.db, f.table, &b, 7, 1, false);
    Expect(b);
    FreeRecordBuffer(b);
    block[2] ^= 0x01;
    Put(block, 8);
    LoadRecord(open.db, f.table, &b, 8, 1, false);
    EXPECT_EQ(1, State().fLocked);
    EXPECT_EQ(kErrDamagedRecord, gRecordLoadError);
    FreeRecordBuffer(b);
    // A failed read is tried once more, so one damaged block leaves two entries, both table 1 and
    // record 8.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 8}, {1, 8}}), damage.noted)
        << "registered at the read and at its retry";
}

// One way to spoil a stored record: damage changes the block's bytes, and storedSize changes what
// the address entry says of its size.
struct DamagedBlock {
    const char* what;
    std::function<void(Bytes&)> damage;
    int32_t storedSize; // -1: the block's size
};

TEST_F(DataFileRecords, DamagedBlocksGiveAnEmptyLockedBufferAndARegisterEntry) {
    // The block is in the host's order here, so the faults are met without a conversion in
    // between.
    const bool big = !kHostIsLittle;
    auto setLength = [big](Bytes& b, int32_t v) {
        if (big)
            Store32BE(b.data() + 10, uint32_t(v));
        else
            Store32LE(b.data() + 10, uint32_t(v));
    };
    // The lengths and sizes of 1 << 30 and 1 << 29 lie far past the end of the small file made
    // here. A reader has to compare them with the segment's end before it relies on them, also
    // when the stored size is 0 and gives no bound of its own.
    const DamagedBlock cases[] = {
        {"a wrong tag", [](Bytes& b) { b[0] = 0x12; }, -1},
        {"a wrong checksum", [](Bytes& b) { b[14 + 100] ^= 0x40; }, -1},
        {"a negative image length", [&](Bytes& b) { setLength(b, -4); }, -1},
        {"an image length past the segment's end", [&](Bytes& b) { setLength(b, 1 << 30); }, -1},
        {"an image length past the segment's end, size unknown",
         [&](Bytes& b) { setLength(b, 1 << 30); }, 0},
        {"a stored size past the segment's end", [](Bytes&) {}, 1 << 29},
        {"an image length of 0", [&](Bytes& b) { setLength(b, 0); }, -1},
        {"512 fields",
         [big](Bytes& b) {
             b[14 + 4] = big ? 0x02 : 0x00;
             b[14 + 5] = big ? 0x00 : 0x02;
         },
         -1},
    };
    for (const DamagedBlock& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets new files, so that a cached image or an entry from the row before cannot
        // answer for this one.
        open.Close();
        damage.noted.clear();
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        kzstoragetest::SetRecordSlots(open.db, 1, 10);
        GetTableEntry(open.db.fTableList, 1)->fDescriptor = ToRef32(f.table);
        states.Make(open.db);
        Bytes block = Block(big);
        c.damage(block);
        if (std::string(c.what) == "512 fields") {
            // Keep the checksum right, so that the image's own rules refuse it.
            const uint16_t sum =
                RecordImageChecksum(block.data() + 14, 254, RecordBlockOrder::kHost);
            // The block is in the host's order, so the sum is stored as it is, with no swap. With
            // the old sum the block would be refused for its checksum and the field count never
            // looked at.
            Store16Native(block.data() + 2, sum);
        }
        Put(block, 5, c.storedSize);
        Handle b = nullptr;
        gStorageFlag = 0;
        LoadRecord(open.db, f.table, &b, 5, 1, false);
        // The caller gets a buffer it can use in every case: 13 fields as the descriptor says,
        // without values, and locked. The failure is told by the flag and the error code, not by a
        // null handle.
        ASSERT_NE(nullptr, b) << "an empty buffer";
        EXPECT_EQ(13, kztest::ByValue(BufferHeader(b)->fFieldCount));
        EXPECT_EQ(0u, kztest::ByValue(BufferSlot(b, 3)->fValue));
        EXPECT_EQ(1, State().fLocked);
        EXPECT_EQ(1, gStorageFlag);
        EXPECT_EQ(kErrDamagedRecord, gRecordLoadError);
        // Just the first entry is compared, since a retry may register the same block again.
        ASSERT_FALSE(damage.noted.empty());
        EXPECT_EQ(std::make_pair(1, 5), damage.noted[0]);
        FreeRecordBuffer(b);
    }
}

TEST_F(DataFileRecords, ATooSmallStoredSizeFallsBackToTheUnsizedRead) {
    Make(true);
    // The address entry says 100 bytes: the image does not fit them, so the size is not known.
    int32_t stored = 0;
    const DataAddress address = GetRecordAddress(open.db, 6, 1, &stored);
    EXPECT_EQ(268, stored);
    // Keeps the address and changes the size alone from 268 to 100, so the block is sound and the
    // entry is what misleads.
    SetRecordAddress(open.db, 6, 1, address, 100);
    Handle b = nullptr;
    LoadRecord(open.db, f.table, &b, 6, 1, false);
    Expect(b);
    FreeRecordBuffer(b);
    int32_t size = 14;
    bool notCached = false;
    // Called directly, the sized read answers null with an error code of its own that asks for the
    // other way of reading. It registers no damage, because a wrong size in the entry does not
    // mean a broken block.
    EXPECT_EQ(nullptr, ReadRecordImageSized(open.db, f.table, 1, 6, 640, &size, &notCached));
    EXPECT_EQ(kErrTryUnsizedRead, gLastError);
    EXPECT_TRUE(damage.noted.empty());
}

TEST_F(DataFileRecords, CurrentRecordsLoadUnloadAndCount) {
    Make(false);
    // A reference, not a copy: each expectation below sees what the latest load did to the state.
    TableRecordState& s = State();
    LoadCurrentRecord(open.db, 5, 1, false, false);
    EXPECT_EQ(5, kztest::ByValue(s.fCurrentRecord));
    EXPECT_EQ(1, s.fLoaded);
    EXPECT_EQ(0, s.fChanged);
    EXPECT_EQ(0, s.fLocked);
    Expect(FromRef32As<char*>(s.fBuffer));
    EXPECT_EQ(2, kztest::ByValue(s.fLoadCounter)) << "the unload and the load";
    // -2 keeps it.
    LoadCurrentRecord(open.db, kKeepCurrentRecord, 1, false, false);
    EXPECT_EQ(5, kztest::ByValue(s.fCurrentRecord));
    EXPECT_EQ(2, kztest::ByValue(s.fLoadCounter));
    // -3: a new empty record, changed and not locked.
    LoadCurrentRecord(open.db, kNewRecordNumber, 1, false, false);
    EXPECT_EQ(kNewRecordNumber, kztest::ByValue(s.fCurrentRecord));
    EXPECT_EQ(1, s.fChanged);
    EXPECT_EQ(0, s.fLocked);
    EXPECT_NE(0u, kztest::ByValue(s.fBuffer));
    // The read-only mode loads locked.
    s.fReadOnly = 1;
    LoadCurrentRecord(open.db, 6, 1, false, false);
    EXPECT_EQ(1, s.fLocked);
    s.fReadOnly = 0;
    // -1: none.
    LoadCurrentRecord(open.db, kNoCurrentRecord, 1, false, false);
    EXPECT_EQ(kNoCurrentRecord, kztest::ByValue(s.fCurrentRecord));
    EXPECT_EQ(0, s.fLoaded);
    EXPECT_EQ(0u, kztest::ByValue(s.fBuffer));
    // Refused: not loaded, -9991.
    states.Refuse(1);
    gStorageFlag = 0;
    LoadCurrentRecord(open.db, 5, 1, false, false);
    EXPECT_EQ(0, s.fLoaded);
    EXPECT_EQ(1, gStorageFlag);
    EXPECT_EQ(kErrNoAccessRight, gRecordLoadError);
    // The skip flag with the report flag loads nothing but still counts.
    RecordLoadOptions options;
    // A set of tables as 256 bits, with the lowest numbers at the end: table 1 is bit 0x02 of the
    // last byte, 31.
    uint8_t tables[32] = {};
    options.fTables = tables;
    options.fReport = true;
    options.fSkip = true;
    const int32_t counter = s.fLoadCounter;
    LoadCurrentRecordEx(open.db, 6, 1, false, options);
    // The skip flag is used up by the load that obeys it, so the same options would load the next
    // time.
    EXPECT_FALSE(options.fSkip);
    EXPECT_EQ(counter + 1, kztest::ByValue(s.fLoadCounter));
    EXPECT_EQ(0, s.fLoaded);
    EXPECT_NE(0, tables[31] & 0x02) << "table 1 added to the set";
    UnloadCurrentRecord(open.db, -1);
}

// --- transaction trees and the write turn ---

TEST_F(DataFileRecords, TransactionLeavesHoldBlocksAndMarks) {
    Make(true);
    const int32_t handles = kzstoragetest::CacheHandleCount();
    Handle first = CacheNewHandle(16, kCacheKindTransactionRecord);
    // The first four bytes of a block hold its position word. The 44 is a recognisable value to
    // look for once another block has taken this one's place.
    Store32Native(*first, 44);
    EXPECT_EQ(0, GetTransactionRecord(9, 1));
    // A transaction entry is one signed number: 0 for nothing, -1 for a mark without a block, or
    // the reference of a block, which then belongs to the tree.
    ASSERT_TRUE(SetTransactionRecordEntry(9, 1, int32_t(ToRef32(first))));
    EXPECT_EQ(int32_t(ToRef32(first)), GetTransactionRecord(9, 1));
    // A new block takes the old one's position word; the old one goes.
    Handle second = CacheNewHandle(16, kCacheKindTransactionRecord);
    ASSERT_TRUE(SetTransactionRecordEntry(9, 1, int32_t(ToRef32(second))));
    EXPECT_EQ(44u, LoadU32Native(*second));
    // Numbers from kTemporaryRecordBase on are kept in a tree of their own, so the entry for base
    // + 3 must not show up as record 3.
    ASSERT_TRUE(SetTransactionRecordEntry(kTemporaryRecordBase + 3, 1, -1));
    EXPECT_EQ(-1, GetTransactionRecord(kTemporaryRecordBase + 3, 1));
    EXPECT_EQ(0, GetTransactionRecord(3, 1)) << "the other tree";
    // A block put aside in the transaction file: there is none, so none is answered.
    ASSERT_TRUE(SetTransactionRecordEntry(11, 1, 101));
    EXPECT_EQ(0, GetTransactionRecord(11, 1));
    Handle third = CacheNewHandle(16, kCacheKindTransactionRecord);
    ASSERT_TRUE(SetTransactionRecordEntry(11, 1, int32_t(ToRef32(third))));
    EXPECT_EQ(100u, LoadU32Native(*third)) << "the block remembers its place";
    // Replacing a block by a mark disposes of the block. The handle count at the end would show it
    // if it were left behind.
    ASSERT_TRUE(SetTransactionRecordEntry(9, 1, -1));
    EXPECT_FALSE(SetTransactionRecordEntry(9, 5, -1)) << "no table state";
    DisposeTransactionTrees(states.Of(1).trees);
    EXPECT_EQ(handles, kzstoragetest::CacheHandleCount());
}

TEST_F(DataFileRecords, TheWriteTurnNestsForItsHolder) {
    Make(true);
    // The same holder may enter again without waiting for itself. Each entry needs a matching
    // leave, and the turn is given up at the last one.
    EnterDataFileTurn(open.db);
    EnterDataFileTurn(open.db);
    EXPECT_EQ(1, open.db.fWriteTurnOwner);
    EXPECT_EQ(2, open.db.fWriteTurnNesting);
    LeaveDataFileTurn(open.db);
    EXPECT_EQ(1, open.db.fWriteTurnOwner);
    LeaveDataFileTurn(open.db);
    EXPECT_EQ(0, open.db.fWriteTurnOwner);
    EXPECT_EQ(0, open.db.fWriteTurnNesting);
    // One leave too many: the nesting must stay at 0, for at -1 the next enter would bring it to 0
    // and the turn would look free while it was held.
    LeaveDataFileTurn(open.db);
    EXPECT_EQ(0, open.db.fWriteTurnNesting);
}

} // namespace
