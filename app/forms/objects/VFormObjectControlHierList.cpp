// The hierarchical list of a hierarchical pop-up menu (kind 24) on its page: the list its
// variable references takes the object's place, font, size and colours, and lets go of the
// object when the page is left.
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "toolbox/core/Ref32.h"

using namespace controlsupport;

void VFormObject_Control::PlaceHierList(const Rect& bounds, bool keep) {
    if (!IsActive()) return;
    IFormObjectContexts& contexts = FormObjectContexts();
    HListRecord* list = contexts.GetHierListOfObject(fRecord);
    if (!list) return;
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    HierListPlacement placement;
    placement.bounds = bounds;
    placement.font = a->fontNumber;
    placement.size = a->fontSize;
    placement.foreColor = a->foreColor;
    placement.backColor = a->backColor;
    uint8_t enterable = 0;
    placement.enterable = ExtrasByte(kExtrasEnterable, &enterable) && enterable != 0;
    contexts.HListLayout(list, placement);
    if (keep) RecordAs<ActiveObjectRecord>(fRecord)->groupLink = ToRef32(list);
}

void VFormObject_Control::ReleaseHierList() {
    if (!IsActive()) return;
    if (HListRecord* list = FormObjectContexts().GetHierListOfObject(fRecord))
        FormObjectContexts().HListClearOwner(list, fRecord);
}
