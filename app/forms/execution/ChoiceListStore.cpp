/*
 * Gives form code one access point to hierarchical lists and tracks which of them belong to form
 * objects. Calls go through a replaceable provider whose default methods report that there are no
 * lists, so callers need no null check on the provider. A list marked as kept goes into a set of
 * pointers, and disposing an object's list requires both that mark and the provider's word that
 * the list is live.
 */
#include "forms/execution/ChoiceListStore.h"

#include <kzmac/Resources.h>

#include <new>
#include <set>

#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

IFormChoiceLists gDefaultLists;
IFormChoiceLists* gLists = &gDefaultLists;
// The lists the objects keep for their choice lists: only these are disposed with an object.
std::set<const HListRecord*> gKeptLists;

} // namespace

HListRecord* IFormChoiceLists::NewList() {
    return nullptr;
}
void IFormChoiceLists::DisposeList(HListRecord*) {}
bool IFormChoiceLists::IsValidList(const HListRecord*) {
    return false;
}
int32_t IFormChoiceLists::ReferenceOfList(const HListRecord*) {
    return 0;
}
HListRecord* IFormChoiceLists::ListOfReference(int32_t) {
    return nullptr;
}
OSErr IFormChoiceLists::LoadList(int16_t, HListRecord*) {
    return resNotFound;
}
int32_t IFormChoiceLists::CountTopLevelItems(const HListRecord*) {
    return 0;
}
bool IFormChoiceLists::GetTopLevelItemText(const HListRecord*, int32_t, Str255 text) {
    text[0] = 0;
    return false;
}
bool IFormChoiceLists::WalkItems(const HListRecord*, const ChoiceLabelTest&) {
    return false;
}
bool IFormChoiceLists::AttachOwner(HListRecord*, FormRecordHandle) {
    return false;
}
void IFormChoiceLists::ClearOwner(HListRecord*, FormRecordHandle) {}

void SetFormChoiceLists(IFormChoiceLists* lists) {
    // The provider is not owned: it must outlive its installation.
    gLists = lists ? lists : &gDefaultLists;
}

IFormChoiceLists& FormChoiceLists() {
    return *gLists;
}

// Marking the same list twice is harmless and still answers true.
bool KeepObjectChoiceList(const HListRecord* list) {
    try {
        gKeptLists.insert(list);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void DisposeObjectChoiceList(FormRecordHandle record) {
    ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active || active->reservedLong1 == 0) return;
    auto* cached = static_cast<HListRecord*>(FromRef32(uint32_t(active->reservedLong1)));
    // Cleared first, so a second call for the same record returns early.
    active->reservedLong1 = 0;
    // The mark is removed by pointer value, without reading the list, which may already be gone.
    if (gKeptLists.erase(cached) == 0) return;
    IFormChoiceLists& lists = FormChoiceLists();
    if (lists.IsValidList(cached)) lists.DisposeList(cached);
}

// A real loses its fraction: 12.9 is looked up as reference 12. Zero means no list.
bool IsHierListReference(const ValueCell& value) {
    int32_t reference = 0;
    if (value.fType == K::kLongint)
        reference = value.uValue.fLongint;
    else if (value.fType == K::kReal)
        reference = int32_t(int64_t(value.uValue.fReal));
    else
        return false;
    if (reference == 0) return false;
    IFormChoiceLists& lists = FormChoiceLists();
    return lists.IsValidList(lists.ListOfReference(reference));
}
