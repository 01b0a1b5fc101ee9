// The global work block: the busy bits with which the processes and the cache flush keep each
// other off the shared storage structures. A process sets a bit before it uses the structure
// and waits (yielding) while another process holds it; the cache process passes freely (the
// bit routines are the scheduler's). One non-relocatable block of 5456 bytes, made zeroed by
// the application's start-up and zeroed again by the quit steps; an in-memory record, never
// stored. Fields in order (bytes):
//      0   32  spare bit array (not used)
//     32   32  flush table bits: 256 bits by table number (the cache flush)
//     64   32  flush directory bits: address-directory pages 0-255
//     96   32  flush page-group bits: groups of 256 address pages
//    128    4  the cache block the flush is writing now (32-bit reference, 0 none); record
//              reading waits on it
//    132 1024  index bits by index number (index maintenance and the flush)
//   1156   64  flush bits 2 by flush unit
//   1220  544  record-address bits by table number (the first 256 bits of each table used)
//   1764   32  record-address bits 2 by table number
//   1796 1024  index page-address bits by index number
//   2820   64  flush bits 3 by flush unit
//   2884 1024  index page-address bits 2 by index number
//   3908 1024  B-tree bits by index number
//   4932  512  flush bits 4 by flush unit
//   5444   10  segment bits by data segment number (block allocation and release)
//   5454    2  state bits: bit 1 cleared at the end of each table pass of the flush; bit 2 set
//              while the record-address cache is built (the flush reports busy and skips it)
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

struct GlobalWorkBlock {
    uint8_t spareBits[32];
    uint8_t flushTableBits[32];
    uint8_t flushDirectoryBits[32];
    uint8_t flushPageGroupBits[32];
    uint32_t blockBeingWritten;
    uint8_t indexBits[1024];
    uint8_t flushBits2[64];
    uint8_t recordAddressBits[544];
    uint8_t recordAddressBits2[32];
    uint8_t indexPageAddressBits[1024];
    uint8_t flushBits3[64];
    uint8_t indexPageAddressBits2[1024];
    uint8_t btreeBits[1024];
    uint8_t flushBits4[512];
    uint8_t segmentBits[10];
    uint8_t stateBits[2];
};

constexpr int32_t kGlobalWorkBlockSize = 5456;
static_assert(sizeof(GlobalWorkBlock) == kGlobalWorkBlockSize, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, blockBeingWritten) == 128, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, indexBits) == 132, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, recordAddressBits) == 1220, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, btreeBits) == 3908, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, segmentBits) == 5444, "GlobalWorkBlock");
static_assert(offsetof(GlobalWorkBlock, stateBits) == 5454, "GlobalWorkBlock");

// The block, null until the start-up makes it.
extern GlobalWorkBlock* gGlobalWorkBlock;

// Makes the block zeroed when there is none; false without memory.
bool MakeGlobalWorkBlock();
// Zeroes the whole block (nothing without one).
void ClearGlobalWorkBlock();
void DisposeGlobalWorkBlock();

// The cache block the flush is writing now, null when none (or without the block).
Handle GetFlushBlockBeingWritten();
// Ignored without the block.
void SetFlushBlockBeingWritten(Handle block);
