/*
 * Gives the record-stream hooks default bodies, so subclasses override only what they need.
 */
#include "toolbox/core/VStreamableObject.h"

int32_t VStreamableObject::LoadFromRecordStream(RecordStream*, int32_t) {
    return 0;
}

int32_t VStreamableObject::SaveToRecordStream(RecordStream*, int32_t) {
    return 0;
}
