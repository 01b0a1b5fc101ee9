/*
 * Defines two storage engine globals, both zero at start.
 */
#include "storage/services/StorageErrors.h"

int16_t gLastError = 0;
// StorageStateAtStart holds only while this is 0.
uint8_t gStorageFlag = 0;
