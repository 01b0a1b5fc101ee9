/*
 * Reads record blocks from the data file into cache blocks, turns their images into the host's
 * byte order and keeps them in a three-level tree per table. A read locates the segment, finds the
 * block's byte order from its header, tests length and checksum, converts when needed and enters
 * the block in the tree, where later lookups find it. A cached block is a short prefix with state,
 * use count and data address, followed by the native image. Tree links are 32-bit references in
 * which zero means no child, and the table entry holds the root. Checkers for images and trees
 * report the first broken rule.
 */
#include "storage/Records.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <bit>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Orders are relative to the running machine: kHost is its own byte order and kOther the reverse,
// so one stored block can be kHost on one machine and kOther on another.
constexpr bool kHostIsBig = std::endian::native == std::endian::big;
// Ticks a tree insertion waits for another process's change of a tree at most.
constexpr uint32_t kTreeWaitTicks = 1200;

// Turns a relative order into an absolute one. kNone would be taken for kOther here, so callers
// have to rule it out first.
bool IsBigEndian(RecordBlockOrder order) {
    return order == RecordBlockOrder::kHost ? kHostIsBig : !kHostIsBig;
}

uint16_t Load16(const uint8_t* p, RecordBlockOrder order) {
    return IsBigEndian(order) ? LoadU16BE(p) : LoadU16LE(p);
}

uint32_t Load32(const uint8_t* p, RecordBlockOrder order) {
    return IsBigEndian(order) ? LoadU32BE(p) : LoadU32LE(p);
}

void Reverse16(uint8_t* p) {
    const uint8_t b = p[0];
    p[0] = p[1];
    p[1] = b;
}

void Reverse32(uint8_t* p) {
    Store32Native(p, ByteSwapped32(LoadU32Native(p)));
}

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// --- conversion ---

// Converts one image starting at p with avail bytes; answers the bytes it spans, or -1.
int64_t SwapImage(uint8_t* p, int64_t avail, int32_t depth) {
    // Depth is 0 for the record itself and grows by one per nested sub-record, which bounds the
    // recursion on damaged data. Bounds are tested before the bytes they cover are touched, but a
    // failure can leave the image half converted, so the caller must discard it.
    if (depth > kMaxSubtableDepth || avail < kRecordImageHeaderSize) return -1;
    for (int i = 0; i < 3; ++i)
        Reverse16(p + 2 * i);
    // The marker word has to be positive; a zero word in this place ends a list of sub-records
    // instead.
    if (LoadS16Native(p) <= 0) return -1;
    const int32_t fixed = LoadS16Native(p + 2);
    const int32_t n = LoadS16Native(p + 4);
    if (fixed < 0 || n < 0 || n > kMaxFieldCount) return -1;
    const bool variable = p[6] != 0;
    const bool subrecords = p[7] != 0;
    const int64_t entries = kRecordImageHeaderSize;
    // An image is a header, n four-byte entries, the fixed data, the sub-record lists and then the
    // variable values. With 3 fields and 20 bytes of fixed data, the data starts 12 bytes after
    // the header and pos starts 32 bytes after it.
    const int64_t data = entries + 4 * int64_t{n};
    int64_t pos = data + fixed;
    if (pos > avail) return -1;
    // An entry is a type byte, a flag byte and a 16-bit offset into the fixed data, so only its
    // second half has an order to turn.
    for (int32_t i = 0; i < n; ++i)
        Reverse16(p + entries + 4 * i + 2);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = p + entries + 4 * i;
        const auto type = static_cast<FieldType>(e[0]);
        const int32_t offset = LoadS16Native(e + 2);
        int32_t words16 = 0;
        int32_t words32 = 0;
        switch (type) {
        case FieldType::kDate:
            words16 = 3;
            break;
        case FieldType::kBoolean:
        case FieldType::kInteger:
            words16 = 1;
            break;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            words32 = 1;
            break;
        default:
            break;
        }
        const int32_t bytes = 2 * words16 + 4 * words32;
        if (bytes == 0) continue;
        // The whole value must lie in the fixed data. With 8 fixed bytes, a six-byte date at
        // offset 2 ends at 8 and passes, while one at offset 3 fails.
        if (offset < 0 || offset + bytes > fixed) return -1;
        uint8_t* v = p + data + offset;
        for (int32_t w = 0; w < words16; ++w)
            Reverse16(v + 2 * w);
        if (words32) Reverse32(v);
    }
    if (subrecords) {
        for (int32_t i = 0; i < n; ++i) {
            if (static_cast<FieldType>(p[entries + 4 * i]) != FieldType::kSubtable) continue;
            for (;;) {
                if (pos + 2 > avail) return -1;
                // Zero reads the same in both orders, so the end mark can be tested before
                // conversion. A word that is not zero is the next sub-record's marker and is
                // turned by the recursive call, not here.
                if (LoadU16Native(p + pos) == 0) {
                    pos += 2;
                    break;
                }
                const int64_t spans = SwapImage(p + pos, avail - pos, depth + 1);
                if (spans < 0) return -1;
                pos += spans;
            }
        }
    }
    if (variable) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* e = p + entries + 4 * i;
            const auto type = static_cast<FieldType>(e[0]);
            // Fields skipped here have no length word in the image. The condition must match the
            // one in CheckImage, or each later value would be read from the wrong place.
            if (!e[1] || !IsVariableFieldType(type)) continue;
            if (pos + 4 > avail) return -1;
            Reverse32(p + pos);
            const int64_t length = LoadS32Native(p + pos);
            pos += 4;
            // Comparing with the bytes left, instead of adding first, keeps a huge stored length
            // from passing the end.
            if (length < 0 || length > avail - pos) return -1;
            // Only the first ten bytes of a picture are turned, as five words; a shorter picture
            // and the contents of other variable values stay as stored.
            if (type == FieldType::kPicture && length >= 10)
                for (int w = 0; w < 5; ++w)
                    Reverse16(p + pos + 2 * w);
            pos += length;
        }
    }
    return pos;
}

// --- checking ---

bool Broken(ImageRuleBreak* found, const char* rule, const std::string& where) {
    // The caller may pass null when it wants only the verdict. The result is false either way, so
    // a check can report and return in one statement.
    if (found) {
        found->fRule = rule;
        found->fWhere = where;
    }
    return false;
}

// Checks one image at p with avail bytes; *spans receives its bytes.
bool CheckImage(const uint8_t* p, int64_t avail, Handle d, bool orphan, int32_t depth,
                const std::string& where, ImageRuleBreak* found, int64_t* spans) {
    // Walks the image in the same order as SwapImage but changes nothing and expects native byte
    // order, so conversion has to come first. I1 covers the header and sizes, I2 the fixed values,
    // I3 the sub-records and I4 the variable values.
    if (depth > kMaxSubtableDepth) return Broken(found, "I3", where + ": nested too deep");
    if (avail < kRecordImageHeaderSize) return Broken(found, "I1", where + ": a short header");
    if (LoadS16Native(p) <= 0) return Broken(found, "I1", where + ": no record marker");
    const int32_t fixed = LoadS16Native(p + 2);
    const int32_t n = LoadS16Native(p + 4);
    if (fixed < 0) return Broken(found, "I1", where + ": a negative fixed data size");
    if (n < 0 || n > kMaxFieldCount)
        return Broken(found, "I1", where + ": " + std::to_string(n) + " fields");
    // Fewer fields than the descriptor has are accepted; only a surplus breaks the rule.
    if (d && n > DescriptorFieldCount(d))
        return Broken(found, "I1", where + ": more fields than the descriptor");
    const int64_t data = kRecordImageHeaderSize + 4 * int64_t{n};
    int64_t pos = data + fixed;
    if (pos > avail) return Broken(found, "I1", where + ": the fixed data passes the image");
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = p + kRecordImageHeaderSize + 4 * i;
        const auto type = static_cast<FieldType>(e[0]);
        const int32_t offset = LoadS16Native(e + 2);
        int32_t bytes = FixedFieldSize(type, 0);
        if (bytes == 0) continue;
        const std::string at = where + " field " + std::to_string(i + 1);
        // The offset is tested alone first because an alpha value's size comes from the byte
        // stored at that offset, which must itself lie in the fixed data before it is read.
        if (offset < 0 || offset >= fixed)
            return Broken(found, "I2", at + ": a value outside the fixed data");
        if (type == FieldType::kAlpha) bytes = AlphaRoom(p[data + offset]);
        if (offset + bytes > fixed)
            return Broken(found, "I2", at + ": a value outside the fixed data");
    }
    if (p[7]) {
        for (int32_t i = 0; i < n; ++i) {
            if (static_cast<FieldType>(p[kRecordImageHeaderSize + 4 * i]) != FieldType::kSubtable)
                continue;
            // Without a descriptor for the subtable, its sub-records are checked as orphans: they
            // may carry empty lists, but a sub-record inside them breaks I3.
            Handle sub = d ? SubtableDescriptor(d, i + 1) : nullptr;
            const std::string at = where + " field " + std::to_string(i + 1);
            for (int32_t k = 1;; ++k) {
                if (pos + 2 > avail) return Broken(found, "I3", at + ": an unended list");
                if (LoadU16Native(p + pos) == 0) {
                    pos += 2;
                    break;
                }
                if (orphan) return Broken(found, "I3", at + ": sub-records past the descriptors");
                int64_t subSpans = 0;
                if (!CheckImage(p + pos, avail - pos, sub, sub == nullptr, depth + 1,
                                at + " sub-record " + std::to_string(k), found, &subSpans))
                    return false;
                pos += subSpans;
            }
        }
    }
    if (p[6]) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* e = p + kRecordImageHeaderSize + 4 * i;
            if (!e[1] || !IsVariableFieldType(static_cast<FieldType>(e[0]))) continue;
            const std::string at = where + " field " + std::to_string(i + 1);
            if (pos + 4 > avail) return Broken(found, "I4", at + ": a length past the image");
            const int64_t length = LoadS32Native(p + pos);
            pos += 4;
            if (length < 0 || length > avail - pos)
                return Broken(found, "I4", at + ": a value past the image");
            pos += length;
        }
    }
    *spans = pos;
    return true;
}

// --- reading ---

Handle Damaged(const DataFileContext& db, int16_t t, int32_t n, OSErr err) {
    // Common exit of both reads for a record that cannot be used; the null result lets them return
    // it directly. A cache block already made must be disposed of before the call, since this
    // function does not get it.
    StorageDamageServices().RegisterDamagedRecord(&db, t, n);
    gStorageFlag = 1;
    SetEngineError(err);
    return nullptr;
}

// Registers no damage, unlike Damaged, because a lack of memory says nothing about the record in
// the file.
Handle NoMemory() {
    gStorageFlag = 1;
    SetEngineError(memFullErr);
    return nullptr;
}

// The segment of a valid address, with the offset and the bytes to the segment's end.
const DataSegment* SegmentOf(const DataFileContext& db, DataAddress address, int64_t* offset,
                             int64_t* toEnd) {
    // The outputs are set only for a valid address. The space to the segment's end may still be
    // too small for a block, so callers compare it before they read.
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return nullptr;
    const DataSegment& segment = db.fSegments[DataAddressSegmentIndex(address)];
    *offset = DataAddressOffset(address);
    *toEnd = int64_t{segment.fEnd} - *offset;
    return &segment;
}

// Tests the checksum, converts the image and enters the block; false (the block disposed)
// when the checksum is wrong or the image does not convert.
bool FinishBlock(DataFileContext& db, int32_t n, int16_t t, Handle block, uint16_t tagAsRead,
                 const RecordBlockHeader& header, RecordBlockOrder order, bool* notCached) {
    // The image starts behind the prefix, so the block must already be in its cached layout, while
    // the header comes from a copy taken before that.
    uint8_t* image = reinterpret_cast<uint8_t*>(*block) + kCachedImagePrefixSize;
    if (TestRecordBlockImage(tagAsRead, image, header, order) != RecordBlockFault::kNone) {
        CacheDisposeHandle(block);
        return false;
    }
    // A block that cannot enter the tree is still a good read. The caller gets it with notCached
    // set and must then look after it, as the tree does not hold it.
    if (!CacheRecordImage(db, n, t, block)) *notCached = true;
    return true;
}

// Byte 0 holds state bits, byte 1 the use count and the next four bytes the data address in native
// order. A use count of 0 is outside the range CheckNode accepts; CacheRecordImage raises it when
// the block enters the tree.
void WritePrefix(Handle block, DataAddress address) {
    auto* p = reinterpret_cast<uint8_t*>(*block);
    p[0] = 0;
    p[1] = 0;
    Store32Native(p + 2, static_cast<uint32_t>(address));
}

// --- the cache tree ---

struct TreeIndex {
    int32_t level1;
    int32_t level2;
    int32_t level3;
};

// Splits n into one index per level, eight bits each. 70000 is 1 * 65536 + 17 * 256 + 112, so it
// gives 1, 17 and 112. The range test keeps level1 within its node.
bool IndexOf(int32_t n, TreeIndex* index) {
    if (n < 0 || n >= kImageCacheNodeEntries * kImageCacheNodeEntries * kImageCacheNodeEntries)
        return false;
    *index = {n >> 16, (n >> 8) & 0xFF, n & 0xFF};
    return true;
}

// The pointer holds only until the block moves, so callers fetch it again after an allocation
// instead of keeping it.
uint32_t* Entries(Handle node) {
    return reinterpret_cast<uint32_t*>(*node);
}

bool NodeIsEmpty(Handle node) {
    const uint32_t* e = Entries(node);
    for (int32_t i = 0; i < kImageCacheNodeEntries; ++i)
        if (e[i]) return false;
    return true;
}

// Clearing the node is essential: the walks take each entry that is not zero for a reference to a
// child.
Handle NewNode() {
    Handle node = CacheNewHandle(kImageCacheNodeSize, kCacheKindRecordImageNode);
    if (node) std::memset(*node, 0, kImageCacheNodeSize);
    return node;
}

TableEntry* EntryOf(const DataFileContext& db, int16_t t) {
    return GetTableEntry(db.fTableList, t);
}

// The leaf node of n, made when make is set; null when missing or not made.
Handle LeafNode(DataFileContext& db, int16_t t, const TreeIndex& i, bool make) {
    // Walks root, level 2 and level 3, linking a new node into its parent before going deeper. If
    // a later allocation fails, the nodes made so far stay linked, where DisposeTree can still
    // reach them. Table entry and node pointers are fetched anew after NewNode, because an
    // allocation may move blocks.
    if (!EntryOf(db, t)) return nullptr;
    Handle root = Ref(EntryOf(db, t)->fImageCacheRoot);
    if (!root) {
        if (!make || !(root = NewNode())) return nullptr;
        EntryOf(db, t)->fImageCacheRoot = ToRef32(root);
    }
    Handle level2 = Ref(Entries(root)[i.level1]);
    if (!level2) {
        if (!make || !(level2 = NewNode())) return nullptr;
        Entries(root)[i.level1] = ToRef32(level2);
    }
    Handle level3 = Ref(Entries(level2)[i.level2]);
    if (!level3) {
        if (!make || !(level3 = NewNode())) return nullptr;
        Entries(level2)[i.level2] = ToRef32(level3);
    }
    return level3;
}

// Frees children before their node. Entries of a level 3 node are image blocks and are disposed of
// without descending or looking at their modified bit. The caller must clear the reference to the
// node passed in.
void DisposeTree(Handle node, int32_t level) {
    if (!node) return;
    for (int32_t i = 0; i < kImageCacheNodeEntries; ++i) {
        Handle child = Ref(Entries(node)[i]);
        if (!child) continue;
        if (level < 3)
            DisposeTree(child, level + 1);
        else
            CacheDisposeHandle(child);
    }
    CacheDisposeHandle(node);
}

bool CacheBroken(ImageCacheRuleBreak* found, const char* rule, const std::string& where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = where;
    }
    return false;
}

// Rule C1 covers nodes and C2 the image blocks below level 3. The path in the report gives the
// index at each level, so record 70000 of table 2 appears as "table 2/1/17/112". The handle is
// tested before its kind and size are asked for.
bool CheckNode(Handle node, int32_t level, const std::string& where, ImageCacheRuleBreak* found) {
    if (!IsCacheHandle(node) || CacheGetBlockKind(node) != kCacheKindRecordImageNode ||
        CacheGetHandleSize(node) != kImageCacheNodeSize)
        return CacheBroken(found, "C1", where + ": not a 1024-byte node");
    for (int32_t i = 0; i < kImageCacheNodeEntries; ++i) {
        Handle child = Ref(Entries(node)[i]);
        if (!child) continue;
        const std::string at = where + "/" + std::to_string(i);
        if (level < 3) {
            if (!CheckNode(child, level + 1, at, found)) return false;
            continue;
        }
        if (!IsCacheHandle(child) || CacheGetBlockKind(child) != kCacheKindRecordImage ||
            CacheGetHandleSize(child) < kCachedImagePrefixSize + kRecordImageHeaderSize)
            return CacheBroken(found, "C2", at + ": not a record image block");
        const uint8_t use = reinterpret_cast<const uint8_t*>(*child)[1];
        if (use < 1 || use > kMaxImageUse)
            return CacheBroken(found, "C2", at + ": a use byte of " + std::to_string(use));
    }
    return true;
}

} // namespace

// --- order, checksum, conversion ---

RecordBlockOrder DetectRecordBlockOrder(const uint8_t* header, int32_t n, int32_t t, int64_t room,
                                        bool fileNative, RecordBodyAccept accept, void* context) {
    const uint16_t tag = LoadU16Native(header);
    // A written tag shows the order by itself, since it matches either as loaded or byte swapped.
    // Only the plain tag needs the trial of both orders below.
    if (tag == kRecordTagWritten) return RecordBlockOrder::kHost;
    if (tag == ByteSwapped16(kRecordTagWritten)) return RecordBlockOrder::kOther;
    if (tag == kRecordTagOther) return OtherTagRecordOrder();
    if (tag != kRecordTagPlain) return RecordBlockOrder::kNone;
    // Tests whether the header makes sense in one order. A negative n or t leaves out that part of
    // the key test. Key bytes 00 00 05 03 read big-endian give record 5 of table 3, but
    // little-endian they give record 197888 of table 0.
    auto fits = [&](RecordBlockOrder order) {
        const RecordBlockHeader h = LoadRecordBlockHeader(header, order);
        if (n >= 0 && (h.fKey >> 8) != static_cast<uint32_t>(n)) return false;
        if (t >= 0 && (h.fKey & 0xFF) != static_cast<uint32_t>(t)) return false;
        if (h.fLength < 0 || int64_t{h.fLength} + kRecordBlockHeaderSize > room) return false;
        return !accept || accept(h, order, context);
    };
    const bool host = fits(RecordBlockOrder::kHost);
    const bool other = fits(RecordBlockOrder::kOther);
    // One fitting order decides. When both or neither fit, the file's own order is taken, so a
    // result other than kNone does not prove that the header is good.
    if (host != other) return host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
    return fileNative ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
}

// Blocks with this tag are little-endian on any machine, which is kOther on a big-endian host and
// kHost on a little-endian one.
RecordBlockOrder OtherTagRecordOrder() {
    return kHostIsBig ? RecordBlockOrder::kOther : RecordBlockOrder::kHost;
}

// The fields are packed at offsets 0, 2, 4, 6 and 10, so the four-byte ones are not aligned and
// are put together from bytes instead of through a struct.
RecordBlockHeader LoadRecordBlockHeader(const uint8_t* header, RecordBlockOrder order) {
    RecordBlockHeader h;
    h.fTag = Load16(header, order);
    h.fChecksum = Load16(header + 2, order);
    h.fDate = Load16(header + 4, order);
    h.fKey = Load32(header + 6, order);
    h.fLength = static_cast<int32_t>(Load32(header + 10, order));
    return h;
}

const char* RecordBlockFaultText(RecordBlockFault fault) {
    switch (fault) {
    case RecordBlockFault::kNone:
        return "it is sound";
    case RecordBlockFault::kTag:
        return "its block has no record tag";
    case RecordBlockFault::kKey:
        return "its block names another record or table";
    case RecordBlockFault::kLength:
        return "its block's length does not fit its space";
    case RecordBlockFault::kChecksum:
        return "its checksum does not match";
    case RecordBlockFault::kImage:
        return "its record image is not sound";
    }
    // Reached only for a value outside the cases above; leaving out a default lets the compiler
    // warn when a new fault has no text.
    return "its block is damaged";
}

// With kOrderOnly, n and t help to find the order but a wrong key is not refused; kMustMatch
// refuses it. The header stays empty when no order is found, yet is filled in for a key or length
// fault, which ReadRecordImageSized relies on.
RecordBlockFault TestRecordBlockHeader(const uint8_t* head, int32_t n, int32_t t, int64_t room,
                                       bool fileNative, RecordBlockKeyTest key,
                                       RecordBlockOrder* order, RecordBlockHeader* header) {
    *order = DetectRecordBlockOrder(head, n, t, room, fileNative);
    *header = RecordBlockHeader{};
    if (*order == RecordBlockOrder::kNone) return RecordBlockFault::kTag;
    *header = LoadRecordBlockHeader(head, *order);
    if (key == RecordBlockKeyTest::kMustMatch && header->fKey != RecordBlockKey(n, t))
        return RecordBlockFault::kKey;
    // The order trial lets a length of 0 through, but a block must hold at least one byte of
    // image.
    if (header->fLength < 1 || int64_t{header->fLength} + kRecordBlockHeaderSize > room)
        return RecordBlockFault::kLength;
    return RecordBlockFault::kNone;
}

// Needs the image as stored, before conversion, because the sum is taken over words in the block's
// own order. Unless every tag is asked for, a block with the plain tag passes without a
// comparison.
RecordBlockFault TestRecordBlockChecksum(uint16_t storedTag, const uint8_t* image,
                                         const RecordBlockHeader& header, RecordBlockOrder order,
                                         RecordChecksumTest test) {
    if ((test == RecordChecksumTest::kEveryTag || RecordBlockTagIsChecked(storedTag)) &&
        RecordImageChecksum(image, header.fLength, order) != header.fChecksum)
        return RecordBlockFault::kChecksum;
    return RecordBlockFault::kNone;
}

RecordBlockFault TestRecordBlockImage(uint16_t storedTag, uint8_t* image,
                                      const RecordBlockHeader& header, RecordBlockOrder order,
                                      RecordChecksumTest test) {
    if (const RecordBlockFault fault =
            TestRecordBlockChecksum(storedTag, image, header, order, test);
        fault != RecordBlockFault::kNone)
        return fault;
    // Conversion works in place and must happen once only, since a second pass would turn the
    // values back. Bytes left over behind the image are accepted; only a negative result is a
    // fault.
    if (order == RecordBlockOrder::kOther &&
        SwapRecordImageToNative(image, header.fLength, false) < 0)
        return RecordBlockFault::kImage;
    return RecordBlockFault::kNone;
}

bool RecordBlockTagIsChecked(uint16_t tagAsRead) {
    return tagAsRead != kRecordTagPlain;
}

// XOR carries nothing between bytes, so the sum for the other order is the same number swapped:
// words 0x1234 and 0x0102 give 0x1336, and read the other way 0x3412 and 0x0201 give 0x3613.
uint16_t RecordImageChecksum(const void* image, int32_t length, RecordBlockOrder order) {
    const auto big = static_cast<uint16_t>(XorChecksum16(image, length));
    return IsBigEndian(order) ? big : ByteSwapped16(big);
}

// Packs the day into the top 5 bits, the month into 4 and the year modulo 128 into 7. Day 5, month
// 3, year 130 gives 10240 + 384 + 2 = 10626.
uint16_t RecordBlockDate(int32_t day, int32_t month, int32_t year) {
    return static_cast<uint16_t>(day * 2048 + month * 128 + (year % 128));
}

// Returns the bytes left over behind the image, so 0 means an exact fit and -1 a failure. With
// skip set nothing is touched and the full length comes back.
int32_t SwapRecordImageToNative(void* image, int32_t length, bool skip) {
    if (skip) return length;
    if (length < 0) return -1;
    const int64_t spans = SwapImage(static_cast<uint8_t*>(image), length, 0);
    return spans < 0 ? -1 : static_cast<int32_t>(length - spans);
}

// Adds header, entries and a smallest size per field. One alpha, one long integer and one date
// need 12 bytes of entries and 2 + 4 + 6 of data behind the header. ReadRecordImage uses it only
// to size its first read, so a low result costs a second read.
int32_t MinimalImageSize(Handle descriptor) {
    const int32_t n = DescriptorFieldCount(descriptor);
    int32_t size = kRecordImageHeaderSize + 4 * n;
    for (int32_t i = 1; i <= n; ++i) {
        switch (GetFieldType(descriptor, i)) {
        case FieldType::kAlpha:
        case FieldType::kBoolean:
        case FieldType::kInteger:
            size += 2;
            break;
        case FieldType::kReal:
        case FieldType::kInteger64:
            size += 10;
            break;
        case FieldType::kText:
        case FieldType::kLongInteger:
        case FieldType::kTime:
            size += 4;
            break;
        case FieldType::kDate:
            size += 6;
            break;
        case FieldType::kSubtable:
            size += 10;
            break;
        default:
            break;
        }
    }
    return size;
}

// Consumed is set only on success and may be less than length, as bytes behind the image break no
// rule here. Without a descriptor the top image counts as an orphan and may hold no sub-records.
bool CheckRecordImage(const uint8_t* image, int32_t length, Handle descriptor,
                      ImageRuleBreak* found, int32_t* consumed) {
    int64_t spans = 0;
    if (!image || length < 0) return Broken(found, "I1", "image: none");
    if (!CheckImage(image, length, descriptor, descriptor == nullptr, 0, "image", found, &spans))
        return false;
    if (consumed) *consumed = static_cast<int32_t>(spans);
    return true;
}

// --- reading ---

Handle ReadRecordImage(DataFileContext& db, Handle descriptor, int16_t t, int32_t n,
                       DataAddress address, int32_t* length, bool* notCached) {
    *length = 0;
    *notCached = false;
    int64_t offset = 0;
    int64_t toEnd = 0;
    const DataSegment* segment = SegmentOf(db, address, &offset, &toEnd);
    if (!segment || toEnd < kRecordBlockHeaderSize) return Damaged(db, t, n, kErrDamagedRecord);
    // The first read aims to fetch header and image at once. It is rounded up to whole blocks,
    // then limited to the stack buffer and to the segment's end.
    int64_t first = RoundUpToBlock(int64_t{MinimalImageSize(descriptor)} + kRecordBlockHeaderSize,
                                   segment->fBlockSize);
    if (first > kMaxFirstRecordRead) first = kMaxFirstRecordRead;
    if (first > toEnd) first = toEnd;
    uint8_t bytes[kMaxFirstRecordRead];
    if (ReadDataAtAddress(db, bytes, static_cast<int32_t>(first), address, 0, true) != noErr)
        return Damaged(db, t, n, kErrDamagedRecord);
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader header;
    if (TestRecordBlockHeader(bytes, n, t, toEnd, db.fNative, RecordBlockKeyTest::kOrderOnly,
                              &order, &header) != RecordBlockFault::kNone)
        return Damaged(db, t, n, kErrDamagedRecord);
    Handle block = CacheNewHandle(header.fLength + kCachedImagePrefixSize, kCacheKindRecordImage);
    if (!block) return NoMemory();
    WritePrefix(block, address);
    // Takes the part of the image that the first read already holds. With a 14-byte header, a
    // first read of 128 and a length of 300, 114 bytes are copied here and the other 186 are read
    // below from position 128 of the block.
    const int32_t copied = static_cast<int32_t>(first - kRecordBlockHeaderSize < header.fLength
                                                    ? first - kRecordBlockHeaderSize
                                                    : header.fLength);
    std::memcpy(*block + kCachedImagePrefixSize, bytes + kRecordBlockHeaderSize, copied);
    if (header.fLength > copied) {
        // The read writes through a raw pointer into the block, so the block must not move until
        // it is done.
        CacheHLock(block);
        const OSErr err =
            ReadDataAtAddress(db, *block + kCachedImagePrefixSize + copied, header.fLength - copied,
                              address, static_cast<int32_t>(first), true);
        CacheHUnlock(block);
        if (err != noErr) {
            CacheDisposeHandle(block);
            return Damaged(db, t, n, kErrDamagedRecord);
        }
    }
    if (!FinishBlock(db, n, t, block, LoadU16Native(bytes), header, order, notCached))
        return Damaged(db, t, n, kErrDamagedRecord);
    *length = header.fLength;
    SetEngineError(noErr);
    return block;
}

Handle ReadRecordImageSized(DataFileContext& db, Handle descriptor, int16_t t, int32_t n,
                            DataAddress address, int32_t* size, bool* notCached) {
    (void)descriptor;
    const int32_t stored = *size;
    *size = 0;
    *notCached = false;
    // On entry size is the stored size with the header, on success the image length without it. A
    // size with no room for an image counts as unknown, not as damage, so the caller is sent to
    // the unsized read.
    if (stored <= kRecordBlockHeaderSize) {
        SetEngineError(kErrTryUnsizedRead);
        return nullptr;
    }
    int64_t offset = 0;
    int64_t toEnd = 0;
    const DataSegment* segment = SegmentOf(db, address, &offset, &toEnd);
    if (!segment || stored > toEnd) return Damaged(db, t, n, kErrDamagedRecord);
    // Rounding up reads whole blocks, but the header is tested against the stored size, not
    // against the rounded one.
    int64_t bytes = RoundUpToBlock(stored, segment->fBlockSize);
    if (bytes > toEnd) bytes = toEnd;
    Handle block = CacheNewHandle(static_cast<int32_t>(bytes), kCacheKindRecordImage);
    if (!block) return NoMemory();
    CacheHLock(block);
    OSErr err = ReadDataAtAddress(db, *block, static_cast<int32_t>(bytes), address, 0, true);
    CacheHUnlock(block);
    if (err != noErr) {
        CacheDisposeHandle(block);
        return Damaged(db, t, n, kErrDamagedRecord);
    }
    // The header is copied out because moving the image down and writing the prefix overwrite it,
    // and its tag is still needed for the checksum test.
    uint8_t head[kRecordBlockHeaderSize];
    std::memcpy(head, *block, kRecordBlockHeaderSize);
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader header;
    const RecordBlockFault fault = TestRecordBlockHeader(
        head, n, t, stored, db.fNative, RecordBlockKeyTest::kOrderOnly, &order, &header);
    // An image longer than the stored size sends the reader to the unsized read, which tests
    // it against the segment's end.
    if (fault == RecordBlockFault::kLength && header.fLength >= 1) {
        CacheDisposeHandle(block);
        SetEngineError(kErrTryUnsizedRead);
        return nullptr;
    }
    if (fault != RecordBlockFault::kNone) {
        CacheDisposeHandle(block);
        return Damaged(db, t, n, kErrDamagedRecord);
    }
    // Source and destination lie in the same block and can overlap, hence memmove. The prefix is
    // written afterwards.
    std::memmove(*block + kCachedImagePrefixSize, *block + kRecordBlockHeaderSize, header.fLength);
    WritePrefix(block, address);
    // Only shrinks an unlocked block, which cannot fail
    (void)CacheSetHandleSize(block, header.fLength + kCachedImagePrefixSize);
    if (!FinishBlock(db, n, t, block, LoadU16Native(head), header, order, notCached))
        return Damaged(db, t, n, kErrDamagedRecord);
    *size = header.fLength;
    SetEngineError(noErr);
    return block;
}

// --- the cache ---

Handle FindCachedRecordImage(DataFileContext& db, int32_t n, int16_t t) {
    // Counts the lookup even when n is out of range or nothing is found. A hit raises the use
    // count up to its ceiling and returns the tree's own block, not a copy.
    ++db.fStatistics.fRecordImageLookups;
    TreeIndex i;
    if (!IndexOf(n, &i)) return nullptr;
    Handle leaf = LeafNode(db, t, i, false);
    Handle block = leaf ? Ref(Entries(leaf)[i.level3]) : nullptr;
    if (!block) return nullptr;
    ++db.fStatistics.fRecordImageHits;
    uint8_t& use = reinterpret_cast<uint8_t*>(*block)[1];
    if (use < kMaxImageUse) ++use;
    return block;
}

bool TableHasCachedImages(DataFileContext& db, int16_t t) {
    const TableEntry* entry = EntryOf(db, t);
    return entry && entry->fImageCacheRoot != 0;
}

bool CacheRecordImage(DataFileContext& db, int32_t n, int16_t t, Handle block) {
    TreeIndex i;
    if (!block || !IndexOf(n, &i) || !EntryOf(db, t)) return false;
    // TickCount advances about 60 times a second, so the wait is at most some 20 seconds, and the
    // unsigned difference stays right when the counter wraps. The mark set below must be cleared
    // on each way out, or later insertions would wait in vain.
    const uint32_t start = TickCount();
    while (db.fImageTreeInWork != 0 && TickCount() - start < kTreeWaitTicks)
        StorageProcessServices().YieldNow();
    db.fImageTreeInWork = t;
    Handle leaf = LeafNode(db, t, i, true);
    if (!leaf) {
        db.fImageTreeInWork = 0;
        return false;
    }
    Handle old = Ref(Entries(leaf)[i.level3]);
    uint8_t use = 1;
    // A replacing block inherits the old one's use count plus one, so rereading a busy record does
    // not make it look new. The wait comes first because a flush may still be using the old block.
    if (old && old != block) {
        StorageProcessServices().WaitWhileFlushing(old);
        const uint8_t oldUse = reinterpret_cast<const uint8_t*>(*old)[1];
        use = oldUse < kMaxImageUse ? oldUse + 1 : kMaxImageUse;
        CacheReplaceHandle(old, block);
    } else if (old == block) {
        use = reinterpret_cast<const uint8_t*>(*block)[1];
        if (use < 1) use = 1;
    }
    reinterpret_cast<uint8_t*>(*block)[1] = use;
    // The leaf is looked up again because the wait and the replacement above may have changed the
    // tree or moved its blocks.
    leaf = LeafNode(db, t, i, false);
    Entries(leaf)[i.level3] = ToRef32(block);
    // Only a block marked as modified counts as a change to the data; one fresh from a read has a
    // zero state byte.
    if (reinterpret_cast<const uint8_t*>(*block)[0] & kCachedImageModified) {
        db.fDataChanged = true;
        ++db.fRecordChanges;
    }
    db.fImageTreeInWork = 0;
    ++db.fImageCacheGeneration;
    return true;
}

void UncacheRecordImage(DataFileContext& db, int32_t n, int16_t t) {
    TreeIndex i;
    if (!IndexOf(n, &i)) return;
    Handle leaf = LeafNode(db, t, i, false);
    if (!leaf) return;
    if (Handle block = Ref(Entries(leaf)[i.level3])) {
        CacheDisposeHandle(block);
        Entries(leaf)[i.level3] = 0;
        db.fDataChanged = true;
        ++db.fRecordChanges;
    }
    // When all three flush locks cover this path, the emptied nodes are left standing for the
    // flush that is using them. The image itself is already gone.
    if (StorageLockIsSet(StorageLockArray::kFlushTables, t) &&
        StorageLockIsSet(StorageLockArray::kFlushDirectories, i.level1) &&
        StorageLockIsSet(StorageLockArray::kFlushPageGroups, i.level2))
        return;
    Handle root = Ref(EntryOf(db, t)->fImageCacheRoot);
    Handle level2 = Ref(Entries(root)[i.level1]);
    // Prunes from the leaf upwards and stops at the first node still in use. Each parent entry is
    // cleared right after its child is disposed of, so no reference to a freed node remains and
    // the next test for emptiness is right.
    if (!NodeIsEmpty(leaf)) return;
    CacheDisposeHandle(leaf);
    Entries(level2)[i.level2] = 0;
    if (!NodeIsEmpty(level2)) return;
    CacheDisposeHandle(level2);
    Entries(root)[i.level1] = 0;
    if (!NodeIsEmpty(root)) return;
    CacheDisposeHandle(root);
    EntryOf(db, t)->fImageCacheRoot = 0;
}

// Drops the trees of all tables without writing anything back, so modified images must have been
// saved before.
void DisposeRecordImageCaches(DataFileContext& db) {
    const int32_t tables = TableListCount(db.fTableList);
    for (int16_t t = 1; t <= tables; ++t) {
        Handle root = Ref(EntryOf(db, t)->fImageCacheRoot);
        if (!root) continue;
        DisposeTree(root, 1);
        EntryOf(db, t)->fImageCacheRoot = 0;
    }
}

// A table without an entry or a tree has nothing to break and passes.
bool CheckRecordImageCache(const DataFileContext& db, int16_t t, ImageCacheRuleBreak* found) {
    const TableEntry* e = EntryOf(db, t);
    if (!e || !e->fImageCacheRoot) return true;
    return CheckNode(Ref(e->fImageCacheRoot), 1, "table " + std::to_string(t), found);
}
