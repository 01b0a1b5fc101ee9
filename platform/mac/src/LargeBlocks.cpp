#include <kzmac/LargeBlocks.h>

#include "../os/posix/HostMemory.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {

// Blocks given back are kept for the next ones asked for, up to kKeptMost bytes in all: a pass
// that drops a table of tens of megabytes and makes the next one then fills pages it already
// has, where a fresh mapping would have the system clear every large page again first. A kept
// block's pages are offered back to the system (kzplat::os::OfferLargeBlock), which takes them
// under memory pressure; the others keep what was written in them.
constexpr size_t kKeptMost = size_t{512} << 20;

struct Blocks {
    std::mutex lock;
    // The spans of the blocks handed out (a kept block can be longer than the size it is asked
    // for again) and of those kept, by start.
    std::map<void*, size_t> live;
    std::multimap<size_t, void*> kept;
    size_t keptBytes = 0;
};

Blocks& TheBlocks() {
    static auto* blocks = new Blocks; // never destroyed: blocks go back during static teardown
    return *blocks;
}

} // namespace

extern "C" void* KzLargeBlockNew(size_t bytes) {
    const size_t span = kzplat::os::LargeBlockSpan(bytes);
    if (span == 0) return nullptr;
    Blocks& b = TheBlocks();
    {
        std::lock_guard<std::mutex> guard(b.lock);
        // The shortest kept block that holds the span, if it is no more than four times as
        // long: a longer one is left for a larger request.
        const auto found = b.kept.lower_bound(span);
        if (found != b.kept.end() && found->first / 4 <= span) {
            void* block = found->second;
            const size_t length = found->first;
            b.kept.erase(found);
            b.keptBytes -= length;
            b.live[block] = length;
            return block;
        }
    }
    void* block = kzplat::os::MapLargeBlock(bytes);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> guard(b.lock);
    b.live[block] = span;
    return block;
}

extern "C" void KzLargeBlockDispose(void* block, size_t bytes) {
    if (!block) return;
    Blocks& b = TheBlocks();
    size_t span = kzplat::os::LargeBlockSpan(bytes);
    {
        std::lock_guard<std::mutex> guard(b.lock);
        const auto it = b.live.find(block);
        if (it != b.live.end()) {
            span = it->second;
            b.live.erase(it);
        }
        if (span > 0 && b.keptBytes + span <= kKeptMost) {
            kzplat::os::OfferLargeBlock(block, span);
            b.kept.emplace(span, block);
            b.keptBytes += span;
            return;
        }
    }
    kzplat::os::UnmapLargeBlock(block, span);
}
