#include "maintenance/PrivateDataFile.h"

#include <kzmac/FileCommits.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/NewFilePlaces.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/system/FileFailure.h"

namespace {

constexpr OSErr kErrNameTaken = -48;
constexpr uint16_t kPrivateFolderMode = 0700;
constexpr int kPrivateFolderTries = 64;
constexpr ItemCount kRemovalBatch = 32;
// The eight hexadecimal digits after the prefix of a private folder's name.
constexpr size_t kFolderNameDigits = 8;
// The owner file's first line: the process id in decimal (and a line end); the journal's lines
// after it: a kind, a device and inode number, and a path.
constexpr int32_t kOwnerTextMax = 24;
constexpr int32_t kOwnerFileMost = 1 << 20;
constexpr char kJournalStructure[] = "structure";
constexpr char kJournalMoved[] = "moved";

OSErr NameTaken(OSErr err) {
    return err == dupFNErr ? kErrNameTaken : err;
}

// The owner file of a folder: the folder's own name inside it (a name no other item of a
// private folder has, since the folder's name is unique in its parent and every other item is
// named after a file elsewhere).
OSErr OwnerFileSpec(int16_t volume, int32_t folderID, const std::string& name, FSSpec* out) {
    Str255 pascal;
    pascal[0] = uint8_t(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
    return FSMakeFSSpec(volume, folderID, pascal, out);
}

std::string NameOfFolder(const PrivateFolder& folder) {
    return std::string(reinterpret_cast<const char*>(folder.fSpec.name + 1), folder.fSpec.name[0]);
}

// Makes the folder's owner file, writes this process's id into it and keeps it open for
// writing. 0 or the error (the file is then gone or was never made).
OSErr MakeOwnerFile(PrivateFolder& folder) {
    FSSpec spec;
    OSErr err = OwnerFileSpec(folder.fSpec.vRefNum, folder.fID, NameOfFolder(folder), &spec);
    if (err == noErr) return kErrNameTaken;
    if (err != fnfErr) return err;
    err = NameTaken(FSpCreate(&spec, 0, 0, smSystemScript));
    if (err != noErr) return err;
    int16_t ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        char text[kOwnerTextMax];
        int32_t count = std::snprintf(text, sizeof text, "%ld\n", long(::getpid()));
        const int32_t wanted = count;
        err = FSWrite(ref, &count, text);
        if (err == noErr && count != wanted) err = ioErr;
    }
    if (err != noErr) {
        if (ref != 0) FSClose(ref);
        FSpDelete(&spec);
        return err;
    }
    folder.fOwner = ref;
    return noErr;
}

// Whether a name is a private folder's: "." + prefix + "-", the process id of the run that made
// it and "-", then eight lower-case hexadecimal digits, as MakePrivateFolder makes them (or
// without the process id, as earlier runs made them). *pid gets the name's process id (0
// without one).
bool IsPrivateFolderName(const HFSUniStr255& name, const char* prefix, std::string* text,
                         long* pid) {
    const std::string head = std::string(".") + prefix + "-";
    text->clear();
    for (size_t i = 0; i < name.length; ++i) {
        if (name.unicode[i] > 0x7F) return false;
        text->push_back(char(name.unicode[i]));
    }
    if (text->compare(0, head.size(), head) != 0) return false;
    std::string rest = text->substr(head.size());
    *pid = 0;
    const size_t dash = rest.find('-');
    if (dash != std::string::npos) {
        const std::string digits = rest.substr(0, dash);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *pid = std::atol(digits.c_str());
        rest = rest.substr(dash + 1);
    }
    return rest.size() == kFolderNameDigits &&
           rest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What an owner file holds: the process id on its first line (0 when it holds none: being
// written, or not ours), then the moves of the run's journal.
struct OwnerRecord {
    long pid = 0;
    MoveJournal journal;
};

// The first line's process id, or 0.
long ProcessOfLine(const std::string& line) {
    if (line.empty() || line.size() > size_t(kOwnerTextMax)) return 0;
    long pid = 0;
    for (const char c : line) {
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

OwnerRecord ReadOwnerRecord(const FSSpec& owner) {
    OwnerRecord record;
    int16_t ref = 0;
    if (FSpOpenDF(&owner, fsRdPerm, &ref) != noErr) return record;
    int32_t size = 0;
    std::string text;
    if (GetEOF(ref, &size) == noErr && size > 0 && size <= kOwnerFileMost) {
        text.resize(size_t(size));
        int32_t count = size;
        if (FSRead(ref, &count, text.data()) != noErr || count != size) text.clear();
    }
    FSClose(ref);
    // Only whole lines count: the last one may be being written.
    std::istringstream lines(
        text.substr(0, text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
    std::string line;
    if (!std::getline(lines, line)) return record;
    record.pid = ProcessOfLine(line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        FileIdentity identity;
        fields >> kind >> identity.device >> identity.inode;
        std::string path;
        std::getline(fields, path);
        if (!fields.eof() && fields.fail()) continue;
        if (path.size() < 2 || path[0] != ' ') continue;
        path.erase(0, 1);
        if (kind == kJournalStructure) {
            record.journal.structure = path;
            record.journal.structureBefore = identity;
        } else if (kind == kJournalMoved) {
            record.journal.moved.push_back({path, identity});
        }
    }
    return record;
}

// The identity of the item at path (not following a final link); false when there is none.
bool IdentityOf(const std::string& path, FileIdentity* out) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    out->device = uint64_t(st.st_dev);
    out->inode = uint64_t(st.st_ino);
    return true;
}

// A dead run's moves whose structure was not changed: the files it moved into place go (only
// those still the ones it moved), with their companions; the paths removed are added.
void RollBackMoves(const MoveJournal& journal, std::vector<std::string>* removed) {
    FileIdentity now;
    if (journal.moved.empty() || journal.structure.empty() ||
        !IdentityOf(journal.structure, &now) || !(now == journal.structureBefore))
        return;
    for (const MoveJournal::Move& move : journal.moved) {
        FileIdentity there;
        FSSpec spec;
        if (!IdentityOf(move.path, &there) || !(there == move.identity) ||
            !FileSpecOfPath(move.path, &spec))
            continue;
        if (FSpDelete(&spec) == noErr && removed) removed->push_back(move.path);
    }
}

bool ProcessIsAlive(long pid) {
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

bool PathOfFileSpec(const FSSpec& spec, std::string* path) {
    FSRef ref;
    uint8_t bytes[PATH_MAX];
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, bytes, sizeof bytes) != noErr)
        return false;
    *path = reinterpret_cast<const char*>(bytes);
    return true;
}

bool FileSpecOfPath(const std::string& path, FSSpec* spec) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

bool FileSpecExists(const FSSpec& spec) {
    FSRef ref;
    return spec.name[0] != 0 && FSpMakeFSRef(&spec, &ref) == noErr;
}

OSErr ParentFolderOf(const FSSpec& spec, FSRef* folder) {
    const unsigned char none[1] = {0};
    FSSpec parent;
    const OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, none, &parent);
    if (err != noErr) return err;
    return FSpMakeFSRef(&parent, folder);
}

OSErr MakePrivateFolder(const FSRef& parent, const char* prefix, PrivateFolder* folder) {
    FSCatalogInfo info;
    std::memset(&info, 0, sizeof info);
    FSPermissionInfo permissions;
    std::memset(&permissions, 0, sizeof permissions);
    permissions.mode = kPrivateFolderMode;
    std::memcpy(info.permissions, &permissions, sizeof permissions);
    std::random_device random;
    OSErr err = dupFNErr;
    for (int k = 0; k < kPrivateFolderTries && err == dupFNErr; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, ".%s-%ld-%08x", prefix, long(::getpid()),
                      unsigned(random()));
        UniChar units[64];
        const size_t length = std::strlen(name);
        for (size_t i = 0; i < length; ++i)
            units[i] = UniChar(uint8_t(name[i]));
        uint32_t id = 0;
        err = FSCreateDirectoryUnicode(&parent, length, units, kFSCatInfoPermissions, &info,
                                       &folder->fRef, &folder->fSpec, &id);
        if (err == noErr) {
            folder->fID = int32_t(id);
            folder->fMade = true;
            folder->fOwner = 0;
        }
    }
    if (err != noErr) return err;
    // The folder's own entries and its owner file are the run's bookkeeping: never synced.
    (void)KzLeaveUnsynced(&folder->fRef);
    err = MakeOwnerFile(*folder);
    FSSpec owner;
    FSRef ownerRef;
    if (err == noErr &&
        OwnerFileSpec(folder->fSpec.vRefNum, folder->fID, NameOfFolder(*folder), &owner) == noErr &&
        FSpMakeFSRef(&owner, &ownerRef) == noErr)
        (void)KzLeaveUnsynced(&ownerRef);
    if (err != noErr) RemovePrivateFolder(*folder);
    return err;
}

OSErr AppendToOwnerFile(PrivateFolder& folder, const std::string& line) {
    if (folder.fOwner == 0) return rfNumErr;
    OSErr err = SetFPos(folder.fOwner, fsFromLEOF, 0);
    int32_t count = int32_t(line.size());
    if (err == noErr) err = FSWrite(folder.fOwner, &count, line.data());
    if (err == noErr && count != int32_t(line.size())) err = ioErr;
    return err;
}

OSErr StartMoveJournal(PrivateFolder& folder, const std::string& structurePath) {
    FileIdentity identity;
    if (!IdentityOf(structurePath, &identity)) return fnfErr;
    return AppendToOwnerFile(
        folder, std::string(kJournalStructure) + " " + std::to_string(identity.device) + " " +
                    std::to_string(identity.inode) + " " + structurePath + "\n");
}

OSErr NoteMoveInJournal(PrivateFolder& folder, const FSSpec& made, const FSSpec& final) {
    std::string madePath, finalPath = FileFailurePath(final);
    FileIdentity identity;
    if (!PathOfFileSpec(made, &madePath) || !IdentityOf(madePath, &identity)) return fnfErr;
    return AppendToOwnerFile(folder, std::string(kJournalMoved) + " " +
                                         std::to_string(identity.device) + " " +
                                         std::to_string(identity.inode) + " " + finalPath + "\n");
}

void RemovePrivateFolder(PrivateFolder& folder) {
    if (folder.fOwner != 0) {
        FSClose(folder.fOwner);
        folder.fOwner = 0;
    }
    if (!folder.fMade) return;
    // The items first (a folder goes only when empty), in batches until none is left.
    for (int round = 0; round < 64; ++round) {
        FSIterator iterator = nullptr;
        if (FSOpenIterator(&folder.fRef, kFSIterateFlat, &iterator) != noErr) break;
        FSRef refs[kRemovalBatch];
        ItemCount found = 0;
        const OSErr listed = FSGetCatalogInfoBulk(iterator, kRemovalBatch, &found, nullptr,
                                                  kFSCatInfoNone, nullptr, refs, nullptr, nullptr);
        FSCloseIterator(iterator);
        if (found == 0) break;
        for (ItemCount i = 0; i < found; ++i)
            FSDeleteObject(&refs[i]);
        if (listed != noErr && listed != errFSNoMoreItems) break;
    }
    // Tried twice: an empty hidden folder left behind is harmless but untidy.
    for (int attempt = 0; attempt < 2 && folder.fMade; ++attempt)
        if (FSDeleteObject(&folder.fRef) == noErr) folder.fMade = false;
}

OSErr SpecInPrivateFolder(const PrivateFolder& folder, ConstStr255Param name, FSSpec* out) {
    const OSErr err = FSMakeFSSpec(folder.fSpec.vRefNum, folder.fID, name, out);
    if (err == noErr) return kErrNameTaken;
    return err == fnfErr ? OSErr(noErr) : err;
}

OSErr CreateExclusiveFile(const FSSpec& spec, OSType creator, OSType kind) {
    return NameTaken(FSpCreate(&spec, creator, kind, smSystemScript));
}

OSErr RenameNoReplace(const FSSpec& spec, ConstStr255Param name) {
    return NameTaken(FSpRename(&spec, name));
}

void RemoveEndedPrivateFolders(const FSRef& parent, const char* prefix,
                               std::vector<std::string>* removed) {
    struct Candidate {
        FSRef ref;
        FSVolumeRefNum volume;
        uint32_t id;
        std::string name;
        long pid; // the process id of its name, 0 without one
    };
    std::vector<Candidate> candidates;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&parent, kFSIterateFlat, &iterator) != noErr) return;
    for (;;) {
        FSRef refs[kRemovalBatch];
        FSCatalogInfo infos[kRemovalBatch];
        HFSUniStr255 names[kRemovalBatch];
        ItemCount found = 0;
        const OSErr listed =
            FSGetCatalogInfoBulk(iterator, kRemovalBatch, &found, nullptr,
                                 kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoPermissions,
                                 infos, refs, nullptr, names);
        for (ItemCount i = 0; i < found; ++i) {
            FSPermissionInfo permissions;
            std::memcpy(&permissions, infos[i].permissions, sizeof permissions);
            std::string name;
            long pid = 0;
            // Only a folder itself: a link to one is never looked into.
            if ((permissions.mode & S_IFMT) == S_IFDIR &&
                IsPrivateFolderName(names[i], prefix, &name, &pid))
                candidates.push_back({refs[i], infos[i].volume, infos[i].nodeID, name, pid});
        }
        if (listed != noErr || found == 0) break;
    }
    FSCloseIterator(iterator);
    for (const Candidate& c : candidates) {
        FSSpec owner;
        NewFilePlace place = NewFilePlace::kOther;
        const OSErr named = OwnerFileSpec(c.volume, int32_t(c.id), c.name, &owner);
        if ((named != noErr && named != fnfErr) || FindNewFilePlace(owner, &place) != noErr)
            continue;
        // A folder whose owner is running stays. A name without the process id tells it by its
        // owner file alone, which must be written whole; one with it is a dead run's from its
        // first step on (made before any file in it), whatever it holds.
        const bool owned = place == NewFilePlace::kRegularFile;
        if (!owned && (c.pid == 0 || place != NewFilePlace::kFree)) continue;
        const OwnerRecord record = owned ? ReadOwnerRecord(owner) : OwnerRecord{};
        const long pid = c.pid != 0 ? c.pid : record.pid;
        if (pid <= 0 || pid == long(::getpid()) || ProcessIsAlive(pid)) continue;
        // The claim of an owner file is tried only then, so that a run making its folder never
        // meets it.
        int16_t claim = 0;
        if (owned && FSpOpenDF(&owner, fsRdWrPerm, &claim) != noErr) continue;
        // What the run moved into place before its structure named it goes first.
        RollBackMoves(record.journal, removed);
        PrivateFolder folder;
        folder.fRef = c.ref;
        folder.fID = int32_t(c.id);
        folder.fMade = true;
        folder.fOwner = claim;
        std::string path;
        uint8_t bytes[4096];
        if (FSRefMakePath(&c.ref, bytes, sizeof bytes) == noErr)
            path = reinterpret_cast<const char*>(bytes);
        RemovePrivateFolder(folder);
        if (!folder.fMade && removed) removed->push_back(path);
    }
}

OSErr MoveIntoPlace(const FSSpec& made, const FSSpec& final) {
    FSRef from, parent;
    OSErr err = FSpMakeFSRef(&made, &from);
    if (err == noErr) err = ParentFolderOf(final, &parent);
    if (err != noErr) return err;
    // A regular file of that name goes first: the new file takes its place. Anything else
    // there is never replaced.
    NewFilePlace place = NewFilePlace::kFree;
    err = FindNewFilePlace(final, &place);
    if (err != noErr) return err;
    if (place == NewFilePlace::kOther) return CheckNewFilePlace(final);
    if (place == NewFilePlace::kRegularFile) {
        NoteReplacedFile(final);
        err = FSpDelete(&final);
        if (err != noErr) return err;
    }
    return NameTaken(FSMoveObject(&from, &parent, nullptr));
}

PrivateDataFile::PrivateDataFile() {
    InitDataFileContext(fDb);
}

PrivateDataFile::~PrivateDataFile() {
    Dispose();
    // A folder still here is left to a later run; its owner file is given up with the run.
    for (PrivateFolder& folder : fFolders)
        if (folder.fOwner != 0) {
            FSClose(folder.fOwner);
            folder.fOwner = 0;
        }
}

OSErr PrivateDataFile::Close() {
    OSErr first = noErr;
    for (DataSegment& s : fDb.fSegments)
        if (s.fFile != 0) {
            const OSErr err = FSClose(s.fFile);
            if (first == noErr) first = err;
            s.fFile = 0;
        }
    return first;
}

void PrivateDataFile::Dispose() {
    Close();
    DisposeRecordImageCaches(fDb);
    DisposeAddressTables(fDb);
    DisposeSegmentBitmaps(fDb);
    if (fDb.fTableList) DisposeHandle(fDb.fTableList);
    fDb.fTableList = nullptr;
    if (fDb.fIndexDescriptors) DisposeHandle(fDb.fIndexDescriptors);
    fDb.fIndexDescriptors = nullptr;
    DisposeDataFileContext(fDb);
}

void PrivateDataFile::Remove() {
    Dispose();
    // A prepared file, its companion and the segments it came with are in their places.
    if (fPrepared)
        for (const FSSpec& spec : fPreparedFiles)
            if (FileSpecExists(spec)) FSpDelete(&spec);
    fPreparedFiles.clear();
    for (PrivateFolder& folder : fFolders)
        RemovePrivateFolder(folder);
    fFolders.clear();
    fAdded.clear();
    fFileMade = false;
}

OSErr PrivateDataFile::FolderBeside(const FSSpec& item, const char* prefix, PrivateFolder** out) {
    for (PrivateFolder& folder : fFolders)
        if (folder.fSpec.vRefNum == item.vRefNum && folder.fSpec.parID == item.parID) {
            *out = &folder;
            return noErr;
        }
    FSRef parent;
    OSErr err = ParentFolderOf(item, &parent);
    PrivateFolder made;
    if (err == noErr) err = MakePrivateFolder(parent, prefix, &made);
    if (err != noErr) return err;
    fFolders.push_back(made);
    *out = &fFolders.back();
    return noErr;
}

OSErr StartOneSegmentFile(DataFileContext& db, int16_t ref, const FSSpec& spec,
                          const std::string& name) {
    db.fNative = true;
    db.fHeader.fSegmentCount = 1;
    DataSegment& s = db.fSegments[0];
    s.fFile = ref;
    s.fSpec = spec;
    s.fOpen = true;
    s.fPath[0] = uint8_t(std::min<size_t>(name.size() + 1, 255));
    s.fPath[1] = ':';
    std::memcpy(s.fPath + 2, name.data(), size_t(s.fPath[0]) - 1);
    const std::vector<uint8_t> zeros(size_t(kSegmentZeroFillBlock), 0);
    for (int32_t k = 0; k < kSegmentZeroFillBlocks; ++k) {
        int32_t count = kSegmentZeroFillBlock;
        const OSErr err = FSWrite(ref, &count, zeros.data());
        if (err != noErr) return err;
    }
    return noErr;
}

OSErr MakePrivateDataFile(const FSSpec& final, const char* prefix, int16_t sortOrder,
                          PrivateDataFile& file) {
    file.fFinal = final;
    PrivateFolder* folder = nullptr;
    OSErr err = file.FolderBeside(final, prefix, &folder);
    if (err == noErr) err = SpecInPrivateFolder(*folder, final.name, &file.fMade);
    if (err == noErr) err = CreateExclusiveFile(file.fMade, DatabaseCreator(), kDataFileKind);
    if (err != noErr) return err;
    file.fFileMade = true;
    int16_t ref = 0;
    err = FSpOpenDF(&file.fMade, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    DataFileContext& db = file.fDb;
    err = StartOneSegmentFile(db, ref, file.fMade, TextOfPString(final.name));
    if (err != noErr) return err;
    err = NewTableDirectory(db, sortOrder);
    // Nothing reaches the file in its private folder before FinishPrivateDataFile syncs it.
    if (err == noErr) err = LayOutNewDataFile(db, false);
    return err;
}

void TakePreparedDataFile(DataFileContext& prepared, const FSSpec& spec, PrivateDataFile& file) {
    file.Dispose();
    file.fDb = prepared;
    InitDataFileContext(prepared);
    file.fFinal = spec;
    file.fMade = spec;
    file.fPrepared = true;
    file.fFileMade = true;
    file.fPreparedFiles.clear();
    for (int32_t n = 1; n <= DataSegmentCount(file.fDb); ++n)
        file.fPreparedFiles.push_back(file.fDb.fSegments[n - 1].fSpec);
    FSSpec companion;
    BuildCompanionFileSpec(spec, kDataCompanionExtension, &companion);
    if (companion.name[0] != 0) file.fPreparedFiles.push_back(companion);
}

OSErr AddPrivateSegment(PrivateDataFile& file, const FSSpec& final, const char* prefix) {
    DataFileContext& db = file.fDb;
    if (DataSegmentCount(db) >= kMaxDataSegments) return dskFulErr;
    PrivateFolder* folder = nullptr;
    OSErr err = file.FolderBeside(final, prefix, &folder);
    FSSpec made;
    if (err == noErr) err = SpecInPrivateFolder(*folder, final.name, &made);
    if (err == noErr) err = CreateExclusiveFile(made, DatabaseCreator(), kSegmentFileKind);
    if (err != noErr) return err;
    Str255 stored;
    if (!RelativePathToFolder(final, FolderPathOfSpec(file.fFinal), stored)) {
        FSpDelete(&made);
        return bdNamErr;
    }
    FSIORefNum ref = 0;
    err = FSpOpenDF(&made, fsRdWrPerm, &ref);
    if (err == noErr) err = AppendNewSegment(db, ref, made, stored);
    if (err != noErr) {
        if (ref != 0) FSClose(ref);
        FSpDelete(&made);
        return err;
    }
    file.fAdded.push_back({made, final});
    return noErr;
}

OSErr MovePrivateDataFileIntoPlace(PrivateDataFile& file, PrivateFolder* journal) {
    // The segments first: the file appears at its place only once everything it names is there.
    size_t moved = 0;
    OSErr err = noErr;
    while (moved < file.fAdded.size()) {
        const PrivateDataFile::AddedSegment& added = file.fAdded[moved];
        if (journal) err = NoteMoveInJournal(*journal, added.fMade, added.fFinal);
        if (err == noErr) err = MoveIntoPlace(added.fMade, added.fFinal);
        if (err != noErr) break;
        ++moved;
    }
    if (err == noErr && !file.fPrepared && journal)
        err = NoteMoveInJournal(*journal, file.fMade, file.fFinal);
    if (err == noErr && !file.fPrepared) err = MoveIntoPlace(file.fMade, file.fFinal);
    if (err != noErr) {
        // What reached its place goes again; the rest goes with the folders.
        for (size_t k = 0; k < moved; ++k)
            FSpDelete(&file.fAdded[k].fFinal);
        return err;
    }
    file.fMade = file.fFinal;
    file.fAdded.clear();
    file.fPrepared = false;
    file.fFileMade = false;
    return noErr;
}

OSErr PrepareNewTables(DataFileContext& db, int32_t count, const std::vector<int32_t>& slots) {
    const int32_t oldSize = TableDirectorySize(0);
    SetHandleSize(db.fDirectory, TableDirectorySize(count));
    if (MemError() != noErr) return memFullErr;
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    std::memset(bytes + kTableDirectoryHeaderSize, 0, size_t(count) * kTableDirectoryEntrySize);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    header.fTableCount = int16_t(count);
    StoreTableDirectoryHeader(header, bytes);
    db.fTableList = NewTableList(count);
    if (!db.fTableList) return memFullErr;
    const std::vector<uint8_t> zeros(kAddressDirectorySize, 0);
    for (int32_t t = 1; t <= count; ++t) {
        gLastError = noErr;
        const DataAddress directory = AllocateDataSpace(db, kAddressDirectorySize, 0, 0);
        if (directory < 0) return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
        OSErr err = SeekDataAddress(db, directory, 0);
        if (err == noErr)
            err = DataFileWrite(db, zeros.data(), kAddressDirectorySize, db.fCurrentFile);
        if (err != noErr) return err;
        TableDirectoryEntry e;
        e.fAddressDirectory = directory;
        e.fRecordSlots = size_t(t) < slots.size() ? slots[size_t(t)] : 0;
        StoreTableDirectoryEntry(e, bytes + TableDirectoryEntryOffset(t));
    }
    FreeDataSpace(db, db.fHeader.fTableDirectory, oldSize);
    gLastError = noErr;
    db.fHeader.fTableDirectory =
        AllocateDataSpace(db, TableDirectorySize(count), 0, kSelectorEngine);
    if (db.fHeader.fTableDirectory < 0)
        return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
    OSErr err = SeekDataAddress(db, 0, 0);
    if (err == noErr) err = WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false);
    if (err == noErr) err = WriteTableDirectory(db);
    return err;
}

OSErr FinishPrivateDataFile(PrivateDataFile& file, bool sync) {
    DataFileContext& db = file.fDb;
    OSErr first = noErr;
    auto keep = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    for (int32_t t = 1; db.fTableList && t <= TableListCount(db.fTableList); ++t)
        keep(WriteRecordAddressTables(db, int16_t(t)));
    const int32_t indexes = db.fIndexDescriptors ? IndexDescriptorCount(db.fIndexDescriptors) : 0;
    for (int32_t i = 1; i <= indexes; ++i)
        keep(WriteIndexAddressTables(db, int16_t(i)));
    if (indexes > 0 && first == noErr) {
        TableDirectoryHeader header;
        LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
        std::vector<uint8_t> bytes(size_t(indexes) * kIndexDescriptorSize);
        for (int32_t i = 1; i <= indexes && first == noErr; ++i) {
            IndexDescriptor d;
            std::memcpy(&d, GetIndexDescriptor(db.fIndexDescriptors, i), sizeof d);
            d.fUse = 0;
            d.fCachedDirectory = 0;
            d.fCachedPages = 0;
            keep(WriteIndexDescriptorBytes(d, db.fNative,
                                           bytes.data() + size_t(i - 1) * kIndexDescriptorSize));
        }
        if (first == noErr) keep(SeekDataAddress(db, header.fIndexTable, 0));
        if (first == noErr)
            keep(DataFileWrite(db, bytes.data(), int32_t(bytes.size()), db.fCurrentFile));
    }
    // The segment table first: its move to a larger place changes segment 1's bitmap.
    keep(WriteSegmentTable(db));
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
        keep(WriteSegmentBitmaps(db, n));
    keep(WriteTableDirectory(db));
    db.fHeader.fConsistencyState = kStateConsistent;
    keep(SeekDataAddress(db, 0, 0));
    if (first == noErr) keep(WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false));
    if (sync)
        for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
            if (db.fSegments[n - 1].fFile != 0) keep(FSFlushFork(db.fSegments[n - 1].fFile));
    // A write still on its way that failed is answered by the close.
    keep(file.Close());
    return first;
}
