// The runtime object of a subform (record type 11). The least the form factory needs: it makes
// no list context for its subform itself and behaves as the base VFormObject; the context that
// shows the subform's records is the one given to it (none by default).
#pragma once

#include "forms/objects/VFormObject.h"

class VFormObject_Subform : public VFormObject {
public:
    VFormObject_Subform(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}

    // The list context that shows the subform's records, null when it has none; the object
    // does not own it.
    VFormContext* GetListContext() const { return fListContext; }
    void SetListContext(VFormContext* context) { fListContext = context; }

private:
    VFormContext* fListContext = nullptr;
};
