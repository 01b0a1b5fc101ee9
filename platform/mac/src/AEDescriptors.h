// Building descriptor lists for the other stand-ins. Internal.
#pragma once

#include <kzmac/AEDataModel.h>

namespace kzplat::ae {

// An empty list (typeAEList).
OSErr CreateList(AEDescList* list);
OSErr AppendItem(AEDescList* list, DescType type, const void* data, Size size);

} // namespace kzplat::ae
