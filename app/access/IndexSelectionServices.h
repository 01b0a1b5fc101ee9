// The access layer's answers to what the index walks and the index builder ask about the running
// process's selections, record buffers and user (storage/Selections.h): the selections of
// access/Selections.h, the buffers' GetFieldValue, the security manager's check and the record
// locks (access/RecordDeletion.h).
#pragma once

void InstallIndexSelectionServices();
void RemoveIndexSelectionServices();
