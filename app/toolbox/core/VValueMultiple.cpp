// The containers' defaults: value arrays and lists, and the lists hung under their items. Apart
// from VValue.cpp because they walk lists and item references, which are values themselves.
#include "toolbox/core/VItemRef.h"
#include "toolbox/core/VList.h"
#include "toolbox/core/VValue.h"

VValueMultiple::VValueMultiple(int16_t listKind) : fListKind(listKind) {}

VValueMultiple::~VValueMultiple() {
    delete fAuxiliary;
}

VValue* VValueMultiple::Clone() const {
    return nullptr;
}
bool VValueMultiple::IsComparable() const {
    return false;
}
VValueKind VValueMultiple::GetValueKind() const {
    return VValueKind::Empty;
}
int32_t VValueMultiple::CompareTo(const VValue*, bool, int32_t) const {
    return kCompareNotComparable;
}

VItemRef* VValueMultiple::NewItemRefAt(int32_t position, int32_t mode) {
    VItemRef* ref = NewItemRef();
    if (ref) ref->Init(position, mode);
    return ref;
}

int32_t VValueMultiple::GetTotalCount() const {
    int32_t total = GetCount();
    if (!fChildList) return total;
    int32_t entries = fChildList->GetCount();
    for (int32_t i = 1; i <= entries; ++i) {
        VChildListEntry entry = fChildList->GetItem(i);
        if (entry.list) total += entry.list->GetTotalCount();
    }
    return total;
}
