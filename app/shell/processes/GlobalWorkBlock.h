// The global work block: the busy bits with which the processes and the cache flush keep each
// other off shared storage structures. A process sets a bit before it uses the structure and
// waits, yielding, while another process has it set; the cache process passes freely.
//
// Layout (5456 bytes, zeroed when made and by the quit steps; bit n of an array is bit n mod 8
// of its byte n / 8):
//   0     spare bits (32 bytes, not used)
//   32    flush table bits (32, by table)        64    flush directory bits (32)
//   96    flush page-group bits (32)             128   block being written (32-bit reference)
//   132   index bits (1024, by index)            1156  flush bits 2 (64)
//   1220  record-address bits (544, by table)    1764  record-address bits 2 (32, by table)
//   1796  index page-address bits (1024)         2820  flush bits 3 (64)
//   2884  index page-address bits 2 (1024)       3908  B-tree bits (1024, by index)
//   4932  flush bits 4 (512)                     5444  segment bits (10, by segment number)
//   5454  state bits (2)
// The arrays from offset 32 on, without the block-being-written word, are the storage
// engine's lock arrays in their order (storage/StorageServices.h).
#pragma once

#include <cstdint>

#include "storage/StorageServices.h"

constexpr int32_t kGlobalWorkBlockSize = 5456;
constexpr int32_t kGlobalWorkBlockWrittenAt = 128;

// The block; it lives as long as the process.
uint8_t* GlobalWorkBlock();
// The offset of a storage lock array in the block.
int32_t GlobalWorkBlockOffset(StorageLockArray array);
// Zeroes the block (the quit steps, and the reset between tests).
void ClearGlobalWorkBlock();
