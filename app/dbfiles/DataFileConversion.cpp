/*
 * Moves a data file of an older format to the current one in place, in two calls that the open
 * makes at different moments. ConfirmDataFileConversion runs once the header is read and finishes
 * formats 1 and 2 by itself; for format 0 it only records the agreement, and
 * ConvertDataFileFormat0 does the work after the segments, table directory and index descriptors
 * are loaded. That work builds each table's and index's new pages in unused space and gathers a
 * RewrittenDirectory for each. The directories are then overwritten together, a commit step writes
 * the header, and the old pages are freed last, so a failure up to the commit can be undone by
 * writing the directories back.
 */
#include "dbfiles/DataFileConversion.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"

namespace {

// One code answers a refused dialog, a failed write test and a table that does not fit, so a
// caller cannot tell these apart by the result.
constexpr OSErr kErrNotConvertible = 3;
constexpr int16_t kLoginTexts = 1012;
// One length byte and up to 31 characters.
constexpr int32_t kTableNameSize = 32;
constexpr int32_t kBTreeHeaderBytes = 4;
constexpr int32_t kBTreePageOverhead = 8;
constexpr int32_t kBTreeBytesPerKey = 4;

// 16- and 32-bit values in the file's order (native: the host's).
int32_t Load32(const uint8_t* p, bool native) {
    const uint32_t v = LoadU32Native(p);
    return int32_t(native ? v : __builtin_bswap32(v));
}
void Store32(uint8_t* p, int32_t value, bool native) {
    const uint32_t v = uint32_t(value);
    Store32Native(p, native ? v : __builtin_bswap32(v));
}
int16_t Load16(const uint8_t* p, bool native) {
    const uint16_t v = LoadU16Native(p);
    return int16_t(native ? v : __builtin_bswap16(v));
}

// The engine error of a failed step, never 0.
OSErr Failed(OSErr err, OSErr otherwise) {
    // The second code counts only when the step failed without leaving an error, as when an
    // allocation answers a negative address while gLastError is still noErr.
    return SetEngineError(err != noErr ? err : otherwise);
}

// The seek must come first, because the write goes to db.fCurrentFile at the position the seek
// left. The error is returned without being set as the engine error; callers do that through
// Failed.
OSErr WriteAt(DataFileContext& db, const std::vector<uint8_t>& bytes, DataAddress address) {
    OSErr err = SeekDataAddress(db, address, 0);
    if (err == noErr) err = DataFileWrite(db, bytes.data(), int32_t(bytes.size()), db.fCurrentFile);
    return err;
}

// New space for a page, and the page written there: its address, or the error.
OSErr PlaceNewPage(DataFileContext& db, const std::vector<uint8_t>& page, int32_t selector,
                   DataAddress* placed) {
    // Cleared so that gLastError, read after a refused allocation, cannot be the code of some
    // earlier step.
    SetEngineError(noErr);
    const DataAddress address = AllocateDataSpace(db, int32_t(page.size()), 0, selector);
    if (address < 0) return Failed(gLastError, kErrNoDataSpace);
    const OSErr err = WriteAt(db, page, address);
    if (err != noErr) return Failed(err, err);
    *placed = address;
    return noErr;
}

// A rewritten directory, the old pages it pointed at (freed once every new page is written).
struct RewrittenDirectory {
    // Stays kNoDataAddress for a table or index without pages, which tells the caller that there
    // is no directory to write.
    DataAddress fAddress = kNoDataAddress;
    std::vector<uint8_t> fOld;   // as read, in the file's order
    std::vector<uint8_t> fBytes; // the new one, in the file's order
    // Address and size in bytes of each old page, as FreeDataSpace takes them.
    std::vector<std::pair<DataAddress, int32_t>> fOldPages;
};

void OpenProgress(int16_t item, const std::string& suffix) {
    Str255 title;
    GetDbFilesText(kConversionTextsList, item, title);
    std::string text = TextOfPString(title) + suffix;
    // A Str255 has one length byte, so 255 characters are the most it can hold.
    if (text.size() > 255) text.resize(255);
    PStringOfText(text, title);
    StorageProgressServices().ProgressOpen(title);
}

std::string TableName(const DataFileContext& db, int32_t table) {
    if (!db.fTableNames) return {};
    const Size size = GetHandleSize(db.fTableNames);
    // Table numbers start at 1: table 1 is at byte 0, table 3 at byte 64. The check below must
    // stay ahead of the pointer, since a number below 1 gives a negative offset.
    const Size at = Size(table - 1) * kTableNameSize;
    if (table < 1 || at + kTableNameSize > size) return {};
    const uint8_t* name = reinterpret_cast<const uint8_t*>(*db.fTableNames) + at;
    // The cap at 31 keeps a wrong length byte from reading into the next table's name.
    const size_t length = std::min<size_t>(name[0], kTableNameSize - 1);
    return std::string(reinterpret_cast<const char*>(name + 1), length);
}

// The size of the record whose block starts at address: 14 + its stored length, 0 for an
// unknown signature or a length that cannot be a size. Unreachable: the address cannot be
// positioned at or its header lies past the file's end.
OSErr RecordSize(DataFileContext& db, DataAddress address, int32_t* size, bool* unreachable) {
    *size = 0;
    *unreachable = false;
    // An address that cannot be positioned at is a finding about the record, not an error: the
    // conversion goes on and ConvertTable drops the record.
    if (SeekDataAddressToRead(db, address, 0) != noErr) {
        *unreachable = true;
        return noErr;
    }
    uint8_t header[kRecordBlockHeaderSize];
    const OSErr err = DataFileRead(db, header, kRecordBlockHeaderSize, db.fCurrentFile);
    // Only the end of the file counts as unreachable. Another read error may hide a good record,
    // so it ends the conversion instead of dropping it.
    if (err == eofErr) {
        *unreachable = true;
        return noErr;
    }
    if (err != noErr) return err;
    // Read in the host's order whatever the file's order is; 0x4444 and 0x5555 are the same in
    // both, 0x4447 is not.
    const uint16_t signature = LoadU16Native(header);
    int64_t length;
    if (signature == kRecordSignatureHost || signature == kRecordSignatureHost2)
        length = Load32(header + kRecordLengthAt, true);
    else if (signature == kRecordSignatureOther)
        length = LoadRecordBlockHeader(header, OtherTagRecordOrder()).fLength;
    else
        return noErr;
    // Added in 64 bits because a length near the 32-bit limit would overflow: 2147483640 + 14 is
    // 2147483654, above INT32_MAX, so the size stays 0.
    const int64_t total = length + kRecordBlockHeaderSize;
    if (length >= 0 && total <= INT32_MAX) *size = int32_t(total);
    return noErr;
}

// Writes the new pages of table t; the rewritten directory goes to out.
OSErr ConvertTable(DataFileContext& db, int32_t t, RewrittenDirectory* out) {
    const bool native = db.fNative;
    TableDirectoryEntry entry;
    GetTableDirectoryEntry(db, t, &entry);
    const int32_t slots = entry.fRecordSlots;
    // Rounded up: 4096 slots take 1 page, 4097 take 2.
    const int32_t pages = (slots + kRecordEntriesPerPage - 1) / kRecordEntriesPerPage;
    if (pages == 0) return noErr;
    out->fAddress = entry.fAddressDirectory;
    out->fBytes.assign(kAddressDirectorySize, 0);
    OSErr err = ReadDataAtAddress(db, out->fBytes.data(), kAddressDirectorySize,
                                  entry.fAddressDirectory, 0, true);
    if (err != noErr) return Failed(err, err);
    // Copied before any entry changes; this is what goes back to the file if a later step fails.
    out->fOld = out->fBytes;
    // The step through uint16_t prevents sign extension: a stored -1 is passed on as 65535.
    const int32_t selector = int32_t(uint16_t(entry.fSegmentSelector));
    std::vector<uint8_t> oldPage(kOldRecordAddressPageSize);
    std::vector<uint8_t> newPage(kRecordAddressPageSize);
    bool chainChanged = false;
    for (int32_t p = 0; p < pages; ++p) {
        const int32_t rest = slots % kRecordEntriesPerPage;
        // With 4097 slots the second page has 1 entry. With 8192 the remainder is 0, which means a
        // full last page, not an empty one.
        const int32_t entries = (p == pages - 1 && rest != 0) ? rest : kRecordEntriesPerPage;
        uint8_t* directoryEntry = out->fBytes.data() + size_t(p) * 4;
        const DataAddress oldAddress = Load32(directoryEntry, native);
        // The buffer is reused, so without this a page that was never placed would inherit the
        // addresses of the page before it.
        std::fill(oldPage.begin(), oldPage.end(), 0);
        // A page that was never placed holds no record.
        if (oldAddress >= 1) {
            err = ReadDataAtAddress(db, oldPage.data(), entries * 4, oldAddress, 0, true);
            if (err != noErr) return Failed(err, err);
            // Noted with the full page size even when only part of it was read, because the whole
            // block is to be freed.
            out->fOldPages.emplace_back(oldAddress, kOldRecordAddressPageSize);
        }
        std::fill(newPage.begin(), newPage.end(), 0);
        for (int32_t e = 0; e < entries; ++e) {
            const int32_t n = p * kRecordEntriesPerPage + e;
            const int32_t old = Load32(oldPage.data() + size_t(e) * 4, native);
            int32_t address = old;
            int32_t size = 0;
            if (old >= 1) {
                bool unreachable = false;
                err = RecordSize(db, old, &size, &unreachable);
                if (err != noErr) return Failed(err, err);
                if (unreachable) {
                    // The record is dropped onto the table's chain of free record numbers.
                    address = -(entry.fFreeChainHead + 1);
                    size = 0;
                    // Moved only after the old head went into the entry, which keeps the chain
                    // linked. With head 7, dropping record 12 stores -8 in its entry and makes 12
                    // the head; dropping record 20 next stores -13.
                    entry.fFreeChainHead = n;
                    chainChanged = true;
                }
            }
            // Address first, then size: entry 3 fills bytes 24 to 31 of the page.
            Store32(newPage.data() + size_t(e) * 8, address, native);
            Store32(newPage.data() + size_t(e) * 8 + 4, size, native);
            StorageProgressServices().ProgressSetValue(n + 1, slots, false);
        }
        DataAddress placed = kNoDataAddress;
        err = PlaceNewPage(db, newPage, selector, &placed);
        // PlaceNewPage has already set the engine error.
        if (err != noErr) return err;
        // Changes only the copy in memory. The directory in the file keeps naming the old pages
        // until every table and index has been converted.
        Store32(directoryEntry, placed, native);
    }
    // entry is a local copy, so the moved chain head would be lost if it were not put back.
    if (chainChanged)
        (void)SetTableDirectoryEntry(db, t, entry); // t is a table of the directory being converted
    return noErr;
}

// The stored size of the B-tree page at address: 8 + its data size + 4 x its key count,
// rounded up to 512; 0 when either count is negative.
OSErr IndexPageSize(DataFileContext& db, DataAddress address, int32_t* size) {
    uint8_t header[kBTreeHeaderBytes];
    const OSErr err = ReadDataAtAddress(db, header, kBTreeHeaderBytes, address, 0, true);
    if (err != noErr) return err;
    const int32_t dataSize = Load16(header, db.fNative);
    const int32_t keys = Load16(header + 2, db.fNative);
    *size = 0;
    // Negative counts do not stop the conversion; the page keeps its address with size 0.
    if (dataSize < 0 || keys < 0) return noErr;
    // Data size 1000 with 50 keys gives 8 + 1000 + 200 = 1208, rounded up to 1536. Both counts are
    // 16-bit, so the sum cannot overflow.
    const int32_t bytes = kBTreePageOverhead + dataSize + kBTreeBytesPerKey * keys;
    *size = (bytes + kIndexPageRounding - 1) / kIndexPageRounding * kIndexPageRounding;
    return noErr;
}

// Writes the new pages of index i; the rewritten directory goes to out.
OSErr ConvertIndex(DataFileContext& db, const IndexDescriptor& d, RewrittenDirectory* out) {
    const bool native = db.fNative;
    const int32_t pageCount = d.fPageCount;
    const int32_t pages = (pageCount + kIndexEntriesPerPage - 1) / kIndexEntriesPerPage;
    if (pages == 0) return noErr;
    out->fAddress = d.fDirectory;
    out->fBytes.assign(kIndexDirectorySize, 0);
    OSErr err =
        ReadDataAtAddress(db, out->fBytes.data(), kIndexDirectorySize, d.fDirectory, 0, true);
    if (err != noErr) return Failed(err, err);
    // Kept for the restore, as in ConvertTable.
    out->fOld = out->fBytes;
    std::vector<uint8_t> oldPage(kOldIndexAddressPageSize);
    std::vector<uint8_t> newPage(kIndexAddressPageSize);
    for (int32_t p = 0; p < pages; ++p) {
        uint8_t* directoryEntry = out->fBytes.data() + size_t(p) * 4;
        const DataAddress oldAddress = Load32(directoryEntry, native);
        std::fill(oldPage.begin(), oldPage.end(), 0);
        if (oldAddress >= 1) {
            err = ReadDataAtAddress(db, oldPage.data(), kOldIndexAddressPageSize, oldAddress, 0,
                                    true);
            if (err != noErr) return Failed(err, err);
            out->fOldPages.emplace_back(oldAddress, kOldIndexAddressPageSize);
        }
        std::fill(newPage.begin(), newPage.end(), 0);
        // Runs over the whole page even when it is the last one, since index pages are read in
        // full. An entry past the page count keeps its value but gets size 0, and its address is
        // never followed.
        for (int32_t e = 0; e < kIndexEntriesPerPage; ++e) {
            const int32_t number = p * kIndexEntriesPerPage + e;
            const int32_t old = Load32(oldPage.data() + size_t(e) * 4, native);
            int32_t size = 0;
            // Entries past the page count name no page.
            if (old >= 1 && number < pageCount) {
                err = IndexPageSize(db, old, &size);
                if (err != noErr) return Failed(err, err);
            }
            Store32(newPage.data() + size_t(e) * 8, old, native);
            Store32(newPage.data() + size_t(e) * 8 + 4, size, native);
            if (number < pageCount)
                StorageProgressServices().ProgressSetValue(number + 1, pageCount, false);
        }
        DataAddress placed = kNoDataAddress;
        err = PlaceNewPage(db, newPage, kSelectorAnySegment, &placed);
        if (err != noErr) return err;
        Store32(directoryEntry, placed, native);
    }
    return noErr;
}

int32_t TableCount(const DataFileContext& db) {
    if (!db.fDirectory) return 0;
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
    return header.fTableCount;
}

// Whether every table and index fits the current format's tables.
bool FitsCurrentFormat(const DataFileContext& db) {
    const int32_t tables = TableCount(db);
    // The stored count is signed; a negative one would otherwise skip the loop and pass as a file
    // without tables.
    if (tables < 0) return false;
    for (int32_t t = 1; t <= tables; ++t) {
        TableDirectoryEntry entry;
        if (!GetTableDirectoryEntry(db, t, &entry)) return false;
        // 16,777,216 slots are 4096 pages of 4096 entries, exactly what a 16,384-byte directory of
        // 4-byte addresses can name. A larger count would make ConvertTable write past its
        // directory buffer.
        if (entry.fRecordSlots < 0 || entry.fRecordSlots > kMaxConvertedSlots) return false;
    }
    const int32_t indexes = IndexDescriptorCount(db.fIndexDescriptors);
    for (int32_t i = 1; i <= indexes; ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        // Skipped here as in the conversion loop, so what a deleted index still has in its counts
        // cannot refuse the file.
        if (d->fKeyType == kDeletedIndexKeyType) continue;
        // 512 pages of 512 entries fill the 2048-byte directory in the same way.
        if (d->fPageCount < 0 || d->fPageCount > kMaxConvertedIndexPages) return false;
    }
    return true;
}

// Writes db.fHeader as it stands, so callers change its fields first and put them back themselves
// when this fails.
OSErr WriteHeaderAt0(DataFileContext& db, FSIORefNum file) {
    OSErr err = SetFPos(file, fsFromStart, 0);
    if (err == noErr) err = WriteDataFileHeader(db, db.fHeader, file, false);
    return err;
}

// ConvertAddressTables, with commit run once every directory points at its new pages: when
// commit fails, the directories are written back as they were (their old pages are still
// there) and its error is answered.
OSErr ConvertAddressTablesThen(DataFileContext& db, const std::function<OSErr()>& commit) {
    if (!db.fDirectory || DataSegmentCount(db) < 1 || !FitsCurrentFormat(db))
        return SetEngineError(kErrNotConvertible);
    std::vector<RewrittenDirectory> rewritten;
    OSErr err = noErr;
    const int32_t tables = TableCount(db);
    for (int32_t t = 1; t <= tables && err == noErr; ++t) {
        OpenProgress(kConvertingTableItem, TableName(db, t));
        RewrittenDirectory out;
        err = ConvertTable(db, t, &out);
        // Closed before the error is looked at, so a failed table does not leave its progress
        // window open.
        StorageProgressServices().ProgressClose();
        if (out.fAddress != kNoDataAddress) rewritten.push_back(std::move(out));
    }
    const int32_t indexes = IndexDescriptorCount(db.fIndexDescriptors);
    for (int32_t i = 1; i <= indexes && err == noErr; ++i) {
        // A copy, because the descriptor lies in a handle whose block may move while the pages are
        // converted.
        const IndexDescriptor d = *GetIndexDescriptor(db.fIndexDescriptors, i);
        if (d.fKeyType == kDeletedIndexKeyType) continue;
        OpenProgress(kConvertingIndexItem, std::to_string(i));
        RewrittenDirectory out;
        err = ConvertIndex(db, d, &out);
        StorageProgressServices().ProgressClose();
        if (out.fAddress != kNoDataAddress) rewritten.push_back(std::move(out));
    }
    // Until here only new space was written: the stored tables are the old ones.
    if (err != noErr) return SetEngineError(err);

    // Writes back the first count directories. Its own write errors are ignored, so the caller
    // still answers the error that led here.
    auto restore = [&](size_t count) {
        for (size_t k = 0; k < count; ++k)
            WriteAt(db, rewritten[k].fOld, rewritten[k].fAddress);
    };
    for (size_t k = 0; k < rewritten.size(); ++k) {
        err = WriteAt(db, rewritten[k].fBytes, rewritten[k].fAddress);
        if (err != noErr) {
            // k + 1 includes the directory whose write just failed, since part of it may have
            // reached the file.
            restore(k + 1);
            return Failed(err, err);
        }
    }
    err = commit();
    if (err != noErr) {
        restore(rewritten.size());
        return Failed(err, err);
    }
    // Must come after the commit: a restored directory names these pages, and space freed earlier
    // could already hold something else.
    for (const RewrittenDirectory& r : rewritten)
        for (const auto& [address, size] : r.fOldPages)
            FreeDataSpace(db, address, size);
    err = WriteTableDirectory(db);
    if (err == noErr) err = FlushDatabaseCache(db, true);
    if (err != noErr) return Failed(err, err);
    return SetEngineError(noErr);
}

bool RunConversionDialog(int16_t format) {
    Str255 form;
    PStringOfText(format == 0 ? kConvertDatafileForm : kConvertConfirmForm, form);
    std::unique_ptr<IDbFilesDialogSession> dialog(
        DbFilesDialogs().OpenDialog(form, kConversionDialogLayer));
    // Without a dialog nobody agreed, which counts as a refusal.
    if (!dialog) return false;
    if (format != 0) {
        Str255 message;
        GetDbFilesText(kLoginTexts, kConvertConfirmTextItem, message);
        dialog->SetString(kConvertConfirmVariable, message);
    }
    bool cancelled = false;
    Str255 hit;
    // Items hit in the dialog are ignored; only its end and the cancelled flag matter.
    while (!dialog->ModalDialog(hit, &cancelled)) {
    }
    return !cancelled;
}

} // namespace

OSErr ConfirmDataFileConversion(DataFileContext& db, FSIORefNum dataFile) {
    const int16_t format = db.fHeader.fFormatVersion;
    if (format < 0 || format >= kCurrentFormatVersion) return SetEngineError(kErrNotConvertible);
    // Asked before the write test, so a refusal leaves both the file and the header in memory
    // untouched.
    if (!RunConversionDialog(format)) return SetEngineError(kErrNotConvertible);
    if (WriteTestFails(dataFile)) {
        AlertItem(kOpenTextsList, kNotWritableItem);
        return SetEngineError(kErrNotConvertible);
    }
    db.fHeader.fPreferences = kNoDataAddress;
    db.fHeader.fPreferencesSize = 0;
    // The format word is still 0 here, and CheckOlderFormat takes that as the sign that the tables
    // remain to be converted.
    if (format == 0) return SetEngineError(noErr);
    db.fHeader.fFormatVersion = kCurrentFormatVersion;
    const OSErr err = WriteHeaderAt0(db, dataFile);
    // The header in memory must not claim a format that the file did not take.
    if (err != noErr) db.fHeader.fFormatVersion = format;
    return SetEngineError(err);
}

OSErr ConvertDataFileFormat0(DataFileContext& db) {
    const int32_t count = DataSegmentCount(db);
    for (int32_t n = 1; n <= count; ++n) {
        const DataSegment& s = db.fSegments[n - 1];
        // Each segment is tested, not just the first, because the pages and directories to be
        // written may lie in any of them. A file reference of 0 is a segment that is not open.
        if (s.fFile == 0 || WriteTestFails(s.fFile)) {
            AlertItem(kOpenTextsList, kNotWritableItem);
            return SetEngineError(kErrNotConvertible);
        }
    }
    // The header's format word changes only with the tables: when it cannot be written, the
    // tables are put back.
    const OSErr err = ConvertAddressTablesThen(db, [&db] {
        // Set before the write because the header is written from memory. On failure it returns to
        // 0, and the error makes ConvertAddressTablesThen put the directories back.
        db.fHeader.fFormatVersion = kCurrentFormatVersion;
        const OSErr written = WriteHeaderAt0(db, db.fSegments[0].fFile);
        if (written != noErr) db.fHeader.fFormatVersion = 0;
        return written;
    });
    return SetEngineError(err);
}

OSErr ConvertAddressTables(DataFileContext& db) {
    // With nothing to commit, the header's format word stays as it was; changing it is left to the
    // caller.
    return ConvertAddressTablesThen(db, [] { return OSErr(noErr); });
}
