// Table and field descriptors: the structure resource 'FIKz' that describes a table or a
// subtable, read and written field by field. The resource is held in memory big-endian, like
// every structure resource (a swapped structure file converts it with swap template 13 on
// reading and before writing); the handles the loader stores in it are 32-bit references,
// big-endian as well.
//
// TableDescriptor (30-byte header, then n field descriptors):
//   0   field count n (int16, 0 to 511)
//   2   carried as stored (16 bits)
//   4   id of the table's 'TFKz' resource, its field display information (int16)
//   6   table number (int16): 0 in a subtable, and in a table until the open stores it
//   8   variable-data flag (byte: 1 when the table has text, picture or BLOB fields)
//   9   subtable flag (byte: 1 when the table has subtable fields)
//   10  handle of the loaded 'TFKz' resource (32-bit reference; 0 in a new table)
//   14  the table's box in the structure editor: top, left, bottom, right (int16 each)
//   22  fixed data size of a record (int16)
//   24  carried as stored (16 bits)
//   26  load-before-delete flag (byte; 0: a record may be deleted without loading it)
//   27  carried as stored (3 bytes)
//   30  field i (1-based) at 30 + 66 x (i - 1)
//
// FieldDescriptor (66 bytes):
//   0   name: a length-byte string of at most 31 characters (32 bytes)
//   32  type (byte, FieldType), 33 carried as stored (byte)
//   34  declared alpha length (int16), 36 offset of the field's data in the fixed data (int16)
//   38  carried as stored (16 bits)
//   40  a subtable field: handle of the subtable's descriptor (32-bit reference, stored by the
//       loader); any other field: related table number (int16) at 40 and related field number
//       (int16) at 42, 0 for no relation
//   44  index number (int16), 46 carried as stored (16 bits)
//   48  a subtable field: definition id of the subtable's 'FIKz' (int16); any other field: the
//       attribute flags (byte: kFieldIndexed, kFieldUnique, kFieldIndexBeingBuilt,
//       kFieldHidden) and at 49 the relation flags (byte: kRelation…)
//   50  a subtable field: hidden from field lists (byte); a relation field: the depth d of the
//       path to the related field through subtables (int16, 0 to 4)
//   52  a relation field with d > 0: the related field number at 42 names a subtable field of
//       the related table, and these d field numbers (int16 each, offsets 52 to 59) continue the
//       path, the last naming the related field; otherwise carried as stored
//   60  field flags (16 bits), 62 carried as stored (4 bytes)
//
// Swap template 13 converts the header's words and longs and each field descriptor as words at
// 34, 36, 40, 42, 44, 48, 50 and 52 to 60: a template cannot choose by the type byte, so in a
// swapped file the two flag bytes at 48 of a non-subtable field, and the hidden byte of a
// subtable field (at 51), lie exchanged; read back they are where the table above puts them.
//
// Rules (checked by CheckTableDescriptor, over a descriptor and its subtables):
//   F1 the header and every field descriptor lie inside the handle; 0 <= n <= 511.
//   F2 the fixed data size is not negative, and the data of every field of a fixed-size type
//      lies inside it (an alpha's room is its declared length + 2, rounded down to even).
//   F3 a name holds at most 31 characters.
//   F4 a relation's path depth lies between 0 and 4.
//   F5 a subtable field holds no descriptor or one that keeps these rules, with no descriptor
//      met twice on one path and at most kMaxSubtableDepth levels of subtables.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

// Field types: one byte in field descriptors, record images and record buffers.
enum class FieldType : uint8_t {
    kAlpha = 0,
    kReal = 1,
    kText = 2,
    kPicture = 3,
    kDate = 4,
    kUndefined = 5,
    kBoolean = 6,
    kSubtable = 7,
    kInteger = 8,
    kLongInteger = 9,
    kNone = 10, // the picture code of the plug-in interface; no data
    kTime = 11,
    kIndexableNoData = 24,
    kInteger64 = 25,
    kBlob = 30,
};

// Texts, pictures and BLOBs: their data lies in the variable part of a record.
constexpr bool IsVariableFieldType(FieldType type) {
    return type == FieldType::kText || type == FieldType::kPicture || type == FieldType::kBlob;
}
// Alpha, real, date, boolean, integer, long integer, time, 24 and 64-bit integer.
bool IsIndexableFieldType(FieldType type);
// The indexable types whose fields give index keys: all but 24, which holds no data.
bool IsKeyedFieldType(FieldType type);
// The types whose values compare by their fixed-size stored form: alpha, real, date, boolean,
// integer, long integer and time. A relation joins fields of these types, and a search compares
// them on stored images.
bool IsComparableFieldType(FieldType type);
// Bytes of a field's value in the fixed data of a record image and of a buffer's data area:
// alpha its room for the declared length ((length + 2) & ~1), real 10, date 6, boolean and
// integer 2, long integer and time 4, subtable and 64-bit integer 8; other types 0.
int32_t FixedFieldSize(FieldType type, int32_t alphaLength);
// The room of an alpha value of length characters: the length byte and the characters, even.
constexpr int32_t AlphaRoom(int32_t length) {
    return (length + 2) & ~1;
}

// --- layout ---

constexpr int32_t kTableDescriptorHeaderSize = 30;
constexpr int32_t kFieldDescriptorSize = 66;
constexpr int32_t kMaxFieldCount = 511;
constexpr int32_t kMaxFieldNameLength = 31;
constexpr int32_t kMaxRelationPathDepth = 4;
// Subtables below subtables, at most.
constexpr int32_t kMaxSubtableDepth = 16;
constexpr ResType kTableDescriptorType = 0x46494B7A;  // 'FIKz'
constexpr ResType kFieldDisplayInfoType = 0x54464B7A; // 'TFKz'
constexpr int32_t kSwapTemplateTableDescriptor = 13;

// Attribute flags (offset 48 of a non-subtable field).
constexpr uint8_t kFieldIndexed = 0x80;
constexpr uint8_t kFieldUnique = 0x40;
constexpr uint8_t kFieldAttributeBit3 = 0x08;
constexpr uint8_t kFieldIndexBeingBuilt = 0x02;
constexpr uint8_t kFieldHidden = 0x01;
// Relation flags (offset 49).
constexpr uint8_t kRelationAutoManyToOne = 0x40;
constexpr uint8_t kRelationAutoOneToMany = 0x20;
constexpr uint8_t kRelationEndsHere = 0x10;
constexpr uint8_t kRelationDeletionControl = 0x04;
constexpr uint8_t kRelationRefuseDeletion = 0x02;
// The relation fills its field of a new record from the related table's current record.
constexpr uint8_t kRelationAutoAssign = 0x01;

// Header offsets.
constexpr int32_t kTdFieldCount = 0;
constexpr int32_t kTdDisplayInfoId = 4;
constexpr int32_t kTdTableNumber = 6;
constexpr int32_t kTdVariableData = 8;
constexpr int32_t kTdHasSubtables = 9;
constexpr int32_t kTdDisplayInfoHandle = 10;
constexpr int32_t kTdBox = 14;
constexpr int32_t kTdFixedSize = 22;
constexpr int32_t kTdLoadBeforeDelete = 26;
constexpr int32_t kTdNoImageTests = 27;
// Field descriptor offsets.
constexpr int32_t kFdName = 0;
constexpr int32_t kFdType = 32;
constexpr int32_t kFdAlphaLength = 34;
constexpr int32_t kFdDataOffset = 36;
constexpr int32_t kFdRelatedTable = 40;
constexpr int32_t kFdSubtable = 40;
constexpr int32_t kFdRelatedField = 42;
constexpr int32_t kFdIndexNumber = 44;
constexpr int32_t kFdAttributes = 48;
constexpr int32_t kFdSubtableId = 48;
constexpr int32_t kFdRelationFlags = 49;
constexpr int32_t kFdSubtableHidden = 50;
constexpr int32_t kFdRelationDepth = 50;
constexpr int32_t kFdRelationPath = 52;
constexpr int32_t kFdFieldFlags = 60;

// Offset of field n (1-based) in the descriptor.
constexpr int32_t FieldDescriptorOffset(int32_t n) {
    return kTableDescriptorHeaderSize + kFieldDescriptorSize * (n - 1);
}

// --- the header ---

// The field count as far as the handle holds it: the stored count, cut to the whole field
// descriptors the handle holds and to 0 to 511; 0 for null.
int16_t DescriptorFieldCount(Handle d);
// In the bytes of a descriptor about to be stored (memory order, length bytes): the references
// that only the loading process can use, the display information's handle in the header and
// each subtable field's descriptor handle, become 0, as in a new table. Nothing past length
// is touched.
void ClearStoredDescriptorReferences(uint8_t* bytes, int32_t length);
int16_t TableDisplayInfoId(Handle d);
int16_t DescriptorTableNumber(Handle d);
void SetDescriptorTableNumber(Handle d, int16_t table);
bool DescriptorHasVariableData(Handle d);
bool DescriptorHasSubtables(Handle d);
Handle TableDisplayInfoHandle(Handle d);
void SetTableDisplayInfoHandle(Handle d, Handle info);
// top, left, bottom, right.
void GetTableBox(Handle d, int16_t box[4]);
int16_t DescriptorFixedDataSize(Handle d);
bool DescriptorLoadBeforeDelete(Handle d);
// Byte 27 of the header: when set, a query tests no line on the table's stored images.
bool DescriptorRefusesImageTests(Handle d);

// --- the fields (1-based; a number outside 1 to the field count answers the neutral value:
// an empty name, kUndefined, 0, null) ---

// name: 32 bytes; the length byte is cut to 31.
void GetFieldName(Handle d, int32_t n, uint8_t* name);
FieldType GetFieldType(Handle d, int32_t n);
int16_t FieldAlphaLength(Handle d, int32_t n);
int16_t FieldDataOffset(Handle d, int32_t n);
// The related table and field; 0 for a subtable field and for no relation.
int16_t FieldRelatedTable(Handle d, int32_t n);
int16_t FieldRelatedField(Handle d, int32_t n);
// A subtable field's descriptor; null for other fields.
Handle SubtableDescriptor(Handle d, int32_t n);
void SetSubtableDescriptor(Handle d, int32_t n, Handle subtable);
int16_t SubtableDefinitionId(Handle d, int32_t n);
bool SubtableHidden(Handle d, int32_t n);
int16_t FieldIndexNumber(Handle d, int32_t n);
// 0 for a subtable field.
uint8_t FieldAttributes(Handle d, int32_t n);
uint8_t FieldRelationFlags(Handle d, int32_t n);
// The writers of the index number, the attribute byte and the relation flags; a number outside
// the fields, and the flag bytes of a subtable field (whose definition id they hold), are left.
void SetFieldIndexNumber(Handle d, int32_t n, int16_t index);
void SetFieldAttributes(Handle d, int32_t n, uint8_t attributes);
void SetFieldRelationFlags(Handle d, int32_t n, uint8_t flags);
// Hidden from field lists: attribute bit 0, or a subtable field's hidden byte.
bool FieldHidden(Handle d, int32_t n);
uint16_t FieldFlags(Handle d, int32_t n);
// The path of a relation through subtables: its depth d (0 to 4) and the d field numbers
// after the related field. -1 for a path deeper than 4 or negative (broken); 0 for a field with
// no relation.
int16_t FieldRelationPath(Handle d, int32_t n, int16_t path[kMaxRelationPathDepth]);

// --- rules ---

struct DescriptorRuleBreak {
    std::string fRule; // "F1" … "F5"
    std::string fWhere;
};
// Checks the descriptor and its subtables against rules F1 to F5; true when all hold.
bool CheckTableDescriptor(Handle d, DescriptorRuleBreak* found);

// --- writing structure resources (through the database files' services) ---

// The structure header resource, made when missing (1 byte).
constexpr ResType kStructureHeaderType = 0x50524B7A; // 'PRKz'
constexpr int16_t kStructureHeaderId = 1;

// Marks a structure resource changed and, when that succeeds and flush is set, writes the map
// and header of its file; the engine error receives the result, which is answered.
[[nodiscard]] OSErr WriteStructureResource(Handle data, bool flush);
// With the structure file current: makes sure ('PRKz', 1) exists, marks it changed and, on
// success, writes the structure file's map and header; the file that was current is made current
// again. The engine error receives the result, which is answered.
[[nodiscard]] OSErr SaveTableDefinitions();
