/*
 * Converts the header and map entries of a pseudo resource file between stored bytes and plain
 * structs, and lays out the bytes of an empty file. The load and store helpers take the byte order
 * as a flag, so one set of field offsets serves both native and swapped files. Reading starts with
 * LoadPseudoResFileHeader, whose native answer is the flag to pass to the map entry calls. Nothing
 * here checks a buffer's length: callers provide 36 bytes for a header, 20 for an entry and 6208
 * for a new file.
 */
#include "dbfiles/PseudoResFormat.h"

#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

uint32_t Load32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? LoadU32BE(p) : LoadU32LE(p);
}

uint16_t Load16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? LoadU16BE(p) : LoadU16LE(p);
}

void Store32(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian)
        Store32BE(p, v);
    else
        Store32LE(p, v);
}

void Store16(uint8_t* p, uint16_t v, bool bigEndian) {
    if (bigEndian)
        Store16BE(p, v);
    else
        Store16LE(p, v);
}

PseudoResFileHeader LoadHeaderIn(const uint8_t* b, bool bigEndian) {
    PseudoResFileHeader h;
    h.version = Load32(b, bigEndian);
    h.usedEnd = static_cast<int32_t>(Load32(b + 4, bigEndian));
    h.mapOffset = static_cast<int32_t>(Load32(b + 8, bigEndian));
    h.allocTableOffset = static_cast<int32_t>(Load32(b + 12, bigEndian));
    h.mapSize = static_cast<int32_t>(Load32(b + 16, bigEndian));
    h.flags = Load32(b + 20, bigEndian);
    h.magic = Load32(b + 24, bigEndian);
    h.reserved[0] = Load32(b + 28, bigEndian);
    h.reserved[1] = Load32(b + 32, bigEndian);
    return h;
}

} // namespace

bool LoadPseudoResFileHeader(const uint8_t* bytes, PseudoResFileHeader* header, bool* native) {
    // Only the big-endian reading is probed. A swapped 'DDUX' is stored as 58 55 44 44, which
    // reads as 0x58554444, out of range, so the fields are loaded little-endian and the version
    // comes out as 0x44445558.
    const bool bigEndian = IsPseudoVersion(LoadU32BE(bytes));
    *header = LoadHeaderIn(bytes, bigEndian);
    *native = bigEndian;
    // On false both outputs have already been filled from the bytes, so test the answer before
    // using them.
    return IsPseudoVersion(header->version);
}

void StorePseudoResFileHeader(const PseudoResFileHeader& h, uint8_t* b, bool bigEndian) {
    Store32(b, h.version, bigEndian);
    Store32(b + 4, static_cast<uint32_t>(h.usedEnd), bigEndian);
    Store32(b + 8, static_cast<uint32_t>(h.mapOffset), bigEndian);
    Store32(b + 12, static_cast<uint32_t>(h.allocTableOffset), bigEndian);
    Store32(b + 16, static_cast<uint32_t>(h.mapSize), bigEndian);
    Store32(b + 20, h.flags, bigEndian);
    Store32(b + 24, h.magic, bigEndian);
    Store32(b + 28, h.reserved[0], bigEndian);
    Store32(b + 32, h.reserved[1], bigEndian);
}

PseudoResMapEntry LoadPseudoResMapEntry(const uint8_t* b, bool bigEndian) {
    PseudoResMapEntry e;
    e.handle = Load32(b, bigEndian);
    e.offset = static_cast<int32_t>(Load32(b + 4, bigEndian));
    e.blockSize = static_cast<int32_t>(Load32(b + 8, bigEndian));
    e.attributes = Load16(b + 12, bigEndian);
    e.id = static_cast<int16_t>(Load16(b + 14, bigEndian));
    e.date = Load32(b + 16, bigEndian);
    return e;
}

void StorePseudoResMapEntry(const PseudoResMapEntry& e, uint8_t* b, bool bigEndian) {
    Store32(b, e.handle, bigEndian);
    Store32(b + 4, static_cast<uint32_t>(e.offset), bigEndian);
    Store32(b + 8, static_cast<uint32_t>(e.blockSize), bigEndian);
    Store16(b + 12, e.attributes, bigEndian);
    Store16(b + 14, static_cast<uint16_t>(e.id), bigEndian);
    Store32(b + 16, e.date, bigEndian);
}

void BuildNewPseudoResFile(uint8_t* bytes) {
    // The fill supplies what is not stored below: the remaining allocation table entries, the
    // map's type count and the bytes past the used end.
    std::memset(bytes, 0, kPseudoNewFileSize);
    PseudoResFileHeader h;
    h.version = kPseudoVersionNew;
    h.usedEnd = kPseudoNewUsedEnd;
    h.mapOffset = kPseudoNewMapOffset;
    h.allocTableOffset = kPseudoFirstAllocTableOffset;
    h.mapSize = kPseudoEmptyMapSize;
    h.magic = kPseudoMagic;
    StorePseudoResFileHeader(h, bytes, true);
    Store32BE(bytes + kPseudoFirstAllocTableOffset, kPseudoNewPage0Offset);
    // Blocks 0 to 88 cover bytes 0 to 5695.
    uint8_t* page = bytes + kPseudoNewPage0Offset;
    // 5696 / 64 = 89 blocks: bytes 0 to 10 of the page become 0xFF for blocks 0 to 87, and bit 0
    // of byte 11 stands for block 88.
    const int32_t used = kPseudoNewUsedEnd / kPseudoBlockSize;
    for (int32_t b = 0; b < used; ++b)
        page[b / 8] = static_cast<uint8_t>(page[b / 8] | (1u << (b % 8)));
    // The map: type count 0.
}
