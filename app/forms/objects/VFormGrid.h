// The runtime object of a list box (record type 22). The least the form factory needs: an inert
// object that builds no grid view and behaves as the base VFormObject.
#pragma once

#include "forms/objects/VFormObject.h"

class VFormGrid : public VFormObject {
public:
    VFormGrid(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}
};
