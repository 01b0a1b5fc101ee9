// Small tests on the record of a form object that the object's topic files share: its type
// (0 for a missing record), the families of types that store the same attributes, and the
// language of the records that name one.
#pragma once

#include <kzmac/MacMemory.h>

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

// Whether the record's handle holds a whole record of its kind's layout.
template <typename Layout> inline bool HoldsWhole(FormRecordHandle record) {
    return GetHandleSize(reinterpret_cast<Handle>(record)) >= int32_t(sizeof(Layout));
}

// The language id of a field, active object or list box record; 0 for the others, and for a
// record cut shorter than its kind's layout.
inline int32_t LanguageOfRecord(FormRecordHandle record) {
    switch (TypeOf(record)) {
    case kFieldRecordType:
        return HoldsWhole<FieldRecord>(record) ? RecordAs<FieldRecord>(record)->editableLong : 0;
    case kActiveObjectRecordType:
        return HoldsWhole<ActiveObjectRecord>(record)
                   ? RecordAs<ActiveObjectRecord>(record)->editableLong
                   : 0;
    case kListBoxRecordType:
        return HoldsWhole<ListBoxRecord>(record) ? RecordAs<ListBoxRecord>(record)->optionLong : 0;
    default:
        return 0;
    }
}

} // namespace formobjectkinds
