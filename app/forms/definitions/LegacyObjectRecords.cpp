// Each layout object's reading of its record in the legacy byte-coded layout. A record starts
// after its 2-byte type unit; every length it carries (text, display format, entry filter,
// picture size) is checked against the bytes available before anything is read or allocated.
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>

#include "drawing/EventMasks.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LayoutObject.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/PaletteColors.h"
#include "toolbox/core/ExtendedReals.h"

namespace {

// Sizes of the fixed parts, without the type unit. A matrix is a shape's 34 bytes and two words
// more, 38.
constexpr int32_t kShapeRecordSize = 34;
constexpr int32_t kMatrixRecordSize = 38;
constexpr int32_t kTextRecordSize = 30;
constexpr int32_t kPictureRecordSize = 12;
constexpr int32_t kGroupRecordSize = 8;
constexpr int32_t kSubformRecordSize = 48;
constexpr int32_t kFieldRecordSize = 28;
constexpr int32_t kVariableRecordSize = 42;
// The legacy extras block: 68 bytes, then the entry filter (length byte and characters).
constexpr int32_t kLegacyExtrasFixed = 68;
// Stands in the word after the display format when a help tip number follows.
constexpr int16_t kHelpTipMarker = -2;
// In the legacy subform record: names of 16 bytes (a length byte and up to 15 characters).
constexpr int32_t kLegacyNameField = 16;

// Variable parts are padded to 2-byte units: 5 becomes 6, 6 stays 6.
int32_t RoundEven(int32_t n) {
    return n + (n & 1);
}

// The four words are stored in the order of Rect's own fields: top, left, bottom, right.
Rect LoadBounds(const uint8_t* p) {
    return Rect{LoadS16BE(p), LoadS16BE(p + 2), LoadS16BE(p + 4), LoadS16BE(p + 6)};
}

// The record holds two palette numbers, fore then back, where the layout object holds colour
// values; the palette is asked once, at reading.
void SetPaletteColors(LayoutObject* object, const uint8_t* pair) {
    int32_t fore = 0, back = 0;
    GetPaletteColorPair(LoadS16BE(pair), LoadS16BE(pair + 2), &fore, &back);
    object->foreColor = MakeFormColor(fore);
    object->backColor = MakeFormColor(back);
}

// A length-prefixed name of a field of `field` bytes, cut to the field and to 31 characters.
void CopyFieldName(uint8_t* out, const uint8_t* in, int32_t field) {
    // In a field of 16 bytes a length byte of 20 is cut to 15, so the copy stays inside the field
    // and the stored length matches what was copied.
    uint8_t n = in[0];
    if (n > field - 1) n = uint8_t(field - 1);
    if (n > 31) n = 31;
    out[0] = n;
    std::memcpy(out + 1, in + 1, n);
}

// Serves plain shapes and matrices, whose records begin alike. The caller has made sure that 34
// bytes are there.
void ReadShapeFields(DrawingObject* o, const uint8_t* b) {
    o->bounds = LoadBounds(b);
    o->penWidth = LoadS16BE(b + 8);
    o->penHeight = LoadS16BE(b + 10);
    o->filled = b[12];
    o->fineLine = b[13];
    std::memcpy(o->fillPattern, b + 14, 8);
    std::memcpy(o->framePattern, b + 22, 8);
    SetPaletteColors(o, b + 30);
    // The record has no frame flag, so every shape read from it gets a frame.
    o->hasFrame = 1;
}

// The display format, the help tip and the extended properties that follow a field's or an
// active object's fixed part, from at; the bytes taken, or -1 when a length reaches past the
// bytes available or a block cannot be made.
int32_t ReadVariableParts(EditableObject* o, const uint8_t* b, int32_t at, int32_t available,
                          bool oneCharacterRule) {
    // The length byte itself must be in reach before it is read. A format of 4 characters then
    // takes 5 bytes, 6 with its padding.
    if (at + 1 > available) return -1;
    const uint8_t n = b[at];
    const int32_t formatBytes = RoundEven(n + 1);
    if (at + formatBytes > available) return -1;
    std::memcpy(o->formatText, b + at, size_t(n) + 1);
    // Asked for by fields only: a format that is one character from 16 to 31 is brought down to 0
    // to 15, so 0x12 becomes 0x02.
    if (oneCharacterRule && n == 1 && o->formatText[1] >= 16 && o->formatText[1] <= 31)
        o->formatText[1] = uint8_t(o->formatText[1] & 0x0F);
    at += formatBytes;

    // The record carries one help tip number at most, which goes to helpTipA; the other two stay
    // 0.
    o->helpTipA = o->helpTipB = o->helpTipC = 0;
    if (at + 2 > available) return -1;
    // The marker and its number take 4 bytes. Any other word is not consumed: it is already the
    // flag for the extended properties read next.
    if (LoadS16BE(b + at) == kHelpTipMarker) {
        if (at + 4 > available) return -1;
        o->helpTipA = LoadS16BE(b + at + 2);
        at += 4;
    }

    if (at + 2 > available) return -1;
    const int16_t hasExtras = LoadS16BE(b + at);
    at += 2;
    if (hasExtras == 0) return at;
    // The one byte more is the filter's length byte, which the next line reads. A filter of 7
    // characters makes a block of 68 + 8 = 76 bytes.
    if (at + kLegacyExtrasFixed + 1 > available) return -1;
    const uint8_t filter = b[at + kLegacyExtrasFixed];
    const int32_t extrasBytes = kLegacyExtrasFixed + RoundEven(filter + 1);
    if (at + extrasBytes > available) return -1;
    // Cleared, because the legacy bytes fill only part of the block and the rest has to read as 0.
    Handle block = NewHandleClear(kExtrasBlockSize);
    if (!block) return -1;
    uint8_t* x = reinterpret_cast<uint8_t*>(*block);
    std::memcpy(x, b + at, kLegacyExtrasFixed);
    // A numeric limit is an 80-bit extended number two bytes after its kind byte. It is rewritten
    // in place as a big-endian 64-bit double in the first 8 of those 10 bytes: 1.0 becomes
    // 3FF0000000000000. Limits of other kinds stay as stored.
    for (int32_t kindAt : {kExtrasMinimumKind, kExtrasMaximumKind}) {
        const uint8_t kind = x[kindAt];
        if (kind != kLimitNumber && kind != kLimitNumberAlt) continue;
        extended80 e;
        std::memcpy(e.bytes, x + kindAt + 2, 10);
        double d = 0;
        X80ToDouble(&e, &d);
        Store64BE(x + kindAt + 2, std::bit_cast<uint64_t>(d));
        x[kindAt + 1] = 0;
    }
    // An object of this generation has no scroll bars.
    x[7] = 0;
    x[68] = 0;
    x[kExtrasByte69] = 0;
    // In the record the filter follows the 68 fixed bytes directly, but in the block it has its
    // own place, so it is copied apart, with its length byte and without the padding.
    std::memcpy(x + kExtrasEntryFilter, b + at + kLegacyExtrasFixed, size_t(filter) + 1);
    o->SetExtendedProperties(block, o->IsVariable());
    return at + extrasBytes;
}

} // namespace

int32_t DrawingObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    // The answer is 34 whether or not the fields were read; the caller tells the two apart by
    // comparing it with the bytes available.
    if (available < kShapeRecordSize) return kShapeRecordSize;
    ReadShapeFields(this, bytes);
    return kShapeRecordSize;
}

int32_t MatrixObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kMatrixRecordSize) return kMatrixRecordSize;
    ReadShapeFields(this, bytes);
    rowCount = LoadS16BE(bytes + 34);
    columnCount = LoadS16BE(bytes + 36);
    return kMatrixRecordSize;
}

int32_t TextObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kTextRecordSize) return kTextRecordSize;
    bounds = LoadBounds(bytes);
    std::memcpy(backgroundPattern, bytes + 8, 8);
    // Byte 17 is not read: the face takes one byte and the font number starts at 18.
    face = bytes[16];
    fontNumber = LoadS16BE(bytes + 18);
    fontSize = LoadS16BE(bytes + 20);
    justification = LoadS16BE(bytes + 22);
    SetPaletteColors(this, bytes + 24);
    // Not stored in the record, so it is always set on.
    opaque = 1;
    // Read unsigned, so the length is 0 to 65535 and never negative. 5 characters make 30 + 6 = 36
    // bytes used, while the handle holds just the 5.
    const int32_t length = LoadU16BE(bytes + 28);
    const int32_t used = kTextRecordSize + RoundEven(length);
    if (used > available) return -1;
    // The new block is made and filled before the old text is disposed, so a failure leaves the
    // object's text as it was. A length of 0 gives an empty handle, not null.
    Handle block = NewHandle(length);
    if (!block) return -1;
    if (length > 0) std::memcpy(*block, bytes + kTextRecordSize, size_t(length));
    if (text) DisposeHandle(text);
    text = block;
    return used;
}

int32_t ImageObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kPictureRecordSize) return kPictureRecordSize;
    bounds = LoadBounds(bytes);
    const int32_t size = LoadS32BE(bytes + 8);
    if (size < 0) return -1;
    // Counted in 64 bits, since rounding up 0x7FFFFFFF would overflow 32.
    const int64_t even = int64_t(size) + (size & 1);
    if (even > int64_t(available) - kPictureRecordSize) return -1;
    // The padding byte is kept: a picture of 7 bytes gets a handle of 8.
    Handle block = NewHandle(Size(even));
    if (!block) return -1;
    if (even > 0) std::memcpy(*block, bytes + kPictureRecordSize, size_t(even));
    SetPicture(block);
    return kPictureRecordSize + int32_t(even);
}

int32_t GroupObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    // With exactly 8 bytes left the bounds are not read; BuildLegacyObjects then fails anyway,
    // because no type unit is left for the member list.
    if (available > kGroupRecordSize) bounds = LoadBounds(bytes);
    return kGroupRecordSize;
}

int32_t SubFormObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kSubformRecordSize) return kSubformRecordSize;
    bounds = LoadBounds(bytes);
    ConvertOldSubformFlags(this, LoadU16BE(bytes + 8));
    subformTable = LoadS16BE(bytes + 12);
    // The two names fill bytes 14 to 29 and 30 to 45; the last two bytes of the record are not
    // read.
    CopyFieldName(detailFormName, bytes + 14, kLegacyNameField);
    CopyFieldName(listFormName, bytes + 30, kLegacyNameField);
    return kSubformRecordSize;
}

int32_t FieldObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kFieldRecordSize) return available;
    bounds = LoadBounds(bytes);
    face = bytes[8];
    fontNumber = LoadS16BE(bytes + 10);
    fontSize = LoadS16BE(bytes + 12);
    fieldNumber = LoadS16BE(bytes + 14);
    entryByte = bytes[16];
    tableNumber = bytes[17];
    justification = bytes[19];
    // The raw byte; FinishFieldRecord later turns any nonzero value into 255 in the runtime
    // record.
    entryOption = bytes[20];
    SetPaletteColors(this, bytes + 22);
    methodId = LoadS16BE(bytes + 26);
    // The record stores no event mask. It is derived from the runtime type and whether byte 18 is
    // nonzero.
    GetDefaultEventMask(&eventMask, GetRuntimeType(), bytes[18] != 0);
    return ReadVariableParts(this, bytes, kFieldRecordSize, available, true);
}

int32_t VarObject::ReadLegacyRecord(const uint8_t* bytes, int32_t available) {
    if (available < kVariableRecordSize) return available;
    bounds = LoadBounds(bytes);
    std::memset(variableName, 0, sizeof variableName);
    // A length byte and up to 11 characters. A larger length is cut to 11, so that it never counts
    // past the bytes copied.
    std::memcpy(variableName, bytes + 8, 12);
    if (variableName[0] > 11) variableName[0] = 11;
    fontNumber = LoadS16BE(bytes + 20);
    face = bytes[22];
    // The sign of the size word is a flag of its own: -12 means size 12 with interprocess set.
    const int16_t size = LoadS16BE(bytes + 24);
    interprocess = size < 0 ? 1 : 0;
    fontSize = size < 0 ? int16_t(-size) : size;
    entryByte = bytes[26];
    // Read as signed, so a stored 0xFF means -1.
    justification = int8_t(bytes[27]);
    SetPaletteColors(this, bytes + 28);
    // Replaced before the runtime record is made, so FinishActiveRecord sees kind 0 and its focus
    // rule for that kind.
    displayKind = bytes[32] == kObsoleteDisplayKind ? 0 : bytes[32];
    displayOption = bytes[33];
    methodId = LoadS16BE(bytes + 34);
    entryOption = bytes[36];
    // The choice byte works the other way round from a field's: here zero makes the argument true.
    GetDefaultEventMask(&eventMask, GetRuntimeType(), bytes[37] == 0);
    varWordA = LoadS16BE(bytes + 38);
    varWordB = LoadS16BE(bytes + 40);
    return ReadVariableParts(this, bytes, kVariableRecordSize, available, false);
}
