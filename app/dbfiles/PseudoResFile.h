// One pseudo resource file (PseudoResFormat.h), open or about to be created: its header, its
// allocation table and its whole map are read into memory when it opens; each resource's data
// is read at its first fetch and kept in a memory handle; changes are written back by an
// update or at closing. While it is open for writing the file is marked in use on disk.
//
// The map in memory: a handle holding the type count (2), the changed byte, a spare byte, then
// one 4-byte handle reference per type list. A type list handle holds the list in its on-disk
// form (count, type, 20-byte entries), big-endian like every record of the structure in
// memory; an entry's first field is the reference of its data handle (0 while not fetched) and
// its attribute word carries the in-memory state (PseudoResFormat.h). Resource data in memory
// is always in the structure's own order, big-endian; a swapped file converts it by type on
// reading and writing (PseudoResSwap.h).
//
// Ownership: the file owns the map, the allocation table, the bitmap pages and every data
// handle registered in an entry. Callers read and change those handles but never dispose of
// them (except after DetachResource, or after removing the resource); all are disposed of when
// the file closes.
//
// Rules that hold between operations (CheckPseudoResFile walks them):
//   P1 the used end is a multiple of 64; the allocation table holds one entry per 256 KB of it;
//   P2 the map size is 2 + the sum of (6 + 20 n) over the type lists; no list is empty, no type
//      appears twice, no id twice within a type;
//   P3 every entry with data lies at a multiple of 64, past the header, within the used end;
//   P4 the header block, the allocation table's region, the map's region, every bitmap page
//      and every entry's blocks are marked in use and overlap none of the others;
//   P5 no other block is marked in use (no space leaks).
//
// What a failed write leaves: a fault at any step of an update stops it; the header on disk
// always names a map and an allocation table that were completely written, the map is written
// in one piece, and every bit that marks work still to do (changed entries, changed pages, the
// table's changed flag) stays set, so that a later update completes the work. Blocks that are
// freed are not handed out again before an update has written the header and the map that no
// longer use them: until then the map on disk may still name them, and a failed update must
// leave their bytes as that map expects. (A resource whose new size takes as many blocks as the
// old one is rewritten in place; after a failed update it may hold new bytes under its old
// size.)
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dbfiles/PseudoResFormat.h"
#include "toolbox/core/VObject.h"

class VPtrArray;
class VWordArray;
class VLongArray;
class CPseudoResFile;
class CPseudoCustResFile;

// File kinds.
constexpr OSType kPseudoKindNone = 0x4E6F6E65;      // 'None'
constexpr OSType kPseudoKindStructure = 0x42415335; // 'BAS5'
constexpr OSType kPseudoKindCompanion = 0x416C4442; // 'AlDB'

// Error codes of the pseudo resource calls (besides the file system's and memory manager's).
constexpr OSErr kPseudoErrNotStructure = -1; // also GetIndAttributes: no such entry
constexpr OSErr kPseudoErrBadMap = -2;
constexpr OSErr kPseudoErrNoFile = -3;           // no file holds the handle, or none is current
constexpr OSErr kPseudoErrUnknownReference = -4; // no file has the number, or none is current
constexpr OSErr kPseudoErrMissing = -5;          // no such resource (also: no free id is left)
constexpr OSErr kPseudoErrNotAllocated = -7;     // CheckAllocation
constexpr OSErr kPseudoErrExists = -48;
constexpr OSErr kPseudoErrNoMemory = -108;
constexpr OSErr kPseudoErrCancelled = -128;

// Answers of lookups that find nothing.
constexpr ResType kPseudoNoType = 0x3F3F3F3F;     // '????'
constexpr ResType kPseudoNoInfoType = 0x21212121; // '!!!!'
constexpr int16_t kPseudoNoInfoId = -10000;

// SetEntryState's states.
enum PseudoEntryState : int16_t {
    kPseudoStateLock = 1,
    kPseudoStateUnlock = 2,
    kPseudoStatePurgeable = 3,
    kPseudoStateNoPurge = 4,
    kPseudoStateDetach = 5,
    kPseudoStateScrambleVariant = 6,
    kPseudoStateScramble = 7,
};

// The records of ListResources and FindDuplicateIDs, big-endian: type (4), id (2), data length
// (4), data offset (4), date (4).
constexpr int32_t kPseudoResourceRecordSize = 18;

// The resource that a read-only structure consults before it opens, and its message.
constexpr ResType kPseudoReadOnlyCheckType = 0x52574442; // 'RWDB'
constexpr int16_t kPseudoReadOnlyCheckId = -2;
constexpr int16_t kPseudoMessagesListId = 1017;
constexpr int16_t kPseudoReadOnlyMessageItem = 39;

// The keys of scrambled resources: the module manager that owns them, when one is attached.
class IPseudoResKeyProvider {
public:
    // The 32-bit key of the module that owns (type, id); 0 when it has none.
    virtual uint32_t GetKey(ResType type, int16_t id) = 0;

protected:
    ~IPseudoResKeyProvider() = default;
};

// Progress of the checks: (done, total, userData); non-zero cancels.
using PseudoProgressProc = int16_t (*)(int32_t done, int32_t total, void* userData);

// VisitResource hands the fetched resource to this; the visitor may change the map.
class IPseudoResVisitor {
public:
    virtual void Visit(CPseudoResFile* file, int16_t typeIndex, int16_t entryIndex,
                       Handle data) = 0;

protected:
    ~IPseudoResVisitor() = default;
};

// A rule of the file's layout that was found broken, and where.
struct PseudoCheckReport {
    int32_t rule = 0; // 0 when every rule holds, else the rule's number (P1 … P5)
    std::string where;
};

class CPseudoResFile : public VObject {
public:
    // Made closed, with the next file number, and registered (PseudoResManager.h). readOnly
    // opens without write permission and never marks the file in use.
    CPseudoResFile(const FSSpec& spec, bool readOnly);
    ~CPseudoResFile() override;
    CPseudoResFile(const CPseudoResFile&) = delete;
    CPseudoResFile& operator=(const CPseudoResFile&) = delete;

    // --- virtual operations, in slot order ---
    // Opens the existing file; openInUse lets a file marked in use open (every opener passes it).
    virtual bool Open(bool openInUse);
    // Creates the new file; an existing file is opened instead, unless the file asks for a new
    // one only (RequireNewFile): then it is left as it is and the create fails with -48.
    [[nodiscard]] virtual bool Create(OSType creator, OSType fileType);
    // Registers the handle (may be null) as (type, id); the file owns it from now on. The
    // handle an entry already holds counts as a change of that entry.
    [[nodiscard]] virtual bool AddResource(Handle data, ResType type, int16_t id, bool flag);
    // date 0: now.
    [[nodiscard]] virtual bool AddResourceFromHandle(Handle data, ResType type, int16_t id,
                                                     uint32_t date);
    // Adds or replaces (type, id) and writes its block at once: the new block is written first;
    // the old one is dropped only after every write succeeded.
    [[nodiscard]] virtual bool AddResourceFromData(const void* data, int32_t length, ResType type,
                                                   int16_t id, uint32_t date);
    virtual int16_t GetNamedResource(ResType type, const unsigned char* name, bool nameOnly);
    // name: 32 bytes, a length-prefixed string.
    virtual bool GetResName(ResType type, int16_t id, unsigned char* name);
    virtual bool SetResName(ResType type, int16_t id, const unsigned char* name);
    virtual Handle GetResNamesOfType(ResType type);
    virtual VWordArray* GetResIDsOfType(ResType type);
    virtual VLongArray* GetTypes();
    virtual int32_t GetResourceSize(ResType type, int16_t id);
    virtual ResType GetIndType(int16_t index);
    // The stored data in a new handle the caller owns (not unscrambled), and the entry's date.
    virtual Handle ReadResourceCopy(ResType type, int16_t id, uint32_t* date);
    // The same, unscrambled when the entry is scrambled: the data as a fetch gives it, read from
    // the file whatever a loaded handle of the entry holds.
    Handle ReadPlainResourceCopy(ResType type, int16_t id);
    virtual Handle Get1Resource(ResType type, int16_t id, bool withHidden);
    virtual bool VisitResource(ResType type, int16_t id, bool withHidden,
                               IPseudoResVisitor* visitor);
    virtual Handle Get1IndResource(ResType type, int16_t index);
    virtual int32_t CollectResources(ResType type, int32_t count, VPtrArray* handles,
                                     VWordArray* ids, VPtrArray* names);
    // Removal by handle leaves the handle to the caller; removal by id (and of a whole type)
    // disposes of the data handle the entry held.
    virtual bool RemoveResource(Handle data);
    virtual bool RemoveResourceByID(ResType type, int16_t id, bool withHidden);
    virtual bool DropResource(ResType type, int16_t id);
    virtual bool RemoveAllOfType(ResType type);
    virtual bool IsFresh(Handle data);
    virtual int16_t CountTypes();
    virtual Handle GetResourceHandle(ResType type, int16_t id);
    virtual bool GetResInfo(Handle data, int16_t* id, ResType* type);
    virtual void LoadResource(Handle data);
    virtual Handle ListResources();
    // typeIndex and entryIndex may be 0: the handle is looked up.
    virtual bool ChangedResource(Handle data, int16_t typeIndex, int16_t entryIndex);
    virtual bool FindEntry(ResType type, int16_t id, int16_t* typeIndex, int16_t* entryIndex,
                           bool withHidden);
    [[nodiscard]] virtual bool WriteChangedData();
    [[nodiscard]] virtual bool Update();
    // Closes the file and deletes the object; answers the first error of the closing.
    [[nodiscard]] virtual OSErr Close(bool update);
    virtual bool FindEntryByHandle(Handle data, int16_t* typeIndex, int16_t* entryIndex);
    // Notes where a handle stands in the map, for FindEntryByHandle.
    void NoteEntryHandle(Handle data, int16_t typeIndex, int16_t entryIndex);
    virtual bool SetEntryState(Handle data, int16_t state);
    virtual bool LockResource(Handle data);
    virtual bool UnlockResource(Handle data);
    virtual bool MarkPurgeable(Handle data);
    virtual bool ClearPurgeable(Handle data);
    virtual bool DetachResource(Handle data);
    virtual bool ScrambleResource(Handle data);
    virtual uint16_t GetIndAttributes(ResType type, int16_t index, int16_t* id);
    virtual uint32_t GetResDate(Handle data);
    virtual uint32_t GetResDateByID(ResType type, int16_t id, bool withHidden);
    virtual int16_t CountResources(ResType type, bool withHidden);
    virtual int16_t UniqueID(ResType type);
    virtual Handle FindDuplicateIDs(PseudoProgressProc progress, void* userData);
    // Whether every block of every entry is marked in use in the bitmap on disk (-7 when not).
    virtual bool CheckAllocation(PseudoProgressProc progress, void* userData);
    virtual bool IsUpdatable();
    virtual int16_t TypeIndex(ResType type);
    [[nodiscard]] virtual bool WriteMap();

    // --- other operations ---
    void SetVersion(uint32_t version);
    // Makes a file that holds no resource yet big-endian (native) or little-endian (swapped):
    // its header, allocation table and map are written again in that order at once. False
    // (-61 for a file that cannot be written, -50 for one that holds resources) changes
    // nothing.
    [[nodiscard]] bool SetNative(bool native);
    // The scrambled bit of the handle's entry, and its key-variant bit; -3 when no entry holds it.
    bool GetScrambleState(Handle data, bool* variant);
    // Data bytes (sum of block size + 8), bookkeeping bytes and the data fork's length.
    void GetUsage(int32_t* dataBytes, int32_t* bookkeeping, int32_t* physicalLength);
    // The companion file object, made on first use (PseudoCustResFile.cpp, where the
    // companion's class is known).
    CPseudoCustResFile* GetCompanion(OSType creator);
    // Releases the data of purgeable, unchanged entries whose counter is at most limit, until
    // `wanted` bytes are released; answers the bytes released.
    int32_t Purge(int32_t limit, int32_t wanted);

    // The space allocator: a run of ceil(length / 64) blocks (0 and the error on failure),
    // and the release of the blocks a run covers: kept back until the next update has written
    // its header (Free), or at once for a run that nothing on disk names (FreeNow).
    int32_t Allocate(int32_t length);
    void Free(int32_t offset, int32_t length);
    void FreeNow(int32_t offset, int32_t length);
    // Runs freed and kept back, as (offset, length).
    const std::vector<std::pair<int32_t, int32_t>>& PendingFrees() const { return fPendingFrees; }

    // Accessors.
    OSType GetKind() const { return fKind; }
    void SetKind(OSType kind) { fKind = kind; }
    int16_t GetFileRef() const { return fFileRef; }
    // False when the object could not be entered in the registry (no memory was left).
    bool IsRegistered() const { return fRegistered; }
    int16_t GetForkRef() const { return fForkRef; }
    bool IsNative() const { return fNative != 0; }
    bool IsReadOnly() const { return fReadOnly != 0; }
    void RequireNewFile() { fNewFileOnly = true; }
    // Open writes a copy of the file (kzmac/FileCommits.h): nothing reaches the file before
    // Close(true), which puts the copy in its place in one step once everything was written (its
    // error then is Close's); any other end leaves the file as it was.
    void WriteThroughCopy() { fThroughCopy = true; }
    bool WasInUse() const { return fWasInUse != 0; }
    uint32_t GetVersion() const { return fVersion; }
    const FSSpec& GetSpec() const { return fSpec; }
    bool IsMapLoaded() const { return fMap != nullptr; }
    int32_t GetUsedEnd() const { return fUsedEnd; }
    int32_t GetMapOffset() const { return fMapOffset; }
    int32_t GetMapSize() const { return fMapSize; }
    int32_t GetAllocTableOffset() const { return fAllocTableOffset; }
    int32_t GetPageCount() const;
    void SetKeyProvider(IPseudoResKeyProvider* provider) { fKeyProvider = provider; }
    IPseudoResKeyProvider* GetKeyProvider() const { return fKeyProvider; }
    CPseudoResFile* GetNext() const { return fNext; }
    void SetNext(CPseudoResFile* next) { fNext = next; }
    CPseudoCustResFile* GetCompanionIfMade() const { return fCompanion; }

    // The entry at (typeIndex, entryIndex), both 1-based; false when there is none.
    bool GetEntry(int16_t typeIndex, int16_t entryIndex, PseudoResMapEntry* entry,
                  ResType* type) const;
    // Entries of the type list (0 when the index is out of range).
    int16_t CountEntries(int16_t typeIndex) const;

    friend bool CheckPseudoResFile(CPseudoResFile& file, PseudoCheckReport* report);
    // The walker's steps (PseudoResCheck.cpp).
    friend class PseudoResRuleWalk;

protected:
    // The companion as the file object it is, or null (PseudoCustResFile.cpp).
    CPseudoResFile* CompanionFile() const;
    // The entry's bytes in its type list; valid until the next allocation.
    uint8_t* EntryBytes(int16_t typeIndex, int16_t entryIndex) const;
    Handle TypeListHandle(int16_t typeIndex) const;
    ResType TypeOfList(int16_t typeIndex) const;
    void SetMapChanged();
    // Fetches the entry's data (the common part of the fetches).
    Handle Fetch(int16_t typeIndex, int16_t entryIndex);
    // The stored data in a new handle (ReadResourceCopy), unscrambled when asked.
    Handle ReadCopy(ResType type, int16_t id, uint32_t* date, bool unscramble);
    // Removes the entry from the map (its space freed) without touching the names; answers
    // its data handle, which the caller owns from then on.
    Handle RemoveEntry(int16_t typeIndex, int16_t entryIndex);
    void RemoveName(ResType type, int16_t id);
    // Appends an entry to the type's list (adding the list when needed); false on memory
    // failure, with nothing changed.
    bool AppendEntry(ResType type, const PseudoResMapEntry& entry, int16_t* typeIndex,
                     int16_t* entryIndex);
    uint32_t ScrambleKey(ResType type, int16_t id, const PseudoResMapEntry& entry) const;
    void Scramble(uint8_t* data, int32_t length, uint32_t key) const;
    bool DataBlockIsSound(const PseudoResMapEntry& entry) const;

    // Positions the fork for a write, lengthening the file with zeros when the target lies past
    // its end but below the used end + 512.
    [[nodiscard]] OSErr Position(int64_t target);
    // Reads count bytes at offset. Reading never lengthens the file: a read that the header or
    // the map sends past the file's end answers -39 (the file is damaged) and changes nothing.
    [[nodiscard]] OSErr ReadAt(int64_t offset, void* buffer, int32_t count);
    [[nodiscard]] OSErr WriteAt(int64_t offset, const void* buffer, int32_t count);
    [[nodiscard]] OSErr WriteHeader(uint32_t flags);
    [[nodiscard]] OSErr WriteDataBlock(ResType type, int16_t id, int32_t offset, uint8_t* data,
                                       int32_t length, bool scrambled, uint32_t key);
    [[nodiscard]] OSErr ReadMap(uint32_t openDate);
    [[nodiscard]] OSErr WriteAllocTable(int32_t offset);
    void DisposeMap();
    void DisposePages();

    // Pages: a page kept in memory (read on first use), or null with the error set.
    Handle LoadPage(int32_t page);
    // Whether the allocation table names a page that can be read and written: its region lies
    // past the header and within the used end.
    bool PageIsSound(int32_t page) const;
    int32_t PageOffset(int32_t page) const;
    void SetBlockBits(int64_t firstBlock, int64_t count, bool used);

    OSErr SetError(OSErr err);

    // Fields, in order.
    OSType fKind = kPseudoKindNone;
    FSIORefNum fForkRef = 0;
    int16_t fFileRef = 0;
    int32_t fUsedEnd = 0;
    int32_t fMapOffset = 0;
    int32_t fAllocTableOffset = 0;
    int32_t fMapSize = 0;
    int32_t fSwap = 0;
    Handle fAllocTable = nullptr;
    Handle fPages = nullptr;
    Handle fMap = nullptr;
    // Where each loaded resource's handle was last seen in the map: (type index << 16) | entry
    // index. Only a hint: FindEntryByHandle checks the entry still holds the handle and scans
    // the map when it does not, so the map's changes never have to keep it up to date.
    std::unordered_map<uint32_t, uint32_t> fHandleHints;
    CPseudoResFile* fNext = nullptr;
    CPseudoCustResFile* fCompanion = nullptr;
    FSSpec fSpec;
    uint8_t fReadOnly = 0;
    bool fNewFileOnly = false;
    bool fThroughCopy = false;
    uint8_t fAllocTableChanged = 0;
    uint8_t fNative = 1;
    uint8_t fWasInUse = 0;
    uint32_t fVersion = 0;
    IPseudoResKeyProvider* fKeyProvider = nullptr;
    // Whether the fork was opened for writing.
    bool fForkWritable = false;
    bool fRegistered = false;
    std::vector<std::pair<int32_t, int32_t>> fPendingFrees;
    // The header's flags on disk before the in-use mark was set at opening.
    uint32_t fFlagsAtOpen = 0;
};

// Walks the rules of the file's layout (see above); true when all hold, else the first broken
// rule and where it was found. Pages not yet loaded are read from the file.
bool CheckPseudoResFile(CPseudoResFile& file, PseudoCheckReport* report);
