// The hierarchical lists as the list commands reach them (commands/ListServices.h), installed
// with the other services of this layer (dialogs/DialogsInstallation.h).
#pragma once

void InstallListCommandServices();
void RemoveListCommandServices();
// Whether the list commands reach these lists (the process-wide state's at-start check).
bool AreListCommandServicesInstalled();
