#include "toolbox/system/VFileFilter.h"

#include "toolbox/core/VMemoryMgr.h"

VFileFilter::VFileFilter() = default;

VFileFilter::VFileFilter(const VString& name, OSType kind, OSType creator) {
    fName.FromString(name);
    if (kind != 0) AddKind(kind, creator);
    fMainKind = kind;
}

VFileFilter::VFileFilter(const char* name, OSType kind, OSType creator) {
    if (name) fName.FromCString(name, kCharSetMac);
    if (kind != 0) AddKind(kind, creator);
    fMainKind = kind;
}

// No file-type table is installed yet, so every kind counts as known.
int32_t VFileFilter::AddKind(OSType kind, OSType creator) {
    const int32_t count = fKinds.GetCount();
    fKinds.AddTail(kind);
    if (fKinds.GetCount() != count + 1) return kErrMemory;
    fCreators.AddTail(creator);
    if (fCreators.GetCount() != count + 1) {
        fKinds.DeleteItem(count + 1, true);
        return kErrMemory;
    }
    if (fMainKind == 0) fMainKind = kind;
    return 0;
}
