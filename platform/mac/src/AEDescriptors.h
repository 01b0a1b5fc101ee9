// Building descriptor lists for the other stand-ins. Internal.
#pragma once

#include <kzmac/AEDataModel.h>

#include <cstdint>
#include <vector>

namespace kzplat::ae {

// An empty list (typeAEList).
OSErr CreateList(AEDescList* list);
OSErr AppendItem(AEDescList* list, DescType type, const void* data, Size size);

// What an Apple event says about itself, besides its parameters.
struct EventHeader {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEReturnID returnID = 0;
    AETransactionID transactionID = 0;
    DescType addressType = typeNull;
    std::vector<uint8_t> address;
};
// errAEWrongDataType for a descriptor that is no event, errAENotAEDesc for a malformed one.
OSErr ReadEventHeader(const AppleEvent* event, EventHeader& out);
void ResetForTest();

} // namespace kzplat::ae
