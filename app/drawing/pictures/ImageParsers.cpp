/*
 * Walks a QuickDraw picture opcode by opcode, and makes the parser object for an image kind.
 * FindOpcode reads an opcode word, asks OpcodeDataLength how many data bytes are left and has Skip
 * pass them. That length comes from a fixed table or else from a rule that reads the opcode's own
 * length fields, so asking for it can already move the stream. The stream's position is the state
 * they share, and a rule expects it right after the opcode word. Failed reads become a length of
 * -1, which Skip turns into the end of the walk.
 */
#include "drawing/pictures/ImageParsers.h"

#include <kzmac/QDPictures.h>

#include "toolbox/core/VStream.h"

namespace {

constexpr uint16_t kPictOpNop = 0x00FF;

bool In(uint16_t op, uint16_t first, uint16_t last) {
    return op >= first && op <= last;
}

// Reads that answer false once the stream fails.
bool Byte(VStream* s, uint8_t* out) {
    return s->GetByte(out) == 0;
}
bool Word(VStream* s, uint16_t* out) {
    return s->GetUnsignedWord(out) == 0;
}
bool Long(VStream* s, uint32_t* out) {
    return s->GetUnsignedLong(out) == 0;
}
// Moves on inside the stream; a negative count would walk back over what was read.
bool Move(VStream* s, int64_t count) {
    // The sum is compared in 64 bits before the count is narrowed: a length field of 0xFFFFFFFF is
    // refused here, where the cast alone would make it -1 and step back. Landing exactly on the
    // stream's end is allowed.
    const int64_t pos = s->GetPos();
    if (count < 0 || pos < 0 || pos + count > s->GetSize()) return false;
    return s->SetPosBy(static_cast<int32_t>(count)) == 0;
}

// For rules that have already passed all their rows: what remains is at most the pad byte. Rows
// ending at offset 1235 give 1, and Skip then lands on 1236 and adds no second pad.
int64_t ParityAfter(VStream* s, bool ok) {
    return ok ? (s->GetPos() & 1) : -1;
}

// For each row a byte count (a word when the rows are wider than 250 bytes), then the row.
bool SkipPackedRows(VStream* s, int32_t rows, uint16_t rowBytes, bool signedByte) {
    for (int32_t row = 0; row < rows; ++row) {
        int64_t count = 0;
        if (rowBytes > 250) {
            uint16_t w = 0;
            if (!Word(s, &w)) return false;
            count = w;
        } else {
            uint8_t b = 0;
            if (!Byte(s, &b)) return false;
            count = signedByte ? static_cast<int8_t>(b) : b;
        }
        if (!Move(s, count)) return false;
    }
    return true;
}

// A count byte, read unsigned; the walk pads to the next even offset after the text.
int64_t TextRule(VStream* s) {
    uint8_t count = 0;
    return Byte(s, &count) ? count : -1;
}

// Coordinates are signed 16-bit values, so a top of 0xFFF6 (-10) and a bottom of 20 make 30 rows.
// Taken as unsigned, the difference would be -65506.
int32_t Rows(uint16_t top, uint16_t bottom) {
    return static_cast<int16_t>(bottom) - static_cast<int16_t>(top);
}

// Type 2 holds only the 8-byte pattern and a 6-byte colour, hence 14. Other types are read as a
// full pixel map. Unpacked rows are left for Skip to pass (4 row bytes by 8 rows answers 32),
// while packed rows are walked here and leave 0; Skip adds the pad byte in both cases.
int64_t PixelPatternRule(VStream* s) {
    uint16_t type = 0;
    if (!Word(s, &type)) return -1;
    if (type == 2) return 14;
    uint16_t rowBytes = 0, top = 0, left = 0, bottom = 0, right = 0, tableSize = 0;
    // The one-bit pattern, the base address, row bytes and bounds, the rest of the pixel map,
    // the colour table's seed and flags, its size.
    bool ok = Move(s, 8) && Move(s, 4) && Word(s, &rowBytes) && Word(s, &top) && Word(s, &left) &&
              Word(s, &bottom) && Word(s, &right) && Move(s, 2 + 2 + 12 + 8 + 12) && Move(s, 6) &&
              Word(s, &tableSize);
    // The table stores its entry count less one, at 8 bytes an entry: 255 means 256 entries, 2048
    // bytes. It is signed, so 0xFFFF means an empty table.
    if (!ok || !Move(s, (static_cast<int64_t>(static_cast<int16_t>(tableSize)) + 1) * 8)) return -1;
    rowBytes &= 0x7FFF;
    const int32_t rows = Rows(top, bottom);
    if (rowBytes < 8) return static_cast<int64_t>(rowBytes) * rows;
    return SkipPackedRows(s, rows, rowBytes, true) ? 0 : -1;
}

// The 18 bytes added to the colour entries are two 8-byte rectangles and the 2-byte mode. The top
// bit of the row bytes is a flag and is masked off before use, so 0x8050 means 80 bytes a row.
// Rows narrower than 8 bytes are stored unpacked, without counts.
int64_t PackedBitsRule(VStream* s) {
    uint16_t rowBytes = 0, top = 0, bottom = 0, tableSize = 0;
    // Row bytes, bounds, the rest of the pixel map, the colour table; then the colour entries,
    // the source and destination rectangles and the mode.
    bool ok = Word(s, &rowBytes) && Word(s, &top) && Move(s, 2) && Word(s, &bottom) && Move(s, 2) &&
              Move(s, 18) && Move(s, 2) && Move(s, 22) && Word(s, &tableSize) &&
              Move(s, (static_cast<int64_t>(static_cast<int16_t>(tableSize)) + 1) * 8 + 18);
    rowBytes &= 0x7FFF;
    const int32_t rows = Rows(top, bottom);
    if (ok) {
        if (rowBytes < 8)
            ok = Move(s, static_cast<int64_t>(rows) * rowBytes);
        else
            ok = SkipPackedRows(s, rows, rowBytes, false);
    }
    return ParityAfter(s, ok);
}

// The direct pixel opcodes: the pixel map, rectangles and mode, the mask region of the Rgn
// form, then the rows, unpacked (type 1) or packed (type 4).
int64_t DirectBitsRule(VStream* s, bool withMaskRegion) {
    uint16_t rowBytes = 0, top = 0, bottom = 0, packType = 0;
    // The leading 4 bytes are the base address. The closing 50 are the 32 left of the pixel map
    // after the pack type, then two rectangles and the mode (18).
    bool ok = Move(s, 4) && Word(s, &rowBytes) && Word(s, &top) && Move(s, 2) && Word(s, &bottom) &&
              Move(s, 2) && Move(s, 2) && Word(s, &packType) && Move(s, 50);
    if (ok && withMaskRegion) {
        uint16_t regionSize = 0;
        // The region's size includes its own word, already read. A size below 2 goes negative and
        // Move refuses it.
        ok = Word(s, &regionSize) && Move(s, static_cast<int64_t>(regionSize) - 2);
    }
    rowBytes &= 0x7FFF;
    const int32_t rows = Rows(top, bottom);
    if (ok) {
        // Only these two row layouts can be measured; another pack type ends the walk, since the
        // next opcode's offset can't be known.
        if (packType == 1)
            ok = Move(s, static_cast<int64_t>(rows) * rowBytes);
        else if (packType == 4)
            ok = SkipPackedRows(s, rows, rowBytes, false);
        else
            return -1;
    }
    return ParityAfter(s, ok);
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

// The size word counts itself: a size of 10 leaves 8 bytes to skip. WordLengthRule and
// LongLengthRule read lengths that leave their own field out.
int64_t SizeWordRule(VStream* s) {
    uint16_t size = 0;
    return Word(s, &size) ? static_cast<int64_t>(size) - 2 : -1;
}

int64_t WordLengthRule(VStream* s) {
    uint16_t length = 0;
    return Word(s, &length) ? length : -1;
}

int64_t LongLengthRule(VStream* s) {
    uint32_t length = 0;
    return Long(s, &length) ? static_cast<int64_t>(length) : -1;
}

// The data bytes of an opcode whose data says its length; -1 when it cannot be skipped.
int64_t CountedDataLength(VStream* s, uint16_t op) {
    switch (op) {
    case 0x0001:
        return SizeWordRule(s);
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
    case 0x00AF:
        return WordLengthRule(s);
    case 0x00D0:
    case 0x00FE:
    case 0x8100:
    case 0x8201:
    case 0xFFFF:
        return LongLengthRule(s);
    case kPictOpLongComment: // the kind, then the length
        return Move(s, 2) ? WordLengthRule(s) : -1;
    case 0x0028:
    case 0x002C:
        return Move(s, 4) ? TextRule(s) : -1;
    case 0x0029:
    case 0x002A:
        return Move(s, 1) ? TextRule(s) : -1;
    case 0x002B:
        return Move(s, 2) ? TextRule(s) : -1;
    case 0x0012:
    case 0x0013:
    case 0x0014:
        return PixelPatternRule(s);
    case 0x0098:
        return PackedBitsRule(s);
    case kPictOpDirectBitsRect:
        return DirectBitsRule(s, false);
    case kPictOpDirectBitsRgn:
        return DirectBitsRule(s, true);
    default:
        break;
    }
    if (In(op, 0x0070, 0x0077) || In(op, 0x0080, 0x0087)) return SizeWordRule(s);
    if (In(op, 0x0092, 0x0097)) return WordLengthRule(s);
    return -1;
}

} // namespace

// A failed open leaves fState closed, so Close then does nothing and Open can be tried again. The
// byte order has to be set before the first opcode, because Word and Long rely on the stream for
// it.
int32_t VPictParser::Open() {
    if (IsOpen()) return kErrBusy;
    if (!fStream) return kErrNotOpen;
    const int32_t result = fStream->OpenReading();
    if (result != 0) return result;
    fState = fStream->GetSize();
    fStream->SetByteOrders(kByteOrderBigEndian, kByteOrderArgKeep);
    return 0;
}

void VPictParser::Close() {
    if (!IsOpen()) return;
    fStream->CloseReading();
    fState = kPictParserClosed;
}

// Call it once per opcode, directly after reading the opcode word: a counted opcode's length
// fields are consumed here, and a second call would take data for a length. For 0x0028 with 5
// characters it passes 4 bytes and the count, then answers 5.
int64_t VPictParser::OpcodeDataLength(VStream* stream, uint16_t opcode) {
    if (!stream) return -1;
    const int64_t fixed = FixedDataLength(opcode);
    return fixed >= 0 ? fixed : CountedDataLength(stream, opcode);
}

bool VPictParser::Skip(int64_t count) {
    // The pad is judged by the position after the data, not by the count, because a rule may
    // already have read part of the data.
    if (count >= 0 && Move(fStream, count) && Move(fStream, fStream->GetPos() & 1)) return true;
    // Whatever follows is not walked again.
    fStream->SetPos(fStream->GetSize());
    return false;
}

int32_t VPictParser::FindOpcode(uint16_t target) {
    if (!IsOpen()) return -1;
    // A version 2 picture in memory starts with opcode 0x0011 at offset 10; its 2 data bytes lead
    // to the next opcode at 14. Setting the stream back to position 0 restarts the search.
    if (fStream->GetPos() == 0)
        fStream->SetPos(fFromFile ? kPictFirstOpcodeInFile : kPictFirstOpcode);
    for (;;) {
        uint16_t op = 0;
        if (!Word(fStream, &op)) return -1;
        const int32_t at = fStream->GetPos() - 2;
        if (op == target) {
            // The match counts even if its data can't be skipped. Then the stream stands at its
            // end and the next call answers -1. This is what happens for 0x00FF, which has no
            // length rule.
            Skip(OpcodeDataLength(fStream, op));
            return at;
        }
        // Tested after the target, so that a search for 0x00FF still finds it. Otherwise it is
        // stepped over as a bare word; Skip would end the walk here.
        if (op == kPictOpNop) continue;
        if (!Skip(OpcodeDataLength(fStream, op))) return -1;
    }
}

// The caller owns the parser and must keep the stream alive as long as it, since the parser holds
// only the pointer. The stream is not opened here.
VImageParser* MakeImageParser(int16_t kind, VStream* stream, bool fromFile) {
    switch (kind) {
    case kImageKindPict:
    case kImageKindQuickTime:
        return new VPictParser(stream, fromFile);
    case kImageKindEmf:
        return new VEmfParser(stream, fromFile);
    case kImageKindWmf:
        return new VWmfParser(stream, fromFile);
    case kImageKindDxf:
        return new VDxfParser(stream, fromFile);
    case kImageKindEpsf:
        return new VEpsfParser(stream, fromFile);
    case kImageKindBmp:
        return new VBmpParser(stream, fromFile);
    case kImageKindGif:
        return new VGifParser(stream, fromFile);
    case kImageKindPcx:
        return new VPcxParser(stream, fromFile);
    case kImageKindJpeg:
        return new VJpegParser(stream, fromFile);
    case kImageKindTiff:
        return new VTiffParser(stream, fromFile);
    case kImageKindPixels:
        return new VPixelParser(stream, fromFile);
    default:
        return nullptr;
    }
}
