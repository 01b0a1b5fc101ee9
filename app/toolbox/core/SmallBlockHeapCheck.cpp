// The small-block heap's walker: the rules of SmallBlockHeap.h checked over the chunks, their
// blocks and the free tree, with every word read only after its address is known to lie in a
// chunk.
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <set>
#include <vector>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/StoredFields.h"

namespace {

// These indices must agree with those in SmallBlockHeap.cpp, because both read the same words.
enum : int { kPrev = 0, kSize = 1, kLeft = 3, kRight = 4, kParent = 5, kNext = 6 };
enum : int { kChunkPayload = 0, kChunkRoot = 1, kChunkNext = 2, kChunkEnd = 3 };

int32_t Word(const char* base, int index) {
    return LoadS32Native(base + 4 * index);
}
// The result is only a decoded address; callers check it before they read through it.
const char* Link(const char* base, int index) {
    return FromRef32As<const char>(static_cast<uint32_t>(Word(base, index)));
}

struct Chunk {
    const char* start;
    const char* first; // the first block
    const char* end;   // the end marker
};

// Gathers what each stage proves: WalkChunks fills fChunks, WalkBlocks the block sets, and
// WalkTree the set of blocks reached through the tree. The sets only grow, so one Walker serves
// one run.
class Walker {
public:
    explicit Walker(const SmallBlockHeap& heap) : fHeap(heap) {}

    // The order matters. Walking the blocks needs checked chunk ends, the tree walk reads a node
    // only if fBlocks holds it, and the last step compares two finished sets. The first failure
    // stops the rest, so fFault keeps the first broken rule.
    SmallBlockHeapFault Run() {
        if (WalkChunks() && WalkBlocks() && WalkTree()) CompareFreeBlocks();
        return fFault;
    }

private:
    // Answers false so that a caller can return it directly. An address in no listed chunk, such
    // as null, leaves chunk 0 and offset -1, the heap as a whole.
    bool Fail(int rule, const char* at, const char* what) {
        fFault.rule = rule;
        fFault.what = what;
        for (size_t i = 0; i < fChunks.size(); ++i) {
            if (at >= fChunks[i].start && at <= fChunks[i].end) {
                fFault.chunk = static_cast<int32_t>(i + 1);
                fFault.offset =
                    at == fChunks[i].start ? -1 : static_cast<int32_t>(at - fChunks[i].start);
                break;
            }
        }
        return false;
    }
    // A block the walk over the chunks found.
    bool IsBlock(const char* p) const { return fBlocks.count(p) != 0; }

    // WalkTree cannot notice a free block that no link reaches, so the sets are compared here in
    // both directions.
    bool CompareFreeBlocks() {
        for (const char* b : fFree)
            if (!fInTree.count(b)) return Fail(7, b, "a free block missing from the tree");
        for (const char* b : fInTree)
            if (!fFree.count(b)) return Fail(7, b, "a tree node that is no free block");
        return true;
    }

    bool WalkChunks() {
        int64_t total = 0;
        std::set<const char*> seen;
        for (const char* chunk = fHeap.fFirstChunk; chunk; chunk = Link(chunk, kChunkNext)) {
            // Without this test a chunk list that loops would be followed for ever.
            if (!seen.insert(chunk).second)
                return Fail(3, nullptr, "the chunks link back into themselves");
            // A chunk is a fixed block of the memory manager: its size bounds every read.
            const Size blockSize = ::GetPtrSize(const_cast<char*>(chunk));
            if (::MemError() != noErr || blockSize < kSmallBlockChunkOverhead)
                return Fail(3, nullptr, "a chunk link that names no chunk");
            const int32_t payload = Word(chunk, kChunkPayload);
            const char* first = chunk + kSmallBlockChunkHeaderSize;
            const char* end = Link(chunk, kChunkEnd);
            // Listed before its words are checked, because Fail finds the chunk's number in
            // fChunks.
            fChunks.push_back({chunk, first, end});
            // Once the payload agrees with the block's size, it fixes where the end word must
            // point, and only then is the marker read. A payload of 65535 means a block of 65577
            // bytes with its marker at 16 + 12 + 65535 = 65563, so the marker's 12 bytes end at
            // 65575, within the block.
            if (payload < kSmallBlockMinPayload || payload != blockSize - kSmallBlockChunkOverhead)
                return Fail(1, chunk, "the payload word does not fit the chunk's block");
            if (end != first + kSmallBlockHeaderSize + payload)
                return Fail(1, chunk, "the end word does not point behind the payload");
            if (Word(end, kSize) != kSmallBlockEndMarker)
                return Fail(1, end, "the end marker's size word is not -1");
            if (chunk != fHeap.fFirstChunk && Link(chunk, kChunkRoot) != first)
                return Fail(2, chunk, "a later chunk's first-block word is not its first block");
            total += payload;
        }
        if (static_cast<int64_t>(fChunks.size()) != fHeap.fChunkCount)
            return Fail(3, nullptr, "the chunk count differs from the chunks");
        if (total != fHeap.fTotalBytes)
            return Fail(3, nullptr, "the byte total differs from the chunks' payloads");
        return true;
    }

    bool WalkBlocks() {
        for (const Chunk& c : fChunks) {
            const char* previous = nullptr;
            bool previousFree = false;
            // The end marker's own previous link is not kept up to date and is never read.
            for (const char* b = c.first; b < c.end;) {
                if (b + kSmallBlockHeaderSize > c.end)
                    return Fail(4, b, "a block header runs into the end marker");
                if (Link(b, kPrev) != previous)
                    return Fail(4, b, "the previous link does not name the block before");
                const int32_t size = Word(b, kSize);
                const int32_t payload = size < 0 ? -size : size;
                if (size == INT32_MIN || payload < kSmallBlockMinPayload)
                    return Fail(4, b, "a payload below 16 bytes");
                // This keeps the step at the loop's end from passing the marker: a first block
                // with the marker at 65563 may hold at most 65563 - 16 - 12 = 65535 bytes.
                if (payload > c.end - b - kSmallBlockHeaderSize)
                    return Fail(4, b, "a block runs past the end marker");
                const bool free = size > 0;
                if (free && previousFree) return Fail(5, b, "two free neighbours left unmerged");
                fBlocks.insert(b);
                if (free) fFree.insert(b);
                previous = b;
                previousFree = free;
                b += kSmallBlockHeaderSize + payload;
            }
        }
        return true;
    }

    // Keeps its own list of nodes to visit instead of recursing, since the tree is not rebalanced
    // and may be as deep as it has nodes. The bounds carry the order down: below a root of 60, the
    // right child of a 30 must lie between 30 and 60, so 70 there fails although it exceeds 30.
    bool WalkTree() {
        const char* root = fHeap.fFirstChunk ? Link(fHeap.fFirstChunk, kChunkRoot) : nullptr;
        // Each entry: node, parent, exclusive bounds of its size.
        struct Visit {
            const char* node;
            const char* parent;
            int64_t low, high;
        };
        std::vector<Visit> pending;
        // The lower bound 0 also turns away a block in use, whose size word is negative.
        if (root) pending.push_back({root, nullptr, 0, INT64_MAX});
        while (!pending.empty()) {
            const Visit v = pending.back();
            pending.pop_back();
            // Membership is tested before any word of the node is read. The parent is reported, as
            // the bad link stands in it.
            if (!IsBlock(v.node)) return Fail(6, v.parent, "a tree link that names no block");
            // A second arrival means a loop or a shared subtree; stopping here also guarantees
            // that the walk ends.
            if (!fInTree.insert(v.node).second)
                return Fail(6, v.node, "a block reached twice through the tree");
            if (Link(v.node, kParent) != v.parent)
                return Fail(6, v.node, "a node's parent link does not name its parent");
            const int32_t size = Word(v.node, kSize);
            if (size <= v.low || size >= v.high)
                return Fail(6, v.node, "a node out of the tree's size order");
            const char* ahead = v.node;
            for (const char* same = Link(v.node, kNext); same; same = Link(same, kNext)) {
                if (!IsBlock(same)) return Fail(6, ahead, "a next link that names no block");
                if (!fInTree.insert(same).second)
                    return Fail(6, same, "a block reached twice through the tree");
                if (Word(same, kSize) != size)
                    return Fail(6, same, "a block of another size in a node's list");
                if (Link(same, kParent) != ahead)
                    return Fail(6, same, "a list block's parent link is not the one before");
                if (Link(same, kLeft) || Link(same, kRight))
                    return Fail(6, same, "a list block with tree links");
                ahead = same;
            }
            if (const char* left = Link(v.node, kLeft))
                pending.push_back({left, v.node, v.low, size});
            if (const char* right = Link(v.node, kRight))
                pending.push_back({right, v.node, size, v.high});
        }
        return true;
    }

    const SmallBlockHeap& fHeap;
    SmallBlockHeapFault fFault;
    std::vector<Chunk> fChunks;
    std::set<const char*> fBlocks, fFree, fInTree;
};

} // namespace

SmallBlockHeapFault CheckSmallBlockHeap(const SmallBlockHeap& heap) {
    return Walker(heap).Run();
}
