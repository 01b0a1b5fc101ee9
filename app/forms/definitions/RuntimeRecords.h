// The allocators of the runtime form records (shell/windows/FormRecords.h) and the steps that
// every layout object's MakeRuntimeRecord shares.
//
// Each allocator answers a new record handle with its defaults, or null when memory is short;
// the memory error is then in the application's last-error word (gLastError). The common part
// of a new record: next and runtime object 0, inherited table and form 0, flags bits 0x40 and
// 0x80 clear, an empty name; the rest of the record 0 unless the allocator says otherwise.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

// Type 1 with a display format of formatLength characters (empty: 0); editable long -2.
FormRecordHandle NewFieldRecord(int32_t formatLength = 0);
// Types 2, 3, 4 and 6.
FormRecordHandle NewRectRecord();
FormRecordHandle NewRoundRectRecord();
FormRecordHandle NewOvalRecord();
FormRecordHandle NewLineRecord();
// Type 19.
FormRecordHandle NewMatrixRecord();
// Type 5 (a group box is this record with type 20): opaque 1.
FormRecordHandle NewTextRecord();
// Type 9 with a display format of formatLength characters: frame tick -1, editable long -2.
FormRecordHandle NewActiveObjectRecord(int32_t formatLength = 0);
// Type 10 (a library picture is this record with type 21).
FormRecordHandle NewPictureRecord();
// Type 11.
FormRecordHandle NewSubformRecord();
// Type 17: event mask 0x1EBD3FFF / 0, header byte 1, horizontal and vertical size -1, maximum
// width and height 0x7FFF, bounds empty, a page table for page 0 alone (0, 0).
FormRecordHandle NewFormHeaderRecord();
// Type 18.
FormRecordHandle NewGroupRecord();
// Resets the common part of an existing record as a new record has it; type, option byte, row
// display mode and bounds stay.
void ClearRecordHeader(FormRecordHandle record);

// Resizes a header's page table to hold pages 0..pageCount (the new pairs 0, 0) and sets its
// page count; false, nothing changed, when memory is short (gLastError holds the error).
bool SetFormHeaderPageCount(FormRecordHandle header, int16_t pageCount);

// The common steps: bounds, the name (at most 31 characters), option byte, row display mode and
// the hidden flag.
void FillRecordCommon(FormRecordHandle record, const Rect& bounds, const unsigned char* name,
                      uint8_t optionByte, uint8_t rowDisplayMode, bool hidden);
// The look pair of a record: the control-look handler of the theme look and the theme variant
// widened; both 0 when themeLook and themeVariant are both 0.
struct RecordLook {
    uint32_t handler;
    int32_t variant;
};
RecordLook ResolveRecordLook(int16_t themeLook, int16_t themeVariant);

// A drag-and-drop object when the object is draggable or droppable (attribute 1024 when
// droppable, one entry "__OBJECTKz__" with both flags), stored in *field as its reference;
// otherwise *field is 0. False when the object or its entry could not be made (nothing kept).
bool MakeRecordDragDrop(bool draggable, bool droppable, uint32_t* field);
// The name of a form object's drag-and-drop entry, "__OBJECTKz__", zero-terminated.
constexpr UniChar kObjectDragDropName[] = {'_', '_', 'O', 'B', 'J', 'E', 'C',
                                           'T', 'K', 'z', '_', '_', 0};
// The drop attribute of a droppable object's properties.
constexpr uint32_t kDroppableAttribute = 1024;

// The display format of a field or active object: a format that begins with ':' and has to be
// resolved (resolve) is taken as a label reference of at most 40 characters and replaced by its
// text (a format that holds no reference is stored whole); the record is resized to hold the
// result and stores it. False when the resize failed (the record is as it was).
bool StoreRecordDisplayFormat(FormRecordHandle record, int32_t fixedSize,
                              const unsigned char* format, bool resolve);
// The most characters of a display format taken for its label reference.
constexpr int32_t kLabelFormatMax = 40;
