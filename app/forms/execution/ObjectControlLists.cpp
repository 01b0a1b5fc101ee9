/*
 * Leaves the window untouched, so the pointer is never followed.
 */
#include "forms/execution/ObjectControlLists.h"

void DisposeObjectControlList(VFormWindow*) {}
