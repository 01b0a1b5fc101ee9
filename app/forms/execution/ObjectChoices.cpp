#include "forms/execution/ObjectChoices.h"

void ReloadArrayChoices(FormRecordHandle) {}
void ReloadHierarchicalData(FormRecordHandle) {}
void LayoutTabControl(FormRecordHandle) {}
