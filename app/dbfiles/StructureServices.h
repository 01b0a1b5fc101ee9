// The structure-file calls the storage engine's descriptors make (storage/records/RecordServices.h),
// served over the pseudo resource files.
#pragma once

void InstallStorageStructureServices();
void RemoveStorageStructureServices();
