#include "forms/execution/VFormContext.h"

saisierec* AsRecordContext(VFormContext*) {
    return nullptr;
}
