// The resource chain. Maps live in a vector from the system file (index 0) up to the newest
// file; look-ups run from the current file down. The chain is opened on first use: the system
// file, then the application's resource file, which becomes current.
#include <kzmac/MacMemory.h>
#include <kzmac/QDRandom.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "ResourceFork.h"

namespace kzplat::res {
namespace {

// Serves resource calls from in-memory maps parsed out of resource forks. A public call opens the
// chain on first use and usually clears the last error, then finds an Entry by type and ID, name,
// index or handle. Materialize makes that entry's Handle and fills it from the fork. Edits set
// changed bits on the entry and its map, and WriteMap later rebuilds the whole fork and refreshes
// the entries' positions. The calls share gChain, which holds the maps, the current file, the load
// switch and the last error.
constexpr char kSystemFileName[] = "kzmac-System.rsrc";
constexpr short kFirstFileRef = 100;
constexpr short kFirstUniqueID = 128;
// Unique makes up to 1,048,576 random draws before it falls back to a linear scan.
constexpr int kUniqueDraws = 1 << 20;
constexpr ResType kStringListType = 0x53545223; // 'STR#'
constexpr ResType kStringType = 0x53545220;     // 'STR '

// One resource of a map. There is no destructor that frees the handle, so code that drops an entry
// must first dispose of the handle or give it up. dataPos and dataLength count while onDisk is
// set; an added resource has no place in the fork until WriteMap gives it one.
struct Entry {
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attrs = 0;
    bool onDisk = false;
    uint64_t dataPos = 0;
    uint32_t dataLength = 0;
    Handle handle = nullptr;
};

struct TypeList {
    ResType type = 0;
    // Entries are held by pointer, so an Entry* stays valid when this vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
};

struct OpenMap {
    short refNum = 0;
    std::unique_ptr<ForkStore> fork; // null for an absent system file
    bool writable = false;
    uint16_t attrs = 0;
    std::vector<TypeList> types;

    // Changes need a fork opened for writing and a map without the read-only bit, so the empty map
    // that stands for an absent system file refuses them.
    bool CanChange() const { return writable && fork && !(attrs & mapReadOnly); }
};

// State shared by the whole process. `current` is a reference number, not an index, so closing
// some other file does not shift it.
struct Chain {
    std::vector<std::unique_ptr<OpenMap>> maps;
    short current = kSystemResFile;
    bool ready = false;
    bool resLoad = true;
    OSErr err = noErr;
    short nextRef = kFirstFileRef;
};

Chain gChain;

// Raw pointers into gChain. They go stale when the entry, its type list or its map is erased, and
// `type` also when the map's list of types grows, so a Found must not be kept across such a
// change.
struct Found {
    OpenMap* map = nullptr;
    TypeList* type = nullptr;
    Entry* entry = nullptr;
    explicit operator bool() const { return entry != nullptr; }
};

// Hands back the code it stores, so a caller can test it or return it in one expression. Storing
// noErr wipes an earlier error.
OSErr SetErr(OSErr e) {
    gChain.err = e;
    return e;
}

// A handle the caller disposed behind our back is forgotten, never used.
bool HoldsHandle(Entry& e) {
    if (!e.handle) return false;
    // Being live is not enough: the caller may have turned the block into an ordinary handle. The
    // resource bit tells the two apart, and it is read after the liveness test because HGetState
    // needs a live handle.
    if (!kzplat::IsLiveHandle(e.handle) || !(HGetState(e.handle) & kHandleIsResourceMask)) {
        e.handle = nullptr;
        return false;
    }
    return true;
}

// A null master pointer means the data was purged or not loaded yet. The handle itself must be
// live, since it is dereferenced here.
bool IsEmpty(Handle h) {
    return *h == nullptr;
}

// Frees the memory copies without writing them, so a caller that wants changes kept must run
// WriteMap first, as CloseMap does.
void DisposeEntries(OpenMap& m) {
    for (TypeList& t : m.types)
        for (auto& e : t.entries)
            if (HoldsHandle(*e)) DisposeHandle(e->handle);
    m.types.clear();
}

// Builds a map with no data loaded: entries take positions and lengths from the fork, and ReadData
// fetches the bytes later. A null fork gives an empty map. On failure the result is null, `err`
// says why, and the fork is gone because it was passed by value.
std::unique_ptr<OpenMap> BuildMap(std::unique_ptr<ForkStore> fork, bool writable, OSErr& err) {
    resfmt::Map parsed;
    err = fork ? resfmt::ReadMap(*fork, parsed) : OSErr{noErr};
    if (err) return nullptr;
    auto m = std::unique_ptr<OpenMap>(new (std::nothrow) OpenMap);
    if (!m) {
        err = memFullErr;
        return nullptr;
    }
    m->fork = std::move(fork);
    m->writable = writable;
    // The changed bits stand for edits of this session that are not yet written, so bits found in
    // the file are dropped here and for the entries below.
    m->attrs = parsed.attrs & ~mapChanged;
    for (resfmt::Type& t : parsed.types) {
        TypeList list;
        list.type = t.type;
        for (resfmt::Ref& r : t.refs) {
            auto e = std::make_unique<Entry>();
            e->id = r.id;
            e->hasName = r.hasName;
            e->name = std::move(r.name);
            e->attrs = r.attrs & ~resChanged;
            e->onDisk = true;
            e->dataPos = r.dataPos;
            e->dataLength = r.dataLength;
            list.entries.push_back(std::move(e));
        }
        m->types.push_back(std::move(list));
    }
    return m;
}

// Turns a bad_alloc from the containers in BuildMap into memFullErr.
std::unique_ptr<OpenMap> MapFromFork(std::unique_ptr<ForkStore> fork, bool writable, OSErr& err) {
    try {
        return BuildMap(std::move(fork), writable, err);
    } catch (const std::bad_alloc&) {
        err = memFullErr;
        return nullptr;
    }
}

// The system file is matched by its place at index 0 and the others by number from index 1 up. The
// result is -1 for an unknown number.
int IndexOf(short refNum) {
    if (refNum == kSystemResFile) return gChain.maps.empty() ? -1 : 0;
    for (size_t i = 1; i < gChain.maps.size(); ++i)
        if (gChain.maps[i]->refNum == refNum) return static_cast<int>(i);
    return -1;
}

// The pointer survives growth of the chain, because maps are held by unique_ptr, but not the
// closing of that file.
OpenMap* MapOf(short refNum) {
    int i = IndexOf(refNum);
    return i < 0 ? nullptr : gChain.maps[static_cast<size_t>(i)].get();
}

std::string EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// The application's resource file: Contents/Resources/<name>.rsrc beside a
// Contents/MacOS/<name> executable, else $KZ_APP_RSRC.
std::string ApplicationResourcePath() {
    const std::string exe = ExecutablePath();
    const std::string marker = "/Contents/MacOS/";
    size_t at = exe.rfind(marker);
    // The marker must be followed by a plain, non-empty file name. "/A/X.app/Contents/MacOS/X"
    // gives "/A/X.app/Contents/Resources/X.rsrc", while an executable one folder deeper falls
    // through to the environment variable.
    if (at != std::string::npos && exe.find('/', at + marker.size()) == std::string::npos &&
        at + marker.size() < exe.size()) {
        return exe.substr(0, at) + "/Contents/Resources/" + exe.substr(at + marker.size()) +
               ".rsrc";
    }
    return EnvPath("KZ_APP_RSRC");
}

void OpenChain() {
    if (gChain.ready) return;
    // Set before anything is opened: OpenResFileAtPath below calls Enter, which comes back here
    // and would otherwise recurse without end.
    gChain.ready = true;
    std::string sysPath = EnvPath("KZ_SYSTEM_RSRC");
    if (sysPath.empty()) sysPath = LibraryDirectory() + "/" + kSystemFileName;
    std::unique_ptr<ForkStore> fork;
    OSErr err = OpenPosixDataFork(sysPath, fsRdPerm, false, fork);
    std::unique_ptr<OpenMap> sys = err ? nullptr : MapFromFork(std::move(fork), false, err);
    if (!sys)
        sys = MapFromFork(nullptr, false, err); // an absent or unreadable system file is empty
    if (!sys) return;
    sys->refNum = kSystemResFile;
    gChain.maps.push_back(std::move(sys));
    gChain.current = kSystemResFile;

    const std::string appPath = ApplicationResourcePath();
    if (!appPath.empty()) OpenResFileAtPath(appPath, fsRdPerm);
    // Failing to open either file is not reported to the caller whose call happened to open the
    // chain.
    gChain.err = noErr;
}

// Every public call starts here.
void Enter() {
    OpenChain();
    gChain.err = noErr;
}

// The search goes on past a matching type list that lacks the ID, so a type split over two lists
// is still covered. With duplicate IDs the first entry wins.
Found FindInMap(OpenMap& m, ResType type, short id) {
    for (TypeList& t : m.types) {
        if (t.type != type) continue;
        for (auto& e : t.entries)
            if (e->id == id) return Found{&m, &t, e.get()};
    }
    return {};
}

// The name is a Pascal string with its length in byte 0. Names are compared byte for byte, so case
// counts. A null name finds nothing, and an entry without a name does not match even a zero-length
// one.
Found FindNamedInMap(OpenMap& m, ResType type, ConstStr255Param name) {
    if (!name) return {};
    const std::string want(reinterpret_cast<const char*>(name + 1), name[0]);
    for (TypeList& t : m.types) {
        if (t.type != type) continue;
        for (auto& e : t.entries)
            if (e->hasName && e->name == want) return Found{&m, &t, e.get()};
    }
    return {};
}

TypeList* FindTypeList(OpenMap& m, ResType type) {
    for (TypeList& t : m.types)
        if (t.type == type) return &t;
    return nullptr;
}

// The maps a look-up visits: the current one only, or it and every one below it.
template <typename Fn> Found Search(bool chain, Fn&& fn) {
    // When the current file is unknown this is -1 and the loop does not run.
    int top = IndexOf(gChain.current);
    for (int i = top; i >= 0; --i) {
        // The first hit ends the walk, so a resource in a newer file hides one of the same type
        // and ID in a file below it.
        if (Found f = fn(*gChain.maps[static_cast<size_t>(i)])) return f;
        if (!chain) break;
    }
    return {};
}

template <typename Fn> void ForEachMap(bool chain, Fn&& fn) {
    int top = IndexOf(gChain.current);
    for (int i = top; i >= 0; --i) {
        fn(*gChain.maps[static_cast<size_t>(i)]);
        if (!chain) break;
    }
}

// Scans the whole chain, maps above the current file included, since a handle names its resource
// whichever file is current. The address is compared first, so HoldsHandle runs just for the
// matching entry.
Found FindByHandle(Handle h) {
    if (!h) return {};
    for (auto& m : gChain.maps)
        for (TypeList& t : m->types)
            for (auto& e : t.entries)
                if (e->handle == h && HoldsHandle(*e)) return Found{m.get(), &t, e.get()};
    return {};
}

// Fills e.handle, which must already be set. An entry with no copy on disk counts as success and
// its handle is left as it is.
OSErr ReadData(OpenMap& m, Entry& e) {
    if (!e.onDisk || !m.fork) return noErr;
    ReallocateHandle(e.handle, static_cast<Size>(e.dataLength));
    if (MemError()) return memFullErr;
    if (OSErr r = m.fork->Read(e.dataPos, *e.handle, e.dataLength)) {
        // Drops the partly filled block, so that IsEmpty reports it as not loaded and a later load
        // tries again.
        EmptyHandle(e.handle);
        // Reading past the end of the fork means the map promised more data than there is, so it
        // is reported as a map error.
        return r == eofErr ? OSErr{mapReadErr} : r;
    }
    return noErr;
}

// The entry's handle, made when missing and filled when loading is on or `force`.
Handle Materialize(Found f, bool force) {
    Entry& e = *f.entry;
    const bool load = force || gChain.resLoad;
    if (HoldsHandle(e)) {
        // A purged block is refilled in the same handle, so copies of the handle held by the
        // caller stay good.
        if (load && IsEmpty(e.handle))
            if (SetErr(ReadData(*f.map, e))) return nullptr;
        return e.handle;
    }
    Handle h = NewEmptyHandle();
    if (!h) {
        SetErr(memFullErr);
        return nullptr;
    }
    e.handle = h;
    // Without this bit HoldsHandle would disown the handle at the next look-up.
    HSetRBit(h);
    if (load) {
        if (SetErr(ReadData(*f.map, e))) {
            // The entry lets go of the handle before it is disposed, so no dead handle is left in
            // the map.
            e.handle = nullptr;
            DisposeHandle(h);
            return nullptr;
        }
    }
    if (e.attrs & resPurgeable) HPurge(h);
    if (e.attrs & resLocked) HLock(h);
    return h;
}

// Common end of the Get calls: a miss becomes resNotFound and a null handle. With loading off, a
// hit may come back as a handle with no data in it.
Handle Deliver(Found f) {
    if (!f) {
        SetErr(resNotFound);
        return nullptr;
    }
    return Materialize(f, false);
}

// The entry's bit makes WriteMap take the data from memory, and the map's bit makes WriteMap do
// any work at all. Callers check CanChange first.
void MarkChanged(Found f) {
    f.entry->attrs |= resChanged;
    f.map->attrs |= mapChanged;
    // The Memory Manager cannot ask us before purging, so changed data stays until written.
    if (HoldsHandle(*f.entry)) HNoPurge(f.entry->handle);
}

// Writes the whole fork anew, in two passes: gather the data of all entries and write it, then
// read the new layout back to update the entries. A map with no changes returns noErr, even when
// it is read-only.
OSErr WriteMap(OpenMap& m) {
    if (!(m.attrs & mapChanged)) return noErr;
    if (!m.CanChange()) return wrPermErr;
    std::vector<resfmt::OutType> out;
    try {
        for (TypeList& t : m.types) {
            resfmt::OutType ot;
            ot.type = t.type;
            for (auto& ep : t.entries) {
                Entry& e = *ep;
                resfmt::OutRes r;
                r.id = e.id;
                r.hasName = e.hasName;
                r.name = e.name;
                r.attrs = e.attrs & ~resChanged;
                const bool inMemory = HoldsHandle(e) && !IsEmpty(e.handle);
                // Memory is used for changed data and for data not yet on disk. Otherwise the disk
                // copy is carried over, so an edit made in the handle without ChangedResource is
                // not saved.
                if (inMemory && ((e.attrs & resChanged) || !e.onDisk)) {
                    r.data.assign(*e.handle, *e.handle + GetHandleSize(e.handle));
                } else if (e.onDisk) {
                    r.data.resize(e.dataLength);
                    if (OSErr err = m.fork->Read(e.dataPos, r.data.data(), e.dataLength))
                        return err;
                }
                ot.res.push_back(std::move(r));
            }
            out.push_back(std::move(ot));
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // The new image is complete in memory before Rewrite runs, because unchanged data comes from
    // the very fork that is being replaced.
    std::vector<uint8_t> bytes;
    if (OSErr err = resfmt::WriteFork(out, m.attrs & ~mapChanged, bytes)) return err;
    if (OSErr err = m.fork->Rewrite(bytes)) return err;

    // Data now lies where the new layout put it, in the same order as the map.
    resfmt::Map laid;
    resfmt::MemoryReader reader(bytes.data(), bytes.size());
    if (OSErr err = resfmt::ReadMap(reader, laid)) return err;
    size_t ti = 0;
    for (TypeList& t : m.types) {
        // Empty lists are passed over without moving `ti`, which numbers the non-empty lists as
        // they come in `laid`.
        if (t.entries.empty()) continue;
        for (size_t i = 0; i < t.entries.size(); ++i) {
            Entry& e = *t.entries[i];
            e.onDisk = true;
            e.dataPos = laid.types[ti].refs[i].dataPos;
            e.dataLength = laid.types[ti].refs[i].dataLength;
            e.attrs &= ~resChanged;
            // The data is on disk now, so the HNoPurge from MarkChanged can be undone for
            // purgeable resources.
            if (HoldsHandle(e) && (e.attrs & resPurgeable)) HPurge(e.handle);
        }
        ++ti;
    }
    m.attrs &= ~mapChanged;
    return noErr;
}

// Keeps a large count from turning negative in a 16-bit result: 40000 comes back as 32767.
short Clamp16(size_t n) {
    return static_cast<short>(n > 0x7FFF ? 0x7FFF : n);
}

short CountOf(bool chain, ResType type) {
    size_t n = 0;
    ForEachMap(chain, [&](OpenMap& m) {
        if (TypeList* t = FindTypeList(m, type)) n += t->entries.size();
    });
    return Clamp16(n);
}

// Numbers resources from 1, through the current map and then the ones below. `left` is what
// remains after the maps passed so far: with 3 entries in the current map and 2 in the next, index
// 4 leaves 1 and picks the next map's first entry.
Found IndexedOf(bool chain, ResType type, short index) {
    if (index < 1) return {};
    size_t left = static_cast<size_t>(index);
    return Search(chain, [&](OpenMap& m) -> Found {
        TypeList* t = FindTypeList(m, type);
        if (!t) return {};
        if (left <= t->entries.size()) return Found{&m, t, t->entries[left - 1].get()};
        left -= t->entries.size();
        return {};
    });
}

// Gathers the distinct types in search order, so the current file's types come first and a type
// met again lower down is not repeated. Type lists without entries are left out.
std::vector<ResType> TypesOf(bool chain) {
    std::vector<ResType> types;
    try {
        ForEachMap(chain, [&](OpenMap& m) {
            for (TypeList& t : m.types) {
                bool seen = false;
                for (ResType x : types)
                    seen = seen || x == t.type;
                if (!seen && !t.entries.empty()) types.push_back(t.type);
            }
        });
    } catch (const std::bad_alloc&) {
        SetErr(memFullErr);
        types.clear();
    }
    return types;
}

// The index counts from 1 in the order of TypesOf. Outside that range the type handed back is 0
// and the error is resNotFound.
void IndType(bool chain, ResType* theType, short index) {
    std::vector<ResType> types = TypesOf(chain);
    ResType t = 0;
    if (index >= 1 && static_cast<size_t>(index) <= types.size())
        t = types[static_cast<size_t>(index) - 1];
    else
        SetErr(resNotFound);
    if (theType) *theType = t;
}

// The ID is free in the maps that the look-up visits; files above the current one are not checked.
// If no ID from 128 to 32767 is free, the result is 0 with addResFailed.
short Unique(bool chain, ResType type) {
    auto used = [&](short id) {
        return static_cast<bool>(Search(chain, [&](OpenMap& m) { return FindInMap(m, type, id); }));
    };
    for (int i = 0; i < kUniqueDraws; ++i) {
        short r = Random();
        // Negating -32768 and casting back to short gives -32768 again, which the lower bound then
        // rejects together with IDs below 128.
        short id = static_cast<short>(r < 0 ? -r : r);
        if (id >= kFirstUniqueID && !used(id)) return id;
    }
    for (int id = kFirstUniqueID; id <= 0x7FFF; ++id)
        if (!used(static_cast<short>(id))) return static_cast<short>(id);
    SetErr(addResFailed);
    return 0;
}

// The index must be at least 1, because the file below takes over as current. The map is closed
// even when writing fails; the write's error is reported at the end.
void CloseMap(size_t index) {
    OpenMap& m = *gChain.maps[index];
    OSErr err = m.CanChange() ? WriteMap(m) : OSErr{noErr};
    DisposeEntries(m);
    // Copied out because `m` dangles after the erase.
    const short ref = m.refNum;
    gChain.maps.erase(gChain.maps.begin() + static_cast<long>(index));
    if (gChain.current == ref) gChain.current = gChain.maps[index - 1]->refNum;
    SetErr(err);
}

} // namespace

short OpenResFileOnFork(std::unique_ptr<ForkStore> fork, SignedByte permission) {
    Enter();
    if (!fork) {
        SetErr(paramErr);
        return -1;
    }
    const std::string id = fork->Identity();
    // A fork that is already open is not opened twice: its reference number comes back, the
    // current file stays as it was and the earlier opening's permission stands.
    for (auto& open : gChain.maps)
        if (open->fork && open->fork->Identity() == id) return open->refNum;
    // Asking for write access on a fork that cannot be written gives a read-only map, not an
    // error.
    const bool writable = permission != fsRdPerm && fork->Writable();
    OSErr err = noErr;
    std::unique_ptr<OpenMap> m = MapFromFork(std::move(fork), writable, err);
    if (!m) {
        SetErr(err);
        return -1;
    }
    // Looks for a number no open file uses, from 100 to 32767 and then round to 100 again. The
    // limit on tries is larger than that range, so giving up means that each number was tested.
    for (int tries = 0; MapOf(gChain.nextRef) || gChain.nextRef < kFirstFileRef; ++tries) {
        if (tries > 0x8000) {
            SetErr(-42); // tmfoErr: no reference number left
            return -1;
        }
        gChain.nextRef =
            static_cast<short>(gChain.nextRef < 0x7FFF ? gChain.nextRef + 1 : kFirstFileRef);
    }
    m->refNum = gChain.nextRef;
    // Moves on past the number just given, so a file closed and reopened does not get its old
    // number straight away.
    gChain.nextRef =
        static_cast<short>(gChain.nextRef < 0x7FFF ? gChain.nextRef + 1 : kFirstFileRef);
    try {
        gChain.maps.push_back(std::move(m));
    } catch (const std::bad_alloc&) {
        SetErr(memFullErr);
        return -1;
    }
    gChain.current = gChain.maps.back()->refNum;
    return gChain.current;
}

void BeginCall() {
    Enter();
}

OSErr SetResError(OSErr err) {
    return SetErr(err);
}

// Does not go through Enter, so the last error is left alone and the chain is not opened.
// `inChain` tells whether a look-up would reach the file: with the current file at index 2, a map
// at index 1 is reached and one at index 3 is not.
short OpenRefOf(const std::string& identity, bool* inChain) {
    if (inChain) *inChain = false;
    for (size_t i = 0; i < gChain.maps.size(); ++i) {
        const OpenMap& m = *gChain.maps[i];
        if (!m.fork || m.fork->Identity() != identity) continue;
        if (inChain) *inChain = static_cast<int>(i) <= IndexOf(gChain.current);
        return m.refNum;
    }
    return -1;
}

// Writes an empty resource map into an empty fork. A fork that already holds bytes is refused with
// dupFNErr and left untouched.
OSErr CreateResFileOnFork(ForkStore& fork) {
    Enter();
    if (fork.Size() != 0) return SetErr(dupFNErr);
    std::vector<uint8_t> bytes;
    if (OSErr err = resfmt::WriteFork({}, 0, bytes)) return SetErr(err);
    return SetErr(fork.Rewrite(bytes));
}

short OpenResFileAtPath(const std::string& path, SignedByte permission) {
    Enter();
    std::unique_ptr<ForkStore> fork;
    if (OSErr err = OpenPosixDataFork(path, permission, false, fork)) {
        SetErr(err);
        return -1;
    }
    return OpenResFileOnFork(std::move(fork), permission);
}

OSErr CreateResFileAtPath(const std::string& path) {
    Enter();
    std::unique_ptr<ForkStore> fork;
    if (OSErr err = OpenPosixDataFork(path, fsRdWrPerm, true, fork)) return SetErr(err);
    return CreateResFileOnFork(*fork);
}

// Frees the handles without writing changes and puts the chain back to its unopened state, so the
// next call finds the system and application files afresh.
void ResetResourcesForTest() {
    for (auto& m : gChain.maps)
        DisposeEntries(*m);
    gChain = Chain{};
}

} // namespace kzplat::res

namespace kzplat {

// Takes a C string and keeps bad_alloc from leaving the call, reporting it as memFullErr.
short OpenResFileAtPath(const char* path, SignedByte permission) {
    try {
        return res::OpenResFileAtPath(path ? path : "", permission);
    } catch (const std::bad_alloc&) {
        res::SetErr(memFullErr);
        return -1;
    }
}

OSErr CreateResFileAtPath(const char* path) {
    try {
        return res::CreateResFileAtPath(path ? path : "");
    } catch (const std::bad_alloc&) {
        return res::SetErr(memFullErr);
    }
}

} // namespace kzplat

using namespace kzplat::res;

extern "C" {

short CurResFile(void) {
    Enter();
    return gChain.current;
}

void UseResFile(short refNum) {
    Enter();
    if (IndexOf(refNum) < 0) {
        SetErr(resFNotFound);
        return;
    }
    gChain.current = refNum;
}

void SetResLoad(Boolean load) {
    Enter();
    gChain.resLoad = load != 0;
}

OSErr ResError(void) {
    // Enter would wipe the very error being asked for, so the chain is opened directly.
    OpenChain();
    return gChain.err;
}

void UpdateResFile(short refNum) {
    Enter();
    OpenMap* m = MapOf(refNum);
    if (!m) {
        SetErr(resFNotFound);
        return;
    }
    SetErr(WriteMap(*m));
}

void CloseResFile(short refNum) {
    Enter();
    int i = IndexOf(refNum);
    if (i < 0) {
        SetErr(resFNotFound);
        return;
    }
    if (i == 0) return; // the system file stays open
    CloseMap(static_cast<size_t>(i));
}

Handle GetResource(ResType theType, short theID) {
    Enter();
    return Deliver(Search(true, [&](OpenMap& m) { return FindInMap(m, theType, theID); }));
}

Handle Get1Resource(ResType theType, short theID) {
    Enter();
    return Deliver(Search(false, [&](OpenMap& m) { return FindInMap(m, theType, theID); }));
}

Handle GetNamedResource(ResType theType, ConstStr255Param name) {
    Enter();
    return Deliver(Search(true, [&](OpenMap& m) { return FindNamedInMap(m, theType, name); }));
}

Handle Get1NamedResource(ResType theType, ConstStr255Param name) {
    Enter();
    return Deliver(Search(false, [&](OpenMap& m) { return FindNamedInMap(m, theType, name); }));
}

Handle GetIndResource(ResType theType, short index) {
    Enter();
    // Index 0 or below, or one past the last resource, ends as resNotFound.
    return Deliver(IndexedOf(true, theType, index));
}

Handle Get1IndResource(ResType theType, short index) {
    Enter();
    return Deliver(IndexedOf(false, theType, index));
}

short CountResources(ResType theType) {
    Enter();
    return CountOf(true, theType);
}

short Count1Resources(ResType theType) {
    Enter();
    return CountOf(false, theType);
}

short CountTypes(void) {
    Enter();
    return Clamp16(TypesOf(true).size());
}

short Count1Types(void) {
    Enter();
    return Clamp16(TypesOf(false).size());
}

void GetIndType(ResType* theType, short index) {
    Enter();
    IndType(true, theType, index);
}

void Get1IndType(ResType* theType, short index) {
    Enter();
    IndType(false, theType, index);
}

short UniqueID(ResType theType) {
    Enter();
    return Unique(true, theType);
}

short Unique1ID(ResType theType) {
    Enter();
    return Unique(false, theType);
}

void GetResInfo(Handle theResource, short* theID, ResType* theType, StringPtr name) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    if (theID) *theID = f.entry->id;
    if (theType) *theType = f.type->type;
    if (name) {
        // A resource without a name gives a zero-length string, and then the copy below moves
        // nothing.
        name[0] = f.entry->hasName ? static_cast<unsigned char>(f.entry->name.size()) : 0;
        std::memcpy(name + 1, f.entry->name.data(), name[0]);
    }
}

void SetResInfo(Handle theResource, short theID, ConstStr255Param name) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    if (f.entry->attrs & resProtected) {
        SetErr(resAttrErr);
        return;
    }
    if (!f.map->CanChange()) {
        SetErr(wrPermErr);
        return;
    }
    f.entry->id = theID;
    // A null name keeps the old one, while a zero-length name removes it.
    if (name) {
        f.entry->hasName = name[0] > 0;
        f.entry->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    // The entry's own changed bit stays as it was: the ID and name live in the map, so WriteMap
    // can still carry the data over from disk.
    f.map->attrs |= mapChanged;
}

short HomeResFile(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return -1;
    }
    return f.map->refNum;
}

short GetResAttrs(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return 0;
    }
    return f.entry->attrs;
}

// Passing resPurgeable | resChanged for an unchanged entry stores resPurgeable alone. An existing
// handle is not locked or made purgeable here.
void SetResAttrs(Handle theResource, short attrs) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    // Only ChangedResource and writing move the changed bit, so pending data is never dropped.
    f.entry->attrs =
        static_cast<uint8_t>((attrs & ~resChanged & 0xFF) | (f.entry->attrs & resChanged));
    if (f.map->CanChange()) f.map->attrs |= mapChanged;
}

long GetResourceSizeOnDisk(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return -1;
    }
    // This is the length last read from or written to the fork, even if the handle has been
    // resized since. A resource not yet written reports the size of its handle.
    if (f.entry->onDisk) return static_cast<long>(f.entry->dataLength);
    return IsEmpty(theResource) ? 0 : GetHandleSize(theResource);
}

void AddResource(Handle theData, ResType theType, short theID, ConstStr255Param name) {
    Enter();
    OpenMap* m = MapOf(gChain.current);
    // A handle that already belongs to an open map is refused, since two entries sharing it would
    // both dispose of it.
    if (!theData || !kzplat::IsLiveHandle(theData) || FindByHandle(theData) || !m ||
        !m->CanChange()) {
        SetErr(addResFailed);
        return;
    }
    try {
        auto e = std::make_unique<Entry>();
        e->id = theID;
        if (name && name[0]) {
            e->hasName = true;
            e->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        }
        e->handle = theData;
        TypeList* t = FindTypeList(*m, theType);
        if (!t) {
            m->types.push_back(TypeList{theType, {}});
            // Taken after the push, which may move the lists and leave older pointers dangling.
            t = &m->types.back();
        }
        t->entries.push_back(std::move(e));
        // Must come before MarkChanged, whose HoldsHandle test would otherwise make the new entry
        // forget its handle.
        HSetRBit(theData);
        MarkChanged(Found{m, t, t->entries.back().get()});
    } catch (const std::bad_alloc&) {
        SetErr(addResFailed);
    }
}

void RemoveResource(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f || (f.entry->attrs & resProtected) || !f.map->CanChange()) {
        SetErr(rmvResFailed);
        return;
    }
    // The handle is not disposed of. It becomes an ordinary one that belongs to the caller.
    HClrRBit(theResource);
    auto& list = f.type->entries;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != f.entry) continue;
        list.erase(it);
        break;
    }
    // A type goes away with its last resource. From here on f.entry is dangling, and f.type is too
    // once the list is erased.
    if (list.empty()) {
        auto& types = f.map->types;
        for (auto it = types.begin(); it != types.end(); ++it) {
            if (&*it != f.type) continue;
            types.erase(it);
            break;
        }
    }
    f.map->attrs |= mapChanged;
}

// Makes the map forget the resource's handle, unless the handle holds changes not yet written;
// true when it did.
static bool ForgetHandle(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return false;
    }
    // An added resource carries this bit until it is written, so it can be neither released nor
    // detached before then.
    if (f.entry->attrs & resChanged) {
        SetErr(resAttrErr);
        return false;
    }
    f.entry->handle = nullptr;
    return true;
}

void ReleaseResource(Handle theResource) {
    if (ForgetHandle(theResource)) DisposeHandle(theResource);
}

void DetachResource(Handle theResource) {
    // The data stays with the caller as an ordinary handle; the next Get call for this resource
    // makes a new handle.
    if (ForgetHandle(theResource)) HClrRBit(theResource);
}

void LoadResource(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    // Loads even when SetResLoad has turned loading off.
    Materialize(f, true);
}

void ChangedResource(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    if (!f.map->CanChange()) {
        SetErr(wrPermErr);
        return;
    }
    MarkChanged(f);
}

void WriteResource(Handle theResource) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    if (!(f.entry->attrs & resChanged)) return;
    // Writes the whole map, so other pending changes in the same file go to disk too.
    SetErr(WriteMap(*f.map));
}

void SetResourceSize(Handle theResource, long newSize) {
    Enter();
    Found f = FindByHandle(theResource);
    if (!f) {
        SetErr(resNotFound);
        return;
    }
    if (newSize < 0 || newSize > 0x7FFFFFFF) {
        SetErr(paramErr);
        return;
    }
    if (!f.map->CanChange()) {
        SetErr(wrPermErr);
        return;
    }
    // Purged data is loaded first, so resizing keeps the old bytes and not just an empty block.
    if (IsEmpty(theResource) && !Materialize(f, true)) return;
    SetHandleSize(theResource, static_cast<Size>(newSize));
    if (MemError()) {
        SetErr(memFullErr);
        return;
    }
    MarkChanged(f);
}

// The list is a 16-bit big-endian count followed by Pascal strings. The result stays a zero-length
// string when the list, the index or the data does not hold up.
void GetIndString(Str255 theString, short strListID, short index) {
    Enter();
    if (!theString) return;
    theString[0] = 0;
    Handle h = GetResource(kStringListType, strListID);
    // With loading turned off the handle can come back empty, so it is tested before the data is
    // read.
    if (!h || IsEmpty(h) || index < 1) return;
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    const size_t size = static_cast<size_t>(GetHandleSize(h));
    if (size < 2) return;
    const int count = LoadS16BE(p);
    if (index > count) return;
    size_t at = 2;
    for (int i = 1; i < index; ++i) {
        if (at >= size) return;
        // Steps over the length byte and the text: a first string of 3 characters puts the second
        // at offset 2 + 1 + 3 = 6.
        at += 1 + size_t{p[at]};
    }
    if (at >= size || at + 1 + p[at] > size) return; // a list shorter than its count
    theString[0] = p[at];
    std::memcpy(theString + 1, p + at + 1, p[at]);
}

// Hands out the resource's own handle, not a copy, so the rules for resource handles apply to it.
StringHandle GetString(short strID) {
    return reinterpret_cast<StringHandle>(GetResource(kStringType, strID));
}

} // extern "C"
