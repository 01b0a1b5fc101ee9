// The runtime object of a subform (record type 11). The least the form factory needs: it makes
// no list context for its subform and behaves as the base VFormObject.
#pragma once

#include "forms/objects/VFormObject.h"

class VFormObject_Subform : public VFormObject {
public:
    VFormObject_Subform(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}

    // The list context that shows the subform's records: none.
    VFormContext* GetListContext() const { return nullptr; }
};
