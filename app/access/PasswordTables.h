// The password tables: the users and groups of a database, kept in the structure file as
// resources 'PAKz' 0 (list 0) and 'PAKz' 1 (list 1).
//
// Numbering. List 0 user k has id k, list 1 user k has id -(10 + k); user 1 is the designer,
// user 2 the administrator. List 0 group k has id 15000 + k and number k, list 1 group k has id
// -(15000 + k) and number -k; group number 0 means no group. Records are never removed: a
// deleted user keeps its slot with the status -4444, so ids stay stable.
//
// 'PAKz' resource, after the whole resource is unscrambled (byte i XOR table key byte
// i mod key length); all integers big-endian on every host:
//   0  2        marker 0xA0A0
//   2  2        user count U (signed)
//   4  2        group count G (signed)
//   6  112 x U  user records
//   ...         G group entries: a 16-bit member count m, then the group record (36 + 2m)
// The older form has no marker: U at 0, G at 2, user records of 96 bytes; it is converted to
// the current form when loaded, and saving always writes the current form.
//
// User record (112 bytes, kept in memory in its stored form, read field by field):
//   0 status (32-bit: 0 in use, -4444 deleted)   4 name (length byte, up to 31 characters)
//   36 password (length byte, up to 15 characters, each XORed with the password key)
//   52 second name (length byte, up to 31)   84 and 92 reserved: four 16-bit values each
//   100 counter (16-bit)   102 date: day, month, year (16-bit each)   108 extra value (32-bit)
// Older user record (96 bytes): status, name, password, a 16-byte second name (up to 15
// characters), then 28 bytes equal to bytes 84 to 111 of the current record.
// Group record (36 + 2m bytes): 0 name (length byte, up to 31), 32 member count m, 34 extra
// value (16-bit), 36 members: user ids and group ids (a group may contain groups).
// Bytes after the length of a string field are undefined.
//
// Rules the reader holds a table to (a table that breaks one is refused with -1, and the
// tables in force stay):
//   T1 the counts are not negative, and the records they announce fit the bytes left, checked
//      before anything is allocated for them;
//   T2 a group entry's leading count equals its record's count at offset 32;
//   T3 every length byte lies within its field.
// A member that names a group missing from the lists is no member of anything.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/AccessServices.h"

struct ValueStream;

constexpr ResType kPasswordTableType = 0x50414B7A; // 'PAKz'
constexpr uint16_t kPasswordTableMark = 0xA0A0;
constexpr int32_t kPasswordTableHeaderSize = 6;
constexpr int32_t kOldPasswordTableHeaderSize = 4;

constexpr int32_t kUserRecordSize = 112;
constexpr int32_t kOldUserRecordSize = 96;
constexpr int32_t kUserStatusOffset = 0;
constexpr int32_t kUserNameOffset = 4;
constexpr int32_t kUserNameField = 32;
constexpr int32_t kUserPasswordOffset = 36;
constexpr int32_t kUserPasswordField = 16;
constexpr int32_t kUserSecondNameOffset = 52;
constexpr int32_t kUserSecondNameField = 32;
constexpr int32_t kOldUserSecondNameField = 16;
constexpr int32_t kUserReservedOffset = 84;
constexpr int32_t kUserCounterOffset = 100;
constexpr int32_t kUserDateOffset = 102;
constexpr int32_t kUserExtraOffset = 108;
constexpr int32_t kOldUserTailOffset = 68;
constexpr int32_t kUserTailSize = 28;
constexpr int32_t kUserDeleted = -4444;
// The longest password a record holds.
constexpr int32_t kPasswordMax = 15;

constexpr int32_t kGroupHeaderSize = 36;
constexpr int32_t kGroupNameOffset = 0;
constexpr int32_t kGroupNameField = 32;
constexpr int32_t kGroupCountOffset = 32;
constexpr int32_t kGroupExtraOffset = 34;
constexpr int32_t kGroupMembersOffset = 36;

constexpr int16_t kDesignerId = 1;
constexpr int16_t kAdministratorId = 2;
constexpr int16_t kFirstList1UserId = -11;
constexpr int16_t kGroupIdBase = 15000;

// A legacy structure stores a table resource longer than this unscrambled.
constexpr int32_t kLegacyUnscrambledAbove = 32767;
// 'PRKz' 0: its version byte (a legacy structure has 14 or less) and the sorted-user-list byte.
constexpr ResType kStructurePrefsType = 0x50524B7A; // 'PRKz'
constexpr int32_t kStructurePrefsVersionOffset = 4;
constexpr uint8_t kLegacyStructureVersion = 14;
constexpr int32_t kStructurePrefsSortUsersOffset = 70;

// The password key is a length-prefixed string of this many characters.
constexpr int32_t kPasswordKeyLength = 11;

// The tables of one open database: per list a handle of 4-byte record-handle references and a
// count, for the users and for the groups. Empty lists are empty handles once loaded. The
// tables own every record; DisposePasswordTables frees them.
struct PasswordTables {
    Handle users[2] = {};
    int16_t userCounts[2] = {};
    Handle groups[2] = {};
    int16_t groupCounts[2] = {};
    // The structure is a legacy one: -1 until the first load decides it.
    int8_t legacy = -1;
    // The last load succeeded (set) or failed (damaged); the open reads damaged, and ends.
    bool loaded = false;
    bool damaged = false;
};

// Both tables from the structure file; every caller passes mode 1. When both were read they
// replace the tables in force (whose records are disposed); otherwise what was read is freed,
// the tables in force stay, the damaged flag is set and alert 7 of STR# 91 shows the error.
// Answers the error, 0 when all is well.
[[nodiscard]] OSErr LoadPasswordTables(PasswordTables& tables, int16_t mode);
// Rebuilds and rewrites both resources from the tables (every caller scrambles). A resource
// whose new content cannot be made is left as it was, and alert 9 of STR# 91 shows the memory
// error. Answers the first error.
[[nodiscard]] OSErr SavePasswordTables(PasswordTables& tables, bool scramble);
// One table from a reader over the unscrambled resource, in either form: 0, the stream's error
// (-1 for a truncated or refused table) or -108. On error every record read so far is freed
// and the results are empty (null handles, counts 0).
[[nodiscard]] OSErr ReadPasswordTable(ValueStream* stream, Handle* users, int16_t* userCount,
                                      Handle* groups, int16_t* groupCount);
// Frees every record and list handle, counts 0.
void DisposePasswordTables(PasswordTables& tables);
// A copy of the tables with every record its own: an edit keeps one to put the tables back when
// it cannot be saved. False without memory, `to` then empty.
[[nodiscard]] bool CopyPasswordTables(const PasswordTables& from, PasswordTables& to);

// The password key in force (a length-prefixed string); a setting whose default is built in.
const unsigned char* GetPasswordKey();
// Null puts the default back.
void SetPasswordKey(const unsigned char* key);
bool PasswordKeyIsDefault();
// Copies a length-prefixed password (up to 255 characters) into out (256 bytes) with
// character i XORed with key byte (i mod key length); the length byte stays. Applying it twice
// gives the password back.
void ScramblePassword(unsigned char* out, const unsigned char* password);

// The record of a user id (deleted records too), or null.
Handle GetUserRecordById(const PasswordTables& tables, int16_t id);
// The record of a group id (15001.., -15001..), or null.
Handle GetGroupRecordById(const PasswordTables& tables, int32_t id);
bool UserRecordIsDeleted(Handle record);
// Appends the record to list `list` (0 or 1) of the users, or of the groups with `group`;
// the tables own it once appended. False when the list could not grow: the tables as they
// were, the record still the caller's.
[[nodiscard]] bool AppendPasswordRecord(PasswordTables& tables, bool group, int list,
                                        Handle record);
// The record's name (out holds 32 bytes).
void GetUserRecordName(Handle record, unsigned char* name);
void GetGroupRecordName(Handle record, unsigned char* name);
// The functions below that take `module` are given the external password module in use (null:
// none), as ActivePasswordModule answers it.
// True when no record has this id or its record is deleted; false for every id while the
// external password module is in use.
bool UserSlotIsFree(const PasswordTables& tables, IExternalPasswordModule* module, int16_t id);
// False when another user (an id other than `id`) in either list has exactly this name,
// bytewise, and is not deleted (while the module is in use deleted users count too).
bool IsUserNameUnique(const PasswordTables& tables, IExternalPasswordModule* module,
                      const unsigned char* name, int16_t id);
// The group of a position in a menu whose first item is "no group", then the groups of list
// 0, then those of list 1: item 1 gives 0, items 2 to G0 + 1 give 1 to G0, later items -1, -2,
// ...; with the module, its answer (0 when it fails).
int16_t GroupNumberOfMenuItem(const PasswordTables& tables, IExternalPasswordModule* module,
                              int16_t item);
// Makes a hierarchical list of the users that are not deleted (every record while the module
// is in use), list 0 first: text the name, reference the id; sorted when the structure's
// preferences ask for it; stores it in the dialog's variable "listpass". *list receives the
// list (the caller disposes of it), null when none could be made (-108).
[[nodiscard]] OSErr BuildUserNameList(const PasswordTables& tables, IExternalPasswordModule* module,
                                      void* dialog, HListRef* list);

// Writes the tables and the structure file's map after a change of a user or group.
[[nodiscard]] OSErr SavePasswordChanges(PasswordTables& tables);
