/*
 * Lets commands read parameter cells and fill the result cell without handling each kind's layout
 * themselves. ValueParameter finds the cell, the reading functions turn it into bytes or integers,
 * and the Store functions look at the kind preset in the result, so a caller must leave that kind
 * in place until it stores. A kind that a reading function does not handle counts as empty or 0,
 * not as an error.
 */
#include "commands/TextCells.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/CommandCall.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

// The recorded size may be negative or exceed the block, so it is held to the handle's size: a
// size of 50 over a 20-byte handle reads 20 bytes.
int32_t HeldTextLength(const ValueCell& cell) {
    const Handle handle = cell.uValue.fText.fHandle;
    if (!handle) return 0;
    return std::clamp<int32_t>(cell.uValue.fText.fSize, 0,
                               static_cast<int32_t>(GetHandleSize(handle)));
}

} // namespace

const ValueCell* ValueParameter(const CommandCall* call, int16_t n) {
    if (!call || !call->parameters || n < 1 || n > call->parameterCount) return nullptr;
    const auto* record = static_cast<const uint8_t*>(call->parameters[n - 1]);
    // The flag is read from the raw record before the cast, because a record with a nonzero flag
    // must not be read as a value cell.
    if (!record || record[kParameterFlagAt] != 0) return nullptr;
    return reinterpret_cast<const ValueCell*>(record);
}

bool IsTextCell(const ValueCell& cell) {
    return cell.fType == K::kText || cell.fType == K::kString;
}

int32_t TextLengthOf(const ValueCell& cell) {
    if (cell.fType == K::kText) return HeldTextLength(cell);
    if (cell.fType == K::kString) return cell.uValue.fString.fString[0];
    if (cell.fType == K::kStringField)
        return std::min<int32_t>(cell.uValue.fStringField.fString[0], kStringFieldMax);
    return 0;
}

std::vector<uint8_t> TextBytesOf(const ValueCell& cell) {
    const int32_t length = TextLengthOf(cell);
    const uint8_t* bytes = nullptr;
    if (cell.fType == K::kText && length > 0)
        bytes = reinterpret_cast<const uint8_t*>(*cell.uValue.fText.fHandle.get());
    else if (cell.fType == K::kString)
        bytes = cell.uValue.fString.fString + 1;
    else if (cell.fType == K::kStringField)
        bytes = cell.uValue.fStringField.fString + 1;
    if (!bytes || length <= 0) return {};
    // The copy lets callers allocate or resize handles afterwards; a pointer into the text's block
    // could go stale when that block moves.
    return {bytes, bytes + length};
}

int32_t InlineCapacity(const ValueCell& cell) {
    return std::clamp<int32_t>(cell.uValue.fString.fSize, 0, kInlineStringChars);
}

int16_t ParameterShort(const ValueCell& cell) {
    if (cell.fType == K::kReal) {
        const double real = cell.uValue.fReal; // the cell's payload is only 2-byte aligned
        return RoundToShort(&real);
    }
    // The cast keeps the low 16 bits and does not clamp: 65,537 gives 1 and 40,000 gives -25,536.
    return static_cast<int16_t>(ParameterLong(cell));
}

int32_t ParameterLong(const ValueCell& cell) {
    switch (cell.fType) {
    case K::kLongint:
    case K::kTime:
        return cell.uValue.fLongint;
    case K::kInteger64:
        return static_cast<int32_t>(cell.uValue.fInteger64.fLow);
    case K::kReal: {
        const double real = cell.uValue.fReal;
        return RoundToLong(&real);
    }
    default:
        return 0;
    }
}

void StoreNewText(ValueCell& result, const uint8_t* bytes, int32_t length) {
    // No text holds more: a longer one would wrap its 16-bit length.
    if (length < 0 || length > kTextMax) length = 0;
    result.fType = K::kText;
    // The size stays 0 until the bytes are in place, so a failed allocation leaves a consistent
    // empty text.
    result.uValue.fText.fSize = 0;
    Handle text = NewHandleNoReserve(length);
    result.uValue.fText.fHandle = text;
    if (!text) return;
    if (length > 0) std::memcpy(*text, bytes, static_cast<size_t>(length));
    result.uValue.fText.fSize = static_cast<int16_t>(length);
}

void StoreTextResult(ValueCell& result, const uint8_t* bytes, int32_t length) {
    if (result.fType != K::kString) {
        StoreNewText(result, bytes, length);
        return;
    }
    // With capacity 10, a 14-byte text stores 10 bytes and the length byte 10, so the length
    // always matches what was copied.
    const int32_t n = std::clamp<int32_t>(length, 0, InlineCapacity(result));
    if (n > 0) std::memmove(result.uValue.fString.fString + 1, bytes, static_cast<size_t>(n));
    result.uValue.fString.fString[0] = static_cast<uint8_t>(n);
}

void StoreNumberResult(ValueCell& result, double value) {
    if (result.fType == K::kLongint) {
        result.uValue.fLongint = RoundToLong(&value);
        return;
    }
    result.fType = K::kReal;
    result.uValue.fReal = value;
}

void StoreLongResult(ValueCell& result, int32_t value) {
    if (result.fType == K::kLongint) {
        result.uValue.fLongint = value;
        return;
    }
    result.fType = K::kReal;
    result.uValue.fReal = value;
}

std::optional<FourCharCode> FourCharParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return std::nullopt;
    Str255 text = {0};
    // The length byte is copied too, at most 256 bytes in all, which is exactly what a Str255
    // holds.
    if (cell->fType == K::kString)
        std::memcpy(text, cell->uValue.fString.fString,
                    size_t(cell->uValue.fString.fString[0]) + 1);
    else if (!ValueToString255(*cell, text))
        text[0] = 0;
    // Characters past the fourth are ignored: "TEXT" gives 0x54455854.
    if (text[0] < 4) return std::nullopt;
    return FourCharCode(text[1]) << 24 | FourCharCode(text[2]) << 16 | FourCharCode(text[3]) << 8 |
           FourCharCode(text[4]);
}
