/*
 * Sets up, clears and checks the in-memory state of a data file. Segments are reached by numbers
 * from 1 through GetDataSegment, whose bound is the header's segment count held to the size of the
 * array. CheckDataFileLayout tests the header, then the segments, then the directory, since later
 * tests rely on the segment count tested early, and reports the first broken rule. It looks at
 * memory, not at the file.
 */
#include "storage/DataFile.h"

#include <kzmac/MacMemory.h>

#include <string>

#include "toolbox/core/StoredFields.h"

// Overwrites without freeing, so a context that still owns handles must go through
// DisposeDataFileContext.
void InitDataFileContext(DataFileContext& db) {
    db = DataFileContext();
}

// Frees the directory and the index jobs alone. Title lists need DisposeTitleLists beforehand, as
// the reset drops their handles.
void DisposeDataFileContext(DataFileContext& db) {
    if (db.fDirectory) DisposeHandle(db.fDirectory);
    if (db.fIndexJobs) DisposeHandle(db.fIndexJobs);
    InitDataFileContext(db);
}

int32_t DataSegmentCount(const DataFileContext& db) {
    const int32_t count = db.fHeader.fSegmentCount;
    return count < 0 ? 0 : count > kMaxDataSegments ? kMaxDataSegments : count;
}

// The pointer leads into db itself, so it is good only as long as db is, and a reset changes what
// it shows.
DataSegment* GetDataSegment(DataFileContext& db, int32_t number) {
    return number >= 1 && number <= DataSegmentCount(db) ? &db.fSegments[number - 1] : nullptr;
}

const DataSegment* GetDataSegment(const DataFileContext& db, int32_t number) {
    return number >= 1 && number <= DataSegmentCount(db) ? &db.fSegments[number - 1] : nullptr;
}

namespace {

bool Break(DataFileRuleBreak* found, const char* rule, std::string where) {
    // Returning false lets a check report and fail in one statement; found may be null when only
    // the answer is wanted.
    if (found) {
        found->fRule = rule;
        found->fWhere = std::move(where);
    }
    return false;
}

bool AddressOrNone(DataAddress address, int32_t segmentCount) {
    return address == kNoDataAddress || IsValidDataAddress(address, segmentCount);
}

} // namespace

bool CheckDataFileLayout(const DataFileContext& db, DataFileRuleBreak* found) {
    const DataFileHeader& h = db.fHeader;
    if (h.fByteOrderMark >= 0) return Break(found, "H1", "header: byte-order mark");
    if (h.fFormatVersion < 0 || h.fFormatVersion > kMaxFormatVersion)
        return Break(found, "H1", "header: format version " + std::to_string(h.fFormatVersion));
    if (h.fSegmentCount < 1 || h.fSegmentCount > kMaxDataSegments)
        return Break(found, "H1", "header: segment count " + std::to_string(h.fSegmentCount));
    const int32_t count = h.fSegmentCount;
    if (!AddressOrNone(h.fTableDirectory, count))
        return Break(found, "H2", "header: table directory address");
    if (!AddressOrNone(h.fSegmentTable, count))
        return Break(found, "H2", "header: segment table address");
    if (!AddressOrNone(h.fPreferences, count))
        return Break(found, "H2", "header: preferences address");
    for (int32_t n = 1; n <= count; ++n) {
        const DataSegment& s = db.fSegments[n - 1];
        const std::string where = "segment " + std::to_string(n);
        // These are the limits ReadSegmentTable applies, so segments it accepted pass here too
        // until something changes them.
        if (!IsAcceptedBlockSize(n, s.fBlockSize, s.fBlockShift))
            return Break(found, "S1", where + ": block size " + std::to_string(s.fBlockSize));
        if (s.fEnd < 0 || s.fEnd > kMaxSegmentEnd ||
            BitmapPageCount(s.fEnd, s.fBlockSize) > kMaxBitmapPages)
            return Break(found, "S2", where + ": end " + std::to_string(s.fEnd));
    }
    // A context without a directory passes.
    if (!db.fDirectory) return true;
    const Size size = GetHandleSize(db.fDirectory);
    if (size < kTableDirectoryHeaderSize) return Break(found, "D1", "directory: size");
    const auto* bytes = reinterpret_cast<const uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    // The size must match exactly, which also keeps the entry loop below inside the handle.
    if (header.fTableCount < 0 || size != TableDirectorySize(header.fTableCount))
        return Break(found, "D1",
                     "directory: " + std::to_string(header.fTableCount) + " tables in " +
                         std::to_string(size) + " bytes");
    for (int32_t t = 1; t <= header.fTableCount; ++t) {
        TableDirectoryEntry e;
        LoadTableDirectoryEntry(bytes + TableDirectoryEntryOffset(t), &e);
        const std::string where = "directory: table " + std::to_string(t);
        if (e.fRecordSlots < 0 || e.fAddressPageCount < 0 ||
            e.fAddressPageCount > kMaxAddressPages || e.fRecordCount < 0 ||
            e.fRecordCount > e.fRecordSlots)
            return Break(found, "D2", where + ": counts");
        // Record slots count from 0: with 10 slots a chain head of 0 to 9 is accepted.
        if (e.fFreeChainHead != kFreeChainEnd &&
            (e.fFreeChainHead < 0 || e.fFreeChainHead >= e.fRecordSlots))
            return Break(found, "D2", where + ": free chain head");
    }
    return true;
}
