/*
 * Drives a small block heap through its calls and also reads its chunks as raw words, so both the
 * pointers handed out and the bookkeeping behind them are checked. A chunk is a 16-byte header,
 * then blocks with 12-byte headers, then an end marker; the sign of a block's size tells free from
 * in use. The fixture makes a heap before a test and afterwards expects the arena back at its
 * starting level. Between steps the tests run the heap's own structure walker, which is itself
 * tested by damaging single words.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/SmallBlockHeap.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The heap's words, read straight from the chunk layout.
int32_t W(const char* base, int index) {
    // The index counts 4-byte words. The address need not be aligned: behind a payload of 65535
    // the end marker starts at chunk + 16 + 12 + 65535, an odd offset.
    return LoadS32Native(base + 4 * index);
}
// Links inside a chunk are 32-bit references, not pointers, so they must be converted before use.
// A zero link ends the walks over the chunk list.
char* L(const char* base, int index) {
    return FromRef32As<char>(static_cast<uint32_t>(W(base, index)));
}

struct BlockInfo {
    char* block;
    int32_t size; // as stored: positive free, negative in use
};

// Every block of every chunk, in address order.
std::vector<std::vector<BlockInfo>> Blocks(const SmallBlockHeap& heap) {
    std::vector<std::vector<BlockInfo>> out;
    // Word 2 of a chunk header links to the next chunk and word 3 to the end marker.
    for (char* chunk = heap.fFirstChunk; chunk; chunk = L(chunk, 2)) {
        std::vector<BlockInfo> blocks;
        char* end = L(chunk, 3);
        // The walk must stop at the end marker, whose size word is no real payload size.
        for (char* b = chunk + 16; b < end;) {
            int32_t s = W(b, 1);
            blocks.push_back({b, s});
            // A step is the header plus the payload whatever the sign: a stored -20 and a stored
            // 20 both move on by 32 bytes.
            b += 12 + (s < 0 ? -s : s);
        }
        out.push_back(blocks);
    }
    return out;
}

// Every rule of the heap holds; a broken one is named with the chunk and offset it is at.
void CheckHeap(const SmallBlockHeap& heap) {
    // Rule 0 means that no rule is broken. The check does not stop the test, so later expectations
    // still report.
    const SmallBlockHeapFault fault = CheckSmallBlockHeap(heap);
    EXPECT_EQ(fault.rule, 0) << "rule " << fault.rule << " (" << fault.what << ") broken in chunk "
                             << fault.chunk << " at offset " << fault.offset;
}

class SmallBlockHeapTest : public testing::Test {
protected:
    void SetUp() override {
        // Taken before Init, so that the first chunk counts as something TearDown must see
        // returned.
        baseline = kzplat::ArenaBytesInUse();
        heap.Init();
        ASSERT_NE(heap.fFirstChunk, nullptr);
    }
    void TearDown() override {
        // Several tests end with blocks still allocated, so disposing has to give back whole
        // chunks, used or not. It must come before the comparison.
        heap.DisposeAll();
        EXPECT_EQ(kzplat::ArenaBytesInUse(), baseline);
    }
    // Takes a payload pointer, steps back over the 12-byte header and reads the size word. It also
    // works on a freed block, as long as that block has not merged into the one before it.
    static int32_t StoredSize(void* p) { return W(static_cast<char*>(p) - 12, 1); }
    // This is the address of the block's header; its payload starts 12 bytes further on.
    char* FirstBlock() const { return heap.fFirstChunk + 16; }

    size_t baseline = 0;
    SmallBlockHeap heap{};
};

TEST_F(SmallBlockHeapTest, FreshHeapHasTheChunkLayout) {
    const char* c = heap.fFirstChunk;
    // Stored links are compared as numbers, so the expected ones are built by adding offsets to
    // the chunk's own reference.
    const uint32_t first = ToRef32(c) + 16;
    const uint32_t end = first + 12 + 65535;
    // Chunk header, first block header, end marker size word.
    const uint32_t want[] = {65535, first, 0, end, 0, 65535};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<uint32_t>(W(c, static_cast<int>(i))), want[i]) << "word " << i;
    // All ones is -1, which by the sign rule reads as a block in use.
    EXPECT_EQ(static_cast<uint32_t>(W(c + 16 + 12 + 65535, 1)), 0xFFFFFFFFu);
    EXPECT_EQ(heap.fChunkCount, 1);
    EXPECT_EQ(heap.fTotalBytes, 65535);
    EXPECT_EQ(heap.fByteLimit, 0);
    EXPECT_TRUE(heap.fMayGrow);
    EXPECT_EQ(heap.fPurgeProc, nullptr);
    EXPECT_EQ(kzplat::ArenaBytesInUse() - baseline, 65577u);
    CheckHeap(heap);
}

TEST_F(SmallBlockHeapTest, RequestsRoundToWordsWithAFloorOf16) {
    const struct {
        // A request of 17 rounds up to 20 and one of 99 to 100, while anything up to 16 takes the
        // floor of 16.
        int32_t request, payload;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 16}, {17, 20}, {20, 20}, {21, 24}, {99, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        char* a = static_cast<char*>(heap.Allocate(c.request));
        // A second block shows where the first one ends: for a request of 17 it must start at a +
        // 20 + 12.
        char* b = static_cast<char*>(heap.Allocate(1));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(StoredSize(a), -c.payload);
        // The header's third word keeps the size as asked for, before rounding.
        EXPECT_EQ(W(a - 12, 2), c.request);
        EXPECT_EQ(b, a + c.payload + 12);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4, 0u);
        CheckHeap(heap);
        // Freeing both lets the chunk merge back into one block, so the next row starts from the
        // same state.
        heap.Free(b);
        heap.Free(a);
        CheckHeap(heap);
    }
    // Both must fail cleanly with null. Rounding INT32_MAX up to a multiple of 4 would give
    // 2147483648, which does not fit in int32_t.
    EXPECT_EQ(heap.Allocate(-1), nullptr);
    EXPECT_EQ(heap.Allocate(INT32_MAX), nullptr);
}

TEST_F(SmallBlockHeapTest, FreeBlockIsSplitOnlyWhenTheRestHoldsHeaderAnd16Bytes) {
    const struct {
        int32_t freePayload, request, takenPayload;
    } cases[] = {
        {48, 20, 20}, // 48 >= 20 + 28: split, a 16-byte rest
        {48, 24, 48}, // 48 < 24 + 28: taken whole
        {48, 48, 48}, {64, 36, 36}, {64, 40, 64}, {100, 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freePayload << " for " << c.request);
        void* hole = heap.Allocate(c.freePayload);
        // Without a block in use behind it, the freed hole would merge with the rest of the chunk
        // and lose its chosen size.
        void* guard = heap.Allocate(16);
        heap.Free(hole);
        ASSERT_EQ(StoredSize(hole), c.freePayload);
        void* p = heap.Allocate(c.request);
        // The chunk's large tail would fit as well, so this also demands that the smaller fitting
        // block is preferred.
        ASSERT_EQ(p, hole);
        EXPECT_EQ(StoredSize(p), -c.takenPayload);
        if (c.takenPayload != c.freePayload) {
            // The rest has its own header directly behind the taken payload. For 48 split by 20 it
            // holds 48 - 20 - 12 = 16 bytes, and its payload starts at p + 32.
            EXPECT_EQ(StoredSize(static_cast<char*>(p) + c.takenPayload + 12),
                      c.freePayload - c.takenPayload - 12);
        }
        CheckHeap(heap);
        heap.Free(p);
        heap.Free(guard);
        CheckHeap(heap);
        // The next row relies on finding the whole chunk as one free block again.
        ASSERT_EQ(StoredSize(FirstBlock() + 12), 65535);
    }
}

TEST_F(SmallBlockHeapTest, NeighboursMergeWhicheverIsFreedFirst) {
    // Blocks a, b, c, d then a guard; each row frees some in order, then checks the free block
    // that starts at the first named one.
    const struct {
        std::vector<int> order;
        int start;
        // A merge turns the later block's header into payload: 20 and 32 give 20 + 32 + 12 = 64,
        // and 20, 32 and 40 give 92 + 24 = 116.
        int32_t payload;
    } cases[] = {
        {{0, 1}, 0, 20 + 32 + 12},         {{1, 0}, 0, 20 + 32 + 12},
        {{0, 2, 1}, 0, 20 + 32 + 40 + 24}, {{2, 0, 1}, 0, 20 + 32 + 40 + 24},
        {{1, 3, 2}, 1, 32 + 40 + 16 + 24}, {{2, 1}, 1, 32 + 40 + 12},
    };
    const int32_t sizes[] = {20, 32, 40, 16};
    for (const auto& c : cases) {
        void* p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = heap.Allocate(sizes[i]);
        // Stays in use so that freeing the fourth block cannot merge it with the chunk's tail.
        void* guard = heap.Allocate(16);
        for (int i : c.order) {
            heap.Free(p[i]);
            CheckHeap(heap);
        }
        // A merged block keeps the header of its lowest member, so the size is read there
        // whichever block was freed last.
        EXPECT_EQ(StoredSize(p[c.start]), c.payload);
        // Frees what the row left allocated, skipping the blocks already given back.
        for (int i = 0; i < 4; ++i)
            if (std::find(c.order.begin(), c.order.end(), i) == c.order.end()) heap.Free(p[i]);
        heap.Free(guard);
        CheckHeap(heap);
        ASSERT_EQ(Blocks(heap)[0].size(), 1u);
    }
}

TEST_F(SmallBlockHeapTest, ChunksGrowToTheRequestOrTo65535) {
    // 65532 is the largest multiple of 4 within 65535. The 3 bytes left over cannot form a block,
    // so nothing free remains.
    ASSERT_NE(heap.Allocate(65532), nullptr); // the first chunk, whole
    const struct {
        // A request that fits in 65535 gets a chunk of that size; a larger one gets its own
        // rounded size. 65535 itself rounds to 65536 and so no longer fits the standard chunk.
        int32_t request, chunkPayload;
    } cases[] = {{100, 65535}, {65535, 65536}, {70001, 70004}, {200000, 200000}};
    int32_t total = 65535;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        void* p = heap.Allocate(c.request);
        ASSERT_NE(p, nullptr);
        total += c.chunkPayload;
        EXPECT_EQ(heap.fTotalBytes, total);
        // New chunks go to the end of the list, so the one just made is the last.
        char* chunk = heap.fFirstChunk;
        while (L(chunk, 2))
            chunk = L(chunk, 2);
        EXPECT_EQ(W(chunk, 0), c.chunkPayload);
        EXPECT_EQ(static_cast<char*>(p), chunk + 16 + 12);
        CheckHeap(heap);
        // Use up the new chunk's rest so the next request has to grow again.
        int32_t rest = (W(chunk, 0) + StoredSize(p) - 12) & ~3;
        if (rest >= 16) {
            ASSERT_NE(heap.Allocate(rest), nullptr);
        }
    }
    // The chunk from Init and one for each of the four rows.
    EXPECT_EQ(heap.fChunkCount, 5);
}

TEST_F(SmallBlockHeapTest, ForeignAndRepeatedFreesChangeNothing) {
    char* a = static_cast<char*>(heap.Allocate(40));
    char* b = static_cast<char*>(heap.Allocate(40));
    // The fills make a write into either payload visible in the comparison below, and give the
    // pointers into b non-zero bytes to be misread as a header.
    std::memset(a, 0x11, 40);
    std::memset(b, 0x22, 40);
    heap.Free(a);
    // Taken after the first free of a, so it holds the state that the repeated free must leave
    // untouched, headers and tree links included.
    std::vector<char> before(heap.fFirstChunk, heap.fFirstChunk + 65577);
    int local = 0;
    // In order: null, a block already free, a stack address, two places inside b, b's header, the
    // chunk itself, and the payload address the end marker would have if it were a block.
    void* bad[] = {nullptr, a,      &local,           b + 4,
                   b + 8,   b - 12, heap.fFirstChunk, FirstBlock() + 12 + 65535 + 12};
    for (void* p : bad)
        heap.Free(p);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), heap.fFirstChunk));
    CheckHeap(heap);
    // The real pointer must still be accepted after the refused ones.
    heap.Free(b);
    CheckHeap(heap);
}

// The purge procedure is a plain function that receives just the request, so the test shares its
// call count and heap with it through these globals.
int32_t gPurgeCalls = 0;
SmallBlockHeap* gPurgeHeap = nullptr;
// Lets the heap grow on its first call and declines after that.
int32_t PurgeOnceByAllowingGrowth(int32_t requested) {
    EXPECT_EQ(requested, 70000);
    // A zero return makes the allocation fail; the 1 below makes the heap try again, and by then
    // it may grow.
    if (++gPurgeCalls > 1) return 0;
    gPurgeHeap->fMayGrow = true;
    return 1;
}

TEST_F(SmallBlockHeapTest, NoGrowthLimitAndPurgeProcedure) {
    heap.fMayGrow = false;
    // 70000 bytes cannot fit in the first chunk, so this request depends on growth.
    EXPECT_EQ(heap.Allocate(70000), nullptr);
    gPurgeCalls = 0;
    gPurgeHeap = &heap;
    heap.fPurgeProc = PurgeOnceByAllowingGrowth;
    EXPECT_NE(heap.Allocate(70000), nullptr);
    EXPECT_EQ(gPurgeCalls, 1);
    // The procedure switched growth on during the last call, so it is switched off again. Its
    // second call then declines and the allocation fails.
    heap.fMayGrow = false;
    EXPECT_EQ(heap.Allocate(70000), nullptr);
    EXPECT_EQ(gPurgeCalls, 2);
    heap.fPurgeProc = nullptr;

    // A limit refuses a chunk only when fewer than 4096 bytes remain below it.
    heap.fMayGrow = true;
    heap.fByteLimit = heap.fTotalBytes + 4095;
    EXPECT_EQ(heap.Allocate(70000), nullptr);
    // With exactly 4096 bytes left the chunk is granted, although its 70000 bytes take the total
    // past the limit.
    heap.fByteLimit = heap.fTotalBytes + 4096;
    EXPECT_NE(heap.Allocate(70000), nullptr);
    // One chunk from Init, one allowed by the purge procedure and one under the limit.
    EXPECT_EQ(heap.fChunkCount, 3);
    CheckHeap(heap);
}

// Each corruption breaks one rule, and the walker names that rule and the place it is at.
TEST_F(SmallBlockHeapTest, TheWalkerNamesTheBrokenRuleAndWhereItIs) {
    char* a = static_cast<char*>(heap.Allocate(16));
    char* b = static_cast<char*>(heap.Allocate(32));
    char* c = static_cast<char*>(heap.Allocate(16));
    char* d = static_cast<char*>(heap.Allocate(16));
    char* e = static_cast<char*>(heap.Allocate(16)); // d lies between two blocks in use
    ASSERT_TRUE(a && b && c && d && e);
    heap.Free(b); // a free block between two in use, in the tree
    CheckHeap(heap);
    char* chunk = heap.fFirstChunk;
    auto offset = [&](const char* p) { return static_cast<int32_t>(p - chunk); };
    char* end = L(chunk, 3);
    // A row breaks one thing. A payload of 8 is under the floor of 16; giving c a positive size
    // makes it a free block next to the free b; d is marked free between two used blocks, so its
    // one fault is that the tree does not know it. The parent link sits at byte 20 of a free
    // block, inside what was payload.
    const struct {
        const char* name;
        char* word;    // the word changed
        int32_t value; // its new contents
        int rule;
        int32_t at; // the offset reported
    } cases[] = {
        {"end marker size", end + 4, 7, 1, offset(end)},
        {"chunk count", nullptr, 0, 3, -1},
        {"previous link", c - 12, 0, 4, offset(c - 12)},
        {"tiny payload", a - 12 + 4, -8, 4, offset(a - 12)},
        {"free neighbour", c - 12 + 4, 16, 5, offset(c - 12)},
        {"parent of the root", b - 12 + 20, static_cast<int32_t>(ToRef32(a - 12)), 6,
         offset(b - 12)},
        {"free block outside the tree", d - 12 + 4, 16, 7, offset(d - 12)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t saved = 0;
        // The row without a word damages the heap object's chunk count instead of chunk memory.
        if (k.word) {
            saved = W(k.word, 0);
            Store32Native(k.word, static_cast<uint32_t>(k.value));
        } else {
            ++heap.fChunkCount;
        }
        const SmallBlockHeapFault fault = CheckSmallBlockHeap(heap);
        EXPECT_EQ(fault.rule, k.rule) << fault.what;
        // Chunks are numbered from 1; 0 goes with a fault in the heap as a whole, for which no
        // offset is compared.
        EXPECT_EQ(fault.chunk, k.rule == 3 ? 0 : 1);
        if (k.rule != 3) {
            EXPECT_EQ(fault.offset, k.at);
        }
        EXPECT_STRNE(fault.what, "");
        if (k.word) {
            Store32Native(k.word, static_cast<uint32_t>(saved));
        } else {
            --heap.fChunkCount;
        }
        // Shows that the repair worked, so the next row again starts with a single fault.
        CheckHeap(heap);
    }
    heap.Free(a);
    heap.Free(c);
    heap.Free(d);
    heap.Free(e);
}

TEST_F(SmallBlockHeapTest, FailedChunkLeavesTheHeapAsItWas) {
    ASSERT_NE(heap.Allocate(65532), nullptr);
    // 1000 bytes above current use are too few for a new chunk, and the full first chunk forces
    // the request to need one.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1000);
    EXPECT_EQ(heap.Allocate(16), nullptr);
    EXPECT_EQ(heap.fChunkCount, 1);
    EXPECT_EQ(heap.fTotalBytes, 65535);
    CheckHeap(heap);
    // A budget of 0 lifts the limit, so the same request now succeeds.
    kzplat::SetMemoryBudget(0);
    EXPECT_NE(heap.Allocate(16), nullptr);
    EXPECT_EQ(heap.fChunkCount, 2);
}

TEST_F(SmallBlockHeapTest, InitWithoutMemoryThenFirstGrowthMakesTheFirstChunk) {
    void* stale = heap.Allocate(16);
    heap.DisposeAll();
    EXPECT_EQ(heap.Allocate(16), nullptr); // disposed: unusable until Init
    // The block's chunk is gone by now, so Free has to ignore the pointer without relying on what
    // it points to.
    heap.Free(stale);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1000);
    // Init without memory leaves an empty heap that can still grow, unlike the disposed heap
    // above: once the budget is lifted, an allocation makes the first chunk.
    heap.Init();
    EXPECT_EQ(heap.fFirstChunk, nullptr);
    EXPECT_EQ(heap.fChunkCount, 0);
    EXPECT_EQ(heap.Allocate(16), nullptr);
    kzplat::SetMemoryBudget(0);
    void* p = heap.Allocate(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<char*>(p), heap.fFirstChunk + 16 + 12);
    EXPECT_EQ(heap.fChunkCount, 1);
    CheckHeap(heap);
}

TEST_F(SmallBlockHeapTest, RandomWorkloadKeepsContentsAndStructure) {
    // The fixed seed makes a failing sequence repeat exactly.
    std::mt19937 rng(20240611);
    struct Live {
        char* p;
        int32_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    auto verify = [&] {
        std::vector<std::pair<uintptr_t, uintptr_t>> spans;
        for (const Live& l : live) {
            // Byte i of a block holds fill + i, wrapped to 8 bits, so a stray write or a shifted
            // block shows up.
            for (int32_t i = 0; i < l.size; ++i)
                ASSERT_EQ(static_cast<uint8_t>(l.p[i]), static_cast<uint8_t>(l.fill + i));
            auto at = reinterpret_cast<uintptr_t>(l.p);
            // Requests under 16 still own 16 bytes, so a request of 0 also takes part in the
            // overlap check.
            spans.emplace_back(at, at + std::max(l.size, 16));
        }
        std::sort(spans.begin(), spans.end());
        // After sorting by start, comparing neighbours is enough to find an overlap. Spans may
        // touch.
        for (size_t i = 1; i < spans.size(); ++i)
            ASSERT_LE(spans[i - 1].second, spans[i].first) << "blocks overlap";
        CheckHeap(heap);
    };
    for (int step = 0; step < 20000; ++step) {
        // Slightly more allocations than frees make the live set grow over the run.
        bool alloc = live.empty() || rng() % 100 < 55;
        if (alloc) {
            // About 2 in 100 requests range up to 99999 bytes and can outgrow a standard chunk;
            // the others stay below 300.
            int32_t size = rng() % 100 < 2 ? static_cast<int32_t>(rng() % 100000)
                                           : static_cast<int32_t>(rng() % 300);
            char* p = static_cast<char*>(heap.Allocate(size));
            ASSERT_NE(p, nullptr);
            uint8_t fill = static_cast<uint8_t>(rng());
            for (int32_t i = 0; i < size; ++i)
                p[i] = static_cast<char>(fill + i);
            live.push_back({p, size, fill});
        } else {
            size_t i = rng() % live.size();
            heap.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 999) verify();
        // A failed ASSERT inside the lambda leaves just the lambda, so the test has to stop itself
        // here.
        if (HasFatalFailure()) return;
    }
    verify();
    for (const Live& l : live)
        heap.Free(l.p);
    CheckHeap(heap);
    // With everything freed, complete merging leaves one free block in every chunk that remains.
    for (const auto& blocks : Blocks(heap)) {
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_GT(blocks[0].size, 0);
    }
}

TEST(SmallBlockHeapGlobal, StartUpMakesTheHeapBeforeTheMemoryManager) {
    ASSERT_NE(gSmallBlockHeap, nullptr);
    void* p = gSmallBlockHeap->Allocate(24);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, 24);
    gSmallBlockHeap->Free(p);
    // Nothing is expected of these two calls except that they return.
    gSmallBlockHeap->BindClient(7);
    gSmallBlockHeap->UnbindClient(7);
}

} // namespace
