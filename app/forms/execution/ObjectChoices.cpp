/*
 * Passes each reload on to the choice list functions; laying out a tab control changes nothing.
 */
#include "forms/execution/ObjectChoices.h"

#include "forms/execution/ChoiceLists.h"

void ReloadArrayChoices(FormRecordHandle record) {
    FillArrayFromObjectList(record);
}

void ReloadHierarchicalData(FormRecordHandle record) {
    AttachChoiceListToObject(record);
}

void LayoutTabControl(FormRecordHandle) {}
