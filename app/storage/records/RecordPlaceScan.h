// The stored records of a table read in the order of their places, for a search that looks at
// every candidate's image: the addresses of the candidates are read a page of the address table
// at a time (PeekRecordAddressPage, which sees the cached pages), packed with their numbers and
// sorted (storage/file/SegmentPlaceScan.h), and each segment is read front to back once, mapped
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
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <memory>

#include "storage/file/DataFileContext.h"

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
