// Choices of array objects, hierarchical data of list objects and the layout of tab controls.
//
// These fill a variable from an object's choice list or list resource, and lay out the tabs;
// they come with data entry and the hierarchical lists: until then each leaves the record and
// its variable as they are.
#pragma once

#include "shell/windows/FormRecords.h"

void ReloadArrayChoices(FormRecordHandle record);
void ReloadHierarchicalData(FormRecordHandle record);
void LayoutTabControl(FormRecordHandle record);
