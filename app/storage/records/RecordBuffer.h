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
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/descriptors/TableDescriptors.h"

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
