// The operations on record buffers (the layout is the engine's: storage/Records.h):
// making, freeing and copying buffers, reading and writing field values by type with the
// conversions a changed structure needs, the sub-record chains of subtable fields, and change
// stamps.
//
// Every operation takes the table (or subtable) descriptor first; where noted it may be null or
// the as-stored marker (AsStoredDescriptor()), and the operation then uses the types held in
// the slots. A field number beyond a real descriptor's field count reads as empty and stores
// nothing; reading with no buffer, field 0 or beyond the buffer's slots answers the empty value
// of the type, storing with no buffer or field 0 does nothing, and storing beyond the slots (a
// record written before fields were added) extends the buffer.
//
// Value exchange block: GetFieldValue and SetFieldValue exchange a value in the caller's block,
// host order, in the form of the type, and write only the bytes of that form:
//   alpha              a length-byte string (at most 80 characters when read): 81 bytes
//   real               an 8-byte double
//   text, picture,     a 16-bit length (-1 above 32767 bytes, 0 for none) and the 32-bit handle
//   BLOB               at 2 (the buffer's own; a stored handle passes to the buffer)
//   date               three 16-bit words: day, month, year
//   boolean, integer   a 16-bit word
//   long integer, time a 32-bit word
//   subtable           the 32-bit head of the all-records chain
//   64-bit integer     two 32-bit words, high word first
// A field of no known type (kUndefined and the types without data) writes nothing.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/Records.h"

struct DataFileContext;

// The largest block a value takes (an alpha being stored).
constexpr int32_t kFieldValueBlockSize = 256;
constexpr int32_t kMaxAlphaRead = 80;
// The engine error of a picture slot marked unreadable.
constexpr OSErr kErrUnreadablePicture = -4000;
// Date format of DateToText and time format of TimeToText for the text of a changed type.
constexpr int32_t kConversionDateFormat = 4;
constexpr int32_t kConversionTimeFormat = 1;

// A new buffer for the descriptor's current definition: every field empty at its data offset,
// every change bit set (bit 0: a new record), the modified bits clear but bit 0. Null when memory
// is short (nothing is left allocated). With a database given, the loaded sub-record state of the
// table's subtables in that database is reset afterwards (null: no reset).
void NewRecordBuffer(Handle descriptor, Handle* buffer, const DataFileContext* resetSubtablesIn);
// Frees the buffer and everything it owns (descriptor may be null or as stored; buffer null).
void DisposeRecordBuffer(Handle descriptor, Handle buffer);
// Clears the modified bits but bit 0.
void ClearRecordChangeBits(Handle descriptor, Handle buffer);
// Clears field n's modified bit alone (n 1 to the buffer's fields; others are left).
void ClearFieldChangeBit(Handle descriptor, Handle buffer, int32_t n);
// Whether a field of the buffer or of one of its sub-records changed since loading.
bool RecordBufferHasChanges(Handle descriptor, Handle buffer);

void GetFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value);
// The same from the loaded-values copy when the buffer has one.
void GetLoadedFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value);
// Stores the value (the sign of n is ignored); marks the field changed and modified and the
// table state's record changed.
void SetFieldValue(Handle descriptor, Handle buffer, int32_t n, const void* value);

// The heads of a subtable field's sub-selection and deleted chains (none when the field is not a
// subtable of the buffer); the setters extend the buffer when it has fewer slots.
Handle GetSubrecordChain(Handle descriptor, Handle buffer, int32_t n);
void SetSubrecordChain(Handle descriptor, Handle buffer, int32_t n, Handle head);
Handle GetDeletedSubrecordChain(Handle descriptor, Handle buffer, int32_t n);
void SetDeletedSubrecordChain(Handle descriptor, Handle buffer, int32_t n, Handle head);
// Removes the field's current sub-record (the running process's, for the descriptor, in the
// database's per-field information) from the parent: a sub-record never stored is freed, any
// other goes onto the deleted chain.
void DeleteSubrecord(const DataFileContext& db, Handle descriptor, Handle buffer, int32_t n,
                     bool dropSubselection);

// A new buffer with the source's values (*copy null when memory runs short): texts, pictures and
// BLOBs only with copyLargeValues, the sub-records only with copySubrecords (the current
// sub-record marked as the database's per-field information names it).
void CopyRecordBuffer(const DataFileContext& db, Handle descriptor, Handle source, Handle* copy,
                      bool copySubrecords, bool copyLargeValues);

// The buffer's serial in the high 16 bits, the field's change counter in the low 16 (0 for field
// 0 or beyond the slots); 0 for no buffer.
uint32_t FieldChangeStamp(Handle buffer, int32_t n);
