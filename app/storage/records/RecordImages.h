// Stored record blocks and record images: their layout, the byte order of a block, the image's
// checksum and conversion to host order, reading a block from the data file, and the record
// image cache by record number.
//
// Stored record block, at the record's data address; its space is image length + 14 rounded to
// whole blocks, and the address entry's size word holds image length + 14:
//   0   tag (16): 0x4447 in the writer's order (this engine writes it); 0x4444 and 0x5555 are
//       accepted too
//   2   checksum of the image (16)
//   4   date of writing (16): day x 2048 + month x 128 + (year mod 128)
//   6   key (32): record number x 256 + table number
//   10  image length (32)
//   14  the record image
// A block is in the writer's order whatever the data file's. Its order (DetectRecordBlockOrder):
// a tag that reads 0x4447 is in the host's order, 0x4744 in the other; 0x5555 marks a block
// written least significant byte first, on every host (bytes 00 01 00 00 at offset 10 are a
// length of 256; OtherTagRecordOrder); 0x4444 reads
// alike in both orders, so its order is the one in which the header names the expected record
// and table and its length fits the block, the data file's byte-order flag deciding only between
// two such orders or none. The checksum is tested for every tag but 0x4444.
//
// Checksum: the XOR of the image's 16-bit words in the block's order over the first
// (image length mod 65,536) bytes rounded down to an even count; 0 below 2 bytes.
//
// Record image (every multi-byte field in the block's order):
//   0   1: a record follows (in a list of sub-records a 0 word ends the list)
//   2   fixed data size D (int16), 4 field count n (int16, 0 to 511)
//   6   variable-part flag (byte), 7 sub-record flag (byte)
//   8   n field entries of 4 bytes: type (byte), flag (byte), offset in the fixed data (int16)
//   8 + 4n  the fixed data, D bytes
//   then, with the sub-record flag: for each field of type 7 in field order its sub-record
//        images (each a complete image starting with 1) and a 16-bit 0
//   then, with the variable-part flag: for each field of type 2, 3 or 30 whose flag byte is
//        set, in field order, a 32-bit length L and L bytes
// Values in the fixed data: alpha a length-byte string (room: length + 2 rounded down to even);
// real 10 bytes, 64-bit integer 8 bytes and subtable 8 zero bytes, never byte-swapped; date
// three 16-bit words; boolean and integer a 16-bit word; long integer and time a 32-bit word. A
// picture's data begins with five 16-bit words (size and frame) converted with the record.
//
// Rules of an image in host order (checked by CheckRecordImage against its descriptor, before
// anything is built from it):
//   I1 the first word is positive, D >= 0, 0 <= n <= 511 and n is at most the descriptor's field
//      count; the entries and the fixed data lie inside the image.
//   I2 the value of every field of a fixed-size type lies inside the fixed data.
//   I3 sub-record lists are complete images ended by a 0 word, each checked against its
//      subtable's descriptor; the sub-records of a field that has no subtable descriptor hold no
//      sub-records of their own.
//   I4 every variable value's length is not negative and its bytes lie inside the image.
//
// Cached record block (cache kind 2): a 6-byte prefix (flag byte: bit 0 modified, bit 1 being
// saved; use byte 1 to 10; the 32-bit data address, host order), then the image in host order.
//
// Record image cache, per table, rooted in the table's entry of the table list: a three-level
// tree of 256-entry nodes (1024 bytes, cache kind 11): level 1 by record number / 65,536, level 2
// by (number / 256) mod 256, level 3 by number mod 256, holding the cached block. Rules (checked
// by CheckRecordImageCache): C1 every node is a kind-11 cache block of 1024 bytes; C2 every leaf
// is a kind-2 block of at least the prefix and 8 image bytes with a use byte of 1 to 10.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/file/DataFileContext.h"

constexpr int32_t kRecordBlockHeaderSize = 14;
constexpr uint16_t kRecordTagWritten = 0x4447;
constexpr uint16_t kRecordTagPlain = 0x4444;
constexpr uint16_t kRecordTagOther = 0x5555;
constexpr int32_t kRecordImageHeaderSize = 8;
constexpr int32_t kCachedImagePrefixSize = 6;
constexpr uint8_t kCachedImageModified = 0x01;
constexpr uint8_t kCachedImageBeingSaved = 0x02;
constexpr uint8_t kMaxImageUse = 10;
// The first read of a block of unknown size is at most this long.
constexpr int32_t kMaxFirstRecordRead = 512;
constexpr int32_t kImageCacheNodeEntries = 256;
constexpr int32_t kImageCacheNodeSize = kImageCacheNodeEntries * 4;
constexpr int32_t kSwapTemplateRecordBlockHeader = 50;

// A bad record: a read error, a wrong tag or checksum, an image longer than its space, a read
// past its end, a field count outside 0 to 511, a main record marker 0.
constexpr OSErr kErrDamagedRecord = -10502;
// The answer of the sized read that sends the reader to the unsized one.
constexpr OSErr kErrTryUnsizedRead = -1;

enum class RecordBlockOrder : uint8_t { kNone, kHost, kOther };

// The header's fields as the block's order reads them.
struct RecordBlockHeader {
    uint16_t fTag = 0;
    uint16_t fChecksum = 0;
    uint16_t fDate = 0;
    uint32_t fKey = 0;
    int32_t fLength = 0;
};

// The key of record n of table t.
constexpr uint32_t RecordBlockKey(int32_t n, int32_t t) {
    return static_cast<uint32_t>(n) * 256u + static_cast<uint32_t>(t);
}

// The order of a block from its 14 header bytes: kNone for a tag that is none of the accepted
// ones. For a tag of 0x4444 the order is the one in which the header names record n of table t
// (either may be negative: not known) and its length plus the header fits room bytes; when both
// orders or neither do, the data file's flag decides (fileNative: the host's order).
// A reader that knows neither record nor table (a scan for records) passes -1 for both and
// accept, which answers whether the block's body is sound in the order given; an order whose
// body is not sound does not fit.
using RecordBodyAccept = bool (*)(const RecordBlockHeader& header, RecordBlockOrder order,
                                  void* context);
RecordBlockOrder DetectRecordBlockOrder(const uint8_t* header, int32_t n, int32_t t, int64_t room,
                                        bool fileNative, RecordBodyAccept accept = nullptr,
                                        void* context = nullptr);
// The order of a block tagged 0x5555: least significant byte first, so kHost on a little-endian
// host and kOther on a big-endian one. The record reader and the conversion of older data files
// both read such a block's length in this order.
RecordBlockOrder OtherTagRecordOrder();
// The header's fields in the order given (kHost or kOther).
RecordBlockHeader LoadRecordBlockHeader(const uint8_t* header, RecordBlockOrder order);

// Why a stored block is not the sound block of the record it was read for. Every reader of a
// record's block (the record reader, the compaction) tests it with the two functions below, so
// that a block one of them takes is never one another refuses.
enum class RecordBlockFault : uint8_t {
    kNone,
    kTag,      // none of the accepted tags
    kKey,      // the header names another record or another table
    kLength,   // an image length below 1, or an image past the space the block may take
    kChecksum, // the image does not give the header's checksum
    kImage,    // an image that is not sound: one of the other order that cannot be converted to the
               // host's, or (tested by its callers) one without a checksum whose field table breaks
};
// The fault in words ("its checksum does not match" …), for messages.
const char* RecordBlockFaultText(RecordBlockFault fault);
// Whether a block's key must name the record it is read for. The record reader takes the block
// its address entry names (the key only chooses the order of a plain tag); the check and the
// compaction, which gives the block a new key, refuse a block that names another record.
enum class RecordBlockKeyTest : uint8_t { kOrderOnly, kMustMatch };
// Tests the 14 header bytes of the block read for record n of table t, room bytes being what
// the block may take from its start: its order (DetectRecordBlockOrder), with kMustMatch its
// key naming record n of table t, and an image length of at least 1 that fits. *order and
// *header receive the order and the fields as read (kNone and empty fields for a tag that is
// not accepted).
[[nodiscard]] RecordBlockFault
TestRecordBlockHeader(const uint8_t* head, int32_t n, int32_t t, int64_t room, bool fileNative,
                      RecordBlockKeyTest key, RecordBlockOrder* order, RecordBlockHeader* header);
// Which tags the image test holds to the checksum: the loader, the check and the compaction
// leave a plain block's (0x4444) untested; the sequential record reader tests every block it
// may hand to the record image cache.
enum class RecordChecksumTest : uint8_t { kUnlessPlain, kEveryTag };
// Tests the image of a block whose header passed (header.fLength bytes, in the block's order)
// against the header's checksum, unless the stored tag (its two bytes as the host reads them)
// is one that carries none and the test is kUnlessPlain; an image of the other order is then
// converted to host order in place. On a fault the image may be partly converted.
[[nodiscard]] RecordBlockFault
TestRecordBlockImage(uint16_t storedTag, uint8_t* image, const RecordBlockHeader& header,
                     RecordBlockOrder order,
                     RecordChecksumTest test = RecordChecksumTest::kUnlessPlain);
// The checksum test alone, on bytes that are only read (mapped ones among them): an image of
// the host's order needs nothing else.
[[nodiscard]] RecordBlockFault
TestRecordBlockChecksum(uint16_t storedTag, const uint8_t* image, const RecordBlockHeader& header,
                        RecordBlockOrder order,
                        RecordChecksumTest test = RecordChecksumTest::kUnlessPlain);
// Whether the tag, as the order reads it, is tested against the checksum.
bool RecordBlockTagIsChecked(uint16_t tagAsRead);
// The checksum of length image bytes taken in the given order.
uint16_t RecordImageChecksum(const void* image, int32_t length, RecordBlockOrder order);
// The date word of a date.
uint16_t RecordBlockDate(int32_t day, int32_t month, int32_t year);

// Converts an image of the other byte order to host order in place: the bytes of length left
// after the image, or a negative count when the image needs more than it has or breaks its own
// header rules (I1, with no descriptor). skip does nothing and answers length. Sub-records
// nested deeper than kMaxSubtableDepth are refused the same way.
int32_t SwapRecordImageToNative(void* image, int32_t length, bool skip);

// 8 + 4 x field count + per field: alpha, boolean, integer 2; real and 64-bit integer 10; text
// 4; date 6; subtable 10; long integer and time 4.
int32_t MinimalImageSize(Handle descriptor);

struct ImageRuleBreak {
    std::string fRule; // "I1" … "I4"
    std::string fWhere;
};
// Checks a host-order image of length bytes against the descriptor (null: no descriptor; then
// only the image's own rules and no sub-records of sub-records); true when it keeps I1 to I4,
// with the bytes it spans in *consumed.
bool CheckRecordImage(const uint8_t* image, int32_t length, Handle descriptor,
                      ImageRuleBreak* found, int32_t* consumed = nullptr);

// Reads the block of record n of table t at address, whose stored size is not known: a cached
// block of image length + 6 bytes (prefix and host-order image), entered in the record image
// cache (*notCached when it could not be, and then the caller disposes it), with the image
// length in *length. None on failure: -10502 (and -10503) register the record as damaged, set
// the engine error flag and leave the engine error; -108 when memory runs short.
Handle ReadRecordImage(DataFileContext& db, Handle descriptor, int16_t t, int32_t n,
                       DataAddress address, int32_t* length, bool* notCached);
// The same for a block whose stored size (*size, image length + 14) is known, read in one read;
// a size of 14 or less, or an image longer than the size, answers none with -1 (the unsized
// read is tried then). *size receives the image length.
Handle ReadRecordImageSized(DataFileContext& db, Handle descriptor, int16_t t, int32_t n,
                            DataAddress address, int32_t* size, bool* notCached);

// The cached block of record n of table t, its use byte raised by 1 (to at most 10); null when
// none. Counted in the context's statistics.
Handle FindCachedRecordImage(DataFileContext& db, int32_t n, int16_t t);
// Whether table t has a record image cache tree (it may hold blocks): a reader that visits many
// records skips the lookups while it has none and the generation has not moved.
bool TableHasCachedImages(DataFileContext& db, int16_t t);
// Enters the block under record n of table t, replacing (and disposing) the one there; false
// when a node could not be allocated (the block stays the caller's). Every insertion raises the
// context's image cache generation (fImageCacheGeneration) by one, a refused one leaves it: a
// reader that feeds the cache sees from it whether another process inserted meanwhile.
[[nodiscard]] bool CacheRecordImage(DataFileContext& db, int32_t n, int16_t t, Handle block);
// Removes and disposes the cached block of record n and frees the nodes that became empty,
// unless the flush walks them.
void UncacheRecordImage(DataFileContext& db, int32_t n, int16_t t);
// Frees every table's tree and its blocks (before the table list goes).
void DisposeRecordImageCaches(DataFileContext& db);

struct ImageCacheRuleBreak {
    std::string fRule; // "C1", "C2"
    std::string fWhere;
};
bool CheckRecordImageCache(const DataFileContext& db, int16_t t, ImageCacheRuleBreak* found);
