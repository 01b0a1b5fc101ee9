// Records: record buffers, stored record blocks and images, loading and saving, record numbers,
// record locks, and the services the record code asks of the layers above.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Tables.h"

// What the engine's descriptors and record loading ask of the layers above it, each through an
// interface with safe defaults that its owner installs at start-up:
// - the database access layer (app/access): the running process's table states, the record
//   buffer operations, and the read right of a table;
// - the application shell (app/shell): the running process's number, its yields, its
//   relation switches and its set of tables for record loads;
// - the database files (app/dbfiles): the writes of structure resources;
// - the maintenance window (app/maintenancewindow): the register of damaged records;
// - the built-in dialogs (app/dialogs): the hierarchical lists that field lists are built in.
//
// Lifetime: each Set… call takes a pointer that must outlive every call made while it is
// installed; null puts the defaults back. The defaults are those of an engine with no layer above
// it: no table states (so no record is loaded), no buffers, reading and creating refused, one
// process that never yields, every relation switch off, structure writes refused, nothing
// registered, no list.

struct DataFileContext;

// --- the database access layer (app/access) ---

// The parts of one table state of the running process that the engine reads and writes; null
// members are parts the state does not have.
struct StorageTableState {
    TableRecordState* fRecord = nullptr;
    // The per-field information block (storage/internal/descriptors/FieldInfo.h), a 32-bit handle
    // reference.
    uint32_t* fFieldInfo = nullptr;
    TableSortCriteria* fSort = nullptr;
    // The transaction's two trees: changed existing records, new records (32-bit references).
    uint32_t* fTransactionTrees = nullptr;
    // The temporary record numbers the running transaction handed out in the table (numbers
    // 18,000,000 to 18,000,000 + this - 1 are its own): the bytes of a signed 32-bit field in
    // host order, at any address (read and written through the byte routines).
    uint8_t* fTemporaryRecords = nullptr;
    // The transaction's net record count (signed 32-bit: records added less those deleted), the
    // table-state stack (a 32-bit handle reference of 24-byte entries,
    // storage/internal/transactions/Transactions.h) and its entry count (signed 16-bit): the bytes
    // of each field, read and written through the byte routines.
    uint8_t* fNetCount = nullptr;
    uint8_t* fStateStack = nullptr;
    uint8_t* fStateStackCount = nullptr;
};

class IStorageAccessServices {
public:
    // The running process's state of table t (1 to 255); false without one (the default).
    virtual bool CurrentTableState(int16_t t, StorageTableState* out);
    // A new buffer for the descriptor's current definition (RecordBuffer.h), or null when memory
    // is short (the default always answers null); with a database given, the loaded sub-record
    // state of the table's subtables in it is reset afterwards (null: no reset).
    virtual Handle NewRecordBuffer(Handle descriptor, const DataFileContext* resetSubtablesIn);
    // Frees the buffer and everything it owns. descriptor may be null or the as-stored marker;
    // the default frees by the types held in the slots (FreeRecordBuffer).
    virtual void DisposeRecordBuffer(Handle descriptor, Handle buffer);
    // Whether the current user may read table t (the default refuses).
    virtual bool MayReadTable(int16_t t);
    // Whether the current user may create records in table t (the default refuses).
    virtual bool MayCreateRecords(int16_t t);
    // Whether the current user may change records of table t (the default refuses).
    virtual bool MayModifyRecords(int16_t t);
    // The cache purge's last resort, for the running process: writes the changed pages of its
    // paged selections back to their spill files and frees the pages, then spills its flat
    // selections of 1025 entries or more, adding the footprints freed to *freed while it falls
    // short of wanted (a spill counts the purge satisfied: *freed becomes wanted + 100). The
    // default has no selections.
    virtual void PurgeSelections(int32_t* freed, int32_t wanted);
    // The transactions (storage/internal/transactions/Transactions.h): table t's transaction record
    // set (the temporary bitmap of its highlighted records) made when a transaction starts (false
    // without memory) and freed when it ends; the emptying of table t's current selection; and
    // the deletion of record n of table t as a validation replays it, true when deleted. The
    // defaults make and free nothing, empty nothing and delete nothing (a deletion fails).
    virtual bool MakeTransactionRecordSet(int16_t t);
    virtual void DisposeTransactionRecordSet(int16_t t);
    virtual void EmptyTableSelection(DataFileContext& db, int16_t t);
    virtual bool DeleteRecordOfTransaction(DataFileContext& db, int16_t t, int32_t n);

protected:
    ~IStorageAccessServices() = default;
};

void SetStorageAccessServices(IStorageAccessServices* services);
IStorageAccessServices& StorageAccessServices();

// --- the database files (app/dbfiles) ---

// The structure-file calls that the descriptors' writes make. Every answer is the pseudo
// resource file's result; the default has no structure file and answers kNoStructureFile.
constexpr OSErr kNoStructureFile = -4;

class IStorageStructureServices {
public:
    // Marks a structure resource changed.
    [[nodiscard]] virtual OSErr ChangedResource(Handle data);
    // Writes the map and header of the file that holds data (the structure file for null).
    [[nodiscard]] virtual OSErr UpdateResourceFile(Handle data);
    // Makes the structure file current and answers the file that was current.
    virtual int16_t UseStructureFile(OSErr* err);
    virtual void UseResourceFile(int16_t file);
    // Resource (type, id) of the current file, or null.
    virtual Handle GetCurrentFileResource(ResType type, int16_t id);
    // Adds the handle as resource (type, id) of the current file; the handle passes to the
    // file on success and stays the caller's on failure.
    [[nodiscard]] virtual OSErr AddCurrentFileResource(Handle data, ResType type, int16_t id);
    // The structure editing calls' reach into any pseudo resource file: the current file (0 and
    // kNoStructureFile in err when there is none); making a file current (kNoStructureFile when
    // it is not an open file of the chain); a free id of a type, the count of a type's
    // resources (hidden ones included) and the index-th of them (1-based) in the current file;
    // a resource's id; the writing of a file's map and header.
    virtual int16_t CurrentResourceFile(OSErr* err);
    [[nodiscard]] virtual OSErr MakeResourceFileCurrent(int16_t file);
    virtual int16_t UniqueCurrentFileId(ResType type, OSErr* err);
    virtual int16_t CountCurrentFileResources(ResType type);
    virtual Handle GetCurrentFileIndResource(ResType type, int16_t index);
    virtual bool GetResourceId(Handle data, int16_t* id);
    [[nodiscard]] virtual OSErr UpdateFile(int16_t file);
    // The error of the last call above that answered a null handle or false (kNoStructureFile
    // by default).
    virtual OSErr LastError();

protected:
    ~IStorageStructureServices() = default;
};

void SetStorageStructureServices(IStorageStructureServices* services);
IStorageStructureServices& StorageStructureServices();

// --- the maintenance window (app/maintenancewindow) ---

class IStorageDamageServices {
public:
    // Notes record n of table t of data file db as damaged (the default notes nothing).
    virtual void RegisterDamagedRecord(const DataFileContext* db, int32_t t, int32_t n);

protected:
    ~IStorageDamageServices() = default;
};

void SetStorageDamageServices(IStorageDamageServices* services);
IStorageDamageServices& StorageDamageServices();

// --- the built-in dialogs (app/dialogs) ---

// A hierarchical list and its items are 32-bit references the list services hand out; 0 is
// none. The defaults make no list.
class IStorageListServices {
public:
    virtual int32_t HListNew();
    // Appends an item (length-byte text, 32-bit reference, icon id or 0) under parent (0: the
    // top level); answers the item, 0 on failure.
    virtual int32_t HListAppendItem(int32_t list, int32_t parent, const uint8_t* text,
                                    int32_t reference, int16_t icon);
    // Appends a table or field item under parent: the text, the field number as reference (0 for
    // a table item), the table's descriptor (32-bit reference) as user data, the style (bit 0
    // bold, bit 1 italic) and the icon id or 0; answers the item, 0 on failure.
    virtual int32_t HListAppendFieldItem(int32_t list, int32_t parent, const uint8_t* text,
                                         int16_t field, uint32_t descriptor, uint8_t style,
                                         int16_t icon);
    virtual void HListDispose(int32_t list);
    // Gives the list over to the caller: its number is forgotten and the list's own 32-bit
    // reference answered (0 for none); the caller then owns the list.
    virtual int32_t HListGiveOver(int32_t list);
    virtual void HListSetIconColumnWidth(int32_t list, int16_t width);
    // The size of icon (or picture) id; false when there is none.
    virtual bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height);

protected:
    ~IStorageListServices() = default;
};

void SetStorageListServices(IStorageListServices* services);
IStorageListServices& StorageListServices();

// The field items of a table and field list shown in a dialog: for a table, its fields in the
// virtual structure's order and titles (virtual mode, a table it lists with its fields), none
// (virtual mode, a table it does not list) or fields 1 to n under their names. Invisible fields
// and fields whose kind plus 1 is in leaveOut (bytes ending with 0) are left out. Indexed fields
// are bold; an expanded subtable field is italic with its subtable's items as children (each
// subtable once per call); with followRelations a relation field (not picture or BLOB, both
// target numbers set, no relation flags) gets the related table's items as children unless
// that table is already expanded higher on the same branch.
struct FieldItemOptions {
    bool expandSubtables = true;
    bool showRelatedTables = false; // passed along; it changes no item
    bool followRelations = false;
    bool virtualMode = false;
    bool icons = false;
    const uint8_t* leaveOut = nullptr;
    int32_t leaveOutLength = 0; // the bytes leaveOut may be read at most
};
constexpr uint8_t kFieldItemBold = 0x01;
constexpr uint8_t kFieldItemItalic = 0x02;
constexpr int16_t kFieldItemIconBase = 1150;
// The mode of the virtual structure among the title lists.
constexpr int16_t kVirtualStructureTitles = 0;
// Appends the descriptor's field items under parent of the list (numbers of
// IStorageListServices); the items appended at that level, -1 when an item could not be added.
int32_t MakeFieldItems(const DataFileContext& db, Handle descriptor, int32_t list, int32_t parent,
                       const FieldItemOptions& options);
// Whether MakeFieldItems would append an item at the descriptor's level.
bool HasFieldItems(const DataFileContext& db, Handle descriptor, const FieldItemOptions& options);

// Record buffers: a record or a sub-record in memory, as the engine builds it from a stored
// image and as the access layer's buffer operations read and change it. An in-memory record in
// host order, packed to 2 bytes, every handle a 32-bit reference.
//
// RecordBuffer: one cache block of kind 19, locked only while dereferenced:
//   0    all-chain link: the next sub-record in the parent field's all-records chain (0: end,
//        and in top-level records)
//   4    sub-selection link: the next sub-record in the parent field's sub-selection chain
//   8    loaded values: a RecordBuffer of the values as loaded, or 0; -2 and -4 mark a
//        placeholder (a kind-10 block of kRecordBufferHeaderSize + 2 bytes with only the links)
//   12   change bits (64 bytes, 512 bits): bit n at byte n / 8, mask 1 << (n mod 8): field n
//        changed since loading; bit 0: a new record never stored; in the last byte, 0x40 marks a
//        sub-record of the parent field's sub-selection and 0x80 the current sub-record (so
//        fields 1 to 509 have a bit)
//   76   modified bits (64 bytes, the same layout): field n was assigned
//   140  field count (int16): the slots
//   142  variable-data flag (byte), 143 has-subtables flag (byte)
//   144  data size (int16): the bytes of the data area in use
//   146  packed size (int16): what the values need in a packed record image
//   148  serial (uint16), from the application-wide counter (NextBufferSerial)
//   150  layout-changed flag (byte), 151 unused
//   152  slot table: a cache block of kind 19 of field count FieldSlots, field 1 first
//   156  the data area: the fixed-size values at their slots' offsets
// The block's size is the smallest multiple of 256 holding the header, the data area and two
// spare bytes (RecordBufferBlockSize).
//
// FieldSlot (10 bytes): type (byte, FieldType of the value as held), owned (byte: the value word
// holds a handle the buffer owns), offset of the value in the data area (int16; 0 for text,
// picture and BLOB; a picture slot below -30000 holds no readable picture), value (32-bit: the
// handle of an out-of-line value, or a subtable field's all-records head), change counter
// (uint16, raised by every store).
//
// Values in the data area: alpha a length-byte string inline (room: length + 2 rounded down to
// even) or, owned, a cache handle (kind 8) of the length byte and characters; real an 80-bit
// extended real (10 bytes, big-endian like every stored extended real); date three int16 (day,
// month, year); boolean and integer an int16; long integer and time an int32; 64-bit integer two
// int32, high word first; subtable 8 bytes: the sub-selection head, then the deleted-chain head.
// Texts are cache handles (kind 8); pictures and BLOBs Memory Manager handles.
//
// Ownership: the buffer owns its slot table, every handle of a slot marked owned (and every text,
// picture and BLOB handle of its slots), every sub-record of its all-records and deleted chains,
// and its loaded-values copy.
//
// Rules (checked by CheckRecordBuffer, recursively over the sub-records):
//   B1 the block is a kind-19 cache block holding the header, the data size and two spare bytes;
//      the slot table holds exactly field count slots; 0 <= field count <= 511.
//   B2 an inline fixed-size value lies inside the data size.
//   B3 an owned slot holds a handle; a text, picture or BLOB value is held by a handle or none.
//   B4 the chains of a subtable slot end, without a sub-record met twice.

#pragma pack(push, 2)
struct FieldSlot {
    uint8_t fType;
    uint8_t fOwned;
    int16_t fOffset;
    uint32_t fValue;
    uint16_t fCounter;
};
static_assert(sizeof(FieldSlot) == 10, "the field slot");

struct RecordBufferHeader {
    uint32_t fAllLink;
    uint32_t fSubselectionLink;
    int32_t fLoadedValues;
    uint8_t fChangeBits[64];
    uint8_t fModifiedBits[64];
    int16_t fFieldCount;
    uint8_t fVariableData;
    uint8_t fHasSubtables;
    int16_t fDataSize;
    int16_t fPackedSize;
    uint16_t fSerial;
    uint8_t fLayoutChanged;
    uint8_t fUnused;
    uint32_t fSlots;
};
static_assert(sizeof(RecordBufferHeader) == 156, "the record buffer's header");
#pragma pack(pop)

constexpr int32_t kRecordBufferHeaderSize = sizeof(RecordBufferHeader);
constexpr int32_t kFieldSlotSize = sizeof(FieldSlot);
constexpr int32_t kRecordBufferGrain = 256;
constexpr int16_t kCacheKindPlaceholder = 10;
constexpr int32_t kPlaceholderMark2 = -2;
constexpr int32_t kPlaceholderMark4 = -4;
// A picture slot whose offset lies below this holds no readable picture.
constexpr int16_t kUnreadablePictureOffset = -30000;
// Marks in the last byte of the change bits.
constexpr uint8_t kSubselectionMark = 0x40;
constexpr uint8_t kCurrentSubrecordMark = 0x80;
// Field numbers with a change bit.
constexpr int32_t kMaxBufferField = 509;
// The descriptor argument that means "the types held in the slots".
inline Handle AsStoredDescriptor() {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(-1));
}
inline bool IsAsStored(Handle d) {
    return d == AsStoredDescriptor();
}

// The smallest multiple of 256 bytes holding the header, dataSize bytes and two spare bytes.
constexpr int32_t RecordBufferBlockSize(int32_t dataSize) {
    return (kRecordBufferHeaderSize + dataSize + 2 + kRecordBufferGrain - 1) &
           ~(kRecordBufferGrain - 1);
}

// The header of a buffer (valid until memory moves).
inline RecordBufferHeader* BufferHeader(Handle buffer) {
    return reinterpret_cast<RecordBufferHeader*>(*buffer);
}
inline uint8_t* BufferData(Handle buffer) {
    return reinterpret_cast<uint8_t*>(*buffer) + kRecordBufferHeaderSize;
}
// The slot table handle, and slot n (1-based) or null beyond the slots.
Handle BufferSlots(Handle buffer);
FieldSlot* BufferSlot(Handle buffer, int32_t n);
bool IsPlaceholderBuffer(Handle buffer);
// A record buffer with its header: not null, not a placeholder, large enough.
bool IsRecordBuffer(Handle buffer);
// The field slots a buffer holds: its field count, limited to its slot block; 0 for no buffer.
int32_t BufferSlotCount(Handle buffer);
// The buffer's loaded-values copy, or null (none, or a placeholder's mark). The word holds a
// 32-bit reference, which may read negative as a signed word.
Handle LoadedValuesOf(Handle buffer);

// Bits of the change and modified sets (n 0 to 511; others are ignored or read 0).
void SetBufferBit(uint8_t* bits, int32_t n);
void ClearBufferBit(uint8_t* bits, int32_t n);
bool TestBufferBit(const uint8_t* bits, int32_t n);

// A new buffer of fieldCount zeroed slots and dataSize zeroed data bytes: the header zeroed
// but for the field count, the data size and a new serial. Null, with nothing allocated, when
// memory runs short or the sizes are outside 0 to 511 and 0 to 32767.
Handle AllocateRecordBuffer(int32_t fieldCount, int32_t dataSize);
// Grows the block to hold dataSize bytes of data by the 256-byte rule; false when it cannot
// (the buffer is unchanged).
[[nodiscard]] bool GrowRecordBuffer(Handle buffer, int32_t dataSize);
// Frees the buffer with everything it owns, by the types held in its slots: out-of-line alphas
// and texts to the cache, pictures and BLOBs to the Memory Manager, the sub-records of both
// chains, the loaded-values copy, the slot table. Null does nothing; a placeholder frees its
// block alone.
void FreeRecordBuffer(Handle buffer);
// Frees a chain of sub-records linked through their all-chain links, each with FreeRecordBuffer.
void FreeRecordBufferChain(Handle head);
// A loaded-values copy of the buffer: a new buffer with its header flags, slots (type and
// offset) and data area, out-of-line alphas copied into handles of its own; text, picture,
// BLOB and subtable slots hold nothing, so that freeing it frees only its own alphas. Null for
// a placeholder or when memory runs short (nothing left allocated).
Handle CopyLoadedValues(Handle buffer);

struct BufferRuleBreak {
    std::string fRule; // "B1" … "B4"
    std::string fWhere;
};
bool CheckRecordBuffer(Handle buffer, BufferRuleBreak* found);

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

// Record loading: unpacking a record image into a RecordBuffer (storage/Records.h),
// loading a record from the record image cache or the data file, making it the current record of
// the running process's table state and unloading it; the transaction trees of changed records; and
// the data-file write turn.
//
// A table state goes from unloaded (current record -1) to loaded (a record number, or -3 for a
// new record) by LoadCurrentRecordEx and back by UnloadCurrentRecord; the locked flag follows
// the read-only mode and the record lock: a load asked to lock takes the record's lock for the
// running process, and a record another process holds loads locked (RecordLocks.h); the unload
// gives the lock back unless it is asked to keep it (-t). A failed load leaves a valid empty
// buffer as the current record with the locked flag set (when the access layer can make one),
// so that nothing is ever saved over a record that could not be read.
//
// Transaction trees (per process and table, in the table state): the tree of changed existing
// records and the tree of new records (indexed by number - 18,000,000), each three levels of
// 256-entry nodes (1024 bytes, cache kind 13) by number / 65,536, (number / 256) mod 256 and
// number mod 256. A leaf holds 0 (none), -1 (reserved, no image), a cached block (an even
// value) or an odd value p + 1, p being where the block was put aside in the process's
// transaction file (storage/internal/transactions/Transactions.h), brought back into a block when
// read.
//
// Inside a transaction a record loads as the transaction sees it: the image the transaction
// saved for it (temporary numbers from its tree of new records), or, when the transaction
// deleted it or holds no image for a temporary number, as a free number (an empty buffer,
// locked, the new-record flag set).

constexpr int16_t kCacheKindTransactionNode = 13;
// The record-load error: also -39 (no address) and -9991 (no right to read the table).
constexpr OSErr kErrNoAccessRight = -9991;
// Ticks a failed read waits before its one retry.
constexpr uint32_t kRecordRetryTicks = 10;

// The running process's record-load error (16-bit); saved per process.
extern int16_t gRecordLoadError;

// Builds a buffer from a host-order image (its first byte at image, length bytes) after checking
// it against the descriptor (RecordImages.h, rules I1 to I4): the fixed data copied, the
// sub-records chained in reading order (the sub-selection holding them all), texts in cache
// blocks (kind 8), pictures and BLOBs in Memory Manager handles. A broken image is -10502 before
// anything is allocated: shown with the index alert (context 22), the record registered as
// damaged and the engine error flag set; no memory is -108, shown with the database alert, and
// what was built is freed. Null on failure. db: the data file the image is of.
Handle UnpackRecordImage(const DataFileContext& db, Handle descriptor, const uint8_t* image,
                         int32_t length, int32_t n, int16_t t);

// Loads record n of table t into a new buffer (*buffer), from the cache or the file; see the
// header's note. The table state's locked, new-record, stored address and image size follow.
void LoadRecord(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n, int16_t t,
                bool lock);
// Reads the record at address (stored size: image length + 14, 0 when not known) and unpacks it.
void LoadRecordFromFile(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n,
                        int16_t t, bool lock, DataAddress address, int32_t size);

// The options of a current-record load.
struct RecordLoadOptions {
    // The tables record loads reach (t is added to it); 32 bytes, or null.
    uint8_t* fTables = nullptr;
    bool fReport = false;
    bool fSkip = false;
};
// Makes n the current record of table t for the running process: -3 a new empty record, -1
// none, -2 keeps the current record (nothing unloaded, the load counter unchanged).
void LoadCurrentRecordEx(DataFileContext& db, int32_t n, int16_t t, bool lock,
                         RecordLoadOptions& options);
// The same with the report flag set, the skip flag given and the running process's table set.
void LoadCurrentRecord(DataFileContext& db, int32_t n, int16_t t, bool lock, bool skip);
// Unloads the current record of table t (-t keeps the record lock).
void UnloadCurrentRecord(DataFileContext& db, int16_t t);

// The transaction leaf of record n of table t (|n| for a negative n, the second tree from
// 18,000,000 on): 0 when a node is missing.
int32_t GetTransactionRecord(int32_t n, int16_t t);
// Stores a block (or -1) as the leaf of record n, disposing the block it replaces (whose first
// word, the position in the transaction file, the new block takes); false when a node could not
// be made.
[[nodiscard]] bool SetTransactionRecordEntry(int32_t n, int16_t t, int32_t value);
// The first index m >= from (record number m, or temporary number 18,000,000 + m in the tree of
// new records) whose leaf in table t's tree is not 0; -1 when there is none.
int32_t NextTransactionLeaf(int16_t t, bool newRecords, int32_t from);
// Frees both trees of a table state (the blocks of their leaves too).
void DisposeTransactionTrees(uint32_t trees[2]);

// The data-file write turn: one process at a time saves, deletes or numbers records; nested
// for the holder; a committing process takes no turn.
void EnterDataFileTurn(DataFileContext& db);
void LeaveDataFileTurn(DataFileContext& db);

// The record lock table: which process holds which record. Per table, pages of 512 signed
// 16-bit entries indexed by record number (page = number / 512); an entry's absolute value is
// the number of the process that holds the record, 0 none; a missing page holds no record.
//
// A process that loads a record to change it takes its lock (the record loader, asked to lock,
// for a table it does not use read-only; a deletion that skips the load; the index builder for
// each record it reads); unloading gives it back, unless the unload keeps it (a query with lock
// keeps its found records). A second process is refused while the first holds the record: its
// loader marks the record locked (read-only), a deletion answers "record locked", the index
// builder waits. A process's locks go when it ends (ReleaseProcessRecordLocks); all go at the
// reset. The processes are the application's cooperative ones, on one thread.

constexpr int32_t kRecordLockPageEntries = 512;

// The number of the process that holds the record (the entry's absolute value); 0 none.
int16_t GetRecordLockHolder(int16_t table, int32_t record);
// Writes the entry (0 releases); the page is made when needed. False for a negative record
// number or a table outside 1 to 255.
[[nodiscard]] bool SetRecordLockEntry(int16_t table, int32_t record, int16_t entry);

// Takes the record's lock for the process: granted when no process holds the record or this
// one does (the entry then names it); refused while another one does, whose number goes to
// *holder (when given). A process number of 0 or less (no process runs) is granted and takes no
// entry, as are a negative record number and a table outside 1 to 255; an entry that cannot be
// made (no memory) is granted without one.
[[nodiscard]] bool TakeRecordLock(int16_t table, int32_t record, int16_t process,
                                  int16_t* holder = nullptr);
// Gives the record's lock back when the process holds it; nothing otherwise.
void GiveBackRecordLock(int16_t table, int32_t record, int16_t process);

// Every record lock of the table that `process` holds goes (entries of either sign); the
// pages left without a lock go with them. Nothing for a table outside 1 to 255 or a process
// number of 0 or less.
void ReleaseProcessRecordLocks(int16_t table, int16_t process);

// Every lock page goes.
void ResetRecordLocks();

// The save-error flag of the running process: set by any failing step of a save (numbering
// the new record among them), so that the steps after it do not run. Saved per process.
extern uint8_t gSaveError;
// Set when a save of an existing record found no room to rewrite it in place. Saved per process.
extern uint8_t gSaveNoRoom;

// Saves the current record of table t when one is loaded (new: SaveNewRecord, else
// SaveExistingRecord), then clears its changed flag; with followRelations and no error, saves
// the current records of the tables its automatic many-to-one relations lead to, each table at
// most once. The second argument is ignored.
void SaveCurrentRecord(DataFileContext& db, int16_t t, int32_t ignored, bool followRelations);
// Saves the current record of table t when its number is -3: wanted -1 takes any free number,
// another value that deleted number when it is free. On failure the number is -3 again.
void SaveNewRecord(DataFileContext& db, int16_t t, int32_t wanted);
// Saves the current record of table t under its present number (in place when its block count
// stays, else at new space, the old space freed).
void SaveExistingRecord(DataFileContext& db, int16_t t);
// The step of SaveCurrentRecord for a related table: visited is a set of 256 table bits (32
// bytes) that t joins.
void SaveRelatedRecord(DataFileContext& db, int16_t t, uint8_t* visited);

// Where WriteRecordImage appends: a cache block and the write position in it. The block grows
// when the image needs more than it holds.
struct RecordImageOutput {
    Handle fBlock = nullptr;
    int32_t fPosition = 0;
};
// Appends the buffer's image at the output and, with updateKeys and n other than -1, maintains
// the index keys (see the header's note). False when the output could not grow (the save-error
// flag set, the keys untouched).
[[nodiscard]] bool WriteRecordImage(DataFileContext& db, Handle d, Handle buffer, int16_t t,
                                    bool updateKeys, int32_t n, RecordImageOutput& out);
// Removes the index keys of a chain of sub-records (linked through their all-chain links) of
// record n, recursively through their own subtables, with the values as loaded, and frees them.
// False when an index operation failed (the keys after it stay; every sub-record is freed).
[[nodiscard]] bool RemoveSubrecordKeys(DataFileContext& db, Handle subtable, Handle first,
                                       int32_t n);

// The index of field n of descriptor d when the field carries index keys (alpha, real, date,
// boolean, integer, long integer, time or 64-bit integer, indexed), else 0; with an index, the
// key of the field's value in the buffer (asLoaded: its loaded-values copy, when it has one).
int16_t FieldIndexKey(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key);
// The key of field n's value in the buffer (asLoaded: its loaded-values copy, when it has one)
// for a field of a type that carries keys, indexed or not; false for any other field.
bool FieldKeyValue(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key);
// The index of field n of d when it is indexed and of a type that carries keys, else 0.
int16_t FieldKeyIndex(Handle d, int32_t n);
// A record other than except that holds key in the current index, or -1: alpha keys compare
// exactly, reals within the tolerance. Inside a transaction (not while validating it) the
// process's own trees count: its added keys, and the shared entries less those it removed.
int32_t FindRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key, int32_t except);
// Calls visit for every entry of the current index whose key equals key by the same rules (a
// record may come more than once), as the running transaction sees the index.
void ForEachRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key,
                             void (*visit)(int32_t record, void* context), void* context);

// For a real number, whether any process reserved it; for a temporary number, whether the
// running process did.
bool IsNumberReserved(DataFileContext& db, int16_t t, int32_t number);
// Lists (number, running process); false when the list cannot grow or t is unknown.
[[nodiscard]] bool ReserveNumber(DataFileContext& db, int16_t t, int32_t number);
// Removes the running process's reservation of the number; -3 does nothing, and a number
// reserved by another process stays reserved.
void ReleaseReservation(DataFileContext& db, int16_t t, int32_t number);
// Removes every reservation of the process in table t (when a process ends).
void ReleaseProcessReservations(DataFileContext& db, int16_t t, int16_t process);
// The same over every table of the database.
void ReleaseAllProcessReservations(DataFileContext& db, int16_t process);
