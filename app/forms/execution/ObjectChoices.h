// Choices of array objects, hierarchical data of list objects and the layout of tab controls,
// when the form's objects take their values.
//
// ReloadArrayChoices fills an array object's variable from its stored item list or its choice
// list, ReloadHierarchicalData gives a hierarchical object its list (ChoiceLists.h);
// LayoutTabControl leaves the record as it is until the tab controls come.
#pragma once

#include "shell/windows/FormRecords.h"

void ReloadArrayChoices(FormRecordHandle record);
void ReloadHierarchicalData(FormRecordHandle record);
void LayoutTabControl(FormRecordHandle record);
