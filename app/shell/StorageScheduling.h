// What the shell gives the storage engine's record loading: the running process's number and
// its yields (storage/RecordServices.h), and the record-load error kept per process.
#pragma once

void InstallShellSchedulerServices();
void RemoveShellSchedulerServices();
