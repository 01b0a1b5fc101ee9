// The drawing of fields and active objects from their runtime records and current values: an
// active object by its display kind, mostly as a whole control through its look descriptor, a
// field by its type, and a field of a list row from given arrays. The values themselves are
// drawn by the renderers of ValueRenderers.h; what the drawing needs of the runtime object comes
// through IFormObjectDrawing (StaticObjectDrawing.h).
#pragma once

#include <kzmac/MacMemory.h>

#include "shell/windows/FormRecords.h"

struct DataFileContext;

// True for an active object of display kind 21, and of kind 26 unless its look handler resolves
// to look 1, 4 or 5 (a null handler is the current look's); false for every other record.
bool IsTextEntryObject(FormRecordHandle record);

// Draws an active object (type 9) by its display kind, then its frame; a plug-in area draws
// itself. current is the entry context's current object (null: none), which decides the
// default rings of buttons. Nothing for a hidden object or another record type.
//
// The default button of the theme look (kind 28 in look 5) is drawn by its system control
// (the record's control reference), which this drawing only asks for a redraw: the control's
// 'KzV6'/'SREC' property names a 32-byte block (bytes 0-3 the draw handler's offscreen world,
// 12-19 the rectangle, 20-23 1 when the rectangle was given, 28-31 1 to ask for a redraw). A
// property that names no live block of 32 bytes is replaced by a new cleared block; the one it
// named is left alone. The block stays the control's (the control's owner disposes of it).
void DrawControlFormObject(FormRecordHandle record, FormRecordHandle current);
// Draws a field (type 1): background, value when asked (text, boolean through the look, or
// picture), frame. Nothing for a hidden field or another record type.
void DrawEnterableObjectValue(FormRecordHandle record, bool drawValue);
// Draws a field's value taken from given arrays instead of the current record: the descriptor
// array of the record's table (a table's field descriptor block: a 16-bit field count, then one
// 66-byte descriptor per field with its type at byte 62) and the data array (one 32-bit text
// handle reference, or a boolean code 1 true, 2 false, 0 mixed, per field, from field 1). The
// descriptor array of a record of table t > 0 is read only when it is table t's of the database.
void DrawFormObjectWithLook(const DataFileContext* db, FormRecordHandle record, Handle descriptors,
                            Handle data);
