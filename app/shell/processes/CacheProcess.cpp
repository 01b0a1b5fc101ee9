#include "shell/processes/CacheProcess.h"

#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"

int16_t StartCacheProcess() {
    Str255 name = {0};
    GetIndStringCached(name, kProcessNameList, kCacheProcessNameItem);
    const int16_t number = CreateProcess(CacheProcessMain, kCacheProcessTimeSlice,
                                         kCacheProcessStackSize, name, 0, kProcessKindDefault);
    if (number == 0) return 0;
    SetProcessKind(number, kProcessKindCache);
    AppState().cacheProcessNumber = number;
    return number;
}

int16_t StartIndexBuilderProcess() {
    Str255 name = {0};
    GetIndStringCached(name, kProcessNameList, kIndexBuilderNameItem);
    const int16_t number = CreateProcess(IndexBuilderMain, kCacheProcessTimeSlice,
                                         kIndexBuilderStackSize, name, 0, kProcessKindDefault);
    if (number == 0) return 0;
    SetProcessKind(number, kProcessKindIndexBuilder);
    return number;
}
