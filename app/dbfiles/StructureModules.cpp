/*
 * Maps the module load's answer to at most one alert and hands the answer back unchanged, alert or
 * not.
 */
#include "dbfiles/StructureModules.h"

#include <kzmac/Resources.h>

#include "dbfiles/DbFilesServices.h"

int16_t ModuleMessageItem(int16_t answer) {
    switch (answer) {
    case kModulesTooOld:
        return kModuleTooOldMessageItem;
    case kModulesTooNew:
        return kModuleTooNewMessageItem;
    case kModulesDamaged:
        return kModuleDamagedMessageItem;
    default:
        return 0;
    }
}

int16_t LoadStructureModules() {
    const int16_t answer = DbFilesLanguage().LoadModules();
    const int16_t item = ModuleMessageItem(answer);
    // GetIndString counts strings from 1, so 0 is free to mean no message; kModulesTooNew, for
    // example, gives item 5.
    if (item != 0) {
        Str255 message;
        GetIndString(message, kModuleMessagesListId, item);
        DbFilesServices().AlertMessage(message);
    }
    return answer;
}
