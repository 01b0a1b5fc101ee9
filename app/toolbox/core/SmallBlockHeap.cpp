/*
 * Hands out small blocks from large chunks by searching a binary tree of free blocks ordered by
 * size. A request is rounded, matched to a free block, split when the rest is worth keeping and
 * marked by a negative size word; when nothing fits, one chunk is added and the search repeats. A
 * release checks the pointer, merges the block with free neighbours and puts the result back into
 * the tree. The tree root is stored inside the first chunk, so Init must run before the first
 * request.
 */
#include "toolbox/core/SmallBlockHeap.h"

#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <limits>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

SmallBlockHeap* gSmallBlockHeap = nullptr;

namespace {

// Header and link words, as word indices from the block address.
enum : int { kPrev = 0, kSize = 1, kRequested = 2, kLeft = 3, kRight = 4, kParent = 5, kNext = 6 };
// Chunk header words.
enum : int { kChunkPayload = 0, kChunkRoot = 1, kChunkNext = 2, kChunkEnd = 3 };

// Chunks of odd payload leave later headers unaligned, so words go through the unaligned loads.
int32_t Word(const char* base, int index) {
    return LoadS32Native(base + 4 * index);
}
void SetWord(char* base, int index, int32_t v) {
    Store32Native(base + 4 * index, static_cast<uint32_t>(v));
}
char* Link(const char* base, int index) {
    return FromRef32As<char>(static_cast<uint32_t>(Word(base, index)));
}
void SetLink(char* base, int index, const char* target) {
    SetWord(base, index, static_cast<int32_t>(ToRef32(target)));
}

int32_t SizeOf(const char* block) {
    return Word(block, kSize);
}
// payload is the plain byte count, never the negative size word of a block in use: a block at
// chunk offset 16 with payload 20 ends at 16 + 12 + 20 = 48.
char* Behind(char* block, int32_t payload) {
    return block + kSmallBlockHeaderSize + payload;
}

// The largest rounded request whose chunk still fits a signed 32-bit size.
constexpr int32_t kLargestRequest =
    (std::numeric_limits<int32_t>::max() - kSmallBlockChunkOverhead) & ~3;

} // namespace

char* SmallBlockHeap::Root() const {
    return fFirstChunk ? Link(fFirstChunk, kChunkRoot) : nullptr;
}

void SmallBlockHeap::SetRoot(char* block) {
    if (fFirstChunk) SetLink(fFirstChunk, kChunkRoot, block);
}

// Forgets any chunks without giving them back, so a heap that holds some needs DisposeAll first.
// The fields are set before AddChunk because it reads them.
void SmallBlockHeap::Init() {
    fChunkCount = 0;
    fTotalBytes = 0;
    fByteLimit = 0;
    fFirstChunk = nullptr;
    fPurgeProc = nullptr;
    fMayGrow = true;
    AddChunk(kSmallBlockChunkPayload);
}

// Each nonzero answer of the purge procedure starts another attempt, so it must answer 0 at some
// point or a request that cannot be met never returns.
void* SmallBlockHeap::Allocate(int32_t size) {
    for (;;) {
        if (void* p = AllocateOnce(size)) return p;
        if (!fPurgeProc || fPurgeProc(size) == 0) return nullptr;
    }
}

void SmallBlockHeap::Free(void* p) {
    if (p) ReleaseBlock(p);
}

void SmallBlockHeap::DisposeAll() {
    char* chunk = fFirstChunk;
    while (chunk) {
        char* next = Link(chunk, kChunkNext);
        ::DisposePtr(chunk);
        chunk = next;
    }
    // Nothing may point into the freed chunks, and nothing may grow until Init.
    fFirstChunk = nullptr;
    fChunkCount = 0;
    fTotalBytes = 0;
    fMayGrow = false;
}

void SmallBlockHeap::BindClient(uint32_t) {}
void SmallBlockHeap::UnbindClient(uint32_t) {}

void* SmallBlockHeap::AllocateOnce(int32_t requested) {
    if (requested < 0 || requested > kLargestRequest) return nullptr;
    int32_t n = (requested + 3) & ~3;
    if (n < kSmallBlockMinPayload) n = kSmallBlockMinPayload;
    char* block = TakeBestFit(n, true);
    if (!block) return nullptr;
    int32_t s = SizeOf(block);
    // With n = 20, a block of 48 splits and leaves 48 - 20 - 12 = 16 bytes, just the least
    // payload; a block of 47 is handed out whole and keeps 47 as its size.
    if (s >= n + kSmallBlockSplitRest) {
        char* rest = Behind(block, n);
        SetLink(rest, kPrev, block);
        SetWord(rest, kSize, s - n - kSmallBlockHeaderSize);
        SetLink(Behind(block, s), kPrev, rest);
        InsertFreeBlock(rest);
        SetWord(block, kSize, -n);
    } else {
        SetWord(block, kSize, -s);
    }
    SetWord(block, kRequested, requested);
    return block + kSmallBlockHeaderSize;
}

// Remembers the last larger node on the way down, which is the smallest that fits: with 60 at the
// root and 30 to its left, a search for 40 ends below 30 and takes 60. The block leaves the tree
// still marked free, so the caller must make its size word negative.
char* SmallBlockHeap::TakeBestFit(int32_t n, bool growthAllowed) {
    for (;;) {
        char* candidate = nullptr;
        for (char* node = Root(); node;) {
            int32_t s = SizeOf(node);
            if (s == n) {
                char* chained = Link(node, kNext);
                char* taken = chained ? chained : node;
                RemoveFreeBlock(taken);
                return taken;
            }
            if (s < n) {
                node = Link(node, kRight);
            } else {
                candidate = node;
                node = Link(node, kLeft);
            }
        }
        if (candidate) {
            RemoveFreeBlock(candidate);
            return candidate;
        }
        // A new chunk holds at least n bytes, so the second pass finds a block and one growth is
        // enough.
        if (!growthAllowed || !AddChunk(n)) return nullptr;
        growthAllowed = false;
    }
}

bool SmallBlockHeap::AddChunk(int32_t n) {
    if (!fMayGrow) return false;
    int32_t payload = n >= kSmallBlockChunkPayload ? n : kSmallBlockChunkPayload;
    if (payload > kLargestRequest) return false;
    int64_t total = int64_t{fTotalBytes} + payload;
    if (total > std::numeric_limits<int32_t>::max()) return false;
    // The limit is compared with n, not with the chunk's payload: with a limit of 70000 and 65535
    // bytes held, a request for 100 passes and the total becomes 131070; the next growth is then
    // refused.
    if (fByteLimit != 0 && int64_t{fTotalBytes} + n > fByteLimit &&
        int64_t{fByteLimit} - fTotalBytes < kSmallBlockLimitSlack)
        return false;
    char* chunk = ::NewPtr(payload + kSmallBlockChunkOverhead);
    if (!chunk) return false;

    char* first = chunk + kSmallBlockChunkHeaderSize;
    char* end = Behind(first, payload);
    SetWord(chunk, kChunkPayload, payload);
    SetLink(chunk, kChunkRoot, first);
    SetLink(chunk, kChunkNext, nullptr);
    SetLink(chunk, kChunkEnd, end);
    SetLink(first, kPrev, nullptr);
    SetWord(first, kSize, payload);
    SetWord(first, kRequested, 0);
    SetLink(end, kPrev, first);
    SetWord(end, kSize, kSmallBlockEndMarker);
    SetWord(end, kRequested, 0);

    if (!fFirstChunk) {
        fFirstChunk = chunk;
        // For the first chunk this word still names its first block. It must be null before
        // InsertFreeBlock runs, which would otherwise meet the block itself as a tree node and
        // chain it to itself.
        SetRoot(nullptr);
    } else {
        char* last = fFirstChunk;
        while (char* next = Link(last, kChunkNext))
            last = next;
        SetLink(last, kChunkNext, chunk);
    }
    fTotalBytes = static_cast<int32_t>(total);
    ++fChunkCount;
    InsertFreeBlock(first);
    return true;
}

// The block's size word must be final, because it decides the place in the tree. Nothing is
// rebalanced here.
void SmallBlockHeap::InsertFreeBlock(char* block) {
    KZ_ASSERT(SizeOf(block) >= kSmallBlockMinPayload, "a free block holds its four links");
    SetLink(block, kLeft, nullptr);
    SetLink(block, kRight, nullptr);
    SetLink(block, kNext, nullptr);
    char* node = Root();
    if (!node) {
        SetLink(block, kParent, nullptr);
        SetRoot(block);
        return;
    }
    int32_t size = SizeOf(block);
    for (;;) {
        int32_t s = SizeOf(node);
        if (size == s) {
            char* head = Link(node, kNext);
            SetLink(block, kParent, node);
            SetLink(block, kNext, head);
            if (head) SetLink(head, kParent, block);
            SetLink(node, kNext, block);
            return;
        }
        int side = size < s ? kLeft : kRight;
        char* child = Link(node, side);
        if (!child) {
            SetLink(block, kParent, node);
            SetLink(node, side, block);
            return;
        }
        node = child;
    }
}

void SmallBlockHeap::RemoveFreeBlock(char* block) {
    char* parent = Link(block, kParent);
    char* next = Link(block, kNext);
    // Only a list member is its parent's next; a tree node is the parent's left or right child.
    if (parent && Link(parent, kNext) == block) {
        SetLink(parent, kNext, next);
        if (next) SetLink(next, kParent, parent);
        return;
    }

    char* left = Link(block, kLeft);
    char* right = Link(block, kRight);
    char* replacement;
    if (next) {
        // The next block has the same size, so it can take the node's place without disturbing the
        // order, and it keeps the rest of the list behind it.
        replacement = next;
        SetLink(replacement, kLeft, left);
        SetLink(replacement, kRight, right);
        if (left) SetLink(left, kParent, replacement);
        if (right) SetLink(right, kParent, replacement);
    } else if (left && right) {
        // The largest node on the left moves up, since it exceeds the others there and is below
        // everything on the right. Removing 50 with left child 30, whose right child 40 has a left
        // child 35, puts 35 to the right of 30 and 40 in place of 50.
        if (char* largest = Link(left, kRight)) {
            while (char* further = Link(largest, kRight))
                largest = further;
            char* above = Link(largest, kParent);
            char* below = Link(largest, kLeft);
            SetLink(above, kRight, below);
            if (below) SetLink(below, kParent, above);
            replacement = largest;
            SetLink(replacement, kLeft, left);
            SetLink(left, kParent, replacement);
        } else {
            replacement = left;
        }
        SetLink(replacement, kRight, right);
        SetLink(right, kParent, replacement);
    } else {
        replacement = left ? left : right;
    }

    if (!parent)
        SetRoot(replacement);
    else if (Link(parent, kLeft) == block)
        SetLink(parent, kLeft, replacement);
    else
        SetLink(parent, kRight, replacement);
    if (replacement) SetLink(replacement, kParent, parent);
}

// Tests range, step and size word before following the previous link, so that each read stays
// inside a chunk of this heap.
char* SmallBlockHeap::InUseBlockAt(const void* p) const {
    auto at = reinterpret_cast<uintptr_t>(p);
    for (char* chunk = fFirstChunk; chunk; chunk = Link(chunk, kChunkNext)) {
        auto first = reinterpret_cast<uintptr_t>(chunk + kSmallBlockChunkHeaderSize);
        auto end = reinterpret_cast<uintptr_t>(Link(chunk, kChunkEnd));
        if (at < first + kSmallBlockHeaderSize || at >= end) continue;
        // Only the last block of a chunk may have a payload that is no multiple of 4, as with
        // 65535, so each payload starts a multiple of 4 from the first header.
        if ((at - first) % 4 != 0) return nullptr;
        char* block = static_cast<char*>(const_cast<void*>(p)) - kSmallBlockHeaderSize;
        int32_t size = SizeOf(block);
        if (size >= 0 || size == kSmallBlockEndMarker) return nullptr;
        if (-int64_t{size} > static_cast<int64_t>(end - at)) return nullptr;
        // Only a real block boundary follows its previous block.
        char* previous = Link(block, kPrev);
        if (!previous) return reinterpret_cast<uintptr_t>(block) == first ? block : nullptr;
        auto prevAt = reinterpret_cast<uintptr_t>(previous);
        if (prevAt < first || prevAt >= reinterpret_cast<uintptr_t>(block)) return nullptr;
        int64_t prevSize = SizeOf(previous);
        if (prevSize < 0) prevSize = -prevSize;
        return prevAt + kSmallBlockHeaderSize + prevSize == reinterpret_cast<uintptr_t>(block)
                   ? block
                   : nullptr;
    }
    return nullptr;
}

// Freeing a block of 20 between free blocks of 16 and 40 gives 20 + 40 + 12 = 72, then 72 + 16 +
// 12 = 100 bytes under the header of the block in front.
void SmallBlockHeap::ReleaseBlock(void* p) {
    // A pointer the heap did not hand out, or one already freed, would corrupt the tree.
    char* block = InUseBlockAt(p);
    if (!block) return;
    int32_t size = -SizeOf(block);
    SetWord(block, kSize, size);

    char* follower = nullptr;
    char* behind = Behind(block, size);
    int32_t behindSize = SizeOf(behind);
    if (behindSize > 0) {
        RemoveFreeBlock(behind);
        size += behindSize + kSmallBlockHeaderSize;
        SetWord(block, kSize, size);
        char* after = Behind(block, size);
        if (SizeOf(after) != kSmallBlockEndMarker) {
            SetLink(after, kPrev, block);
            follower = after;
        }
    } else if (behindSize != kSmallBlockEndMarker) {
        follower = behind;
    }

    char* previous = Link(block, kPrev);
    if (previous && SizeOf(previous) > 0) {
        if (follower) SetLink(follower, kPrev, previous);
        RemoveFreeBlock(previous);
        SetWord(previous, kSize, SizeOf(previous) + size + kSmallBlockHeaderSize);
        block = previous;
    }
    InsertFreeBlock(block);
}
