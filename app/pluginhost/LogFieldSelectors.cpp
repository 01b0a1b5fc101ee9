// Field values of records stored in the log file, as plug-ins read them: the record image a
// plug-in hands over in fHandle, with the log tag at fParam1 that gives its table and size, is
// unpacked into a temporary record and one field is read out of it, as text. The image is read
// only inside the live handle (the tag's size capped at it); an image the unpacker refuses
// answers its error and nothing more is done.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "access/RecordBuffers.h"
#include "pluginhost/SelectorHandlers.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kOffsetValueHandle = 2;
constexpr int16_t kLogTextLength = 80;

// A log record unpacked into a temporary buffer of its table, freed with the object.
class LogRecord {
public:
    ~LogRecord() {
        if (fBuffer) DisposeRecordBuffer(fDescriptor, fBuffer);
    }
    // Unpacks the image; false with fError set when there is none or the unpacker refuses it.
    bool Unpack(EngineBlock& block) {
        const auto* tag = reinterpret_cast<const PA_LogTag*>(block.fParam1);
        const DataFileContext* db = GetOpenDataFile();
        if (!db || !tag || !LiveHandleOf(block.fHandle)) {
            block.fError = kErrDamagedRecord;
            return false;
        }
        fDescriptor = tag->fTable >= 1 ? TableDescriptorOf(*db, tag->fTable) : nullptr;
        if (!fDescriptor) {
            block.fError = eER_InvalidFileNumber;
            return false;
        }
        std::vector<uint8_t> image;
        if (!ReadRecordImage(block.fHandle, tag->fSize, &image)) {
            block.fError = kErrDamagedRecord;
            return false;
        }
        const auto length = static_cast<int32_t>(image.size());
        gLastError = noErr;
        fBuffer = UnpackRecordImage(*db, fDescriptor, image.data(), length, kNoCurrentRecord,
                                    tag->fTable);
        if (!fBuffer) {
            block.fError = gLastError != 0 ? gLastError : kErrDamagedRecord;
            return false;
        }
        return true;
    }

    Handle fDescriptor = nullptr;
    Handle fBuffer = nullptr;
};

// The type of field n as the record's own slot holds it, kUndefined past its slots.
FieldType SlotType(Handle buffer, int32_t n) {
    const FieldSlot* slot = BufferSlot(buffer, n);
    return slot ? static_cast<FieldType>(slot->fType) : FieldType::kUndefined;
}

// The slot's value as text (numbers, dates in date format 4, times in time format 1): read
// through a copy of the descriptor that calls the field an alpha.
void ValueAsText(Handle descriptor, Handle buffer, int32_t n, uint8_t* text) {
    Handle asAlpha = descriptor;
    if (HandToHand(&asAlpha) != noErr) return;
    auto* field = reinterpret_cast<uint8_t*>(*asAlpha) + FieldDescriptorOffset(n);
    field[kFieldTypeOffset] = static_cast<uint8_t>(FieldType::kAlpha);
    field[kFdAlphaLength] = 0;
    field[kFdAlphaLength + 1] = kLogTextLength;
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(asAlpha, buffer, n, value);
    DisposeHandle(asAlpha);
    CopyPString(text, 1 + kLogTextLength, value);
}

// Field n of the log record placed in the block as text; texts and pictures in a new handle.
void PlaceLogValue(EngineBlock& block, const LogRecord& r, int32_t n, FieldType type) {
    block.fString[0] = 0;
    switch (type) {
    case FieldType::kText:
    case FieldType::kPicture: {
        uint8_t value[kFieldValueBlockSize] = {0};
        GetFieldValue(AsStoredDescriptor(), r.fBuffer, n, value);
        uint32_t ref = 0;
        std::memcpy(&ref, value + kOffsetValueHandle, sizeof ref);
        block.fText.fHandle = CopyForPlugin(static_cast<Handle>(FromRef32(ref)));
        const Size size =
            block.fText.fHandle ? GetHandleSize(reinterpret_cast<Handle>(block.fText.fHandle)) : 0;
        block.fText.fSize = type == FieldType::kText && size <= INT16_MAX
                                ? static_cast<int16_t>(size)
                                : int16_t{-1};
        break;
    }
    case FieldType::kBlob:
    case FieldType::kSubtable:
    case FieldType::kUndefined:
        break;
    default:
        ValueAsText(r.fDescriptor, r.fBuffer, n, block.fString);
        break;
    }
}

// Field fParam2 of the log record, typed by the record's slot (asTable false) or by the
// table's descriptor; 4003 outside them.
void ReadLogField(EngineBlock& block, bool kindOnly, bool asTable) {
    LogRecord r;
    if (!r.Unpack(block)) return;
    const auto n = static_cast<int32_t>(block.fParam2);
    const int32_t count =
        asTable ? DescriptorFieldCount(r.fDescriptor) : BufferSlotCount(r.fBuffer);
    if (n < 1 || n > count || n > DescriptorFieldCount(r.fDescriptor)) {
        block.fError = eER_InvalidFieldNumber;
        return;
    }
    const FieldType type = asTable ? GetFieldType(r.fDescriptor, n) : SlotType(r.fBuffer, n);
    if (kindOnly) {
        block.fParam3 = static_cast<uint8_t>(type);
        return;
    }
    PlaceLogValue(block, r, n, type);
}

} // namespace

void LogFieldKindOp(EngineBlock& block) {
    ReadLogField(block, true, false);
}

void LogFieldOp(EngineBlock& block) {
    ReadLogField(block, false, false);
}

void LogFieldOfTableOp(EngineBlock& block) {
    ReadLogField(block, false, true);
}
