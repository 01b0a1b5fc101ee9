#include "storage/DataFile.h"

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/PlatformWrappers.h"
#include "toolbox/core/StoredFields.h"

struct RecordPlaceScan::Plan {
    DataFileContext* db = nullptr;
    int16_t table = 0;
    // The places of the candidates with a block (packed with their numbers, sorted), the size
    // word of each place's record in the same order, and the candidates whose address entry
    // could not be read.
    LargeBlockVector<uint64_t> places;
    LargeBlockVector<int32_t> sizes;
    std::vector<int32_t> unplaced;
    size_t next = 0;
    size_t nextUnplaced = 0;
    // The scan of the segment of the current places, and where that segment's places end.
    std::unique_ptr<SegmentPlaceScan> scan;
    int32_t segment = -1;
    int64_t segmentEnd = 0;
    size_t segmentLast = 0;
    uint32_t changes = 0;
    // Whether the table's image cache may hold blocks, as of the cache's generation below.
    bool anyCached = true;
    uint32_t cacheGeneration = 0;
    // The cached block lent out by the last Next, locked meanwhile, and its state before.
    Handle lent = nullptr;
    SignedByte lentState = 0;

    void GiveBackLent() {
        if (lent) CacheHSetState(lent, lentState);
        lent = nullptr;
    }
};

namespace {

// The address entries of the candidates, page by page of the address table: their places, and
// the size word of each by number (sizeOf), the numbers whose page could not be read apart.
void CollectPlaces(DataFileContext& db, int16_t t, const uint8_t* bits, int32_t limit,
                   LargeBlockVector<uint64_t>& places, LargeBlockVector<int32_t>& sizeOf,
                   std::vector<int32_t>& unplaced) {
    std::vector<int32_t> entries;
    const int32_t segments = DataSegmentCount(db);
    for (int32_t first = 0; first < limit; first += kRecordEntriesPerPage) {
        const int32_t last = std::min(limit, first + kRecordEntriesPerPage);
        bool any = false;
        for (int32_t byte = first / 8; byte < (last + 7) / 8 && !any; ++byte)
            any = bits[byte] != 0;
        if (!any) continue;
        const bool read =
            PeekRecordAddressPage(db, t, first / kRecordEntriesPerPage, entries) == noErr;
        for (int32_t n = first; n < last; ++n) {
            if (!((bits[n >> 3] >> (n & 7)) & 1)) continue;
            const size_t h = 2 * size_t(n - first);
            if (!read || h + 1 >= entries.size()) {
                if (!read) unplaced.push_back(n);
                continue;
            }
            const DataAddress a = entries[h];
            // No stored block: a deleted record or none; nothing to hand out.
            if (a <= 0) continue;
            if (!IsValidDataAddress(a, segments)) {
                unplaced.push_back(n);
                continue;
            }
            places.push_back(PackPlace(a, n));
            sizeOf[size_t(n)] = entries[h + 1];
        }
    }
}

} // namespace

RecordPlaceScan::RecordPlaceScan() = default;

RecordPlaceScan::~RecordPlaceScan() {
    if (fPlan) fPlan->GiveBackLent();
}

bool RecordPlaceScan::Open(DataFileContext& db, int16_t t, const uint8_t* bits, int32_t limit) {
    fPlan.reset();
    try {
        auto plan = std::make_unique<Plan>();
        plan->db = &db;
        plan->table = t;
        plan->changes = db.fRecordChanges;
        plan->cacheGeneration = db.fImageCacheGeneration;
        plan->anyCached = TableHasCachedImages(db, t);
        if (bits && limit > 0) {
            LargeBlockVector<int32_t> sizeOf(size_t(limit), 0);
            CollectPlaces(db, t, bits, limit, plan->places, sizeOf, plan->unplaced);
            SortPlaces(plan->places);
            plan->sizes.resize(plan->places.size());
            for (size_t j = 0; j < plan->places.size(); ++j)
                plan->sizes[j] = sizeOf[size_t(PlaceItem(plan->places[j]))];
        }
        fPlan = std::move(plan);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void RecordPlaceScan::GiveBack() {
    if (fPlan) fPlan->GiveBackLent();
}

int64_t RecordPlaceScan::Count() const {
    return fPlan ? int64_t(fPlan->places.size() + fPlan->unplaced.size()) : 0;
}

namespace {

// The scan of segment k over its part of the plan, from first on; answers where that part ends.
size_t StartSegment(DataFileContext& db, LargeBlockVector<uint64_t>& places,
                    LargeBlockVector<int32_t>& sizes, size_t first, int32_t k,
                    std::unique_ptr<SegmentPlaceScan>& scan, int64_t* end) {
    size_t last = first;
    while (last < places.size() && PlaceSegmentIndex(places[last]) == k)
        ++last;
    const DataSegment& s = db.fSegments[size_t(k)];
    int32_t length = 0;
    if (s.fFile == 0 || GetFileEOF(s.fFile, &length) != noErr) length = 0;
    *end = std::min<int64_t>(s.fEnd, std::max<int32_t>(length, 0));
    // Read, not mapped: one pass over a live file, whose mapping would cost more to make and
    // take down than the copies of its runs.
    scan.reset(
        new SegmentPlaceScan(s.fFile, *end, kPlaceScanRunBytes, SegmentPlaceScan::Reading::kReads));
    scan->Plan(std::span<const uint64_t>(places.data() + first, last - first),
               std::span<const int32_t>(sizes.data() + first, last - first));
    return last;
}

// The host-order image of record n's block of size bytes at offset, tested as every reader of a
// record's block tests it; null when there is none to hand out (a damaged block registered).
const uint8_t* SoundImage(DataFileContext& db, SegmentPlaceScan& scan, int64_t offset, int64_t end,
                          int32_t size, int32_t n, int16_t t, int32_t* length) {
    if (size <= kRecordBlockHeaderSize || offset + size > end) return nullptr;
    const uint8_t* block = scan.Bytes(offset, size);
    if (!block) return nullptr;
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader header;
    const RecordBlockFault fault = TestRecordBlockHeader(
        block, n, t, size, db.fNative, RecordBlockKeyTest::kMustMatch, &order, &header);
    // A block of the other order is converted by the loader, never where it lies.
    if (fault == RecordBlockFault::kNone && order != RecordBlockOrder::kHost) return nullptr;
    // Read only: an image in the host's order is not converted.
    auto* image = const_cast<uint8_t*>(block + kRecordBlockHeaderSize);
    bool sound = fault == RecordBlockFault::kNone &&
                 TestRecordBlockImage(LoadU16Native(block), image, header, order) ==
                     RecordBlockFault::kNone &&
                 header.fLength >= kRecordImageHeaderSize;
    if (sound) {
        const int32_t fixedSize = LoadS16Native(image + 2);
        const int32_t fieldCount = LoadS16Native(image + 4);
        sound = fixedSize >= 0 && fieldCount >= 0 &&
                kRecordImageHeaderSize + 4 * fieldCount + fixedSize <= header.fLength;
    }
    if (!sound) {
        if (fault != RecordBlockFault::kTag)
            StorageDamageServices().RegisterDamagedRecord(&db, t, n);
        SetEngineError(kErrDamagedRecord);
        return nullptr;
    }
    *length = header.fLength;
    return image;
}

} // namespace

bool RecordPlaceScan::Next(Item* out) {
    *out = Item{};
    if (!fPlan) return false;
    Plan& p = *fPlan;
    p.GiveBackLent();
    DataFileContext& db = *p.db;
    if (p.next < p.places.size()) {
        const size_t j = p.next++;
        const uint64_t place = p.places[j];
        const int32_t n = PlaceItem(place);
        out->fNumber = n;
        if (p.cacheGeneration != db.fImageCacheGeneration) {
            p.cacheGeneration = db.fImageCacheGeneration;
            p.anyCached = TableHasCachedImages(db, p.table);
        }
        if (Handle cached = p.anyCached ? FindCachedRecordImage(db, n, p.table) : nullptr) {
            p.lent = cached;
            p.lentState = CacheHGetState(cached);
            CacheHLock(cached);
            out->fImage = reinterpret_cast<const uint8_t*>(*cached) + kCachedImagePrefixSize;
            out->fLength = CacheGetHandleSize(cached) - kCachedImagePrefixSize;
            return true;
        }
        if (db.fRecordChanges != p.changes) return true;
        const int32_t k = PlaceSegmentIndex(place);
        if (k != p.segment || j >= p.segmentLast) {
            p.segment = k;
            p.segmentLast = StartSegment(db, p.places, p.sizes, j, k, p.scan, &p.segmentEnd);
        }
        out->fImage = SoundImage(db, *p.scan, PlaceOffset(place), p.segmentEnd, p.sizes[j], n,
                                 p.table, &out->fLength);
        return true;
    }
    if (p.nextUnplaced < p.unplaced.size()) {
        out->fNumber = p.unplaced[p.nextUnplaced++];
        return true;
    }
    return false;
}
