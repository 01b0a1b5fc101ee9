/*
 * Answers what the structure file says about a table's access, reading the bytes afresh on each
 * call and caching nothing. The public queries share one bounds-checked lookup, which gives a
 * pointer into the table's entry or null; null then becomes group 0 or false. The right check
 * hands the group it finds to the security manager, which decides about the user.
 */
#include "access/TableRights.h"

#include <kzmac/MacMemory.h>

#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/StructureOpen.h"
#include "toolbox/core/StoredFields.h"

namespace {

int32_t GroupOffset(TableRight right) {
    switch (right) {
    case TableRight::kRead:
        return kTableEntryReadGroup;
    case TableRight::kModify:
        return kTableEntryModifyGroup;
    case TableRight::kCreate:
        return kTableEntryCreateGroup;
    case TableRight::kDelete:
        return kTableEntryDeleteGroup;
    }
    return kTableEntryReadGroup;
}

// The structure's 16-bit word or byte at offset `at` of table t's entry, or null when the entry
// or the structure's table list is missing or too short.
const uint8_t* TableEntryBytes(int16_t t, int32_t at, int32_t width) {
    CPseudoResFile* file = GetPseudoStructureFile();
    Handle list = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    if (t < 1 || !list || !*list) return nullptr;
    const int32_t size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    if (size < 2 || t > LoadS16BE(bytes + kPrefsTableCountAt)) return nullptr;
    // Only the bytes asked for must fit, not the whole entry. For table 3 and the create group the
    // offset is 64 + 42 + 6 = 112, so the list must hold at least 114 bytes.
    const int32_t offset = PrefsTableEntryAt(t) + at;
    if (offset + width > size) return nullptr;
    // This points into the handle's relocatable block, so callers read through it at once and
    // don't keep it.
    return bytes + offset;
}

} // namespace

int32_t TableAccessGroup(int16_t t, TableRight right) {
    const uint8_t* word = TableEntryBytes(t, GroupOffset(right), 2);
    // The word is signed: stored bytes FF FF give group -1, not 65535.
    return word ? LoadS16BE(word) : 0;
}

bool TableIsInvisible(int16_t t) {
    const uint8_t* byte = TableEntryBytes(t, kTableEntryInvisible, 1);
    return byte && *byte != 0;
}

bool TableSecondFlagIsSet(int16_t t) {
    const uint8_t* byte = TableEntryBytes(t, kTableEntrySecondFlag, 1);
    return byte && *byte != 0;
}

bool CurrentUserHasTableRight(int16_t t, TableRight right) {
    return CurrentUserInGroup(TableAccessGroup(t, right));
}
