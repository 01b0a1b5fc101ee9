// Tables and fields: the table list, table and field descriptors, field information and
// automatic relations, display titles, and a table's record state.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/DataFile.h"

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
// The field offers a choice list (its reference at offset 46).
constexpr uint8_t kFieldChoiceList = 0x10;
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
constexpr int32_t kFdChoiceList = 46;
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
// The id of the field's choice list ('List' resource) as stored; 0 for a subtable field. It
// counts only while the attribute byte has kFieldChoiceList.
int16_t FieldChoiceListId(Handle d, int32_t n);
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

// Where the layers above read a field descriptor's type byte and, for a subtable field, the
// 4-byte reference of the subtable's descriptor (stored by the loader); the type of a subtable
// field.
constexpr int32_t kFieldTypeOffset = 32;
constexpr int32_t kFieldSubtableOffset = 40;
constexpr uint8_t kFieldTypeSubtable = 7;

// The table list: per table of the open database, the engine's caches of the table (the
// record address directory and pages among them). An in-memory record, a handle of table
// count + 1 entries, table n at index n - 1; host order; handles are 32-bit references.
//
// TableEntry (62 bytes):
//   0   descriptor handle (the table's 'FIKz' descriptor)
//   4   root of the record image cache
//   8   address-directory-changed flag (byte), 9 a 0 byte
//   10  cached record count (int32, -1 = unknown)
//   14  freed-address list handle, 18 its count (int32)
//   22  a 32-bit word, 0
//   26  lock counter (int16): the table locks the processes hold, each noting the counter's
//       value before it raised it (access/AccessProcessState.h), 28 a 16-bit word, 0
//   30  three 32-bit values that every new process table state copies: 9000, 1, 10
//   42  cached record address directory (a cache block of page count x 4 bytes, or 0)
//   46  array of cached address pages (a cache block of page count handles, or 0)
//   50  reservation list of record numbers, 54 its count, 58 its capacity (int32)

struct DataFileContext;

#pragma pack(push, 2)
struct TableEntry {
    uint32_t fDescriptor;
    uint32_t fImageCacheRoot;
    uint8_t fDirectoryChanged;
    uint8_t fUnused9;
    int32_t fCachedRecordCount;
    uint32_t fFreedAddresses;
    int32_t fFreedAddressCount;
    uint32_t fUnused22;
    int16_t fLockCounter;
    int16_t fUnused28;
    int32_t fStateValues[3];
    uint32_t fAddressDirectory;
    uint32_t fAddressPages;
    uint32_t fReservations;
    int32_t fReservationCount;
    int32_t fReservationCapacity;
};
#pragma pack(pop)
static_assert(sizeof(TableEntry) == 62, "the table list entry's layout");

constexpr int32_t kTableStateValue0 = 9000;
constexpr int32_t kTableStateValue1 = 1;
constexpr int32_t kTableStateValue2 = 10;

// A table list of count tables (count + 1 entries), each a new entry: no caches, record count
// unknown, the three state values. Null without memory.
Handle NewTableList(int32_t count);
// Entry of table t (1-based), or null when the list has no such entry.
TableEntry* GetTableEntry(Handle list, int32_t t);
// The descriptor of table t of the open data file, or null when its table list has no such table.
Handle TableDescriptorOf(const DataFileContext& db, int32_t t);
int32_t TableListCount(Handle list);

// Display titles: other names under which tables and fields are shown, one list per display
// mode, kept in the database context (DataFileContext::fTitleLists) from the opening of the
// structure to its closing.
//
// A title list is a Memory Manager handle of 32-bit title-entry references, its size 4 x count.
// A title entry (an in-memory record, host order):
//   0   the descriptor it gives titles to (32-bit reference)
//   4   the table title: a 32-byte length-byte string (empty: use the table's name)
//   36  the number of titled fields (int16); -1: the entry gives no field titles
//   38  per titled field 34 bytes: the field title (32-byte length-byte string) and the field
//       number (int16)
// A field absent from an entry that titles fields has an empty title and is not shown.

struct DataFileContext;

constexpr int16_t kTitleModeCount = 2;
constexpr int32_t kTitleEntryHeaderSize = 38;
constexpr int32_t kTitleEntryFieldSize = 34;

// Makes both lists empty (disposing of what they held); false without memory.
[[nodiscard]] bool InitTitleLists(DataFileContext& db);
// Frees both lists and their entries.
void DisposeTitleLists(DataFileContext& db);

// A new entry for the descriptor with the table title (null: none) and room for fieldCount
// field titles (-1: none), each empty with field number 0; null without memory.
Handle NewTitleEntry(Handle descriptor, const uint8_t* tableTitle, int16_t fieldCount);
// Title i (1-based) of an entry: the field number and its title (null: empty).
void SetTitleEntryField(Handle entry, int32_t i, int16_t field, const uint8_t* title);
// Appends the entry to the list of the mode; it then belongs to the list. False (the entry stays
// the caller's) for a mode outside 0 to 1, no list or no memory.
[[nodiscard]] bool AddTitleEntry(DataFileContext& db, int16_t mode, Handle entry);

// The entries of the mode's list in their order: their count (0 for a mode outside 0 to 1 or no
// list), entry i (0-based; null outside), its descriptor (null for an entry too short), the
// number of fields it titles (-1: none) and its title i (1-based) with the field number (out:
// 32 bytes; empty and 0 outside).
int32_t CountTitleEntries(const DataFileContext& db, int16_t mode);
Handle GetTitleEntry(const DataFileContext& db, int16_t mode, int32_t i);
Handle TitleEntryDescriptor(Handle entry);
int32_t TitleEntryFieldCount(Handle entry);
int16_t GetTitleEntryField(Handle entry, int32_t i, uint8_t* title);
// The entry of the mode that gives titles to the descriptor, or null.
Handle FindTableTitleEntry(const DataFileContext& db, Handle descriptor, int16_t mode);
// Its 0-based position in the list, or -1.
int32_t FindTitleEntryIndex(const DataFileContext& db, Handle descriptor, int16_t mode);
// out: 32 bytes. The field's title from the entry of the mode when it titles fields (empty when
// the field is not listed), else the field's name.
void GetFieldTitle(const DataFileContext& db, Handle descriptor, int32_t n, uint8_t* out,
                   int16_t mode);
// out: 32 bytes. The entry's table title when set, else for a table its name from the
// structure's table names, else empty.
void GetTableTitle(const DataFileContext& db, Handle descriptor, uint8_t* out, int16_t mode);

// The parts of a process's table state (the access layer's ProcessTableState) that the engine
// reads and writes: the current record with its load state, and the table's sort criteria. Both
// are in-memory records in host order, packed to 2 bytes, with handles as 32-bit references;
// the table state holds them at their places among its own fields.

// Current record numbers with a meaning of their own.
constexpr int32_t kNoCurrentRecord = -1;
constexpr int32_t kKeepCurrentRecord = -2;
constexpr int32_t kNewRecordNumber = -3;

#pragma pack(push, 2)
// The current record of the table (36 bytes).
struct TableRecordState {
    // -1 none, -3 a new record not yet saved, else the record number.
    int32_t fCurrentRecord = kNoCurrentRecord;
    // The RecordBuffer of the current record (storage/Records.h), or 0.
    uint32_t fBuffer = 0;
    // The current selection's size and the current record's position in it (the selections'
    // own; the engine only carries them).
    int32_t fSelectionSize = 0;
    int32_t fPosition = 0;
    // Where the record is stored and the size of its image, as last loaded or saved.
    DataAddress fStoredAddress = 0;
    int32_t fImageSize = -1;
    uint8_t fLoaded = 0;
    // The record was loaded read-only (the table is read-only, or another process holds it).
    uint8_t fLocked = 0;
    // The process uses the table read-only.
    uint8_t fReadOnly = 0;
    uint8_t fChanged = 0;
    // Raised at every unload and every counted load.
    int32_t fLoadCounter = 0;
    // The last load found a free record number.
    int32_t fNewRecord = 0;
};
static_assert(sizeof(TableRecordState) == 36, "the table state's record part");

// Sort criteria of the table for the plug-in interface (8 bytes): the entry count, a handle of
// 6-byte entries (kSortCriterionSize) and the replace-on-next flag.
struct TableSortCriteria {
    int16_t fCount = 0;
    uint32_t fEntries = 0;
    uint8_t fReplaceOnNext = 0;
    uint8_t fUnused = 0;
};
static_assert(sizeof(TableSortCriteria) == 8, "the table state's sort criteria");
#pragma pack(pop)

#pragma pack(push, 2)
struct FieldInfoEntry {
    // Subtable fields: the subtable's descriptor and its own information block.
    uint32_t fSubtableDescriptor;
    uint32_t fSubtableInfo;
    // Subtable fields: the current sub-record (a RecordBuffer) and two change counters.
    uint32_t fCurrentSubrecord;
    int32_t fChangeCounters[2];
    // kOverride…
    uint8_t fManyToOne;
    uint8_t fOneToMany;
    // kTarget…
    uint8_t fTargetAnswer;
    uint8_t fUnused;
};
static_assert(sizeof(FieldInfoEntry) == 24, "the information block's entry");
#pragma pack(pop)

// A new block for the descriptor (and, recursively, its subtables), zeroed, with the table's
// name (a length-byte string, or null for none); null when memory runs short, with nothing left
// allocated.
Handle NewTableFieldInfo(Handle descriptor, const uint8_t* tableName);
// Frees the block and its subtables' blocks; null does nothing.
void DisposeTableFieldInfo(Handle info);
// The entries the block holds (0 for null).
int32_t FieldInfoCount(Handle info);
Handle FieldInfoDescriptor(Handle info);
// Entry n (1-based) or null; valid until memory moves.
FieldInfoEntry* GetFieldInfoEntry(Handle info, int32_t n);

// The running process's block of the descriptor: of its table state for a table, found below
// the tables' blocks for a subtable (FindSubtableFieldInfo); null when the process has no table
// states or nothing holds it.
Handle GetTableFieldInfo(const DataFileContext& db, Handle descriptor);
// The block of subtable s below descriptor d whose block is dInfo: depth first over d's subtable
// fields in order; null when d has no subtable fields or s lies under none of them.
Handle FindSubtableFieldInfo(Handle d, Handle dInfo, Handle s);

// For every subtable field at every depth below d, in the running process's blocks: the current
// sub-record becomes 0 and both change counters rise by 1.
void ResetSubtableStates(const DataFileContext& db, Handle d);

// True when the running process's switch for the direction is on; else by its override (2
// automatic, 1 manual); else by the structure's flag.
bool IsRelationAutoManyToOne(const DataFileContext& db, Handle d, int32_t n);
bool IsRelationAutoOneToMany(const DataFileContext& db, Handle d, int32_t n);
// Whether an automatic one-to-many relation ends at field n of table t; true for a table
// outside 1 to the table count. The answer of a search is cached in t's block.
bool HasAutoRelationTo(const DataFileContext& db, int16_t t, int32_t n);
// For a field with a relation (not a picture, not a subtable): a non-zero argument v sets the
// override to v - 1; when the one-to-many override changes, the target field's answer in the
// target table's block is reset (or set to automatic). False for a field without a relation.
[[nodiscard]] bool SetFieldRelationOverrides(Handle info, int32_t n, int16_t manyToOne,
                                             int16_t oneToMany);
void SetTableRelationOverrides(Handle info, int16_t manyToOne, int16_t oneToMany);

// Empties criteria (disposing formula handles and the entries) and clears replace-on-next.
void DisposeSortCriteria(TableSortCriteria* sort);

// Empties the criteria of table t (disposing formula handles) and clears replace-on-next.
void DisposeTableCachedItems(int16_t t);
// Appends a criterion to table t's list (emptied first when replace-on-next is set); a field
// criterion on a text, picture, subtable or BLOB field is ignored. A formula handle passes to
// the list; false when it could not be stored (no table state, no memory): it stays the caller's.
[[nodiscard]] bool AddSortCriterion(const DataFileContext& db, int16_t t, uint8_t direction,
                                    uint8_t kind, int16_t field, int16_t tableOfField,
                                    Handle formula);

// Table masks of 256 bits (32 bytes, bit t as SetBitInMask numbers it).
constexpr int32_t kTableMaskBytes = 32;

// Over the loaded definitions (the table list's descriptors, subtables hung from their fields):
// the tables reached from descriptor along relations (subtable fields and relations without a
// path into subtables) from which a table of the set can be reached get their bit cleared in
// tableMask, where a clear bit marks a table of the set. Answers whether a table of the set can
// be reached from descriptor (descriptor's own table counts). Each table is walked once, so the
// time is linear in the fields. A table set in visited is not walked (it counts only when it is
// in the set); visited is left as it was, normally empty. A subtable is part of the table that
// holds it, and bit 0 of the masks is neither read nor changed.
bool MarkTablesOnRelationPaths(Handle tableList, uint8_t tableMask[kTableMaskBytes],
                               uint8_t visited[kTableMaskBytes], Handle descriptor);
