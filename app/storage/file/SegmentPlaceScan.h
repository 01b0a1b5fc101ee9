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
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "storage/file/DataFileLayout.h"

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
