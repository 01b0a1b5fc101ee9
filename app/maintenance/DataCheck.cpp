#include "maintenance/DataCheck.h"

#include <kzmac/LargeBlocks.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "maintenance/AFastRead.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/Recovery.h"
#include "maintenance/ToolsSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// --- texts ---

std::string Text(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string Number(int64_t n) {
    return std::to_string(n);
}

void ToPascal(const std::string& text, Str255 out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

void LogText(const std::string& line) {
    Str255 s;
    ToPascal(line, s);
    WriteMaintenanceLogLine(s);
}

std::string Problem(int16_t item) {
    return Text(kCheckProblemTexts, item);
}

std::string TableName(const DataFileContext& db, int32_t t) {
    if (!db.fTableNames || t < 1 || GetHandleSize(db.fTableNames) < 32 * t) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(*db.fTableNames) + 32 * (t - 1);
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<uint8_t>(p[0], 31));
}

bool LoadDescriptor(const DataFileContext& db, int32_t i, IndexDescriptor* out) {
    const IndexDescriptor* d =
        db.fIndexDescriptors ? GetIndexDescriptor(db.fIndexDescriptors, i) : nullptr;
    if (!d) return false;
    std::memcpy(out, d, sizeof *out);
    return true;
}

int32_t IndexCount(const DataFileContext& db) {
    return db.fIndexDescriptors ? IndexDescriptorCount(db.fIndexDescriptors) : 0;
}

// 8001/3, then "[" table "]" field when both exist (a subtable's field at the end of the
// index's path), else "????????????".
std::string IndexLabel(DataFileContext& db, int32_t i) {
    std::string label = Text(kCheckRecordTexts, kRecordTextIndex);
    IndexDescriptor d;
    Handle fields = nullptr;
    int16_t field = 0;
    if (LoadDescriptor(db, i, &d) && TableDescriptorOf(db, d.fTable)) {
        IndexDefinition definition = MakeIndexDefinition(d.fTable, d.fFirstField);
        definition.fDepth = d.fDepth;
        for (int32_t k = 0; k < kIndexDefinitionPathLength && k < kIndexPathLength; ++k)
            definition.fPath[k] = d.fPath[k];
        if (!ResolveIndexDefinition(db, definition, nullptr, &fields, &field)) fields = nullptr;
    }
    if (fields && field >= 1 && field <= DescriptorFieldCount(fields)) {
        uint8_t name[256] = {0};
        GetFieldName(fields, field, name);
        label += "[" + TableName(db, d.fTable) + "]" +
                 std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    } else {
        label += "????????????";
    }
    return label;
}

std::string RecordLine(int32_t n, int32_t t, int16_t problem, bool tableTwice = false) {
    std::string line = Text(kCheckRecordTexts, kRecordTextRecord) + Number(n) +
                       Text(kCheckRecordTexts, kRecordTextTable) + Number(t);
    if (tableTwice) line += Number(t);
    return line + Problem(problem);
}

std::string StructureLine(int16_t structure, int16_t problem) {
    return Text(kCheckStructureTexts, structure) + Problem(problem);
}

// --- file values in the file's order ---

uint16_t FileU16(const DataFileContext& db, const uint8_t* p) {
    const uint16_t v = LoadU16Native(p);
    return db.fNative ? v : ByteSwapped16(v);
}

int32_t FileS32(const DataFileContext& db, const uint8_t* p) {
    const uint32_t v = LoadU32Native(p);
    return int32_t(db.fNative ? v : ByteSwapped32(v));
}

// Positions at address (false: a positioning failure) and reads count bytes there (*readOk).
bool ReadAt(DataFileContext& db, DataAddress address, void* buffer, int32_t count, bool* readOk) {
    *readOk = false;
    if (SeekDataAddressToRead(db, address, 0) != noErr) return false;
    *readOk = DataFileRead(db, buffer, count, db.fCurrentFile) == noErr;
    return true;
}

// --- the check's state ---

struct TableTables {
    std::vector<DataAddress> fPages;
    DataAddress fDirectory = kNoDataAddress;
    bool fRead = false;
    // An address page lies past the end of its segment's file.
    bool fPastEnd = false;
};

// Whether the entries of page g of an address table (of that many entries in all, perPage to a
// page, 8 bytes each) lie inside its segment's file. A lookup past the end would lengthen the
// file with zeros (as for a page allocated and not yet written): a verify would write to the
// file, and what the page lists would read as absent.
bool AddressPageInsideFile(const DataFileContext& db, DataAddress page, int32_t g, int64_t total,
                           int32_t perPage) {
    if (page <= 0) return true;
    const int32_t k = DataAddressSegmentIndex(page);
    if (k < 0 || k >= DataSegmentCount(db) || db.fSegments[k].fFile == 0) return true;
    int32_t end = 0;
    if (GetEOF(db.fSegments[k].fFile, &end) != noErr) return false;
    const int64_t entries = std::clamp<int64_t>(total - int64_t{g} * perPage, 0, perPage);
    return int64_t{DataAddressOffset(page)} + 8 * entries <= end;
}

// --- what the check reads ahead, in the order of the places ---

// What the read of a record's block in the order of the places showed, kept under its visit
// until the walk in number order reports it there: the tests that need only the block's bytes.
// The claims, whose findings depend on the order of the walk, are the walk's.
enum class BlockSeen : uint8_t {
    // Not read so: the walk reads the block itself.
    kNotSeen,
    // No record tag, or the header names another record or table.
    kHeader,
    // Header, length and body hold: the rest of the block is to be claimed.
    kSound,
    // A block protected by its checksum whose image does not match it.
    kChecksum,
    // A plain block whose field table is malformed.
    kBody,
};
struct SeenBlock {
    BlockSeen seen = BlockSeen::kNotSeen;
    // The image's length, for the claim of the rest.
    int32_t length = 0;
};

// An address entry not read with its page: GetRecordAddress looks it up (and shows its failure).
// A genuine entry of this value is negative, a deleted record, which the lookup answers alike.
constexpr DataAddress kAddressNotRead = INT32_MIN;

// What was read of a table before its walk: the address entries and what the blocks showed, by
// visit; empty when nothing was (the walk then looks up and reads every record itself).
struct TableReadAhead {
    LargeBlockVector<DataAddress> addresses;
    LargeBlockVector<SeenBlock> seen;

    DataAddress Address(int64_t visit) const {
        return size_t(visit) < addresses.size() ? addresses[size_t(visit)] : kAddressNotRead;
    }
    const SeenBlock* Seen(int64_t visit) const {
        if (size_t(visit) >= seen.size() || seen[size_t(visit)].seen == BlockSeen::kNotSeen)
            return nullptr;
        return &seen[size_t(visit)];
    }
};

// A block of plain memory of a given size, given back when it goes: from the heap when small, a
// large block (kzmac/LargeBlocks.h) from 2 MB on. What it holds at first is unspecified.
class LargeBlock {
public:
    LargeBlock() = default;
    // std::bad_alloc without memory.
    explicit LargeBlock(size_t bytes) : fSize(bytes) {
        fData = static_cast<uint8_t*>(bytes >= kLargeBytes ? KzLargeBlockNew(bytes)
                                                           : ::operator new(bytes, std::nothrow));
        if (!fData) throw std::bad_alloc();
    }
    LargeBlock(LargeBlock&& other) noexcept
        : fData(std::exchange(other.fData, nullptr)), fSize(std::exchange(other.fSize, 0)) {}
    LargeBlock& operator=(LargeBlock&& other) noexcept {
        if (this != &other) {
            Free();
            fData = std::exchange(other.fData, nullptr);
            fSize = std::exchange(other.fSize, 0);
        }
        return *this;
    }
    ~LargeBlock() { Free(); }
    uint8_t* Data() const { return fData; }
    size_t Size() const { return fSize; }

private:
    static constexpr size_t kLargeBytes = size_t{2} << 20;
    void Free() {
        if (!fData) return;
        if (fSize >= kLargeBytes)
            KzLargeBlockDispose(fData, fSize);
        else
            ::operator delete(fData);
    }

    uint8_t* fData = nullptr;
    size_t fSize = 0;
};

// The images of an index's pages read before its walk, for the walk over its pages in number
// order and the check of its keys' order, which read a page from the file themselves when it is
// not here.
class IndexImages {
public:
    // Room for the pages below count, none kept yet; the index's key type and capacity 2N, for
    // the summaries of its leaves.
    void Start(int32_t count, uint8_t keyType, int32_t capacity) {
        fAt.assign(size_t(std::max(count, 0)), -1);
        fCount.assign(fAt.size(), 0);
        fLeafAt.assign(fAt.size(), -1);
        fLeaves.clear();
        fKeyType = keyType;
        fCapacity = capacity;
    }
    uint8_t KeyType() const { return fKeyType; }
    int32_t Capacity() const { return fCapacity; }
    int32_t PageCount() const { return int32_t(fAt.size()); }
    // Keeps the summary of leaf page p, whose head is kept too.
    void KeepLeaf(int32_t p, const IndexLeafSummary& leaf) {
        if (p < 0 || size_t(p) >= fLeafAt.size()) return;
        fLeafAt[size_t(p)] = int32_t(fLeaves.size());
        fLeaves.push_back(leaf);
    }
    // The summary of page p, or null when its image (or nothing) is kept instead.
    const IndexLeafSummary* Leaf(int32_t p) const {
        if (p < 0 || size_t(p) >= fLeafAt.size() || fLeafAt[size_t(p)] < 0) return nullptr;
        return &fLeaves[size_t(fLeafAt[size_t(p)])];
    }
    void Reserve(int64_t bytes) { Grow(size_t(std::max<int64_t>(bytes, 0))); }
    // Keeps count bytes (the head alone, or the whole image) of page p.
    void Keep(int32_t p, const uint8_t* bytes, int32_t count) {
        if (p < 0 || size_t(p) >= fAt.size() || count < 0) return;
        if (fSize + size_t(count) > fBytes.Size())
            Grow(std::max(fSize + size_t(count), 2 * fBytes.Size()));
        std::memcpy(fBytes.Data() + fSize, bytes, size_t(count));
        fAt[size_t(p)] = int64_t(fSize);
        fCount[size_t(p)] = count;
        fSize += size_t(count);
    }
    // The 8 bytes of page p's head, or null.
    const uint8_t* Head(int32_t p) const {
        if (p < 0 || size_t(p) >= fAt.size() || fAt[size_t(p)] < 0) return nullptr;
        return fBytes.Data() + fAt[size_t(p)];
    }
    // Page p's whole image (the head's count of bytes), or null when only its head is here.
    const uint8_t* Image(int32_t p, int64_t bytes) const {
        const uint8_t* head = Head(p);
        return head && fCount[size_t(p)] == bytes ? head : nullptr;
    }

private:
    // Room for at least bytes, keeping what is kept; std::bad_alloc without memory.
    void Grow(size_t bytes) {
        if (bytes <= fBytes.Size()) return;
        LargeBlock more(bytes);
        if (fSize > 0) std::memcpy(more.Data(), fBytes.Data(), fSize);
        fBytes = std::move(more);
    }

    // The kept bytes, copied in whole (a vector would construct them one by one).
    LargeBlock fBytes;
    size_t fSize = 0;
    std::vector<int64_t> fAt;
    std::vector<int32_t> fCount;
    std::vector<int32_t> fLeafAt;
    std::vector<IndexLeafSummary> fLeaves;
    uint8_t fKeyType = 0;
    int32_t fCapacity = 0;
};

// The page-address entries of an index, read a page-address page at a time
// (PeekIndexAddressPage), by page number; kAddressNotRead for a page whose entries could not be
// read so.
struct IndexPageTable {
    LargeBlockVector<DataAddress> addresses;
    LargeBlockVector<int32_t> sizes;
};

// The state of one check, passed down to every step of it.
struct Check {
    Check(DataFileContext& d, const DataCheckRequest& r) : db(d), request(r) {}
    DataFileContext& db;
    const DataCheckRequest& request;
    DataCheckOutcome outcome;
    CheckBitmaps bitmaps;
    // What the repair mends once everything is checked.
    PendingRepairList repairs;
    IndexRebuildFlags rebuild;
    bool damage = false;
    bool hard = false;
    bool chainsBroken = false;
    bool stoppedAll = false;
    bool stopPhase = false;
    // A phase was cut short: the run checked part of the file only, so it proves nothing sound.
    bool phaseStopped = false;
    std::vector<TableTables> tables;
    std::vector<TableTables> indexes;
    // Buffered readers of the segments for the record blocks and index pages, and each
    // segment's physical length when known (-1: to be measured).
    std::vector<std::unique_ptr<AFastRead>> readers;
    std::vector<int32_t> physical;
    std::vector<uint8_t> recordData;
    // What the pass reads ahead for its walks, by table and by index.
    std::vector<TableReadAhead> aheadTables;
    std::vector<IndexImages> aheadIndexes;
    // The address entries of each whole table checked, by number, until its chain is walked.
    std::vector<LargeBlockVector<DataAddress>> chainAddresses;
    // The page addresses of each index, read a page-address page at a time before the walks.
    std::vector<IndexPageTable> indexPages;

    void Hard() {
        damage = true;
        hard = true;
    }
    void Mendable() { damage = true; }
};

// The readers start again (a phase of the check begins, or a read went to the file itself,
// which may have lengthened it).
void ForgetReads(Check& c) {
    c.readers.clear();
    c.physical.clear();
}

// Copies count bytes at address + delta through the segment's buffered reader; false when the
// reader cannot deliver them all (the file's end, a failure): the caller then reads them from
// the file itself as before, with its positioning, lengthening and retry rules.
bool BufferedRead(Check& c, DataAddress address, int32_t delta, void* buffer, int32_t count) {
    if (!IsValidDataAddress(address, DataSegmentCount(c.db))) return false;
    const size_t k = size_t(DataAddressSegmentIndex(address));
    const int64_t position = int64_t{DataAddressOffset(address)} + delta;
    if (position < 0 || position > INT32_MAX || count < 0) return false;
    if (c.readers.size() <= k) c.readers.resize(k + 1);
    if (!c.readers[k]) {
        const FSIORefNum file = c.db.fSegments[k].fFile;
        if (file == 0) return false;
        c.readers[k].reset(new AFastRead(kCheckReadPages, file));
    }
    AFastRead& r = *c.readers[k];
    r.SetPosition(int32_t(position));
    const bool ok = r.Read(buffer, count) == count && r.GetError() == noErr;
    if (!ok) ForgetReads(c);
    return ok;
}

// The physical length of segment k, measured once while the readers last.
int32_t PhysicalLength(Check& c, size_t k) {
    if (c.physical.size() <= k) c.physical.resize(k + 1, -1);
    if (c.physical[k] < 0) {
        int32_t length = 0;
        if (GetEOF(c.db.fSegments[k].fFile, &length) != noErr) length = 0;
        c.physical[k] = std::max<int32_t>(length, 0);
    }
    return c.physical[k];
}

// Reads the page addresses of index i's pages below count into the check's table.
void ReadIndexPageTable(Check& c, int32_t i, int32_t count) {
    if (c.indexPages.size() <= size_t(i)) c.indexPages.resize(size_t(i) + 1);
    IndexPageTable& table = c.indexPages[size_t(i)];
    const size_t pages = size_t(std::max(count, 0));
    table.addresses.assign(pages, kAddressNotRead);
    table.sizes.assign(pages, 0);
    std::vector<int32_t> entries;
    for (size_t first = 0; first < pages; first += kIndexEntriesPerPage) {
        const int32_t g = int32_t(first / kIndexEntriesPerPage);
        if (PeekIndexAddressPage(c.db, int16_t(i), g, entries) != noErr) continue;
        const size_t held = std::min(entries.size() / 2, pages - first);
        for (size_t h = 0; h < held; ++h) {
            table.addresses[first + h] = entries[2 * h];
            table.sizes[first + h] = entries[2 * h + 1];
        }
    }
}

// The address and size of page p of index i, as PeekIndexPageAddress answers them: from the
// check's table where it holds them, else looked up.
OSErr IndexPageAddress(Check& c, int32_t p, int32_t i, DataAddress* address, int32_t* size) {
    if (size_t(i) < c.indexPages.size() && p >= 0) {
        const IndexPageTable& table = c.indexPages[size_t(i)];
        if (size_t(p) < table.addresses.size() && table.addresses[size_t(p)] != kAddressNotRead) {
            *address = table.addresses[size_t(p)];
            *size = table.sizes[size_t(p)];
            return noErr;
        }
    }
    return PeekIndexPageAddress(c.db, p, int16_t(i), address, size);
}

bool TableSelected(const DataCheckRequest& r, int32_t t) {
    if (r.fAllTables) return true;
    for (const DataCheckSelection& s : r.fSelection)
        if (s.fTable == t) return true;
    return false;
}

bool IndexSelected(const DataCheckRequest& r, int32_t i) {
    if (r.fAllIndexes) return true;
    return std::find(r.fIndexes.begin(), r.fIndexes.end(), i) != r.fIndexes.end();
}

// The stop request of a record or index loop: answers true when the loop ends.
bool HandleStop(Check& c) {
    if (StorageProgressServices().ProgressIsStopped()) gStopRequest = 1;
    if (!gStopRequest) return false;
    c.outcome.fStopped = true;
    if (c.stoppedAll) return true;
    switch (MaintenanceWindowServices().AskStopOperation(c.request.fRepair)) {
    case kStopContinue:
        gStopRequest = 0;
        c.outcome.fStopped = c.phaseStopped;
        return false;
    case kStopAll:
        c.stoppedAll = true;
        return true;
    default:
        // The rest of this phase is left out and the next one runs without asking again.
        gStopRequest = 0;
        c.stopPhase = true;
        c.phaseStopped = true;
        return true;
    }
}

// Whether a loop over count items shows its progress at item done (1 to count): the first, every
// kProgressStep-th and the last. Showing it yields to the other processes and reads the clock,
// too much at every record; the line shows a value a few times a second at most.
constexpr int32_t kProgressStep = 64;
bool ShowsProgress(int32_t done, int64_t count) {
    return done <= 1 || done % kProgressStep == 0 || done >= count;
}

void SetTitle(const std::string& title) {
    Str255 s;
    ToPascal(title, s);
    StorageProgressServices().ProgressSetText(s);
}

// --- the fixed structures ---

void ClaimOrLog(Check& c, DataAddress address, int64_t length, int16_t structure) {
    if (!ClaimBlocks(address, length, c.bitmaps)) {
        LogText(StructureLine(structure, kProblemClaim));
        c.Hard();
    }
}

void ClaimFixedStructures(Check& c) {
    DataFileContext& db = c.db;
    ClaimOrLog(c, 0, kCheckedHeaderSize, kStructureHeader);
    const int64_t directorySize = db.fDirectory ? GetHandleSize(db.fDirectory) : 0;
    ClaimOrLog(c, db.fHeader.fTableDirectory, directorySize, kStructureHeader);
    ClaimOrLog(c, db.fHeader.fSegmentTable, SegmentTableSize(db), kStructureHeader);
    for (size_t k = 0; k < c.bitmaps.fSegments.size(); ++k) {
        const CheckBitmapSegment& s = c.bitmaps.fSegments[k];
        const int32_t at =
            k == 0 ? BitmapPageTableOffset1(s.fBlockSize) : kSegmentBitmapPageTableOffset;
        ClaimOrLog(c, MakeDataAddress(at, int32_t(k) + 1), kBitmapDirectoryClaim,
                   kStructureBitmapDirectory);
        for (DataAddress page : s.fPageAddresses)
            ClaimOrLog(c, page, kBitmapPageSize, kStructureBitmapPage);
    }
}

int32_t TableCount(const DataFileContext& db) {
    if (!db.fDirectory || GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize) return 0;
    TableDirectoryHeader h;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &h);
    return std::max<int32_t>(h.fTableCount, 0);
}

// Reads one address directory: count meaningful entries (at least one read) at address.
bool ReadDirectory(Check& c, DataAddress address, int64_t count, std::vector<DataAddress>* out,
                   const std::string& prefix, int16_t structure) {
    const int64_t bytes = std::max<int64_t>(count * 4, 4);
    std::vector<uint8_t> buffer(size_t(bytes), 0);
    bool readOk = false;
    if (!ReadAt(c.db, address, buffer.data(), int32_t(bytes), &readOk)) {
        LogText(prefix + StructureLine(structure, kProblemPosition));
        c.Hard();
        return false;
    }
    if (!readOk) {
        LogText(prefix + StructureLine(structure, kProblemRead));
        c.Hard();
        return false;
    }
    out->clear();
    for (int64_t k = 0; k < count; ++k)
        out->push_back(FileS32(c.db, buffer.data() + 4 * k));
    return true;
}

// Reports the first page of an address table that passes the end of its file, as hard damage.
void CheckPagesInsideFile(Check& c, TableTables& tables, int64_t total, int32_t perPage,
                          const std::string& prefix, int16_t structure) {
    for (size_t g = 0; g < tables.fPages.size() && !tables.fPastEnd; ++g)
        if (!AddressPageInsideFile(c.db, tables.fPages[g], int32_t(g), total, perPage)) {
            LogText(prefix + StructureLine(structure, kProblemLength));
            c.Hard();
            tables.fPastEnd = true;
        }
}

void ClaimRecordTables(Check& c) {
    const int32_t tables = TableCount(c.db);
    c.tables.assign(size_t(tables) + 1, TableTables{});
    for (int32_t t = 1; t <= tables; ++t) {
        TableDirectoryEntry e;
        if (!GetTableDirectoryEntry(c.db, t, &e)) continue;
        TableTables& tt = c.tables[size_t(t)];
        tt.fDirectory = e.fAddressDirectory;
        // A count the directory cannot hold is not read.
        if (e.fAddressPageCount < 0 || e.fAddressPageCount > kMaxAddressPages ||
            e.fRecordSlots < 0 || e.fRecordSlots > kMaxRecordNumbers) {
            LogText(StructureLine(kStructureAddressDirectory, kProblemRead));
            c.Hard();
            continue;
        }
        if (!ReadDirectory(c, e.fAddressDirectory, e.fAddressPageCount, &tt.fPages, {},
                           kStructureAddressDirectory))
            continue;
        tt.fRead = true;
        ClaimOrLog(c, e.fAddressDirectory, kAddressDirectorySize, kStructureAddressDirectory);
        for (DataAddress page : tt.fPages)
            ClaimOrLog(c, page, kRecordAddressPageSize, kStructureAddressPage);
        CheckPagesInsideFile(c, tt, e.fRecordSlots, kRecordEntriesPerPage, {},
                             kStructureAddressPage);
    }
}

std::string IndexStructurePrefix(DataFileContext& db, int32_t i) {
    return IndexLabel(db, i) + " - ";
}

void ClaimIndexTables(Check& c) {
    const int32_t count = IndexCount(c.db);
    c.indexes.assign(size_t(count) + 1, TableTables{});
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor d;
        if (!LoadDescriptor(c.db, i, &d) || d.fKeyType == kDeletedIndexKeyType) continue;
        TableTables& it = c.indexes[size_t(i)];
        it.fDirectory = d.fDirectory;
        const std::string prefix = IndexStructurePrefix(c.db, i);
        if (d.fPageCount < 0 || d.fPageCount > kMaxIndexPages) {
            LogText(prefix + StructureLine(kStructureIndexDirectory, kProblemRead));
            c.Hard();
            continue;
        }
        const int64_t pages =
            (int64_t{d.fPageCount} + kIndexEntriesPerPage - 1) / kIndexEntriesPerPage;
        if (!ReadDirectory(c, d.fDirectory, pages, &it.fPages, prefix, kStructureIndexDirectory))
            continue;
        it.fRead = true;
        auto claim = [&](DataAddress address, int64_t length, int16_t structure) {
            if (!ClaimBlocks(address, length, c.bitmaps)) {
                LogText(prefix + StructureLine(structure, kProblemClaim));
                c.Hard();
            }
        };
        claim(d.fDirectory, kIndexDirectorySize, kStructureIndexDirectory);
        for (DataAddress page : it.fPages)
            claim(page, kIndexAddressPageSize, kStructureIndexAddressPage);
        CheckPagesInsideFile(c, it, d.fPageCount, kIndexEntriesPerPage, prefix,
                             kStructureIndexAddressPage);
    }
}

// --- records ---

enum class RecordVerdict { kGood, kSkipped, kDamaged, kHardNoRepair };

// Tests record n of table t at address: the first block, the header, the length, the body and
// the rest of the blocks.
RecordVerdict TestRecord(Check& c, int32_t n, int32_t t, DataAddress address, bool silent) {
    DataFileContext& db = c.db;
    auto log = [&](int16_t problem, bool twice = false) {
        if (!silent) LogText(RecordLine(n, t, problem, twice));
    };
    uint8_t head[kRecordBlockHeaderSize];
    bool readOk = false;
    const bool buffered = BufferedRead(c, address, 0, head, kRecordBlockHeaderSize);
    if (buffered) {
        readOk = true;
    } else if (!IsValidDataAddress(address, DataSegmentCount(db)) ||
               !ReadAt(db, address, head, kRecordBlockHeaderSize, &readOk)) {
        if (!silent) {
            log(kProblemPosition, true);
            c.Hard();
        }
        return RecordVerdict::kHardNoRepair;
    }
    if (!ClaimBlocks(address, 1, c.bitmaps)) {
        LogText(RecordLine(n, t, kProblemClaim));
        c.Hard();
        return RecordVerdict::kHardNoRepair;
    }
    const DataSegment& segment = db.fSegments[DataAddressSegmentIndex(address)];
    const int64_t offset = DataAddressOffset(address);
    // The block lies inside the segment's allocated space and inside its file. A file
    // shorter than the allocated space is measured at every record (a read from the file may
    // have lengthened it); a longer one stays longer while the check runs.
    const size_t k = size_t(DataAddressSegmentIndex(address));
    int32_t physical = PhysicalLength(c, k);
    if (physical < segment.fEnd || !buffered) {
        c.physical[k] = -1;
        physical = PhysicalLength(c, k);
    }
    const int64_t room = std::min<int64_t>(segment.fEnd, physical) - offset;
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader h;
    const RecordBlockFault fault =
        readOk ? TestRecordBlockHeader(head, n, t, room, db.fNative, RecordBlockKeyTest::kMustMatch,
                                       &order, &h)
               : RecordBlockFault::kTag;
    if (fault == RecordBlockFault::kTag || fault == RecordBlockFault::kKey) {
        if (silent) return RecordVerdict::kSkipped;
        log(kProblemHeader);
        c.Hard();
        return RecordVerdict::kDamaged;
    }
    if (fault != RecordBlockFault::kNone) {
        if (silent) return RecordVerdict::kSkipped;
        log(kProblemLength);
        c.Hard();
        return RecordVerdict::kDamaged;
    }
    std::vector<uint8_t>& data = c.recordData;
    if (data.size() < size_t(h.fLength)) data.resize(size_t(h.fLength));
    bool dataOk = false;
    if (buffered && BufferedRead(c, address, kRecordBlockHeaderSize, data.data(), h.fLength)) {
        dataOk = true;
    } else {
        // From the file itself, where the header's read left the mark.
        // A failed seek makes the read below fail
        if (buffered) (void)SeekDataAddressToRead(db, address, kRecordBlockHeaderSize);
        dataOk = DataFileRead(db, data.data(), h.fLength, db.fCurrentFile) == noErr;
        ForgetReads(c);
    }
    if (RecordBlockTagIsChecked(LoadU16Native(head))) {
        if (!dataOk || RecordImageChecksum(data.data(), h.fLength, order) != h.fChecksum) {
            LogText(RecordLine(n, t, kProblemChecksum));
            c.Mendable();
            return RecordVerdict::kDamaged;
        }
    } else if (!dataOk || !PlainRecordBodyIsSound(data.data(), h.fLength, order)) {
        if (silent) return RecordVerdict::kSkipped;
        log(kProblemBody);
        c.Mendable();
        return RecordVerdict::kDamaged;
    }
    if (!ClaimBlocks(address, -(int64_t{h.fLength} + kRecordBlockHeaderSize), c.bitmaps)) {
        LogText(RecordLine(n, t, kProblemClaim));
        c.Hard();
        return RecordVerdict::kDamaged;
    }
    return RecordVerdict::kGood;
}

// TestRecord for a block that the read in place order has seen: the same findings, in the same
// order, from what the read noted.
RecordVerdict TestSeenRecord(Check& c, int32_t n, int32_t t, DataAddress address,
                             const SeenBlock& b, bool silent) {
    if (!ClaimBlocks(address, 1, c.bitmaps)) {
        LogText(RecordLine(n, t, kProblemClaim));
        c.Hard();
        return RecordVerdict::kHardNoRepair;
    }
    switch (b.seen) {
    case BlockSeen::kHeader:
        if (silent) return RecordVerdict::kSkipped;
        LogText(RecordLine(n, t, kProblemHeader));
        c.Hard();
        return RecordVerdict::kDamaged;
    case BlockSeen::kChecksum:
        LogText(RecordLine(n, t, kProblemChecksum));
        c.Mendable();
        return RecordVerdict::kDamaged;
    case BlockSeen::kBody:
        if (silent) return RecordVerdict::kSkipped;
        LogText(RecordLine(n, t, kProblemBody));
        c.Mendable();
        return RecordVerdict::kDamaged;
    default:
        break;
    }
    if (!ClaimBlocks(address, -(int64_t{b.length} + kRecordBlockHeaderSize), c.bitmaps)) {
        LogText(RecordLine(n, t, kProblemClaim));
        c.Hard();
        return RecordVerdict::kDamaged;
    }
    return RecordVerdict::kGood;
}

// The address entries of the numbers to visit, read a whole address page at a time
// (PeekRecordAddressPage), in the order of the numbers, with their size words in sizes (one for
// each number, left as they are where no entry is read); kAddressNotRead for a number whose page
// could not be read so, or which no page holds.
LargeBlockVector<DataAddress> ReadVisitedAddresses(Check& c, int32_t t,
                                                   const LargeBlockVector<int32_t>& numbers,
                                                   int64_t reachable, std::span<int32_t> sizes) {
    LargeBlockVector<DataAddress> addresses(numbers.size(), kAddressNotRead);
    std::vector<int32_t> entries;
    int32_t page = -1;
    bool pageRead = false;
    const auto visit = [&](size_t v) {
        const int32_t n = numbers[v];
        if (n < 0 || n >= reachable) return;
        const int32_t g = n / kRecordEntriesPerPage;
        if (g != page) {
            page = g;
            pageRead = PeekRecordAddressPage(c.db, int16_t(t), g, entries) == noErr;
        }
        const size_t h = 2 * size_t(n % kRecordEntriesPerPage);
        if (pageRead && h + 1 < entries.size()) {
            addresses[v] = entries[h];
            sizes[v] = entries[h + 1];
        }
    };
    // The numbers of a whole table rise: no order to make.
    if (std::is_sorted(numbers.begin(), numbers.end())) {
        for (size_t v = 0; v < numbers.size(); ++v)
            visit(v);
        return addresses;
    }
    LargeBlockVector<size_t> order(numbers.size());
    for (size_t v = 0; v < order.size(); ++v)
        order[v] = v;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return numbers[x] < numbers[y]; });
    for (const size_t v : order)
        visit(v);
    return addresses;
}

void FlagTableIndexes(Check& c, int32_t t) {
    const int32_t count = IndexCount(c.db);
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor d;
        if (LoadDescriptor(c.db, i, &d) && d.fTable == t) c.rebuild.Set(i);
    }
}

// The record numbers of table t to visit: the listed ones, or the range.
struct RecordsToVisit {
    RecordsToVisit(const Check& c, int32_t t, const CheckRange& range) : fRange(range) {
        if (!range.fListMode) return;
        for (int32_t k = range.fFirst; k <= range.fLast; ++k) {
            const DataCheckSelection& s = c.request.fSelection[size_t(k)];
            if (s.fTable == t && s.fRecord >= 0) fListed.push_back(s.fRecord);
        }
    }
    int64_t Count() const {
        return fRange.fListMode ? int64_t(fListed.size())
                                : std::max<int64_t>(int64_t{fRange.fLast} - fRange.fFirst + 1, 0);
    }
    int32_t At(int64_t i) const {
        return fRange.fListMode ? fListed[size_t(i)] : int32_t(fRange.fFirst + i);
    }
    CheckRange fRange;
    std::vector<int32_t> fListed;
};

// --- reading ahead ---

// The read yields now and then: the blocks are many.
constexpr size_t kBlocksBetweenYields = 4096;
// The images of the indexes kept at a time, at most (the pages past it are read by the walks).
constexpr int64_t kIndexImagesBudget = int64_t{256} << 20;

// What the block of record n of table t at offset shows (see BlockSeen). end: the bytes a block
// may take, those of its segment's allocated space and of its file. A block the file does not
// hold whole, or whose header puts its length past end, stays unseen: the walk tests it as it
// stands then.
void SeeRecordBlock(const DataFileContext& db, SegmentPlaceScan& scan, int64_t offset, int64_t end,
                    int32_t n, int32_t t, SeenBlock& b) {
    const uint8_t* head = scan.Bytes(offset, kRecordBlockHeaderSize);
    if (!head) return;
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader h;
    const RecordBlockFault fault = TestRecordBlockHeader(
        head, n, t, end - offset, db.fNative, RecordBlockKeyTest::kMustMatch, &order, &h);
    if (fault == RecordBlockFault::kTag || fault == RecordBlockFault::kKey) {
        b.seen = BlockSeen::kHeader;
        return;
    }
    if (fault != RecordBlockFault::kNone) return;
    const bool checked = RecordBlockTagIsChecked(LoadU16Native(head));
    const uint8_t* data = scan.Bytes(offset + kRecordBlockHeaderSize, h.fLength);
    if (!data) return;
    b.length = h.fLength;
    if (checked)
        b.seen = RecordImageChecksum(data, h.fLength, order) == h.fChecksum ? BlockSeen::kSound
                                                                            : BlockSeen::kChecksum;
    else
        b.seen =
            PlainRecordBodyIsSound(data, h.fLength, order) ? BlockSeen::kSound : BlockSeen::kBody;
}

// Keeps page p of an index, at offset, whose recorded space is space: the head and the summary of
// a leaf whose image passes the page rules, else its whole image when the head's sizes fit the
// space, else its head; nothing when the file does not hold it or the budget is spent.
void KeepIndexPage(const DataFileContext& db, SegmentPlaceScan& scan, int64_t offset, int32_t space,
                   int32_t p, IndexImages& images, int64_t& budget) {
    const uint8_t* head = scan.Bytes(offset, kIndexImageHeadSize);
    if (!head) return;
    const int32_t used = int16_t(FileU16(db, head));
    const int32_t keys = int16_t(FileU16(db, head + 2));
    int64_t bytes = kIndexImageHeadSize + int64_t{used} + 4 * int64_t{keys};
    const uint8_t* image = nullptr;
    if (used >= 0 && keys >= 0 && bytes <= space) image = scan.Bytes(offset, int32_t(bytes));
    IndexLeafSummary leaf;
    const bool summarized =
        image &&
        CheckIndexPageImage(image, int32_t(bytes), db.fNative, images.KeyType(), images.Capacity(),
                            images.PageCount(), space) == noErr &&
        SummarizeIndexLeafImage(image, db.fNative, images.KeyType(), &leaf);
    if (!image || summarized) {
        // The head alone, asked again: the request for the image may have moved the window.
        bytes = kIndexImageHeadSize;
        image = scan.Bytes(offset, kIndexImageHeadSize);
        if (!image) return;
    }
    if (bytes > budget) return;
    if (summarized) images.KeepLeaf(p, leaf);
    budget -= bytes;
    images.Keep(p, image, int32_t(bytes));
}

// Where a packed place's item comes from: the visits of a table's walk or the pages of an index,
// numbered from base on.
struct AheadSource {
    int64_t base = 0;
    int32_t number = 0;
    bool index = false;
};

// The plan of the read ahead: the places of every block the walks will look at (packed with a
// running item number, then sorted), the bytes expected at each item (a record's size word, an
// index page's space), where each table's visits and each index's pages start among the items,
// and the visited record numbers by table.
struct AheadPlan {
    std::vector<AheadSource> sources;
    std::vector<LargeBlockVector<int32_t>> numbers;
    LargeBlockVector<uint64_t> places;
    LargeBlockVector<int32_t> sizes;
    int64_t item = 0;
    int64_t reserve = kIndexImagesBudget;

    // Room for more places, grown by doubling so that they are not copied as they grow (the
    // room not used is never touched).
    void MakeRoom(size_t more) {
        if (places.size() + more > places.capacity())
            places.reserve(std::max(places.size() + more, 2 * places.capacity()));
    }
};

bool Placeable(const DataFileContext& db, DataAddress a) {
    return a > 0 && IsValidDataAddress(a, DataSegmentCount(db)) &&
           db.fSegments[DataAddressSegmentIndex(a)].fFile != 0;
}

// The address entries of each checked table's visits, read a page at a time, and the places of
// their blocks.
void PlanTableReads(Check& c, AheadPlan& plan) {
    DataFileContext& db = c.db;
    const int32_t tables = TableCount(db);
    for (int32_t t = 1; t <= tables && c.request.fCheckRecords; ++t) {
        if (!TableSelected(c.request, t)) continue;
        const CheckRange range = GetCheckRange(db, t, c.request);
        TableDirectoryEntry e;
        GetTableDirectoryEntry(db, t, &e);
        if (e.fRecordSlots < 0 || e.fRecordSlots > kMaxRecordNumbers) continue;
        if (size_t(t) < c.tables.size() && c.tables[size_t(t)].fPastEnd) continue;
        const RecordsToVisit visits(c, t, range);
        LargeBlockVector<int32_t>& all = plan.numbers[size_t(t)];
        all.resize(size_t(visits.Count()));
        for (size_t v = 0; v < all.size(); ++v)
            all[v] = visits.At(int64_t(v));
        const int64_t reachable =
            int64_t{std::max(e.fAddressPageCount, int32_t{0})} * kRecordEntriesPerPage;
        TableReadAhead& ahead = c.aheadTables[size_t(t)];
        // The size words go straight to the items' sizes (read only for the items placed).
        const int64_t item = plan.item;
        plan.sizes.resize(size_t(item) + all.size(), 0);
        ahead.addresses = ReadVisitedAddresses(
            c, t, all, reachable, std::span<int32_t>(plan.sizes.data() + item, all.size()));
        ahead.seen.assign(all.size(), SeenBlock{});
        plan.sources.push_back(AheadSource{item, t, false});
        plan.MakeRoom(all.size());
        for (size_t v = 0; v < all.size() && item + int64_t(v) < kPlaceItemLimit; ++v)
            if (Placeable(db, ahead.addresses[v]))
                plan.places.push_back(PackPlace(ahead.addresses[v], int32_t(item + int64_t(v))));
        plan.item += int64_t(all.size());
    }
}

// The page addresses of each checked index and the places of its pages, with room reserved for
// their images within the budget.
void PlanIndexReads(Check& c, AheadPlan& plan) {
    DataFileContext& db = c.db;
    const int32_t indexes = IndexCount(db);
    for (int32_t i = 1; i <= indexes && c.request.fCheckIndexes; ++i) {
        if (!IndexSelected(c.request, i)) continue;
        IndexDescriptor d;
        if (!LoadDescriptor(db, i, &d) || d.fKeyType == kDeletedIndexKeyType) continue;
        if (size_t(i) >= c.indexes.size() || !c.indexes[size_t(i)].fRead ||
            c.indexes[size_t(i)].fPastEnd)
            continue;
        IndexImages& images = c.aheadIndexes[size_t(i)];
        images.Start(d.fPageCount, d.fKeyType, 2 * int32_t{d.fHalfPageSize});
        ReadIndexPageTable(c, i, d.fPageCount);
        const int64_t item = plan.item;
        plan.sources.push_back(AheadSource{item, i, true});
        plan.sizes.resize(size_t(item) + size_t(std::max(d.fPageCount, 0)), 0);
        int64_t room = 0;
        for (int32_t p = 0; p < d.fPageCount && item + p < kPlaceItemLimit; ++p) {
            DataAddress address = kAddressError;
            int32_t space = 0;
            if (IndexPageAddress(c, p, i, &address, &space) != noErr || !Placeable(db, address))
                continue;
            plan.places.push_back(PackPlace(address, int32_t(item + p)));
            plan.sizes[size_t(item) + size_t(p)] = space;
            room += std::clamp<int64_t>(space, kIndexImageHeadSize, 1 << 20);
        }
        room = std::min(room, plan.reserve);
        images.Reserve(room);
        plan.reserve -= room;
        plan.item += std::max(d.fPageCount, 0);
    }
}

// The sorted places visited segment by segment, each through one scan told the plan: what each
// record block showed, and each index page's image within the budget. False when a stop came.
bool VisitPlaces(Check& c, AheadPlan& plan) {
    DataFileContext& db = c.db;
    int64_t budget = kIndexImagesBudget;
    LargeBlockVector<int32_t> planned;
    size_t seenBlocks = 0;
    const LargeBlockVector<uint64_t>& places = plan.places;
    // A segment's scan goes once the next one's is made: giving back a mapping holds the
    // process's mappings while its page tables are taken down, which would hold up the next.
    std::unique_ptr<SegmentPlaceScan> scanning;
    for (size_t k = 0; k < places.size();) {
        const int32_t segment = PlaceSegmentIndex(places[k]);
        size_t last = k;
        while (last < places.size() && PlaceSegmentIndex(places[last]) == segment)
            ++last;
        const DataSegment& s = db.fSegments[size_t(segment)];
        int32_t length = 0;
        if (GetEOF(s.fFile, &length) != noErr) length = 0;
        length = std::max<int32_t>(length, 0);
        const int64_t end = std::min<int64_t>(s.fEnd, length);
        const std::span<const uint64_t> here(places.data() + k, last - k);
        planned.resize(here.size());
        for (size_t j = 0; j < here.size(); ++j)
            planned[j] = plan.sizes[size_t(PlaceItem(here[j]))];
        auto next = std::make_unique<SegmentPlaceScan>(s.fFile, length);
        scanning = std::move(next);
        SegmentPlaceScan& scan = *scanning;
        scan.Plan(here, planned);
        for (const uint64_t place : here) {
            if (++seenBlocks % kBlocksBetweenYields == 0) {
                StorageProcessServices().YieldIfSliceUsed();
                if (gStopRequest) return false;
            }
            const int64_t at = PlaceItem(place);
            const AheadSource& from =
                *(std::upper_bound(plan.sources.begin(), plan.sources.end(), at,
                                   [](int64_t x, const AheadSource& y) { return x < y.base; }) -
                  1);
            const int32_t within = int32_t(at - from.base);
            if (from.index)
                KeepIndexPage(db, scan, PlaceOffset(place), plan.sizes[size_t(at)], within,
                              c.aheadIndexes[size_t(from.number)], budget);
            else
                SeeRecordBlock(db, scan, PlaceOffset(place), end,
                               plan.numbers[size_t(from.number)][size_t(within)], from.number,
                               c.aheadTables[size_t(from.number)].seen[size_t(within)]);
        }
        k = last;
    }
    return true;
}

// Reads what the walks of this pass will look at, in one pass over each segment in the order of
// the places: the address entries of the tables' numbers a page at a time, then every record
// block and index page there, what each block showed by table and visit, each page's image by
// index and page. Nothing is reported here; a read that fails, or memory that is short, leaves
// the rest to the walks, which read it themselves as it stands then.
void ReadAhead(Check& c) {
    DataFileContext& db = c.db;
    c.aheadTables.clear();
    c.aheadIndexes.clear();
    c.indexPages.clear();
    try {
        const int32_t tables = TableCount(db);
        const int32_t indexes = IndexCount(db);
        c.aheadTables.resize(size_t(tables) + 1);
        c.aheadIndexes.resize(size_t(indexes) + 1);
        AheadPlan plan;
        plan.numbers.resize(size_t(tables) + 1);
        // Room for the places of every index page at most.
        size_t pagePlaces = 0;
        for (int32_t i = 1; i <= indexes && c.request.fCheckIndexes; ++i) {
            IndexDescriptor d;
            if (LoadDescriptor(db, i, &d)) pagePlaces += size_t(std::max(d.fPageCount, 0));
        }
        plan.MakeRoom(pagePlaces);
        PlanTableReads(c, plan);
        PlanIndexReads(c, plan);
        SortPlaces(plan.places);
        (void)VisitPlaces(c, plan);
    } catch (const std::bad_alloc&) {
        c.aheadTables.clear();
        c.aheadIndexes.clear();
        c.indexPages.clear();
    }
}

void CheckRecords(Check& c, bool reverse) {
    ForgetReads(c);
    const int32_t tables = TableCount(c.db);
    for (int32_t k = 1; k <= tables && !c.stoppedAll; ++k) {
        const int32_t t = reverse ? tables + 1 - k : k;
        if (!TableSelected(c.request, t)) continue;
        SetTitle(TableName(c.db, t));
        const CheckRange range = GetCheckRange(c.db, t, c.request);
        TableDirectoryEntry e;
        GetTableDirectoryEntry(c.db, t, &e);
        // A table whose slots no address table can hold was reported with its directory, as was
        // one whose address pages pass the end of the file.
        if (e.fRecordSlots < 0 || e.fRecordSlots > kMaxRecordNumbers) continue;
        if (size_t(t) < c.tables.size() && c.tables[size_t(t)].fPastEnd) continue;
        const RecordsToVisit numbers(c, t, range);
        const int64_t visits = numbers.Count();
        int64_t expectedDeleted = int64_t{range.fLast} - range.fFirst + 1 - e.fRecordCount;
        bool tableDamaged = false;
        c.stopPhase = false;
        int32_t done = 0;
        // A number past what the table's address pages hold can only fail its lookup: it is the
        // finding, without a lookup. After a failed lookup (with its alert) the table's address
        // tables are in doubt and its other numbers are not looked up: with a crafted count each
        // would fail alike, one alert each, millions of them.
        bool lookupFailed = false;
        const int64_t reachable =
            int64_t{std::max(e.fAddressPageCount, int32_t{0})} * kRecordEntriesPerPage;
        bool pastPages = false;
        // What the read ahead found, reported here in the order of the numbers.
        TableReadAhead ahead;
        if (size_t(t) < c.aheadTables.size() &&
            c.aheadTables[size_t(t)].addresses.size() == size_t(visits))
            ahead = std::move(c.aheadTables[size_t(t)]);
        for (int64_t visit = 0; visit < visits; ++visit) {
            const int64_t at = reverse ? visits - 1 - visit : visit;
            const int32_t n = numbers.At(at);
            if (ShowsProgress(++done, visits))
                StorageProgressServices().ProgressSetValue(done, int32_t(visits), false);
            if (HandleStop(c)) break;
            if (n >= reachable) {
                if (!reverse && !pastPages) {
                    LogText(RecordLine(n, t, kProblemRead));
                    c.Hard();
                    if (!c.request.fRepair)
                        StorageDamageServices().RegisterDamagedRecord(&c.db, t, n);
                }
                pastPages = true;
                continue;
            }
            DataAddress address = ahead.Address(at);
            if (address == kAddressNotRead) {
                int32_t size = 0;
                gLastError = noErr;
                address = GetRecordAddress(c.db, n, int16_t(t), &size);
                // -2 is also the entry of a deleted record whose next is record 1.
                if (address == kAddressError && gLastError != noErr) {
                    if (!reverse) {
                        LogText(RecordLine(n, t, kProblemRead));
                        c.Hard();
                        if (!c.request.fRepair)
                            StorageDamageServices().RegisterDamagedRecord(&c.db, t, n);
                    }
                    lookupFailed = true;
                    break;
                }
            }
            if (address <= 0) {
                --expectedDeleted;
                continue;
            }
            const SeenBlock* block = ahead.Seen(at);
            const RecordVerdict v = block ? TestSeenRecord(c, n, t, address, *block, reverse)
                                          : TestRecord(c, n, t, address, reverse);
            if (v == RecordVerdict::kHardNoRepair) {
                if (!c.request.fRepair) StorageDamageServices().RegisterDamagedRecord(&c.db, t, n);
            } else if (v == RecordVerdict::kDamaged) {
                tableDamaged = true;
                if (c.request.fRepair)
                    c.repairs.AddRecord(n, t);
                else
                    StorageDamageServices().RegisterDamagedRecord(&c.db, t, n);
            }
        }
        // Only a whole table's count can be compared with the directory's.
        if (!reverse && !range.fListMode && !c.stopPhase && !c.stoppedAll && !lookupFailed &&
            !pastPages && expectedDeleted != 0) {
            LogText(Text(kCheckRecordTexts, kRecordTextDeleted) + Number(range.fLast) +
                    Text(kCheckRecordTexts, kRecordTextDeleted) + Number(t) +
                    Problem(kProblemClaim));
            c.Mendable();
        }
        if (c.request.fRepair && tableDamaged) FlagTableIndexes(c, t);
        // The entries of a whole table, by number, for the walk along its chain of deleted
        // records.
        if (!reverse && !range.fListMode && range.fFirst == 0) {
            if (c.chainAddresses.size() <= size_t(t)) c.chainAddresses.resize(size_t(t) + 1);
            c.chainAddresses[size_t(t)] = std::move(ahead.addresses);
        }
        if (c.stopPhase) break;
    }
}

void CheckChains(Check& c) {
    const int32_t tables = TableCount(c.db);
    for (int32_t t = 1; t <= tables; ++t) {
        if (!TableSelected(c.request, t)) continue;
        SetTitle(Text(kCheckProgressTexts, kProgressChains) + Number(t));
        StorageProgressServices().ProgressSetValue(0, 100, false);
        const LargeBlockVector<DataAddress>* read =
            size_t(t) < c.chainAddresses.size() ? &c.chainAddresses[size_t(t)] : nullptr;
        const OSErr err = WalkFreeRecordChain(
            c.db, int16_t(t), [](void*, const FreeRecordLink&) { return true; }, nullptr,
            [](void* context, int32_t n, DataAddress* entry) {
                const auto* read = static_cast<const LargeBlockVector<DataAddress>*>(context);
                if (!read || n < 0 || size_t(n) >= read->size() ||
                    (*read)[size_t(n)] == kAddressNotRead)
                    return false;
                *entry = (*read)[size_t(n)];
                return true;
            },
            const_cast<LargeBlockVector<DataAddress>*>(read));
        if (err != noErr) {
            LogText("[" + TableName(c.db, t) + "]" + Problem(kProblemChain));
            c.Hard();
            c.chainsBroken = true;
        }
        StorageProgressServices().ProgressSetValue(100, 100, false);
    }
}

// --- index pages ---

// The keys of index i stand in order through its whole tree, read page by page from the file: in
// each page, across neighbouring pages and against the separating keys of the pages above, by
// the comparison of the index's own searches (for every key type). 0 when they do, else the
// problem text of the first break, its page in *page.
int16_t IndexKeyOrderProblem(Check& c, int32_t i, const IndexDescriptor& d,
                             const IndexImages& images, int32_t* page) {
    DataFileContext& db = c.db;
    IndexImageTree tree;
    tree.fIndex = int16_t(i);
    tree.fKeyType = d.fKeyType;
    tree.fCapacity = 2 * int32_t{d.fHalfPageSize};
    tree.fPageCount = d.fPageCount;
    tree.fRoot = d.fRoot;
    tree.fNative = db.fNative;
    tree.fRead = [&](int32_t p, std::vector<uint8_t>& image, int32_t& space) {
        DataAddress address = kAddressError;
        if (IndexPageAddress(c, p, i, &address, &space) != noErr || address < 1 ||
            !IsValidDataAddress(address, DataSegmentCount(db)))
            return false;
        uint8_t head[kIndexImageHeadSize];
        bool ok = false;
        const uint8_t* read = images.Head(p);
        if (read)
            std::memcpy(head, read, sizeof head);
        else if (!ReadAt(db, address, head, sizeof head, &ok) || !ok)
            return false;
        const int32_t used = int16_t(FileU16(db, head));
        const int32_t keys = int16_t(FileU16(db, head + 2));
        const int64_t bytes = kIndexImageHeadSize + int64_t{used} + 4 * int64_t{keys};
        if (used < 0 || keys < 0 || bytes > space) return false;
        if (const uint8_t* whole = images.Image(p, bytes)) {
            image.assign(whole, whole + bytes);
            return true;
        }
        image.resize(size_t(bytes));
        return ReadAt(db, address, image.data(), int32_t(bytes), &ok) && ok;
    };
    // A page kept whole before the walk is read where it lies; any other goes through fRead,
    // which meets the same tests first.
    tree.fView = [&](int32_t p, int32_t& bytes, int32_t& space) -> const uint8_t* {
        DataAddress address = kAddressError;
        if (IndexPageAddress(c, p, i, &address, &space) != noErr || address < 1 ||
            !IsValidDataAddress(address, DataSegmentCount(db)))
            return nullptr;
        const uint8_t* head = images.Head(p);
        if (!head) return nullptr;
        const int32_t used = int16_t(FileU16(db, head));
        const int32_t keys = int16_t(FileU16(db, head + 2));
        const int64_t whole = kIndexImageHeadSize + int64_t{used} + 4 * int64_t{keys};
        if (used < 0 || keys < 0 || whole > space) return nullptr;
        const uint8_t* image = images.Image(p, whole);
        if (image) bytes = int32_t(whole);
        return image;
    };
    // A leaf summarized before the walk was read whole and passed the page rules there.
    tree.fLeaf = [&](int32_t p) { return images.Leaf(p); };
    IndexTreeRuleBreak found;
    if (CheckIndexKeyOrder(db, tree, &found)) return 0;
    *page = found.fPage;
    // A link to no page, or a tree deeper than any search goes: a number out of range; an image
    // that breaks the page rules: a size out of range.
    if (found.fRule == "B1") return kProblemKeyOrder;
    return found.fRule == "B6" ? kProblemLength : kProblemRead;
}

// What the walk over one index's pages found so far.
struct IndexFindings {
    IndexFindings(int32_t i, std::string l) : index(i), label(std::move(l)) {}
    int32_t index;
    // The index's name in the log's lines.
    std::string label;
    bool registered = false;
    bool pagesDamaged = false;
};

// Notes damage of the index's pages, mendable or hard; a verify registers the index once.
void IndexDamaged(Check& c, IndexFindings& f, bool mendable) {
    f.pagesDamaged = true;
    if (mendable)
        c.Mendable();
    else
        c.Hard();
    if (!c.request.fRepair && !f.registered) {
        MaintenanceWindowServices().RegisterDamagedIndex(&c.db, f.index);
        f.registered = true;
    }
}

// A page whose image breaks the page rules: mendable, the index is built again.
void PageToRebuild(Check& c, IndexFindings& f, const std::string& where, int16_t problem) {
    LogText(where + Problem(problem));
    c.rebuild.Set(f.index);
    IndexDamaged(c, f, true);
}

// Page p of the index: its address entry, its position, the claim of its first block, its size
// and key count, then the claim of the rest of its image. The second pass (reverse) only claims:
// it reports what the first did not see, the blocks claimed twice.
void CheckIndexPage(Check& c, IndexFindings& f, const IndexImages& images, int32_t p,
                    bool reverse) {
    DataFileContext& db = c.db;
    const int32_t i = f.index;
    const std::string where = f.label + Text(kCheckRecordTexts, kRecordTextPage) + Number(p);
    DataAddress address = kAddressError;
    int32_t size = 0;
    if (IndexPageAddress(c, p, i, &address, &size) != noErr) {
        if (!reverse) {
            LogText(where + Problem(kProblemRead));
            IndexDamaged(c, f, false);
        }
        return;
    }
    if (address < 1) return;
    uint8_t head[kIndexImageHeadSize];
    bool readOk = false;
    if (const uint8_t* read = images.Head(p)) {
        std::memcpy(head, read, sizeof head);
        readOk = true;
    } else if (!IsValidDataAddress(address, DataSegmentCount(db)) ||
               !ReadAt(db, address, head, sizeof head, &readOk)) {
        if (!reverse) {
            LogText(where + Problem(kProblemPosition));
            IndexDamaged(c, f, false);
        }
        return;
    }
    if (!ClaimBlocks(address, 1, c.bitmaps)) {
        LogText(where + Problem(kProblemClaim));
        IndexDamaged(c, f, false);
        return;
    }
    // A head that could not be read whole (the file ends inside it, or the read failed) tells
    // nothing of the page: it is built again.
    if (!readOk) {
        if (!reverse) PageToRebuild(c, f, where, kProblemRead);
        return;
    }
    const int32_t used = int16_t(FileU16(db, head));
    const int32_t keys = int16_t(FileU16(db, head + 2));
    const int64_t image = 8 + int64_t{used} + 4 * int64_t{keys};
    const int32_t limit = reverse ? kMaxCheckedPageBytes : size;
    if (used < 0 || used > limit) {
        if (!reverse) PageToRebuild(c, f, where, kProblemLength);
        return;
    }
    if (keys < 1 || keys > kMaxCheckedKeys) {
        if (!reverse) PageToRebuild(c, f, where, kProblemKeyCount);
        return;
    }
    // The offsets after the entries must lie inside the page's space too.
    if (!reverse && image > size) {
        PageToRebuild(c, f, where, kProblemLength);
        return;
    }
    if (!ClaimBlocks(address, -image, c.bitmaps)) {
        LogText(where + Problem(kProblemClaim));
        IndexDamaged(c, f, false);
        if (c.request.fRepair) {
            c.rebuild.Set(i);
            c.repairs.AddIndexPage(p, i);
        }
    }
}

void CheckIndexPages(Check& c, bool reverse) {
    DataFileContext& db = c.db;
    const int32_t count = IndexCount(db);
    for (int32_t k = 1; k <= count && !c.stoppedAll; ++k) {
        const int32_t i = reverse ? count + 1 - k : k;
        if (!IndexSelected(c.request, i)) continue;
        IndexDescriptor d;
        if (!LoadDescriptor(db, i, &d) || d.fKeyType == kDeletedIndexKeyType) continue;
        // An index whose page addresses pass the end of the file was reported with them.
        if (i >= int32_t(c.indexes.size()) || !c.indexes[size_t(i)].fRead ||
            c.indexes[size_t(i)].fPastEnd)
            continue;
        IndexFindings f(i, IndexLabel(db, i));
        SetTitle(f.label);
        c.stopPhase = false;
        IndexImages images;
        if (size_t(i) < c.aheadIndexes.size()) images = std::move(c.aheadIndexes[size_t(i)]);
        for (int32_t q = 0; q < d.fPageCount; ++q) {
            StorageProgressServices().ProgressSetValue(q + 1, d.fPageCount, false);
            if (HandleStop(c)) break;
            CheckIndexPage(c, f, images, reverse ? d.fPageCount - 1 - q : q, reverse);
        }
        // Pages that are sound one by one may still hold their keys out of order, so that a
        // search misses records: mendable, the index is built again. An index with a damaged
        // page is already reported and rebuilt.
        if (!reverse && !f.pagesDamaged && !c.stopPhase && !c.stoppedAll) {
            int32_t page = -1;
            if (const int16_t problem = IndexKeyOrderProblem(c, i, d, images, &page)) {
                LogText(f.label + Text(kCheckRecordTexts, kRecordTextPage) + Number(page) +
                        Problem(problem));
                c.rebuild.Set(i);
                IndexDamaged(c, f, true);
            }
        }
        if (c.stopPhase) break;
    }
}

// --- the second pass ---

void SecondPass(Check& c) {
    DataFileContext& db = c.db;
    if (LoadCheckBitmaps(db, c.bitmaps) != noErr) {
        c.Hard();
        return;
    }
    ReadAhead(c);
    if (c.request.fCheckIndexes) CheckIndexPages(c, true);
    if (c.stoppedAll) return;
    if (c.request.fCheckRecords) CheckRecords(c, true);
    if (c.stoppedAll) return;
    for (size_t k = c.indexes.size(); k-- > 1;) {
        const TableTables& it = c.indexes[k];
        if (!it.fRead || !IndexSelected(c.request, int32_t(k))) continue;
        const std::string prefix = IndexStructurePrefix(db, int32_t(k));
        for (size_t p = it.fPages.size(); p-- > 0;)
            if (!ClaimBlocks(it.fPages[p], kIndexAddressPageSize, c.bitmaps)) {
                LogText(prefix + StructureLine(kStructureIndexAddressPage, kProblemClaim));
                c.Hard();
            }
        if (!ClaimBlocks(it.fDirectory, kIndexDirectorySize, c.bitmaps)) {
            LogText(prefix + StructureLine(kStructureIndexDirectory, kProblemClaim));
            c.Hard();
        }
    }
    for (size_t t = c.tables.size(); t-- > 1;) {
        const TableTables& tt = c.tables[t];
        if (!tt.fRead || !TableSelected(c.request, int32_t(t))) continue;
        for (size_t p = tt.fPages.size(); p-- > 0;)
            ClaimOrLog(c, tt.fPages[p], kRecordAddressPageSize, kStructureAddressPage);
        ClaimOrLog(c, tt.fDirectory, kAddressDirectorySize, kStructureAddressDirectory);
    }
    for (size_t k = c.bitmaps.fSegments.size(); k-- > 0;) {
        const CheckBitmapSegment& s = c.bitmaps.fSegments[k];
        for (size_t p = s.fPageAddresses.size(); p-- > 0;)
            ClaimOrLog(c, s.fPageAddresses[p], kBitmapPageSize, kStructureBitmapPage);
        const int32_t at =
            k == 0 ? BitmapPageTableOffset1(s.fBlockSize) : kSegmentBitmapPageTableOffset;
        ClaimOrLog(c, MakeDataAddress(at, int32_t(k) + 1), kBitmapDirectoryClaim,
                   kStructureBitmapDirectory);
    }
    ClaimOrLog(c, db.fHeader.fSegmentTable, SegmentTableSize(db), kStructureHeader);
    const int64_t directorySize = db.fDirectory ? GetHandleSize(db.fDirectory) : 0;
    ClaimOrLog(c, db.fHeader.fTableDirectory, directorySize, kStructureHeader);
    ClaimOrLog(c, 0, kCheckedHeaderSize, kStructureHeader);
}

// --- closing ---

// The table directory is written and made durable before the header that marks the file
// consistent: a crash or a failure in between leaves the file marked for a check, never marked
// consistent over a stale directory. A directory not written stays marked changed for the flush.
void MarkConsistent(DataFileContext& db) {
    // A data file opened only for reading is marked in memory alone.
    if (!db.fReadOnly && (WriteTableDirectory(db) != noErr || FlushDatabaseVolumes(&db) != noErr))
        return;
    db.fHeader.fConsistencyState = kStateConsistent;
    db.fHeader.fReserved6 = -1;
    if (db.fReadOnly) return;
    if (SeekDataAddress(db, 0, 0) == noErr)
        // A header not written keeps the file marked for a check
        (void)WriteDataFileHeader(db, db.fHeader, db.fSegments[0].fFile, false);
}

void Show(Check& c, int16_t item) {
    Str255 s;
    GetIndStringCached(s, kCheckResultTexts, item);
    ShowMaintenanceText(c.request.fReportStream, s);
    c.outcome.fResult = item;
}

int32_t CheckedKinds(const DataCheckRequest& r) {
    return (r.fCheckRecords ? kDamagedRecordsRegister : 0) |
           (r.fCheckIndexes ? kDamagedIndexesRegister : 0);
}

// The structure's history notes which parts of the data file were verified or repaired.
void StampCheckDates(const DataFileContext& db, const DataCheckRequest& request) {
    IMaintenanceWindowServices& window = MaintenanceWindowServices();
    const bool repair = request.fRepair;
    if (request.fCheckRecords)
        window.StampOperationDate(&db, repair ? kStampRepairRecords : kStampVerifyRecords);
    if (request.fCheckIndexes)
        window.StampOperationDate(&db, repair ? kStampRepairIndexes : kStampVerifyIndexes);
    if (request.fCheckRecords || request.fCheckIndexes)
        window.StampOperationDate(&db, repair ? kStampRepair : kStampVerify);
}

// A repair sets a negative index count of the table directory to 0 before the indexes are
// checked.
void RepairIndexCount(DataFileContext& db) {
    if (!db.fDirectory || GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize) return;
    TableDirectoryHeader h;
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    LoadTableDirectoryHeader(bytes, &h);
    if (h.fIndexCount < 0) {
        h.fIndexCount = 0;
        StoreTableDirectoryHeader(h, bytes);
    }
}

// Every structure, record, chain and index page the request names, claimed on the bitmap copies.
void CheckEverything(Check& c) {
    const DataCheckRequest& request = c.request;
    ClaimFixedStructures(c);
    ClaimRecordTables(c);
    ClaimIndexTables(c);
    ReadAhead(c);
    if (request.fCheckRecords) CheckRecords(c, false);
    if (!c.hard && !c.stoppedAll) CheckChains(c);
    c.chainAddresses.clear();
    if (request.fCheckIndexes && !c.stoppedAll) {
        if (request.fRepair) RepairIndexCount(c.db);
        CheckIndexPages(c, false);
    }
    if (c.damage && !c.chainsBroken && !c.stoppedAll) SecondPass(c);
}

void ShowStoppedAll() {
    Str255 s;
    GetIndStringCached(s, kCheckProgressTexts, kProgressStoppedAll);
    WriteMaintenanceLogLine(s);
    const uint8_t none[1] = {0};
    MaintenanceWindowServices().ShowCheckStatus(s, none);
}

// Damage found: a verify shows its kind; a repair mends records and index pages in place, or
// hands hard damage over to the recovery by record scan.
void ActOnDamage(Check& c) {
    DataFileContext& db = c.db;
    // A repair starts from a file that holds what the cache held; a verify opened for writing
    // only shows that its flush was refused.
    if (const OSErr flushed = FlushDatabaseCache(db, true); flushed != noErr) {
        StorageAlertServices().ErrorAlertOS(kAlertContextWrite, flushed);
        if (c.request.fRepair) return;
    }
    if (!c.request.fRepair) {
        Show(c, c.hard ? kResultHard : kResultMendable);
        return;
    }
    if (c.hard) {
        c.outcome.fResult = 0;
        c.outcome.fRecovery = RecoverDataByScan(db, c.request.fReportStream);
        c.outcome.fRecoveryRan = true;
        return;
    }
    Show(c, kResultRepaired);
    // After a partial check what was not looked at may still be damaged: its registers stay
    // and the file is not marked consistent.
    if (!c.phaseStopped)
        MaintenanceWindowServices().ClearDamageRegisters(&c.db, CheckedKinds(c.request));
    OSErr written = ApplyPendingRepairs(db, c.repairs, c.outcome);
    OSErr flushed = noErr;
    c.outcome.fIndexesRebuilt += RebuildFlaggedIndexes(db, c.rebuild, &flushed);
    if (written == noErr) written = flushed;
    // Repairs the disk did not take leave the file marked for a check, and the cause is shown.
    if (written != noErr)
        StorageAlertServices().ErrorAlertOS(kAlertContextWrite, written);
    else if (!c.phaseStopped)
        MarkConsistent(db);
}

} // namespace

// --- the check bitmap set ---

OSErr LoadCheckBitmaps(DataFileContext& db, CheckBitmaps& bitmaps, int32_t* failed) {
    bitmaps.fSegments.clear();
    const int32_t count = DataSegmentCount(db);
    for (int32_t k = 0; k < count; ++k) {
        if (failed) *failed = k;
        const DataSegment& segment = db.fSegments[k];
        CheckBitmapSegment s;
        s.fBlockSize = segment.fBlockSize > 0 ? segment.fBlockSize : kBlockSize128;
        s.fSize = segment.fEnd;
        const int64_t span =
            segment.fBlockShift == kBlockShift64 ? int64_t{1} << 18 : int64_t{1} << 19;
        const int64_t pages = (int64_t{segment.fEnd} + span - 1) / span;
        // A segment that needs more pages than its table holds is not read.
        if (segment.fEnd < 0 || pages > kMaxBitmapPages) return paramErr;
        s.fPageCount = int32_t(pages);
        if (pages > 0) {
            const int32_t at =
                k == 0 ? BitmapPageTableOffset1(s.fBlockSize) : kSegmentBitmapPageTableOffset;
            std::vector<uint8_t> table(size_t(pages) * 4);
            OSErr err = ReadDataAtAddress(db, table.data(), int32_t(table.size()),
                                          MakeDataAddress(at, k + 1), 0, true);
            if (err != noErr) return err;
            try {
                s.fBits.assign(size_t(pages) * kBitmapPageSize, 0);
            } catch (const std::bad_alloc&) {
                return memFullErr;
            }
            for (int64_t p = 0; p < pages; ++p) {
                const DataAddress address = FileS32(db, table.data() + 4 * p);
                s.fPageAddresses.push_back(address);
                err = ReadDataAtAddress(db, s.fBits.data() + p * kBitmapPageSize, kBitmapPageSize,
                                        address, 0, true);
                if (err != noErr) return err;
            }
        }
        bitmaps.fSegments.push_back(std::move(s));
    }
    return noErr;
}

bool ClaimBlocks(DataAddress address, int64_t length, CheckBitmaps& bitmaps) {
    if (address < 0) return false;
    const int32_t k = DataAddressSegmentIndex(address);
    if (k >= int32_t(bitmaps.fSegments.size())) return false;
    CheckBitmapSegment& s = bitmaps.fSegments[size_t(k)];
    const int64_t offset = DataAddressOffset(address);
    const int64_t magnitude = length < 0 ? -length : length;
    if (offset + magnitude > s.fSize) return false;
    // Block sizes are powers of two: a shift rather than a division (it runs twice a record).
    const bool power = s.fBlockSize > 0 && (s.fBlockSize & (s.fBlockSize - 1)) == 0;
    const int shift = power ? __builtin_ctz(uint32_t(s.fBlockSize)) : 0;
    int64_t block = power ? offset >> shift : offset / s.fBlockSize;
    int64_t blocks = power ? (magnitude + s.fBlockSize - 1) >> shift
                           : (magnitude + s.fBlockSize - 1) / s.fBlockSize;
    if (length < 0) {
        ++block;
        --blocks;
    }
    bool all = true;
    for (int64_t b = block; b < block + blocks; ++b) {
        const int64_t page = b / kBlocksPerBitmapPage;
        if (page >= s.fPageCount) return false;
        const int64_t bit = b % kBlocksPerBitmapPage;
        uint8_t& byte = s.fBits[size_t(page * kBitmapPageSize + bit / 8)];
        const uint8_t mask = uint8_t(1u << (bit % 8));
        if (byte & mask)
            byte = uint8_t(byte & ~mask);
        else
            all = false;
    }
    return all;
}

CheckRange GetCheckRange(const DataFileContext& db, int32_t table,
                         const DataCheckRequest& request) {
    CheckRange range;
    if (!request.fCheckRecords) return range;
    bool whole = request.fAllTables;
    for (const DataCheckSelection& s : request.fSelection)
        whole = whole || (s.fTable == table && s.fRecord == -1);
    if (whole) {
        TableDirectoryEntry e;
        // Slots no address table can hold give no range (the check reports them).
        if (GetTableDirectoryEntry(db, table, &e) && e.fRecordSlots > 0 &&
            e.fRecordSlots <= kMaxRecordNumbers)
            range.fLast = e.fRecordSlots - 1;
        return range;
    }
    range.fLast = int32_t(request.fSelection.size()) - 1;
    range.fListMode = true;
    return range;
}

// --- repairs ---

void PendingRepairList::AddRecord(int32_t record, int32_t table) {
    for (const PendingRepair& p : fEntries)
        if (p.fKind == kPendingRecord && p.fNumber == table && p.fItem == record) return;
    fEntries.push_back(PendingRepair{int16_t(table), record, kPendingRecord});
}

void PendingRepairList::AddIndexPage(int32_t page, int32_t index) {
    fEntries.push_back(PendingRepair{int16_t(index), page, kPendingIndexPage});
}

OSErr ApplyPendingRepairs(DataFileContext& db, const PendingRepairList& repairs,
                          DataCheckOutcome& outcome) {
    for (const PendingRepair& p : repairs.Entries()) {
        if (p.fKind == kPendingIndexPage) {
            SetIndexPageAddress(db, p.fItem, p.fNumber, kNoDataAddress, 0);
            ++outcome.fPagesDropped;
            continue;
        }
        TableDirectoryEntry e;
        if (!GetTableDirectoryEntry(db, p.fNumber, &e)) continue;
        const int64_t entry = -(int64_t{e.fFreeChainHead} + 1);
        gLastError = noErr;
        SetRecordAddress(db, p.fItem, p.fNumber, DataAddress(entry), 0);
        if (gLastError != noErr) continue;
        e.fFreeChainHead = p.fItem;
        if (e.fRecordCount > 0) --e.fRecordCount;
        // The pending repair names a table of the directory
        (void)SetTableDirectoryEntry(db, p.fNumber, e);
        ++outcome.fRecordsRepaired;
    }
    return FlushDatabaseCache(db, true);
}

DataCheckOutcome CheckDataFile(DataFileContext& db, const DataCheckRequest& request) {
    gStopRequest = 0;
    StampCheckDates(db, request);
    // A repair is never cut short by the error limit.
    const int32_t savedLimit = gToolsSettings.errorLimit;
    if (request.fRepair) gToolsSettings.errorLimit = 0;
    StartMaintenanceLineCount();
    const uint8_t empty[1] = {0};
    StorageProgressServices().ProgressOpen(empty);

    Check c(db, request);
    int32_t reading = -1;
    const OSErr loaded = LoadCheckBitmaps(db, c.bitmaps, &reading);
    if (loaded != noErr) {
        if (loaded != memFullErr) c.outcome.fUnreadSegment = reading;
        Show(c, loaded == memFullErr ? kResultNoMemory : kResultReadFailed);
    } else {
        CheckEverything(c);
        if (c.stoppedAll) {
            ShowStoppedAll();
        } else if (c.damage) {
            ActOnDamage(c);
        } else if (c.phaseStopped) {
            // Nothing found in what was checked: no verdict on the whole file.
        } else {
            MarkConsistent(db);
            Show(c, kResultClean);
            MaintenanceWindowServices().ClearDamageRegisters(&db, CheckedKinds(request));
        }
    }
    c.outcome.fDamage = c.damage;
    c.outcome.fHardDamage = c.hard;
    c.outcome.fChainsBroken = c.chainsBroken;
    c.outcome.fStoppedAll = c.stoppedAll;
    if (request.fRepair) gToolsSettings.errorLimit = savedLimit;
    StorageProgressServices().ProgressClose();
    return c.outcome;
}
