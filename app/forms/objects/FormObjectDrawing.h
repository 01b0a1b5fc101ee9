#pragma once

// The form objects' answers to what the static and value drawers of the form definitions ask
// (forms/definitions/StaticObjectDrawing.h): a record with a runtime object is drawn at that
// object's bounds in the window (the current row of a list); the rest keeps the record-based
// defaults. Installed with the form objects' other services (the kFormObjects entry); removing
// puts the defaults back.
void InstallFormObjectDrawing();
void RemoveFormObjectDrawing();
