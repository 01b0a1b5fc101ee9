#include "maintenance/Recovery.h"

#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "dbfiles/DataLink.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "maintenance/AFastAppend.h"
#include "maintenance/AFastRead.h"
#include "maintenance/CachePause.h"
#include "maintenance/IndexRebuild.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/MaintenanceTexts.h"
#include "maintenance/PlainRecordBody.h"
#include "maintenance/PrivateDataFile.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr OSErr kErrNameTaken = -48;
constexpr OSErr kErrStopped = 1;
constexpr char kDataExtension[] = ".KzD";

// --- the files, all through the File Manager ---

constexpr char kPrivateFolderPrefix[] = "kz-recovery";
// The structure companion's resource that a recovery removes.
constexpr ResType kStringResourceType = 0x53545220; // 'STR '
constexpr int16_t kRecoveryRemovedString = 13000;

std::string NameOfSpec(const FSSpec& spec) {
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

void PStringOf(const std::string& text, Str255 out) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

FSSpec CompanionOf(const FSSpec& spec) {
    FSSpec companion;
    BuildCompanionFileSpec(spec, kDataCompanionExtension, &companion);
    return companion;
}

// The new file in its private folder: the data file under the old file's name, its companion
// resource file beside it.
struct NewFile {
    PrivateFolder folder;
    FSSpec spec = {};
    bool fileMade = false;
    bool companionMade = false;
    DataFileContext db;

    NewFile() { InitDataFileContext(db); }
    void Close() {
        for (DataSegment& s : db.fSegments)
            if (s.fFile != 0) {
                FSClose(s.fFile);
                s.fFile = 0;
            }
    }
    void Dispose() {
        Close();
        DisposeRecordImageCaches(db);
        DisposeAddressTables(db);
        DisposeSegmentBitmaps(db);
        if (db.fTableList) DisposeHandle(db.fTableList);
        db.fTableList = nullptr;
        DisposeDataFileContext(db);
    }
    // Removes the files and the folder.
    void Remove() {
        Dispose();
        // Whatever of the companion a failed creation left goes too: the folder is private.
        if (companionMade || fileMade) {
            const FSSpec companion = CompanionOf(spec);
            FSpDelete(&companion);
        }
        if (fileMade) FSpDelete(&spec);
        RemovePrivateFolder(folder);
        companionMade = fileMade = false;
    }
};

// Makes the private folder beside the old data file and, in it, the new file of one segment
// laid out in the host's order, with the table count's directory.
OSErr MakeNewFile(const DataFileContext& old, NewFile& nf) {
    const FSSpec& oldSpec = old.fSegments[0].fSpec;
    FSRef parent;
    OSErr err = ParentFolderOf(oldSpec, &parent);
    if (err == noErr) err = MakePrivateFolder(parent, kPrivateFolderPrefix, &nf.folder);
    if (err != noErr) return err;
    err = FSMakeFSSpec(oldSpec.vRefNum, nf.folder.fID, oldSpec.name, &nf.spec);
    if (err != fnfErr) return err == noErr ? OSErr(dupFNErr) : err;
    err = FSpCreate(&nf.spec, DatabaseCreator(), kDataFileKind, smSystemScript);
    if (err != noErr) return err;
    nf.fileMade = true;
    int16_t file = 0;
    err = FSpOpenDF(&nf.spec, fsRdWrPerm, &file);
    if (err != noErr) return err;
    DataFileContext& db = nf.db;
    err = StartOneSegmentFile(db, file, nf.spec, NameOfSpec(nf.spec));
    if (err != noErr) return err;
    TableDirectoryHeader oldHeader;
    if (old.fDirectory)
        LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*old.fDirectory), &oldHeader);
    err = NewTableDirectory(db, oldHeader.fSortOrder);
    if (err == noErr) err = LayOutNewDataFile(db);
    return err;
}

// The new file's companion resource file, holding the old companion's 'WEDD' (the link to the
// structure) when it has one.
OSErr MakeNewCompanion(const FSSpec& oldSpec, NewFile& nf) {
    const int16_t saved = CurResFile();
    Handle stamp = nullptr;
    // An old companion that exists but cannot be read ends the recovery: its link would be lost.
    const FSSpec oldCompanion = CompanionOf(oldSpec);
    const bool companionExists = oldCompanion.name[0] != 0 && FileSpecExists(oldCompanion);
    OSErr err = noErr;
    const int16_t old = OpenDataResourceFile(oldSpec, fsRdPerm);
    if (old != -1) {
        UseResFile(old);
        if (Handle h = Get1Resource(kLinkStampType, kOldDataLinkStampId)) {
            stamp = h;
            DetachResource(stamp);
            err = ResError();
        } else if (ResError() != resNotFound && ResError() != noErr) {
            err = ResError();
        }
        UseResFile(saved);
        CloseResFile(old);
    } else if (companionExists) {
        err = gLastError != noErr ? OSErr(gLastError) : OSErr(ioErr);
    }
    if (err != noErr) {
        if (stamp) DisposeHandle(stamp);
        UseResFile(saved);
        return err;
    }
    err = CreateDataResourceFile(nf.spec);
    if (err == noErr) {
        nf.companionMade = true;
        const int16_t made = OpenDataResourceFile(nf.spec, fsRdWrPerm);
        if (made == -1) {
            err = gLastError != noErr ? OSErr(gLastError) : OSErr(resFNotFound);
        } else {
            if (stamp) {
                UseResFile(made);
                static const unsigned char kNoName[1] = {0};
                AddResource(stamp, kLinkStampType, kOldDataLinkStampId, kNoName);
                err = ResError();
                if (err == noErr) {
                    stamp = nullptr; // the map owns it now
                    UpdateResFile(made);
                    err = ResError();
                }
                UseResFile(saved);
            }
            CloseResFile(made);
            if (err == noErr) err = ResError();
        }
    }
    if (stamp) DisposeHandle(stamp);
    UseResFile(saved);
    return err;
}

// Removes 'STR ' 13000 from the structure's companion resource file and writes its map.
void RemoveRecoveryString() {
    const DatabaseOpenState* state = OpenDatabase();
    if (!state || state->fStructureCompanion == -1) return;
    const int16_t saved = CurResFile();
    UseResFile(state->fStructureCompanion);
    if (Handle h = Get1Resource(kStringResourceType, kRecoveryRemovedString)) {
        RemoveResource(h);
        if (ResError() == noErr)
            DisposeHandle(h);
        else
            ReleaseResource(h);
        UpdateResFile(state->fStructureCompanion);
    }
    UseResFile(saved);
}

// The old file (and its companion) take their changed names and the new ones move in from the
// private folder; never over an existing file (-48). Any failure puts back what was moved.
OSErr SwapInNewFile(const FSSpec& oldSpec, NewFile& nf) {
    const std::string oldName = NameOfSpec(oldSpec);
    const std::string changedName = ChangedDataFileName(oldName);
    if (changedName == oldName) return kErrNameTaken;
    Str255 changedP, oldP;
    PStringOf(changedName, changedP);
    PStringOf(oldName, oldP);
    FSSpec changed;
    OSErr err = FSMakeFSSpec(oldSpec.vRefNum, oldSpec.parID, changedP, &changed);
    if (err == noErr) return kErrNameTaken;
    if (err != fnfErr) return err;
    const FSSpec oldCompanion = CompanionOf(oldSpec);
    const bool hasCompanion = oldCompanion.name[0] != 0 && FileSpecExists(oldCompanion);
    const FSSpec changedCompanion = CompanionOf(changed);
    if (hasCompanion && (changedCompanion.name[0] == 0 || FileSpecExists(changedCompanion)))
        return kErrNameTaken;
    FSRef parent;
    err = ParentFolderOf(oldSpec, &parent);
    if (err != noErr) return err;
    FSRef newFile, newCompanion;
    const FSSpec nfCompanion = CompanionOf(nf.spec);
    err = FSpMakeFSRef(&nf.spec, &newFile);
    if (err == noErr && nf.companionMade) err = FSpMakeFSRef(&nfCompanion, &newCompanion);
    if (err != noErr) return err;

    Str255 companionP;
    PStringOf(NameOfSpec(changedCompanion), companionP);
    Str255 oldCompanionP;
    PStringOf(NameOfSpec(oldCompanion), oldCompanionP);
    int done = 0;
    err = FSpRename(&oldSpec, changedP);
    if (err == noErr) ++done;
    if (err == noErr && hasCompanion) {
        err = FSpRename(&oldCompanion, companionP);
        if (err == noErr) ++done;
    } else if (err == noErr) {
        ++done;
    }
    FSRef movedFile;
    if (err == noErr) {
        err = FSMoveObject(&newFile, &parent, &movedFile);
        if (err == noErr) ++done;
    }
    if (err == noErr && nf.companionMade) err = FSMoveObject(&newCompanion, &parent, nullptr);
    if (err == dupFNErr) err = kErrNameTaken;
    if (err == noErr) {
        nf.fileMade = nf.companionMade = false;
        RemovePrivateFolder(nf.folder);
        return noErr;
    }
    // Back as it was, in the reverse order.
    if (done >= 3) FSMoveObject(&movedFile, &nf.folder.fRef, nullptr);
    if (done >= 2 && hasCompanion) FSpRename(&changedCompanion, oldCompanionP);
    if (done >= 1) FSpRename(&changed, oldP);
    return err;
}

// --- the scan ---

struct Found {
    int32_t table = 0;
    int32_t number = 0;
    int32_t length = 0;
    uint16_t date = 0;
    bool checked = false;
    RecordBlockOrder order = RecordBlockOrder::kNone;
    std::vector<uint8_t> data;
};

struct BodyContext {
    AFastRead* reader;
    int32_t position;
    std::vector<uint8_t>* data;
};

// The body of a plain candidate in the order given: read after the header and tested.
bool PlainBodyAccept(const RecordBlockHeader& h, RecordBlockOrder order, void* context) {
    auto* c = static_cast<BodyContext*>(context);
    if (h.fLength < 1) return false;
    c->data->resize(size_t(h.fLength));
    c->reader->SetPosition(c->position + kRecordBlockHeaderSize);
    if (c->reader->Read(c->data->data(), h.fLength) != h.fLength) return false;
    return PlainRecordBodyIsSound(c->data->data(), h.fLength, order);
}

// Whether a good record starts at position of the segment whose file ends at end.
bool ReadCandidate(AFastRead& reader, int32_t position, int64_t end, int32_t tables,
                   bool fileNative, Found* out) {
    uint8_t head[kRecordBlockHeaderSize];
    reader.SetPosition(position);
    if (reader.Read(head, kRecordBlockHeaderSize) != kRecordBlockHeaderSize) return false;
    BodyContext context{&reader, position, &out->data};
    const RecordBlockOrder order =
        DetectRecordBlockOrder(head, -1, -1, end - position, fileNative, PlainBodyAccept, &context);
    if (order == RecordBlockOrder::kNone) return false;
    const RecordBlockHeader h = LoadRecordBlockHeader(head, order);
    const int32_t table = int32_t(h.fKey & 0xFF);
    const int64_t number = h.fKey >> 8;
    if (table < 1 || table > tables || number > kScanMaxRecord) return false;
    if (h.fLength < 1 || int64_t{position} + kRecordBlockHeaderSize + h.fLength > end) return false;
    out->table = table;
    out->number = int32_t(number);
    out->length = h.fLength;
    out->date = h.fDate;
    out->order = order;
    out->checked = RecordBlockTagIsChecked(LoadU16Native(head));
    out->data.resize(size_t(h.fLength));
    reader.SetPosition(position + kRecordBlockHeaderSize);
    if (reader.Read(out->data.data(), h.fLength) != h.fLength) return false;
    if (out->checked) return RecordImageChecksum(out->data.data(), h.fLength, order) == h.fChecksum;
    return PlainRecordBodyIsSound(out->data.data(), h.fLength, order);
}

int32_t TableCountOf(const DataFileContext& db) {
    if (db.fTableList) return TableListCount(db.fTableList);
    if (!db.fDirectory) return 0;
    TableDirectoryHeader h;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &h);
    return std::max<int32_t>(h.fTableCount, 0);
}

void SetTitle(int16_t item, const std::string& suffix = {}) {
    Str255 s;
    GetIndStringCached(s, kCheckProgressTexts, item);
    const size_t room = 255 - s[0];
    const size_t n = std::min(room, suffix.size());
    std::memcpy(s + 1 + s[0], suffix.data(), n);
    s[0] = uint8_t(s[0] + n);
    StorageProgressServices().ProgressSetText(s);
}

bool Stopped() {
    if (StorageProgressServices().ProgressIsStopped()) gStopRequest = 1;
    return gStopRequest != 0;
}

// Calls visit(found, position) for every good record of every open segment in order; a
// position then moves to the next block after the record, else one block on. False when
// stopped.
template <typename Visit>
bool Scan(DataFileContext& db, int32_t tables, int16_t title, Visit&& visit) {
    SetTitle(title);
    for (int32_t k = 0; k < DataSegmentCount(db); ++k) {
        const DataSegment& segment = db.fSegments[k];
        if (segment.fFile == 0) continue;
        int32_t end = 0;
        if (GetEOF(segment.fFile, &end) != noErr) continue;
        const int32_t block = segment.fBlockShift == kBlockShift64 ? kBlockSize64 : kBlockSize128;
        std::unique_ptr<AFastRead> reader(new AFastRead(RecoveryReadPages(block), segment.fFile));
        int64_t position = kScanStart;
        Found found;
        while (position < end) {
            StorageProgressServices().ProgressSetValue(int32_t(position), end, false);
            if (Stopped()) return false;
            if (ReadCandidate(*reader, int32_t(position), end, tables, db.fNative, &found)) {
                if (!visit(found, k)) return false;
                position += RoundUpToBlock(int64_t{found.length} + kRecordBlockHeaderSize, block);
            } else {
                position += block;
            }
        }
    }
    return true;
}

// The block of a record for the new file, in the host's order.
std::vector<uint8_t> NewBlock(const Found& f, int32_t number) {
    std::vector<uint8_t> block(size_t(kRecordBlockHeaderSize) + f.data.size());
    std::memcpy(block.data() + kRecordBlockHeaderSize, f.data.data(), f.data.size());
    uint8_t* p = block.data();
    Store16Native(p, kRecordTagWritten);
    Store16Native(
        p + 2, RecordImageChecksum(p + kRecordBlockHeaderSize, f.length, RecordBlockOrder::kHost));
    Store16Native(p + 4, f.date);
    Store32Native(p + 6, RecordBlockKey(number, f.table));
    Store32Native(p + 10, uint32_t(f.length));
    return block;
}

// Writes everything the new file holds in memory, flushes it to disk and closes it.
OSErr FinishNewFile(NewFile& nf) {
    DataFileContext& db = nf.db;
    OSErr first = noErr;
    auto keep = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t)
        keep(WriteRecordAddressTables(db, int16_t(t)));
    keep(WriteSegmentBitmaps(db, 1));
    keep(WriteTableDirectory(db));
    keep(WriteSegmentTable(db));
    db.fHeader.fConsistencyState = kStateConsistent;
    keep(SeekDataAddress(db, 0, 0));
    if (first == noErr) keep(WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false));
    keep(FSFlushFork(db.fSegments[0].fFile));
    nf.Close();
    return first;
}

// The old file's context takes the new file: the old files are closed, the engine's caches of
// them freed, and the new file is opened and read in their place.
OSErr AdoptNewFile(DataFileContext& db, const FSSpec& spec) {
    // Every index of every table, a subtable's too, is built again from its field.
    std::vector<IndexDefinition> indexes;
    for (int32_t i = 1; db.fIndexDescriptors && i <= IndexDescriptorCount(db.fIndexDescriptors);
         ++i) {
        IndexDescriptor d;
        std::memcpy(&d, GetIndexDescriptor(db.fIndexDescriptors, i), sizeof d);
        if (d.fKeyType == kDeletedIndexKeyType) continue;
        IndexDefinition definition = MakeIndexDefinition(d.fTable, d.fFirstField);
        definition.fDepth = d.fDepth;
        for (int32_t k = 0; k < kIndexDefinitionPathLength && k < kIndexPathLength; ++k)
            definition.fPath[k] = d.fPath[k];
        indexes.push_back(definition);
    }
    for (DataSegment& s : db.fSegments)
        if (s.fFile != 0) {
            FSClose(s.fFile);
            s.fFile = 0;
            s.fOpen = false;
        }
    DisposeRecordImageCaches(db);
    DisposeAddressTables(db);
    DisposeSegmentBitmaps(db);
    Handle tableList = db.fTableList;
    Handle names = db.fTableNames;
    db.fTableList = nullptr;
    db.fTableNames = nullptr;
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = nullptr;
    DisposeIndexJobs(db);
    DisposeDataFileContext(db);
    db.fTableList = tableList;
    db.fTableNames = names;
    int16_t file = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &file);
    if (err != noErr) return err;
    db.fSegments[0].fFile = file;
    db.fSegments[0].fSpec = spec;
    db.fSegments[0].fOpen = true;
    err = ReadDataFileHeader(db, file);
    if (err == noErr) err = ReadSegmentTable(db, file);
    // The segment table's reading starts every segment afresh: the file keeps its name.
    db.fSegments[0].fSpec = spec;
    if (err == noErr) err = ReadTableDirectory(db);
    db.fIndexDescriptors = NewHandle(0);
    for (const IndexDefinition& d : indexes) {
        Handle fields = nullptr;
        int16_t field = 0;
        if (ResolveIndexDefinition(db, d, nullptr, &fields, &field))
            // False when already queued; a memory error stays the last error
            (void)QueueIndexCreation(db, fields, field, 0, kRebuildFillPercentage, 1);
    }
    return err;
}

// While the new file's tables are prepared, every table's lock bits (its two record-address
// bits) and the lock bits of its indexes in the open database are held, so that no other process
// reads or writes their entries meanwhile and the flush and the purge leave them alone. Released
// in the reverse order.
class PreparationLocks {
public:
    PreparationLocks(const DataFileContext& db, int32_t tables) {
        for (int32_t t = 1; t <= tables; ++t) {
            Take(StorageLockArray::kRecordAddress, t);
            Take(StorageLockArray::kRecordAddress2, t);
            const int32_t indexes =
                db.fIndexDescriptors ? IndexDescriptorCount(db.fIndexDescriptors) : 0;
            for (int32_t i = 1; i <= indexes; ++i) {
                const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
                if (d && d->fTable == t && d->fKeyType != kDeletedIndexKeyType)
                    Take(StorageLockArray::kIndex, i);
            }
        }
    }
    ~PreparationLocks() {
        for (auto it = fHeld.rbegin(); it != fHeld.rend(); ++it)
            ReleaseStorageLock(it->first, it->second);
    }
    PreparationLocks(const PreparationLocks&) = delete;
    PreparationLocks& operator=(const PreparationLocks&) = delete;

private:
    void Take(StorageLockArray array, int32_t bit) {
        if (bit < 0 || bit >= kStorageLockArrayBytes[static_cast<size_t>(array)] * 8) return;
        TakeStorageLock(array, bit);
        fHeld.emplace_back(array, bit);
    }
    std::vector<std::pair<StorageLockArray, int32_t>> fHeld;
};

// The state of one recovery, passed down to each of its phases.
struct RecoveryRun {
    RecoveryRun(DataFileContext& d, Handle r)
        : db(d), report(r), unusable(d.fUnusable), oldSpec(d.fSegments[0].fSpec),
          tables(TableCountOf(d)), highest(size_t(tables) + 1, -1), found(size_t(tables) + 1, 0),
          renumbered(size_t(tables) + 1, false), maps(size_t(tables) + 1),
          slots(size_t(tables) + 1, 0), written(size_t(tables) + 1, 0) {}
    DataFileContext& db;
    Handle report;
    // The data file opened in damaged mode.
    const bool unusable;
    RecoveryOutcome outcome;
    NewFile nf;
    CachePause cache;
    const FSSpec oldSpec;
    const int32_t tables;
    // Per table: the highest record number and the count of good records the first scan found,
    // whether the new file numbers them 0, 1, 2, ... in scan order (then the map from the old
    // numbers to the new), the new table's record slots and the records written into it.
    std::vector<int32_t> highest;
    std::vector<int32_t> found;
    std::vector<bool> renumbered;
    std::vector<std::vector<int32_t>> maps;
    std::vector<int32_t> slots;
    std::vector<int32_t> written;
    OSErr err = noErr;
    bool stopped = false;
    // The first scan ended and the new file's preparation began.
    bool prepared = false;

    bool Going() const { return err == noErr && !stopped; }
};

void Show(RecoveryRun& run, int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    ShowMaintenanceText(run.report, s);
    run.outcome.fShownList = list;
    run.outcome.fShownItem = item;
}

// A data file opened in damaged mode is recovered only when the user confirms it; any other is
// flushed first, so that the scan reads everything the cache held. False: not confirmed, or the
// disk refused the flush (run.err), so that the scan would miss what the cache held.
bool ConfirmOrFlush(RecoveryRun& run) {
    if (!run.unusable) {
        run.err = FlushDatabaseCache(run.db, true);
        return run.err == noErr;
    }
    Str255 s;
    GetIndStringCached(s, kRecoveryTexts, kRecoveryConfirm);
    return ConfirmMessage(nullptr, s);
}

void CountGoodRecords(RecoveryRun& run) {
    run.stopped = !Scan(run.db, run.tables, kProgressScan, [&run](const Found& f, int32_t) {
        const size_t t = size_t(f.table);
        run.highest[t] = std::max(run.highest[t], f.number);
        ++run.found[t];
        return true;
    });
}

// Each table keeps its record numbers, or is renumbered when too few of them were found; then
// the new file gets its companion and its tables.
void PrepareNewFile(RecoveryRun& run) {
    run.prepared = true;
    for (int32_t t = 1; t <= run.tables; ++t) {
        const size_t k = size_t(t);
        const int32_t h = run.highest[k];
        run.renumbered[k] = h >= 0 && int64_t{run.found[k]} < int64_t{h} * 3 / 10;
        if (run.renumbered[k]) {
            run.maps[k].assign(size_t(h) + 1, -1);
            run.outcome.fRenumbered = true;
        } else {
            run.slots[k] = h + 1;
        }
    }
    // The new file's companion takes the old one's link to the structure.
    run.err = MakeNewCompanion(run.oldSpec, run.nf);
    if (run.err != noErr) return;
    PreparationLocks locks(run.db, run.tables);
    run.err = PrepareNewTables(run.nf.db, run.tables, run.slots);
}

// The number the record takes in the new file: its own, or in a renumbered table the next one
// for its first copy (*assigned) and the same one for a later copy.
int32_t NewNumberOf(RecoveryRun& run, const Found& f, bool* assigned) {
    *assigned = false;
    if (!run.renumbered[size_t(f.table)]) return f.number;
    int32_t& mapped = run.maps[size_t(f.table)][size_t(f.number)];
    if (mapped < 0) {
        mapped = run.slots[size_t(f.table)]++;
        *assigned = true;
    }
    return mapped;
}

// The new table has room for the numbers given so far.
void GrowNewTable(RecoveryRun& run, int32_t table) {
    TableDirectoryEntry e;
    GetTableDirectoryEntry(run.nf.db, table, &e);
    if (e.fRecordSlots < run.slots[size_t(table)]) {
        e.fRecordSlots = run.slots[size_t(table)];
        // The table is one of the new file's directory
        (void)SetTableDirectoryEntry(run.nf.db, table, e);
    }
}

// Of two copies of a record the one changed later is kept, the first found on a tie: false when
// the copy already written stays; otherwise its space is freed for the copy found now.
bool ReplacesWrittenCopy(RecoveryRun& run, AFastAppend& writer, const Found& f, int32_t number) {
    DataFileContext& db = run.nf.db;
    int32_t size = 0;
    gLastError = noErr;
    const DataAddress stored = GetRecordAddress(db, number, int16_t(f.table), &size);
    if (stored <= 0) return true;
    // The written copy's header is read from the file.
    // The error stays in GetError(), tested below
    if (writer.GetBufferedCount() > 0) (void)writer.Flush();
    uint8_t head[kRecordBlockHeaderSize];
    if (ReadDataAtAddress(db, head, kRecordBlockHeaderSize, stored, 0, true) == noErr &&
        RecordDateOrder(LoadU16Native(head + 4)) >= RecordDateOrder(f.date)) {
        ++run.outcome.fCopiesDropped;
        return false;
    }
    FreeDataSpace(db, stored, size);
    --run.written[size_t(f.table)];
    ++run.outcome.fCopiesDropped;
    return true;
}

// Writes the record's block into space allocated in the new file and enters it in its table;
// false, with the error in the run, when the space or the write fails.
bool WriteNewBlock(RecoveryRun& run, AFastAppend& writer, const Found& copy, int32_t number) {
    DataFileContext& db = run.nf.db;
    const std::vector<uint8_t> block = NewBlock(copy, number);
    gLastError = noErr;
    const DataAddress address = AllocateDataSpace(db, int32_t(block.size()), 0, 0);
    if (address < 0) {
        // Nothing of the record may be lost silently: the recovery ends here.
        run.err = gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
        return false;
    }
    writer.MoveTo(DataAddressOffset(address));
    if (writer.Append(block.data(), int32_t(block.size())) != int32_t(block.size()) ||
        writer.GetError() != noErr) {
        run.err = writer.GetError() != noErr ? writer.GetError() : OSErr(ioErr);
        return false;
    }
    SetRecordAddress(db, number, int16_t(copy.table), address, int32_t(block.size()));
    ++run.written[size_t(copy.table)];
    ++run.outcome.fRecordsWritten;
    return true;
}

// One good record of the second scan into the new file, in the host's order; false ends the
// scan.
bool CopyFoundRecord(RecoveryRun& run, AFastAppend& writer, const Found& f) {
    // The tables are planned for the numbers the first scan found.
    if (f.number > run.highest[size_t(f.table)]) return true;
    bool assigned = false;
    const int32_t number = NewNumberOf(run, f, &assigned);
    Found copy = f;
    if (copy.order == RecordBlockOrder::kOther &&
        SwapRecordImageToNative(copy.data.data(), copy.length, false) < 0) {
        // A record that cannot be swapped is not copied: its number goes back.
        if (assigned) {
            --run.slots[size_t(f.table)];
            run.maps[size_t(f.table)][size_t(f.number)] = -1;
        }
        return true;
    }
    GrowNewTable(run, f.table);
    if (!assigned && !ReplacesWrittenCopy(run, writer, f, number)) return true;
    return WriteNewBlock(run, writer, copy, number);
}

void CopyGoodRecords(RecoveryRun& run) {
    OSErr writeError = noErr;
    std::unique_ptr<AFastAppend> writer(new AFastAppend(
        run.nf.db.fSegments[0].fFile, run.nf.db.fSegments[0].fBlockSize, &writeError));
    run.stopped = !Scan(run.db, run.tables, kProgressCopy,
                        [&](const Found& f, int32_t) { return CopyFoundRecord(run, *writer, f); });
    writer.reset();
    if (run.err == noErr && writeError != noErr) run.err = writeError;
}

// Every number of a new table that no record took goes onto the table's chain of deleted
// records; then the new file is written out and closed.
void ChainFreeNumbersAndFinish(RecoveryRun& run) {
    DataFileContext& db = run.nf.db;
    for (int32_t t = 1; t <= run.tables; ++t) {
        SetTitle(kProgressChains, std::to_string(t));
        TableDirectoryEntry e;
        GetTableDirectoryEntry(db, t, &e);
        int32_t head = kFreeChainEnd;
        for (int32_t n = 0; n < e.fRecordSlots; ++n) {
            int32_t size = 0;
            // Numbers no record was written for read as 0, or as -1 past the entries
            // written so far.
            if (GetRecordAddress(db, n, int16_t(t), &size) > 0) continue;
            SetRecordAddress(db, n, int16_t(t), -(head + 1), 0);
            head = n;
        }
        e.fFreeChainHead = head;
        e.fRecordCount = run.written[size_t(t)];
        // Table t is one of the new file's directory
        (void)SetTableDirectoryEntry(db, t, e);
    }
    run.err = FinishNewFile(run.nf);
}

// The old file takes its changed name and the new one the old file's; the open database then
// works on the new file, whose indexes are built again before the outcome is shown.
void PutNewFileInPlace(RecoveryRun& run) {
    run.err = SwapInNewFile(run.oldSpec, run.nf);
    if (run.err != noErr) return;
    run.nf.Dispose();
    run.err = AdoptNewFile(run.db, run.oldSpec);
    run.db.fUnusable = false;
    run.outcome.fDone = true;
    RemoveRecoveryString();
    WaitForIndexJobs(run.db);
    // The new file is in place; one the disk did not take whole is the recovery's failure.
    const OSErr flushed = FlushDatabaseCache(run.db, true);
    const OSErr synced = FlushDatabaseVolumes(&run.db);
    if (run.err == noErr) run.err = flushed;
    if (run.err == noErr) run.err = synced;
}

// A recovery that did not put its new file in place leaves nothing of it.
void GiveUpNewFile(RecoveryRun& run) {
    if (run.prepared) {
        // Nothing the cache holds from the failed run may stay; the run's own failure is its
        // answer, and what a refused flush leaves stays marked for the next one.
        (void)FlushDatabaseCache(run.db, true);
        PurgeDatabaseCache();
    }
    run.nf.Remove();
}

void ShowRecoveryEnd(RecoveryRun& run) {
    if (run.err != noErr) {
        if (run.err != kErrStopped && run.err != 3)
            StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, run.err);
        Show(run, kRecoveryFailedList, kRecoveryFailedItem);
        return;
    }
    IMaintenanceWindowServices& window = MaintenanceWindowServices();
    window.StampOperationDate(&run.db, kStampRecovered);
    window.StampOperationDate(&run.db, kStampRepair);
    if (run.outcome.fRenumbered) window.StampOperationDate(&run.db, kStampRenumbered);
    const bool reopen = run.unusable && run.db.fUnusable;
    Show(run, kRecoveryTexts, reopen ? kRecoveryStillUnusable : kRecoveryDone);
    if (reopen) window.EndMaintenanceCycle();
}

} // namespace

std::string ChangedDataFileName(const std::string& name) {
    std::string base = name;
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    if (!base.empty() && base.back() != '_') base.back() = '_';
    return base + kDataExtension;
}

int32_t RecordDateOrder(uint16_t date) {
    const int32_t day = date >> 11;
    const int32_t month = (date >> 7) & 0x0F;
    const int32_t year = date & 0x7F;
    return year * 10000 + month * 100 + day;
}

RecoveryOutcome RecoverDataByScan(DataFileContext& db, Handle reportStream) {
    gStopRequest = 0;
    RecoveryRun run(db, reportStream);
    const uint8_t empty[1] = {0};
    StorageProgressServices().ProgressOpen(empty);
    if (!ConfirmOrFlush(run)) {
        run.outcome.fError = run.err;
        if (run.err != noErr) ShowRecoveryEnd(run);
        StorageProgressServices().ProgressClose();
        return run.outcome;
    }
    // No flush writes to the old file while it is scanned and the new one prepared.
    run.cache.Pause();
    run.err = MakeNewFile(db, run.nf);
    if (run.err == noErr) CountGoodRecords(run);
    if (run.Going()) PrepareNewFile(run);
    run.cache.Resume();
    if (run.Going()) CopyGoodRecords(run);
    if (run.Going()) ChainFreeNumbersAndFinish(run);
    if (run.Going()) PutNewFileInPlace(run);
    if (run.stopped && run.err == noErr) run.err = kErrStopped;
    if (!run.outcome.fDone) GiveUpNewFile(run);
    run.outcome.fError = run.err;
    ShowRecoveryEnd(run);
    StorageProgressServices().ProgressClose();
    return run.outcome;
}
