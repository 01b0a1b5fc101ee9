// Saving records: the save-error flag and the size of a record's image stand yet.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The save-error flag of the running process: set by any failing step of a save (numbering
// the new record among them), so that the steps after it do not run. Saved per process.
extern uint8_t gSaveError;

// The bytes of the image a buffer packs into: 8 + 4 x field count, plus per field by the type
// held in its slot: alpha its length + 2 rounded down to even (from its handle when held out of
// line); real 10; text, picture and BLOB the handle's size + 4; date 6; boolean and integer 2;
// long integer and time 4; 64-bit integer 8; subtable 10 plus the image sizes of the field's
// sub-records. 0 for no buffer. The descriptor is not read yet.
int32_t RecordImageSize(Handle descriptor, Handle buffer);
