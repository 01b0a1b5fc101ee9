// The structure-file calls the storage engine's descriptors make (storage/Records.h),
// served over the pseudo resource files.
#pragma once

void InstallStorageStructureServices();
void RemoveStorageStructureServices();
