/*
 * Allocates the runtime records and supplies the steps that the record builders share. NewRecord
 * makes a zeroed block with its type set, and the New... functions add the few defaults that are
 * not zero. The remaining functions work on an existing record: they fill or clear its common
 * part, resolve its look, make its drag and drop properties, or resize it for pages or a display
 * format. The two resizing functions may move the block, so callers must read their record
 * pointers again afterwards.
 */
#include "forms/definitions/RuntimeRecords.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "forms/definitions/LabelReferences.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/VUniString.h"
#include "ui/VDragDropProperties.h"

namespace {

FormRecordHandle NewRecord(uint8_t type, int32_t size) {
    Handle block = NewHandleChecked(size);
    if (!block) return nullptr;
    // Builders rely on the zeroes: references not yet filled in are 0, which matters when a
    // half-made record is disposed.
    std::memset(*block, 0, size_t(size));
    auto record = reinterpret_cast<FormRecordHandle>(block);
    (*record)->type = type;
    return record;
}

FormRecordHandle NewShape(uint8_t type) {
    return NewRecord(type, sizeof(ShapeRecord));
}

// Keeps the room for a format within what a Pascal string can hold: -4 gives 0 and 300 gives 255.
int32_t FormatLength(int32_t length) {
    return length < 0 ? 0 : length > 255 ? 255 : length;
}

} // namespace

FormRecordHandle NewFieldRecord(int32_t formatLength) {
    FormRecordHandle record =
        NewRecord(kFieldRecordType, kFieldRecordFixedSize + FormatLength(formatLength));
    if (record) RecordAs<FieldRecord>(record)->editableLong = -2;
    return record;
}

FormRecordHandle NewRectRecord() {
    return NewShape(kRectRecordType);
}
FormRecordHandle NewRoundRectRecord() {
    return NewShape(kRoundRectRecordType);
}
FormRecordHandle NewOvalRecord() {
    return NewShape(kOvalRecordType);
}
FormRecordHandle NewLineRecord() {
    return NewShape(kLineRecordType);
}

FormRecordHandle NewMatrixRecord() {
    return NewRecord(kMatrixRecordType, sizeof(MatrixRecord));
}

FormRecordHandle NewTextRecord() {
    FormRecordHandle record = NewRecord(kTextRecordType, sizeof(TextRecord));
    if (record) RecordAs<TextRecord>(record)->opaque = 1;
    return record;
}

FormRecordHandle NewActiveObjectRecord(int32_t formatLength) {
    FormRecordHandle record = NewRecord(kActiveObjectRecordType,
                                        kActiveObjectRecordFixedSize + FormatLength(formatLength));
    if (record) {
        RecordAs<ActiveObjectRecord>(record)->frameTick = -1;
        RecordAs<ActiveObjectRecord>(record)->editableLong = -2;
    }
    return record;
}

FormRecordHandle NewPictureRecord() {
    return NewRecord(kPictureRecordType, sizeof(PictureRecord));
}

FormRecordHandle NewSubformRecord() {
    return NewRecord(kSubformRecordType, sizeof(SubformRecord));
}

FormRecordHandle NewFormHeaderRecord() {
    // The header starts with room for no pages; SetFormHeaderPageCount makes the room later.
    FormRecordHandle record = NewRecord(kFormHeaderRecordType, FormHeaderSize(0));
    if (!record) return nullptr;
    FormHeaderRecord* header = RecordAs<FormHeaderRecord>(record);
    header->eventMask = kNewFormHeaderEventMask;
    header->headerByte = 1;
    header->horizontalSize = -1;
    header->verticalSize = -1;
    header->maximumWidth = 0x7FFF;
    header->maximumHeight = 0x7FFF;
    return record;
}

FormRecordHandle NewGroupRecord() {
    return NewRecord(kGroupRecordType, sizeof(GroupRecord));
}

// Resets the links and inherited references without disposing what they point to. Type, bounds and
// the flags outside kFormRecordClearedFlags are kept.
void ClearRecordHeader(FormRecordHandle record) {
    if (!record || !*record) return;
    FormObjectRecord* common = *record;
    common->next = 0;
    common->runtimeObject = 0;
    common->inheritedTable = 0;
    common->inheritedForm = 0;
    common->flags &= uint8_t(~kFormRecordClearedFlags);
    std::memset(common->name, 0, sizeof common->name);
}

bool SetFormHeaderPageCount(FormRecordHandle header, int16_t pageCount) {
    if (!header || pageCount < 0) return false;
    auto block = reinterpret_cast<Handle>(header);
    const int32_t oldSize = GetHandleSize(block);
    const int32_t newSize = FormHeaderSize(pageCount);
    // If the resize fails, the old page count still stands and still matches the block.
    if (SetHandleSizeChecked(block, newSize) != noErr) return false;
    // Growing from 2 to 5 pages zeroes only the added bytes and keeps what was there; shrinking
    // cuts the end off. The block is reached through its handle again because the resize may have
    // moved it.
    if (newSize > oldSize) std::memset(*block + oldSize, 0, size_t(newSize - oldSize));
    RecordAs<FormHeaderRecord>(header)->pageCount = pageCount;
    return true;
}

void FillRecordCommon(FormRecordHandle record, const Rect& bounds, const unsigned char* name,
                      uint8_t optionByte, uint8_t rowDisplayMode, bool hidden) {
    FormObjectRecord* common = *record;
    common->bounds = bounds;
    std::memset(common->name, 0, sizeof common->name);
    if (name) {
        // A longer name is cut to kFormRecordNameMax, and its length byte is set to match. A null
        // name leaves the zeroed, empty one.
        const uint8_t length = name[0] > kFormRecordNameMax ? kFormRecordNameMax : name[0];
        common->name[0] = length;
        std::memcpy(common->name + 1, name + 1, length);
    }
    common->optionByte = optionByte;
    common->rowDisplayMode = rowDisplayMode;
    // Only the hidden bit is set or cleared, so other flags already in the record survive.
    if (hidden)
        common->flags |= kFormRecordHiddenFlag;
    else
        common->flags &= uint8_t(~kFormRecordHiddenFlag);
}

RecordLook ResolveRecordLook(int16_t themeLook, int16_t themeVariant) {
    if (themeLook == 0 && themeVariant == 0) return {0, 0};
    VI_Handler* look = gLookManager ? gLookManager->GetHandler(themeLook) : nullptr;
    // If there is no look manager, or it has no handler for the look, the handler is 0 but the
    // variant is still passed on. The cast to VObject fixes which base address the reference
    // holds, so readers must convert back from VObject.
    return {ToRef32(static_cast<VObject*>(look)), themeVariant};
}

bool MakeRecordDragDrop(bool draggable, bool droppable, uint32_t* field) {
    *field = 0;
    // With neither property wanted the field stays 0 and the answer is true, so false means
    // failure only.
    if (!draggable && !droppable) return true;
    auto* properties = new VDragDropProperties;
    // The object can exist without its block, so both are checked; the delete accepts a null
    // pointer.
    if (!properties || !properties->GetBlock()) {
        delete properties;
        return false;
    }
    if (droppable) properties->AddAttributes(kDroppableAttribute);
    VStr<32> name;
    // The properties belong to this function until the entry is added, so a failure deletes them
    // and leaves *field at 0. On success the record that takes the reference holds them.
    if (!name.FromUniCString(kObjectDragDropName) ||
        !properties->AddEntry(draggable, droppable, name)) {
        delete properties;
        return false;
    }
    *field = ToRef32(static_cast<VObject*>(properties));
    return true;
}

bool StoreRecordDisplayFormat(FormRecordHandle record, int32_t fixedSize,
                              const unsigned char* format, bool resolve) {
    Str255 text = {0};
    if (format) std::memcpy(text, format, size_t(format[0]) + 1);
    // Only a format that starts with ':' is looked up, and only if the caller allows it.
    if (resolve && text[0] > 0 && text[1] == ':') {
        Str255 label;
        std::memcpy(label, text, size_t(text[0]) + 1);
        // At most kLabelFormatMax characters are looked up. If they resolve, the result replaces
        // the whole format, including any part beyond that limit.
        if (label[0] > kLabelFormatMax) label[0] = kLabelFormatMax;
        Str255 written;
        std::memcpy(written, label, sizeof written);
        ResolveIndexedStringReference(label);
        // A format that holds no reference is kept whole, past the part looked at.
        if (std::memcmp(written, label, size_t(label[0]) + 1) != 0)
            std::memcpy(text, label, size_t(label[0]) + 1);
    }
    auto block = reinterpret_cast<Handle>(record);
    // The fixed size already includes the format's length byte, its last byte. A format of 5
    // characters makes the block fixedSize + 5 bytes, and 6 bytes are copied from offset fixedSize
    // - 1. An empty or null format leaves the fixed size with a zero length byte.
    if (SetHandleSizeChecked(block, fixedSize + text[0]) != noErr) return false;
    std::memcpy(*block + fixedSize - 1, text, size_t(text[0]) + 1);
    return true;
}
