#include "access/SecurityManager.h"

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"

bool CurrentUserInGroup(int32_t group, const void*) {
    if (group == 0) return true;
    CPseudoResFile* structure = GetPseudoStructureFile();
    return !structure ||
           !structure->FindEntry(kPasswordTableType, kPasswordTableId, nullptr, nullptr, true);
}
