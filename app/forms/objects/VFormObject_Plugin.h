// The runtime object of a plug-in area (an active object of display kind 10 or 11, which
// IsPluginAreaObject recognises). The least the form factory needs: an inert area that opens and
// closes no plug-in and otherwise behaves as the base VFormObject; it only counts how often it
// was opened and closed.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject.h"

class VFormObject_Plugin : public VFormObject {
public:
    VFormObject_Plugin(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}

    void OpenArea(int32_t) { ++fOpenCount; }
    void CloseArea(int32_t) { ++fCloseCount; }
    int32_t GetOpenCount() const { return fOpenCount; }
    int32_t GetCloseCount() const { return fCloseCount; }

private:
    int32_t fOpenCount = 0;
    int32_t fCloseCount = 0;
};
