// Best-fit allocator of small fixed blocks carved out of large chunks. The chunks are fixed
// blocks of the platform Memory Manager; every address word inside a chunk is a 32-bit
// reference.
//
// Chunk: header {payload size, free-tree root (first chunk) or first block (later chunks),
// next chunk, end marker}, then the blocks, then an end marker (a block header of size -1).
// Block: header {previous block in the chunk, size (payload while free, -payload while in use),
// requested size}, then the payload. A free block keeps {left, right, parent, next of the same
// size} in its first four payload words.
//
// Rules that hold between calls (CheckSmallBlockHeap verifies them and reports the number of
// one that breaks, R1 … R7):
//  R1 A chunk's end word points at its end marker, header + first block header + payload
//     bytes past the chunk, and the marker's size word is -1.
//  R2 A chunk after the first has its first block right behind its header (its word 1).
//  R3 The chunks counted and their payloads added give fChunkCount and fTotalBytes.
//  R4 The blocks of a chunk tile it up to its end marker: each block's previous link names
//     the block before it (null for the first), and no payload is below 16 bytes.
//  R5 No two free blocks are neighbours: a freed block merges with free neighbours.
//  R6 The free tree is ordered by payload (left smaller, right larger), each node's parent
//     link names its parent (null for the root); the other free blocks of a node's size hang
//     off it through next links, with null left and right links and the parent link naming
//     the block before them.
//  R7 The blocks of the free tree and its lists are exactly the free blocks of the chunks.
#pragma once

#include <cstdint>

// Payload of the first chunk and the least payload of every later one.
constexpr int32_t kSmallBlockChunkPayload = 65535;
// Bytes of a chunk's fixed block beyond its payload.
constexpr int32_t kSmallBlockChunkOverhead = 42;
constexpr int32_t kSmallBlockChunkHeaderSize = 16;
constexpr int32_t kSmallBlockHeaderSize = 12;
// The four links of a free block must fit its payload.
constexpr int32_t kSmallBlockMinPayload = 16;
// A free block is split when its rest can hold a header and a least payload.
constexpr int32_t kSmallBlockSplitRest = kSmallBlockHeaderSize + kSmallBlockMinPayload;
// Size word of a chunk's end marker.
constexpr int32_t kSmallBlockEndMarker = -1;
// A chunk may pass the byte limit while at least this many bytes remain below it.
constexpr int32_t kSmallBlockLimitSlack = 4096;

// Asked for another attempt after a failed allocation: nonzero means try again.
typedef int32_t (*SmallBlockPurgeProc)(int32_t requested);

struct SmallBlockHeap {
    int32_t fChunkCount;
    int32_t fTotalBytes;
    int32_t fByteLimit; // 0 = no limit
    char* fFirstChunk;
    SmallBlockPurgeProc fPurgeProc;
    bool fMayGrow;

    void Init();
    void* Allocate(int32_t size);
    void Free(void* p);
    // Gives every chunk back; the heap answers null until Init runs again.
    void DisposeAll();
    void BindClient(uint32_t value);
    void UnbindClient(uint32_t value);

    void* AllocateOnce(int32_t requested);
    char* TakeBestFit(int32_t n, bool growthAllowed);
    bool AddChunk(int32_t n);
    void InsertFreeBlock(char* block);
    void RemoveFreeBlock(char* block);
    void ReleaseBlock(void* p);

private:
    char* Root() const;
    void SetRoot(char* block);
    // The in-use block whose payload starts at p, or null for anything else.
    char* InUseBlockAt(const void* p) const;
};

extern SmallBlockHeap* gSmallBlockHeap;

// Where a heap breaks one of its rules.
struct SmallBlockHeapFault {
    int rule = 0;          // n for the rule Rn above; 0 when every rule holds
    int32_t chunk = 0;     // the chunk, counted from 1 (0: the heap as a whole)
    int32_t offset = -1;   // the block's offset in its chunk (-1: the chunk itself)
    const char* what = ""; // the rule, in words
};

// Walks every chunk, block and free-tree node against the rules and answers the first one
// broken. Reads only: a corrupt heap is reported, never followed outside its chunks.
SmallBlockHeapFault CheckSmallBlockHeap(const SmallBlockHeap& heap);
