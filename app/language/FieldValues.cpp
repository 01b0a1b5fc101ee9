#include "language/FieldValues.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/RecordBuffers.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

bool ValidField(Handle table, Handle buffer, int16_t field) {
    return buffer && field >= 1 && field <= DescriptorFieldCount(table);
}

void Undefine(ValueCell* cell) {
    cell->fType = K::kUndefined;
    cell->fFiller = 0;
}

// A new handle with the bytes of the source (an empty one for none); null when memory fails.
Handle CopyOf(Handle source) {
    const Size size = source && *source ? GetHandleSize(source) : 0;
    Handle copy = NewHandle(size);
    if (copy && size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

int16_t LengthOf(Handle h) {
    const Size size = h && *h ? GetHandleSize(h) : 0;
    return static_cast<int16_t>(size > 32767 ? -1 : size);
}

} // namespace

ValueKind ValueKindOfFieldType(FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
        return K::kStringField;
    case FieldType::kReal:
        return K::kReal;
    case FieldType::kText:
        return K::kText;
    case FieldType::kPicture:
        return K::kPicture;
    case FieldType::kDate:
        return K::kDate;
    case FieldType::kBoolean:
        return K::kBoolean;
    case FieldType::kInteger:
        return K::kInteger;
    case FieldType::kLongInteger:
        return K::kLongint;
    case FieldType::kTime:
        return K::kTime;
    case FieldType::kInteger64:
        return K::kInteger64;
    case FieldType::kBlob:
        return K::kBlob;
    default:
        return K::kUndefined;
    }
}

bool FieldValueToCell(Handle table, Handle buffer, int16_t field, ValueCell* out,
                      bool keepInlineStrings) {
    if (!out) return false;
    Undefine(out);
    if (!ValidField(table, buffer, field)) return false;
    const FieldType type = GetFieldType(table, field);
    uint8_t block[kFieldValueBlockSize] = {};
    GetFieldValue(table, buffer, field, block);
    switch (type) {
    case FieldType::kAlpha: {
        const uint8_t length = std::min<uint8_t>(block[0], kMaxAlphaRead);
        if (keepInlineStrings) {
            out->fType = K::kStringField;
            out->uValue.fStringField.fString[0] = length;
            std::memcpy(out->uValue.fStringField.fString + 1, block + 1, length);
            return true;
        }
        Handle text = NewHandle(length);
        if (!text) return false;
        if (length) std::memcpy(*text, block + 1, length);
        out->fType = K::kText;
        out->uValue.fText.fSize = length;
        out->uValue.fText.fHandle = text;
        return true;
    }
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob: {
        uint32_t ref = 0;
        std::memcpy(&ref, block + 2, sizeof ref);
        Handle copy = CopyOf(FromRef32As<std::remove_pointer_t<Handle>>(ref));
        if (!copy) return false;
        if (type == FieldType::kText) {
            out->fType = K::kText;
            out->uValue.fText.fSize = LengthOf(copy);
            out->uValue.fText.fHandle = copy;
        } else {
            out->fType = type == FieldType::kPicture ? K::kPicture : K::kBlob;
            out->uValue.fPicture.fSize = int32_t(GetHandleSize(copy));
            out->uValue.fPicture.fHandle = copy;
        }
        return true;
    }
    case FieldType::kReal:
        out->fType = K::kReal;
        std::memcpy(&out->uValue.fReal, block, sizeof(double));
        return true;
    case FieldType::kDate:
        out->fType = K::kDate;
        std::memcpy(&out->uValue.fDate, block, sizeof(CellDate));
        return true;
    case FieldType::kBoolean: {
        int16_t word = 0;
        std::memcpy(&word, block, sizeof word);
        out->fType = K::kBoolean;
        out->uValue.fBoolean = word != 0;
        return true;
    }
    case FieldType::kInteger:
        out->fType = K::kInteger;
        std::memcpy(&out->uValue.fInteger, block, sizeof(int16_t));
        return true;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        out->fType = type == FieldType::kTime ? K::kTime : K::kLongint;
        std::memcpy(&out->uValue.fLongint, block, sizeof(int32_t));
        return true;
    case FieldType::kInteger64:
        out->fType = K::kInteger64;
        std::memcpy(&out->uValue.fInteger64.fHigh, block, 4);
        std::memcpy(&out->uValue.fInteger64.fLow, block + 4, 4);
        return true;
    default:
        return false;
    }
}

int32_t StoreFieldValue(Handle table, Handle buffer, int16_t field, const ValueCell& cell,
                        VIntlMgr*) {
    if (!ValidField(table, buffer, field)) return -1;
    const FieldType type = GetFieldType(table, field);
    const K kind = ValueKindOfFieldType(type);
    uint8_t block[kFieldValueBlockSize] = {};
    if (type == FieldType::kAlpha) {
        uint8_t text[256] = {};
        if (cell.fType == K::kStringField) {
            std::memcpy(text, cell.uValue.fStringField.fString,
                        std::min<size_t>(kStringFieldSize,
                                         size_t(cell.uValue.fStringField.fString[0]) + 1));
            text[0] = std::min<uint8_t>(text[0], kStringFieldMax);
        } else if (cell.fType == K::kString) {
            std::memcpy(text, cell.uValue.fString.fString,
                        size_t(cell.uValue.fString.fString[0]) + 1);
        } else if (cell.fType == K::kText) {
            Handle h = cell.uValue.fText.fHandle.get();
            const Size size = h && *h ? std::min<Size>(GetHandleSize(h), 255) : 0;
            text[0] = uint8_t(size);
            if (size) std::memcpy(text + 1, *h, size_t(size));
        } else {
            return -1;
        }
        const int16_t room = FieldAlphaLength(table, field);
        if (room >= 0 && text[0] > room) text[0] = uint8_t(room);
        std::memcpy(block, text, size_t(text[0]) + 1);
        SetFieldValue(table, buffer, field, block);
        return 0;
    }
    if (cell.fType != kind || kind == K::kUndefined) return -1;
    switch (kind) {
    case K::kText:
    case K::kPicture:
    case K::kBlob: {
        Handle copy = CopyOf(kind == K::kText ? cell.uValue.fText.fHandle.get()
                                              : cell.uValue.fPicture.fHandle.get());
        if (!copy) return memFullErr;
        const int16_t length = LengthOf(copy);
        std::memcpy(block, &length, sizeof length);
        const uint32_t ref = ToRef32(copy);
        std::memcpy(block + 2, &ref, sizeof ref);
        break;
    }
    case K::kReal:
        std::memcpy(block, &cell.uValue.fReal, sizeof(double));
        break;
    case K::kDate:
        std::memcpy(block, &cell.uValue.fDate, sizeof(CellDate));
        break;
    case K::kBoolean: {
        const int16_t word = cell.uValue.fBoolean ? 1 : 0;
        std::memcpy(block, &word, sizeof word);
        break;
    }
    case K::kInteger:
        std::memcpy(block, &cell.uValue.fInteger, sizeof(int16_t));
        break;
    case K::kLongint:
    case K::kTime:
        std::memcpy(block, &cell.uValue.fLongint, sizeof(int32_t));
        break;
    case K::kInteger64:
        std::memcpy(block, &cell.uValue.fInteger64.fHigh, 4);
        std::memcpy(block + 4, &cell.uValue.fInteger64.fLow, 4);
        break;
    default:
        return -1;
    }
    SetFieldValue(table, buffer, field, block);
    return 0;
}
