// The runtime object of a plug-in area (an active object of display kind 10 or 11, which
// IsPluginAreaObject recognises). The least the form factory needs: an inert area that opens and
// closes no plug-in and otherwise behaves as the base VFormObject; it only counts how often it
// was opened and closed.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject.h"

// An area's replies to a key: treat it as Tab, as Shift-Tab, or it did not take the key; any
// other reply means it took it.
constexpr int32_t kAreaKeyAsTab = 110;
constexpr int32_t kAreaKeyAsShiftTab = 111;
constexpr int32_t kAreaKeyNotTaken = 112;

class VFormObject_Plugin : public VFormObject {
public:
    VFormObject_Plugin(VFormContext* context, FormRecordHandle record, int32_t page)
        : VFormObject(context, record, page) {}

    // The area's reply to a key given to it; the inert area takes no key.
    virtual int32_t AreaKeyReply(const EventRecord&) { return kAreaKeyNotTaken; }
    // An area event with its value; the inert area calls no plug-in.
    virtual void ReceiveAreaEvent(int32_t, int32_t) {}

    void OpenArea(int32_t) { ++fOpenCount; }
    void CloseArea(int32_t) { ++fCloseCount; }
    int32_t GetOpenCount() const { return fOpenCount; }
    int32_t GetCloseCount() const { return fCloseCount; }

private:
    int32_t fOpenCount = 0;
    int32_t fCloseCount = 0;
};
