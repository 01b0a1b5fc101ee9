#include "drawing/PictureScan.h"

#include <kzmac/MacMemory.h>

#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VClipScrap.h"

namespace {

// A read cursor over big-endian picture bytes. Once a read or a move fails it stays at the
// end, so every walk over it stops.
class PictCursor {
public:
    PictCursor(const uint8_t* data, int32_t size) : fData(data), fSize(size) {}

    int32_t Pos() const { return fPos; }
    void SetPos(int32_t pos) { fPos = pos; }

    bool Skip(int64_t count) {
        // A negative count would walk back over what was read and never end.
        if (count < 0 || fPos + count > fSize) return Fail();
        fPos += static_cast<int32_t>(count);
        return true;
    }
    bool Byte(uint8_t* out) {
        if (fPos + 1 > fSize) return Fail();
        *out = fData[fPos++];
        return true;
    }
    bool Word(uint16_t* out) {
        if (fPos + 2 > fSize) return Fail();
        *out = LoadU16BE(fData + fPos);
        fPos += 2;
        return true;
    }
    bool Long(uint32_t* out) {
        if (fPos + 4 > fSize) return Fail();
        *out = LoadU32BE(fData + fPos);
        fPos += 4;
        return true;
    }

private:
    bool Fail() {
        fPos = fSize;
        return false;
    }

    const uint8_t* fData;
    int32_t fSize;
    int32_t fPos = 0;
};

bool In(uint16_t op, uint16_t first, uint16_t last) {
    return op >= first && op <= last;
}

int64_t ParityAfter(const PictCursor& c, bool ok) {
    return ok ? (c.Pos() & 1) : -1;
}

// A row count byte or word, then the row.
bool SkipPackedRows(PictCursor& c, int32_t rows, uint16_t rowBytes, bool signedByte) {
    for (int32_t row = 0; row < rows; ++row) {
        int32_t count = 0;
        if (rowBytes > 250) {
            uint16_t w = 0;
            if (!c.Word(&w)) return false;
            count = w;
        } else {
            uint8_t b = 0;
            if (!c.Byte(&b)) return false;
            count = signedByte ? static_cast<int8_t>(b) : b;
        }
        if (!c.Skip(count)) return false;
    }
    return true;
}

int64_t TextRule(PictCursor& c) {
    uint8_t count = 0;
    if (!c.Byte(&count)) return -1;
    return count;
}

int64_t PixelPatternRule(PictCursor& c) {
    uint16_t type = 0;
    if (!c.Word(&type)) return -1;
    if (type == 2) return 14;
    uint16_t rowBytes = 0, top = 0, left = 0, bottom = 0, right = 0, tableSize = 0;
    bool ok = c.Skip(8) && c.Skip(4) && c.Word(&rowBytes) && c.Word(&top) && c.Word(&left) &&
              c.Word(&bottom) && c.Word(&right) && c.Skip(2 + 2 + 12 + 8 + 12) && c.Skip(6) &&
              c.Word(&tableSize);
    if (!ok || !c.Skip((static_cast<int64_t>(static_cast<int16_t>(tableSize)) + 1) * 8)) return -1;
    rowBytes &= 0x7FFF;
    const int32_t rows = static_cast<int16_t>(bottom) - static_cast<int16_t>(top);
    if (rowBytes < 8) return static_cast<int64_t>(rowBytes) * rows;
    return SkipPackedRows(c, rows, rowBytes, true) ? 0 : -1;
}

int64_t PackedBitsRule(PictCursor& c) {
    uint16_t rowBytes = 0, bottom = 0, tableSize = 0;
    bool ok = c.Word(&rowBytes) && c.Skip(4) && c.Word(&bottom) && c.Skip(2) && c.Skip(18) &&
              c.Skip(2) && c.Skip(22) && c.Word(&tableSize) &&
              c.Skip((static_cast<int64_t>(static_cast<int16_t>(tableSize)) + 1) * 8 + 18);
    rowBytes &= 0x7FFF;
    const int32_t rows = static_cast<int16_t>(bottom);
    if (ok) {
        if (rowBytes < 8)
            ok = c.Skip(static_cast<int64_t>(rows) * rowBytes);
        else
            ok = SkipPackedRows(c, rows, rowBytes, false);
    }
    return ParityAfter(c, ok);
}

int64_t DirectBitsRule(PictCursor& c) {
    uint16_t rowBytes = 0, bottom = 0, right = 0, packType = 0;
    bool ok = c.Skip(4) && c.Word(&rowBytes) && c.Skip(4) && c.Word(&bottom) && c.Word(&right) &&
              c.Skip(2) && c.Word(&packType) && c.Skip(50);
    rowBytes &= 0x7FFF;
    const int32_t rows = static_cast<int16_t>(bottom);
    if (ok) {
        if (packType == 1)
            ok = c.Skip(static_cast<int64_t>(rows) * static_cast<int16_t>(right) * 2);
        else if (packType == 4)
            ok = SkipPackedRows(c, rows, rowBytes, false);
        else
            return -1;
    }
    return ParityAfter(c, ok);
}

// The data bytes of an opcode whose data has a fixed length; -1 for any other opcode.
int64_t FixedDataLength(uint16_t op) {
    switch (op) {
    case 0x0000:
    case 0x001C:
    case 0x001E:
    case 0x00CF:
    case 0x0B00:
    case 0x8000:
    case 0x80FF:
        return 0;
    case 0x0003:
    case 0x0004:
    case 0x0005:
    case 0x0008:
    case 0x000D:
    case 0x0011:
    case 0x0015:
    case 0x0016:
    case 0x0023:
    case 0x00A0:
    case 0x0100:
    case 0x01FF:
    case 0x02FF:
        return 2;
    case 0x0006:
    case 0x0007:
    case 0x000B:
    case 0x000C:
    case 0x000E:
    case 0x000F:
    case 0x0021:
    case 0x0200:
        return 4;
    case 0x001A:
    case 0x001B:
    case 0x001D:
    case 0x001F:
    case 0x0022:
        return 6;
    case 0x0002:
    case 0x0009:
    case 0x000A:
    case 0x0010:
    case 0x0020:
    case 0x002E:
        return 8;
    case 0x002D:
        return 10;
    case 0x0067:
        return 12;
    case 0x0BFF:
        return 22;
    case 0x0C00:
    case 0x0C01:
        return 24;
    case 0x7F00:
    case 0x7FFF:
        return 254;
    default:
        break;
    }
    if (In(op, 0x0017, 0x0019) || In(op, 0x0038, 0x003F) || In(op, 0x0048, 0x004F) ||
        In(op, 0x0058, 0x005F) || In(op, 0x0078, 0x007F) || In(op, 0x0088, 0x008F))
        return 0;
    if (In(op, 0x0068, 0x006F)) return 4;
    if (In(op, 0x0030, 0x0037) || In(op, 0x0040, 0x0047) || In(op, 0x0050, 0x0057)) return 8;
    if (In(op, 0x0060, 0x0064)) return 12;
    return -1;
}

// The data bytes of an opcode whose data says its length (a size or length word or long, a
// text, a pattern or a pixel map read from the cursor); -1 when it cannot be skipped.
int64_t CountedDataLength(PictCursor& c, uint16_t op) {
    switch (op) {
    case 0x0001: {
        uint16_t size = 0;
        return c.Word(&size) ? static_cast<int64_t>(size) - 2 : -1;
    }
    case 0x0024:
    case 0x0025:
    case 0x0026:
    case 0x0027:
    case 0x002F:
    case 0x009C:
    case 0x009D:
    case 0x009E:
    case 0x009F:
    case 0x00A2:
    case 0x00AF: {
        uint16_t length = 0;
        return c.Word(&length) ? length : -1;
    }
    case 0x00D0:
    case 0x00FE:
    case 0x8100:
    case 0x8201:
    case 0xFFFF: {
        uint32_t length = 0;
        return c.Long(&length) ? static_cast<int64_t>(length) : -1;
    }
    case 0x00A1: {
        uint16_t length = 0;
        return c.Skip(2) && c.Word(&length) ? length : -1;
    }
    case 0x0028:
    case 0x002C:
        return c.Skip(4) ? TextRule(c) : -1;
    case 0x0029:
    case 0x002A:
        return c.Skip(1) ? TextRule(c) : -1;
    case 0x002B:
        return c.Skip(2) ? TextRule(c) : -1;
    case 0x0012:
    case 0x0013:
    case 0x0014:
        return PixelPatternRule(c);
    case 0x0098:
        return PackedBitsRule(c);
    case kPictOpDirectBitsRect:
        return DirectBitsRule(c);
    default:
        break;
    }
    if (In(op, 0x0070, 0x0077) || In(op, 0x0080, 0x0087)) {
        uint16_t size = 0;
        return c.Word(&size) ? static_cast<int64_t>(size) - 2 : -1;
    }
    if (In(op, 0x0092, 0x0097)) {
        uint16_t length = 0;
        return c.Word(&length) ? length : -1;
    }
    return -1;
}

// The data bytes still to skip after the opcode word, or -1 when it cannot be skipped.
int64_t OpcodeDataLength(PictCursor& c, uint16_t op) {
    const int64_t fixed = FixedDataLength(op);
    return fixed >= 0 ? fixed : CountedDataLength(c, op);
}

// The offset of the last match of target before the walk ends, or -1.
int32_t FindOpcode(PictCursor& c, uint16_t target) {
    if (c.Pos() == 0) c.SetPos(kPictFirstOpcodeInMemory);
    int32_t found = -1;
    for (;;) {
        uint16_t op = 0;
        if (!c.Word(&op)) break;
        if (op == target) {
            found = c.Pos() - 2;
            continue;
        }
        if (op == kPictOpNop) continue;
        const int64_t skip = OpcodeDataLength(c, op);
        // Version 2 opcodes start on even offsets: odd-sized data is followed by a pad byte.
        if (skip < 0 || !c.Skip(skip) || !c.Skip(c.Pos() & 1)) break;
    }
    return found;
}

bool ClampComponentSizes(uint8_t* bytes, int32_t size, uint16_t target, PictCursor& c) {
    bool changed = false;
    for (int32_t offset = FindOpcode(c, target); offset >= 0; offset = FindOpcode(c, target)) {
        // The whole word must lie inside the picture before it is read or written.
        const int64_t at = static_cast<int64_t>(offset) + kPictComponentSizeOffset;
        if (offset <= 0 || at + 2 > size) continue;
        if (LoadS16BE(bytes + at) > kPictMaxComponentSize) {
            Store16BE(bytes + at, kPictMaxComponentSize);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool ScanPictureDirectBits(void* picture, int32_t size) {
    if (!picture || size <= 0) return false;
    auto* bytes = static_cast<uint8_t*>(picture);
    PictCursor cursor(bytes, size);
    bool changed = ClampComponentSizes(bytes, size, kPictOpDirectBitsRect, cursor);
    cursor.SetPos(0);
    changed = ClampComponentSizes(bytes, size, kPictOpDirectBitsRgn, cursor) || changed;
    return changed;
}

bool ScanPictureDirectBits(Handle picture) {
    if (!picture || !*picture) return false;
    const SignedByte state = HGetState(picture);
    HLock(picture);
    const bool changed =
        ScanPictureDirectBits(*picture, static_cast<int32_t>(GetHandleSize(picture)));
    HSetState(picture, state);
    return changed;
}

namespace {

bool ScanClipPicture(void* picture, int32_t size) {
    return ScanPictureDirectBits(picture, size);
}

} // namespace

void InstallClipPictureScan() {
    SetClipPictureScanProc(ScanClipPicture);
}

void RemoveClipPictureScan() {
    if (GetClipPictureScanProc() == ScanClipPicture) SetClipPictureScanProc(nullptr);
}
