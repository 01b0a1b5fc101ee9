// Small tests on the record of a form object that the object's topic files share: its type
// (0 for a missing record), the families of types that store the same attributes, and the
// language of the records that name one.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

namespace formobjectkinds {

inline uint8_t TypeOf(FormRecordHandle record) {
    return record && *record ? (*record)->type : 0;
}

// Rectangles, rounded rectangles, ovals and lines.
inline bool IsShapeType(uint8_t type) {
    return type == kRectRecordType || type == kRoundRectRecordType || type == kOvalRecordType ||
           type == kLineRecordType;
}

// Static texts and group boxes.
inline bool IsStaticTextType(uint8_t type) {
    return type == kTextRecordType || type == kGroupBoxRecordType;
}

// The language id of a field, active object or list box record; 0 for the others.
inline int32_t LanguageOfRecord(FormRecordHandle record) {
    switch (TypeOf(record)) {
    case kFieldRecordType:
        return RecordAs<FieldRecord>(record)->editableLong;
    case kActiveObjectRecordType:
        return RecordAs<ActiveObjectRecord>(record)->editableLong;
    case kListBoxRecordType:
        return RecordAs<ListBoxRecord>(record)->optionLong;
    default:
        return 0;
    }
}

} // namespace formobjectkinds
