#include "storage/DataFile.h"

#include <kzmac/KzAssert.h>
#include <kzmac/MappedForks.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A packed place: the segment index in bits 58 to 63, the offset in 64-byte units (an address's
// offset is a multiple of 64 below 2^31) in bits 33 to 57, the item in bits 0 to 32.
constexpr int kItemBits = 33;
constexpr int kOffsetUnitBits = 6;
constexpr int kOffsetBits = 31 - kOffsetUnitBits;
constexpr uint64_t kItemMask = (uint64_t{1} << kItemBits) - 1;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
constexpr int kPlaceBits = 64;

constexpr int64_t kPage = 4096;

// Below this many places a comparison sort is quicker than the passes of a radix sort.
constexpr size_t kRadixThreshold = 256;

// The digit width of a radix sort of n places over `bits` bits: each pass counts and moves the
// places (about 2n steps) and clears and sums its digit counts (about 2 * 2^width), so a few
// places take narrow digits (counts that fit the cache, more passes) and many take wide ones.
int RadixDigitBits(size_t n, int bits) {
    int best = 16;
    uint64_t bestCost = UINT64_MAX;
    for (int width = 8; width <= 16; ++width) {
        const uint64_t passes = uint64_t((bits + width - 1) / width);
        const uint64_t cost = passes * (2 * uint64_t(n) + 2 * (uint64_t{1} << width));
        if (cost < bestCost) best = width, bestCost = cost;
    }
    return best;
}

// Least significant digit first, from bit firstBit on, in digits as wide as RadixDigitBits
// gives; a pass whose digit is the same in every place is skipped (one segment, offsets below
// 2^24 …). Each pass keeps the order of places with the same digit, so that places already in
// the order of the bits below firstBit end in the order of the whole value.
void RadixSort(std::span<uint64_t> places, int firstBit, PlaceSortScratch& scratch) {
    const size_t n = places.size();
    const int digitBits = RadixDigitBits(n, kPlaceBits - firstBit);
    const size_t buckets = size_t{1} << digitBits;
    const uint64_t mask = buckets - 1;
    if (scratch.other.size() < n) scratch.other = LargeBlockVector<uint64_t>(n);
    if (scratch.counts.size() < buckets) scratch.counts.assign(buckets, 0);
    uint32_t* counts = scratch.counts.data();
    uint64_t* from = places.data();
    uint64_t* to = scratch.other.data();
    for (int shift = firstBit; shift < kPlaceBits; shift += digitBits) {
        std::fill(counts, counts + buckets, 0);
        for (size_t i = 0; i < n; ++i)
            ++counts[(from[i] >> shift) & mask];
        if (counts[(from[0] >> shift) & mask] == n) continue;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const uint32_t here = counts[b];
            counts[b] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i)
            to[counts[(from[i] >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    if (from != places.data()) std::memcpy(places.data(), from, n * sizeof(uint64_t));
}

} // namespace

uint64_t PackPlace(DataAddress address, int32_t item) {
    KZ_ASSERT(address >= 0, "a block's place is not negative");
    KZ_ASSERT(item >= 0 && item < kPlaceItemLimit, "a place's item fits 24 bits");
    return uint64_t(DataAddressSegmentIndex(address)) << (kItemBits + kOffsetBits) |
           (uint64_t(uint32_t(DataAddressOffset(address)) >> kOffsetUnitBits) & kOffsetMask)
               << kItemBits |
           (uint64_t(uint32_t(item)) & kItemMask);
}

int32_t PlaceItem(uint64_t place) {
    return int32_t(place & kItemMask);
}

int32_t PlaceSegmentIndex(uint64_t place) {
    return int32_t(place >> (kItemBits + kOffsetBits));
}

int64_t PlaceOffset(uint64_t place) {
    return int64_t((place >> kItemBits) & kOffsetMask) << kOffsetUnitBits;
}

void SortPlaces(std::span<uint64_t> places) {
    PlaceSortScratch scratch;
    SortPlaces(places, scratch);
}

void SortPlaces(std::span<uint64_t> places, PlaceSortScratch& scratch) {
    // Blocks written one after the other are often in order already.
    if (std::is_sorted(places.begin(), places.end())) return;
    if (places.size() < kRadixThreshold) {
        std::sort(places.begin(), places.end());
        return;
    }
    // The callers collect the places in the order of their items: then only the place's bits
    // need sorting (two passes rather than four).
    bool itemsRise = true;
    for (size_t k = 1; k < places.size() && itemsRise; ++k)
        itemsRise = PlaceItem(places[k - 1]) <= PlaceItem(places[k]);
    RadixSort(places, itemsRise ? kItemBits : 0, scratch);
}

SegmentPlaceScan::SegmentPlaceScan(FSIORefNum file, int64_t length, int32_t runBytes,
                                   Reading reading)
    : fFile(file), fLength(std::max<int64_t>(length, 0)),
      fRunBytes(int32_t(std::max<int64_t>(runBytes, kPage) / kPage * kPage)) {
    if (reading == Reading::kMappedWherePossible && fLength > 0) {
        fMapped = KzMapForkBytesToPlan(file, fLength, &fMappedLength);
        fMappedEnd = fMappedLength;
        if (fMapped) return;
    }
    // A file shorter than a run needs no more than its length.
    const int64_t size = std::min<int64_t>(fRunBytes, (fLength + kPage - 1) / kPage * kPage);
    if (size > 0) {
        fWindow.reset(new (std::nothrow) uint8_t[size_t(size)]);
        if (!fWindow) fError = memFullErr;
    }
    fRunBytes = int32_t(size);
}

void SegmentPlaceScan::MeasureMappedFile() {
    fAnsweredSinceMeasure = 0;
    int64_t size = 0;
    if (FSGetForkSize(fFile, &size) == noErr && size < fMappedEnd)
        fMappedEnd = std::max<int64_t>(size, 0);
}

SegmentPlaceScan::~SegmentPlaceScan() {
    KzUnmapForkBytes(fMapped, fMappedLength);
}

int64_t SegmentPlaceScan::ReadInto(uint8_t* at, int64_t offset, int64_t count) {
    if (count <= 0) return 0;
    ByteCount got = 0;
    const OSErr err = FSReadFork(fFile, fsFromStart, offset, ByteCount(count), at, &got);
    if (err != noErr && err != eofErr && fError == noErr) fError = err;
    const int64_t delivered = std::min<int64_t>(int64_t(got), count);
    fBytesRead += delivered;
    return err == noErr || err == eofErr ? delivered : 0;
}

void SegmentPlaceScan::Plan(std::span<const uint64_t> places, std::span<const int32_t> sizes) {
    fPlaces = places;
    fSizes = sizes.size() < places.size() ? sizes : sizes.first(places.size());
    fPlanned = true;
    fNext = 0;
    if (!fMapped || fWholeAhead || fAllAskedAhead) return;
    // Mapped, the system reads the planned blocks and the small gaps between them, no more: not
    // the free space between them, nor what the plan does not ask for.
    for (size_t k = 0; k < fPlaces.size();) {
        const int64_t from = PlaceOffset(fPlaces[k]);
        int64_t to = from;
        for (; k < fPlaces.size(); ++k) {
            const int64_t at = PlaceOffset(fPlaces[k]);
            if (at > to + kPlaceScanGapBytes) break;
            const int32_t size = k < fSizes.size() ? fSizes[k] : 0;
            to = std::max(to, at + std::clamp<int64_t>(size, 0, fLength));
        }
        ReadAhead(from, std::min(to, fLength) - from);
    }
}

void SegmentPlaceScan::ReadAhead(int64_t offset, int64_t count) {
    if (fMapped && !fAllAskedAhead && offset >= 0 && count > 0 && offset < fLength) {
        const int64_t n = std::min(count, fLength - offset);
        KzReadForkBytesAhead(fFile, offset, n);
        KzReadMappedBytesAhead(fMapped, fMappedLength, offset, n);
    }
}

int64_t SegmentPlaceScan::PlannedEnd(int64_t start, int64_t end) {
    const int64_t limit = start + fRunBytes;
    for (size_t k = fNext; k < fPlaces.size(); ++k) {
        const int64_t at = PlaceOffset(fPlaces[k]);
        if (at > end + kPlaceScanGapBytes || at >= limit) break;
        const int32_t size = k < fSizes.size() ? fSizes[k] : 0;
        end = std::max(end, at + std::clamp<int64_t>(size, 0, fRunBytes));
    }
    return std::min(end, limit);
}

void SegmentPlaceScan::Slide(int64_t offset, int32_t count) {
    const int64_t start = offset / kPage * kPage;
    const int64_t end = fStart + fValid;
    int64_t kept = 0;
    if (start >= fStart && start < end) {
        kept = end - start;
        std::memmove(fWindow.get(), fWindow.get() + (start - fStart), size_t(kept));
    }
    fStart = start;
    int64_t want = fRunBytes;
    if (fPlanned) {
        // The planned blocks behind this request are done with.
        while (fNext < fPlaces.size() && PlaceOffset(fPlaces[fNext]) < offset)
            ++fNext;
        want = (PlannedEnd(start, offset + count) - start + kPage - 1) / kPage * kPage;
    }
    want = std::min<int64_t>({want, fRunBytes, fLength - start});
    fValid = kept + ReadInto(fWindow.get() + kept, start + kept, std::max<int64_t>(want - kept, 0));
}

const uint8_t* SegmentPlaceScan::ReadLarge(int64_t offset, int32_t count) {
    if (fLargeSize < count) {
        fLarge.reset(new (std::nothrow) uint8_t[size_t(count)]);
        fLargeSize = fLarge ? count : 0;
        if (!fLarge) {
            if (fError == noErr) fError = memFullErr;
            return nullptr;
        }
    }
    return ReadInto(fLarge.get(), offset, count) == count ? fLarge.get() : nullptr;
}

const uint8_t* SegmentPlaceScan::Bytes(int64_t offset, int32_t count) {
    static const uint8_t kNothing = 0;
    if (offset < 0 || count < 0 || offset > fLength || count > fLength - offset) return nullptr;
    if (count == 0) return &kNothing;
    // A file shorter than its measure has no bytes past its end, as a read would find.
    if (fMapped) {
        // Without a plan, the whole mapping is read ahead from the first request on.
        if (!fPlanned && !fWholeAhead) {
            fWholeAhead = true;
            KzReadMappingAhead(fMapped, fMappedLength);
        }
        if (fAnsweredSinceMeasure >= fRunBytes) MeasureMappedFile();
        if (count > fMappedEnd - offset) return nullptr;
        fAnsweredSinceMeasure += count;
        return fMapped + offset;
    }
    if (offset >= fStart && offset + count <= fStart + fValid)
        return fWindow.get() + (offset - fStart);
    // A window starts at a page boundary and must hold the whole request from there.
    if (!fWindow || offset % kPage + count > fRunBytes) return ReadLarge(offset, count);
    Slide(offset, count);
    if (offset + count > fStart + fValid) return nullptr;
    return fWindow.get() + (offset - fStart);
}
