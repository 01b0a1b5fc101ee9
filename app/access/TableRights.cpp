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

} // namespace

int32_t TableAccessGroup(int16_t t, TableRight right) {
    CPseudoResFile* file = GetPseudoStructureFile();
    Handle list = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    if (t < 1 || !list || !*list) return 0;
    const int32_t size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    if (size < 2 || t > LoadS16BE(bytes + kPrefsTableCountAt)) return 0;
    const int32_t at = PrefsTableEntryAt(t) + GroupOffset(right);
    if (at + 2 > size) return 0;
    return LoadS16BE(bytes + at);
}

bool CurrentUserHasTableRight(int16_t t, TableRight right) {
    return CurrentUserInGroup(TableAccessGroup(t, right));
}
