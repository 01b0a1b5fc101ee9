// Reading stored blocks in the order of their places: one pass over a segment, a table's records.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/LargeBlocks.h>
#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "storage/DataFile.h"

// Vectors for the tables of a pass over a whole data file (its places, what each block showed,
// the kept index page images): tens of megabytes filled once and dropped at the pass's end.
// Their storage from 2 MB on is a large block (kzmac/LargeBlocks.h), so that filling it costs
// a page fault per large page instead of one per 4 KB page; smaller ones come from the heap.

template <typename T> class LargeBlockAllocator {
public:
    using value_type = T;

    // From this many bytes on, storage is a large block.
    static constexpr size_t kLargeBytes = size_t{2} << 20;

    LargeBlockAllocator() noexcept = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargeBytes) return std::allocator<T>().allocate(n);
        void* block = KzLargeBlockNew(bytes);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kLargeBytes)
            std::allocator<T>().deallocate(p, n);
        else
            KzLargeBlockDispose(p, n * sizeof(T));
    }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T> using LargeBlockVector = std::vector<T, LargeBlockAllocator<T>>;

// One pass over the blocks of a data file in the order of their places, for the maintenance
// tools that look at every record block and index page (the data check, the compaction).
//
// Records are known by number, but their blocks lie wherever the allocator put them: visiting
// them in number order jumps back and forth in the file and reads the same stretches again and
// again. The tools instead collect the places first (from the address pages), sort them, visit
// the blocks front to back in each segment, and keep what each block showed under its number, so
// that what they report still goes in number order.
//
//   PackPlace / SortPlaces   a block's place and the caller's number for it, packed into one
//                            64-bit value whose order is (segment, offset, number); sorting the
//                            values gives the order of the visit.
//   SegmentPlaceScan         the bytes of one segment file, read in runs of up to 1 MB from the
//                            place asked for on: while the places asked for do not go back, each
//                            byte of the file is read at most once. Told the places to come
//                            (Plan), a run reads the blocks ahead and the gaps between them up to
//                            16 KB, and skips longer stretches that no block asks for (free
//                            space, other structures); without a plan a run is read whole.
//                            Where the file layer maps the file (KzMapForkBytes), the scan
//                            answers the mapped bytes in place instead: no reads and no copy
//                            into its window, the system reading ahead as the visit goes on:
//                            the whole file without a plan, with one only the planned blocks
//                            and the small gaps between them.
//
// Rules of a scan:
//   S1 nothing at or past the length given at construction is read or answered, nor anything
//      before offset 0: a place or count from the file (a crafted address, a length past the
//      segment's end) gives no bytes, never a read outside the scan's buffers or mapping.
//   S2 the bytes answered are those of the file at that place, whatever the order of the
//      requests (a place behind the window is read again), or none when the file did not give
//      them all (its end came first, or a read failed: GetError).
//   S3 the bytes answered stay valid until the next request.
//
// A scan does not own its file and never closes it, sets no mark and writes nothing.

// The size of the scan's reads.
constexpr int32_t kPlaceScanRunBytes = 1 << 20;
// With a plan, a gap between blocks that a read takes along rather than make another read.
constexpr int32_t kPlaceScanGapBytes = 16 << 10;
// The callers' numbers that a packed place holds: 0 to kPlaceItemLimit - 1 (every record number,
// every index page number, or a running count of both).
constexpr int32_t kPlaceItemLimit = INT32_MAX;

// Address's place (its segment and offset) and item (0 to kPlaceItemLimit - 1), packed; address
// must not be negative.
uint64_t PackPlace(DataAddress address, int32_t item);
// The parts of a packed place.
int32_t PlaceItem(uint64_t place);
int32_t PlaceSegmentIndex(uint64_t place);
int64_t PlaceOffset(uint64_t place);
// Sorts packed places: by segment, then offset, then item.
void SortPlaces(std::span<uint64_t> places);

class SegmentPlaceScan {
public:
    // How the scan gets the bytes: mapped where the file layer maps the file (reading where it
    // does not), or always read into the scan's window.
    enum class Reading { kMappedWherePossible, kReads };

    // A scan of file's first length bytes (the caller measures the file); runBytes below 4096
    // count as 4096.
    SegmentPlaceScan(FSIORefNum file, int64_t length, int32_t runBytes = kPlaceScanRunBytes,
                     Reading reading = Reading::kMappedWherePossible);
    ~SegmentPlaceScan();
    SegmentPlaceScan(const SegmentPlaceScan&) = delete;
    SegmentPlaceScan& operator=(const SegmentPlaceScan&) = delete;

    // The requests to come: the places of the blocks they ask for, packed and sorted (this
    // scan's segment), and the bytes expected at each (sizes[k] at places[k]; a request may ask
    // for more, and a size out of range is taken as 0). Both stay the caller's and must outlive
    // the requests.
    void Plan(std::span<const uint64_t> places, std::span<const int32_t> sizes);
    // Mapped, asks the system to read count bytes at offset now, for requests to come (a plan
    // asks so for its blocks; without a plan the mapping is read ahead whole). Read, nothing:
    // the requests read what they ask for.
    void ReadAhead(int64_t offset, int64_t count);

    // The count bytes at offset (a count of 0 gives a valid pointer to nothing), or null when
    // they do not all lie inside the scan's length or the file did not give them.
    const uint8_t* Bytes(int64_t offset, int32_t count);

    // The first failure of the file system (the end of the file aside), or memFullErr when no
    // buffer could be had; 0 when none.
    OSErr GetError() const { return fError; }
    // How many bytes the scan has read from the file so far (a mapped scan reads none).
    int64_t GetBytesRead() const { return fBytesRead; }
    // Whether the scan answers the file's mapped bytes.
    bool IsMapped() const { return fMapped != nullptr; }
    int64_t GetLength() const { return fLength; }

private:
    // Makes the window start at the page that holds offset, keeping what it already holds from
    // there on and reading the rest: a run, or with a plan what the blocks ahead need of it.
    void Slide(int64_t offset, int32_t count);
    // Where a read from start that must reach end stops: the end of the planned blocks it
    // reaches through small gaps, within a run.
    int64_t PlannedEnd(int64_t start, int64_t end);
    // Reads [offset, offset + count) into at; answers the bytes the file gave.
    int64_t ReadInto(uint8_t* at, int64_t offset, int64_t count);
    const uint8_t* ReadLarge(int64_t offset, int32_t count);
    // Takes the file's size again as the end of the mapped bytes answered.
    void MeasureMappedFile();

    FSIORefNum fFile;
    int64_t fLength;
    // The mapped bytes [0, fMappedLength) of the file (no more than its size when mapped).
    const uint8_t* fMapped = nullptr;
    int64_t fMappedLength = 0;
    // The mapped bytes answered: those before the file's end as last measured. A mapped byte
    // past the end of a file made shorter since would fault when touched, so the size is
    // measured again after each run's worth of bytes answered. That narrows, and cannot close,
    // the time in which another program's shortening of the file ends this one.
    int64_t fMappedEnd = 0;
    int64_t fAnsweredSinceMeasure = 0;
    int32_t fRunBytes;
    std::unique_ptr<uint8_t[]> fWindow;
    // The window holds the file's bytes [fStart, fStart + fValid).
    int64_t fStart = 0;
    int64_t fValid = 0;
    // A request larger than a run is read on its own.
    std::unique_ptr<uint8_t[]> fLarge;
    int32_t fLargeSize = 0;
    OSErr fError = noErr;
    int64_t fBytesRead = 0;
    std::span<const uint64_t> fPlaces;
    std::span<const int32_t> fSizes;
    bool fPlanned = false;
    // The mapping is read ahead whole (a request came before any plan).
    bool fWholeAhead = false;
    // The first planned block not before the last request.
    size_t fNext = 0;
};

// The stored records of a table read in the order of their places, for a search that looks at
// every candidate's image: the addresses of the candidates are read a page of the address table
// at a time (PeekRecordAddressPage, which sees the cached pages), packed with their numbers and
// sorted (storage/PlaceScans.h), and each segment is read front to back once, mapped
// where the file layer maps it, the gaps no candidate asks for skipped. A block is handed out
// in place, its image in host order where it lies, never copied and never made into a record
// buffer; the caller decides on those bytes and loads the record only when they cannot tell.
//
// What a record's image is, when handed out:
//   - its block in the record image cache when it has one there at that moment (the cache holds
//     the newest image: a save enters it before the flush writes it);
//   - else the block at its planned place, once the block passed the tests every reader of a
//     record's block makes (TestRecordBlockHeader with its key naming the record,
//     TestRecordBlockImage) and its fixed part lies inside the image;
//   - else none: a block of the other byte order, one the file does not give, or a damaged one
//     (registered as damaged with -10502 in the engine error, as the sequential reader does).
//     The caller loads such a record the usual way, which reports what it finds.
// Once any record of the file changed after the plan was made (fRecordChanges: a save, a
// deletion, an address set), a planned place may be stale and a window's bytes old: from then on
// every record not in the cache is handed out without image, for the caller to load.
//
// Ownership: the scan reads the database's segment files and owns none of them; what Next hands
// out stays valid until the next call of Next or GiveBack, or the scan's end.

class RecordPlaceScan {
public:
    // One record handed out: its number and its host-order image (null: none, see above).
    struct Item {
        int32_t fNumber = -1;
        const uint8_t* fImage = nullptr;
        int32_t fLength = 0;
    };

    RecordPlaceScan();
    ~RecordPlaceScan();
    RecordPlaceScan(const RecordPlaceScan&) = delete;
    RecordPlaceScan& operator=(const RecordPlaceScan&) = delete;

    // Plans the scan of the records of table t whose bits (bit r of byte r / 8, least
    // significant first) are set below limit. False when the plan's memory could not be had (the
    // caller then reads the records another way); records whose address entry cannot be read are
    // planned without place and handed out without image.
    [[nodiscard]] bool Open(DataFileContext& db, int16_t t, const uint8_t* bits, int32_t limit);
    // The next record; false at the end.
    bool Next(Item* out);
    // Gives back what the last Next handed out from the record image cache (its block stays
    // locked until then): the caller does so once it has tested the image, before it loads a
    // record or lets another process run, which may replace the block. Next does it too.
    void GiveBack();
    // How many records the plan holds.
    int64_t Count() const;

private:
    struct Plan;
    std::unique_ptr<Plan> fPlan;
};
