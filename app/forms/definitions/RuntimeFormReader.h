// The runtime reader: a form definition stream (FormStream.h) turned into the runtime records of
// a loaded form (shell/windows/FormRecords.h): one form header with a chain of object records
// per page. Each object chunk becomes a layout object that reads itself, gives its record and is
// dropped; the reader keeps the pages and finishes every object group.
//
// Rules of the result:
//  - the header exists from 'PAG#' on; an object before it, a header that cannot be made, or
//    a FORM 'OBJG' that opens a page after page 0 before any record of it ends the read with
//    -36 or the memory error;
//  - the records of page p form page p's chain in stream order; page 0's chain ends with 0;
//    the header's next link is page 1's first record;
//  - a stream without 'FLAG' takes the properties a 'FLAG' of its first two fields gives
//    (sizes -5 and 0x7FFF, the new form's event mask);
//  - when reading fails nothing is answered: every record made so far is disposed.
//
// Object groups: the anchor of a FORM 'OBJG' is the record linked last on the page when it
// opens (in the writer's streams the group's own record), else the group record met first in
// it. When the group ends, active objects of display kinds 3, 9 and 20 from the anchor on point
// at the anchor; the scrollable areas (kind 6) are linked each to the one before, the rightmost
// moves to the end of the chain and alone keeps its scroll bar, and all of them take the line
// height and the height of the one with the tallest font.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/definitions/FormChunks.h"
#include "shell/windows/FormRecords.h"

// The header record of the stream in data (the caller owns it and every record), or null. The
// chunk layer's result (the client's stop counting as 0), -36, or the memory error goes to the
// application's last-error word.
FormRecordHandle ParseFormDefinition(Handle data);

// The runtime FORM handler: 'LAYO' and 'OBJG' groups, the rest skipped. Its context's client is
// the reader's FormReadState.
int32_t ReadFormChunkForRuntime(IffContext* context);

// The display kind of active objects shown as scrollable areas, and those that point at their
// group's record.
constexpr uint8_t kScrollableAreaDisplayKind = 6;
