/*
 * Defines two storage globals, an error word and a flag.
 */
#include "storage/StorageErrors.h"

int16_t gLastError = 0;
uint8_t gStorageFlag = 0;
