// The access layer's answers to what the index walks and the index builder ask about the running
// process's selections, record buffers and user (storage/SelectionServices.h): the selections of
// access/Selections.h, the buffers' GetFieldValue and the security manager's check.
#pragma once

void InstallIndexSelectionServices();
void RemoveIndexSelectionServices();
