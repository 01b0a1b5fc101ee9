/*
 * Defines one 16-bit error value and one flag byte, both starting at zero.
 */
#include "storage/StorageErrors.h"

int16_t gEngineError = 0;
uint8_t gEngineErrorFlag = 0;
