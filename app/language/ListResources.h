// The structure's choice lists: the list directory that names them, the 'List' resources that
// hold their item trees (through the hierarchical lists, which own the stream's layout), and the
// lists of fields of a table, and of every table, that the plug-in callback hands to plug-ins.
//
// List directory, resource 'LEKz' 0 of the structure, big-endian in memory like every structure
// resource (dbfiles/PseudoResSwap.h):
//   0          count of lists (int16)
//   2          change counter (int32), raised whenever a list is added
//   6 + 34 i   entry i (0-based): 32 bytes of name (a length byte and at most 31 characters),
//              then at 32 the id of the list's 'List' resource (int16)
// Rules that every reader holds to, whatever the stored bytes say:
//   R1 only the entries the handle holds whole are read: the count is held to (size - 6) / 34,
//      and a negative count reads as 0;
//   R2 a name is read as at most 31 characters, whatever its length byte says.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct HListRecord;
struct HListItem;
struct ValueStream;

constexpr ResType kListDirectoryType = 0x4C454B7A; // 'LEKz'
constexpr ResType kListResourceType = 0x4C697374;  // 'List'
constexpr int16_t kListDirectoryId = 0;
constexpr int32_t kListDirectoryHeader = 6;
constexpr int32_t kListDirectoryEntry = 34;
constexpr int32_t kListDirectoryIdInEntry = 32;
constexpr int32_t kListNameMax = 31;
// A directory shorter than this is none: it is made afresh when a list is added.
constexpr int32_t kListDirectoryShortest = 10;

// The entries the directory holds whole (R1); 0 without a structure or a directory.
int32_t CountListEntries();
// The id of the first entry whose name (cut to 31 characters) equals the name, -1 when none.
int16_t FindListIdByName(const uint8_t* name);
// The position (from 1) of the first entry with the id, 0 when none.
int32_t FindListIndexById(int16_t id);
// The name of the first entry with the id into name (32 bytes), empty when none; the current
// resource file stays.
void GetListNameById(int16_t id, uint8_t* name);
// With an empty name (a 256-byte buffer): the 'List' resource of *id (null when it does not
// exist), the name receiving its entry's name (empty without an entry). With a name: the
// resource of the entry of that name, *id receiving its id (0 and null without an entry). The
// flag is cleared.
Handle GetListResource(uint8_t* name, int16_t* id, bool* flag);
// Adds the handle (the structure owns it from then on) as a 'List' resource and a directory
// entry of that name: an id of 0 or -1, or one a 'List' resource already has, is replaced by an
// unused id. *index receives the new entry's position, or 0 when nothing was added (the
// directory could not grow, or the structure refused the resource; the handle stays the
// caller's then).
void AddListResource(Handle data, const uint8_t* name, int16_t id, int16_t* index);

// The 'List' stream, which the hierarchical lists install. The defaults do nothing and answer
// paramErr (a null first item for a read).
class IListResourceStreams {
public:
    // Stores the list's tree as 'List' id; the stored one stays on any error.
    virtual OSErr SaveHierListAsResource(int16_t id, HListRecord* list);
    // Writes the chain from first (children below their items); the stream's first error.
    virtual OSErr WriteHierListItems(ValueStream* stream, HListItem** first);
    // Reads a chain; its first item (null for none) and its last, and the first error (0 when
    // the chain ended with its 0 word). The items read before an error are returned.
    virtual HListItem** ReadHierListItems(ValueStream* stream, HListItem*** last, OSErr* error);

protected:
    ~IListResourceStreams() = default;
};
// Null puts the defaults back; what is installed stays its installer's.
void SetListResourceStreams(IListResourceStreams* streams);
OSErr SaveHierListAsResource(int16_t id, HListRecord* list);
OSErr WriteHierListItems(ValueStream* stream, HListItem** first);
HListItem** ReadHierListItems(ValueStream* stream, HListItem*** last, OSErr* error);

// A table's field list: field count + 1 signed 16-bit field numbers, entry 0 unused (0), and
// the count of entries taken. With titlesOrder and a titles entry of the table, its order;
// otherwise fields 1 to the field count. Invisible fields are taken only for the designated
// process. Null (count 0) without memory.
void BuildFieldList(Handle descriptor, Handle* fieldList, int16_t* count, bool titlesOrder);
// One 8-byte entry per table listed (table number int16, field count int16, the field list's
// handle as a 32-bit reference), host order, and the count of entries.
constexpr int32_t kTableFieldListEntry = 8;
void BuildTableFieldLists(Handle* lists, int16_t* count, bool titlesOrder);
// Frees each entry's field list, then the entries.
void DisposeTableFieldLists(Handle lists, int16_t count);
